// The greetings picture: a height field of soft hills with a faint ripple, stored as the height
// itself (0 lowest, 255 highest), because the scene lights its textures by index differences.
#include "chunks.h"
#include "picture.h"

namespace forge {

Bytes greetings_picture() {
  constexpr int kW = 320, kH = 200;
  struct Hill {
    double cx, cy, radius, height;
  };
  const Hill hills[] = {{70, 60, 45, 0.55}, {200, 50, 60, 0.45}, {260, 150, 50, 0.6},
                        {120, 150, 70, 0.5}, {170, 100, 30, 0.35}};
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double h = 0.05;
      for (const Hill& k : hills) {
        double d2 = ((x - k.cx) * (x - k.cx) + (y - k.cy) * (y - k.cy)) / (k.radius * k.radius);
        h += k.height * dm::exp(-d2);
      }
      h += 0.04 * dm::sin(x * 0.21) * dm::sin(y * 0.17);
      pic.at(x, y) = dither_ramp(h, 0, 255, x, y);
    }
  }
  return pic.bytes();
}

}  // namespace forge
