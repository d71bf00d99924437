// The finale logo and palette. The logo is the group's name in the opening picture's chrome
// treatment, drawn in the upper part of the finale palette with a dark outline on black; the
// palette darkens smoothly to black at index 0 because the finale blurs toward 0.
#include <algorithm>

#include "chunks.h"
#include "lettering.h"
#include "palette.h"
#include "picture.h"

namespace forge {
namespace {

constexpr int kW = 156, kH = 47;
constexpr int kUnread = 4;
constexpr int kChromeFirst = 120, kChromeLast = 255;
constexpr int kOutline = 40;

}  // namespace

Bytes finale_logo() {
  const Lettering logo("VELDORAM", 3, 6);
  const int left = (kW - logo.width()) / 2, top = (kH - logo.height()) / 2;
  auto in = [&](int x, int y) { return logo.covers(x - left, y - top); };
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (in(x, y)) {
        double t = static_cast<double>(y - top) / (logo.height() - 1);
        double v = t < 0.5 ? 1.0 - 0.6 * t / 0.5 : 0.3 + 0.5 * (t - 0.5) / 0.5;
        pic.at(x, y) = dither_ramp(v, kChromeFirst, kChromeLast, x, y);
      } else if (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)) {
        pic.at(x, y) = kOutline;
      }
    }
  }
  Bytes out(kUnread + pic.bytes().size(), 0);
  std::copy(pic.bytes().begin(), pic.bytes().end(), out.begin() + kUnread);
  return out;
}

Bytes finale_palette() {
  Palette p;
  p.ramps({{0, {0, 0, 0}},
           {40, {14, 0, 10}},
           {100, {36, 4, 32}},
           {160, {56, 18, 20}},
           {210, {63, 44, 10}},
           {255, {63, 63, 56}}});
  return p.bytes();
}

}  // namespace forge
