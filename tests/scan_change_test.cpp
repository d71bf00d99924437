// What the hosts compare before scanning a frame out again: any of the scan-out's
// inputs changing is a change, nothing else is.
#include <gtest/gtest.h>

#include <functional>

#include "harness.h"
#include "host/shared/scan_change.h"
#include "pc/vga.h"

namespace {

TEST(ScanChange, EachInputOfTheScanOutIsAChangeAndNothingElse) {
  test::Bench bench;
  pc::BiosSetVideoMode(0x13);
  const std::pair<const char*, std::function<void(pc::VgaState&)>> changes[] = {
      {"a byte of video memory", [](pc::VgaState& v) { v.memory[65535] ^= 1; }},
      {"a DAC component", [](pc::VgaState& v) { v.dac[767] ^= 1; }},
      {"the maximum scan line", [](pc::VgaState& v) { v.crtc[9] ^= 1; }},
      {"the pixel mask", [](pc::VgaState& v) { v.pel_mask ^= 1; }},
      {"the mode", [](pc::VgaState& v) { v.mode = 3; }},
  };
  ScannedVga scanned;
  EXPECT_TRUE(VgaChangedSinceScan(&scanned)) << "nothing scanned yet";
  EXPECT_FALSE(VgaChangedSinceScan(&scanned));
  pc::Vga().crtc[0] ^= 1;  // not read by the scan-out
  pc::Vga().dac_write_index ^= 1;
  EXPECT_FALSE(VgaChangedSinceScan(&scanned));
  for (const auto& [what, change] : changes) {
    change(pc::Vga());
    EXPECT_TRUE(VgaChangedSinceScan(&scanned)) << what;
    EXPECT_FALSE(VgaChangedSinceScan(&scanned)) << what << ", once taken";
  }
}

}  // namespace
