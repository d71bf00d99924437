// The VGA: the DAC's ports, the mode sets, the input status and the scan-out.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"
#include "pc/ports.h"
#include "pc/vga.h"

namespace {

// Drives the emulated VGA through its ports, the BIOS mode set and the scan-out, then checks the
// state behind pc::Vga() or the pixels of a rendered frame. The palette tests send bytes through
// the DAC ports and look them up in dac, which holds three bytes a colour. The scan-out tests
// write memory and dac directly, so a wrong pixel points at the rendering. Tests that touch the
// machine construct a test::Bench before their first port or BIOS call.
TEST(Vga, SixToEightBitsForAllValues) {
  for (int v = 0; v < 64; ++v) {
    int expected = static_cast<int>(std::lround(v * 255.0 / 63.0));
    EXPECT_NEAR(pc::Dac6To8(static_cast<uint8_t>(v)), expected, 1) << v;
    // The top two bits are repeated at the bottom, so 63 reaches 255. This can differ by one from
    // rounding: 15 gives 60, not 61, hence the tolerance above.
    EXPECT_EQ(pc::Dac6To8(static_cast<uint8_t>(v)), (v << 2) | (v >> 4));
  }
  EXPECT_EQ(pc::Dac6To8(63), 255);
}

TEST(Vga, DacWritesAutoIncrementAndKeepSixBits) {
  test::Bench bench;
  pc::PortOut(0x3C8, 255);
  for (uint8_t v : {10, 20, 30, 64, 65, 0xFF}) pc::PortOut(0x3C9, v);  // 255, then wraps to 0
  const pc::VgaState& vga = pc::Vga();
  EXPECT_EQ(vga.dac[255 * 3 + 0], 10);
  EXPECT_EQ(vga.dac[255 * 3 + 2], 30);
  EXPECT_EQ(vga.dac[0], 0);       // 64 & 63
  EXPECT_EQ(vga.dac[1], 1);       // 65 & 63
  EXPECT_EQ(vga.dac[2], 63);
  // Six bytes make two whole colours, so the index has moved from 255 to 0 to 1.
  EXPECT_EQ(pc::PortIn(0x3C8), 1);
  EXPECT_EQ(pc::PortIn(0x3C7), 0);  // write mode
}

TEST(Vga, DacReadsAutoIncrementAndTellTheMode) {
  test::Bench bench;
  pc::PortOut(0x3C8, 7);
  for (uint8_t v : {1, 2, 3, 4, 5, 6}) pc::PortOut(0x3C9, v);
  pc::PortOut(0x3C7, 7);
  EXPECT_EQ(pc::PortIn(0x3C7), 3);
  uint8_t got[6];
  for (uint8_t& g : got) g = pc::PortIn(0x3C9);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  // A new write index restarts the phase.
  pc::PortOut(0x3C8, 9);
  // Only red is written. If the phase carried on, the 50 below would land in green, dac[28], and
  // dac[27] would keep 40.
  pc::PortOut(0x3C9, 40);
  pc::PortOut(0x3C8, 9);
  pc::PortOut(0x3C9, 50);
  EXPECT_EQ(pc::Vga().dac[27], 50);
}

TEST(Vga, ModeSetLoadsTheDefaultPaletteAndClears) {
  test::Bench bench;
  pc::Vga().memory.fill(7);
  pc::BiosSetVideoMode(0x13);
  const pc::VgaState& vga = pc::Vga();
  EXPECT_EQ(vga.memory[0], 0);
  // This byte lies beyond the 64000 visible ones, so the clear must cover the whole 64 KB.
  EXPECT_EQ(vga.memory[65535], 0);
  // The low five bits hold the scan lines per row minus one: 1 here, so each row shows twice.
  EXPECT_EQ(vga.crtc[9], 0x41);
  EXPECT_EQ(vga.misc_output, 0x63);
  struct Entry {
    int index, r, g, b;
  };
  for (Entry e : {Entry{0, 0, 0, 0}, Entry{1, 0, 0, 0x2A}, Entry{6, 0x2A, 0x15, 0}, Entry{7, 0x2A, 0x2A, 0x2A},
                  Entry{8, 0x15, 0x15, 0x15}, Entry{15, 63, 63, 63}, Entry{16, 0, 0, 0}, Entry{23, 24, 24, 24},
                  Entry{31, 63, 63, 63}, Entry{32, 0, 0, 63}, Entry{35, 0x2F, 0, 63}, Entry{36, 63, 0, 63},
                  Entry{40, 63, 0, 0}, Entry{44, 63, 0x3F, 0}, Entry{56, 0x1F, 0x1F, 63}, Entry{104, 0, 0, 0x1C},
                  Entry{247, 0x0B, 0x0C, 0x10}, Entry{248, 0, 0, 0}, Entry{255, 0, 0, 0}}) {
    EXPECT_EQ(vga.dac[e.index * 3], e.r) << e.index;
    EXPECT_EQ(vga.dac[e.index * 3 + 1], e.g) << e.index;
    EXPECT_EQ(vga.dac[e.index * 3 + 2], e.b) << e.index;
  }
}

TEST(Vga, InputStatusShowsTheRetraceOnModeTiming) {
  test::Bench bench;
  pc::BiosSetVideoMode(0x13);
  // Wait for a retrace to start as a program does, then time it.
  while (pc::PortIn(0x3DA) & 0x08) pc::Idle();
  while (!(pc::PortIn(0x3DA) & 0x08)) pc::Idle();
  // The first loop lets a retrace already under way pass; starting inside it would make the
  // measured time too short.
  pc::MachineNs start = pc::Now();
  while (pc::PortIn(0x3DA) & 0x08) pc::Idle();
  // A line takes 800 pixel clocks, so two last about 63555 ns.
  EXPECT_NEAR(static_cast<double>(pc::Now() - start), 1600 * 1e9 / 25175000, 1100.0);  // two lines
  EXPECT_TRUE(pc::PortIn(0x3DA) & 0x01);  // still blank below the retrace
}

TEST(Vga, ScanOutDoublesRowsAndHonoursTheMaximumScanLine) {
  test::Bench bench;
  pc::BiosSetVideoMode(0x13);
  pc::VgaState& vga = pc::Vga();
  for (int row = 0; row < 200; ++row) vga.memory[row * 320] = static_cast<uint8_t>(row);
  for (int i = 0; i < 256; ++i) vga.dac[i * 3] = static_cast<uint8_t>(i & 63);  // red = index & 63
  std::vector<uint32_t> frame(pc::kScanWidth * pc::kScanLines);
  // The shift keeps the top byte as well, so a match also requires that byte to be zero.
  auto red_at_line = [&](int line) { return frame[line * pc::kScanWidth] >> 16; };
  pc::ScanOutFrame(frame.data());
  EXPECT_EQ(red_at_line(0), pc::Dac6To8(0));
  EXPECT_EQ(red_at_line(1), pc::Dac6To8(0));
  EXPECT_EQ(red_at_line(2), pc::Dac6To8(1));
  EXPECT_EQ(red_at_line(399), pc::Dac6To8(199 & 63));
  // Three scan lines a row: rows 0..133 fill the display.
  pc::PortOutWord(0x3D4, 0x0209);
  EXPECT_EQ(vga.crtc[9], 2);
  pc::ScanOutFrame(frame.data());
  EXPECT_EQ(red_at_line(3), pc::Dac6To8(1));
  EXPECT_EQ(red_at_line(398), pc::Dac6To8(132 & 63));
  // 399 / 3 is 133, and 133 & 63 is 5. Row 133 gets only this one line.
  EXPECT_EQ(red_at_line(399), pc::Dac6To8(133 & 63));
}

// The page's canvas takes the bytes red, green, blue, alpha: the same colours, in
// text mode too (opaque black).
TEST(Vga, ScanOutAsCanvasBytesHasTheSameColours) {
  test::Bench bench;
  std::vector<uint32_t> xrgb(pc::kScanWidth * pc::kScanLines), rgba(xrgb.size());
  auto same = [&] {
    pc::ScanOutFrame(xrgb.data());
    pc::ScanOutFrame(rgba.data(), pc::PixelLayout::kRgbaBytes);
    for (size_t i = 0; i < xrgb.size(); ++i) {
      // Reading single bytes checks the order in memory, whatever the host's byte order.
      const auto* b = reinterpret_cast<const uint8_t*>(&rgba[i]);
      const uint32_t p = xrgb[i];
      if (b[0] != (p >> 16 & 0xFF) || b[1] != (p >> 8 & 0xFF) || b[2] != (p & 0xFF) || b[3] != 255) return false;
    }
    return true;
  };
  EXPECT_TRUE(same());  // text mode
  pc::BiosSetVideoMode(0x13);
  pc::VgaState& vga = pc::Vga();
  for (int i = 0; i < 64000; ++i) vga.memory[i] = static_cast<uint8_t>(i * 7);
  // Red and blue of a colour differ by 10 modulo 64, so swapped channels would show.
  for (int i = 0; i < 768; ++i) vga.dac[i] = static_cast<uint8_t>(i * 5 & 63);
  EXPECT_TRUE(same());
}

}  // namespace
