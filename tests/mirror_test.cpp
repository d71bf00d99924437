// The mirror-XOR scene: its palette, the two derived pictures and the bytes their
// builds leave alone, the bouncing scroll, the XOR band with its wrapping offsets
// and the column it skips, the sweeps, and the scene's own memory block.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <map>
#include <string>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "base/exit.h"
#include "control/startup.h"
#include "pc/bios_timer.h"
#include "pc/dos_exit.h"
#include "pc/dos_memory.h"
#include "pc/vga.h"
#include "scene_bench.h"
#include "scenes/mirror.h"
#include "scenes/scenes.h"

using namespace show;

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The DAC is read as one flat run of three components per entry, so entry 15 starts at index 45.
// Nothing checks the index; callers keep to 0 to 255.
Rgb Dac(int i) {
  const auto& dac = pc::Vga().dac;
  return Rgb{dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
}

uint8_t Video(int x, int y) { return pc::Vga().memory[320 * y + x]; }

// These tests call the scene's builds and drawing directly, without RunMirror, so the fixture has
// to provide the memory behind mirror.SymmetricPicture. That block stays in use for the whole test
// and counts in DosBlocksInUse.
class Mirror : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    TakeSceneBlock(&segment_, &mirror.SymmetricPicture);
  }
  uint16_t segment_ = 0;
};

// The cases sit on both sides of each join (62/63, 125/126, 188/189, 249/250), where an off-by-one
// would show. In the first ramp red is i / 2 + 1 and blue is i: entry 45 gives 22 + 1 = 23 and 45.
// Entry 0 breaks that rule with a blue of 1.
TEST_F(Mirror, PaletteRampsAndTheirEnds) {
  SetMirrorPalette();
  const std::map<int, Rgb> cases = {
      {0, {1, 1, 1}},     {1, {1, 1, 1}},      {7, {4, 1, 7}},     {15, {8, 1, 15}},   {45, {23, 1, 45}},
      {62, {32, 1, 62}},  {63, {31, 31, 63}},  {125, {62, 0, 32}}, {126, {61, 1, 32}}, {188, {30, 1, 1}},
      {189, {33, 1, 1}},  {200, {27, 1, 1}},   {249, {3, 1, 1}},   {250, {0, 0, 0}},   {255, {0, 0, 0}}};
  for (const auto& [i, rgb] : cases) EXPECT_EQ(Dac(i), rgb) << "entry " << i;
}

