// The opening picture: the group's name in chrome, the finale logo's treatment at a larger size,
// over a night landscape. A gold sun sets behind
// two ranges of hills under a starry sky that warms toward the horizon, and a still lake mirrors
// it all with slow ripples. The lake is drawn from the finished sky and hills, each index taken
// one shade darker along its own ramp.
#include <algorithm>
#include <array>

#include "chrome_logo.h"
#include "chunks.h"
#include "opening_palette.h"
#include "picture.h"
#include "rng.h"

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
    for (double& v : knots_) v = rng.unit();
  }
  double at(double x) const {
    double sum = 0, amp = 0.5, norm = 0;
    for (int octave = 0; octave < 5; ++octave) {
      const double f = x * (1 << octave) / 40.0 + octave * 17.0;
      const int i = static_cast<int>(dm::floor(f));
      const double t = dm::smoothstep(0, 1, f - i);
      sum += amp * dm::lerp(knots_[i & 255], knots_[(i + 1) & 255], t);
      norm += amp;
      amp *= 0.5;
    }
    return sum / norm;
  }

 private:
  std::array<double, 256> knots_{};
};

std::uint8_t on_ramp(double v, int first, int last, int x, int y) { return dither_ramp(v, first, last, x, y); }

// The sky with the sun's glow; v runs from the top of the sky (0) to the horizon (1).
std::uint8_t sky(int x, int y) {
  const double v = static_cast<double>(y) / kHorizon;
  const double d = dm::sqrt((x - kSunX) * (x - kSunX) + (y - kSunY) * (y - kSunY) * kPixelAspect * kPixelAspect);
  const double glow = d > kSunR ? 0.38 * dm::exp(-(d - kSunR) / 38.0) : 0.38;
  return on_ramp(dm::pow(v, 1.7) * 0.9 + glow, kSkyFirst, kSkyLast, x, y);
}

// The sun, banded in its lower half as it sinks; false where a band lets the sky through.
bool sun(int x, int y, std::uint8_t* c) {
  const double dx = x + 0.5 - kSunX, dy = (y + 0.5 - kSunY) * kPixelAspect;
  if (dx * dx + dy * dy > kSunR * kSunR) return false;
  const double t = (dy + kSunR) / (2 * kSunR);  // 0 at the top
  if (t > 0.3) {
    const double band = (t - 0.3) * 14.0;  // bands whose gaps widen downwards
    const double gap = 0.1 + (t - 0.3) * 0.8;
    if (band - dm::floor(band) < gap) return false;
  }
  *c = on_ramp(1.0 - 0.75 * t, kWarmFirst + 20, kWarmLast, x, y);
  return true;
}

// One shade darker along its own ramp, for the lake.
std::uint8_t darker(std::uint8_t c, double amount) {
  auto along = [&](int first, int last) {
    return static_cast<std::uint8_t>(first + static_cast<int>((c - first) * (1.0 - amount)));
  };
  if (c >= kSkyFirst && c <= kSkyLast) return along(kSkyFirst, kSkyLast);
  if (c >= kCoolFirst && c <= kCoolLast) return along(kCoolFirst, kCoolLast);
  if (c >= kWarmFirst && c <= kWarmLast) return along(kWarmFirst, kWarmLast);
  if (c >= kLandFirst && c <= kLandLast) return along(kLandFirst, kLandLast);
  return c;
}

void draw_landscape(Picture& pic) {
  const Ridge far_hills(0x5EED01), near_hills(0x5EED02);
  for (int x = 0; x < kW; ++x) {
    const double side = dm::clamp01(dm::sqrt((x - kSunX) * (x - kSunX)) / 150.0);
    const double far_top = kHorizon - 10 - 26 * far_hills.at(x) * (0.45 + 0.55 * side);
    const double near_top = kHorizon - 2 - 40 * near_hills.at(x + 500) * side * side;
    for (int y = 0; y < kHorizon; ++y) {
      std::uint8_t c;
      if (y >= near_top) {
        // Near hills, nearly black, their ridges caught by the sun.
        const double rim = dm::exp(-(y - near_top) / 2.5) * (0.6 + 0.4 * (1 - side));
        c = on_ramp(0.08 + 0.4 * rim, kLandFirst, kLandLast, x, y);
      } else if (y >= far_top) {
        // Far hills, hazy and lighter toward the horizon.
        const double haze = (y - far_top) / (kHorizon - far_top + 1);
        const double rim = dm::exp(-(y - far_top) / 3.0) * (1.0 - 0.6 * side);
        c = on_ramp(0.42 + 0.3 * haze + 0.35 * rim, kLandFirst, kLandLast, x, y);
      } else if (!sun(x, y, &c)) {
        c = sky(x, y);
      }
      pic.at(x, y) = c;
    }
  }
}

void draw_stars(Picture& pic) {
  Rng rng(0x57A25);
  for (int i = 0; i < 260; ++i) {
    const int x = static_cast<int>(rng.unit() * kW);
    const int y = static_cast<int>(rng.unit() * rng.unit() * (kHorizon - 30));
    const double bright = rng.unit();
    std::uint8_t& p = pic.at(x, y);
    if (p > kSkyFirst + 26) continue;  // none in the glow
    p = static_cast<std::uint8_t>(kCoolFirst + 12 + static_cast<int>(bright * bright * (kCoolLast - kCoolFirst - 12)));
    if (bright > 0.93 && x > 0 && x < kW - 1 && y > 0) {
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) pic.at(x + dx, y + dy) = kCoolFirst + 14;
    }
  }
}

