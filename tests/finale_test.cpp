// The particle finale: its tables and ramp palette, the blur of the band, the particles and
// their bursts, and the whole scene in machine time with the music playing.
#include "scenes/finale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/startup.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/keyboard.h"
#include "pc/vga.h"
#include "scene_capture.h"
#include "scenes/scenes.h"

using namespace show;

namespace {

uint8_t& Pixel(int x, int y) { return demo.ScreenBuffer[static_cast<uint16_t>(y * 320 + x)]; }

struct Plot {
  int x, y, colour;
  bool operator==(const Plot&) const = default;
};

// Every byte that differs from 0 in the frame, in memory order.
std::vector<Plot> LitBytes() {
  std::vector<Plot> out;
  for (int p = 0; p < 64000; ++p) {
    if (uint8_t v = demo.ScreenBuffer[static_cast<uint16_t>(p)]) out.push_back({p % 320, p / 320, v});
  }
  return out;
}

class Finale : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateBlocks();
    BuildTables();
    SetGraphicsMode();
    BuildFinaleTables();
    ClearFrame();
  }
  // One particle, flying from (x, y).
  static void OneParticle(int x, int y, int direction) {
    finale.ParticleCount = 1;
    finale.Particles.OriginX[1] = static_cast<int16_t>(x - 160);
    finale.Particles.OriginY[1] = static_cast<int16_t>(y - 100);
    finale.Particles.Direction[1] = static_cast<int16_t>(direction);
    finale.Particles.Radius[1] = 1;
  }
  test::Bench bench_;
};

TEST_F(Finale, TheTablesAreOfRadiansNotDegrees) {
  const int cos8[8] = {256, 138, -107, -253, -167, 73, 246, 193};
  const int sin8[8] = {0, 215, 233, 36, -194, -245, -72, 168};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(finale.Cos360[i], cos8[i]) << i;
    EXPECT_EQ(finale.Sin360[i], sin8[i]) << i;
  }
  std::set<int> quadrants;
  for (int i = 0; i < 360; ++i) {
    ASSERT_LE(std::abs(finale.Cos360[i]), 256);
    ASSERT_LE(std::abs(finale.Sin360[i]), 256);
    const int r2 = finale.Cos360[i] * finale.Cos360[i] + finale.Sin360[i] * finale.Sin360[i];
    ASSERT_NEAR(r2, 65536, 520) << i;
    quadrants.insert((finale.Cos360[i] >= 0) * 2 + (finale.Sin360[i] >= 0));
  }
  EXPECT_EQ(quadrants.size(), 4u);  // the 360 directions go all round
}

TEST_F(Finale, TheRampPaletteAsTheDacKeepsIt) {
  SetRampPalette();
  struct Case {
    int index, r, g, b;
  };
  for (Case c : {Case{0, 0, 0, 0}, Case{1, 1, 1, 18}, Case{9, 9, 9, 26}, Case{10, 0, 0, 0}, Case{11, 0, 0, 0},
                 Case{12, 0, 0, 1}, Case{62, 0, 0, 26}, Case{63, 0, 0, 33}, Case{123, 60, 0, 63}, Case{124, 61, 0, 0},
                 Case{125, 62, 0, 0}, Case{126, 0, 0, 0}, Case{255, 0, 0, 0}}) {
    const uint8_t* e = &pc::Vga().dac[3 * c.index];
    EXPECT_EQ((std::array<int, 3>{e[0], e[1], e[2]}), (std::array<int, 3>{c.r, c.g, c.b})) << c.index;
  }
}

TEST_F(Finale, BlurOfAUniformArea) {
  for (int v = 0; v < 256; ++v) {
    demo.ScreenBuffer.Fill(0, static_cast<uint8_t>(v), 64000);
    BlurBand();
    // Its four taps all v: v - 1. In place, every later pixel has a left neighbour already
    // blurred, so the rest of the band comes out v - 2.
    ASSERT_EQ(Pixel(0, 50), std::max(v - 1, 0)) << v;
    for (int y = 50; y <= 149; ++y) {
      for (int x = y == 50 ? 1 : 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), std::max(v - 2, 0)) << v;
    }
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(Pixel(x, 49), v);
      ASSERT_EQ(Pixel(x, 150), v);
    }
  }
}

