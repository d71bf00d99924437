// The zoom feedback: four 30x30 squares circle the middle of the frame adding 3
// to what lies under them, and every frame the central 240x150 window is blown
// up by 4/3 over the whole frame, which is never cleared. The palette is
// symmetric, so sums that wrap past 255 run back down the same ramp.
#pragma once

#include <array>
#include <cstdint>

namespace show {

constexpr int kZoomFrames = 286;
constexpr int kSquareCount = 4;
constexpr int16_t kSquareSize = 30;
constexpr uint8_t kSquareValue = 3;
constexpr int kWindowLeft = 40, kWindowTop = 25, kWindowWidth = 240, kWindowHeight = 150;

struct ZoomState {
  // Square k's offsets from its rest position at time t, at index [k - 1][t].
  std::array<std::array<int16_t, 256>, kSquareCount> SquarePathX{}, SquarePathY{};
  uint16_t ZoomTime = 0;
  bool ZoomWrapped = false;
};

extern ZoomState& zoom;

// Adds value to a width x height rectangle of ScreenBuffer, each sum wrapping at
// 256. No clipping: the caller keeps the rectangle inside the frame.
void AddSquare(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t value);

// The pieces of RunZoom.
void SetZoomPalette();  // entries 0..127 from the chunk in WorkBufferB, mirrored onto 255..128
void BuildSquarePaths();
void AddSquares();      // frame step 1
void ZoomWindow();      // frame steps 2 and 3: the window copied to WorkBufferA and blown up
void DrawZoomFrame();

}  // namespace show
