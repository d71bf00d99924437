// The voxel landscape flight: RenderLandscape on made-up maps, where its samples
// land and what they read; the whole flight with its phases, palette and display.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "base/demo_state.h"
#include "control/fade.h"
#include "gfx/screen.h"
#include "harness.h"
#include "pc/host.h"
#include "pc/vga.h"
#include "scenes/height_map.h"
#include "scenes/scenes.h"
#include "scenes/voxel.h"

using namespace show;

namespace {

class Landscape : public test::SceneMachine {
 protected:
  // Map cell (column x, row z) := height(x, z).
  void FillMap(const std::function<uint8_t(int x, int z)>& height) {
    for (int z = 0; z < 256; ++z) {
      for (int x = 0; x < 256; ++x) demo.WorkBufferA[HeightMapCell(x, z)] = height(x, z);
    }
  }
  void Render(int camera_height, int16_t camera_x = 120, int16_t camera_z = 0) {
    voxel.CameraHeight = static_cast<uint8_t>(camera_height);
    RenderLandscape(camera_x, camera_z);
  }
  // What the frame put at a screen row (100..199) of the projection.
  static uint8_t At(int screen_row, int column) {
    return pc::Vga().memory[kStripVideoOffset + 320 * (screen_row - kStripTopRow) + column];
  }
};

TEST_F(Landscape, TheNearestDistancesNeverReachTheStrip) {
  // Heights of at most 47 are all drawn at 46; the colour (height / 2) tells the
  // distance: 10 nearer than `first`, 20 at it, 15 beyond it.
  struct Case {
    int camera_height, first, top_row;
  };
  for (Case c : {Case{2, 14, 194}, Case{254, 46, 198}}) {
    FillMap([&](int, int z) -> uint8_t { return z < c.first ? 20 : z == c.first ? 40 : 30; });
    Render(c.camera_height);
    std::set<int> colours;
    for (int y = 100; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) colours.insert(At(y, x));
    }
    EXPECT_EQ(colours.count(10), 0u) << c.camera_height;
    // The first span in a column runs down to row 199; the next distance repaints its top.
    for (int y = c.top_row + 1; y <= 199; ++y) EXPECT_EQ(At(y, 160), 20) << c.camera_height << " row " << y;
    EXPECT_EQ(At(c.top_row, 160), 15) << c.camera_height;
  }
  // At camera height 2 the samples of distance 14 are 12 columns apart: the
  // 6-pixel spans leave gaps that only farther terrain fills.
  FillMap([](int, int z) -> uint8_t { return z < 14 ? 20 : z == 14 ? 40 : 30; });
  Render(2);
  for (int x = 166; x <= 171; ++x) EXPECT_EQ(At(199, x), 15) << x;
  for (int x = 172; x <= 177; ++x) EXPECT_EQ(At(199, x), 20) << x;
}

TEST_F(Landscape, DeepTerrainUnderAHighCameraIsOffTheStripAtEveryDistance) {
  FillMap([](int, int) -> uint8_t { return 190; });
  Render(254);
  for (int offset = 0; offset < 65536; ++offset) ASSERT_EQ(pc::Vga().memory[offset], 0) << offset;
}

TEST_F(Landscape, TheSampleStraightAheadFillsColumns160To165) {
  FillMap([](int x, int) -> uint8_t { return x == 120 ? 46 : 40; });  // colour 23 on column 120
  Render(2);
  for (int x = 160; x <= 165; ++x) EXPECT_EQ(At(199, x), 23) << x;
  EXPECT_NE(At(199, 159), 23);
  EXPECT_NE(At(199, 166), 23);
}

TEST_F(Landscape, TheColourComesFromTheRawHeight) {
  // Each raw height is drawn exactly where its clamped one is, in its own colour.
  struct Case {
    int raw, drawn_as;
  };
  for (Case c : {Case{40, 46}, Case{35, 47}, Case{250, 190}, Case{200, 191}}) {
    std::vector<uint8_t> frames[2];
    for (int k = 0; k < 2; ++k) {
      const int h = k == 0 ? c.raw : c.drawn_as;
      FillMap([&](int, int) { return static_cast<uint8_t>(h); });
      Render(2);
      frames[k].assign(pc::Vga().memory.begin(), pc::Vga().memory.end());
    }
    int drawn = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
      ASSERT_EQ(frames[0][i] != 0, frames[1][i] != 0) << c.raw << " at " << i;
      if (frames[0][i] != 0) {
        ++drawn;
        ASSERT_EQ(frames[0][i], c.raw / 2) << c.raw;
        ASSERT_EQ(frames[1][i], c.drawn_as / 2) << c.raw;
      }
    }
    EXPECT_GT(drawn, 5000) << c.raw;
  }
}