TEST_F(Finale, BlurOfSmallSums) {
  // The pixel, its right and lower neighbours; the left one is 0 (and stays 0: its own sum is
  // the pixel alone, 7 or less).
  struct Case {
    int self, right, below, after;
  };
  for (Case c : {Case{0, 0, 0, 0}, Case{7, 0, 0, 0}, Case{3, 2, 2, 0}, Case{1, 3, 3, 0}, Case{0, 4, 4, 1},
                 Case{4, 4, 0, 1}, Case{7, 4, 0, 1}, Case{7, 5, 0, 2}, Case{7, 200, 0, 50}}) {
    ClearFrame();
    Pixel(100, 100) = static_cast<uint8_t>(c.self);
    Pixel(101, 100) = static_cast<uint8_t>(c.right);
    Pixel(100, 101) = static_cast<uint8_t>(c.below);
    BlurBand();
    EXPECT_EQ(Pixel(100, 100), c.after) << c.self << "+" << c.right << "+" << c.below;
    EXPECT_EQ(Pixel(99, 100), 0);
  }
}

TEST_F(Finale, BlurTakesNeighboursAlongTheLinearFrame) {
  Pixel(319, 49) = 40;  // left of column 0 of row 50
  Pixel(10, 150) = 80;  // below row 149
  Pixel(10, 49) = 99;   // above the band: read by nothing, written by nothing
  BlurBand();
  EXPECT_EQ(Pixel(0, 50), 40 / 4 - 1);
  EXPECT_EQ(Pixel(10, 149), 80 / 4 - 1);
  EXPECT_EQ(Pixel(319, 49), 40);
  EXPECT_EQ(Pixel(10, 150), 80);
  EXPECT_EQ(Pixel(10, 49), 99);
  EXPECT_EQ(Pixel(10, 50), 0);
}

TEST_F(Finale, ThePairsStoreTwoBytesAndWrapAtTheRowEnds) {
  PlotPair(200, 100, 99);
  PlotPair(319, 100, 98);
  PlotPair(-1, 120, 97);
  EXPECT_EQ(
      LitBytes(),
      (std::vector<Plot>{{200, 100, 99}, {201, 100, 99}, {319, 100, 98}, {0, 101, 98}, {319, 119, 97}, {0, 120, 97}}));
}

TEST_F(Finale, TheParticleFromTwoHundredAHundredInDirectionOne) {
  OneParticle(200, 100, 1);
  std::vector<std::vector<Plot>> frames;
  for (int f = 1; f <= 31; ++f) {
    ClearFrame();
    MoveParticles();
    frames.push_back(LitBytes());
  }
  // 200 + (138 div 256), 100 + (215 div 256) at radius 1; 200 + (4140 div 256),
  // 100 + (6450 div 256) at radius 30; in colours 99 down to 70.
  EXPECT_EQ(frames[0], (std::vector<Plot>{{200, 100, 99}, {201, 100, 99}}));
  EXPECT_EQ(frames[29], (std::vector<Plot>{{216, 125, 70}, {217, 125, 70}}));
  for (int f = 0; f < 30; ++f) ASSERT_EQ(frames[f].size(), 2u) << f;
  EXPECT_TRUE(frames[30].empty());  // dead after 30 plots
  EXPECT_EQ(finale.Particles.OriginY[1], kDeadOriginY);
  EXPECT_EQ(finale.Particles.Radius[1], 2);  // it keeps stepping
}

int Steepest(bool up) {
  return static_cast<int>((up ? std::min_element(finale.Sin360.begin(), finale.Sin360.end())
                              : std::max_element(finale.Sin360.begin(), finale.Sin360.end())) -
                          finale.Sin360.begin());
}

