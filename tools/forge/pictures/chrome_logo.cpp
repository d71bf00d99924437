#include "pictures/chrome_logo.h"

#include <stdexcept>
#include <string>

#include "common/detmath.h"
#include "common/glyphs.h"

namespace forge {
namespace {

struct V2 {
  double x, y;
};

double Length(double x, double y) { return dm::Sqrt(x * x + y * y); }
double Max2(double a, double b) { return a > b ? a : b; }
double Min2(double a, double b) { return a < b ? a : b; }
double Abs1(double a) { return a < 0 ? -a : a; }

// Exact distance to an axis-aligned box with rounded corners; half is the half size and r the
// corner radius of the quadrant p lies in: {left-top, right-top, left-bottom, right-bottom}
// (y grows downward).
double RoundBox(V2 p, V2 centre, V2 half, const double (&r)[4]) {
  double px = p.x - centre.x, py = p.y - centre.y;
  double rr = r[(px > 0 ? 1 : 0) + (py > 0 ? 2 : 0)];
  double qx = Abs1(px) - half.x + rr, qy = Abs1(py) - half.y + rr;
  return Min2(Max2(qx, qy), 0.0) + Length(Max2(qx, 0.0), Max2(qy, 0.0)) - rr;
}

double Box(V2 p, V2 centre, V2 half) { return RoundBox(p, centre, half, {0, 0, 0, 0}); }

// A straight stroke of half-width h from a to b with square ends reaching h beyond both.
double Stroke(V2 p, V2 a, V2 b, double h) {
  double dx = b.x - a.x, dy = b.y - a.y, len = Length(dx, dy);
  double ux = dx / len, uy = dy / len;
  double along = (p.x - a.x) * ux + (p.y - a.y) * uy - len / 2;
  double across = -(p.x - a.x) * uy + (p.y - a.y) * ux;
  double qx = Abs1(along) - (len / 2 + h), qy = Abs1(across) - h;
  return Min2(Max2(qx, qy), 0.0) + Length(Max2(qx, 0.0), Max2(qy, 0.0));
}

// A stroke of half-width h following the outline of a rounded box (its centre line).
double Ring(V2 p, V2 top_left, V2 bottom_right, double h, const double (&r)[4]) {
  V2 c{(top_left.x + bottom_right.x) / 2, (top_left.y + bottom_right.y) / 2};
  V2 half{(bottom_right.x - top_left.x) / 2, (bottom_right.y - top_left.y) / 2};
  return Abs1(RoundBox(p, c, half, r)) - h;
}

// Letter widths as fractions of the cap height: condensed, for a long name on a short banner.
double LetterWidth(unsigned char c, double cap) {
  switch (c) {
    case 'E':
      return 0.35 * cap;
    case 'L':
      return 0.325 * cap;
    case 'M':
      return 0.54 * cap;
    case 'A':
    case 'D':
    case 'O':
    case 'R':
    case 'V':
      return 0.432 * cap;
    case ' ':
      return 0.3 * cap;
    default: {
      const GlyphDesign* d = GlyphForChar(c);
      if (!d)
        throw std::invalid_argument(std::string("no logo letter for ") + static_cast<char>(c));
      return d->columns * cap / kDesignRows;
    }
  }
}

// Signed distance to letter c in its own upright box [0, w] x [0, H], in pixels.
double Letter(unsigned char c, V2 p, double w, double H, double s) {
  const double h = s / 2, l = h, r = w - h, t = h, b = H - h, mid = H / 2;
  const double round = w / 2 - h;  // corner radius of a fully round side
  double d;
  switch (c) {
    case 'A':
      d = Min2(Ring(p, {l, t}, {r, H + w}, h, {round, round, 0, 0}),
               Stroke(p, {l, 0.58 * H}, {r, 0.58 * H}, h));
      break;
    case 'D':
      d = Ring(p, {l, t}, {r, b}, h, {0, round, 0, round});
      break;
    case 'E':
      d = Min2(Min2(Stroke(p, {l, t}, {l, b}, h), Stroke(p, {l, t}, {r, t}, h)),
               Min2(Stroke(p, {l, mid}, {r - 0.12 * w, mid}, h), Stroke(p, {l, b}, {r, b}, h)));
      break;
    case 'L':
      d = Min2(Stroke(p, {l, t}, {l, b}, h), Stroke(p, {l, b}, {r, b}, h));
      break;
    case 'M': {
      const V2 dip{w / 2, 0.62 * H};
      d = Min2(Min2(Stroke(p, {l, t}, {l, b}, h), Stroke(p, {r, t}, {r, b}, h)),
               Min2(Stroke(p, {l, t}, dip, h), Stroke(p, {r, t}, dip, h)));
      break;
    }
    case 'O':
      d = Ring(p, {l, t}, {r, b}, h, {round, round, round, round});
      break;
    case 'R': {
      const double bowl = 0.56 * H;
      d = Min2(
          Min2(Stroke(p, {l, t}, {l, b}, h), Ring(p, {l, t}, {r, bowl}, h, {0, round, 0, round})),
          Stroke(p, {w / 2, bowl}, {r, b}, h));
      break;
    }
    case 'V':
      d = Min2(Stroke(p, {l, 0}, {w / 2, H}, h * 1.1), Stroke(p, {r, 0}, {w / 2, H}, h * 1.1));
      break;
    default: {
      const GlyphDesign& g = *GlyphForChar(c);
      const double cw = w / g.columns, ch = H / kDesignRows;
      d = 1e9;
      for (int row = 0; row < kDesignRows; ++row)
        for (int col = 0; col < g.columns; ++col)
          if (g.Set(col, row))
            d = Min2(d, Box(p, {(col + 0.5) * cw, (row + 0.5) * ch}, {cw / 2, ch / 2}));
    }
  }
  // Strokes that run past the cap line or the baseline are cut flat there.
  return Max2(d, Abs1(p.y - H / 2) - H / 2);
}

struct Placed {
  unsigned char c;
  double x, w;
};

class Layout {
 public:
  Layout(std::string_view text, const LogoStyle& s) : style_(s) {
    double x = 0;
    for (unsigned char c : text) {
      double w = LetterWidth(c, s.cap_height) * s.widen;
      if (c != ' ') placed_.push_back({c, x, w});
      x += w + s.gap;
    }
    const double total = (x > 0 ? x - s.gap : 0) + s.slant * s.cap_height;
    left_ = (s.width - total) / 2;
    top_ = (s.height - s.cap_height) / 2;
  }

