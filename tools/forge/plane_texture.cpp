// The plane texture: 160 x 100, tiles of 20 x 20 with bevelled edges, alternating between two
// shades so the tile reveal reads clearly. Indices 0..255, brighter toward the bevel's lit side.
#include "chunks.h"
#include "picture.h"

namespace forge {

Bytes plane_texture() {
  constexpr int kW = 160, kH = 100, kTile = 20;
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      int tx = x % kTile, ty = y % kTile;
      bool odd = ((x / kTile) + (y / kTile)) & 1;
      double base = odd ? 0.35 : 0.6;
      int edge = tx < ty ? tx : ty;                        // distance to the lit top-left edges
      int far = (kTile - 1 - tx) < (kTile - 1 - ty) ? kTile - 1 - tx : kTile - 1 - ty;
      double v = base;
      if (edge < 3 && edge <= far) v = base + 0.3 * (3 - edge) / 3.0;
      else if (far < 3) v = base - 0.25 * (3 - far) / 3.0;
      pic.at(x, y) = dither_ramp(v, 0, 255, x, y);
    }
  }
  return pic.bytes();
}

}  // namespace forge