TEST_F(Finale, ParticlesArePlottedOnlyInsideTheBand) {
  struct Case {
    int x, y;
    bool up;
    int plotted;  // frames of the 30 on which it is drawn
  };
  // Straight up from row 60 it is drawn down to row 51; down from row 140, to row 149.
  for (Case c : {Case{100, 60, true, 9}, Case{100, 140, false, 9}, Case{100, 100, true, 30}, Case{50, 45, false, 25},
                 Case{50, 155, true, 25}}) {
    OneParticle(c.x, c.y, Steepest(c.up));
    int drawn = 0;
    for (int f = 1; f <= 30; ++f) {
      ClearFrame();
      MoveParticles();
      std::vector<Plot> lit = LitBytes();
      drawn += !lit.empty();
      for (const Plot& p : lit) ASSERT_TRUE(p.y > 50 && p.y < 150) << p.y;
      ASSERT_EQ(finale.Particles.OriginY[1] == kDeadOriginY, f == 30);
    }
    EXPECT_EQ(drawn, c.plotted) << c.x << "," << c.y;
  }
}

struct LitPattern {
  const char* name;
  std::vector<std::pair<int, int>> pixels;  // (x, y)
};

std::vector<std::pair<int, int>> Columns(int first, int last) {
  std::vector<std::pair<int, int>> out;
  for (int x = first; x <= last; ++x)
    for (int y = 0; y < 200; ++y) out.push_back({x, y});
  return out;
}

std::vector<std::pair<int, int>> FirstPixels(int n) {
  std::vector<std::pair<int, int>> all = Columns(0, 319);
  all.resize(n);
  return all;
}

TEST_F(Finale, SpawnParticlesOnAnEmptyFrameMakesNoneAndPausesFortyFrames) {
  OneParticle(10, 10, 3);
  const int retraces = bench_.retraces;
  SpawnParticles();
  EXPECT_EQ(finale.ParticleCount, 0);
  EXPECT_EQ(bench_.retraces - retraces, 40);
  EXPECT_TRUE(pc::InVerticalRetrace(pc::Now()));
  MoveParticles();
  EXPECT_TRUE(LitBytes().empty());
}

TEST_F(Finale, SpawnParticlesTakesLitPixelsColumnByColumn) {
  for (auto [x, y] : {std::pair{5, 10}, {5, 3}, {2, 199}, {319, 0}}) Pixel(x, y) = 1;
  SpawnParticles();
  ASSERT_EQ(finale.ParticleCount, 4);
  const ParticleArrays& P = finale.Particles;
  const int xs[] = {2, 5, 5, 319}, ys[] = {199, 3, 10, 0};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(P.OriginX[n] + 160, xs[n - 1]);
    EXPECT_EQ(P.OriginY[n] + 100, ys[n - 1]);
    EXPECT_EQ(P.Radius[n], 1);
    EXPECT_TRUE(P.Direction[n] >= 0 && P.Direction[n] < 360);
  }
  EXPECT_TRUE(LitBytes().empty());  // the screen went black
}

TEST_F(Finale, SpawnParticlesSpreadsTwoThousandOverMoreLitPixels) {
  for (const LitPattern& c :
       {LitPattern{"2000", FirstPixels(2000)}, LitPattern{"2001", FirstPixels(2001)},
        LitPattern{"left 25 columns", Columns(0, 24)}, LitPattern{"whole frame", Columns(0, 319)}}) {
    ClearFrame();
    finale.Particles = ParticleArrays{};
    for (auto [x, y] : c.pixels) Pixel(x, y) = 200;
    SpawnParticles();
    ASSERT_EQ(finale.ParticleCount, 2000) << c.name;
    // Every particle on a lit pixel, each lit pixel at most once, the first and the last
    // lit column both reached and no stretch of the lit area left out.
    std::set<std::pair<int, int>> lit(c.pixels.begin(), c.pixels.end()), taken;
    std::vector<int> per_column(320, 0);
    for (int n = 1; n <= 2000; ++n) {
      std::pair<int, int> at{finale.Particles.OriginX[n] + 160, finale.Particles.OriginY[n] + 100};
      ASSERT_TRUE(lit.count(at)) << c.name;
      ASSERT_TRUE(taken.insert(at).second) << c.name;
      ++per_column[at.first];
    }
    EXPECT_EQ(finale.Particles.OriginX[0], 0) << "record 0 is not used";
    const int first = c.pixels.front().first, last = c.pixels.back().first;
    const double per_lit_column = 2000.0 * 200 / static_cast<double>(c.pixels.size());
    for (int x = first; x < last; ++x) {
      EXPECT_NEAR(per_column[x], per_lit_column, 1.0) << c.name << " column " << x;
    }
    EXPECT_GT(per_column[last], 0) << c.name;
  }
}

