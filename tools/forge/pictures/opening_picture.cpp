// The opening picture: the group's name in chrome, the finale logo's treatment at a larger size,
// over a night landscape. A gold sun sets behind
// two ranges of hills under a starry sky that warms toward the horizon, and a still lake mirrors
// it all with slow ripples. The lake is drawn from the finished sky and hills, each index taken
// one shade darker along its own ramp.
#include <algorithm>
#include <array>

#include "chunks.h"
#include "common/picture.h"
#include "common/rng.h"
#include "pictures/chrome_logo.h"
#include "pictures/opening_palette.h"

namespace forge {
namespace {

using namespace opening;

constexpr int kW = 320, kH = 200;
constexpr int kHorizon = 134;
constexpr double kSunX = 160, kSunY = 118, kSunR = 42;
// A pixel of 320 x 200 is seen 1.2 times as tall as wide on the 4:3 screen: round shapes are
// drawn squeezed by that much.
constexpr double kPixelAspect = 1.2;

// Smooth 1-D noise in [0, 1]: random values at the integers, eased in between.
class Ridge {
 public:
  explicit Ridge(std::uint32_t seed) {
    Rng rng(seed);
    for (double& v : knots_) v = rng.Unit();
  }
  double At(double x) const {
    double sum = 0, amp = 0.5, norm = 0;
    for (int octave = 0; octave < 5; ++octave) {
      const double f = x * (1 << octave) / 40.0 + octave * 17.0;
      const int i = static_cast<int>(dm::Floor(f));
      const double t = dm::Smoothstep(0, 1, f - i);
      sum += amp * dm::Lerp(knots_[i & 255], knots_[(i + 1) & 255], t);
      norm += amp;
      amp *= 0.5;
    }
    return sum / norm;
  }

