// The rotating plane with its tile reveal: the projection of the corners, the
// texture mapping's fixed-point steps and address fold, the swing and the
// turning, the tile reveal, and the whole scene in machine time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/demo_state.h"
#include "pc/bios_timer.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/vga.h"
#include "scene_bench.h"
#include "scenes/plane.h"
#include "scenes/scenes.h"

using namespace show;

namespace {

// Drives the plane scene's steps one by one and then the whole scene, on state that the base
// fixture and SetUpPlane prepare for each test. ProjectPlaneCorners turns the current angles and
// distance into four corners, given in texels. MapQuadTexture walks the left and right edges
// between those corners, then samples a span across each row into the screen buffer.
// DrawPlaneFrame leaves the corners it used in the shared plane state and moves angles and
// distance on for the next frame. The tests read results from that state and from demo's buffers,
// so calls must come in that order.
class Plane : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SetUpPlane();
  }
  // A texture whose every texel is fn(u, v).
  template <typename Fn>
  void FillTexture(Fn fn) {
    for (int v = 0; v < 100; ++v) {
      // Rows are 160 bytes apart, so the fill covers offsets 0 to 15999; texel (159, 99) is the
      // last.
      for (int u = 0; u < 160; ++u) demo.WorkBufferA[static_cast<uint16_t>(160 * v + u)] = static_cast<uint8_t>(fn(u, v));
    }
  }
  static uint8_t Pixel(int x, int y) { return demo.ScreenBuffer[static_cast<uint16_t>(320 * y + x)]; }
};

TEST_F(Plane, FrameZeroProjectsTheCornersSquareOn) {
  ProjectPlaneCorners();
  // The corners go top left, top right, bottom left, bottom right, the order in which
  // MapQuadTexture takes them.
  const QuadCorners expected = {ScreenCorner{13, 9}, ScreenCorner{145, 9}, ScreenCorner{13, 89}, ScreenCorner{145, 89}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(plane.PlaneScreenCorners[k].x, expected[k].x) << "corner " << k;
    EXPECT_EQ(plane.PlaneScreenCorners[k].y, expected[k].y) << "corner " << k;
  }
}

TEST_F(Plane, EdgeAndSpanStepsStopOneShortOfTheFarCorner) {
  ProjectPlaneCorners();
  struct Case {
    int i, j;  // grid cell
    int u, v;  // texel it shows
  };
  // Steps are 8.8 fixed point and truncated, so the far corner is not reached. Across, (132 * 256)
  // / 159 = 212, and 13 * 256 + 159 * 212 = 37036, which is texel 144 and not 145.
  const Case cases[] = {{0, 0, 13, 9}, {159, 0, 144, 9}, {0, 99, 13, 88}, {159, 99, 144, 88}, {80, 50, 79, 49}};
  // No sampled u is as large as 0xEE (238), so any 0xEE left after mapping is a pixel that was not
  // written.
  demo.ScreenBuffer.Fill(0, 0xEE, 64000);
  FillTexture([](int u, int) { return u; });
  MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, plane.PlaneScreenCorners);
  EXPECT_EQ(plane.LeftEdgeY[99], 88);  // (80 * 256) / 99 = 206 a row
  for (const Case& c : cases) {
    // A grid cell is a block of 2 by 2 pixels, 160 by 100 cells filling the 320 by 200 screen; p
    // runs through its four pixels.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Pixel(2 * c.i + p % 2, 2 * c.j + p / 2), c.u) << c.i << "," << c.j;
  }
  EXPECT_EQ(std::count(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + 64000, 0xEE), 0) << "every pixel written";
  FillTexture([](int, int v) { return v; });
  MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, plane.PlaneScreenCorners);
  for (const Case& c : cases) EXPECT_EQ(Pixel(2 * c.i + 1, 2 * c.j + 1), c.v) << c.i << "," << c.j;
}

