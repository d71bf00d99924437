// Ending the program: the exit chain and the unwinding to the program entry.
//
// Procedures hooked into the exit chain run last-hooked first when the program
// terminates; a procedure may unhook itself, and those hooked before it still run
// after it. Then the lines left for after the exit are written (a runtime error,
// the sound kit's error), and control unwinds to RunProgram, which returns the
// exit code.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pc {

using ExitProc = void (*)();

void DosHookExit(ExitProc proc);
void DosUnhookExit(ExitProc proc);

// Terminates the program with the exit code; after_exit, when not empty, is
// written to the console once the exit chain has run.
[[noreturn]] void DosTerminate(int exit_code, std::string_view after_exit = {});

// For failures found while the exit chain runs: the line is written after it and
// the exit code becomes exit_code.
void DosReportAtExit(int exit_code, std::string_view line);

bool DosTerminating();

// Switches the machine off in the middle of the program: control unwinds to
// RunProgram at once, no exit chain runs and nothing is traced, and RunProgram
// returns kPoweredOff. The host powers the machine on again to run it anew.
[[noreturn]] void PowerOff();
constexpr int kPoweredOff = -1;

// Runs the program entry to its end; returns the exit code it terminated with
// (0 when it returned normally).
int RunProgram(const std::function<void()>& entry);

void ResetDosExit();

// What DosTerminate and PowerOff throw; only RunProgram catches it.
struct ProgramEnd {
  int exit_code;
};

}  // namespace pc
