/*
 * Draws the title one frame at a time: the point cloud goes into the frame first and the text over
 * it, then the frame is presented and cleared for the next. RunTitle repeats this until the frame
 * counter moves the stage to 3.
 */
#include "scenes/title.h"

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "scenes/scenes.h"

namespace show {
namespace {

constexpr int kGroupNameSlot = 10;
constexpr int kSecondLineSlot = 11;

void TitleFrameStep() {
  ProjectPointCloud(title.TitleAngles.A, title.TitleAngles.B, title.TitleAngles.C);
  PlotPointCloud(0);
  if (title.TitleStage == 0) {
    // Timer 0..19 gives slot 0 and 180..199 gives slot 9, just below the group name's slot 10.
    DrawCentredSlot(title.WordTimer / 20, kTitleWordRow);
  } else {
    DrawCentredSlot(kGroupNameSlot, kTitleWordRow);
  }
  if (title.TitleStage == 2) DrawCentredSlot(kSecondLineSlot, kTitleSecondLineRow);
  PresentFrame();
  ClearFrame();

  title.TitleAngles.A = StepAngle(title.TitleAngles.A, 1);
  title.TitleAngles.B = StepAngle(title.TitleAngles.B, 1);
  title.TitleAngles.C = StepAngle(title.TitleAngles.C, 3);
  if (++title.WordTimer == 200) title.WordTimer = 0;
  EscTest();
  ++title.TitleFrame;
  if (title.TitleFrame == 200) title.TitleStage = 1;
  if (title.TitleFrame == 220) title.TitleStage = 2;
  if (title.TitleFrame == kTitleFrames) title.TitleStage = 3;
  SyncFrame();
}

}  // namespace

void RunTitle() {
  title = TitleState{};
  while (title.TitleStage != 3) TitleFrameStep();
}

}  // namespace show
