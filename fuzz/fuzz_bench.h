// What the fuzz targets share: a scratch folder to run in, each input written
// there as one of the show's files, a machine switched on afresh for every input,
// and the checks that every way out must pass. A failed check aborts, which
// libFuzzer reports as a crash and keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzz {

// Creates a scratch folder, copies the generated file `keep` (moltra.dat or
// vexa.s3m, from the build folder) into it and makes it the current folder.
void EnterScratchFolder(const char* keep);

void WriteInput(const char* name, const uint8_t* data, size_t size);

// pc::PowerOn with a fixed seed and time of day, the show's state at zero, and no
// host but a poll that stops a run whose machine time passes limit_s.
void PowerOnFresh(double limit_s);

// Runs fn as the program (an EndRun inside ends it) and checks its end: the exit
// code is one of `allowed`, and the machine is as a finished program leaves it
// (text mode, vector 9 back to the BIOS, no DOS block held, the music stopped).
void RunAndCheck(void (*fn)(), std::initializer_list<int> allowed);

}  // namespace fuzz
