// The title: the turning point cloud with ten words over it, each for 20 frames,
// then the group name alone and with "PRESENTS"; 310 frames paced by SyncFrame.
#pragma once

#include <cstdint>

#include "scenes/point_cloud.h"

namespace show {

constexpr uint16_t kTitleFrames = 310;
constexpr int16_t kTitleWordRow = 75;
constexpr int16_t kTitleSecondLineRow = 110;

struct TitleState {
  AngleTriple TitleAngles;
  uint8_t WordTimer = 0;   // 0..199; the word shown is WordTimer / 20
  uint8_t TitleStage = 0;  // 0 words, 1 group name, 2 group name and second line, 3 over
  uint16_t TitleFrame = 0;
};

extern TitleState& title;

}  // namespace show
