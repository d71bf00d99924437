// Every end of the run: EndRun runs ExitHandler once and ends the program.
#pragma once

#include <cstdint>

// Ends the run with the exit code.
[[noreturn]] void EndRun(int exit_code);
// The I/O error stop: the run ends with the error number as its exit code and the
// line "Runtime error NNN at PLACE." after the exit handler's text screen.
[[noreturn]] void EndRunWithRuntimeError(int error, const char* place);

// The Esc test: if Esc is held, EndRun with exit code 0.
void EscTest();

// Hooked into the exit path by StartUp: keyboard vector back, music stopped and
// freed, the kit closed, the blocks returned, text mode, the closing lines.
void ExitHandler();

// The exit code of a run that ended for want of memory (DOS error 8).
constexpr int kNotEnoughMemoryExitCode = 8;
