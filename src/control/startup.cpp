/*
 * Brings the show from nothing to music playing and keys being read. Each step that needs undoing
 * leaves a segment or a flag in demo, which ExitHandler reads at the end.
 */
#include "control/startup.h"

#include <cmath>
#include <numbers>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "base/music_clock.h"
#include "control/exit_handler.h"
#include "control/keyboard_handler.h"
#include "pc/dos_exit.h"
#include "pc/hardware_names.h"
#include "pc/interrupts.h"

namespace show {

void BuildTables() {
  // The largest entry, 199 * 320 = 63680, still fits 16 bits.
  for (int y = 0; y < 200; ++y) demo.RowOffset[y] = static_cast<uint16_t>(y * 320);
  for (int i = 0; i < 256; ++i) {
    // In this order: i times pi, divided by 128, sine, times 256, nearest integer.
    double angle = i * std::numbers::pi / 128;
    // 256 entries make a full turn and 256 stands for 1.0: SinTable[64] is 256, SinTable[128] is
    // 0.
    demo.SinTable[i] = static_cast<int16_t>(std::lround(std::sin(angle) * 256));
    demo.CosTable[i] = static_cast<int16_t>(std::lround(std::cos(angle) * 256));
  }
}

void StartUp() {
  demo.OutOfMemory = 0;
  // Hooked before the first allocation, so a refused block still ends with the clean-up.
  pc::DosHookExit(ExitHandler);
  AllocateBlocks();
  BuildTables();

  kit::PlayerSetDefaults();
  kit::PlayerConfigure();  // the result is not looked at
  kit::PlayerInit();
  demo.LoadedModule = kit::PlayerLoadModule(kModuleFileName, &kit::PlayerS3M, nullptr);
  // Set only after the load returned, so ExitHandler does not free a module that was never loaded.
  demo.module_loaded = true;
  demo.ActivePlayer = kit::PlayerPlayModule(demo.LoadedModule, 0);
  demo.module_playing = true;

  // The old vector is saved before it is replaced; ExitHandler puts it back.
  demo.saved_vector9 = pc::DosGetVector(pc::kVectorKeyboard);
  pc::DosSetVector(pc::kVectorKeyboard, KeyboardHandler);
  demo.keyboard_installed = true;
  demo.KeyDown.fill(0);

  music = MusicClockState{};
}

}  // namespace show
