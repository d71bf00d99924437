// The zoom feedback: the square paths, the byte sums that wrap, the 4/3 zoom and
// the pixels it maps onto themselves, the symmetric palette, and the 286 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/demo_state.h"
#include "data/chunks.h"
#include "pc/vga.h"
#include "scene_bench.h"
#include "scenes/scenes.h"
#include "scenes/zoom.h"

using namespace show;

namespace {

// Returns a reference, so tests both prepare the buffer and read it back through it. The largest
// offset in the frame, 320 * 199 + 319 = 63999, fits in 16 bits.
uint8_t& Pixel(int x, int y) { return demo.ScreenBuffer[static_cast<uint16_t>(320 * y + x)]; }

class Zoom : public test::SceneTest {
 protected:
  // The paths must be built before squares are placed from them, and the frame must start at zero
  // because AddSquare adds to whatever is already there.
  void SetUp() override {
    SceneTest::SetUp();
    BuildSquarePaths();
    ClearFrame();
  }
};

TEST_F(Zoom, SquarePathsStartWhereDesignedAndKeepTheSquaresInTheFrame) {
  struct Case {
    int k;
    int16_t x0, y0;  // at t = 0
    int reach;       // largest offset over a turn
  };
  // k numbers the squares from 1 while the tables start at 0, hence k - 1 below. Squares 1 and 2
  // swing up to 25 pixels along each axis, 3 and 4 up to 12.
  for (Case c : {Case{1, 0, 25, 25}, Case{2, 25, 0, 25}, Case{3, 0, -12, 12}, Case{4, -12, 0, 12}}) {
    EXPECT_EQ(zoom.SquarePathX[c.k - 1][0], c.x0) << c.k;
    EXPECT_EQ(zoom.SquarePathY[c.k - 1][0], c.y0) << c.k;
    int reach = 0;
    for (int t = 0; t < 256; ++t) {
      reach = std::max({reach, std::abs(zoom.SquarePathX[c.k - 1][t]), std::abs(zoom.SquarePathY[c.k - 1][t])});
    }
    EXPECT_EQ(reach, c.reach) << c.k;
  }
  // (-SinTable) / 20 truncates toward zero: entry 1 (6) gives 0, entry 32 (181) gives -9.
  EXPECT_EQ(zoom.SquarePathX[2][1], 0);
  EXPECT_EQ(zoom.SquarePathX[2][32], -9);
  EXPECT_EQ(zoom.SquarePathX[0][32], 18);
}

TEST_F(Zoom, SumsWrapPast255) {
  struct Case {
    uint8_t start;
    int squares;
    uint8_t result;
  };
  // Each square adds 3, so 252 + 3 is the last sum that fits a byte: 253 + 3 = 256 is stored as 0,
  // and 255 + 2 * 3 = 261 as 5.
  for (Case c : {Case{0, 1, 3}, Case{0, 4, 12}, Case{252, 1, 255}, Case{253, 1, 0}, Case{254, 1, 1},
                 Case{255, 2, 5}}) {
    Pixel(100, 100) = c.start;
    for (int i = 0; i < c.squares; ++i) AddSquare(100, 100, 1, 1, kSquareValue);
    EXPECT_EQ(Pixel(100, 100), c.result) << int{c.start} << " + " << c.squares << " squares";
  }
  // A 30 x 30 square at (10, 20) fills columns 10 to 39 and rows 20 to 49; the probes sit just
  // inside and just outside those edges.
  AddSquare(10, 20, 30, 30, 3);
  EXPECT_EQ(Pixel(9, 20), 0);
  EXPECT_EQ(Pixel(10, 20), 3);
  EXPECT_EQ(Pixel(39, 49), 3);
  EXPECT_EQ(Pixel(40, 49), 0);
  EXPECT_EQ(Pixel(39, 50), 0);
}

TEST_F(Zoom, AtTime32AllFourSquaresCoverThePixelsWhereTheyMeet) {
  zoom.ZoomTime = 32;  // squares 1 and 2 at (162, 102), 3 and 4 at (135, 75)
  AddSquares();
  // Columns 135..164 and 162..191 share 162..164, and rows 75..104 and 102..131 share 102..104.
  // That 3 x 3 overlap holds 4 * 3 = 12, while a pixel just beyond it lies under one pair only and
  // holds 6.
  EXPECT_EQ(Pixel(162, 102), 12);
  EXPECT_EQ(Pixel(164, 104), 12);
  EXPECT_EQ(Pixel(165, 104), 6);
  EXPECT_EQ(Pixel(161, 101), 6);
  EXPECT_EQ(std::count(demo.ScreenBuffer.Data(), demo.ScreenBuffer.Data() + 64000, 12), 9);
}

TEST_F(Zoom, TheFirstFrameShowsTheFourSquaresEnlarged) {
  struct Square {
    int x, y;  // top-left corner at t = 0
  };
  // Each corner is (144, 84) plus that square's offset at t = 0, for example (0, 25) for the
  // first.
  const Square squares[] = {{144, 109}, {169, 84}, {144, 72}, {132, 84}};
  DrawZoomFrame();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The source pixel of (x, y), rounded down: x = 0 reads column 40 and x = 319 reads 40 + 957
      // / 4 = 279. Looking the squares up there means they must be added before the zoom.
      const int fx = 40 + 3 * x / 4, fy = 25 + 3 * y / 4;
      int covering = 0;
      for (Square s : squares) covering += fx >= s.x && fx < s.x + 30 && fy >= s.y && fy < s.y + 30;
      ASSERT_EQ(Pixel(x, y), 3 * covering) << x << "," << y;
    }
  }
}