TEST_F(Landscape, SamplesPastColumn255ReadTheNextRowAndDepthWraps) {
  // Phases 5 and 6 fly at x 267, z 647: the farthest row, z = 702, is map row 190,
  // and its sample x = 300 (drawn at columns 267..269 of the farthest row, 106)
  // reads column 44 of map row 191.
  FillMap([](int x, int z) -> uint8_t {
    if (x == 44 && z == 191) return 46;  // colour 23
    if (x == 44 && z == 190) return 44;  // colour 22: a wrap inside the row
    return 40;
  });
  Render(2, 267, 647);
  for (int x = 267; x <= 269; ++x) EXPECT_EQ(At(106, x), 23) << x;
  EXPECT_EQ(At(106, 266), 20);
  EXPECT_EQ(At(106, 270), 20);
  EXPECT_EQ(At(105, 268), 0);  // nothing above the farthest row
}

TEST_F(Landscape, TheStripLandsOnVideoRows35To134AndIsClearedAfter) {
  FillMap([](int, int) -> uint8_t { return 120; });
  pc::Vga().memory.fill(7);
  Render(2);
  const auto& video = pc::Vga().memory;
  EXPECT_EQ(video[35 * 320 - 1], 7);
  EXPECT_EQ(video[135 * 320], 7);
  EXPECT_EQ(video[134 * 320 + 160], 60);  // strip row 99: the first span runs to row 199
  for (int y = 35; y < 135; ++y) {
    for (int x : {0, 4, 311, 319}) ASSERT_EQ(video[320 * y + x], 0) << x << "," << y;
  }
  for (int i = 0; i < kStripBytes; ++i) ASSERT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(i)], 0) << i;
}

// The whole scene, as the sequence calls it: after the greetings, ScreenBuffer
// cleared and every colour black, the music playing.
class Flight : public test::StartedShow {
 protected:
  void SetUp() override {
    StartedShow::SetUp();
    SetGraphicsMode();
    ClearFrame();
    Blackout();
  }
};

TEST_F(Flight, SixPhasesOf451FramesAndTheCameraAtTheEndOfEach) {
  struct Camera {
    int x, z, height;
  };
  std::vector<Camera> after_frame;  // the camera when each frame's SyncFrame runs
  pc::Host().trace.line = [&](std::string_view json) {
    if (json.find("\"event\":\"sync\"") != std::string_view::npos) {
      after_frame.push_back({voxel.CameraX, voxel.CameraZ, voxel.CameraHeight});
    }
  };
  EXPECT_EQ(bench_.Run(RunVoxel), 0);
  ASSERT_EQ(after_frame.size(), 451u);
  struct PhaseEnd {
    int last_frame, x, z, height;
  };
  for (PhaseEnd e : {PhaseEnd{125, 120, 0, 2}, PhaseEnd{224, 120, 99, 2}, PhaseEnd{273, 120, 344, 2},
                     PhaseEnd{322, 267, 589, 2}, PhaseEnd{351, 267, 647, 2}, PhaseEnd{450, 267, 647, 200}}) {
    const Camera& c = after_frame[e.last_frame];
    EXPECT_EQ(c.x, e.x) << e.last_frame;
    EXPECT_EQ(c.z, e.z) << e.last_frame;
    EXPECT_EQ(c.height, e.height) << e.last_frame;
  }
  EXPECT_EQ(after_frame[0].height, 252);  // frame 0 was drawn at 254
  EXPECT_EQ(after_frame[351].height, 2);
  EXPECT_EQ(after_frame[352].height, 4);
  EXPECT_EQ(height_map.heights_drawn, 65536u);  // the map was built first
}

TEST_F(Flight, EscHeldAtTheStartEndsTheRunAfterTheFirstFrame) {
  // Phase 1 tests Esc after drawing (an Esc that comes during a frame's wait is
  // seen inside SyncFrame, in every phase).
  demo.KeyDown[1] = 0x80;
  EXPECT_EQ(bench_.Run(RunVoxel), 0);
  EXPECT_EQ(bench_.CountEvents("sync"), 0);
  EXPECT_EQ(voxel.CameraHeight, 254);
  EXPECT_EQ(height_map.heights_drawn, 65536u);
  EXPECT_LT(*std::min_element(voxel.OcclusionRows.begin(), voxel.OcclusionRows.end()), 200);  // drawn
}