void draw_lake(Picture& pic) {
  for (int y = kHorizon; y < kH; ++y) {
    const double depth = static_cast<double>(y - kHorizon) / (kH - kHorizon);
    for (int x = 0; x < kW; ++x) {
      // Ripples shift the mirrored row sideways, more toward the shore.
      const double wobble = dm::sin(y * 1.3 + dm::sin(x * 0.05) * 2.0) * (1.0 + depth * 6.0);
      const int sx = std::clamp(static_cast<int>(x + wobble), 0, kW - 1);
      const int sy = std::clamp(kHorizon - 1 - static_cast<int>((y - kHorizon) * 1.25), 0, kHorizon - 1);
      pic.at(x, y) = darker(pic.at(sx, sy), 0.25 + 0.45 * depth);
    }
  }
  // Glitter on the sun's path: short bright dashes, wider toward the shore.
  Rng rng(0x611773);
  for (int i = 0; i < 90; ++i) {
    const double depth = rng.unit();
    const int y = kHorizon + 2 + static_cast<int>(depth * (kH - kHorizon - 3));
    const double spread = kSunR * (0.7 + 0.9 * depth);
    const int x = static_cast<int>(kSunX + rng.bipolar() * spread);
    const int length = 2 + static_cast<int>(rng.unit() * (3 + 6 * depth));
    for (int k = 0; k < length && x + k < kW; ++k) {
      if (x + k >= 0) pic.at(x + k, y) = static_cast<std::uint8_t>(kWarmLast - 8 - static_cast<int>(depth * 14) - (k == 0 || k == length - 1) * 8);
    }
  }
  // The shore line, a thin dark edge.
  for (int x = 0; x < kW; ++x) pic.at(x, kHorizon) = kLandFirst + 2;
}

// The logo's box, and the finale logo's treatment scaled up to it.
constexpr int kLogoLeft = 8, kLogoTop = 6, kLogoW = 304, kLogoH = 74;
constexpr double kLogoScale = 52.0 / 37;
constexpr double kLogoWiden = 1.45;
constexpr int kShadowDx = 3, kShadowDy = 4;

LogoStyle opening_logo_style() {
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
void draw_logo(Picture& pic, const LogoImage& logo) {
  auto covered = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= logo.width() || y >= logo.height()) return 0.0;
    return logo.at(x, y).face + logo.at(x, y).rim;
  };
  for (int y = 0; y < kLogoH; ++y) {
    for (int x = 0; x < kLogoW; ++x) {
      const LogoPixel& p = logo.at(x, y);
      const int px = kLogoLeft + x, py = kLogoTop + y;
      std::uint8_t& c = pic.at(px, py);
      if (p.face >= 0.5) {
        const double level = p.shade * (0.6 + 0.4 * p.face);
        c = p.sky >= 0.5 ? on_ramp(level, kCoolFirst + 2, kCoolLast, px, py)
                         : on_ramp(level, kWarmFirst + 4, kWarmLast - 6, px, py);
      } else if (p.face + p.rim >= 0.5) {
        c = static_cast<std::uint8_t>(kCoolFirst + static_cast<int>(p.rim_shade * 5));
      } else {
        const double shadow = covered(x - kShadowDx, y - kShadowDy);
        if (shadow > 0) c = darker(c, 0.55 * dm::clamp01(shadow));
      }
    }
  }
}

// A four-pointed glint, as light catches the chrome.
void draw_glint(Picture& pic, int cx, int cy, int reach) {
  for (int d = -reach; d <= reach; ++d) {
    const int fade = (d < 0 ? -d : d) * (kCoolLast - kCoolFirst - 8) / (reach + 1);
    const auto c = static_cast<std::uint8_t>(kCoolLast - fade);
    auto put = [&](int x, int y) {
      if (x >= 0 && x < kW && y >= 0 && y < kH && pic.at(x, y) < c) pic.at(x, y) = c;
    };
    put(cx + d, cy);
    if ((d < 0 ? -d : d) <= reach * 2 / 3) put(cx, cy + d);
  }
}

// Glints at the brightest point of the top edge in each third of the logo.
void draw_glints(Picture& pic, const LogoImage& logo) {
  for (int third = 0; third < 3; ++third) {
    int bx = 0, by = 0;
    double best = -1;
    for (int y = 2; y < logo.height(); ++y) {
      for (int x = third * logo.width() / 3; x < (third + 1) * logo.width() / 3; ++x) {
        const LogoPixel& p = logo.at(x, y);
        const bool top_edge = logo.at(x, y - 2).face < 0.3;
        if (top_edge && p.face > 0.9 && p.shade > best) best = p.shade, bx = x, by = y;
      }
    }
    draw_glint(pic, kLogoLeft + bx, kLogoTop + by, third == 1 ? 7 : 5);
  }
}

}  // namespace

Bytes opening_picture() {
  Picture pic(kW, kH);
  draw_landscape(pic);
  draw_stars(pic);
  draw_lake(pic);
  const LogoImage logo = render_chrome_logo("VELDORAM", opening_logo_style());
  draw_logo(pic, logo);
  draw_glints(pic, logo);
  return pic.bytes();
}

}  // namespace forge
