// The lookup-table warp: every screen pixel shows the texel that two tables from
// the data file name (row from WarpTableHigh, column from WarpTableLow) of a
// 256x256 texture that scrolls four rows a frame and is bent sideways by a
// travelling sine wave. Frames go straight to video memory.
//
// While it runs: the scene's own block holds WarpTableHigh, ScreenBuffer holds
// WarpTableLow, WorkBufferA is WarpTexture (rows 250..255 keep the height map's
// last 1536 bytes) and WorkBufferB is WavyTexture (bytes 64000..65535 stay 0).
#pragma once

#include <array>
#include <cstdint>

#include "pc/memory_block.h"

namespace show {

struct WarpState {
  uint16_t segment = 0;  // the scene's block, 0 when not held
  pc::Block WarpTableHigh;
  uint8_t WarpPhase = 0;      // wraps at 256
  uint16_t TextureShift = 0;  // wraps at 65536
  uint16_t WarpFrame = 0;
};

extern WarpState& warp;

struct PaletteEntry {
  uint8_t red, green, blue;  // 0..63
};

extern const std::array<PaletteEntry, 256> WarpPalette;

constexpr int kWarpFrames = 200;

// Rebuilds WavyTexture from WarpTexture, bent by the current WarpPhase.
void BendTexture();
// The lookup, offset 63999 down to 0, through the current TextureShift.
void LookUpFrame();

}  // namespace show
