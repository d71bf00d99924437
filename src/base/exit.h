// The ways out of the run: every end goes through EndRun, which runs the exit
// handler StartUp hooked in (once) and ends the program.
#pragma once

#include <cstdint>

namespace show {

// Ends the run with the exit code.
[[noreturn]] void EndRun(int exit_code);
// The I/O error stop: the run ends with the error number as its exit code and the
// line "Runtime error NNN at PLACE." after the exit handler's text screen.
[[noreturn]] void EndRunWithRuntimeError(int error, const char* place);
// A block was refused: "Not enough memory." and the end of the run.
[[noreturn]] void EndRunOutOfMemory();

// The Esc test: if Esc is held, EndRun with exit code 0.
void EscTest();

// The exit code of a run that ended for want of memory (DOS error 8).
constexpr int kNotEnoughMemoryExitCode = 8;

}  // namespace show
