// The greetings scene: the heading and nine greeting lines over a new point cloud
// and a turning floor drawn in relief, its texture a 60x60 window that wanders
// over GreetingsPicture. Three phases: 100 frames of the cloud alone, 370 with
// the floor and the texts, 101 in which the cloud is wiped from the top.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/point_cloud.h"

namespace show {

struct FloorCorner {
  int16_t x, y, z;  // on the plane y = 0
  int32_t u, v;     // in FloorTexture
};

constexpr std::array<FloorCorner, 4> kFloorCorners{{
    {-60, 0, 60, 0, 0},
    {60, 0, 60, 59, 0},
    {-60, 0, -60, 0, 59},
    {60, 0, -60, 59, 59},
}};

struct GreetingsState {
  AngleTriple FloorAngles;  // only B moves
  std::array<ScreenCorner, 4> FloorScreenCorners{};
  // The cloud's angles: never set by the scene, so they run on from program start.
  AngleTriple GreetAngles;
  uint16_t WindowX = 0, WindowY = 0;  // top-left of the window in GreetingsPicture
  int8_t WindowStepX = 0, WindowStepY = 0;
  uint16_t GreetFrame = 0;
  uint16_t GreetTextTimer = 0;
  uint8_t FloorDrop = 0;  // rows the floor is drawn lower
};

extern GreetingsState& greetings;

constexpr uint16_t kFloorTextureSize = 60;  // FloorTexture's side and stride, at WorkBufferA offset 0

// FloorTexture from the window at (WindowX, WindowY) of GreetingsPicture.
void CopyWindow();
// FloorScreenCorners from kFloorCorners turned by FloorAngles, the eye 80 units
// above the floor's plane and its centre 250 ahead.
void ProjectFloorCorners();
// One triangle of the floor, its corners in that order, from FloorTexture at
// FloorScreenCorners, FloorDrop rows lower.
void FillFloorTriangle(int k0, int k1, int k2);

// The scene's set-up and its three kinds of frame, each ending with the frame
// tail (present, clear, Esc test, SyncFrame). RunGreetings runs them in order.
void SetUpGreetings();
void GreetingsPhase1Frame();
void GreetingsPhase2Frame();
void GreetingsPhase3Frame();

}  // namespace show
