// Where the display frame goes in the window: 4:3, centred, whole multiples first.
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/display_layout.h"
#include "host/shared/nearest_scale.h"

namespace {

struct LayoutCase {
  int output_width, output_height;
  DisplayLayout expected;
};

TEST(DisplayLayout, FourByThreeCentredAtWholeMultiplesThenSmooth) {
  for (const LayoutCase& c : {
           LayoutCase{960, 720, {0, 0, 960, 720, 960, 400}},       // the default window
           LayoutCase{1600, 1200, {0, 0, 1600, 1200, 1600, 1200}},  // 5x3: no smoothing left
           LayoutCase{1920, 1080, {240, 0, 1440, 1080, 1280, 800}},  // wide: bars left and right
           LayoutCase{800, 1000, {0, 200, 800, 600, 640, 400}},      // tall: bars above and below
           LayoutCase{1280, 960, {0, 0, 1280, 960, 1280, 800}},
           LayoutCase{321, 241, {0, 0, 321, 240, 320, 400}},         // odd sizes round down, centred
           LayoutCase{200, 100, {33, 0, 133, 100, 320, 400}},        // smaller than the scan-out: one multiple
       }) {
    DisplayLayout l = ComputeLayout(c.output_width, c.output_height);
    SCOPED_TRACE(std::to_string(c.output_width) + "x" + std::to_string(c.output_height));
    EXPECT_EQ(l.x, c.expected.x);
    EXPECT_EQ(l.y, c.expected.y);
    EXPECT_EQ(l.width, c.expected.width);
    EXPECT_EQ(l.height, c.expected.height);
    EXPECT_EQ(l.prescale_width, c.expected.prescale_width);
    EXPECT_EQ(l.prescale_height, c.expected.prescale_height);
  }
}

TEST(DisplayLayout, TheAreaIsFourByThreeAndInsideAtEverySize) {
  for (int w = 1; w <= 2000; w += 7) {
    for (int h = 1; h <= 1500; h += 11) {
      DisplayLayout l = ComputeLayout(w, h);
      ASSERT_GE(l.x, 0);
      ASSERT_GE(l.y, 0);
      ASSERT_LE(l.x + l.width, w);
      ASSERT_LE(l.y + l.height, h);
      // One side fills the output; the other is 4:3 of it, truncated.
      ASSERT_TRUE(l.width == w || l.height == h) << w << "x" << h;
      ASSERT_LE(std::abs(l.width * 3 - l.height * 4), 4) << w << "x" << h;
      // The whole multiples never pass the area (but are at least one).
      ASSERT_TRUE(l.prescale_width <= std::max(l.width, 320) && l.prescale_width % 320 == 0);
      ASSERT_TRUE(l.prescale_height <= std::max(l.height, 400) && l.prescale_height % 400 == 0);
    }
  }
}

TEST(DisplayLayout, NoOutputNoArea) {
  DisplayLayout l = ComputeLayout(0, 720);
  EXPECT_EQ(l.width, 0);
  EXPECT_EQ(l.height, 0);
}

// Each scan-out pixel becomes a block of scale_x by scale_y, rows pitch apart;
// what lies beyond the enlarged width in a row is left as it was.
TEST(DisplayLayout, EnlargingRepeatsEachPixelIntoItsBlock) {
  std::vector<uint32_t> frame(320 * 400);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i);
  for (auto [sx, sy] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{5, 3}, std::pair{4, 2}, std::pair{8, 2}}) {
    const int pitch = 320 * sx + 7;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * 400 * sy, 0xDEADBEEF);
    ScaleNearest(MakeNearestMap(320, 400, 320 * sx, 400 * sy), frame.data(), 320 * 4, out.data(), pitch * 4);
    for (int y = 0; y < 400 * sy; ++y) {
      for (int x = 0; x < 320 * sx; ++x) {
        ASSERT_EQ(out[static_cast<size_t>(y) * pitch + x], frame[(y / sy) * 320 + x / sx]) << sx << "x" << sy;
      }
      ASSERT_EQ(out[static_cast<size_t>(y) * pitch + 320 * sx], 0xDEADBEEF);
    }
  }
}

TEST(DisplayLayout, TheDefaultWindowShrinksToFitTheDesktop) {
  EXPECT_EQ(DefaultWindowScale(1920, 1040), 3);
  EXPECT_EQ(DefaultWindowScale(960, 720), 3);
  EXPECT_EQ(DefaultWindowScale(1366, 705), 2);  // a laptop's desktop less its panel
  EXPECT_EQ(DefaultWindowScale(800, 600), 2);
  EXPECT_EQ(DefaultWindowScale(640, 400), 1);
  EXPECT_EQ(DefaultWindowScale(100, 100), 1);
}

}  // namespace
