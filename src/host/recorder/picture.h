// Nearest-neighbour scaling by whole factors: each source pixel becomes a block
// of fx by fy equal pixels, so edges stay as sharp as the VGA drew them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace recorder {

// The 320x400 scan-out becomes 1280x800: shown at 4:3, each output pixel has a
// sample aspect of 5:6.
constexpr int kScaleX = 4;
constexpr int kScaleY = 2;

// Strides are in bytes, as FFmpeg keeps them. The factors are constants so that
// the compiler unrolls the inner copies.
template <int kFx, int kFy, typename Pixel>
void ScalePlane(const Pixel* src, int width, int height, ptrdiff_t src_stride, Pixel* dst, ptrdiff_t dst_stride) {
  const auto* src_row = reinterpret_cast<const uint8_t*>(src);
  auto* dst_row = reinterpret_cast<uint8_t*>(dst);
  const size_t dst_row_bytes = static_cast<size_t>(width) * kFx * sizeof(Pixel);
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const Pixel*>(src_row);
    auto* out = reinterpret_cast<Pixel*>(dst_row);
    for (int x = 0; x < width; ++x) {
      // One store a block: byte stores could alias the source and stay one by one.
      Pixel block[kFx];
      for (Pixel& p : block) p = in[x];
      std::memcpy(out + x * kFx, block, sizeof block);
    }
    for (int i = 1; i < kFy; ++i) std::memcpy(dst_row + i * dst_stride, dst_row, dst_row_bytes);
    src_row += src_stride;
    dst_row += kFy * dst_stride;
  }
}

}  // namespace recorder
