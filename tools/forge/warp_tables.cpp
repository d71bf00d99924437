// The warp lookup tables: for every screen pixel, where in the warp picture it samples. The high
// table holds the picture row (0..199), the low table the column (0..255). This first mapping is
// a tunnel: the column follows the angle around the centre, the row the inverse of the distance.
#include <utility>

#include "chunks.h"
#include "picture.h"

namespace forge {
namespace {

constexpr int kW = 320, kH = 200;

std::pair<Bytes, Bytes> tunnel() {
  Picture high(kW, kH), low(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double dx = x - 159.5, dy = (y - 99.5) * 1.2;  // square pixels on a 4:3 screen
      double d = dm::sqrt(dx * dx + dy * dy);
      double angle = dm::atan2(dy, dx) / dm::kTwoPi;  // -0.5 .. 0.5
      int u = static_cast<int>(dm::floor(angle * 256.0)) & 255;
      int v = static_cast<int>(dm::floor(4000.0 / (d + 8.0))) % 200;
      high.at(x, y) = static_cast<std::uint8_t>(v);
      low.at(x, y) = static_cast<std::uint8_t>(u);
    }
  }
  return {high.bytes(), low.bytes()};
}

}  // namespace

Bytes warp_table_high() { return tunnel().first; }
Bytes warp_table_low() { return tunnel().second; }

}  // namespace forge