  double Top() const { return top_; }

  // Signed distance from picture point p to the nearest letter, in pixels.
  double Distance(V2 p) const {
    const double v = p.y - top_;
    const double u = p.x - left_ - style_.slant * (style_.cap_height - v);  // undo the lean
    double d = 1e9;
    for (const Placed& l : placed_) {
      if (u < l.x - 8 * style_.outline || u > l.x + l.w + 8 * style_.outline) continue;
      d = Min2(d, Letter(l.c, {u - l.x, v}, l.w, style_.cap_height, style_.stroke));
    }
    return d;
  }

  // Unit vector pointing away from the letters.
  V2 Outward(V2 p) const {
    const double e = 0.05;
    double gx = Distance({p.x + e, p.y}) - Distance({p.x - e, p.y});
    double gy = Distance({p.x, p.y + e}) - Distance({p.x, p.y - e});
    double len = Length(gx, gy);
    if (len < 1e-9) return {0, -1};
    return {gx / len, gy / len};
  }

 private:
  const LogoStyle& style_;
  std::vector<Placed> placed_;
  double left_ = 0, top_ = 0;
};

constexpr double kHorizon = 0.57;  // the middle of the dark band below

// What polished metal reflects at height t of the letters (0 cap line, 1 baseline): a bright
// sky fading down to a dark horizon line a little below the middle, then the ground brightening
// again toward the viewer.
double Environment(double t) {
  if (t < 0.52) return 1.0 - 0.5 * dm::Smoothstep(-0.15, 0.52, t);
  if (t < 0.62) return 0.0;
  return 0.05 + 0.6 * dm::Smoothstep(0.62, 1.15, t);
}

// The chrome face at p, `inside` pixels in from its edge; *sky tells whether it reflects what
// lies above the horizon line.
double Chrome(const Layout& layout, const LogoStyle& s, V2 p, double inside, bool* sky) {
  // A rounded bevel: the surface leans outward near the edge, flat beyond s.bevel.
  const double k = inside < s.bevel ? 2.0 * (1.0 - inside / s.bevel) * 0.9 : 0.0;
  const V2 g = layout.Outward(p);
  double nx = g.x * k, ny = g.y * k, nz = 1.0;
  const double n = Length(Length(nx, ny), nz);
  nx /= n, ny /= n, nz /= n;
  // Light from above and in front; y grows downward.
  const double lx = 0.0, ly = -0.61, lz = 0.79;
  const double rx = 2 * nz * nx, ry = 2 * nz * ny, rz = 2 * nz * nz - 1;  // the view reflected
  const double t = (p.y - layout.Top()) / s.cap_height + 0.9 * ry;
  *sky = t < kHorizon;
  const double diffuse = Max2(0.0, nx * lx + ny * ly + nz * lz);
  const double facing = Max2(0.0, rx * lx + ry * ly + rz * lz);
  const double specular = dm::Pow(facing + 1e-12, 30.0);
  return dm::Clamp01(0.82 * Environment(t) + 0.18 * diffuse + 0.6 * specular);
}

// The outline as a round tube: its outer half faces away from the letters, its inner half
// toward them, and the halves that face up catch the light; a dark seam runs along the face.
double Rim(const Layout& layout, const LogoStyle& s, V2 p, double outside) {
  const V2 g = layout.Outward(p);
  const double across = 2.0 * outside / s.outline - 1.0;  // -1 at the face, 1 at the outer edge
  const double lit = dm::Clamp01(0.5 - 0.5 * across * g.y + 0.15 * (1.0 - across * across));
  return lit * dm::Smoothstep(0.15, 0.45, outside / s.outline);  // a dark seam against the face
}

}  // namespace

LogoImage RenderChromeLogo(std::string_view text, const LogoStyle& style) {
  const Layout layout(text, style);
  LogoImage image(style.width, style.height);
  const int n = style.supersample;
  for (int y = 0; y < style.height; ++y) {
    for (int x = 0; x < style.width; ++x) {
      int faces = 0, rims = 0, skies = 0;
      double shade = 0, rim_shade = 0;
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          const V2 p{x + (sx + 0.5) / n, y + (sy + 0.5) / n};
          const double d = layout.Distance(p);
          if (d < 0) {
            ++faces;
            bool sky = false;
            shade += Chrome(layout, style, p, -d, &sky);
            skies += sky;
          } else if (d < style.outline) {
            ++rims;
            rim_shade += Rim(layout, style, p, d);
          }
        }
      }
      LogoPixel& px = image.At(x, y);
      px.face = static_cast<double>(faces) / (n * n);
      px.rim = static_cast<double>(rims) / (n * n);
      px.shade = faces ? shade / faces : 0.0;
      px.rim_shade = rims ? rim_shade / rims : 0.0;
      px.sky = faces ? static_cast<double>(skies) / faces : 0.0;
    }
  }
  return image;
}

}  // namespace forge
