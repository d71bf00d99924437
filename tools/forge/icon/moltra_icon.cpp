// The desktop icon: a turning cloud of points over a night horizon with a grid
// floor, in the show's colours, as RGBA PNGs of the sizes a desktop's icon theme
// asks for. Usage: forge_icon FOLDER N... writes FOLDER/NxN/apps/moltra.png;
// forge_icon --source FILE N writes the NxN pixels as a C++ source, the window's icon.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

struct Point3 {
  double x, y, z;
};

constexpr int kPointCount = 90;
constexpr double kSphereRadius = 0.25;
constexpr double kSphereX = 0.5, kSphereY = 0.38;
constexpr double kHorizon = 0.64;
constexpr double kCornerRadius = 0.2, kMargin = 0.03;

Rgba Mix(const Rgba& a, const Rgba& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Points spread evenly on a sphere (a Fibonacci lattice), turned to show depth.
std::vector<Point3> CloudPoints() {
  std::vector<Point3> points;
  const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
  const double yaw = 0.5, pitch = 0.35;
  for (int i = 0; i < kPointCount; ++i) {
    double y = 1 - 2 * (i + 0.5) / kPointCount;
    double ring = std::sqrt(1 - y * y);
    double x = std::cos(golden * i) * ring, z = std::sin(golden * i) * ring;
    double x1 = x * std::cos(yaw) + z * std::sin(yaw), z1 = -x * std::sin(yaw) + z * std::cos(yaw);
    double y2 = y * std::cos(pitch) - z1 * std::sin(pitch), z2 = y * std::sin(pitch) + z1 * std::cos(pitch);
    points.push_back({x1, y2, z2});
  }
  // Far points first, so near ones are drawn over them.
  std::sort(points.begin(), points.end(), [](const Point3& a, const Point3& b) { return a.z > b.z; });
  return points;
}

bool InsideRoundedSquare(double u, double v) {
  double lo = kMargin + kCornerRadius, hi = 1 - kMargin - kCornerRadius;
  double dx = std::max({lo - u, 0.0, u - hi}), dy = std::max({lo - v, 0.0, v - hi});
  return u >= kMargin && u <= 1 - kMargin && v >= kMargin && v <= 1 - kMargin &&
         dx * dx + dy * dy <= kCornerRadius * kCornerRadius;
}

Rgba Sky(double v) {
  const Rgba top{0.03, 0.02, 0.14, 1}, low{0.30, 0.06, 0.38, 1};
  Rgba sky = Mix(top, low, std::pow(v / kHorizon, 1.6));
  double glow = std::exp(-std::pow((kHorizon - v) / 0.05, 2));  // the horizon's haze
  return Mix(sky, Rgba{0.95, 0.35, 0.65, 1}, 0.6 * glow);
}

// The floor: lines running to a vanishing point on the horizon, and cross lines
// closer together with distance.
Rgba Floor(double u, double v) {
  double depth = (v - kHorizon) / (1 - kHorizon);  // 0 at the horizon, 1 at the bottom
  Rgba ground = Mix(Rgba{0.18, 0.02, 0.16, 1}, Rgba{0.05, 0.01, 0.08, 1}, depth);
  double z = 1 / std::max(depth, 1e-3);
  double across = (u - 0.5) * z * 4, along = z * 1.5;
  double line_width = 0.05 * z;
  double du = std::abs(across - std::round(across)), dv = std::abs(along - std::round(along));
  double line = std::max(du < line_width ? 1.0 : 0.0, dv < line_width * 0.8 ? 1.0 : 0.0);
  double fade = std::min(1.0, depth * 3);
  return Mix(ground, Rgba{1.0, 0.45, 0.2, 1}, line * fade * 0.8);
}

Rgba Shade(double u, double v, const std::vector<Point3>& cloud) {
  if (!InsideRoundedSquare(u, v)) return {};
  Rgba c = v < kHorizon ? Sky(v) : Floor(u, v);
  for (const Point3& p : cloud) {
    double scale = 1 / (1 + 0.35 * p.z);  // nearer points larger
    double px = kSphereX + p.x * kSphereRadius * scale, py = kSphereY - p.y * kSphereRadius * scale;
    double radius = 0.016 * scale;
    double d = std::hypot(u - px, v - py);
    if (d > radius) continue;
    double near = (1 - p.z) / 2;  // 1 in front
    Rgba dot = Mix(Rgba{0.55, 0.25, 0.85, 1}, Rgba{1.0, 0.82, 0.4, 1}, near);
    dot = Mix(dot, Rgba{1, 1, 0.92, 1}, std::max(0.0, 1 - d / (radius * 0.5)) * near);  // a bright core
    c = dot;
  }
  return c;
}

bool WritePng(const std::string& path, int size, const std::vector<unsigned char>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * size * 4);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

// Each pixel the mean of 5 x 5 samples, so edges and points are smooth at every size.
std::vector<unsigned char> Render(int size, const std::vector<Point3>& cloud) {
  constexpr int kSamples = 5;
  std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba sum;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Rgba s = Shade((x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size, cloud);
          sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
        }
      }
      unsigned char* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      double alpha = sum.a / (kSamples * kSamples);
      const double colour[3] = {sum.r, sum.g, sum.b};
      for (int i = 0; i < 3; ++i) {
        double value = sum.a > 0 ? colour[i] / sum.a : 0;  // colour not premultiplied in a PNG
        out[i] = static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
      }
      out[3] = static_cast<unsigned char>(std::lround(alpha * 255));
    }
  }
  return rgba;
}

}  // namespace

// The pixels as the definitions window_icon.h declares.
bool WriteSource(const std::string& path, int size, const std::vector<unsigned char>& rgba) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "// Written by forge_icon: the desktop icon, %dx%d RGBA, for the window.\n", size, size);
  std::fprintf(f, "#include \"host/sdl/window_icon.h\"\n\nconst int kWindowIconSize = %d;\n", size);
  std::fprintf(f, "const unsigned char kWindowIconRgba[] = {");
  for (size_t i = 0; i < rgba.size(); ++i) std::fprintf(f, "%s%u,", i % 16 ? "" : "\n", rgba[i]);
  std::fprintf(f, "\n};\n");
  return std::fclose(f) == 0;
}

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[1]) == "--source" && argc != 4)) {
    std::fprintf(stderr, "usage: forge_icon FOLDER SIZE... | forge_icon --source FILE SIZE\n");
    return 64;
  }
  const std::vector<Point3> cloud = CloudPoints();
  if (std::string(argv[1]) == "--source") {
    const int size = std::atoi(argv[3]);
    if (size < 16 || size > 256 || !WriteSource(argv[2], size, Render(size, cloud))) {
      std::fprintf(stderr, "forge_icon: cannot write %s at size '%s'\n", argv[2], argv[3]);
      return 1;
    }
    return 0;
  }
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "forge_icon: '%s' is not a size from 16 to 1024\n", argv[i]);
      return 64;
    }
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / "moltra.png").string();
    if (!WritePng(path, size, Render(size, cloud))) {
      std::fprintf(stderr, "forge_icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