// A turned quad, as the plane shows it once it rotates: both coordinates change along each
// edge and across each row, so the x steps count as much as the y steps.
TEST_F(Plane, ATurnedQuadIsSampledAlongBothEdgesAndAcrossEveryRow) {
  const QuadCorners turned = {ScreenCorner{140, 2}, ScreenCorner{159, 40}, ScreenCorner{0, 60}, ScreenCorner{19, 98}};
  struct EdgePoint {
    int j;
    uint16_t left_x, left_y, right_x, right_y;
  };
  // Steps (-140 * 256) / 99 = -362 and (58 * 256) / 99 = 149 on both edges.
  const EdgePoint edges[] = {{0, 140, 2, 159, 40}, {1, 138, 2, 157, 40}, {50, 69, 31, 88, 69},
                             {98, 1, 59, 20, 97},  {99, 0, 59, 19, 97}};
  struct Cell {
    int i, j;
    int u, v;  // the texel it shows
  };
  // Each span starts from the edges' whole texels, not their fractions. In row 30 the edges are at
  // x 97 and 116, so the step is (19 * 256) / 159 = 30 and cell 100 shows (97 * 256 + 100 * 30) /
  // 256 = 108. Keeping the left edge's fraction would give 109.
  const Cell cells[] = {{0, 0, 140, 2},   {159, 0, 158, 39}, {100, 30, 108, 42},
                        {80, 50, 78, 50}, {0, 99, 0, 59},    {159, 99, 18, 96}};
  demo.ScreenBuffer.Fill(0, 0xEE, 64000);
  FillTexture([](int u, int) { return u; });
  MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, turned);
  for (const EdgePoint& e : edges) {
    EXPECT_EQ(plane.LeftEdgeX[e.j], e.left_x) << "row " << e.j;
    EXPECT_EQ(plane.LeftEdgeY[e.j], e.left_y) << "row " << e.j;
    EXPECT_EQ(plane.RightEdgeX[e.j], e.right_x) << "row " << e.j;
    EXPECT_EQ(plane.RightEdgeY[e.j], e.right_y) << "row " << e.j;
  }
  for (const Cell& c : cells) {
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Pixel(2 * c.i + p % 2, 2 * c.j + p / 2), c.u) << c.i << "," << c.j;
  }
  EXPECT_EQ(std::count(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + 64000, 0xEE), 0) << "every pixel written";
  FillTexture([](int, int v) { return v; });
  MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, turned);
  for (const Cell& c : cells) EXPECT_EQ(Pixel(2 * c.i + 1, 2 * c.j + 1), c.v) << c.i << "," << c.j;
}

TEST_F(Plane, ATextureAddressAbove31999HasOnly32000TakenOff) {
  struct Case {
    int16_t u, v;
    uint16_t read;  // offset of the texel shown
  };
  // The address 160 * v + u wraps at 16 bits first, then loses 32000 at most once. (95, 409) gives
  // 65535 and reads 33535, still above 31999; (0, 410) gives 65600, which wraps to 64 and is read
  // there.
  const Case cases[] = {{0, 199, 31840}, {0, 200, 0}, {7, 200, 7}, {0, 250, 8000}, {95, 409, 33535}, {0, 410, 64}};
  for (const Case& c : cases) {
    demo.WorkBufferA.Fill(0, 0, 65536);
    demo.WorkBufferA[c.read] = 0x5A;
    const ScreenCorner at{c.u, c.v};
    // With all four corners equal each step is zero, so the whole screen shows the one marked
    // texel.
    MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, QuadCorners{at, at, at, at});
    EXPECT_EQ(Pixel(0, 0), 0x5A) << c.u << "," << c.v;
    EXPECT_EQ(Pixel(319, 199), 0x5A) << c.u << "," << c.v;
  }
}

TEST_F(Plane, TheRectangleSwingsAndTurnsOnlyWhileFar) {
  struct Drawn {
    uint8_t a, b, c;
    int16_t distance;
  };
  std::vector<Drawn> frames;
  int16_t min_x = 999, max_x = -999, min_y = 999, max_y = -999;
  for (int f = 0; f < kPlaneFrames; ++f) {
    const AngleTriple& a = plane.PlaneAngles;
    // Taken before the draw, which already moves the state on: frames[f] holds the values frame f
    // is drawn with.
    frames.push_back(Drawn{a.A, a.B, a.C, plane.PlaneDistance});
    DrawPlaneFrame();
    for (const ScreenCorner& c : plane.PlaneScreenCorners) {
      min_x = std::min(min_x, c.x), max_x = std::max(max_x, c.x);
      min_y = std::min(min_y, c.y), max_y = std::max(max_y, c.y);
    }
  }
  // So every sample lies inside the texture.
  EXPECT_GE(min_x, 11);
  EXPECT_LE(max_x, 147);
  EXPECT_GE(min_y, 8);
  EXPECT_LE(max_y, 93);
  struct Case {
    int frame;
    Drawn drawn;
  };
  // Angles grow by (2, 3, 2) a frame. The first turn shows in frame 19, after frame 18 was drawn
  // at 92; frames 19 to 79 make 61 turns, so A is 122 and B is 183. Frame 79 is drawn at 90, which
  // is not beyond 90, so frame 80 keeps its angles.
  const Case cases[] = {{0, {0, 0, 0, 60}},    {1, {0, 0, 0, 58}},      {2, {0, 0, 0, 60}},
                        {18, {0, 0, 0, 92}},   {19, {2, 3, 2, 94}},     {20, {4, 6, 4, 96}},
                        {48, {60, 90, 60, 152}}, {79, {122, 183, 122, 90}}, {80, {122, 183, 122, 88}}};
  for (const Case& c : cases) {
    const Drawn& d = frames[c.frame];
    EXPECT_EQ(d.a, c.drawn.a) << "frame " << c.frame;
    EXPECT_EQ(d.b, c.drawn.b) << "frame " << c.frame;
    EXPECT_EQ(d.c, c.drawn.c) << "frame " << c.frame;
    EXPECT_EQ(d.distance, c.drawn.distance) << "frame " << c.frame;
  }
  // Frame 1 is the nearest view; once past 78 on the first climb it never comes that near again.
  for (int f = 2; f < kPlaneFrames; ++f) {
    EXPECT_GT(frames[f].distance, 58) << f;
    if (f >= 11) {
      EXPECT_GE(frames[f].distance, 78) << f;
    }
    EXPECT_LE(frames[f].distance, 152) << f;
    const bool turned = frames[f].a != frames[f - 1].a;
    // The distance a frame was drawn at decides whether the next one is turned, hence the
    // comparison with f - 1.
    EXPECT_EQ(turned, frames[f - 1].distance > 90) << f;
  }
  // The turning points of the swing, 74 frames apart after the first climb.
  std::vector<int> nearest, farthest;
  for (int f = 0; f < kPlaneFrames; ++f) {
    if (frames[f].distance == 78) nearest.push_back(f);
    if (frames[f].distance == 152) farthest.push_back(f);
  }
  // At 2 a frame, 58 in frame 1 becomes 78 in frame 11. From 78 to 152 takes 37 frames, and the
  // way back another 37.
  EXPECT_EQ(nearest, (std::vector<int>{11, 85, 159, 233}));
  EXPECT_EQ(farthest, (std::vector<int>{48, 122, 196}));
}

