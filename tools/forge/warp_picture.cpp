// The warp picture: a soft pattern that repeats every 256 columns and every 200 rows, so a
// texture sampled with wrapping coordinates shows no seam. Indices 0..255.
#include "chunks.h"
#include "picture.h"

namespace forge {

Bytes warp_picture() {
  constexpr int kW = 320, kH = 200;
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double a = dm::kTwoPi * x / 256.0, b = dm::kTwoPi * y / 200.0;
      double v = 0.5 + 0.22 * dm::sin(4 * a) * dm::cos(3 * b) + 0.18 * dm::cos(2 * a + 5 * b) +
                 0.08 * dm::sin(8 * a - 2 * b);
      pic.at(x, y) = dither_ramp(v, 0, 255, x, y);
    }
  }
  return pic.bytes();
}

}  // namespace forge
