// The three-axis rotation, the projection of the cloud and its plot: quarter
// turns, truncation toward zero, sums formed in 32 bits, depth 0, points behind
// the eye, and the plot's bounds with its top row.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/startup.h"
#include "gfx/screen.h"
#include "harness.h"
#include "scenes/point_cloud.h"

using namespace show;

namespace {

class PointCloud : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateBlocks();
    BuildTables();
    ClearFrame();
  }
  test::Bench bench_;
};

TEST_F(PointCloud, ScaledSumsTruncateTowardZero) {
  struct Case {
    int p, q, r, s, result;
  };
  for (Case c : {Case{-255, 1, 0, 0, 0}, Case{-256, 1, 0, 0, -1}, Case{255, 1, 0, 0, 0}, Case{256, 1, 0, 0, 1},
                 Case{-257, 1, 0, 0, -1}, Case{-511, 1, 0, 0, -1}, Case{-1, 1, 0, 0, 0},
                 // Beyond 16 bits, with no wrap: -34390 / 256 and 34390 / 256.
                 Case{-127, 181, -63, 181, -134}, Case{127, 181, 63, 181, 134}}) {
    EXPECT_EQ(ScaledSum(c.p, c.q, c.r, c.s), c.result) << c.p << "*" << c.q << "+" << c.r << "*" << c.s;
  }
}

TEST_F(PointCloud, RotatePoint) {
  struct Case {
    int16_t x, y, z;
    uint8_t a, b, c;
    Rotated expected;
  };
  for (Case c : {
           Case{50, 20, -30, 0, 0, 0, {50, 20, -30}},
           Case{-90, 89, -1, 0, 0, 0, {-90, 89, -1}},
           Case{50, 20, -30, 64, 0, 0, {50, -30, -20}},  // a quarter turn about each axis alone
           Case{50, 20, -30, 0, 64, 0, {30, 20, 50}},
           Case{50, 20, -30, 0, 0, 64, {20, -50, -30}},
           Case{50, 20, -30, 128, 128, 128, {50, 20, -30}},  // three half turns undo each other
           Case{50, 20, -30, 128, 0, 0, {50, -20, 30}},
           // Far from the centre: the sum for y3 is -34390, formed in 32 bits.
           Case{-90, -90, -90, 32, 32, 224, {45, -134, -63}},
       }) {
    Rotated r = RotatePoint(c.x, c.y, c.z, c.a, c.b, c.c);
    EXPECT_EQ((std::array{r.x3, r.y3, r.z2}), (std::array{c.expected.x3, c.expected.y3, c.expected.z2}))
        << "(" << c.x << "," << c.y << "," << c.z << ") by " << int(c.a) << "," << int(c.b) << "," << int(c.c);
  }
}

TEST_F(PointCloud, RotatedCornersOfTheCloudStayWithin156) {
  // Every angle of the first two axes and every seventh of the third, for the
  // eight corners of the cloud's cube: the perspective's products x3 * 200 then
  // fit in 16 bits.
  int largest = 0;
  for (int k = 0; k < 8; ++k) {
    const int16_t x = k & 1 ? 89 : -90, y = k & 2 ? 89 : -90, z = k & 4 ? 89 : -90;
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        for (int c = 0; c < 256; c += 7) {
          Rotated r = RotatePoint(x, y, z, uint8_t(a), uint8_t(b), uint8_t(c));
          largest = std::max({largest, std::abs(r.x3), std::abs(r.y3), std::abs(r.z2)});
        }
      }
    }
  }
  EXPECT_LE(largest, 156);
  EXPECT_GE(largest, 150);
}

TEST_F(PointCloud, Projection) {
  struct Case {
    int16_t x, y, z;
    uint8_t a, b, c;
    int32_t sx, sy;
  };
  const Case cases[] = {
      {10, 0, 100, 0, 0, 0, 179, 99},
      {10, 0, -100, 0, 0, 0, 139, 99},  // behind the eye: mirrored through the centre
      {0, 10, -100, 0, 0, 0, 159, 79},
      {1, 0, 0, 0, 0, 0, 359, 99},  // depth 0 divides by 1
      {0, 0, 0, 0, 0, 0, 159, 99},
      {-7, 3, 0, 0, 0, 0, 159 - 1400, 99 + 600},
      {-90, -90, -90, 32, 32, 224, 17, 524},  // rotated to (45, -134, -63)
      {-90, 89, 1, 0, 0, 0, 159 - 18000, 99 + 17800},
  };
  // Each case on its own point of the cloud, at its own angles.
  for (const Case& c : cases) {
    demo.PointCloud.X[77] = c.x;
    demo.PointCloud.Y[77] = c.y;
    demo.PointCloud.Z[77] = c.z;
    ProjectPointCloud(c.a, c.b, c.c);
    EXPECT_EQ(ProjectedPoints.X[77], c.sx) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(ProjectedPoints.Y[77], c.sy) << c.x << "," << c.y << "," << c.z;
  }
}

TEST_F(PointCloud, EveryPointIsProjectedOnEveryCall) {
  ProjectedPoints.X.fill(-99999);
  ProjectedPoints.Y.fill(-99999);
  ProjectPointCloud(5, 6, 7);  // the cloud is all (0, 0, 0)
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(ProjectedPoints.X[i], 159) << i;
    ASSERT_EQ(ProjectedPoints.Y[i], 99) << i;
  }
}

TEST_F(PointCloud, PlotBoundsWithTheTopRow) {
  struct Case {
    int32_t x, y, top;
    bool plotted;
  };
  for (Case c : {Case{319, 10, 0, true}, Case{320, 10, 0, false}, Case{0, 10, 0, true}, Case{-1, 10, 0, false},
                 Case{10, 199, 0, true}, Case{10, 200, 0, false}, Case{10, 0, 0, true}, Case{10, -1, 0, false},
                 Case{10, 149, 150, false}, Case{10, 150, 150, true}, Case{10, 199, 199, true},
                 Case{10, 199, 200, false}, Case{10, -1, -5, false}, Case{65536 + 10, 10, 0, false},
                 Case{10, 65536 + 10, 0, false}}) {
    ClearFrame();
    demo.ScreenBuffer.Fill(kFrameBytes, 0, 65536 - kFrameBytes);
    ProjectedPoints.X.fill(c.x);
    ProjectedPoints.Y.fill(c.y);
    PlotPointCloud(c.top);
    int written = 0;
    for (uint32_t i = 0; i < 65536; ++i) written += demo.ScreenBuffer[static_cast<uint16_t>(i)] != 0;
    EXPECT_EQ(written, c.plotted ? 1 : 0) << c.x << "," << c.y << " top " << c.top;
    if (c.plotted) {
      EXPECT_EQ(demo.ScreenBuffer[static_cast<uint16_t>(c.y * 320 + c.x)], kCloudColor);
    }
  }
}

}  // namespace
