// The spine of the show: start-up's tables, the keyboard handler, the fade, the
// exit handler, and the screen primitives.
#include <gtest/gtest.h>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "base/exit.h"
#include "control/exit_handler.h"
#include "control/fade.h"
#include "control/keyboard_handler.h"
#include "control/startup.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "harness.h"
#include "pc/dos_exit.h"
#include "pc/dos_memory.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

using namespace show;

namespace {

// Index 32 is an eighth of a turn, so a turn is 256 entries, and values are scaled by 256: entry
// 32 is 256 * 0.7071 = 181. Entry 1 shows that values round to nearest rather than truncate, as
// its cosine is 255.92 and must read 256.
TEST(Spine, SineAndCosineTables) {
  BuildTables();
  struct Case {
    int i, sin, cos;
  };
  for (Case c : {Case{0, 0, 256}, Case{1, 6, 256}, Case{3, 19, 255}, Case{32, 181, 181}, Case{64, 256, 0},
                 Case{128, 0, -256}, Case{192, -256, 0}, Case{224, -181, 181}}) {
    EXPECT_EQ(demo.SinTable[c.i], c.sin) << c.i;
    EXPECT_EQ(demo.CosTable[c.i], c.cos) << c.i;
  }
  // 63680, more than a signed 16-bit entry could hold.
  EXPECT_EQ(demo.RowOffset[199], 199 * 320);
}

// The third argument is how long a key is held: key 1 is down from 0.1 to 0.3 s, the other from
// 0.15 to 0.25 s. So both are down at 0.2 s and both up at 0.35 s. The E0 prefix is dropped,
// leaving 0x48 as the index.
TEST(Spine, TheKeyboardHandlerKeepsKeyDown) {
  test::Bench bench;
  pc::DosSetVector(9, KeyboardHandler);
  pc::KeyboardScheduleKey(test::Seconds(0.1), test::Seconds(0.2), 0x01);
  pc::KeyboardScheduleKey(test::Seconds(0.15), test::Seconds(0.1), 0xE048);
  pc::AdvanceTo(test::Seconds(0.2));
  EXPECT_EQ(demo.KeyDown[1], 0x80);
  EXPECT_EQ(demo.KeyDown[0x48], 0x80);
  pc::AdvanceTo(test::Seconds(0.35));
  EXPECT_EQ(demo.KeyDown[1], 0);
  EXPECT_EQ(demo.KeyDown[0x48], 0);
}

TEST(Spine, FadeToWhiteEndsWhiteAndLastsAsLongAsItsPortAccesses) {
  test::Bench bench;
  SetGraphicsMode();
  const pc::MachineNs t0 = pc::Now();
  const int retraces0 = bench.retraces;
  bench.Run(FadeToWhite);
  for (uint8_t v : pc::Vga().dac) ASSERT_EQ(v, 63);
  // 64 steps of 256 entries of 8 port accesses at 1 us: 0.131 s, some 9 display frames.
  EXPECT_EQ(pc::Now() - t0, 64 * 256 * 8 * 1000);
  // A frame lasts 359200 / 25175000 s, about 14.27 ms, so the fade's 131.07 ms spans 9.19 frames.
  EXPECT_EQ(bench.retraces - retraces0, 9);
}

TEST(Spine, EscHeldDuringTheFadeEndsItAfterTheStep) {
  test::Bench bench;
  SetGraphicsMode();
  demo.KeyDown[1] = 0x80;
  EXPECT_EQ(bench.Run(FadeToWhite), 0);
  // One step is 2.048 ms. This compares the clock itself, not a difference, so it also needs the
  // bench to start at zero and the mode set to take no machine time.
  EXPECT_EQ(pc::Now(), 256 * 8 * 1000);
  EXPECT_EQ(pc::Vga().dac[0], 1);  // black took one step
}

TEST(Spine, TheExitHandlerPutsEverythingBack) {
  test::Bench bench(pc::MachineConfig{.free_memory_kb = 512});
  bench.Run([] {
    pc::DosHookExit(ExitHandler);
    AllocateBlocks();
    // Read before the next call replaces the vector; afterwards it would yield KeyboardHandler
    // itself, and the BIOS handler would be lost.
    demo.saved_vector9 = pc::DosGetVector(9);
    pc::DosSetVector(9, KeyboardHandler);
    demo.keyboard_installed = true;
    SetGraphicsMode();
    EndRun(3);
  });
  EXPECT_EQ(pc::DosGetVector(9), pc::BiosKeyboardHandler);
  EXPECT_EQ(pc::DosBlocksInUse(), 0);
  EXPECT_EQ(pc::Vga().mode, 3);
  EXPECT_EQ(bench.console, (std::vector<std::string>{"<clear>", ""}));
}

TEST(Spine, ARefusedBlockEndsTheRunWithTheMessage) {
  test::Bench bench(pc::MachineConfig{.free_memory_kb = 150});
  int code = bench.Run([] {
    // Hooked before the allocation, because the refusal ends the run inside AllocateBlocks.
    pc::DosHookExit(ExitHandler);
    AllocateBlocks();
  });
  EXPECT_EQ(code, kNotEnoughMemoryExitCode);
  EXPECT_EQ(pc::DosBlocksInUse(), 0);  // the blocks that were had are returned
  EXPECT_EQ(bench.console, (std::vector<std::string>{"<clear>", "Not enough memory.", ""}));
}

class Screen : public test::SceneMachine {};

// Entry 7 starts at DAC byte 21. Red 64 & 63 wraps to 0 instead of saturating, and green 127 & 63
// gives 63.
TEST_F(Screen, SetColorKeepsSixBits) {
  SetColor(7, 64, 0, 0);
  EXPECT_EQ(pc::Vga().dac[21], 0);
  SetColor(7, 63, 127, 255);
  EXPECT_EQ(pc::Vga().dac[22], 63);
}

TEST_F(Screen, ClearFrameKeepsTheBytesBehindTheFrame) {
  // The fill covers offsets 0 to 65534, so the block's last byte is set separately.
  demo.ScreenBuffer.Fill(0, 9, 65535);
  demo.ScreenBuffer[65535] = 9;
  ClearFrame();
  EXPECT_EQ(demo.ScreenBuffer[63999], 0);
  EXPECT_EQ(demo.ScreenBuffer[64000], 9);
  EXPECT_EQ(demo.ScreenBuffer[65535], 9);
  demo.ScreenBuffer[100] = 5;
  PresentFrame();
  EXPECT_EQ(pc::Vga().memory[100], 5);
  // The buffer holds 9 at this offset, so a copy longer than 64000 bytes would show here.
  EXPECT_EQ(pc::Vga().memory[64000], 0);
}

TEST_F(Screen, WaitRetraceLetsARetraceUnderWayPass) {
  WaitRetrace();
  const pc::MachineNs first = pc::Now();
  WaitRetrace();  // called in the retrace: waits a whole frame
  EXPECT_NEAR(static_cast<double>(pc::Now() - first), 1e9 * 359200 / 25175000, 3000.0);
}

TEST_F(Screen, DrawSpriteClipsLeftAndAtColumn319) {
  // A 40-column source whose byte is its column + 1 (never transparent).
  pc::Block source = demo.WorkBufferA;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 40; ++c) source[static_cast<uint16_t>(r * 40 + c)] = static_cast<uint8_t>(c + 1);
  }
  // Counts non-zero pixels on row 10 only, which works because the frame is cleared first and the
  // source has no zero byte.
  auto columns_drawn = [&](int x) {
    ClearFrame();
    DrawSprite(static_cast<int16_t>(x), 10, 40, 2, source, 0);
    int first = -1, count = 0;
    for (int sx = 0; sx < 320; ++sx) {
      if (demo.ScreenBuffer[static_cast<uint16_t>(10 * 320 + sx)] != 0) {
        if (first < 0) first = sx;
        ++count;
      }
    }
    return std::pair{first, count};
  };
  struct Case {
    int x, first, count, first_source_column;
  };
  // At -10 the first ten source columns are skipped, leaving 30 that start with byte 11. Column
  // 319 is never drawn: at 279 all 40 columns fit in 279 to 318, but at 280 only 39 do.
  for (Case c : {Case{-10, 0, 30, 10}, Case{279, 279, 40, 0}, Case{280, 280, 39, 0}, Case{300, 300, 19, 0},
                 Case{0, 0, 40, 0}}) {
    auto [first, count] = columns_drawn(c.x);
    EXPECT_EQ(first, c.first) << c.x;
    EXPECT_EQ(count, c.count) << c.x;
    EXPECT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(10 * 320 + first)], c.first_source_column + 1) << c.x;
    // The second row proves that clipping keeps the 40-byte source stride. At -10 it must start at
    // source[50], which is 11; advancing by just the 30 drawn columns would reach source[40],
    // which is 1.
    EXPECT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(11 * 320 + first)], c.first_source_column + 1) << c.x;
    EXPECT_EQ(demo.ScreenBuffer[10 * 320 + 319], 0);
  }
}

// Only 0 is transparent; 255 is drawn like any other colour.
TEST_F(Screen, DrawSpriteLeavesPixelsUnderZeroBytes) {
  pc::Block source = demo.WorkBufferA;
  source[0] = 0;
  source[1] = 255;
  demo.ScreenBuffer[0] = 7;
  demo.ScreenBuffer[1] = 7;
  DrawSprite(0, 0, 2, 1, source, 0);
  EXPECT_EQ(demo.ScreenBuffer[0], 7);
  EXPECT_EQ(demo.ScreenBuffer[1], 255);
}

}  // namespace
