// Nearest-neighbour scaling: each destination pixel shows the source pixel it
// falls in, so edges stay as sharp as the VGA drew them at any size; at a whole
// factor each source pixel becomes a block of equal pixels. The window scales the
// scan-out into its texture and its F12 picture, the recorder into its frames.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Which source pixel each destination pixel shows: destination column x shows
// source column x * source_width / width, and likewise for rows.
struct NearestMap {
  std::vector<int> source_column;  // one a destination column
  std::vector<int> source_row;     // one a destination row
  int column_factor = 0;           // width / source_width when that is whole, else 0
};

inline NearestMap MakeNearestMap(int source_width, int source_height, int width, int height) {
  NearestMap map;
  for (int x = 0; x < width; ++x) map.source_column.push_back(static_cast<int>(int64_t{x} * source_width / width));
  for (int y = 0; y < height; ++y) map.source_row.push_back(static_cast<int>(int64_t{y} * source_height / height));
  if (width % source_width == 0) map.column_factor = width / source_width;
  return map;
}

namespace nearest_detail {

// A factor across known to the compiler, so that it unrolls the block's copies.
template <int kFactor, typename Pixel>
void RepeatRow(const Pixel* in, int source_width, Pixel* out) {
  for (int x = 0; x < source_width; ++x) {
    // One store a block: byte stores could alias the source and stay one by one.
    Pixel block[kFactor];
    for (Pixel& p : block) p = in[x];
    std::memcpy(out + x * kFactor, block, sizeof block);
  }
}

template <typename Pixel>
void ScaleRow(const NearestMap& map, const Pixel* in, Pixel* out) {
  const int width = static_cast<int>(map.source_column.size());
  switch (map.column_factor) {
    case 1: return RepeatRow<1>(in, width, out);
    case 2: return RepeatRow<2>(in, width / 2, out);
    case 3: return RepeatRow<3>(in, width / 3, out);
    case 4: return RepeatRow<4>(in, width / 4, out);
    case 5: return RepeatRow<5>(in, width / 5, out);
    case 6: return RepeatRow<6>(in, width / 6, out);
    case 8: return RepeatRow<8>(in, width / 8, out);
  }
  for (int x = 0; x < width; ++x) out[x] = in[map.source_column[x]];
}

}  // namespace nearest_detail

// Scales the source (rows src_stride bytes apart) into the map's width x height
// pixels at dst (rows dst_stride bytes apart); strides in bytes, as SDL and FFmpeg
// give them. What lies past each destination row is left alone.
template <typename Pixel>
void ScaleNearest(const NearestMap& map, const Pixel* src, ptrdiff_t src_stride, Pixel* dst, ptrdiff_t dst_stride) {
  const auto* source = reinterpret_cast<const uint8_t*>(src);
  auto* out = reinterpret_cast<uint8_t*>(dst);
  const size_t row_bytes = map.source_column.size() * sizeof(Pixel);
  for (size_t y = 0; y < map.source_row.size(); ++y) {
    uint8_t* row = out + static_cast<ptrdiff_t>(y) * dst_stride;
    if (y > 0 && map.source_row[y] == map.source_row[y - 1]) {
      std::memcpy(row, row - dst_stride, row_bytes);  // the same source row as the one above
      continue;
    }
    nearest_detail::ScaleRow(map, reinterpret_cast<const Pixel*>(source + map.source_row[y] * src_stride),
                             reinterpret_cast<Pixel*>(row));
  }
}
