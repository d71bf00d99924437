#include "scenes/finale.h"

#include <cmath>

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "data/chunks.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "pc/clock.h"
#include "scenes/scenes.h"

namespace show {
namespace {

constexpr int16_t kLogoX = 81, kLogoY = 75, kLogoWidth = 156, kLogoHeight = 47;
constexpr uint16_t kLogoHeaderBytes = 4;  // not read

int16_t RandomDirection() { return static_cast<int16_t>(pc::Random(360)); }

}  // namespace

void BuildFinaleTables() {
  // i in radians, not degrees; std::lround takes halves away from zero.
  for (int i = 0; i < 360; ++i) finale.Cos360[i] = static_cast<int16_t>(std::lround(256 * std::cos(i)));
  for (int i = 0; i < 360; ++i) finale.Sin360[i] = static_cast<int16_t>(std::lround(256 * std::sin(i)));
}

void SetRampPalette() {
  SetColor(0, 0, 0, 0);
  for (int i = 10; i <= 62; ++i) SetColor(i, 0, 0, (i - 10) / 2);
  // Entries 124 and 125 get blue 64, which the DAC keeps as 0; the finale's own
  // palette replaces this one before anything but black is shown.
  for (int i = 63; i <= 125; ++i) SetColor(i, i - 63, 0, 33 + (i - 62) / 2);
  for (int i = 126; i <= 255; ++i) SetColor(i, 0, 0, 0);
  for (int k = 1; k <= 9; ++k) SetColor(k, k, k, k + 17);
}

void SpawnParticles() {
  finale.ParticleCount = 0;
  // The lit pixels are counted first: when there are more than there are records,
  // lit pixel j (from 0, column by column) is taken when j * 2000 / lit steps past
  // an integer, so exactly 2000 are taken, evenly over the whole lit area, and the
  // burst covers the picture rather than its left columns only.
  int32_t lit = 0;
  for (int p = 0; p < kFrameBytes; ++p) lit += demo.ScreenBuffer[static_cast<uint16_t>(p)] != 0;
  int32_t seen = 0;
  ParticleArrays& P = finale.Particles;
  for (int x = 0; x < 320; ++x) {
    for (int y = 0; y < 200; ++y) {
      if (demo.ScreenBuffer[static_cast<uint16_t>(demo.RowOffset[y] + x)] == 0) continue;
      const bool take = lit <= kMaxParticles || (seen + 1) * kMaxParticles / lit != seen * kMaxParticles / lit;
      ++seen;
      if (!take) continue;
      const int n = ++finale.ParticleCount;
      P.OriginX[n] = static_cast<int16_t>(x - 160);
      P.OriginY[n] = static_cast<int16_t>(y - 100);
      P.Direction[n] = RandomDirection();
      P.Radius[n] = 1;
    }
  }
  ClearFrame();
  PresentFrame();
  for (int i = 0; i < kBurstPauseRetraces; ++i) WaitRetrace();
}

void PlotPair(int16_t x, int16_t y, uint8_t colour) {
  // One 16-bit store; a pair at column 319 ends at the start of the next row.
  demo.ScreenBuffer.SetWord(static_cast<uint16_t>(y * 320 + x), static_cast<uint16_t>(colour | colour << 8));
}

void BlurBand() {
  pc::Block& frame = demo.ScreenBuffer;
  for (int y = kBlurFirstRow; y <= kBlurLastRow; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Along the linear frame: left of column 0 is the row above's last pixel.
      // In place, so the left neighbour is already blurred and a uniform area of
      // v comes out v - 2 after the band's first pixel. Row 150 is read, never written.
      const uint16_t p = static_cast<uint16_t>(y * 320 + x);
      const uint16_t s =
          static_cast<uint16_t>(frame[p] + frame[static_cast<uint16_t>(p + 1)] + frame[static_cast<uint16_t>(p - 1)] +
                                frame[static_cast<uint16_t>(p + 320)]);
      uint16_t v = s / 4;
      if (v > 0) --v;
      frame[p] = static_cast<uint8_t>(v);
    }
  }
}

void MoveParticles() {
  ParticleArrays& P = finale.Particles;
  for (int n = 1; n <= finale.ParticleCount; ++n) {
    P.Colour[n] = static_cast<int16_t>(100 - P.Radius[n]);
    P.Step[n] = static_cast<int16_t>(P.Radius[n] / 50 + 1);
    // Signed 16-bit products of at most 30 * 256; division truncates toward zero.
    const int16_t dx = static_cast<int16_t>(P.Radius[n] * finale.Cos360[P.Direction[n]]);
    const int16_t dy = static_cast<int16_t>(P.Radius[n] * finale.Sin360[P.Direction[n]]);
    P.ScreenX[n] = static_cast<int16_t>(P.OriginX[n] + dx / 256 + 160);
    P.ScreenY[n] = static_cast<int16_t>(P.OriginY[n] + dy / 256 + 100);
    // Only the row is tested: PlotPair wraps a column outside the frame into the
    // row beside it, which the row test keeps inside the frame.
    if (P.OriginY[n] < kDeadOriginY && P.ScreenY[n] > 50 && P.ScreenY[n] < 150) {
      PlotPair(P.ScreenX[n], P.ScreenY[n], static_cast<uint8_t>(P.Colour[n]));
    }
    P.Radius[n] = static_cast<int16_t>(P.Radius[n] + P.Step[n]);
    if (P.Radius[n] > kMaxRadius) {
      // Dead: never plotted again, but it keeps stepping until the next burst.
      P.Direction[n] = RandomDirection();
      P.Radius[n] = 1;
      P.OriginY[n] = kDeadOriginY;
    }
  }
}

void StepFinale() {
  ++finale.FinaleFrame;
  ++finale.BurstCounter;
  BlurBand();
  PresentFrame();
  if (finale.BurstCounter == kBurstInterval) {
    SpawnParticles();
    finale.BurstCounter = 0;
  }
  // Drawn into the frame just shown: they appear after the next blur pass.
  MoveParticles();
  EscTest();
  SyncFrame();
}

void RunFinale() {
  BuildFinaleTables();
  finale.FinaleFrame = 0;
  SetRampPalette();
  SpawnParticles();  // the frame is still empty: no particle, a black pause
  ClearFrame();
  LoadChunk(kFinaleLogo, demo.WorkBufferA);
  LoadChunk(kFinalePalette, font.FontPalette.data());
  DrawSprite(kLogoX, kLogoY, kLogoWidth, kLogoHeight, demo.WorkBufferA, kLogoHeaderBytes);
  SetPalette();
  PresentFrame();
  WaitMillis(2500);
  do {
    StepFinale();
  } while (finale.FinaleFrame != kFinaleFrames);
}

}  // namespace show
