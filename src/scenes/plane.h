// The rotating textured plane with its tile reveal. A 40x24 rectangle turns in 3-D
// and swings towards and away from the eye over the 160x100 PlaneTexture; the part
// of the texture under its projection is resampled onto a 160x100 grid and shown
// at 2x2 pixels a cell. The last 16 frames cover the screen tile by tile in index
// 200, in a random order.
#pragma once

#include <array>
#include <cstdint>

#include "pc/memory_block.h"
#include "scenes/point_cloud.h"

namespace show {

struct PlanePoint {
  int16_t x = 0, y = 0, z = 0;
};

using QuadCorners = std::array<ScreenCorner, 4>;  // top left, top right, bottom left, bottom right

constexpr int kPlaneFrames = 255;
constexpr int kFirstRevealFrame = 240;  // PlaneFrame after the frame that shows the first tile
constexpr uint16_t kEmptySlot = 64000;  // one past the last pixel: a RevealOrder entry not yet drawn
constexpr uint8_t kRevealColor = 200;
constexpr uint16_t kTileWidth = 80, kTileHeight = 50;
constexpr uint16_t kPlaneTextureStride = 160;

struct PlaneState {
  std::array<PlanePoint, 4> PlaneCorners{};
  AngleTriple PlaneAngles;
  int16_t PlaneDistance = 0;
  int8_t PlaneDistanceStep = 0;
  QuadCorners PlaneScreenCorners{};
  // The edges sampled at 100 points, rebuilt by every MapQuadTexture.
  std::array<uint16_t, 100> LeftEdgeX{}, LeftEdgeY{}, RightEdgeX{}, RightEdgeY{};
  std::array<uint16_t, 16> TileOrigin{};   // ScreenBuffer offsets of the 4x4 tiles, raster order
  std::array<uint16_t, 16> RevealOrder{};  // the same offsets in the order they are covered
  uint16_t PlaneFrame = 0;
};

extern PlaneState& plane;

// Set-up: the start values, TileOrigin, RevealOrder and the texture.
void SetUpPlane();
// Steps 1 to 5 of a frame: project, map, turn, swing, count and cover the tiles.
void DrawPlaneFrame();

void ProjectPlaneCorners();
// Rewrites all 64000 pixels of ScreenBuffer from the texture (texel (0, 0) at offset
// 0 of the block, stride bytes a row) seen through the quad.
void MapQuadTexture(pc::Block texture, uint16_t stride, const QuadCorners& corners);
// A width x height rectangle of ScreenBuffer from offset, rows 320 bytes apart.
void FillTile(uint16_t offset, uint16_t width, uint16_t height, uint8_t colour);
// RevealOrder: a random permutation of TileOrigin from the run's generator.
void DrawRevealOrder();

}  // namespace show
