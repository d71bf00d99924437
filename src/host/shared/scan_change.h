// What the scan-out reads, as it was at the last frame scanned: while it stays the
// same (a show that waits) the frame is the one already taken, and a host need not
// scan it out, present it or draw it again.
#pragma once

#include <array>
#include <cstdint>

struct ScannedVga {
  bool valid = false;
  std::array<uint8_t, 65536> memory{};
  std::array<uint8_t, 768> dac{};
  uint8_t max_scan_line = 0, pel_mask = 0, mode = 0;
};

// True when video memory, the DAC, the maximum scan line register, the pixel mask
// or the mode differ from what scanned holds (or it holds nothing); scanned then
// holds them as they are now.
bool VgaChangedSinceScan(ScannedVga* scanned);
