// The plane texture, 160 x 100 in the opening palette, seen turning, tilting and enlarged up to
// six times: a gold medallion holding a faceted chrome compass star, centred on texel (79, 49),
// the point the plane turns about, on a floor of bevelled stone diamonds with gold studs. Large
// shapes and ramps with a step for every shade, no dithering: each texel is seen as a block.
#include <algorithm>

#include "chunks.h"
#include "common/picture.h"
#include "pictures/opening_palette.h"

namespace forge {
namespace {

using namespace opening;

constexpr int kW = 160, kH = 100;
constexpr double kCx = 79.5, kCy = 49.5;
constexpr double kRingOuter = 46, kRingInner = 37;
constexpr double kDiamond = 14;  // half the diagonal of a stone
constexpr int kSamples = 4;
// Square-on, 132 x 80 texels fill the 4:3 screen, so a texel is seen about 1.24 times as tall as
// wide: the design is drawn squeezed by that much, to look round in that view.
constexpr double kTexelAspect = (3.0 / 80) / (4.0 / 132);

struct Shade {
  int first, last;  // the ramp
  double level;     // 0..1 along it
};

// The compass star: four long points and four short ones, each split along its axis into two
// facets lit by how they face the light at the upper left. Returns false off the star.
bool Star(double x, double y, Shade* s) {
  const double dx = x - kCx, dy = y - kCy;
  const double r = dm::Sqrt(dx * dx + dy * dy);
  if (r > kRingInner - 1) return false;
  const double a = dm::Atan2(dy, dx);  // -pi..pi
  const double sector = dm::kPi / 4;
  const double k = dm::Floor(a / sector + 0.5);  // the nearest point
  const double off = a - k * sector;             // angle from its axis
  const bool long_point = static_cast<long>(k) % 2 == 0;
  const double length = long_point ? kRingInner - 2 : 22;
  // A point's half width in texels: widest a fifth of the way out, then narrowing to the tip.
  const double widest = long_point ? 6.5 : 4.5;
  const double t = r / length;
  const double half = t < 0.2 ? widest * (0.4 + 3 * t) : widest * (1 - t) / 0.8;
  const double across = r * dm::Sin(off < 0 ? -off : off);
  if (t >= 1 || across > half) return false;
  const double facet = k * sector + (off < 0 ? -dm::kPi / 2 : dm::kPi / 2);
  const double light = -3 * dm::kPi / 4;
  const double facing = 0.5 + 0.5 * dm::Cos(facet - light);
  s->first = kCoolFirst;
  s->last = kCoolLast;
  s->level = (0.18 + 0.8 * facing) * (1 - 0.25 * t) * (long_point ? 1.0 : 0.85);
  return true;
}

Shade Texel(double x, double y) {
  const double dx = x - kCx, dy = y - kCy;
  const double r = dm::Sqrt(dx * dx + dy * dy);
  Shade s{};
  if (r < 4.5) return {kWarmFirst, kWarmLast, 0.95 - r / 12};  // the hub
  if (Star(x, y, &s)) return s;
  if (r < kRingInner) {
    // The medallion's field: deep navy, lighter toward the rim, with a fine gold circle and a
    // ring of gold beads.
    if (r > 28 && r < 29.4) return {kWarmFirst, kWarmLast, 0.6};
    const double bead_angle = dm::Atan2(dy, dx) / (dm::kPi / 16);
    const double bead = (bead_angle - dm::Floor(bead_angle) - 0.5) * r * dm::kPi / 16;
    if (r > 31 && r < 35 && bead * bead + (r - 33) * (r - 33) < 2.2) {
      return {kWarmFirst, kWarmLast, 0.85 - 0.12 * (r - 31)};
    }
    // Between the points, a sunburst of 32 rays and a few fine rings.
    const double ray = dm::Atan2(dy, dx) / (dm::kPi / 16);
    const bool lit_ray = static_cast<long>(dm::Floor(ray)) % 2 == 0;
    const bool fine_ring = (r > 13 && r < 14) || (r > 20.5 && r < 21.5);
    return {kSkyFirst, kSkyLast, 0.06 + 0.2 * (r / kRingInner) + (lit_ray ? 0.1 : 0.0) + (fine_ring ? 0.14 : 0.0)};
  }
  if (r < kRingOuter) {
    // The gold ring, rounded: lit from the upper left.
    const double t = (r - kRingInner) / (kRingOuter - kRingInner);  // 0 inner edge .. 1 outer
    const double across = dm::Sin(dm::kPi * t);
    const double facing = -(dx + dy) / (r * 1.4142);                 // 1 toward the light
    const double slope = dm::Cos(dm::kPi * t);                       // inner half leans in
    double level = 0.35 + 0.35 * across + 0.3 * facing * slope;
    // Notches every 22.5 degrees.
    const double a = dm::Atan2(dy, dx) / (dm::kPi / 8);
    if (a - dm::Floor(a) < 0.08) level *= 0.55;
    return {kWarmFirst, kWarmLast, std::clamp(level, 0.05, 1.0)};
  }
  if (r < kRingOuter + 2) return {kLandFirst, kLandLast, 0.02};  // its dark rim
  // The floor: diamonds, bevelled, with a gold stud where four meet.
  const double u = (x + y) / (2 * kDiamond), v = (x - y) / (2 * kDiamond) + 0.5;
  const double fu = u - dm::Floor(u), fv = v - dm::Floor(v);
  const double eu = std::min(fu, 1 - fu), ev = std::min(fv, 1 - fv);
  const double edge = std::min(eu, ev) * 2 * kDiamond / 1.4142;  // distance to the grout, in texels
  const double corner = dm::Sqrt(eu * eu + ev * ev) * 2 * kDiamond / 1.4142;
  if (corner < 2.6) return {kWarmFirst, kWarmLast, 0.75 - corner * 0.15};
  if (edge < 0.9) return {kLandFirst, kLandLast, 0.05};
  double level = 0.42;
  if (edge < 3.2) {
    // The bevel: the faces toward the upper left catch the light.
    const bool toward_light = (eu < ev) ? fu < 0.5 : fv > 0.5;
    level += (toward_light ? 0.3 : -0.22) * (1 - edge / 3.2);
  }
  // Lighter stones toward the medallion, as if lit by it.
  level += 0.18 * dm::Exp(-(r - kRingOuter) / 18);
  return {kStoneFirst, kStoneLast, level};
}

}  // namespace

Bytes PlaneTexture() {
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // The texel takes the ramp most of its samples fall on, at their mean level there.
      Shade samples[kSamples * kSamples];
      int n = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) samples[n++] = Texel(x + (sx + 0.5) / kSamples, kCy + (y + (sy + 0.5) / kSamples - kCy) * kTexelAspect);
      }
      int best = 0, best_count = 0;
      for (int i = 0; i < n; ++i) {
        const int c = static_cast<int>(std::count_if(samples, samples + n, [&](const Shade& s) { return s.first == samples[i].first; }));
        if (c > best_count) best = i, best_count = c;
      }
      const Shade& first = samples[best];
      double level = 0;
      for (const Shade& s : samples) level += s.first == first.first ? s.level : 0.0;
      const double v = std::clamp(level / best_count, 0.0, 1.0);
      pic.At(x, y) = static_cast<std::uint8_t>(first.first + static_cast<int>(v * (first.last - first.first) + 0.5));
    }
  }
  return pic.ToBytes();
}

}  // namespace forge
