/*
 * Turns the scenes' live buffers into annotated pictures through a table of draw functions. An
 * entry typically copies a block of bytes into the picture, and some then add lines marking the
 * camera, window or corners in use. Because scenes reuse the same work buffers, a picture matches
 * its name only while its own scene is running. Lines are appended after those already counted, so
 * a picture should arrive with line_count at 0.
 */
#include "scenes/workings.h"

#include <algorithm>

#include "base/demo_state.h"
#include "scenes/finale.h"
#include "scenes/greetings.h"
#include "scenes/plane.h"
#include "scenes/voxel.h"
#include "scenes/warp.h"
#include "scenes/zoom.h"

namespace show {
namespace {

// width x height bytes of a block from offset, rows stride apart; all zero while
// the block is not held.
void CopyBlock(WorkingsPicture* p, const pc::Block& block, int width, int height, int stride = -1,
               uint16_t offset = 0, WorkingsColours colours = WorkingsColours::kDac) {
  p->width = width;
  p->height = height;
  p->colours = colours;
  if (stride < 0) stride = width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The picture holds 65536 bytes, so width x height may not exceed that; 256 x 256 fills it
      // exactly. The source index wraps at 65536.
      p->pixels[y * width + x] = block.Valid() ? block[static_cast<uint16_t>(offset + y * stride + x)] : 0;
    }
  }
}

void AddLine(WorkingsPicture* p, int x0, int y0, int x1, int y1) {
  // Lines past the eighth are dropped, which keeps the write inside the array.
  if (p->line_count >= kMaxWorkingsLines) return;
  p->lines[p->line_count++] = WorkingsLine{static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                          static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
}

// The right and bottom lines lie at x + width and y + height, one pixel beyond the last one
// enclosed.
void AddBox(WorkingsPicture* p, int x, int y, int width, int height) {
  AddLine(p, x, y, x + width, y);
  AddLine(p, x + width, y, x + width, y + height);
  AddLine(p, x + width, y + height, x, y + height);
  AddLine(p, x, y + height, x, y);
}

// The voxel's camera and the wedge of the map it draws: depth rows 0..55 ahead,
// each as wide either side as it is deep (map x grows right, z down the picture).
void AddVoxelView(WorkingsPicture* p) {
  // The low byte places the camera on the 256-wide picture: x 267 becomes 11. The wedge is not
  // clipped here, so its left corner is then at -44.
  const int x = static_cast<uint8_t>(voxel.CameraX), z = static_cast<uint8_t>(voxel.CameraZ);
  constexpr int kDepth = 55;
  AddLine(p, x, z, x - kDepth, z + kDepth);
  AddLine(p, x, z, x + kDepth, z + kDepth);
  AddLine(p, x - kDepth, z + kDepth, x + kDepth, z + kDepth);
}

constexpr SceneWorking kWorkings[] = {
    {"plane", "texture, and the part in view",
     [](WorkingsPicture* p) {
       CopyBlock(p, demo.WorkBufferA, 160, 100, kPlaneTextureStride);
       const QuadCorners& c = plane.PlaneScreenCorners;
       for (auto [a, b] : {std::pair{0, 1}, {1, 3}, {3, 2}, {2, 0}}) AddLine(p, c[a].x, c[a].y, c[b].x, c[b].y);
     }},
    {"zoom", "feedback buffer, and the window blown up",
     [](WorkingsPicture* p) {
       CopyBlock(p, demo.ScreenBuffer, 320, 200);
       AddBox(p, kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight);
     }},
    {"greetings", "floor texture (the relief)",
     [](WorkingsPicture* p) { CopyBlock(p, demo.WorkBufferA, kFloorTextureSize, kFloorTextureSize); }},
    {"greetings", "picture, and the window on it",
     [](WorkingsPicture* p) {
       CopyBlock(p, demo.WorkBufferB, 320, 200);
       AddBox(p, greetings.WindowX, greetings.WindowY, kFloorTextureSize, kFloorTextureSize);
     }},
    {"voxel", "height map, the camera and its view",
     [](WorkingsPicture* p) {
       CopyBlock(p, demo.WorkBufferA, 256, 256, 256, 0, WorkingsColours::kGrey);
       AddVoxelView(p);
     }},
    {"voxel", "colour map, the camera and its view",
     [](WorkingsPicture* p) {
       CopyBlock(p, demo.WorkBufferA, 256, 256);
       // RenderLandscape halves the raw height for its colour, so height 200 shows as palette
       // entry 100.
       for (int i = 0; i < 256 * 256; ++i) p->pixels[i] = static_cast<uint8_t>(p->pixels[i] / 2);  // as drawn
       AddVoxelView(p);
     }},
    {"warp", "lookup table: texture row",
     [](WorkingsPicture* p) { CopyBlock(p, warp.WarpTableHigh, 320, 200, 320, 0, WorkingsColours::kGrey); }},
    {"warp", "lookup table: texture column",
     [](WorkingsPicture* p) { CopyBlock(p, demo.ScreenBuffer, 320, 200, 320, 0, WorkingsColours::kGrey); }},
    {"warp", "texture, bent",
     [](WorkingsPicture* p) { CopyBlock(p, demo.WorkBufferB, 256, 250); }},
    {"finale", "particles in flight",
     [](WorkingsPicture* p) {
       p->width = 320;
       p->height = 200;
       p->colours = WorkingsColours::kDac;
       std::fill_n(p->pixels.begin(), 320 * 200, uint8_t{0});
       const ParticleArrays& a = finale.Particles;
       // Slot 0 is skipped, and the cap makes kMaxParticles the highest index read.
       for (int i = 1; i <= std::min<int>(finale.ParticleCount, kMaxParticles); ++i) {
         if (a.OriginY[i] == kDeadOriginY) continue;
         // Tested before indexing: row 200 would land at 64000, beyond the cleared area, and a
         // negative column on the row above.
         if (a.ScreenX[i] < 0 || a.ScreenX[i] >= 320 || a.ScreenY[i] < 0 || a.ScreenY[i] >= 200) continue;
         p->pixels[a.ScreenY[i] * 320 + a.ScreenX[i]] = static_cast<uint8_t>(a.Colour[i]);
       }
     }},
};

}  // namespace

std::span<const SceneWorking> SceneWorkings() { return kWorkings; }

}  // namespace show
