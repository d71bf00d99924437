// The mirror picture, seen only through the mirror scene: as the XOR of its mirrored left half
// with a moving copy of itself, through the scene's fixed palette (1..62 blue, 63..125 lavender
// to pink, 126..188 pink to dark red, 189..249 red to black). So it is drawn in index space with
// smooth ramps and round shapes, and no dithering, which would only turn to noise: shaded balls
// lit from the upper left, whose index climbs smoothly across all the ramps to the highlight,
// over soft concentric rings in the lower ramps. Where two copies cross, their bits interfere in
// stripes that follow the balls' curvature and in moire between the rings.
#include "chunks.h"
#include "common/picture.h"

namespace forge {
namespace {

constexpr int kW = 320, kH = 200;
constexpr int kFirst = 1, kLast = 249;  // 0 and 250..255 are near black in the scene
constexpr double kPixelAspect = 1.2;    // a pixel is seen 1.2 times as tall as wide

struct Ball {
  double x, y, r;
};
constexpr Ball kBalls[] = {{86, 92, 62}, {226, 124, 54}, {168, 34, 36}, {36, 168, 44}, {284, 36, 40}, {150, 170, 30}};

// The rings: a triangle wave of the distance from the centre, in the lower part of the range.
double Rings(double x, double y) {
  const double t = dm::Sqrt((x - 160) * (x - 160) + (y - 100) * (y - 100) * kPixelAspect * kPixelAspect) / 50.0;
  const double f = t - dm::Floor(t);
  return 0.45 * (f < 0.5 ? 2 * f : 2 - 2 * f);
}

// 0..1 up the palette: a ball's lit side, or the rings behind it. Later balls lie in front.
double Value(double x, double y) {
  double v = Rings(x, y);
  for (const Ball& b : kBalls) {
    const double dx = (x - b.x) / b.r, dy = (y - b.y) * kPixelAspect / b.r, d2 = dx * dx + dy * dy;
    if (d2 >= 1) continue;
    const double dz = dm::Sqrt(1 - d2);
    double light = -0.45 * dx - 0.6 * dy + 0.66 * dz;  // toward the upper left, in front
    if (light < 0) light = 0;
    v = 0.12 + 0.7 * light + 0.18 * dm::Pow(light + 1e-9, 18.0);
  }
  return dm::Clamp01(v);
}

}  // namespace

Bytes MirrorPicture() {
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      pic.At(x, y) = static_cast<std::uint8_t>(kFirst + static_cast<int>(Value(x, y) * (kLast - kFirst)));
    }
  }
  return pic.ToBytes();
}

}  // namespace forge
