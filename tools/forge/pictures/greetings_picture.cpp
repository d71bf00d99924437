// The greetings picture: a height field as much as a picture. The scene shows a 60x60 window of it
// that wanders over the whole picture on a turning floor, lifting every texel (index - 255) / 6
// rows and colouring it with its palette, 32..255 a magenta ramp from dark to bright. So index 255
// lies flat and brightest, and every six indices less stand one row higher and a little darker.
//
// The picture is modelled in rows of lift: long low hills at mid height, two valleys winding
// through them down to a glowing bottom, and on them tiered round cakes, stepped square pyramids,
// crosses and ring walls round crater lakes, with the group's name in bevelled letters along the
// bottom. The relief draws every texel as a block four rows high, so a step of up to three rows
// between neighbouring texels is covered and a steeper one leaves a gap in the floor: heights come
// in terraces of three rows, and every slope is at most kSteepest, so each terrace is at least
// two texels deep even where the floor is seen most foreshortened. Edges are smoothed by
// supersampling, so no texel stands alone. Indices stay within 33..255, clear of the font's 0..31.
#include <vector>

#include "chunks.h"
#include "common/picture.h"
#include "common/rng.h"
#include "pictures/lettering.h"

namespace forge {
namespace {

constexpr int kW = 320, kH = 200;
constexpr int kSamples = 4;        // per pixel and axis
constexpr double kMaxLift = 37.0;  // index 33, the darkest of the ramp
constexpr double kGround = 12.0;   // rows: the plain's level, index 183
// Rows a pixel: one screen row of the floor passes up to about two texels of its window.
constexpr double kSteepest = 0.8;

constexpr double kTerraceRows = 3.0;
double Terrace(double rows) { return kTerraceRows * dm::Floor(rows / kTerraceRows); }

double Sq(double v) { return v * v; }
double Dist(double x, double y, double cx, double cy) { return dm::Sqrt(Sq(x - cx) + Sq(y - cy)); }
double Max2(double a, double b) { return a > b ? a : b; }
double Min2(double a, double b) { return a < b ? a : b; }
double Abs1(double v) { return v < 0 ? -v : v; }

// Smooth value noise on a lattice of the given spacing, in [-1, 1].
class ValueNoise {
 public:
  ValueNoise(std::uint32_t seed, int spacing) : spacing_(spacing) {
    Rng rng(seed);
    cols_ = kW / spacing + 2;
    rows_ = kH / spacing + 2;
    lattice_.resize(static_cast<std::size_t>(cols_) * rows_);
    for (double& v : lattice_) v = rng.Bipolar();
  }
  double At(double x, double y) const {
    double gx = x / spacing_, gy = y / spacing_;
    int ix = static_cast<int>(dm::Floor(gx)), iy = static_cast<int>(dm::Floor(gy));
    double fx = dm::Smoothstep(0, 1, gx - ix), fy = dm::Smoothstep(0, 1, gy - iy);
    double a = Node(ix, iy), b = Node(ix + 1, iy), c = Node(ix, iy + 1), d = Node(ix + 1, iy + 1);
    return dm::Lerp(dm::Lerp(a, b, fx), dm::Lerp(c, d, fx), fy);
  }

 private:
  double Node(int ix, int iy) const {
    ix = ix < 0 ? 0 : (ix >= cols_ ? cols_ - 1 : ix);
    iy = iy < 0 ? 0 : (iy >= rows_ ? rows_ - 1 : iy);
    return lattice_[static_cast<std::size_t>(iy) * cols_ + ix];
  }
  int spacing_, cols_ = 0, rows_ = 0;
  std::vector<double> lattice_;
};

// Distance from a point, (dx, dy) from a centre, to an axis-aligned rectangle about that centre.
double OutsideRect(double dx, double dy, double half_w, double half_h) {
  double ox = Max2(dx - half_w, 0.0), oy = Max2(dy - half_h, 0.0);
  return dm::Sqrt(ox * ox + oy * oy);
}

// Rises at the steepest slope from 0 at distance 0 to `rows` and stays there.
double Flank(double distance, double rows) { return Min2(Max2(distance, 0.0) * kSteepest, rows); }

enum class Kind { kRoundCake, kSquareCake, kRingWall, kCross };

struct Feature {
  Kind kind;
  double cx, cy;
  double size;    // cakes: outer radius or half side; ring walls: radius; crosses: half length
  double height;  // rows above the ground at the top
  double width;   // ring walls and crosses: half width
};

// Raised shapes, laid out in two rows so that a 60x60 window above the name holds one to three of
// them; the ring walls hold lakes.
constexpr Feature kFeatures[] = {
    {Kind::kRoundCake, 32, 34, 24, 18, 0},    {Kind::kRingWall, 96, 32, 22, 12, 9},
    {Kind::kSquareCake, 156, 36, 22, 18, 0},  {Kind::kCross, 214, 32, 22, 12, 8},
    {Kind::kRoundCake, 268, 38, 20, 15, 0},   {Kind::kSquareCake, 308, 24, 14, 12, 0},
    {Kind::kRingWall, 44, 98, 28, 15, 10},    {Kind::kCross, 108, 92, 18, 9, 7},
    {Kind::kSquareCake, 166, 98, 24, 21, 0},  {Kind::kRoundCake, 226, 92, 20, 18, 0},
    {Kind::kRingWall, 286, 100, 24, 12, 9},
};

// The distance from the shape's outline at the ground, negative inside it.
double OutlineDistance(const Feature& f, double x, double y) {
  const double dx = Abs1(x - f.cx), dy = Abs1(y - f.cy);
  switch (f.kind) {
    case Kind::kRoundCake:
      return Dist(x, y, f.cx, f.cy) - f.size;
    case Kind::kSquareCake:
      return Max2(dx, dy) - f.size;
    case Kind::kRingWall:
      return Abs1(Dist(x, y, f.cx, f.cy) - f.size) - f.width;
    case Kind::kCross: {
      double arm_x = OutsideRect(dx, dy, f.size, f.width), arm_y = OutsideRect(dx, dy, f.width, f.size);
      return Min2(arm_x, arm_y) > 0 ? Min2(arm_x, arm_y) : -Min2(f.width - Min2(dx, dy), f.size - Max2(dx, dy));
    }
  }
  return 0;
}

// Rows above the ground inside the shape's outline, rising from it at the steepest slope; -1 outside.
double Raised(const Feature& f, double x, double y) {
  const double d = OutlineDistance(f, x, y);
  return d < 0 ? Flank(-d, f.height) : -1.0;
}

// The lake inside a ring wall: rows below the ground, deepening at the steepest slope from its shore.
double LakeDepth(const Feature& f, double x, double y, double ground) {
  if (f.kind != Kind::kRingWall) return 0.0;
  return Flank(f.size - f.width - 1.0 - Dist(x, y, f.cx, f.cy), ground);
}

struct Landscape {
  ValueNoise hills{0x6E3A1D05u, 71};
  Lettering name{"VELDORAM", 6, 6};