// The whole scene as the sequence runs it: the music playing, the frame cleared.
struct FinaleRun {
  struct Burst {
    int frame, lit_before, particles;
    int first_lit_column, last_lit_column, first_particle_column, last_particle_column;
  };
  int exit_code = -1;
  std::vector<test::Presented> presents;
  int syncs = 0;
  int16_t frames = 0;
  std::vector<Burst> bursts;
  pc::MachineNs end = 0;
};

std::pair<int, int> LitColumns(const std::vector<uint8_t>& frame) {
  int first = 320, last = -1;
  for (int p = 0; p < 64000; ++p) {
    if (frame[p]) first = std::min(first, p % 320), last = std::max(last, p % 320);
  }
  return {first, last};
}

FinaleRun RunWholeFinale(pc::MachineNs esc_at = -1, pc::MachineNs esc_hold = 0) {
  test::InDataDir dir;
  test::Bench bench;
  test::PresentRecorder recorder(bench);
  FinaleRun run;
  recorder.on_sync = [&] {
    if (finale.BurstCounter != 0 || finale.FinaleFrame == 0) return;
    // The first sync after a burst: the frame blurred and shown just before it was spawned from.
    FinaleRun::Burst b{finale.FinaleFrame, 0, finale.ParticleCount, 0, 0, 320, -1};
    const std::vector<uint8_t>& before = recorder.presents.at(recorder.presents.size() - 2).frame;
    b.lit_before = static_cast<int>(std::count_if(before.begin(), before.end(), [](uint8_t v) { return v != 0; }));
    std::tie(b.first_lit_column, b.last_lit_column) = LitColumns(before);
    for (int n = 1; n <= finale.ParticleCount; ++n) {
      b.first_particle_column = std::min(b.first_particle_column, finale.Particles.OriginX[n] + 160);
      b.last_particle_column = std::max(b.last_particle_column, finale.Particles.OriginX[n] + 160);
    }
    run.bursts.push_back(b);
  };
  StartUp();
  SetGraphicsMode();
  ClearFrame();
  if (esc_at >= 0) pc::KeyboardScheduleKey(esc_at, esc_hold, 0x01);
  run.exit_code = bench.Run(RunFinale);
  run.presents = recorder.presents;
  run.syncs = recorder.syncs;
  run.frames = finale.FinaleFrame;
  run.end = pc::Now();
  return run;
}

const FinaleRun& WholeFinale() {
  static const FinaleRun run = RunWholeFinale();
  return run;
}

// Indices of the presents that showed a black frame.
std::vector<size_t> BlackPresents(const FinaleRun& run) {
  std::vector<size_t> out;
  for (size_t i = 0; i < run.presents.size(); ++i) {
    if (run.presents[i].Lit() == 0) out.push_back(i);
  }
  return out;
}

TEST(FinaleRun, TheLogoComesUpAfterABlackPauseAndStaysTwoAndAHalfSeconds) {
  const FinaleRun& run = WholeFinale();
  ASSERT_GE(run.presents.size(), 3u);
  EXPECT_EQ(run.presents[0].Lit(), 0);
  // Forty display frames from wherever the first one started.
  const double pause_ms = (run.presents[1].t - run.presents[0].t) / 1e6;
  EXPECT_GT(pause_ms, 39 * 14.268);
  EXPECT_LT(pause_ms, 40 * 14.268 + 2);
  // The logo chunk's pixels at (81, 75), nothing else.
  const std::string dat = test::ReadFile(std::string(MOLTRA_DATA_DIR) + "/moltra.dat");
  const std::vector<uint8_t>& shown = run.presents[1].frame;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool in_logo = x >= 81 && x <= 236 && y >= 75 && y <= 121;
      const uint8_t logo = in_logo ? static_cast<uint8_t>(dat[396279 + 4 + (y - 75) * 156 + (x - 81)]) : 0;
      ASSERT_EQ(shown[y * 320 + x], logo) << x << "," << y;
    }
  }
  EXPECT_GT(run.presents[1].Lit(), 3000);
  EXPECT_EQ(run.presents[2].tick - run.presents[1].tick, 46u);  // WaitMillis 2500
}

