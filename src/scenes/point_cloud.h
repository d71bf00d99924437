// The point-cloud projector and the three-axis rotation that every 3-D scene
// shares. Integer fixed point: table values are scaled by 256 and each sum of two
// products is divided by 256 again, truncating toward zero.
#pragma once

#include <array>
#include <cstdint>

namespace show {

struct Rotated {
  int16_t x3, y3, z2;  // z2 is the depth
};

// A projected point on the screen.
struct ScreenCorner {
  int16_t x = 0, y = 0;
};

struct AngleTriple {
  uint8_t A = 0, B = 0, C = 0;
};

constexpr uint8_t kCloudColor = 200;

struct ProjectedPointArrays {
  std::array<int32_t, 256> X{}, Y{};
};

extern ProjectedPointArrays& ProjectedPoints;

// (p*q + r*s) / 256 truncated toward zero.
int16_t ScaledSum(int p, int q, int r, int s);

// About the X axis by A, the Y axis by B, the Z axis by C.
Rotated RotatePoint(int16_t x, int16_t y, int16_t z, uint8_t a, uint8_t b, uint8_t c);
void ProjectPointCloud(uint8_t a, uint8_t b, uint8_t c);
// Writes kCloudColor at every projected point in columns 0..319 and rows top..199.
void PlotPointCloud(int32_t top);
// PointCloud: 256 points, each coordinate -90..89 from the run's generator.
void FillPointCloud();

// Adds a step to an angle; above 255 it has 256 taken off.
constexpr uint8_t StepAngle(uint8_t angle, int step) { return static_cast<uint8_t>((angle + step) % 256); }

}  // namespace show
