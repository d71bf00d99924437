// The lookup-table warp: the bend and the lookup on made-up textures, the whole
// scene with its block, palette and buffers, and the tunnel that the data file's
// tables and picture make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/demo_state.h"
#include "base/exit.h"
#include "control/startup.h"
#include "data/chunks.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/dos_memory.h"
#include "pc/host.h"
#include "pc/vga.h"
#include "scenes/height_map.h"
#include "scenes/scenes.h"
#include "scenes/warp.h"

using namespace show;

namespace {

const std::string& DataFile() {
  static const std::string bytes = test::ReadFile(MOLTRA_DATA_DIR "/moltra.dat");
  return bytes;
}
uint8_t DataByte(uint32_t offset) { return static_cast<uint8_t>(DataFile().at(offset)); }

class WarpPieces : public test::SceneMachine {};

TEST_F(WarpPieces, TheBendMovesEachRunByASixtyFourthOfTheSine) {
  // Byte i of WarpTexture holds a value that differs from its neighbours'.
  auto texture = [](int i) { return static_cast<uint8_t>(i + 3 * (i >> 8)); };
  for (int i = 0; i < 65536; ++i) demo.WorkBufferA[static_cast<uint16_t>(i)] = texture(i);
  struct Case {
    int phase, run, shift;
  };
  for (Case c : {Case{0, 0, 0}, Case{0, 64, 64},  // SinTable 0 and 256
                 Case{6, 0, 9},                   // frame 1: SinTable[6] = 38
                 Case{250, 0, -9},                // -38 / 4 truncated toward zero, not -10
                 Case{192, 0, -64},               // from the last 64 bytes of the block, then from 0
                 Case{121, 199, 64}}) {           // 64 bytes past 63999: the height map's
    warp.WarpPhase = static_cast<uint8_t>(c.phase);
    BendTexture();
    for (int j = 0; j < 320; ++j) {
      const int source = (320 * c.run + c.shift + j + 65536) % 65536;
      ASSERT_EQ(demo.WorkBufferB[static_cast<uint16_t>(320 * c.run + j)], texture(source))
          << "phase " << c.phase << " run " << c.run << " byte " << j;
    }
  }
}

TEST_F(WarpPieces, TheLookupIndexWrapsAt65536) {
  warp.WarpTableHigh = pc::SegmentBlock(pc::DosAllocate(4096));
  // Pixel p shows WavyTexture[(256 h + l + TextureShift) mod 65536]: texel row h
  // + 4k in frame k.
  struct Case {
    int p, high, low, shift, texel;
  };
  for (Case c : {Case{0, 255, 255, 0, 65535}, Case{63999, 255, 255, 1024, 1023},
                 Case{12345, 3, 7, 63 * 1024, 65287}, Case{100, 250, 0, 0, 64000}, Case{101, 6, 200, 3072, 4808}}) {
    demo.WorkBufferB.Fill(0, 0, 65536);
    demo.WorkBufferB[static_cast<uint16_t>(c.texel)] = 0xC3;
    warp.WarpTableHigh[static_cast<uint16_t>(c.p)] = static_cast<uint8_t>(c.high);
    demo.ScreenBuffer[static_cast<uint16_t>(c.p)] = static_cast<uint8_t>(c.low);
    warp.TextureShift = static_cast<uint16_t>(c.shift);
    LookUpFrame();
    EXPECT_EQ(pc::Vga().memory[c.p], 0xC3) << c.p;
    warp.WarpTableHigh[static_cast<uint16_t>(c.p)] = 0;
    demo.ScreenBuffer[static_cast<uint16_t>(c.p)] = 0;
  }
}

// The scene as the sequence calls it: mode 13h set again after the flight, whose
// height map is still in WorkBufferA, the music playing.
class WarpScene : public test::StartedShow {
 protected:
  void SetUp() override {
    StartedShow::SetUp();
    BuildHeightMap();
    SetGraphicsMode();
  }
};

TEST_F(WarpScene, TwoHundredFramesInItsOwnBlock) {
  std::vector<uint16_t> shifts;
  std::vector<int> phases;
  int blocks_during = 0;
  pc::Host().trace.line = [&](std::string_view json) {
    if (json.find("\"event\":\"sync\"") == std::string_view::npos) return;
    shifts.push_back(warp.TextureShift);
    phases.push_back(warp.WarpPhase);
    blocks_during = pc::DosBlocksInUse();
    if (shifts.size() == 10) {
      // The mode set put back two scan lines a pixel row.
      const std::vector<uint32_t> display = test::DisplayFrame();
      test::SaveDisplayFrame(display, "warp_display");
      for (int line = 0; line < pc::kScanLines; line += 2) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(display[320 * line + x], display[320 * (line + 1) + x]);
      }
    }
  };
  std::vector<uint8_t> heights_left(demo.WorkBufferA.Data() + 64000, demo.WorkBufferA.Data() + 65536);
  int blocks_after = 0;
  std::vector<uint8_t> dac, texture, wavy_tail, screen;
  bench_.Run([&] {
    RunWarp();
    blocks_after = pc::DosBlocksInUse();
    dac.assign(pc::Vga().dac.begin(), pc::Vga().dac.end());
    texture.assign(demo.WorkBufferA.Data(), demo.WorkBufferA.Data() + 65536);
    wavy_tail.assign(demo.WorkBufferB.Data() + 64000, demo.WorkBufferB.Data() + 65536);
    screen.assign(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + 64000);
  });
  ASSERT_EQ(shifts.size(), 200u);
  for (int k = 0; k < 200; ++k) {
    ASSERT_EQ(shifts[k], static_cast<uint16_t>(1024 * (k + 1))) << k;
    ASSERT_EQ(phases[k], 6 * (k + 1) % 256) << k;
  }
  EXPECT_EQ(shifts[63], 0);  // four rows a frame: round the texture every 64 frames
  EXPECT_EQ(shifts[127], 0);
  EXPECT_EQ(blocks_during, 5);
  EXPECT_EQ(blocks_after, 4);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(dac[3 * i], WarpPalette[i].red) << i;
    EXPECT_EQ(dac[3 * i + 1], WarpPalette[i].green) << i;
    EXPECT_EQ(dac[3 * i + 2], WarpPalette[i].blue) << i;
  }
  // WarpTexture: the picture's left 256 columns, 50 black rows, then the height
  // map's last 1536 cells; WavyTexture's last 1536 bytes stay 0 (black).
  for (int row = 0; row < 200; ++row) {
    for (int col = 0; col < 256; ++col) {
      ASSERT_EQ(texture[256 * row + col], DataByte(kWarpPicture.offset + 320 * row + col)) << row << "," << col;
    }
  }
  for (int i = 51200; i < 64000; ++i) ASSERT_EQ(texture[i], 0) << i;
  EXPECT_EQ(std::vector<uint8_t>(texture.begin() + 64000, texture.end()), heights_left);
  EXPECT_EQ(wavy_tail, std::vector<uint8_t>(1536, 0));
  // ScreenBuffer still holds WarpTableLow.
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(screen[i], DataByte(kWarpTableLow.offset + i)) << i;
}

