// The mirror picture: overlapping soft rings and a round glow, all smooth gradients, since the
// scene XORs the picture's halves against their mirror image and hard edges would turn to noise.
// Indices run over the whole range 0..255 of the scene's palette.
#include "chunks.h"
#include "picture.h"

namespace forge {

Bytes mirror_picture() {
  constexpr int kW = 320, kH = 200;
  struct Ring {
    double cx, cy, wavelength, weight;
  };
  const Ring rings[] = {{110, 80, 46, 0.30}, {230, 130, 58, 0.25}, {160, 100, 90, 0.20}};
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double v = 0.25;
      for (const Ring& r : rings) {
        double d = dm::sqrt((x - r.cx) * (x - r.cx) + (y - r.cy) * (y - r.cy));
        v += r.weight * (0.5 + 0.5 * dm::cos(dm::kTwoPi * d / r.wavelength));
      }
      pic.at(x, y) = dither_ramp(v / 1.0, 0, 255, x, y);
    }
  }
  return pic.bytes();
}

}  // namespace forge
