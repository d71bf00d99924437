#include "scenes/plane.h"

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "data/chunks.h"
#include "gfx/screen.h"
#include "pc/clock.h"
#include "scenes/scenes.h"

namespace show {
namespace {

constexpr int16_t kPlaneScale = 200;
constexpr int16_t kGridCentreX = 79, kGridCentreY = 49;
constexpr int kGridColumns = 160, kGridRows = 100;

// One edge sampled at 100 points in 8.8 fixed point. The steps truncate toward
// zero, so the last point can stop one short of the far corner.
void SampleEdge(ScreenCorner from, ScreenCorner to, std::array<uint16_t, 100>& xs, std::array<uint16_t, 100>& ys) {
  const int32_t step_x = (static_cast<int32_t>(to.x - from.x) * 256) / (kGridRows - 1);
  const int32_t step_y = (static_cast<int32_t>(to.y - from.y) * 256) / (kGridRows - 1);
  int32_t ax = static_cast<int32_t>(from.x) * 256, ay = static_cast<int32_t>(from.y) * 256;
  for (int j = 0; j < kGridRows; ++j) {
    xs[j] = static_cast<uint16_t>(ax >> 8);  // the integer part, kept to 16 bits
    ys[j] = static_cast<uint16_t>(ay >> 8);
    ax += step_x;
    ay += step_y;
  }
}

}  // namespace

void ProjectPlaneCorners() {
  const AngleTriple a = plane.PlaneAngles;
  for (int k = 0; k < 4; ++k) {
    const PlanePoint& c = plane.PlaneCorners[k];
    const Rotated r = RotatePoint(c.x, c.y, c.z, a.A, a.B, a.C);
    // 16-bit products and sums; the division truncates toward zero. d stays in
    // 58..174 for this scene's distances and attitudes, so it needs no guard.
    const int16_t d = static_cast<int16_t>(r.z2 + plane.PlaneDistance);
    const int16_t px = static_cast<int16_t>(r.x3 * kPlaneScale);
    const int16_t py = static_cast<int16_t>(r.y3 * kPlaneScale);
    plane.PlaneScreenCorners[k].x = static_cast<int16_t>(px / d + kGridCentreX);
    plane.PlaneScreenCorners[k].y = static_cast<int16_t>(py / d + kGridCentreY);
  }
}

void MapQuadTexture(pc::Block texture, uint16_t stride, const QuadCorners& corners) {
  SampleEdge(corners[0], corners[2], plane.LeftEdgeX, plane.LeftEdgeY);
  SampleEdge(corners[1], corners[3], plane.RightEdgeX, plane.RightEdgeY);
  pc::Block screen = demo.ScreenBuffer;
  for (int j = 0; j < kGridRows; ++j) {
    const uint16_t lx = plane.LeftEdgeX[j], ly = plane.LeftEdgeY[j];
    const uint16_t rx = plane.RightEdgeX[j], ry = plane.RightEdgeY[j];
    const int32_t dx = ((static_cast<int32_t>(rx) - lx) * 256) / (kGridColumns - 1);
    const int32_t dy = ((static_cast<int32_t>(ry) - ly) * 256) / (kGridColumns - 1);
    int32_t px = static_cast<int32_t>(lx) * 256, py = static_cast<int32_t>(ly) * 256;
    uint16_t out = static_cast<uint16_t>(640 * j);
    for (int i = 0; i < kGridColumns; ++i) {
      const uint16_t u = static_cast<uint16_t>(px >> 8), v = static_cast<uint16_t>(py >> 8);
      uint16_t a = static_cast<uint16_t>(u + stride * v);  // modulo 65536
      if (a > 31999) a = static_cast<uint16_t>(a - 32000);
      const uint8_t texel = texture[a];
      const uint16_t pair = static_cast<uint16_t>(texel | texel << 8);
      screen.SetWord(out, pair);
      screen.SetWord(static_cast<uint16_t>(out + 320), pair);
      out = static_cast<uint16_t>(out + 2);
      px += dx;
      py += dy;
    }
  }
}

void FillTile(uint16_t offset, uint16_t width, uint16_t height, uint8_t colour) {
  for (uint16_t row = 0; row < height; ++row) {
    demo.ScreenBuffer.Fill(offset, colour, width);
    offset = static_cast<uint16_t>(offset + 320);
  }
}

void DrawRevealOrder() {
  plane.RevealOrder.fill(kEmptySlot);
  for (int t = 0; t < 16; ++t) {
    uint32_t r;
    do {
      r = pc::Random(16);
    } while (plane.RevealOrder[r] != kEmptySlot);
    plane.RevealOrder[r] = plane.TileOrigin[t];
  }
}

void SetUpPlane() {
  plane.PlaneAngles = AngleTriple{};
  plane.PlaneDistance = 60;
  plane.PlaneDistanceStep = -2;
  plane.PlaneFrame = 0;
  // A width of 40 and a height of 25, each negated and halved toward zero: the
  // rectangle is 40 wide and 24 high.
  const int16_t left = -40 / 2, top = -25 / 2;
  plane.PlaneCorners = {PlanePoint{left, top, 0}, PlanePoint{static_cast<int16_t>(-left), top, 0},
                        PlanePoint{left, static_cast<int16_t>(-top), 0},
                        PlanePoint{static_cast<int16_t>(-left), static_cast<int16_t>(-top), 0}};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) plane.TileOrigin[4 * j + i] = static_cast<uint16_t>(80 * i + 16000 * j);
  }
  DrawRevealOrder();
  LoadChunk(kPlaneTexture, demo.WorkBufferA);
}

void DrawPlaneFrame() {
  ProjectPlaneCorners();
  MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, plane.PlaneScreenCorners);
  // The rectangle turns only while it is far away.
  if (plane.PlaneDistance > 90) {
    AngleTriple& a = plane.PlaneAngles;
    a = AngleTriple{StepAngle(a.A, 2), StepAngle(a.B, 3), StepAngle(a.C, 2)};
  }
  plane.PlaneDistance = static_cast<int16_t>(plane.PlaneDistance + plane.PlaneDistanceStep);
  // The lower bound is tested with the sign of the step, the upper one alone.
  if ((plane.PlaneDistance < 80 && plane.PlaneDistanceStep < 0) || plane.PlaneDistance > 150) {
    plane.PlaneDistanceStep = static_cast<int8_t>(-plane.PlaneDistanceStep);
  }
  ++plane.PlaneFrame;
  if (plane.PlaneFrame >= kFirstRevealFrame) {
    for (int i = 0; i <= plane.PlaneFrame - kFirstRevealFrame; ++i) {
      FillTile(plane.RevealOrder[i], kTileWidth, kTileHeight, kRevealColor);
    }
  }
}

void RunPlane() {
  SetUpPlane();
  while (plane.PlaneFrame != kPlaneFrames) {
    DrawPlaneFrame();
    PresentFrame();  // no ClearFrame: the mapping rewrites every pixel
    EscTest();
    SyncFrame();
  }
}

}  // namespace show