TEST_F(WarpScene, EscEndsTheRunAfterTheFrameLeavingTheBlockToDos) {
  demo.KeyDown[1] = 0x80;
  EXPECT_EQ(bench_.Run(RunWarp), 0);
  EXPECT_EQ(bench_.CountEvents("sync"), 0);
  EXPECT_EQ(warp.TextureShift, 1024);  // one frame drawn
  EXPECT_EQ(warp.WarpFrame, 0);
  EXPECT_EQ(pc::DosBlocksInUse(), 1);  // the exit handler returns only the four of start-up
}

TEST(WarpMemory, ARefusedBlockEndsTheRunWithTheMessage) {
  // Room for the four blocks of start-up (202 KB) but not for a fifth of 64 KB.
  test::DataDir data;
  test::Bench bench(pc::MachineConfig{.free_memory_kb = 260});
  ASSERT_EQ(chdir(data.path.c_str()), 0);
  const int code = bench.Run([] {
    StartUp();
    SetGraphicsMode();
    RunWarp();
  });
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(code, kNotEnoughMemoryExitCode);
  ASSERT_GE(bench.console.size(), 2u);
  EXPECT_EQ(bench.console[bench.console.size() - 2], "Not enough memory.");
  EXPECT_EQ(bench.console.back(), "");
  EXPECT_EQ(pc::DosBlocksInUse(), 0);
}

// The data file's tunnel.
double Luminance(uint8_t i) {
  return 0.3 * WarpPalette[i].red + 0.59 * WarpPalette[i].green + 0.11 * WarpPalette[i].blue;
}

TEST(WarpData, ThePictureTilesAcrossColumn255To0AndMeetsTheBlackRows) {
  auto at = [](int row, int col) { return DataByte(kWarpPicture.offset + 320 * row + col); };
  std::vector<double> step(256, 0.0);  // step[c]: summed change from column c to c + 1 (255: to 0)
  for (int row = 0; row < 200; ++row) {
    for (int col = 0; col < 256; ++col) {
      const double d = Luminance(at(row, col)) - Luminance(at(row, (col + 1) % 256));
      step[col] += d < 0 ? -d : d;
    }
  }
  double widest = 0;
  for (int col = 0; col < 255; ++col) widest = std::max(widest, step[col]);
  EXPECT_LE(step[255], widest);
  // The first and last rows are as dark as the black rows they meet.
  for (int row : {0, 199}) {
    for (int col = 0; col < 256; ++col) EXPECT_LT(Luminance(at(row, col)), 8.0) << row << "," << col;
  }
}

TEST(WarpData, TheTablesAreATunnelRoundTheScreenCentre) {
  auto high = [](int x, int y) { return DataByte(kWarpTableHigh.offset + 320 * y + x); };
  auto low = [](int x, int y) { return DataByte(kWarpTableLow.offset + 320 * y + x); };
  auto turn_distance = [](int a, int b) {
    const int d = (a - b + 256) % 256;
    return std::min(d, 256 - d);
  };
  int far_from_centre = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Half a turn round the centre between (159.5, 99.5), at the same depth.
      EXPECT_EQ(high(x, y), high(319 - x, 199 - y)) << x << "," << y;
      EXPECT_LE(std::abs(turn_distance(low(x, y), low(319 - x, 199 - y)) - 128), 1) << x << "," << y;
      // Smooth away from the centre, the angle across its wrap too.
      const double dx = x - 159.5, dy = (y - 99.5) * 1.2;
      if (dx * dx + dy * dy < 20 * 20 || x == 319 || y == 199) continue;
      ++far_from_centre;
      EXPECT_LE(turn_distance(low(x, y), low(x + 1, y)), 3) << x << "," << y;
      EXPECT_LE(turn_distance(low(x, y), low(x, y + 1)), 3) << x << "," << y;
      EXPECT_LE(turn_distance(high(x, y), high(x + 1, y)), 4) << x << "," << y;
      EXPECT_LE(turn_distance(high(x, y), high(x, y + 1)), 4) << x << "," << y;
    }
  }
  EXPECT_GT(far_from_centre, 60000);
  // Depth in the row: farther toward the centre.
  for (int x = 160; x < 319; ++x) EXPECT_GE(high(x, 100), high(x + 1, 100)) << x;
}

}  // namespace
