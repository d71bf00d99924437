// The relief triangle filler: its sort by row, spans, lift, drop test, doubled
// x and clipping, on the machine as the scenes find it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "base/demo_state.h"
#include "gfx/screen.h"
#include "harness.h"
#include "scenes/triangle_filler.h"

using namespace show;

namespace {

constexpr uint16_t kStride = 60;
constexpr uint8_t kCanary = 0xA5;
constexpr uint8_t kBackground = 3;  // never a texel here, so a texel of 0 shows

struct Corner {
  int32_t x, y, u, v;
};

class Filler : public test::SceneMachine {
 protected:
  void SetUp() override {
    SceneMachine::SetUp();
    Blank();
    demo.ScreenBuffer.Fill(kFrameBytes, kCanary, 65536 - kFrameBytes);
    demo.WorkBufferA.Fill(0, 255, 65536);  // flat everywhere unless a case says otherwise
  }
  void TearDown() override {
    for (uint32_t i = kFrameBytes; i < 65536; ++i) {
      ASSERT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(i)], kCanary) << "written behind the frame at " << i;
    }
  }

  static void Blank() { demo.ScreenBuffer.Fill(0, kBackground, kFrameBytes); }
  static void SetTexel(int u, int v, uint8_t t) { demo.WorkBufferA[static_cast<uint16_t>(kStride * v + u)] = t; }
  static void Fill(Corner a, Corner b, Corner c, uint8_t drop = 0) {
    FillTexturedTriangle(demo.WorkBufferA, 0, kStride, {a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {a.u, a.v}, {b.u, b.v},
                         {c.u, c.v}, drop);
  }
  static uint8_t Pixel(int column, int row) { return demo.ScreenBuffer[static_cast<uint16_t>(320 * row + column)]; }
  // The columns of a screen row that were written: [first, last], or {-1, -1}.
  static std::pair<int, int> Written(int row) {
    int first = -1, last = -1;
    for (int c = 0; c < 320; ++c) {
      if (Pixel(c, row) != kBackground) {
        if (first < 0) first = c;
        last = c;
      }
    }
    return {first, last};
  }
  static int WrittenCount() {
    return static_cast<int>(std::count_if(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes,
                                          [](uint8_t b) { return b != kBackground; }));
  }
  static std::vector<uint8_t> Frame() {
    return std::vector<uint8_t>(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + kFrameBytes);
  }
};

// Screen x maps to columns 2x - 159 and 2x - 158.
constexpr int Left(int x) { return 2 * x - 159; }
constexpr int Right(int x) { return 2 * x - 158; }

TEST_F(Filler, VerticesGivenBottomFirstAreSortedEachWithItsOwnTexel) {
  SetTexel(0, 0, 250);   // the top vertex's texel
  SetTexel(30, 0, 251);  // the middle one's
  SetTexel(0, 40, 252);  // the bottom one's
  const Corner bottom{100, 190, 0, 40}, top{120, 150, 0, 0}, middle{140, 170, 30, 0};
  Fill(bottom, top, middle);
  const std::vector<uint8_t> drawn = Frame();
  // The top row is the one-texel span of the top vertex, the last row that of the bottom one.
  EXPECT_EQ(Written(150), std::pair(Left(120), Right(120)));
  EXPECT_EQ(Pixel(Left(120), 150), 250);
  EXPECT_EQ(Written(193), std::pair(Left(100), Right(100)));
  EXPECT_EQ(Pixel(Left(100), 193), 252);
  // The middle vertex ends the span of its row (a span of 30 steps 256 in u, exactly), and no
  // later row reaches its column.
  for (int row = 170; row <= 173; ++row) EXPECT_EQ(Pixel(Right(140), row), 251) << row;
  // Any order of the same three vertices draws the same.
  std::array<Corner, 3> order{bottom, top, middle};
  std::sort(order.begin(), order.end(), [](const Corner& a, const Corner& b) { return a.x < b.x; });
  do {
    Blank();
    Fill(order[0], order[1], order[2]);
    EXPECT_EQ(Frame(), drawn) << order[0].y << " " << order[1].y << " " << order[2].y;
  } while (std::next_permutation(order.begin(), order.end(),
                                 [](const Corner& a, const Corner& b) { return a.x < b.x; }));
}

TEST_F(Filler, TwoVerticesOnTheTopRowSpanItFromVertexOneToVertexZero) {
  SetTexel(0, 0, 250);
  SetTexel(40, 0, 251);
  Fill({100, 100, 0, 0}, {140, 100, 40, 0}, {120, 140, 20, 40});
  EXPECT_EQ(Written(100), std::pair(Left(100), Right(140)));
  EXPECT_EQ(Pixel(Left(100), 100), 250);
  EXPECT_EQ(Pixel(Right(140), 100), 251);
  // Row 123 shows row 120's span, the widest of rows 120..123: edges 0-2 and 1-2 at x 110 and 130.
  EXPECT_EQ(Written(123), std::pair(Left(110), Right(130)));
  EXPECT_EQ(Written(143), std::pair(Left(120), Right(120)));
  EXPECT_EQ(Written(144), std::pair(-1, -1));
}

TEST_F(Filler, ThreeVerticesOnOneRowAreTheSpanOfTheFirstTwo) {
  Fill({100, 120, 0, 0}, {130, 120, 30, 0}, {170, 120, 59, 0});
  for (int row = 120; row <= 123; ++row) EXPECT_EQ(Written(row), std::pair(Left(100), Right(130))) << row;
  EXPECT_EQ(WrittenCount(), 4 * (Right(130) - Left(100) + 1));
}

