// Nearest-neighbour enlargement by whole factors: each source pixel becomes a
// block of scale_x by scale_y equal pixels, so edges stay as sharp as the VGA drew
// them. The window enlarges the scan-out into its texture, F12 into its picture,
// the recorder into each plane of a video frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace enlarge_detail {

// A factor across known to the compiler, so that it unrolls the block's copies.
template <int kScaleX, typename Pixel>
void EnlargeRow(const Pixel* in, int width, Pixel* out) {
  for (int x = 0; x < width; ++x) {
    // One store a block: byte stores could alias the source and stay one by one.
    Pixel block[kScaleX];
    for (Pixel& p : block) p = in[x];
    std::memcpy(out + x * kScaleX, block, sizeof block);
  }
}

template <typename Pixel>
void EnlargeRowBy(int scale_x, const Pixel* in, int width, Pixel* out) {
  switch (scale_x) {
    case 1: return EnlargeRow<1>(in, width, out);
    case 2: return EnlargeRow<2>(in, width, out);
    case 3: return EnlargeRow<3>(in, width, out);
    case 4: return EnlargeRow<4>(in, width, out);
    case 5: return EnlargeRow<5>(in, width, out);
    case 6: return EnlargeRow<6>(in, width, out);
    case 8: return EnlargeRow<8>(in, width, out);
  }
  for (int x = 0; x < width; ++x) std::fill_n(out + static_cast<ptrdiff_t>(x) * scale_x, scale_x, in[x]);
}

}  // namespace enlarge_detail

// src holds height rows of width pixels, src_stride bytes apart; dst receives
// height * scale_y rows of width * scale_x pixels, dst_stride bytes apart (strides
// in bytes, as SDL and FFmpeg give them). What lies past each row is left alone.
template <typename Pixel>
void Enlarge(const Pixel* src, int width, int height, ptrdiff_t src_stride, int scale_x, int scale_y, Pixel* dst,
             ptrdiff_t dst_stride) {
  const auto* src_row = reinterpret_cast<const uint8_t*>(src);
  auto* dst_row = reinterpret_cast<uint8_t*>(dst);
  const size_t dst_row_bytes = static_cast<size_t>(width) * scale_x * sizeof(Pixel);
  for (int y = 0; y < height; ++y) {
    enlarge_detail::EnlargeRowBy(scale_x, reinterpret_cast<const Pixel*>(src_row), width,
                                 reinterpret_cast<Pixel*>(dst_row));
    for (int i = 1; i < scale_y; ++i) std::memcpy(dst_row + i * dst_stride, dst_row, dst_row_bytes);
    src_row += src_stride;
    dst_row += scale_y * dst_stride;
  }
}
