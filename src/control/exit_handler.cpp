/*
 * Undoes start-up when the run ends, however far start-up got: flags in demo tell whether the
 * keyboard vector, the playing and the module have to be dealt with.
 */
#include "control/exit_handler.h"

#include "base/blocks.h"
#include "base/demo_state.h"
#include "gfx/screen.h"
#include "kit/player.h"
#include "pc/console.h"
#include "pc/dos_exit.h"
#include "pc/hardware_names.h"
#include "pc/interrupts.h"

namespace show {

void ExitHandler() {
  // Unhooked first, so that a termination during the clean-up does not enter the handler again.
  pc::DosUnhookExit(ExitHandler);
  if (demo.keyboard_installed) {
    pc::DosSetVector(pc::kVectorKeyboard, demo.saved_vector9);
    demo.keyboard_installed = false;
  }
  if (demo.module_playing) {
    kit::PlayerStopModule(demo.LoadedModule);
    demo.module_playing = false;
  }
  if (demo.module_loaded) {
    kit::PlayerFreeModule(demo.LoadedModule);
    demo.module_loaded = false;
  }
  // Also reached when AllocateBlocks ended the run before PlayerInit was called.
  kit::PlayerClose();
  FreeBlocks();
  SetTextMode();
  if (demo.OutOfMemory) pc::ConsoleWriteLine("Not enough memory.");
  pc::ConsoleWriteLine("");
}

}  // namespace show
