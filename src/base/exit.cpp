#include "base/exit.h"

#include <cstdio>

#include "base/demo_state.h"
#include "pc/dos_exit.h"
#include "pc/hardware_names.h"

namespace show {

void EndRun(int exit_code) { pc::DosTerminate(exit_code); }

void EndRunWithRuntimeError(int error, const char* place) {
  char line[200];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.", error, place);
  pc::DosTerminate(error, line);
}

void EndRunOutOfMemory() {
  demo.OutOfMemory = 1;
  // The design ended this run with 0; DOS's own error number for it tells a
  // caller that the show did not run.
  EndRun(kNotEnoughMemoryExitCode);
}

void EscTest() {
  if (demo.KeyDown[pc::kScanEsc] != 0) EndRun(0);
}

}  // namespace show