TEST_F(Filler, ASharedEdgeIsDrawnByBothTrianglesAndTheLaterWins) {
  // Left half of the texture 251, right half 252; the edge x = 120 is shared.
  for (int v = 0; v < 60; ++v) {
    for (int u = 0; u < 60; ++u) SetTexel(u, v, u < 30 ? 251 : 252);
  }
  auto left = [] { Fill({100, 100, 0, 0}, {120, 100, 20, 0}, {120, 140, 20, 40}); };
  auto right = [] { Fill({120, 100, 40, 0}, {140, 140, 59, 40}, {120, 140, 40, 40}); };
  auto edge_is = [](uint8_t t) {
    for (int row = 100; row <= 143; ++row) {
      if (Pixel(Left(120), row) != t || Pixel(Right(120), row) != t) return false;
    }
    return true;
  };
  left();
  EXPECT_TRUE(edge_is(251));
  Blank();
  right();
  EXPECT_TRUE(edge_is(252));
  left();
  EXPECT_TRUE(edge_is(251));
  right();
  EXPECT_TRUE(edge_is(252));
}

// One texel drawn as a one-point triangle at (x, y): its block's rows and columns.
struct BlockCase {
  int x, y;
  uint8_t t, drop;
  int first_row, last_row;        // -1, -1: nothing drawn
  int first_column, last_column;
};

TEST_F(Filler, ATexelIsABlockTwoWideFourHighLiftedByItsIndex) {
  const BlockCase cases[] = {
      {150, 100, 255, 0, 100, 103, 141, 142},  // 250..255 lie flat
      {150, 100, 250, 0, 100, 103, 141, 142},
      {150, 100, 249, 0, 99, 102, 141, 142},   // one row higher
      {150, 100, 0, 0, 58, 61, 141, 142},      // 42 rows higher
      {150, 149, 255, 50, 199, 199, 141, 142},  // passes the drop test; rows 200..202 left out
      {150, 149, 0, 50, 157, 160, 141, 142},
      {150, 150, 0, 50, -1, -1, -1, -1},        // fails it, though its lifted rows are on screen
      {150, 199, 255, 0, 199, 199, 141, 142},
      {150, 40, 0, 0, 0, 1, 141, 142},          // rows -2 and -1 left out
      {150, 10, 0, 0, -1, -1, -1, -1},
      {159, 100, 255, 0, 100, 103, 159, 160},   // column 159 doubles about itself
      {79, 100, 255, 0, 100, 103, 0, 0},        // column -1 left out
      {239, 100, 255, 0, 100, 103, 319, 319},   // column 320 left out
      {255, 100, 255, 0, -1, -1, -1, -1},
      {0, 100, 255, 0, -1, -1, -1, -1},
  };
  for (const BlockCase& c : cases) {
    Blank();
    demo.WorkBufferA.Fill(0, 1, 65536);
    SetTexel(5, 7, c.t);  // a one-texel span shows exactly the texel at (u, v)
    const Corner p{c.x, c.y, 5, 7};
    Fill(p, p, p, c.drop);
    const int rows = c.first_row < 0 ? 0 : c.last_row - c.first_row + 1;
    const int columns = c.first_column < 0 ? 0 : c.last_column - c.first_column + 1;
    EXPECT_EQ(WrittenCount(), rows * columns) << c.x << "," << c.y << " t " << int{c.t};
    for (int row = c.first_row; rows > 0 && row <= c.last_row; ++row) {
      EXPECT_EQ(Written(row), std::pair(c.first_column, c.last_column)) << c.x << "," << c.y << " row " << row;
      EXPECT_EQ(Pixel(c.first_column, row), c.t);
    }
  }
}

TEST_F(Filler, ATriangleOutsideTheLimitsIsNotDrawn) {
  const Corner inside_a{100, 100, 0, 0}, inside_b{140, 120, 20, 0};
  const Corner outside[] = {{120, 200, 0, 20}, {120, -1, 0, 20}, {256, 150, 0, 20}, {-1, 150, 0, 20},
                            {120, 150, 128, 20}, {120, 150, 0, -1}, {120, 30000, 0, 20}};
  for (const Corner& c : outside) {
    Fill(inside_a, inside_b, c);
    Fill(c, inside_a, inside_b, 100);
    EXPECT_EQ(WrittenCount(), 0) << c.x << "," << c.y << " " << c.u << "," << c.v;
  }
  Fill(inside_a, inside_b, {120, 199, 0, 127});
  EXPECT_GT(WrittenCount(), 0);
}

TEST_F(Filler, TexelsAreReadThroughOffsetsThatWrapInTheBlock) {
  // Texture at offset 65500: texel (36, 0) is byte 0 of the block, texel (0, 1) byte 24.
  demo.WorkBufferA.Fill(0, 1, 65536);
  demo.WorkBufferA[0] = 250;
  demo.WorkBufferA[24] = 251;
  auto one_texel = [](int u, int v) {
    Blank();
    FillTexturedTriangle(demo.WorkBufferA, 65500, kStride, {150, 100}, {150, 100}, {150, 100}, {u, v}, {u, v},
                         {u, v}, 0);
    return Pixel(Left(150), 100);
  };
  EXPECT_EQ(one_texel(36, 0), 250);
  EXPECT_EQ(one_texel(0, 1), 251);
}

}  // namespace