TEST_F(Plane, EachTileIsInTheRevealOrderExactlyOnce) {
  // Offsets of the top left pixels of 4 by 4 tiles, each 80 pixels wide and 50 rows high: 50 * 320
  // = 16000 from one row of tiles to the next.
  const std::set<uint16_t> tiles = {0, 80, 160, 240, 16000, 16080, 16160, 16240, 32000, 32080, 32160, 32240,
                                    48000, 48080, 48160, 48240};
  std::set<std::vector<uint16_t>> orders;
  for (uint32_t seed : {1u, 2u, 7u, 12345u, 0xFFFFFFFFu}) {
    pc::ResetClock(0, seed);
    pc::Randomize();
    DrawRevealOrder();
    EXPECT_EQ(std::set<uint16_t>(plane.RevealOrder.begin(), plane.RevealOrder.end()), tiles) << seed;
    orders.insert(std::vector<uint16_t>(plane.RevealOrder.begin(), plane.RevealOrder.end()));
  }
  // Two of the five seeds may share an order without failing this.
  EXPECT_GT(orders.size(), 3u) << "each run covers the tiles in another order";
}

TEST_F(Plane, TheLastSixteenFramesCoverOneTileMoreEach) {
  // A plain texture of 7 keeps the reveal colour out of the picture, so the count below finds only
  // tile pixels.
  FillTexture([](int, int) { return 7; });
  for (int f = 0; f < kPlaneFrames; ++f) {
    DrawPlaneFrame();
    // Frame 239 is the first with a tile and frame 254 has all 16.
    const int covered = std::max(0, f - 238);
    const long reveal = std::count(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + 64000, kRevealColor);
    // A tile is 80 * 50 = 4000 pixels. The exact count also shows that earlier tiles stay covered
    // and that nothing spills outside them.
    ASSERT_EQ(reveal, covered * 4000L) << "frame " << f;
    for (int i = 0; i < covered; ++i) {
      const uint16_t o = plane.RevealOrder[i];
      ASSERT_EQ(demo.ScreenBuffer[o], kRevealColor) << "frame " << f << ", tile " << i;
      // The tile's bottom right pixel; for the last tile, 48240 + 15759 = 63999, the end of the
      // screen.
      ASSERT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(o + 49 * 320 + 79)], kRevealColor);
    }
  }
}

TEST_F(Plane, TheScenePresents255FramesEachPacedBySyncFrame) {
  EXPECT_EQ(bench_.Run([] {
    RunPlane();
    const auto& video = pc::Vga().memory;
    EXPECT_EQ(std::count(video.begin(), video.begin() + 64000, kRevealColor), 64000) << "left wholly index 200";
  }), 0);
  EXPECT_EQ(Matching("present").size(), 255u);
  EXPECT_EQ(Matching("sync").size(), 255u);
  EXPECT_EQ(plane.PlaneFrame, 255);
  // One frame a timer tick: the music does not move 28 rows in one.
  EXPECT_EQ(pc::TimerTicksBy(pc::Now()), 255);
}

TEST_F(Plane, EscHeldEndsTheSceneAtTheNextFrame) {
  pc::KeyboardScheduleKey(test::Seconds(2), test::Seconds(0.5), 0x01);
  EXPECT_EQ(bench_.Run(RunPlane), 0);
  const size_t presents = Matching("present").size();
  // The BIOS timer ticks about 18.2 times a second, so two seconds at one frame a tick are about
  // 36 frames; the range leaves room for the frame in which the key is noticed.
  EXPECT_GE(presents, 36u);
  EXPECT_LE(presents, 38u);
}

}  // namespace
