#include "pc/port_log.h"

#include <memory>
#include <utility>

#include "pc/vga.h"

namespace pc {
namespace {

struct PortLogState {
  bool on = false;
  int64_t first_whole = 0;  // the first period logging saw from its start
  // The period being logged and the one before it. Allocated when logging first
  // starts: a run that never logs keeps the half megabyte.
  std::unique_ptr<PortFrameLog> current, previous;
};
PortLogState logged;

const PortFrameLog kNoLog{};

void Begin(PortFrameLog* period, int64_t frame) {
  period->frame = frame;
  period->count = 0;
  period->dropped = 0;
}

// Brings the two periods up to frame: the one now being made and the one before.
void Rotate(int64_t frame) {
  if (logged.current->frame == frame) return;
  if (logged.current->frame == frame - 1) {
    std::swap(logged.current, logged.previous);
  } else {
    // A gap (logging was off, or a replay started again from power-on).
    Begin(logged.previous.get(), -1);
  }
  Begin(logged.current.get(), frame);
}

void Restart() {
  Begin(logged.current.get(), -1);
  Begin(logged.previous.get(), -1);
  logged.first_whole = RetracesBy(Now()) + 1;
}

}  // namespace

void SetPortLogging(bool on) {
  if (on && !logged.current) {
    logged.current = std::make_unique<PortFrameLog>();
    logged.previous = std::make_unique<PortFrameLog>();
  }
  if (on && !logged.on) Restart();
  logged.on = on;
}

bool PortLogging() { return logged.on; }

void LogPortAccess(uint16_t port, uint8_t value, bool write) {
  if (!logged.on) return;
  const MachineNs t = Now();
  const int64_t frame = RetracesBy(t);
  // Time went back: a replay from power-on, logged afresh.
  if (frame < logged.current->frame) Restart();
  Rotate(frame);
  PortFrameLog& period = *logged.current;
  if (period.count == kPortLogCapacity) {
    ++period.dropped;
    return;
  }
  period.accesses[period.count++] = PortAccess{t, port, value, write};
}

const PortFrameLog& PortLogOfFrameShown() {
  const int64_t shown = RetracesBy(Now()) - 1;
  if (!logged.on || shown < logged.first_whole) return kNoLog;
  if (logged.current->frame == shown) return *logged.current;
  if (logged.previous->frame == shown) return *logged.previous;
  // No access in that period.
  static PortFrameLog empty;
  Begin(&empty, shown);
  return empty;
}

}  // namespace pc
