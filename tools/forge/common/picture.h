// Helpers for index pictures: a width x height grid of palette indices, and ordered dithering so
// smooth values can be drawn with a limited ramp without bands.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "common/bytes.h"
#include "common/detmath.h"

namespace forge {

class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height), pixels_(width * height, 0) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint8_t& At(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("picture pixel");
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }
  const Bytes& ToBytes() const { return pixels_; }

 private:
  int width_, height_;
  Bytes pixels_;
};

// 4x4 Bayer threshold in (0, 1).
inline double Bayer4(int x, int y) {
  static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

// Maps v in [0, 1] onto the ramp of indices first..last, dithered at pixel (x, y).
inline std::uint8_t DitherRamp(double v, int first, int last, int x, int y) {
  double pos = dm::Clamp01(v) * (last - first);
  int i = first + static_cast<int>(dm::Floor(pos + Bayer4(x, y)));
  if (i < first) i = first;
  if (i > last) i = last;
  return static_cast<std::uint8_t>(i);
}

}  // namespace forge
