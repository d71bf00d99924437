// The greetings scene, run headless in machine time with a fixed seed: its phases,
// the floor's corners and drawing order, the window's wandering, the greeting
// lines' timing, the wipe and the palette. One run is recorded frame by frame
// (the scene's state and video memory at every present) and examined.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/demo_state.h"
#include "control/startup.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/clock.h"
#include "pc/vga.h"
#include "scene_capture.h"
#include "scenes/greetings.h"
#include "scenes/scenes.h"

using namespace show;

namespace {

using FrameBytes = std::vector<uint8_t>;

struct Presented {
  GreetingsState state;  // after the frame's steps, at its present
  FrameBytes frame;
};

// What the sequence has done before the scene, past StartUp: mode 13h, the font
// loaded, the generator seeded.
void PrepareAsTheSequence() {
  SetGraphicsMode();
  LoadFont();
  pc::Randomize();
}

class GreetingsRun : public test::StartedShow {
 protected:
  void SetUp() override {
    StartedShow::SetUp();
    PrepareAsTheSequence();
  }
};

// The greeting texts as the scene draws them, each alone on a blank frame.
struct TextReference {
  int16_t row;
  FrameBytes frame;
};

struct Recording {
  std::vector<Presented> presents;
  int syncs = 0;
  std::array<uint8_t, 768> dac_at_first_present{};
  std::array<uint8_t, 768> font_palette{};
  std::array<TextReference, 10> texts;
  int glyph_height = 0;
};

// Runs the whole scene once, with the seed fixed, for all the tests below. The
// scene's state is taken at each SyncFrame, which closes the frame just presented.
const Recording& Recorded() {
  static Recording rec = [] {
    Recording r;
    test::InDataDir in_data;
    test::Bench bench(pc::MachineConfig{.random_seed = 1});
    StartUp();
    PrepareAsTheSequence();
    test::PresentRecorder recorder(bench);
    std::vector<GreetingsState> states;
    recorder.on_sync = [&] {
      if (states.empty()) r.dac_at_first_present = pc::Vga().dac;
      states.push_back(greetings);
    };
    bench.Run([&] {
      RunGreetings();
      r.font_palette = font.FontPalette;
      r.glyph_height = font.GlyphHeight;
      for (int slot = 0; slot < 10; ++slot) {
        ClearFrame();
        const int16_t row = slot == 0 ? 12 : 58;
        DrawText(CentredPen(demo.TextWidths[slot]), row, demo.TextSlots[slot].data());
        r.texts[slot] = {row, FrameBytes(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes)};
      }
    });
    EXPECT_EQ(states.size(), recorder.presents.size());
    for (size_t i = 0; i < recorder.presents.size() && i < states.size(); ++i) {
      r.presents.push_back({states[i], recorder.presents[i].frame});
    }
    r.syncs = recorder.syncs;
    return r;
  }();
  return rec;
}

constexpr int kPhase1 = 100, kPhase2 = 370, kPhase3 = 101;

const Presented& Phase2Frame(int f) { return Recorded().presents.at(kPhase1 + f); }
const Presented& Phase3Frame(int i) { return Recorded().presents.at(kPhase1 + kPhase2 + i); }

uint8_t At(const FrameBytes& frame, int x, int y) { return frame[320 * y + x]; }

std::pair<int, int> CornerOf(const Presented& p, int k) {
  return {p.state.FloorScreenCorners[k].x, p.state.FloorScreenCorners[k].y};
}

// Whether the frame shows the text exactly where it is drawn, with nothing but
// cloud points (200) around it in the text's rows.
bool Shows(const FrameBytes& frame, const TextReference& text) {
  const int rows = Recorded().glyph_height;
  bool any = false;
  for (int y = text.row; y < text.row + rows; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t want = At(text.frame, x, y), got = At(frame, x, y);
      if (want != 0 ? got != want : (got != 0 && got != kCloudColor)) return false;
      any = any || want != 0;
    }
  }
  return any;
}

// The slot shown at the greeting row, 0 for none, -1 for anything else.
int GreetingLineOf(const FrameBytes& frame) {
  const Recording& r = Recorded();
  for (int slot = 1; slot <= 9; ++slot) {
    if (Shows(frame, r.texts[slot])) return slot;
  }
  for (int y = 58; y < 58 + r.glyph_height; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (At(frame, x, y) != 0 && At(frame, x, y) != kCloudColor) return -1;
    }
  }
  return 0;
}

