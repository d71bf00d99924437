/*
 * Ends the run through pc::DosTerminate and undoes what start-up did to the machine. The handler
 * goes by flags in demo, so it undoes only the steps that were reached.
 */
#include "control/exit.h"

#include <cstdio>

#include "control/demo_state.h"
#include "control/startup.h"
#include "gfx/screen.h"
#include "pc/console.h"
#include "pc/dos_exit.h"
#include "pc/interrupts.h"

void EndRun(int exit_code) { pc::DosTerminate(exit_code); }

void EndRunWithRuntimeError(int error, const char* place) {
  char line[200];
  // snprintf cuts a long place to fit, keeping the line zero-terminated.
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.", error, place);
  pc::DosTerminate(error, line);
}

void EscTest() {
  if (demo.KeyDown[1] != 0) EndRun(0);
}

void ExitHandler() {
  // Unhooked first, so that a termination during the clean-up does not enter the handler again.
  pc::DosUnhookExit(ExitHandler);
  if (demo.keyboard_installed) {
    pc::DosSetVector(9, demo.saved_vector9);
    demo.keyboard_installed = false;
  }
  // Stopped before it is freed, as the player works from the module while it plays.
  if (demo.module_playing) {
    kit::PlayerStopModule(demo.LoadedModule);
    demo.module_playing = false;
  }
  if (demo.module_loaded) {
    kit::PlayerFreeModule(demo.LoadedModule);
    demo.module_loaded = false;
  }
  kit::PlayerClose();
  FreeBlocks();
  SetTextMode();
  if (demo.OutOfMemory) pc::ConsoleWriteLine("Not enough memory.");
  pc::ConsoleWriteLine("");
}
