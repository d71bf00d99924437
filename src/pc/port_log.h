// The port accesses of a display frame, for a host that shows what the machine
// did while it made the frame on the screen: when the show waited for the
// retrace, wrote the DAC, set the CRT controller. Off unless a host asks for it;
// logging changes nothing the machine computes or when.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

struct PortAccess {
  MachineNs at;
  uint16_t port;
  uint8_t value;
  bool write;
};

constexpr int kPortLogCapacity = 16384;  // a frame lasts some 14270 port accesses at most

// The accesses of one display frame period: from the retrace start of frame
// `frame` to the next one.
struct PortFrameLog {
  int64_t frame = -1;  // -1: none yet
  int count = 0;
  int dropped = 0;     // accesses past the capacity
  std::array<PortAccess, kPortLogCapacity> accesses;
};

void SetPortLogging(bool on);
bool PortLogging();
// Called by the port functions at the start of each access.
void LogPortAccess(uint16_t port, uint8_t value, bool write);

// The period in which the frame on the screen now was made: the one before the
// retrace that scanned it out. Empty (frame -1) when logging did not see it whole.
const PortFrameLog& PortLogOfFrameShown();

}  // namespace pc