TEST_F(Mirror, TheBuildsShiftByOneAndLeaveTheRestOfTheBlocks) {
  // MirrorPicture pixel (x, y) = x + 7y; what lies past the picture is 0xDD.
  auto pic = [](int x, int y) { return static_cast<uint8_t>(x + 7 * y); };
  // Values wrap at 256, so pic(319, 5) = 354 is stored as 98. The picture pixels expected in the
  // table below come to 42, 98, 36, 35 and 195, none of which can be taken for the 0xDD or 0xEE
  // fill.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) demo.WorkBufferB[static_cast<uint16_t>(320 * y + x)] = pic(x, y);
  }
  demo.WorkBufferB.Fill(64000, 0xDD, 1536);
  // Both targets are filled to the last byte before the builds, so a byte that still reads 0xEE
  // was not written.
  demo.WorkBufferA.Fill(0, 0xEE, 65536);
  mirror.SymmetricPicture.Fill(0, 0xEE, 65536);
  BuildFlippedPicture();
  BuildSymmetricPicture();
  const pc::Block a = demo.WorkBufferA, s = mirror.SymmetricPicture;
  struct Case {
    const char* what;
    pc::Block block;
    uint16_t offset;
    uint8_t expected;
  };
  // Flipped column c takes the byte at 320 - c from the start of the same source row. Column 1
  // gets pixel 319, while column 0 gets offset 320, which is already pixel 0 of the next row. In
  // the symmetric picture, pixel m lands at 160 + m and 160 - m, so m = 160 spills into column 0
  // of the row below.
  const Case cases[] = {
      {"flipped row 0 is not built", a, 0, 0xEE},
      {"flipped row 0 is not built", a, 319, 0xEE},
      {"flipped column 0 takes the first pixel of the next row", a, 320 * 5, pic(0, 6)},
      {"flipped column 1 is the last pixel", a, 320 * 5 + 1, pic(319, 5)},
      {"flipped column 319", a, 320 * 5 + 319, pic(1, 5)},
      {"flipped row 199, column 0, from past the picture", a, 320 * 199, 0xDD},
      {"flipped row 200 from past the picture", a, 64000, 0xDD},
      {"flipped past row 200 is not built", a, 64320, 0xEE},
      {"flipped end of the block", a, 65535, 0xEE},
      {"symmetric row 0 is not built", s, 0, 0xEE},
      {"symmetric first byte of row 1 is not built", s, 320, 0xEE},
      {"symmetric centre is pixel 0", s, 320 * 5 + 160, pic(0, 5)},
      {"symmetric column 0 of row 6 is pixel 160 of row 5", s, 320 * 6, pic(160, 5)},
      {"symmetric row 200 from past the picture", s, 64000 + 161, 0xDD},
      {"symmetric past row 200 is not built", s, 64321, 0xEE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.block[c.offset], c.expected) << c.what;
  // Covers columns 1 to 319 of each row except the centre. The centre and the spill into column 0
  // are left to the table above, which samples them at single rows.
  for (int y = 1; y <= 199; ++y) {
    for (int m = 1; m <= 159; ++m) {
      ASSERT_EQ(s[static_cast<uint16_t>(320 * y + 160 + m)], pic(m, y)) << y << "," << m;
      ASSERT_EQ(s[static_cast<uint16_t>(320 * y + 160 - m)], pic(m, y)) << y << "," << m;
    }
  }
}

TEST_F(Mirror, EachScrollBoundIsDrawnForOneFrameBeforeTheTurn) {
  // Start and bounds are all even, so steps of 2 land exactly on each bound.
  mirror.ScrollX = 60, mirror.ScrollY = 10, mirror.ScrollStepX = -2, mirror.ScrollStepY = 2;
  std::vector<int> xs, ys;
  for (int f = 0; f < kMirrorXorFrames; ++f) {
    StepScroll();
    xs.push_back(mirror.ScrollX);
    ys.push_back(mirror.ScrollY);
  }
  EXPECT_EQ(xs[0], 58);
  EXPECT_EQ(ys[0], 12);
  // Gives the frame numbers at which an axis holds a value, so a bound held for two frames would
  // show up as an extra entry.
  auto frames_at = [](const std::vector<int>& v, int value) {
    std::vector<int> out;
    for (size_t f = 0; f < v.size(); ++f) {
      if (v[f] == value) out.push_back(static_cast<int>(f));
    }
    return out;
  };
  struct Case {
    const std::vector<int>& axis;
    int bound, inside;  // the bound and its neighbour on both sides
    std::vector<int> frames;
  };
  // Worked from the start values: x goes 58, 56, 54 and meets its lower bound at frame 2. The 202
  // pixels to 256 take 101 frames, giving 103, and the way back gives 204. On y, 28 comes at frame
  // 8 and each crossing of 68 pixels takes 34 frames, giving 42, 76, 110 and so on.
  const Case cases[] = {{xs, 54, 56, {2, 204}},
                        {xs, 256, 254, {103}},
                        {ys, -40, -38, {42, 110, 178, 246}},
                        {ys, 28, 26, {8, 76, 144, 212, 280}}};
  for (const Case& c : cases) {
    EXPECT_EQ(frames_at(c.axis, c.bound), c.frames) << c.bound;
    for (int f : c.frames) {
      // The earliest frame listed is 2, so f - 1 stays inside the vector. The frame after needs
      // the check below, as a bound could fall on the last frame.
      EXPECT_EQ(c.axis[f - 1], c.inside) << c.bound << " at frame " << f;
      if (f + 1 < kMirrorXorFrames) {
        EXPECT_EQ(c.axis[f + 1], c.inside) << c.bound << " at frame " << f;
      }
    }
  }
  // The extremes show that neither axis ever oversteps a bound, which the frame lists alone would
  // not.
  EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 54);
  EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 256);
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), -40);
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 28);
}

