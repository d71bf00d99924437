/*
 * Makes the frame feed on itself: squares are added to ScreenBuffer, then its central window is
 * copied aside and stretched back over the whole buffer, so earlier sums drift outward and grow.
 * RunZoom first sets up the palette, the square paths and an empty frame, because the old pixels
 * carry into each new frame and the paths are read from the first one on.
 */
#include "scenes/zoom.h"

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "data/chunks.h"
#include "gfx/screen.h"
#include "scenes/scenes.h"

namespace show {
namespace {

// Top-left corner at rest, which centres a 30-pixel square near (159, 99). Offsets of up to 25
// keep the squares in columns 119..198 and rows 59..138, inside the window as well as the frame.
constexpr int16_t kRestX = 144, kRestY = 84;
constexpr uint16_t kWindowOrigin = kWindowTop * 320 + kWindowLeft;  // 8040

}  // namespace

void AddSquare(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t value) {
  for (int16_t row = 0; row < height; ++row) {
    uint16_t offset = static_cast<uint16_t>(320 * (y + row) + x);
    for (int16_t column = 0; column < width; ++column) {
      demo.ScreenBuffer[offset] = static_cast<uint8_t>(demo.ScreenBuffer[offset] + value);  // wraps at 256
      offset = static_cast<uint16_t>(offset + 1);
    }
  }
}

void SetZoomPalette() {
  const uint8_t* chunk = demo.WorkBufferB.Data();
  for (int i = 0; i < 128; ++i) {
    SetColorFrom(i, chunk + 3 * i);
    // Entries 127 and 128 share the triple at byte 381, so the ramp turns without a jump.
    SetColorFrom(255 - i, chunk + 3 * i);
  }
}

void BuildSquarePaths() {
  // Division truncates toward zero: squares 1 and 2 on a circle of 25, 3 and 4 on
  // one of 12, each of those opposite its partner.
  for (int t = 0; t < 256; ++t) {
    const int16_t s = demo.SinTable[t], c = demo.CosTable[t];
    zoom.SquarePathX[0][t] = static_cast<int16_t>(s / 10);
    zoom.SquarePathY[0][t] = static_cast<int16_t>(c / 10);
    zoom.SquarePathX[1][t] = static_cast<int16_t>(c / 10);
    zoom.SquarePathY[1][t] = static_cast<int16_t>(s / 10);
    zoom.SquarePathX[2][t] = static_cast<int16_t>(-s / 20);
    zoom.SquarePathY[2][t] = static_cast<int16_t>(-c / 20);
    zoom.SquarePathX[3][t] = static_cast<int16_t>(-c / 20);
    zoom.SquarePathY[3][t] = static_cast<int16_t>(-s / 20);
  }
}

void AddSquares() {
  const uint16_t t = zoom.ZoomTime;
  for (int k = 0; k < kSquareCount; ++k) {
    AddSquare(static_cast<int16_t>(kRestX + zoom.SquarePathX[k][t]),
              static_cast<int16_t>(kRestY + zoom.SquarePathY[k][t]), kSquareSize, kSquareSize, kSquareValue);
  }
}

void ZoomWindow() {
  for (int j = 0; j < kWindowHeight; ++j) {
    demo.WorkBufferA.CopyFrom(static_cast<uint16_t>(kWindowWidth * j), demo.ScreenBuffer,
                              static_cast<uint16_t>(kWindowOrigin + 320 * j), kWindowWidth);
  }
  // Front to back from the copy, so no pixel read was already overwritten.
  // (192 v) >> 8 is 3v / 4 truncated; every product fits in 16 bits.
  uint16_t out = 0;
  for (int y = 0; y < 200; ++y) {
    // Row 199 reads copy row 149 and column 319 reads copy column 239, the window's far edges.
    const uint16_t row = static_cast<uint16_t>(kWindowWidth * ((192 * y) >> 8));
    for (int x = 0; x < 320; ++x) {
      demo.ScreenBuffer[out] = demo.WorkBufferA[static_cast<uint16_t>(row + ((192 * x) >> 8))];
      ++out;
    }
  }
}

// The squares go in first, so they are shown already enlarged, about 40 pixels wide.
void DrawZoomFrame() {
  AddSquares();
  ZoomWindow();
}

void RunZoom() {
  LoadChunk(kZoomPalette, demo.WorkBufferB);
  SetZoomPalette();
  BuildSquarePaths();
  zoom.ZoomTime = 0;
  zoom.ZoomWrapped = false;
  ClearFrame();
  do {
    DrawZoomFrame();
    PresentFrame();
    // Time reaches 30 once before wrapping, so the loop also needs the flag: 256 + 30 gives 286
    // frames.
    if (++zoom.ZoomTime == 256) {
      zoom.ZoomTime = 0;
      zoom.ZoomWrapped = true;
    }
    EscTest();
    SyncFrame();
  } while (!(zoom.ZoomWrapped && zoom.ZoomTime == 30));
}

}  // namespace show