TEST(Greetings, ThePhasesPresent100And370And101Frames) {
  const Recording& r = Recorded();
  ASSERT_EQ(r.presents.size(), static_cast<size_t>(kPhase1 + kPhase2 + kPhase3));
  EXPECT_EQ(r.syncs, 571);
  // GreetFrame at each present: 1..100, then from 0 again 1..370, then 372, 374, ..., 572.
  for (int i = 0; i < kPhase1; ++i) ASSERT_EQ(r.presents[i].state.GreetFrame, i + 1) << i;
  for (int f = 0; f < kPhase2; ++f) ASSERT_EQ(Phase2Frame(f).state.GreetFrame, f + 1) << f;
  for (int i = 0; i < kPhase3; ++i) ASSERT_EQ(Phase3Frame(i).state.GreetFrame, 372 + 2 * i) << i;
}

TEST(Greetings, FrameZeroOfPhaseTwoProjectsTheCornersAndDrawsNoTexel) {
  const Presented& p = Phase2Frame(0);
  const std::array<std::pair<int, int>, 4> corners{{{121, 150}, {197, 150}, {96, 183}, {222, 183}}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(CornerOf(p, k), corners[k]) << k;
  }
  // Below the heading there are only cloud points: no texel passed the drop of 50.
  const TextReference& heading = Recorded().texts[0];
  EXPECT_TRUE(Shows(p.frame, heading));
  for (int y = 12 + Recorded().glyph_height; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_TRUE(At(p.frame, x, y) == 0 || At(p.frame, x, y) == kCloudColor) << x << "," << y;
    }
  }
  // The next frame, at drop 49, has texels.
  const FrameBytes& next = Phase2Frame(1).frame;
  EXPECT_TRUE(std::any_of(next.begin() + 320 * 100, next.end(), [](uint8_t b) { return b != 0 && b != kCloudColor; }));
}

TEST(Greetings, TheFloorTurnsThreeStepsAFrameAndCorner3IsFarPastHalfATurn) {
  // Phase-2 frame 43 draws at B = 129.
  const Presented& p = Phase2Frame(43);
  EXPECT_EQ(p.state.FloorAngles.B, 132);
  EXPECT_EQ(CornerOf(p, 0), std::pair(222, 182));
  EXPECT_EQ(CornerOf(p, 3), std::pair(120, 150));
  // Over the whole phase the corners keep within x 88..230 and y 146..195.
  for (int f = 0; f < kPhase2; ++f) {
    for (const ScreenCorner& c : Phase2Frame(f).state.FloorScreenCorners) {
      ASSERT_TRUE(c.x >= 88 && c.x <= 230 && c.y >= 146 && c.y <= 195) << f << ": " << c.x << "," << c.y;
    }
  }
}

TEST(Greetings, TheWindowBouncesOverTheWholePictureTwoTexelsAFrame) {
  // At the start of frame f: a fold of 30 + 2f into 0..258 and into 0..138.
  auto fold = [](int p, int last) {
    p %= 2 * last;
    return p <= last ? p : 2 * last - p;
  };
  for (int f = 1; f < kPhase2; ++f) {
    const GreetingsState& s = Phase2Frame(f - 1).state;
    ASSERT_EQ(s.WindowX, fold(30 + 2 * f, 258)) << f;
    ASSERT_EQ(s.WindowY, fold(30 + 2 * f, 138)) << f;
  }
}

TEST(Greetings, EachGreetingLineIsShownForTwentyFramesTheFirstForNineteen) {
  std::vector<int> shown;
  for (int f = 0; f < kPhase2; ++f) shown.push_back(GreetingLineOf(Phase2Frame(f).frame));
  auto frames_of = [&](int slot) {
    std::vector<int> fs;
    for (int f = 0; f < kPhase2; ++f) {
      if (shown[f] == slot) fs.push_back(f);
    }
    return fs;
  };
  auto range = [](int first, int last) {
    std::vector<int> fs;
    for (int f = first; f <= last; ++f) fs.push_back(f);
    return fs;
  };
  EXPECT_EQ(frames_of(1), range(50, 68));  // "QUENTRALS"
  for (int slot = 2; slot <= 9; ++slot) {
    EXPECT_EQ(frames_of(slot), range(69 + 20 * (slot - 2), 88 + 20 * (slot - 2))) << slot;
  }
  EXPECT_EQ(frames_of(9), range(209, 228));  // "AT HARBORIA"
  EXPECT_TRUE(frames_of(-1).empty());
  // "GREETINGS:" from frame 0 to 248.
  const TextReference& heading = Recorded().texts[0];
  for (int f = 0; f < kPhase2; ++f) EXPECT_EQ(Shows(Phase2Frame(f).frame, heading), f <= 248) << f;
}

