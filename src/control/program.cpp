#include "control/program.h"

#include "base/demo_state.h"
#include "base/exit.h"
#include "base/music_clock.h"
#include "control/fade.h"
#include "control/show_state.h"
#include "control/startup.h"
#include "data/chunks.h"
#include "kit/player.h"
#include "gfx/font.h"
#include "gfx/screen.h"
#include "pc/clock.h"
#include "pc/console.h"
#include "pc/trace.h"
#include "scenes/point_cloud.h"
#include "scenes/scenes.h"

namespace show {
namespace {

void CallScene(void (*scene)(), const char* name) {
  pc::TraceScene(name, true);
  scene();
  pc::TraceScene(name, false);
}

constexpr const char* kTitleTexts[kTextSlotCount] = {
    "VELDRUM", "VOLDRAM", "MELDORA", "PELDOMA", "VELTOWAN", "FELDRAM",
    "THIS",    "IS",      "A",       "DEMONSTRATION", "VELDORAM", "PRESENTS"};

void MeasureTitleTexts() {
  for (int i = 0; i < kTextSlotCount; ++i) SetTextSlot(i, kTitleTexts[i]);
  MeasureTextSlots(kTextSlotCount);
}

void ShowOpeningPicture() {
  LoadChunk(kOpeningPicture, demo.ScreenBuffer);
  LoadChunk(kOpeningPalette, demo.WorkBufferB);
  WaitForPosition(2, 0);
  PresentFrame();  // every colour is still white
  SetPaletteFrom(demo.WorkBufferB.Data());
  WaitMillis(3000);
}

}  // namespace

void ResetProgram() {
  kit::PlayerClose();
  show_state = ShowState{};
}

void ProgramEntry() {
  pc::ConsoleClear();
  StartUp();
  SetGraphicsMode();
  LoadFont();
  SetPalette();
  pc::Randomize();
  FillPointCloud();
  MeasureTitleTexts();
  ClearFrame();
  CallScene(RunTitle, "RunTitle");
  WaitRetrace();
  FadeToWhite();
  ShowOpeningPicture();
  CallScene(RunPlane, "RunPlane");
  WaitForPosition(4, 0);
  CallScene(RunMirror, "RunMirror");
  ClearFrame();
  PresentFrame();
  WaitForPosition(6, 0);
  CallScene(RunZoom, "RunZoom");
  FadeToWhite();
  WaitForPosition(8, 0);
  CallScene(RunGreetings, "RunGreetings");
  ClearFrame();
  Blackout();
  CallScene(RunVoxel, "RunVoxel");
  SetGraphicsMode();
  CallScene(RunWarp, "RunWarp");
  ClearFrame();
  SetPalette();
  CallScene(RunCredits, "RunCredits");
  ClearFrame();
  CallScene(RunFinale, "RunFinale");
  EndRun(0);
}

}  // namespace show