TEST(FinaleRun, ExactlyTwoHundredFramesWithBurstsAt63_126And189) {
  const FinaleRun& run = WholeFinale();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.frames, 200);
  EXPECT_EQ(run.syncs, 200);
  EXPECT_EQ(run.presents.size(), 205u);  // the start's black, the logo, 200 frames, 3 bursts
  std::vector<int> black_after_syncs;
  for (size_t i : BlackPresents(run)) black_after_syncs.push_back(run.presents[i].syncs_before);
  EXPECT_EQ(black_after_syncs, (std::vector<int>{0, 62, 125, 188}));
  ASSERT_EQ(run.bursts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(run.bursts[i].frame, 63 * static_cast<int>(i + 1));
  // The last 11 frames show the third burst flying.
  const size_t third = BlackPresents(run).back();
  ASSERT_EQ(run.presents.size() - third - 1, 11u);
  for (size_t i = third + 1; i < run.presents.size(); ++i) EXPECT_GT(run.presents[i].Lit(), 0) << i;
}

TEST(FinaleRun, EveryBurstSpreadsAtMost2000ParticlesOverAllThatIsLit) {
  for (const FinaleRun::Burst& b : WholeFinale().bursts) {
    EXPECT_GT(b.lit_before, 0) << b.frame;
    EXPECT_EQ(b.particles, std::min(b.lit_before, 2000)) << b.frame;
    // The last lit pixel is always taken; the first within the first 2000th of the lit area.
    EXPECT_EQ(b.last_particle_column, b.last_lit_column) << b.frame;
    EXPECT_LE(b.first_particle_column - b.first_lit_column, 2) << b.frame;
    char figures[160];
    std::snprintf(figures, sizeof figures, "%d lit pixels in columns %d..%d, %d particles from columns %d..%d",
                  b.lit_before, b.first_lit_column, b.last_lit_column, b.particles, b.first_particle_column,
                  b.last_particle_column);
    ::testing::Test::RecordProperty("burst_at_frame_" + std::to_string(b.frame), figures);
  }
}

TEST(FinaleRun, EscDuringTheLogoEndsTheRun) {
  const pc::MachineNs key = WholeFinale().presents.at(1).t + test::Seconds(1.5);
  FinaleRun run = RunWholeFinale(key, test::Seconds(0.1));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.end, key);
  EXPECT_EQ(run.presents.size(), 2u);
}

TEST(FinaleRun, EscPressedAndReleasedInABurstPauseIsNotSeen) {
  const FinaleRun& whole = WholeFinale();
  const pc::MachineNs burst = whole.presents.at(BlackPresents(whole).at(1)).t;
  FinaleRun run = RunWholeFinale(burst + test::Seconds(0.1), test::Seconds(0.2));
  EXPECT_EQ(run.frames, 200);
  EXPECT_EQ(run.syncs, 200);
}

TEST(FinaleRun, EscHeldThroughABurstPauseEndsTheRunAtThatFramesTest) {
  const FinaleRun& whole = WholeFinale();
  const size_t black = BlackPresents(whole).at(1);
  const pc::MachineNs burst = whole.presents.at(black).t;
  FinaleRun run = RunWholeFinale(burst + test::Seconds(0.3), test::Seconds(1));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.frames, 63);
  EXPECT_EQ(run.syncs, 62);
  EXPECT_EQ(run.presents.size(), black + 1);
  EXPECT_TRUE(pc::InVerticalRetrace(run.end));  // right after the fortieth retrace began
  EXPECT_NEAR((run.end - burst) / 1e6, 40 * 14.268, 14.3);
}

}  // namespace