TEST(Greetings, TheWipeLeavesOnlyPointsBelowItsLineAndNoneFromFrame470) {
  int points_below = 0;
  for (int i = 0; i < kPhase3; ++i) {
    const int start = 370 + 2 * i;  // GreetFrame at the frame's start
    const FrameBytes& frame = Phase3Frame(i).frame;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t b = At(frame, x, y);
        if (y <= start - 270 || start >= 470) {
          ASSERT_EQ(b, 0) << start << ": " << x << "," << y;
        } else {
          ASSERT_TRUE(b == 0 || b == kCloudColor);
          points_below += b != 0;
        }
      }
    }
  }
  EXPECT_GT(points_below, 0);
}

TEST(Greetings, ThePaletteIsTheFontsBelow32AndAMagentaRampAbove) {
  const Recording& r = Recorded();
  for (int i = 0; i < 32; ++i) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(r.dac_at_first_present[3 * i + k], r.font_palette[3 * i + k]) << i;
  }
  for (int i = 32; i < 256; ++i) {
    EXPECT_EQ(r.dac_at_first_present[3 * i], i / 4) << i;
    EXPECT_EQ(r.dac_at_first_present[3 * i + 1], 0) << i;
    EXPECT_EQ(r.dac_at_first_present[3 * i + 2], i / 4) << i;
  }
  EXPECT_EQ(r.dac_at_first_present[3 * 32], 8);
  EXPECT_EQ(r.dac_at_first_present[3 * 200], 50);
}

// The floor drawn at B = 129, where corner 3 is the far one: triangle Q (corners 1,
// 2, 3) first, then P. The picture under the window stands at 200 (9 rows up)
// where P lies and at 255 (flat) where Q lies, so the order shows where P's
// lifted blocks along the diagonal reach over Q's flat ones.
TEST_F(GreetingsRun, PastHalfATurnTheFarTriangleQIsDrawnFirst) {
  bench_.Run([] {
    SetUpGreetings();
    demo.PointCloud = PointCloudArrays{};  // every point at (159, 99), above the floor
    greetings.FloorAngles.B = 129;
    greetings.FloorDrop = 0;
    greetings.GreetTextTimer = 500;  // no texts
    for (int r = 0; r < 60; ++r) {
      for (int c = 0; c < 60; ++c) {
        demo.WorkBufferB[static_cast<uint16_t>(320 * (30 + r) + 30 + c)] = r + c < 59 ? 200 : 255;
      }
    }
    GreetingsPhase2Frame();
    const FrameBytes shown(pc::VideoMemory().Data(), pc::VideoMemory().Data() + kFrameBytes);

    auto rendered = [](std::array<int, 3> first, std::array<int, 3> second) {
      ClearFrame();
      demo.ScreenBuffer[320 * 99 + 159] = kCloudColor;
      FillFloorTriangle(first[0], first[1], first[2]);
      FillFloorTriangle(second[0], second[1], second[2]);
      return FrameBytes(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes);
    };
    const FrameBytes q_first = rendered({1, 2, 3}, {0, 1, 2});
    const FrameBytes p_first = rendered({0, 1, 2}, {1, 2, 3});
    EXPECT_NE(q_first, p_first);
    EXPECT_TRUE(shown == q_first);
  });
}

// The relief draws each texel as a block four rows high, so neighbouring texels more than three
// rows apart leave a hole in the floor; the picture is made to have none, and to stay within the
// magenta ramp above the font's colours.
TEST(GreetingsPicture, IsAReliefWithoutHolesOnTheMagentaRamp) {
  const std::string dat = test::ReadFile(std::string(MOLTRA_DATA_DIR) + "/moltra.dat");
  ASSERT_GE(dat.size(), 139511u + 64000u);
  auto lift = [&](int x, int y) { return (static_cast<uint8_t>(dat[139511 + 320 * y + x]) - 255) / 6; };
  int lowest = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_GE(static_cast<uint8_t>(dat[139511 + 320 * y + x]), 32) << x << "," << y;
      lowest = std::min(lowest, lift(x, y));
      for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {-1, 1}}) {
        if (x + dx < 0 || x + dx >= 320 || y + dy >= 200) continue;
        ASSERT_LE(std::abs(lift(x, y) - lift(x + dx, y + dy)), 3) << x << "," << y << " +" << dx << "," << dy;
      }
    }
  }
  EXPECT_LE(lowest, -30);  // and it has heights worth seeing
}

}  // namespace
