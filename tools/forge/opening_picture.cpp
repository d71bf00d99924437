// The opening picture and its palette: the group's name in chrome letters with a dark outline,
// over a night sky that brightens toward the horizon, above a gold perspective grid.
//
// Palette: 0..127 sky (black, deep blue, violet, magenta at the horizon), 128..191 chrome
// (dark steel to white), 192..223 gold for the grid, 224 the letters' outline.
#include "chunks.h"
#include "lettering.h"
#include "palette.h"
#include "picture.h"

namespace forge {
namespace {

constexpr int kW = 320, kH = 200;
constexpr int kSkyFirst = 0, kSkyLast = 127;
constexpr int kChromeFirst = 128, kChromeLast = 191;
constexpr int kGoldFirst = 192, kGoldLast = 223;
constexpr int kOutline = 224;
constexpr int kHorizon = 140;

const Lettering& logo() {
  static const Lettering l("VELDORAM", 6, 6);
  return l;
}
constexpr int kLogoTop = 38;
int logo_left() { return (kW - logo().width()) / 2; }

bool in_logo(int x, int y) { return logo().covers(x - logo_left(), y - kLogoTop); }

// Chrome: bright sky reflection on the upper half, a dark band at the middle, a warm rising
// reflection below, as on polished metal lit from above.
double chrome(double t) {
  if (t < 0.48) return 1.0 - 0.55 * (t / 0.48);
  if (t < 0.52) return 0.12;
  return 0.25 + 0.6 * ((t - 0.52) / 0.48);
}

double grid(int x, int y) {
  // Ground plane seen from above it: depth z from the row, lateral position from the column.
  double dy = y - kHorizon + 1.0;
  double z = 60.0 / dy;
  double lateral = (x - kW / 2.0) * z / 40.0;
  double fz = z * 2.0 - dm::floor(z * 2.0);
  double fx = lateral - dm::floor(lateral);
  double line_z = fz < 0.08 * z ? 1.0 : 0.0;
  double line_x = (fx < 0.06 || fx > 0.94) ? 1.0 : 0.0;
  double fade = dm::clamp01(1.2 - z / 12.0);
  double on = line_z > line_x ? line_z : line_x;
  return on * fade;
}

}  // namespace

Bytes opening_palette() {
  Palette p;
  p.ramps({{kSkyFirst, {0, 0, 0}}, {48, {2, 2, 16}}, {96, {14, 4, 30}}, {kSkyLast, {40, 10, 38}}});
  p.ramps({{kChromeFirst, {4, 4, 12}}, {160, {30, 32, 44}}, {kChromeLast, {63, 63, 63}}});
  p.ramp(kGoldFirst, kGoldLast, {16, 6, 0}, {63, 52, 16});
  p.set(kOutline, {2, 0, 6});
  return p.bytes();
}

Bytes opening_picture() {
  Picture pic(kW, kH);
  const int top = kLogoTop, height = logo().height();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::uint8_t c;
      if (in_logo(x, y)) {
        double t = static_cast<double>(y - top) / (height - 1);
        c = dither_ramp(chrome(t), kChromeFirst, kChromeLast, x, y);
      } else {
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy)
          for (int dx = -2; dx <= 2 && !near; ++dx) near = in_logo(x + dx, y + dy);
        if (near) {
          c = kOutline;
        } else if (y < kHorizon) {
          double v = static_cast<double>(y) / kHorizon;
          c = dither_ramp(v * v, kSkyFirst, kSkyLast, x, y);
        } else {
          double g = grid(x, y);
          c = g > 0.0 ? dither_ramp(g, kGoldFirst, kGoldLast, x, y)
                      : dither_ramp(0.12 * (1.0 - (y - kHorizon) / 60.0), kSkyFirst, kSkyLast, x, y);
        }
      }
      pic.at(x, y) = c;
    }
  }
  return pic.bytes();
}

}  // namespace forge