  static constexpr int kNameLeft = 22, kNameTop = 150;

  // How far a point lies outside the group's name and its margin.
  double FromName(double x, double y) const {
    return OutsideRect(Abs1(x - (kNameLeft + name.Width() / 2.0)), Abs1(y - (kNameTop + name.Height() / 2.0)),
                        name.Width() / 2.0 + 3, name.Height() / 2.0 + 3);
  }

  // Long low hills, a third of a row a pixel at the steepest, that level out to the plain over the
  // 24 pixels round the name.
  double Ground(double x, double y) const {
    return kGround + 8.0 * hills.At(x, y) * dm::Clamp01(FromName(x, y) / 24.0);
  }

  // Distance to a river that winds along y = mid + amp * sin(x / wavelength + phase), from the
  // vertical distance and the slope of the curve there.
  static double FromRiver(double x, double y, double mid, double amp, double wavelength, double phase) {
    double a = x / wavelength + phase;
    double slope = amp / wavelength * dm::Cos(a);
    return Abs1(y - mid - amp * dm::Sin(a)) / dm::Sqrt(1.0 + slope * slope);
  }

  // The level of two valleys winding through the land: a glowing bottom six pixels wide at 0,
  // and banks rising from it at the steepest slope.
  static double ValleyLevel(double x, double y) {
    double d = Min2(FromRiver(x, y, 122, 16, 23, 0.6), FromRiver(y, x, 252, 12, 19, 2.1));
    return Flank(d - 3.0, kMaxLift);
  }

  bool InName(double x, double y) const {
    return name.Covers(static_cast<int>(dm::Floor(x)) - kNameLeft, static_cast<int>(dm::Floor(y)) - kNameTop);
  }

  // The group's name on the level plain: strokes six pixels wide, two terraces high with a bevel
  // of one terrace two pixels wide along their edges; -1 elsewhere.
  double Letters(double x, double y) const {
    if (!InName(x, y)) return -1.0;
    constexpr double kBevel = 2.2;
    for (double dy = -kBevel; dy <= kBevel; dy += kBevel) {
      for (double dx = -kBevel; dx <= kBevel; dx += kBevel) {
        if (!InName(x + dx, y + dy)) return kGround + kTerraceRows;
      }
    }
    return kGround + 2 * kTerraceRows;
  }

  double Lift(double x, double y) const {
    const double land = Ground(x, y);
    // The valleys keep three pixels clear of every shape and of the name, and rise from there at
    // the steepest slope.
    const double name_distance = FromName(x, y);
    double clear = name_distance;
    for (const Feature& f : kFeatures) clear = Min2(clear, OutlineDistance(f, x, y));
    // Whichever lies lower wins, a valley or a lake, so where they meet nothing is steeper.
    double down = Min2(Max2(land - ValleyLevel(x, y), 0.0), Flank(clear - 3.0, kMaxLift));
    for (const Feature& f : kFeatures) down = Max2(down, LakeDepth(f, x, y, land));
    double h = land - down;
    for (const Feature& f : kFeatures) {
      if (double r = Raised(f, x, y); r >= 0) h = Max2(h, land + r);
    }
    return Min2(Max2(Max2(h, Letters(x, y)), 0.0), kMaxLift);
  }
};

}  // namespace

Bytes GreetingsPicture() {
  const Landscape land;
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double sum = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          sum += Terrace(land.Lift(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples));
        }
      }
      double rows = sum / (kSamples * kSamples);
      int index = 255 - static_cast<int>(dm::Floor(6.0 * rows + 0.5));
      pic.At(x, y) = static_cast<std::uint8_t>(index);
    }
  }
  return pic.ToBytes();
}

}  // namespace forge
