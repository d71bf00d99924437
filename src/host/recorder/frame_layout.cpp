/*
 * Works out where the scan-out lies in a video frame and fills frames accordingly. MakeFrameLayout
 * computes the rectangle and the nearest-pixel map once; FillRgb and FillYuv420 then reuse them
 * for each frame, painting the border black and scaling the picture into the rectangle. Luma and
 * RGB go through ScaleNearest, while chroma is averaged here through the same map. The chroma code
 * relies on the picture's corner and sides being even.
 */
#include "host/recorder/frame_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/vga.h"

namespace recorder {

FrameLayout MakeFrameLayout(VideoSize size) {
  FrameLayout f;
  f.width = size.width;
  f.height = size.height;
  // At 320x400 a 5:3 sample gives 320*5 to 400*3, which is 1600 to 1200, or 4:3. The picture fills
  // the frame, so left and top stay 0.
  if (size.width == kScanOutSize.width && size.height == kScanOutSize.height) {
    f.sar_num = 5;
    f.sar_den = 3;
    f.picture_width = size.width;
    f.picture_height = size.height;
  } else {
    // The largest 4:3 area that fits, its sides even.
    f.picture_width = std::min(size.width, size.height * 4 / 3) & ~1;
    f.picture_height = (f.picture_width * 3 / 4) & ~1;
    // Rounding down to even can leave the border uneven. For 1280x800 the picture is 1066x798;
    // left is 107 made 106, top is 1 made 0, which leaves 108 columns on the right and 2 rows
    // below.
    f.left = ((size.width - f.picture_width) / 2) & ~1;
    f.top = ((size.height - f.picture_height) / 2) & ~1;
  }
  f.picture = MakeNearestMap(pc::kScanWidth, pc::kScanLines, f.picture_width, f.picture_height);
  return f;
}

void FillRgb(const FrameLayout& f, const uint32_t* scan, uint32_t* frame, int stride) {
  auto* rows = reinterpret_cast<uint8_t*>(frame);
  for (int y = 0; y < f.height; ++y) {
    // The stride counts bytes, so rows are stepped through a byte pointer.
    auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * stride);
    const int py = y - f.top;
    if (py < 0 || py >= f.picture_height) {
      std::fill_n(row, f.width, 0u);
      continue;
    }
    std::fill_n(row, f.left, 0u);
    std::fill_n(row + f.left + f.picture_width, f.width - f.left - f.picture_width, 0u);
  }
  auto* picture = reinterpret_cast<uint32_t*>(rows + static_cast<std::ptrdiff_t>(f.top) * stride) + f.left;
  ScaleNearest(f.picture, scan, pc::kScanWidth * 4, picture, stride);
}

void FillYuv420(const FrameLayout& f, const uint8_t* const planes[3], int plane_stride, const uint8_t black[3],
                uint8_t* const frame[3], const int frame_stride[3]) {
  // Luma: each frame pixel its scan-out pixel's.
  for (int y = 0; y < f.height; ++y) {
    uint8_t* row = frame[0] + static_cast<std::ptrdiff_t>(y) * frame_stride[0];
    const int py = y - f.top;
    if (py < 0 || py >= f.picture_height) {
      std::memset(row, black[0], f.width);
      continue;
    }
    std::memset(row, black[0], f.left);
    std::memset(row + f.left + f.picture_width, black[0], f.width - f.left - f.picture_width);
  }
  ScaleNearest(f.picture, planes[0], plane_stride, frame[0] + static_cast<std::ptrdiff_t>(f.top) * frame_stride[0] + f.left,
               frame_stride[0]);
  // Chroma: each sample the mean of its 2x2 frame pixels' (the picture's corner
  // is even, so a sample never covers the border and the picture both).
  const int chroma_width = f.picture_width / 2;
  // A pair of samples sums to at most 510, too much for a byte.
  std::vector<uint16_t> across(chroma_width), below(chroma_width);
  for (int plane = 1; plane < 3; ++plane) {
    const uint8_t* source = planes[plane];
    // No line is -1, so the first row is summed afresh; it starts again for each plane because the
    // source changes.
    int last_line = -1;
    for (int cy = 0; cy < f.height / 2; ++cy) {
      uint8_t* row = frame[plane] + static_cast<std::ptrdiff_t>(cy) * frame_stride[plane];
      // The upper of the sample's two frame rows. With top and picture height even, py + 1 is
      // inside the picture whenever py is.
      const int py = 2 * cy - f.top;
      if (py < 0 || py >= f.picture_height) {
        std::memset(row, black[plane], f.width / 2);
        continue;
      }
      // Sums of horizontal pairs on each of the sample's two frame rows.
      auto pair_sums = [&](int line, std::vector<uint16_t>* sums) {
        const uint8_t* s = source + static_cast<std::ptrdiff_t>(line) * plane_stride;
        for (int cx = 0; cx < chroma_width; ++cx) {
          const int left = f.picture.source_column[2 * cx], right = f.picture.source_column[2 * cx + 1];
          (*sums)[cx] = static_cast<uint16_t>(s[left] + s[right]);
        }
      };
      const int top_line = f.picture.source_row[py], bottom_line = f.picture.source_row[py + 1];
      if (top_line != last_line) pair_sums(top_line, &across);
      last_line = top_line;
      const std::vector<uint16_t>* bottom = &across;
      if (bottom_line != top_line) {
        pair_sums(bottom_line, &below);
        bottom = &below;
      }
      std::memset(row, black[plane], f.left / 2);
      uint8_t* out = row + f.left / 2;
      // Adding 2 rounds to nearest: 10, 10, 10 and 12 sum to 42, and 44 / 4 gives 11.
      for (int cx = 0; cx < chroma_width; ++cx) out[cx] = static_cast<uint8_t>((across[cx] + (*bottom)[cx] + 2) / 4);
      std::memset(out + chroma_width, black[plane], (f.width - f.left - f.picture_width) / 2);
    }
  }
}

}  // namespace recorder