// S is 0x01 everywhere, WorkBufferA 0x10, WorkBufferB 0x20, video 0xEE: a right
// part pixel shows 0x21, a left part one 0x11, an unwritten one 0xEE.
class XorBand : public Mirror {
 protected:
  // Mirror::SetUp has to come first, since SymmetricPicture needs its block before it can be
  // filled. The fill values use separate bits, so each XOR result tells which buffer was its
  // source.
  void SetUp() override {
    Mirror::SetUp();
    mirror.SymmetricPicture.Fill(0, 0x01, 65536);
    demo.WorkBufferA.Fill(0, 0x10, 65536);
    demo.WorkBufferB.Fill(0, 0x20, 65536);
    pc::VideoMemory().Fill(0, 0xEE, 65536);
  }
};

// With ScrollX 100, columns 0 to 98 come from the left part, 99 is skipped and the right part
// starts at 100. 54 and 256 are the ends of the horizontal scroll.
TEST_F(XorBand, ColumnScrollXMinus1KeepsItsPixelAndRowEndsShowTheRowBelow) {
  for (int16_t scroll_x : {54, 100, 256}) {
    // Refilled for each position, or the pixels of the previous band would hide the skipped
    // column.
    pc::VideoMemory().Fill(0, 0xEE, 65536);
    mirror.ScrollX = scroll_x;
    mirror.ScrollY = 0;
    DrawXorBand();
    for (int r = 40; r <= 160; ++r) {
      ASSERT_EQ(Video(0, r), 0x11) << scroll_x << ", row " << r;
      ASSERT_EQ(Video(scroll_x - 2, r), 0x11) << scroll_x << ", row " << r;
      ASSERT_EQ(Video(scroll_x - 1, r), 0xEE) << scroll_x << ", row " << r;
      ASSERT_EQ(Video(scroll_x, r), 0x21) << scroll_x << ", row " << r;
      ASSERT_EQ(Video(318, r), 0x21) << scroll_x << ", row " << r;
    }
    // The left part begins one byte before its row, in column 319 of the row above. The range is
    // therefore one row higher than the band, 39 to 159. Row 160 has no band row below it, so its
    // last column keeps the right part's value.
    for (int r = 39; r <= 159; ++r) ASSERT_EQ(Video(319, r), 0x11) << scroll_x << ", row " << r;
    EXPECT_EQ(Video(319, 160), 0x21) << scroll_x;
    EXPECT_EQ(Video(318, 39), 0xEE) << scroll_x;
    EXPECT_EQ(Video(0, 161), 0xEE) << scroll_x;
  }
}