TEST_F(Flight, EveryDisplayFrameKeepsTheEdgesAndTheRowsOutsideTheStrip) {
  // The previous scene's last frame above the strip stays; columns 0..4 and
  // 311..319 of the strip are never drawn.
  for (int i = 0; i < 35 * 320; ++i) pc::Vga().memory[i] = static_cast<uint8_t>(i % 251 + 1);
  int frames_seen = 0, bad = 0;
  pc::Host().display.frame = [&] {
    const auto& video = pc::Vga().memory;
    ++frames_seen;
    for (int i = 0; i < 35 * 320; ++i) bad += video[i] != i % 251 + 1;
    for (int y = 35; y < 135; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (x < 5 || x > 310) bad += video[320 * y + x] != 0;
      }
    }
    for (int i = 135 * 320; i < 65536; ++i) bad += video[i] != 0;
  };
  bench_.Run(RunVoxel);
  EXPECT_EQ(bad, 0);
  EXPECT_GT(frames_seen, 451);
}

TEST_F(Flight, ThePaletteAndTheTallerRows) {
  std::vector<uint32_t> display;
  std::vector<uint8_t> video;
  pc::Host().trace.line = [&](std::string_view json) {
    // Part-way through phase 3, over the hills.
    if (json.find("\"event\":\"sync\"") != std::string_view::npos && voxel.CameraZ == 149) {
      display = test::DisplayFrame();
      video.assign(pc::Vga().memory.begin(), pc::Vga().memory.end());
      test::SaveDisplayFrame(display, "voxel_display");
    }
  };
  pc::VgaState vga;
  bench_.Run([&] {
    RunVoxel();
    vga = pc::Vga();  // before the exit handler's text mode
  });
  EXPECT_EQ(vga.crtc[9], 2);  // left so; the next mode set restores it
  struct Entry {
    int index, r, g, b;
  };
  for (Entry e : {Entry{0, 0, 0, 0}, Entry{1, 0, 0, 0}, Entry{17, 0, 0, 8}, Entry{62, 0, 0, 31},
                  Entry{63, 0, 0, 33}, Entry{64, 1, 0, 34}, Entry{119, 56, 0, 61}, Entry{120, 57, 0, 62},
                  Entry{125, 57, 0, 62}, Entry{255, 57, 0, 62}}) {
    EXPECT_EQ(vga.dac[e.index * 3], e.r) << e.index;
    EXPECT_EQ(vga.dac[e.index * 3 + 1], e.g) << e.index;
    EXPECT_EQ(vga.dac[e.index * 3 + 2], e.b) << e.index;
  }
  // Every pixel row shows on three scan lines: video rows 0..132 whole and the
  // first line of row 133 fill the display, 1.5 times as tall as in mode 13h.
  ASSERT_EQ(display.size(), static_cast<size_t>(pc::kScanWidth * pc::kScanLines));
  auto rgb = [&](int row, int x) {
    const uint8_t i = video[320 * row + x];
    return static_cast<uint32_t>(pc::Dac6To8(vga.dac[3 * i]) << 16 | pc::Dac6To8(vga.dac[3 * i + 1]) << 8 |
                                 pc::Dac6To8(vga.dac[3 * i + 2]));
  };
  int first_lit = -1;
  for (int line = 0; line < pc::kScanLines; ++line) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(display[320 * line + x], rgb(line / 3, x)) << "scan line " << line << ", column " << x;
      if (first_lit < 0 && display[320 * line + x] != 0) first_lit = line;
    }
  }
  EXPECT_GE(first_lit, 3 * 35);  // the strip starts at video row 35
  EXPECT_LT(first_lit, 3 * 80);
  int lit_in_last_line = 0;  // the first of row 133's three
  for (int x = 0; x < 320; ++x) lit_in_last_line += display[320 * 399 + x] != 0;
  EXPECT_GT(lit_in_last_line, 200);
  int drawn_in_row_134 = 0;  // strip row 99: drawn, off the display
  for (int x = 0; x < 320; ++x) drawn_in_row_134 += video[134 * 320 + x] != 0;
  EXPECT_GT(drawn_in_row_134, 200);
}

}  // namespace
