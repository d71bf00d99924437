// The voxel landscape flight over the height map: each frame projects 56 depth
// rows of terrain samples near to far, every sample a 6-pixel-wide span clipped
// against the occlusion buffer, into a 100-row strip (the first 32000 bytes of
// ScreenBuffer) that goes straight to video memory from row 35.
#pragma once

#include <array>
#include <cstdint>

namespace show {

struct VoxelState {
  int16_t CameraX = 0, CameraZ = 0;  // map coordinates
  uint8_t CameraHeight = 0;          // added into every projection: larger puts the terrain lower
  std::array<uint8_t, 320> OcclusionRows{};  // topmost screen row drawn in each column; 200 = none
};

extern VoxelState& voxel;

// The strip holds screen rows 100..199; video row 35 is where its first row lands.
constexpr int kStripTopRow = 100;
constexpr uint16_t kStripBytes = 32000;
constexpr uint16_t kStripVideoOffset = 11200;

// One frame at the current CameraHeight, copied to video memory; the strip is
// left cleared.
void RenderLandscape(int16_t camera_x, int16_t camera_z);
void SetVoxelPalette();

}  // namespace show