 private:
  std::array<double, 256> knots_{};
};

std::uint8_t OnRamp(double v, int first, int last, int x, int y) { return DitherRamp(v, first, last, x, y); }

// The sky with the sun's glow; v runs from the top of the sky (0) to the horizon (1).
std::uint8_t Sky(int x, int y) {
  const double v = static_cast<double>(y) / kHorizon;
  const double d = dm::Sqrt((x - kSunX) * (x - kSunX) + (y - kSunY) * (y - kSunY) * kPixelAspect * kPixelAspect);
  const double glow = d > kSunR ? 0.38 * dm::Exp(-(d - kSunR) / 38.0) : 0.38;
  return OnRamp(dm::Pow(v, 1.7) * 0.9 + glow, kSkyFirst, kSkyLast, x, y);
}

// The sun, banded in its lower half as it sinks; false where a band lets the sky through.
bool Sun(int x, int y, std::uint8_t* c) {
  const double dx = x + 0.5 - kSunX, dy = (y + 0.5 - kSunY) * kPixelAspect;
  if (dx * dx + dy * dy > kSunR * kSunR) return false;
  const double t = (dy + kSunR) / (2 * kSunR);  // 0 at the top
  if (t > 0.3) {
    const double band = (t - 0.3) * 14.0;  // bands whose gaps widen downwards
    const double gap = 0.1 + (t - 0.3) * 0.8;
    if (band - dm::Floor(band) < gap) return false;
  }
  *c = OnRamp(1.0 - 0.75 * t, kWarmFirst + 20, kWarmLast, x, y);
  return true;
}

// One shade darker along its own ramp, for the lake.
std::uint8_t Darker(std::uint8_t c, double amount) {
  auto along = [&](int first, int last) {
    return static_cast<std::uint8_t>(first + static_cast<int>((c - first) * (1.0 - amount)));
  };
  if (c >= kSkyFirst && c <= kSkyLast) return along(kSkyFirst, kSkyLast);
  if (c >= kCoolFirst && c <= kCoolLast) return along(kCoolFirst, kCoolLast);
  if (c >= kWarmFirst && c <= kWarmLast) return along(kWarmFirst, kWarmLast);
  if (c >= kLandFirst && c <= kLandLast) return along(kLandFirst, kLandLast);
  return c;
}

void DrawLandscape(Picture& pic) {
  const Ridge far_hills(0x5EED01), near_hills(0x5EED02);
  for (int x = 0; x < kW; ++x) {
    const double side = dm::Clamp01(dm::Sqrt((x - kSunX) * (x - kSunX)) / 150.0);
    const double far_top = kHorizon - 10 - 26 * far_hills.At(x) * (0.45 + 0.55 * side);
    const double near_top = kHorizon - 2 - 40 * near_hills.At(x + 500) * side * side;
    for (int y = 0; y < kHorizon; ++y) {
      std::uint8_t c;
      if (y >= near_top) {
        // Near hills, nearly black, their ridges caught by the sun.
        const double rim = dm::Exp(-(y - near_top) / 2.5) * (0.6 + 0.4 * (1 - side));
        c = OnRamp(0.08 + 0.4 * rim, kLandFirst, kLandLast, x, y);
      } else if (y >= far_top) {
        // Far hills, hazy and lighter toward the horizon.
        const double haze = (y - far_top) / (kHorizon - far_top + 1);
        const double rim = dm::Exp(-(y - far_top) / 3.0) * (1.0 - 0.6 * side);
        c = OnRamp(0.42 + 0.3 * haze + 0.35 * rim, kLandFirst, kLandLast, x, y);
      } else if (!Sun(x, y, &c)) {
        c = Sky(x, y);
      }
      pic.At(x, y) = c;
    }
  }
}

void DrawStars(Picture& pic) {
  Rng rng(0x57A25);
  for (int i = 0; i < 260; ++i) {
    const int x = static_cast<int>(rng.Unit() * kW);
    const int y = static_cast<int>(rng.Unit() * rng.Unit() * (kHorizon - 30));
    const double bright = rng.Unit();
    std::uint8_t& p = pic.At(x, y);
    if (p > kSkyFirst + 26) continue;  // none in the glow
    p = static_cast<std::uint8_t>(kCoolFirst + 12 + static_cast<int>(bright * bright * (kCoolLast - kCoolFirst - 12)));
    if (bright > 0.93 && x > 0 && x < kW - 1 && y > 0) {
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) pic.At(x + dx, y + dy) = kCoolFirst + 14;
    }
  }
}

void DrawLake(Picture& pic) {
  for (int y = kHorizon; y < kH; ++y) {
    const double depth = static_cast<double>(y - kHorizon) / (kH - kHorizon);
    for (int x = 0; x < kW; ++x) {
      // Ripples shift the mirrored row sideways, more toward the shore.
      const double wobble = dm::Sin(y * 1.3 + dm::Sin(x * 0.05) * 2.0) * (1.0 + depth * 6.0);
      const int sx = std::clamp(static_cast<int>(x + wobble), 0, kW - 1);
      const int sy = std::clamp(kHorizon - 1 - static_cast<int>((y - kHorizon) * 1.25), 0, kHorizon - 1);
      pic.At(x, y) = Darker(pic.At(sx, sy), 0.25 + 0.45 * depth);
    }
  }
  // Glitter on the sun's path: short bright dashes, wider toward the shore.
  Rng rng(0x611773);
  for (int i = 0; i < 90; ++i) {
    const double depth = rng.Unit();
    const int y = kHorizon + 2 + static_cast<int>(depth * (kH - kHorizon - 3));
    const double spread = kSunR * (0.7 + 0.9 * depth);
    const int x = static_cast<int>(kSunX + rng.Bipolar() * spread);
    const int length = 2 + static_cast<int>(rng.Unit() * (3 + 6 * depth));
    for (int k = 0; k < length && x + k < kW; ++k) {
      if (x + k >= 0) pic.At(x + k, y) = static_cast<std::uint8_t>(kWarmLast - 8 - static_cast<int>(depth * 14) - (k == 0 || k == length - 1) * 8);
    }
  }
  // The shore line, a thin dark edge.
  for (int x = 0; x < kW; ++x) pic.At(x, kHorizon) = kLandFirst + 2;
}

// The logo's box, and the finale logo's treatment scaled up to it.
constexpr int kLogoLeft = 8, kLogoTop = 6, kLogoW = 304, kLogoH = 74;
constexpr double kLogoScale = 52.0 / 37;
constexpr double kLogoWiden = 1.45;
constexpr int kShadowDx = 3, kShadowDy = 4;

LogoStyle OpeningLogoStyle() {
  LogoStyle s;
  s.width = kLogoW;
  s.height = kLogoH;
  s.cap_height *= kLogoScale;
  s.stroke *= kLogoScale * 1.2;  // heavier, for the wider letters
  s.gap *= kLogoScale;
  s.outline *= kLogoScale;
  s.bevel *= kLogoScale;
  s.widen = kLogoWiden;
  return s;
}

// The face in two ramps: what reflects the sky in the cool one, the ground in the warm one.
// The outline in the dark end of the cool ramp, its lit edges a little brighter; a drop shadow
// on the sky below and to the right.
void DrawLogo(Picture& pic, const LogoImage& logo) {
  auto covered = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= logo.Width() || y >= logo.Height()) return 0.0;
    return logo.At(x, y).face + logo.At(x, y).rim;
  };
  for (int y = 0; y < kLogoH; ++y) {
    for (int x = 0; x < kLogoW; ++x) {
      const LogoPixel& p = logo.At(x, y);
      const int px = kLogoLeft + x, py = kLogoTop + y;
      std::uint8_t& c = pic.At(px, py);
      if (p.face >= 0.5) {
        const double level = p.shade * (0.6 + 0.4 * p.face);
        c = p.sky >= 0.5 ? OnRamp(level, kCoolFirst + 2, kCoolLast, px, py)
                         : OnRamp(level, kWarmFirst + 4, kWarmLast - 6, px, py);
      } else if (p.face + p.rim >= 0.5) {
        c = static_cast<std::uint8_t>(kCoolFirst + static_cast<int>(p.rim_shade * 5));
      } else {
        const double shadow = covered(x - kShadowDx, y - kShadowDy);
        if (shadow > 0) c = Darker(c, 0.55 * dm::Clamp01(shadow));
      }
    }
  }
}

