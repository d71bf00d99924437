/*
 * Owns the shared state as one global, fills its text slots and puts it back to its initial values
 * together with the music, font and scene state.
 */
#include "control/demo_state.h"

#include "control/music_clock.h"
#include "gfx/font.h"
#include "scenes/scenes.h"

DemoState demo;

void SetTextSlot(int i, const char* text) {
  auto& slot = demo.TextSlots[i];
  int n = 0;
  while (n < kTextSlotLength && text[n] != '\0') {
    slot[n] = text[n];
    ++n;
  }
  // n can equal kTextSlotLength here, so a slot needs one char more than that.
  slot[n] = '\0';
}

void ResetShowState() {
  demo = DemoState{};
  music = MusicClockState{};
  font = FontState{};
  ResetSceneState();
}
