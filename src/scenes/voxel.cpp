#include "scenes/voxel.h"

#include <algorithm>

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "gfx/screen.h"
#include "pc/hardware_names.h"
#include "pc/ports.h"
#include "pc/vga.h"
#include "scenes/height_map.h"
#include "scenes/scenes.h"

namespace show {
namespace {

constexpr int kDepthRows = 56;
constexpr int kSpanWidth = 6;
constexpr int kHorizontalScale = 360, kCentreColumn = 160;
constexpr int kVerticalScale = 32, kHorizonRow = 75, kHeightOffset = 60;
constexpr int kFirstColumn = 5, kLastColumn = 310;
constexpr int kLowestDrawnHeight = 46, kLowHeightLimit = 47, kHighHeightLimit = 190;
constexpr uint8_t kNothingDrawn = 200;

// Maximum Scan Line = 2 in one word out to the CRTC's index and data ports: three
// scan lines a pixel row. Scan doubling and the two high bits of the vertical
// timing go to 0.
constexpr uint16_t kThreeScanLinesPerRow = 2 << 8 | pc::kCrtcMaxScanLine;

// Writes colour down one column from row sy to the column's current top (the
// top included, so a farther span repaints it), never below row 199.
void DrawSpanColumn(int c, int sy, uint8_t colour) {
  const int top = voxel.OcclusionRows[c];
  if (sy <= top) {
    const int bottom = std::min(top, 199);
    for (int y = sy; y <= bottom; ++y) {
      demo.ScreenBuffer[static_cast<uint16_t>(320 * (y - kStripTopRow) + c)] = colour;
    }
  }
  if (voxel.OcclusionRows[c] > sy) voxel.OcclusionRows[c] = static_cast<uint8_t>(sy);
}

struct Phase {
  int frames;
  bool esc_before_drawing;
  int16_t step_x, step_z;
  int step_height;
};

// Descent, slow start, forward, forward and sideways, slowing, rise: 451 frames.
constexpr Phase kPhases[] = {
    {126, false, 0, 0, -2}, {99, false, 0, 1, 0}, {49, false, 0, 5, 0},
    {49, true, 3, 5, 0},    {29, true, 0, 2, 0},  {99, true, 0, 0, 2},
};

void Fly(const Phase& phase) {
  for (int frame = 0; frame < phase.frames; ++frame) {
    if (phase.esc_before_drawing) EscTest();
    RenderLandscape(voxel.CameraX, voxel.CameraZ);
    if (!phase.esc_before_drawing) EscTest();
    voxel.CameraX = static_cast<int16_t>(voxel.CameraX + phase.step_x);
    voxel.CameraZ = static_cast<int16_t>(voxel.CameraZ + phase.step_z);
    voxel.CameraHeight = static_cast<uint8_t>(voxel.CameraHeight + phase.step_height);
    SyncFrame();
  }
}

}  // namespace

void SetVoxelPalette() {
  // Blue rising to 31, then red rising into magenta, then one flat magenta.
  for (int i = 0; i < 256; ++i) {
    if (i <= 62) {
      SetColor(i, 0, 0, i / 2);
    } else if (i <= 119) {
      SetColor(i, i - 63, 0, 33 + (i - 62) / 2);
    } else {
      SetColor(i, 57, 0, 62);
    }
  }
}

void RenderLandscape(int16_t camera_x, int16_t camera_z) {
  voxel.OcclusionRows.fill(kNothingDrawn);
  for (int d = 0; d < kDepthRows; ++d) {
    const int16_t z = static_cast<int16_t>(camera_z + d);
    const int16_t divisor = static_cast<int16_t>(2 * d + 1);
    for (int dx = -d; dx <= d; ++dx) {  // x = camera x - d to camera x + d, left to right
      const int16_t x = static_cast<int16_t>(camera_x + dx);
      // Signed 16-bit; C++ division truncates toward zero, as the design divides.
      const int16_t sx =
          static_cast<int16_t>(kCentreColumn + static_cast<int16_t>(dx * kHorizontalScale) / divisor);
      if (sx < kFirstColumn || sx + kSpanWidth - 1 > kLastColumn) continue;
      // x past 255 reads into the next map row, z wraps every 256 rows.
      int h = demo.WorkBufferA[HeightMapCell(static_cast<uint16_t>(x), static_cast<uint16_t>(z))];
      const uint8_t colour = static_cast<uint8_t>(h / 2);  // from the raw height
      if (h <= kLowHeightLimit) h = kLowestDrawnHeight;
      if (h >= kHighHeightLimit) h = kHighHeightLimit;
      // The numerator is positive and below 32768.
      const int sy = kHorizonRow + ((voxel.CameraHeight + h + kHeightOffset) * kVerticalScale) / divisor;
      if (sy > 199 || sy < kStripTopRow) continue;
      for (int c = sx; c < sx + kSpanWidth; ++c) DrawSpanColumn(c, sy, colour);
    }
  }
  // Straight to video memory, no retrace wait; then the strip is blanked.
  pc::Block video = pc::VideoMemory();
  std::copy_n(demo.ScreenBuffer.Data(), kStripBytes, video.Data() + kStripVideoOffset);
  std::fill_n(demo.ScreenBuffer.Data(), kStripBytes, uint8_t{0});
}

void RunVoxel() {
  BuildHeightMap();  // the screen stays black meanwhile
  pc::PortOutWord(pc::kPortCrtcIndex, kThreeScanLinesPerRow);
  SetVoxelPalette();
  SetColor(0, 0, 0, 0);
  voxel.CameraX = 120;
  voxel.CameraZ = 0;
  voxel.CameraHeight = 254;
  for (const Phase& phase : kPhases) Fly(phase);
}

}  // namespace show
