// Where the picture lies in a video frame, and what 4:2:0 colour costs at an odd
// factor: the frames' pixels against the VGA's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "host/recorder/frame_layout.h"
#include "media_reader.h"
#include "pc/vga.h"

namespace {

using recorder::FrameLayout;
using recorder::VideoSize;

struct LayoutCase {
  VideoSize size;
  int left, top, picture_width, picture_height, sar_num, sar_den;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.size.width << "x" << c.size.height; }

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PutTheFourByThreePictureInTheMiddle) {
  const LayoutCase& c = GetParam();
  FrameLayout f = recorder::MakeFrameLayout(c.size);
  EXPECT_EQ(f.left, c.left);
  EXPECT_EQ(f.top, c.top);
  EXPECT_EQ(f.picture_width, c.picture_width);
  EXPECT_EQ(f.picture_height, c.picture_height);
  EXPECT_EQ(f.sar_num, c.sar_num);
  EXPECT_EQ(f.sar_den, c.sar_den);
}

INSTANTIATE_TEST_SUITE_P(
    FrameLayout, Layouts,
    testing::Values(LayoutCase{{1600, 1200}, 0, 0, 1600, 1200, 1, 1},  // each VGA pixel 5x6
                    LayoutCase{{1920, 1080}, 240, 0, 1440, 1080, 1, 1},  // wide: bars left and right
                    LayoutCase{{1280, 1024}, 0, 32, 1280, 960, 1, 1},    // tall: bars above and below
                    LayoutCase{{642, 480}, 0, 0, 640, 480, 1, 1},        // a column left over, on the right
                    LayoutCase{{320, 400}, 0, 0, 320, 400, 5, 3}),       // the scan-out as it is, shown at 4:3
    [](const auto& info) {
      return std::to_string(info.param.size.width) + "x" + std::to_string(info.param.size.height);
    });

// A scan-out with every VGA pixel (each pixel row on two scan lines) of its own colour.
std::vector<uint32_t> MottledScanOut() {
  std::vector<uint32_t> scan(pc::kScanWidth * pc::kScanLines);
  uint32_t seed = 1;
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < pc::kScanWidth; ++x) {
      seed = seed * 1664525 + 1013904223;
      scan[2 * row * pc::kScanWidth + x] = scan[(2 * row + 1) * pc::kScanWidth + x] = seed >> 8;
    }
  }
  return scan;
}

TEST(FrameLayout, At1600x1200EachVgaPixelIsAFiveBySixBlock) {
  const std::vector<uint32_t> scan = MottledScanOut();
  FrameLayout f = recorder::MakeFrameLayout({1600, 1200});
  std::vector<uint32_t> frame(1600 * 1200, 0xDEADBEEF);
  recorder::FillRgb(f, scan.data(), frame.data(), 1600 * 4);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      ASSERT_EQ(frame[y * 1600 + x], scan[(y / 6) * 2 * pc::kScanWidth + x / 5]) << x << "," << y;
    }
  }
}

TEST(FrameLayout, TheBarsAreBlack) {
  const std::vector<uint32_t> scan(pc::kScanWidth * pc::kScanLines, 0xFFFFFF);
  FrameLayout f = recorder::MakeFrameLayout({1920, 1080});
  std::vector<uint32_t> frame(1920 * 1080, 0x123456);
  recorder::FillRgb(f, scan.data(), frame.data(), 1920 * 4);
  for (int y = 0; y < 1080; y += 7) {
    for (int x = 0; x < 1920; ++x) {
      bool inside = x >= 240 && x < 240 + 1440;
      ASSERT_EQ(frame[y * 1920 + x], inside ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
}

// 4:2:0 from 4:4:4 planes: brightness exact at every frame pixel; each colour
// sample the mean of its 2x2 pixels, so only samples that straddle two VGA pixels
// (at 1600x1200: one frame column pair in five) can differ from a pixel's own.
TEST(FrameLayout, FourTwoZeroKeepsBrightnessExactAndMixesColourOnlyWhereASampleStraddles) {
  const VideoSize size{1600, 1200};
  FrameLayout f = recorder::MakeFrameLayout(size);
  std::vector<uint8_t> planes_444[3];
  for (int p = 0; p < 3; ++p) {
    planes_444[p].resize(pc::kScanWidth * pc::kScanLines);
    uint32_t seed = 7 + p;
    for (int row = 0; row < 200; ++row) {
      for (int x = 0; x < pc::kScanWidth; ++x) {
        seed = seed * 1664525 + 1013904223;
        planes_444[p][2 * row * pc::kScanWidth + x] = planes_444[p][(2 * row + 1) * pc::kScanWidth + x] =
            static_cast<uint8_t>(seed >> 24);
      }
    }
  }
  const uint8_t* planes[3] = {planes_444[0].data(), planes_444[1].data(), planes_444[2].data()};
  std::vector<uint8_t> y(1600 * 1200), u(800 * 600), v(800 * 600);
  uint8_t* frame[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {1600, 800, 800};
  const uint8_t black[3] = {16, 128, 128};
  recorder::FillYuv420(f, planes, pc::kScanWidth, black, frame, strides);
  for (int fy = 0; fy < 1200; ++fy) {
    for (int fx = 0; fx < 1600; ++fx) {
      ASSERT_EQ(y[fy * 1600 + fx], planes_444[0][(fy / 6) * 2 * pc::kScanWidth + fx / 5]);
    }
  }
  int straddling = 0;
  for (int cy = 0; cy < 600; ++cy) {
    for (int cx = 0; cx < 800; ++cx) {
      const int left = (2 * cx) / 5, right = (2 * cx + 1) / 5, row = (2 * cy) / 6;
      straddling += left != right;
      for (int p = 1; p < 3; ++p) {
        const uint8_t* s = &planes_444[p][row * 2 * pc::kScanWidth];
        const int expected = left == right ? s[left] : (2 * s[left] + 2 * s[right] + 2) / 4;
        ASSERT_EQ((p == 1 ? u : v)[cy * 800 + cx], expected) << cx << "," << cy;
      }
    }
  }
  EXPECT_EQ(straddling, 600 * 160);  // one column pair in five
}

}  // namespace
