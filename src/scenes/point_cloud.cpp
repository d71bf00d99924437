#include "scenes/point_cloud.h"

#include "base/demo_state.h"
#include "pc/clock.h"

namespace show {

int16_t ScaledSum(int p, int q, int r, int s) {
  // Each sum is formed in 32 bits: a 16-bit sum wraps for points far from the
  // centre and puts them at a wrong place. C++ division truncates toward zero
  // (an arithmetic shift would not).
  int32_t sum = static_cast<int32_t>(p) * q + static_cast<int32_t>(r) * s;
  return static_cast<int16_t>(sum / 256);
}

Rotated RotatePoint(int16_t x, int16_t y, int16_t z, uint8_t a, uint8_t b, uint8_t c) {
  const int ca = demo.CosTable[a], sa = demo.SinTable[a];
  const int cb = demo.CosTable[b], sb = demo.SinTable[b];
  const int cc = demo.CosTable[c], sc = demo.SinTable[c];
  const int16_t y1 = ScaledSum(y, ca, z, sa);
  const int16_t z1 = ScaledSum(z, ca, -y, sa);
  const int16_t x2 = ScaledSum(x, cb, -z1, sb);
  const int16_t z2 = ScaledSum(x, sb, z1, cb);
  const int16_t x3 = ScaledSum(x2, cc, y1, sc);
  const int16_t y3 = ScaledSum(y1, cc, -x2, sc);
  return Rotated{x3, y3, z2};
}

void ProjectPointCloud(uint8_t a, uint8_t b, uint8_t c) {
  const PointCloudArrays& cloud = demo.PointCloud;
  for (int i = 0; i < 256; ++i) {
    Rotated r = RotatePoint(cloud.X[i], cloud.Y[i], cloud.Z[i], a, b, c);
    int16_t d = r.z2 == 0 ? int16_t{1} : r.z2;
    // The products fit in 16 bits (|x3|, |y3| <= 156); signed division truncates
    // toward zero, and the 16-bit result is kept sign-extended.
    int16_t sx = static_cast<int16_t>(static_cast<int16_t>(r.x3 * 200) / d + 159);
    int16_t sy = static_cast<int16_t>(static_cast<int16_t>(r.y3 * 200) / d + 99);
    ProjectedPoints.X[i] = sx;
    ProjectedPoints.Y[i] = sy;
  }
}

void FillPointCloud() {
  for (int i = 0; i < 256; ++i) {
    demo.PointCloud.X[i] = static_cast<int16_t>(static_cast<int>(pc::Random(180)) - 90);
    demo.PointCloud.Y[i] = static_cast<int16_t>(static_cast<int>(pc::Random(180)) - 90);
    demo.PointCloud.Z[i] = static_cast<int16_t>(static_cast<int>(pc::Random(180)) - 90);
  }
}

void PlotPointCloud(int32_t top) {
  for (int i = 0; i < 256; ++i) {
    int32_t x = ProjectedPoints.X[i], y = ProjectedPoints.Y[i];
    // Row 0 bounds the plot too, whatever top is: RowOffset has rows 0..199 only.
    if (x >= 0 && x <= 319 && y >= top && y >= 0 && y <= 199) {
      demo.ScreenBuffer[static_cast<uint16_t>(demo.RowOffset[y] + x)] = kCloudColor;
    }
  }
}

}  // namespace show
