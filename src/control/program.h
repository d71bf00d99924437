#pragma once

namespace show {

// The program entry: the whole show as one straight sequence of steps.
void ProgramEntry();

}  // namespace show
