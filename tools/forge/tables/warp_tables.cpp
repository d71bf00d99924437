// The warp's lookup tables: a tunnel. For every screen pixel the high table holds the texture row,
// the depth along the tunnel, and the low table the texture column, the angle round its axis in
// 256 steps a turn. The show scrolls the texture four rows a frame, so the walls fly past.
//
// A wall point at depth z is seen at radius r = k / z from the centre; the depth used here is
// kDepthScale / (r + kNearRadius), which holds the centre at 256 rows away instead of infinitely
// far, so that neighbouring pixels there stay a few rows apart and the far end does not shimmer.
// The centre lies between pixels 159/160 and 99/100, so the tunnel is symmetric about it.
#include <utility>

#include "chunks.h"
#include "common/picture.h"

namespace forge {
namespace {

constexpr int kW = 320, kH = 200;
constexpr double kCentreX = 159.5, kCentreY = 99.5;
constexpr double kPixelAspect = 1.2;       // a 320x200 pixel on a 4:3 screen is 1.2 times as tall as wide
constexpr double kDepthScale = 6144.0;     // rows times pixels
constexpr double kNearRadius = 24.0;       // pixels: the centre is kDepthScale / kNearRadius = 256 rows deep

struct Texel {
  int row, column;
};

Texel TunnelTexel(int x, int y) {
  const double dx = x - kCentreX, dy = (y - kCentreY) * kPixelAspect;
  const double r = dm::Sqrt(dx * dx + dy * dy);
  const double turns = dm::Atan2(dy, dx) / dm::kTwoPi;  // -0.5 .. 0.5
  const int column = static_cast<int>(dm::Floor(turns * 256.0)) & 255;  // the same texel across -0.5 = 0.5
  const int row = static_cast<int>(dm::Floor(kDepthScale / (r + kNearRadius))) & 255;
  return {row, column};
}

std::pair<Bytes, Bytes> Tunnel() {
  Picture high(kW, kH), low(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Texel t = TunnelTexel(x, y);
      high.At(x, y) = static_cast<std::uint8_t>(t.row);
      low.At(x, y) = static_cast<std::uint8_t>(t.column);
    }
  }
  return {high.ToBytes(), low.ToBytes()};
}

}  // namespace

Bytes WarpTableHigh() { return Tunnel().first; }
Bytes WarpTableLow() { return Tunnel().second; }

}  // namespace forge