TEST_F(Zoom, OnlyTheSixteenCentralPixelsMapOntoThemselvesAndNothingOutsideTheWindowIsRead) {
  // Each window pixel holds its column in the window, then its row.
  for (bool columns : {true, false}) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= 40 && x <= 279 && y >= 25 && y <= 174;
        // One byte cannot hold both coordinates, so columns and rows get a pass each. Values
        // inside stop at 239 or 149, which leaves 255 free to mark the outside.
        Pixel(x, y) = inside ? static_cast<uint8_t>(columns ? x - 40 : y - 25) : 255;
      }
    }
    ZoomWindow();
    int fixed = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        ASSERT_NE(Pixel(x, y), 255) << "read outside the window at " << x << "," << y;
        const int source = (columns ? 40 : 25) + Pixel(x, y), self = columns ? x : y, centre = columns ? 160 : 100;
        // Every pixel takes its value from nearer the centre, or from itself.
        ASSERT_LE(std::abs(source - centre), std::abs(self - centre)) << x << "," << y;
        if (source == self) {
          // x = 40 + 3 * x / 4 holds only for x = 157..160, and y = 25 + 3 * y / 4 only for y =
          // 97..100.
          const int first = columns ? 157 : 97;
          ASSERT_GE(self, first) << x << "," << y;
          ASSERT_LE(self, first + 3) << x << "," << y;
          ++fixed;
        }
      }
    }
    // Each pass counts whole strips, four columns or four rows; the sixteen fixed pixels are where
    // the strips cross.
    EXPECT_EQ(fixed, columns ? 4 * 200 : 4 * 320);
  }
}

TEST_F(Zoom, ThePaletteIsSymmetric) {
  // The chunk has to be in WorkBufferB first, since the lower 128 colours are compared with it and
  // the upper 128 mirror them.
  LoadChunk(kZoomPalette, demo.WorkBufferB);
  SetZoomPalette();
  const auto& dac = pc::Vga().dac;
  for (int j = 0; j < 128; ++j) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(dac[3 * (128 + j) + c], dac[3 * (127 - j) + c]) << j;
      EXPECT_EQ(dac[3 * j + c], demo.WorkBufferB[static_cast<uint16_t>(3 * j + c)]) << j;
    }
  }
  EXPECT_EQ(dac[3 * 1], dac[3 * 254]);
}

TEST_F(Zoom, TheScenePresents286FramesEachPacedBySyncFrame) {
  EXPECT_EQ(bench_.Run(RunZoom), 0);
  EXPECT_EQ(Matching("present").size(), static_cast<size_t>(kZoomFrames));
  EXPECT_EQ(Matching("sync").size(), static_cast<size_t>(kZoomFrames));
  EXPECT_TRUE(zoom.ZoomWrapped);
  // One step a frame from 0 passes 255 once: 286 - 256 = 30.
  EXPECT_EQ(zoom.ZoomTime, 30);
}

}  // namespace
