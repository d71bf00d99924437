#pragma once

namespace show {

// The program entry: the whole show as one straight sequence of steps.
void ProgramEntry();

// The program's state back to its start, for a run from power-on in the same
// process: the kit closed, the show's state at zero.
void ResetProgram();

}  // namespace show
