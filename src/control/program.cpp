/*
 * Runs the show as one fixed sequence: set-up, then the scenes, with fades, picture loads and
 * waits for music cues between them. The steps hand data on through the shared state, so their
 * order matters: the font has to be loaded before the title texts are measured, and those before a
 * slot is centred. The sequence finishes in EndRun, which does not return.
 */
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

// When a scene ends the run itself, as on Esc, the closing trace call is not reached.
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

// A late caller passes too: for cue 4, 0 the music at position 5, row 3 is enough, since 3 > 0 and
// 4 - 1 < 5.
void WaitForCue(const MusicCue& cue) { WaitForPosition(cue.position, cue.row); }

void ShowOpeningPicture() {
  // Picture and palette are both read before the wait, so no file access delays the change at the
  // cue.
  LoadChunk(kOpeningPicture, demo.ScreenBuffer);
  LoadChunk(kOpeningPalette, demo.WorkBufferB);
  WaitForCue(kOpeningCue);
  PresentFrame();  // every colour is still white
  SetPaletteFrom(demo.WorkBufferB.Data());
  WaitMillis(3000);
}

}  // namespace

void ResetProgram() {
  kit::PlayerClose();
  // Assigned in place, so demo, music and the other references into show_state stay valid. It only
  // overwrites: the blocks and the module are released by ExitHandler, not here.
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
  // MeasureTitleTexts measures by drawing, so the title texts are in ScreenBuffer at this point.
  ClearFrame();
  CallScene(RunTitle, "RunTitle");
  WaitRetrace();
  FadeToWhite();
  ShowOpeningPicture();
  CallScene(RunPlane, "RunPlane");
  WaitForCue(kMirrorCue);
  CallScene(RunMirror, "RunMirror");
  ClearFrame();
  PresentFrame();
  WaitForCue(kZoomCue);
  CallScene(RunZoom, "RunZoom");
  FadeToWhite();
  WaitForCue(kGreetingsCue);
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
