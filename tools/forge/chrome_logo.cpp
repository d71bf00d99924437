#include "chrome_logo.h"

#include <algorithm>

#include "detmath.h"
#include "glyphs.h"

namespace forge {
namespace {

// Letter space: cap height 1, y down from the top of the capitals.
struct V2 {
  double x, y;
};

constexpr double kStroke = 0.25;   // stroke weight
constexpr double kCorner = 0.06;   // outer corner rounding of straight strokes
constexpr double kBowl = 0.42;     // outer radius of round letters
constexpr double kGap = 0.14;      // space between letters
constexpr double kSpace = 0.40;    // advance of a space
constexpr int kSamples = 4;        // per pixel and axis

double len(double x, double y) { return dm::sqrt(x * x + y * y); }

// A box from (x0, y0) to (x1, y1) with a radius for each corner (top left, top right, bottom left,
// bottom right); negative inside.
double box(V2 p, double x0, double y0, double x1, double y1, double tl, double tr, double bl, double br) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double r = p.x > cx ? (p.y > cy ? br : tr) : (p.y > cy ? bl : tl);
  const double qx = (p.x > cx ? p.x - cx : cx - p.x) - (x1 - x0) / 2 + r;
  const double qy = (p.y > cy ? p.y - cy : cy - p.y) - (y1 - y0) / 2 + r;
  return std::min(std::max(qx, qy), 0.0) + len(std::max(qx, 0.0), std::max(qy, 0.0)) - r;
}

double box(V2 p, double x0, double y0, double x1, double y1, double r = kCorner) {
  return box(p, x0, y0, x1, y1, r, r, r, r);
}

// A ring: the box with the box shrunk by the stroke taken out.
double ring(V2 p, double x0, double y0, double x1, double y1, double tl, double tr, double bl, double br) {
  auto inner = [](double r) { return std::max(r - kStroke, 0.0); };
  return std::max(box(p, x0, y0, x1, y1, tl, tr, bl, br),
                  -box(p, x0 + kStroke, y0 + kStroke, x1 - kStroke, y1 - kStroke, inner(tl), inner(tr), inner(bl),
                       inner(br)));
}

// A straight bar of the given thickness along the segment a-b, square ends.
double bar(V2 p, V2 a, V2 b, double thickness) {
  const double l = len(b.x - a.x, b.y - a.y);
  const double dx = (b.x - a.x) / l, dy = (b.y - a.y) / l;
  const double px = p.x - (a.x + b.x) / 2, py = p.y - (a.y + b.y) / 2;
  double qx = dx * px + dy * py, qy = -dy * px + dx * py;
  qx = (qx < 0 ? -qx : qx) - l / 2;
  qy = (qy < 0 ? -qy : qy) - thickness / 2;
  return len(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
}

// Keeps what lies between the rows y0 and y1.
double clip_rows(double d, V2 p, double y0, double y1) { return std::max({d, y0 - p.y, p.y - y1}); }

struct Letter {
  double width;
  double (*sdf)(V2);
};

double letter_v(V2 p) {
  const double w = 0.95;
  const double d = std::min(bar(p, {kStroke * 0.55, -0.3}, {w / 2, 1.0}, kStroke * 1.15),
                            bar(p, {w - kStroke * 0.55, -0.3}, {w / 2, 1.0}, kStroke * 1.15));
  return clip_rows(d, p, 0.0, 1.0);
}

double letter_e(V2 p) {
  const double w = 0.74, m = 0.5;
  return std::min({box(p, 0, 0, kStroke, 1, kCorner, 0, kCorner, 0), box(p, 0, 0, w, kStroke),
                   box(p, 0, m - kStroke / 2, w * 0.86, m + kStroke / 2), box(p, 0, 1 - kStroke, w, 1)});
}

double letter_l(V2 p) {
  const double w = 0.70;
  return std::min(box(p, 0, 0, kStroke, 1), box(p, 0, 1 - kStroke, w, 1));
}

double letter_d(V2 p) { return ring(p, 0, 0, 0.88, 1, kCorner, kBowl, kCorner, kBowl); }

double letter_o(V2 p) { return ring(p, 0, 0, 0.92, 1, kBowl, kBowl, kBowl, kBowl); }

double letter_r(V2 p) {
  const double w = 0.86, bowl = 0.6;
  const double leg = clip_rows(bar(p, {w * 0.40, bowl - 0.1}, {w - kStroke * 0.5, 1.1}, kStroke * 1.1), p, 0, 1);
  return std::min({box(p, 0, 0, kStroke, 1), ring(p, 0, 0, w, bowl, kCorner, 0.3, 0, 0.3), std::max(leg, p.x - w)});
}

double letter_a(V2 p) {
  const double w = 0.92, bar_top = 0.52;
  const double arch = std::max(box(p, 0, 0, w, 1, kBowl, kBowl, kCorner, kCorner),
                               -box(p, kStroke, kStroke, w - kStroke, 1.5, kBowl - kStroke, kBowl - kStroke, 0, 0));
  return std::min(arch, box(p, 0, bar_top, w, bar_top + kStroke * 0.9, 0));
}

double letter_m(V2 p) {
  const double w = 1.12, v = 0.68;
  const double diagonals = clip_rows(std::min(bar(p, {kStroke * 0.5, -0.05}, {w / 2, v}, kStroke),
                                              bar(p, {w - kStroke * 0.5, -0.05}, {w / 2, v}, kStroke)),
                                     p, 0, 1);
  return std::min({box(p, 0, 0, kStroke, 1), box(p, w - kStroke, 0, w, 1), diagonals});
}

// Anything else from the font's letter designs, a box per design cell.
double letter_from_design(V2 p, const GlyphDesign& design) {
  const double cell = 1.0 / kDesignRows;
  double d = 1e9;
  for (int r = 0; r < kDesignRows; ++r) {
    for (int c = 0; c < design.columns; ++c) {
      if (design.set(c, r)) d = std::min(d, box(p, c * cell, r * cell, (c + 1) * cell, (r + 1) * cell, 0));
    }
  }
  return d;
}

struct Placed {
  double x;
  Letter letter;
  const GlyphDesign* design;  // for letters drawn from the designs
};

std::vector<Placed> lay_out(std::string_view word, double* total) {
  std::vector<Placed> out;
  double x = 0;
  for (unsigned char c : word) {
    Letter l{0, nullptr};
    const GlyphDesign* design = nullptr;
    switch (c) {
      case 'V': l = {0.95, letter_v}; break;
      case 'E': l = {0.74, letter_e}; break;
      case 'L': l = {0.70, letter_l}; break;
      case 'D': l = {0.88, letter_d}; break;
      case 'O': l = {0.92, letter_o}; break;
      case 'R': l = {0.86, letter_r}; break;
      case 'A': l = {0.92, letter_a}; break;
      case 'M': l = {1.12, letter_m}; break;
      default:
        design = glyph_for_char(c);
        if (design) l = {static_cast<double>(design->columns) / kDesignRows, nullptr};
    }
    if (!l.sdf && !design) {
      x += kSpace;
      continue;
    }
    out.push_back({x, l, design});
    x += l.width + kGap;
  }
  *total = x > 0 ? x - kGap : 0;
  return out;
}

double word_sdf(const std::vector<Placed>& letters, V2 p) {
  double d = 1e9;
  for (const Placed& pl : letters) {
    const double lx = p.x - pl.x;
    if (lx < -0.6 || lx > pl.letter.width + 0.6) continue;
    d = std::min(d, pl.design ? letter_from_design({lx, p.y}, *pl.design) : pl.letter.sdf({lx, p.y}));
  }
  return d;
}

}  // namespace

ChromeImage render_chrome_logo(std::string_view word, int width, int height, const ChromeStyle& style) {
  double total = 0;
  const std::vector<Placed> letters = lay_out(word, &total);
  const double margin = style.outline_px + 1.0;
  const double scale = std::min((width - 2 * margin - style.shadow_dx) / (total + style.slant),
                                (height - 2 * margin - style.shadow_dy) / 1.0);  // pixels per cap height
  const double left = (width - style.shadow_dx - (total + style.slant) * scale) / 2;
  const double top = (height - style.shadow_dy - scale) / 2;
  const double outline = style.outline_px / scale;
  // The bevel's depth: the normal leans about 60 degrees at the letters' edge.
  const double depth = 1.8 * 2 * style.bevel / dm::kPi;
  const double eps = 0.25 / scale / kSamples;

  // Letter space of an image point: unscaled, then the slant taken out.
  auto to_letter = [&](double x, double y) {
    const double ly = (y - top) / scale;
    return V2{(x - left) / scale - style.slant * (1.0 - ly), ly};
  };
  auto sdf_at = [&](double x, double y) { return word_sdf(letters, to_letter(x, y)); };

  ChromeImage img;
  img.width = width;
  img.height = height;
  img.pixels.resize(static_cast<std::size_t>(width) * height);
  const double lx = -0.4, ly = -0.8, lz = 0.45;  // towards the light: up, a little left, in front
  const double ll = dm::sqrt(lx * lx + ly * ly + lz * lz);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      ChromePixel& out = img.pixels[static_cast<std::size_t>(py) * width + px];
      int inside = 0, ring = 0, shade = 0;
      double env = 0, spec = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
          const double d = sdf_at(x, y);
          if (d > 0) {
            if (d < outline) {
              ++ring;
            } else if (sdf_at(x - style.shadow_dx, y - style.shadow_dy) < outline) {
              ++shade;
            }
            continue;
          }
          ++inside;
          // The height field: a rounded bevel of the given width, flat beyond it.
          const double gx = (sdf_at(x + eps, y) - sdf_at(x - eps, y)) / (2 * eps / scale);
          const double gy = (sdf_at(x, y + eps) - sdf_at(x, y - eps)) / (2 * eps / scale);
          const double t = -d / style.bevel;
          const double slope = t < 1 ? depth * dm::kPi / (2 * style.bevel) * dm::cos(dm::kPi / 2 * t) : 0.0;
          double nx = slope * gx, ny = slope * gy, nz = 1.0;  // the height rises against the distance
          const double nl = dm::sqrt(nx * nx + ny * ny + nz * nz);
          nx /= nl, ny /= nl, nz /= nl;
          // The view straight in, reflected.
          const double rx = 2 * nz * nx, ry = 2 * nz * ny, rz = 2 * nz * nz - 1;
          const double cap_y = to_letter(x, y).y;
          env += std::clamp((0.5 - cap_y) * 1.6 - ry * 1.1, -1.0, 1.0);
          const double rl = std::max(0.0, (rx * lx + ry * ly + rz * lz) / ll);
          spec += dm::pow(rl + 1e-9, 24.0);
        }
      }
      const double n = kSamples * kSamples;
      out.cover = inside / n;
      out.outline = ring / n;
      out.shadow = shade / n;
      if (inside) {
        out.env = env / inside;
        out.spec = std::min(1.0, spec / inside);
      }
    }
  }
  return img;
}

ChromeTone chrome_tone(const ChromePixel& p) {
  if (p.env >= 0) {
    const double level = 1.0 - 0.78 * dm::pow(p.env + 1e-9, 0.7);
    return {false, std::min(1.0, level + p.spec)};
  }
  const double level = 0.1 + 0.9 * dm::pow(-p.env, 0.8);
  return {true, std::min(1.0, level + p.spec)};
}

}  // namespace forge
