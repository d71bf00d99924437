// The warp picture: the wall of the tunnel the warp flies through, unrolled. Its left 256 columns
// are the texture, column = angle round the tunnel, row = depth; they tile across column 255 to
// 0, and columns 256..319 (not read) continue the pattern. Rows 200..255 of the texture the show
// builds are black, so each 200-row section fades in from black and out to it again: the flight
// passes through lit sections of tunnel with dark gaps between them.
//
// A section is plated metal in rings of panels, ribs between the rings, gold lamps on the ribs
// and magenta conduits running along it. Drawn in the warp palette's fixed ramps (built into the
// show), by index: 0 black, 1..14 night blue through violet to a pale pink (the metal, and the
// glow of the lamps on it), 16..29 dark brown to gold (the lamps), 191 down to 176 dark to pale
// magenta (the conduits).
#include "chunks.h"
#include "common/picture.h"

namespace forge {
namespace {

constexpr int kW = 320, kH = 200;
constexpr int kTextureColumns = 256;

constexpr int kNightFirst = 1, kNightLast = 14;
constexpr int kGoldFirst = 16, kGoldLast = 29;
constexpr int kMagentaDark = 191, kMagentaPale = 176;

constexpr double kRibFirst = 28.0, kRibPitch = 36.0, kRibHalfWidth = 3.5;
constexpr int kRibs = 5;
constexpr double kPanelColumns = 16.0;
constexpr double kLampPitch = 32.0, kLampOffset = 8.0, kLampRadius = 3.2;
constexpr double kConduitPitch = 64.0, kConduitOffset = 40.0, kConduitHalfWidth = 3.6;
constexpr double kFadeRows = 12.0;

enum class Material { kMetal, kLamp, kConduit };

struct Shade {
  Material material;
  double level;  // 0 dark .. 1 bright along the material's ramp
};

// Distance from u to the nearest of the points offset + k * pitch, round the 256-column ring.
double RingDistance(double u, double pitch, double offset) {
  double t = u - offset;
  t -= pitch * dm::Floor(t / pitch);
  return t < pitch - t ? t : pitch - t;
}

// Signed distance along the depth from the nearest rib centre.
double RibOffset(double v) {
  double best = 1e9;
  for (int k = 0; k < kRibs; ++k) {
    const double d = v - (kRibFirst + k * kRibPitch);
    if ((d < 0 ? -d : d) < (best < 0 ? -best : best)) best = d;
  }
  return best;
}

// The lit sections meet the black rows of the texture without an edge.
double SectionFade(double v) {
  return dm::Smoothstep(0.0, kFadeRows, v) * dm::Smoothstep(200.0, 200.0 - kFadeRows, v);
}

Shade Wall(double u, double v) {
  const double dv = RibOffset(v);
  const double adv = dv < 0 ? -dv : dv;
  const double conduit_du = RingDistance(u, kConduitPitch, kConduitOffset);
  const double lamp_du = RingDistance(u, kLampPitch, kLampOffset);
  const double lamp_d2 = lamp_du * lamp_du + dv * dv;
  const double fade = SectionFade(v);

  // Lamps sit on the ribs, a gold core with a hot centre.
  if (lamp_d2 < kLampRadius * kLampRadius) {
    return {Material::kLamp, fade * (1.0 - 0.55 * lamp_d2 / (kLampRadius * kLampRadius))};
  }
  // The glow of the nearest lamp lights whatever surrounds it.
  const double glow = 0.5 * dm::Exp(-lamp_d2 / 22.0);

  double level;
  if (adv < kRibHalfWidth) {
    // A rib: a rounded band lit from the near side, with a bright crest.
    const double t = dv / kRibHalfWidth;  // -1 .. 1
    level = 0.3 + 0.28 * (1.0 - t * t) - 0.16 * t;
  } else {
    if (conduit_du < kConduitHalfWidth) {
      // A conduit: a tube lit along its length, brightest off its centre line.
      const double t = conduit_du / kConduitHalfWidth;
      const double tube = 0.25 + 0.75 * (1.0 - t * t) * (1.0 - t * t);
      const double pulse = 0.85 + 0.15 * dm::Cos(dm::kTwoPi * (v - kRibFirst) / kRibPitch);
      return {Material::kConduit, fade * (tube * pulse + 0.3 * glow)};
    }
    // A plate between two ribs and two seams: bevelled, lit from the near edge and the left,
    // brighter toward the ribs, whose lamps light it.
    const double pu = u - kPanelColumns * dm::Floor(u / kPanelColumns);  // 0 .. 16 across
    const double plate_rows = kRibPitch - 2 * kRibHalfWidth;
    const double from_rib = adv - kRibHalfWidth;  // 0 at the rib's edge
    const double from_near = dv > 0 ? from_rib : plate_rows - from_rib;
    const double from_far = plate_rows - from_near;
    const double from_left = pu, from_right = kPanelColumns - pu;
    level = 0.14 + 0.07 * (from_near / plate_rows) + 0.14 * dm::Exp(-from_rib / 3.0);
    if (from_left < 2.0) {
      level += 0.05 + 0.1 * (from_left / 2.0);  // the bevel toward the light
    } else if (from_right < 2.5) {
      level -= 0.1 * (1.0 - from_right / 2.5) + 0.02;  // the bevel away from it
    } else if (from_near < 1.5) {
      level += 0.08;
    } else if (from_far < 1.5) {
      level -= 0.05;
    }
    // A vent of three slits across the middle of every plate.
    const double mid = from_near - plate_rows / 2.0;
    if (from_left > 4.0 && from_right > 4.0 && mid > -4.0 && mid < 4.0) {
      const double slit = mid + 4.0 - 3.0 * dm::Floor((mid + 4.0) / 3.0);  // 0 .. 3
      level = slit < 1.2 ? 0.05 : (slit < 1.8 ? 0.3 : 0.2);
    }
    // Shadow beside a conduit.
    if (conduit_du < kConduitHalfWidth + 2.0) level *= 0.55;
  }
  return {Material::kMetal, fade * (level + glow)};
}

std::uint8_t IndexOf(const Shade& s) {
  auto step = [](double level, int steps) {
    int i = static_cast<int>(dm::Floor(dm::Clamp01(level) * steps + 0.5));
    return i < 0 ? 0 : (i > steps ? steps : i);
  };
  switch (s.material) {
    case Material::kLamp:
      if (s.level < 0.15) break;
      return static_cast<std::uint8_t>(kGoldFirst + step(s.level, kGoldLast - kGoldFirst));
    case Material::kConduit:
      if (s.level < 0.12) break;
      return static_cast<std::uint8_t>(kMagentaDark - step(s.level, kMagentaDark - kMagentaPale));
    case Material::kMetal:
      break;
  }
  // Metal, and lamps or conduits that have faded into the dark: index 0 is black.
  const int i = step(s.level, kNightLast);
  return static_cast<std::uint8_t>(i < kNightFirst && s.level > 0.02 ? kNightFirst : i);
}

// 4x4 samples a texel: the material most of them show, at their mean level.
std::uint8_t Texel(int column, int row) {
  double sum[3] = {0, 0, 0};
  int count[3] = {0, 0, 0};
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double u = column + (sx + 0.5) / 4.0, v = row + (sy + 0.5) / 4.0;
      const Shade s = Wall(u, v);
      const int m = static_cast<int>(s.material);
      sum[m] += s.level;
      ++count[m];
    }
  }
  int best = 0;
  for (int m = 1; m < 3; ++m) {
    if (count[m] > count[best]) best = m;
  }
  return IndexOf({static_cast<Material>(best), sum[best] / count[best]});
}

}  // namespace

Bytes WarpPicture() {
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) pic.At(x, y) = Texel(x % kTextureColumns, y);
  }
  return pic.ToBytes();
}

}  // namespace forge