TEST_F(XorBand, ScrollYMinus40ReadsRowZeroAndWrapsBeforeTheStartOfTheBlock) {
  // Row 0 of WorkBufferA (not built) holds 0x40, its last 100 bytes 0x80.
  demo.WorkBufferA.Fill(0, 0x40, 320);
  // With ScrollX 100 and ScrollY -40, screen row 40 reads source row 0, and column x of the left
  // part reads offset x - 98. Column 98 is offset 0; column 97 is -1, which wraps to 65535 and
  // shows 0x80 ^ 0x01 = 0x81. One row down, column 97 reads offset 319, the last byte of row 0,
  // and column 98 reads offset 320, in row 1.
  demo.WorkBufferA.Fill(65436, 0x80, 100);
  mirror.ScrollX = 100;
  mirror.ScrollY = -40;
  DrawXorBand();
  struct Case {
    int x, y;
    uint8_t expected;
  };
  const Case cases[] = {{319, 39, 0x81}, {0, 40, 0x81},   {97, 40, 0x81}, {98, 40, 0x41}, {99, 40, 0xEE},
                        {319, 40, 0x41}, {0, 41, 0x41},   {97, 41, 0x41}, {98, 41, 0x11}, {319, 41, 0x11},
                        {100, 40, 0x21}, {0, 42, 0x11}};
  for (const Case& c : cases) EXPECT_EQ(Video(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Both kinds of step follow the same rule and move the two rows apart by one each, whether or not
// they wait. UpRow stays at 100 in all cases, so only the parity of DownRow changes the count.
TEST_F(Mirror, ASweepStepWaitsForARetraceOnlyWhenDownRowIsOdd) {
  struct Case {
    int16_t down_row;
    bool edged;
    int retraces;
  };
  const Case cases[] = {{40, false, 0}, {41, false, 1}, {129, false, 1}, {130, false, 0},
                        {160, true, 0}, {161, true, 1}, {199, true, 1}};
  for (const Case& c : cases) {
    mirror.DownRow = c.down_row;
    mirror.UpRow = 100;
    const int before = bench_.retraces;
    if (c.edged) {
      EdgedSweepStep();
    } else {
      SweepStep(7);
    }
    EXPECT_EQ(bench_.retraces - before, c.retraces) << c.down_row;
    EXPECT_EQ(mirror.DownRow, c.down_row + 1);
    EXPECT_EQ(mirror.UpRow, 99);
  }
}

TEST_F(Mirror, TheWholeSceneIsPacedAsDesigned) {
  const int retraces0 = bench_.retraces;
  // The picture is checked inside the run, straight after the scene returns. The ASSERT macros
  // need a function returning void, and on failure they leave only this lambda.
  EXPECT_EQ(bench_.Run([] {
    RunMirror();
    // The rows of colour the sweeps leave.
    struct Band {
      int first, last;
      uint8_t colour;
    };
    // The bands join without a gap from row 0 to row 199, so every pixel of the picture is
    // checked.
    for (Band b : {Band{0, 28, 0}, Band{29, 30, 45}, Band{31, 100, 15}, Band{101, 129, 7}, Band{130, 199, 15}}) {
      for (int y = b.first; y <= b.last; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Video(x, y), b.colour) << x << "," << y;
      }
    }
    // Entry 0 no longer has the {1, 1, 1} that SetMirrorPalette gives it, while entry 15 still has
    // its value from there.
    EXPECT_EQ(Dac(0), (Rgb{9, 0, 18}));
    EXPECT_EQ(Dac(15), (Rgb{8, 1, 15}));
    EXPECT_EQ(pc::DosBlocksInUse(), 5) << "its own block returned";  // with the fixture's
  }), 0);
  const std::vector<Event> syncs = Matching("sync");
  ASSERT_EQ(syncs.size(), static_cast<size_t>(kMirrorXorFrames));
  EXPECT_TRUE(Matching("present").empty());
  // The letterbox's 40 retrace waits and the first XOR frame's one before the first sync.
  EXPECT_EQ(syncs.front().retraces - retraces0, 41);
  // The sweeps start when the last SyncFrame returns, at the next tick, and wait
  // for 80 retraces, one every second step; nothing else paces them.
  const pc::MachineNs sweeps_start = pc::TimerTickTime(pc::TimerTicksBy(syncs.back().at) + 1);
  // Rows 40 to 199 hold 80 odd values, which agrees with one wait for each odd DownRow.
  EXPECT_EQ(pc::RetracesBy(pc::Now()) - pc::RetracesBy(sweeps_start), 80);
}

// 265 KB is 16960 paragraphs. Start-up leaves 4047 of them, 49 short of the scene's 4096. This is
// a plain TEST because the Mirror fixture would take a scene block itself.
TEST(MirrorMemory, ARefusedBlockEndsTheRunBeforeAnythingIsDrawn) {
  // Room for the four blocks of start-up (12913 paragraphs) but not for a fifth of 4096.
  test::Bench bench(pc::MachineConfig{.free_memory_kb = 265});
  SetGraphicsMode();
  AllocateBlocks();
  pc::VideoMemory().Fill(0, 0x33, 65536);
  const auto dac = pc::Vga().dac;
  EXPECT_EQ(bench.Run(RunMirror), kNotEnoughMemoryExitCode);
  EXPECT_EQ(demo.OutOfMemory, 1);
  EXPECT_EQ(std::count(pc::Vga().memory.begin(), pc::Vga().memory.end(), 0x33), 65536);
  EXPECT_EQ(pc::Vga().dac, dac);
  // The clock has not moved, so the refusal comes before any wait.
  EXPECT_EQ(pc::Now(), 0);
}

// The whole program as a process, with the free memory set so that start-up gets
// its blocks and the scene may or may not get its own.
const std::string kMemoryRun = "--headless --seed 3 --time-of-day 12:00:00";

// A refusal at start-up and one in the mirror give the same exit code and the same output. Only
// mirror_begins, checked against the trace, tells them apart.
struct MemoryCase {
  int kb;
  int exit_code;
  std::string out;
  bool mirror_begins;
};

// Test names show the case by name, not its bytes.
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.kb << " KB"; }

class MirrorMemoryRun : public ::testing::TestWithParam<MemoryCase> {};

// Start-up takes 12913 paragraphs (201.8 KB), the mirror 4096 more (265.8 KB in all).
TEST_P(MirrorMemoryRun, TheMirrorsOwnBlockIsRefusedBetweenStartUpAndItsNeed) {
  const MemoryCase& c = GetParam();
  test::DataDir dir;
  test::ProcessResult r =
      test::RunMoltra(dir.path, kMemoryRun + " --memory " + std::to_string(c.kb) + " --trace t.json");
  EXPECT_EQ(r.exit_code, c.exit_code) << c.kb;
  EXPECT_EQ(r.out, c.out) << c.kb;
  const std::vector<std::string> lines = test::ReadLines(dir.File("t.json"));
  bool in_mirror = false, began = false;
  int drawn = 0;
  for (const std::string& l : lines) {
    // A refused scene writes no end line, so in_mirror then stays set to the end of the trace and
    // any later drawing would still be counted.
    if (l.find("\"name\":\"RunMirror\",\"phase\":\"begin\"") != std::string::npos) in_mirror = began = true;
    if (l.find("\"name\":\"RunMirror\",\"phase\":\"end\"") != std::string::npos) in_mirror = false;
    if (in_mirror && (l.find("\"present\"") != std::string::npos || l.find("\"sync\"") != std::string::npos)) {
      ++drawn;
    }
  }
  EXPECT_EQ(began, c.mirror_begins) << c.kb;
  // The 201 KB run also ends with 8 but never reaches the mirror, so these checks do not apply to
  // it.
  if (c.exit_code == 8 && began) {
    EXPECT_EQ(drawn, 0) << "nothing drawn by the scene";
    EXPECT_NE(lines.back().find("\"event\":\"exit\",\"code\":8"), std::string::npos);
    // The scene's begin line comes directly before the exit line, so nothing at all was traced
    // between them.
    EXPECT_NE(lines[lines.size() - 2].find("\"name\":\"RunMirror\",\"phase\":\"begin\""), std::string::npos);
  }
}

// A KB is 64 paragraphs. 201 KB gives 12864, too few for start-up's 12913, and 202 KB gives 12928,
// just enough. With the mirror the need is 17009: 265 KB gives 16960 and fails, 266 KB gives 17024
// and fits.
INSTANTIATE_TEST_SUITE_P(Mirror, MirrorMemoryRun,
                         ::testing::Values(MemoryCase{201, 8, "Not enough memory.\n\n", false},
                                           MemoryCase{202, 8, "Not enough memory.\n\n", true},
                                           MemoryCase{256, 8, "Not enough memory.\n\n", true},
                                           MemoryCase{265, 8, "Not enough memory.\n\n", true},
                                           MemoryCase{266, 0, "\n", true}),
                         [](const auto& info) { return std::to_string(info.param.kb) + "KB"; });

}  // namespace
