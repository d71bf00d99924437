#include "scenes/warp.h"

#include <algorithm>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "data/chunks.h"
#include "gfx/screen.h"
#include "pc/vga.h"
#include "scenes/scenes.h"

namespace show {
namespace {

constexpr int kPictureWidth = 320, kTextureWidth = 256, kTextureRows = 200;
constexpr uint16_t kTextureBytes = 64000;  // rows 0..249; 250..255 are not rebuilt
constexpr uint8_t kPhaseStep = 6;
constexpr uint16_t kShiftStep = 1024;  // four texture rows

// The left 256 columns of each picture row become one texture row; rows 200..255
// of WorkBufferB stay 0.
void RepackPicture() {
  uint16_t n = 0;
  for (int row = 0; row < kTextureRows; ++row) {
    for (int col = 0; col < kPictureWidth; ++col) {
      if (col < kTextureWidth) {
        demo.WorkBufferB[static_cast<uint16_t>(kTextureWidth * row + col)] = demo.WorkBufferA[n];
      }
      ++n;  // for every column
    }
  }
}

void SetWarpPalette() {
  for (int i = 0; i < 256; ++i) SetColor(i, WarpPalette[i].red, WarpPalette[i].green, WarpPalette[i].blue);
}

}  // namespace

void BendTexture() {
  // Runs of 320 bytes every 320 bytes (1.25 texture rows), each moved by up to 64
  // texels along the rows; source offsets wrap in the block.
  for (int r = 0; r < 200; ++r) {
    const uint8_t a = static_cast<uint8_t>(warp.WarpPhase + r);
    const int16_t shift = static_cast<int16_t>(demo.SinTable[a] / 4);  // truncated toward zero
    demo.WorkBufferB.CopyFrom(demo.RowOffset[r], demo.WorkBufferA,
                              static_cast<uint16_t>(demo.RowOffset[r] + shift), kPictureWidth);
  }
}

void LookUpFrame() {
  pc::Block video = pc::VideoMemory();
  for (int p = kFrameBytes - 1; p >= 0; --p) {
    const uint16_t offset = static_cast<uint16_t>(p);
    const uint16_t i = static_cast<uint16_t>(256 * warp.WarpTableHigh[offset] + demo.ScreenBuffer[offset] +
                                             warp.TextureShift);  // modulo 65536
    video[offset] = demo.WorkBufferB[i];
  }
}

void RunWarp() {
  TakeSceneBlock(&warp.segment, &warp.WarpTableHigh);
  std::fill_n(demo.WorkBufferB.Data(), 65536, uint8_t{0});
  LoadChunk(kWarpTableHigh, warp.WarpTableHigh);
  LoadChunk(kWarpTableLow, demo.ScreenBuffer);
  LoadChunk(kWarpPicture, demo.WorkBufferA);
  RepackPicture();
  std::copy_n(demo.WorkBufferB.Data(), kTextureBytes, demo.WorkBufferA.Data());  // WarpTexture
  SetWarpPalette();
  warp.WarpPhase = 0;
  warp.TextureShift = 0;
  warp.WarpFrame = 0;
  while (warp.WarpFrame != kWarpFrames) {
    BendTexture();
    warp.WarpPhase = static_cast<uint8_t>(warp.WarpPhase + kPhaseStep);
    LookUpFrame();
    warp.TextureShift = static_cast<uint16_t>(warp.TextureShift + kShiftStep);
    EscTest();
    ++warp.WarpFrame;
    SyncFrame();
  }
  ReturnBlock(&warp.segment, &warp.WarpTableHigh);
}

}  // namespace show