// A four-pointed glint, as light catches the chrome.
void DrawGlint(Picture& pic, int cx, int cy, int reach) {
  for (int d = -reach; d <= reach; ++d) {
    const int fade = (d < 0 ? -d : d) * (kCoolLast - kCoolFirst - 8) / (reach + 1);
    const auto c = static_cast<std::uint8_t>(kCoolLast - fade);
    auto put = [&](int x, int y) {
      if (x >= 0 && x < kW && y >= 0 && y < kH && pic.At(x, y) < c) pic.At(x, y) = c;
    };
    put(cx + d, cy);
    if ((d < 0 ? -d : d) <= reach * 2 / 3) put(cx, cy + d);
  }
}

// Glints at the brightest point of the top edge in each third of the logo.
void DrawGlints(Picture& pic, const LogoImage& logo) {
  for (int third = 0; third < 3; ++third) {
    int bx = 0, by = 0;
    double best = -1;
    for (int y = 2; y < logo.Height(); ++y) {
      for (int x = third * logo.Width() / 3; x < (third + 1) * logo.Width() / 3; ++x) {
        const LogoPixel& p = logo.At(x, y);
        const bool top_edge = logo.At(x, y - 2).face < 0.3;
        if (top_edge && p.face > 0.9 && p.shade > best) best = p.shade, bx = x, by = y;
      }
    }
    DrawGlint(pic, kLogoLeft + bx, kLogoTop + by, third == 1 ? 7 : 5);
  }
}

}  // namespace

Bytes OpeningPicture() {
  Picture pic(kW, kH);
  DrawLandscape(pic);
  DrawStars(pic);
  DrawLake(pic);
  const LogoImage logo = RenderChromeLogo("VELDORAM", OpeningLogoStyle());
  DrawLogo(pic, logo);
  DrawGlints(pic, logo);
  return pic.ToBytes();
}

}  // namespace forge
