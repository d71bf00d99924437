#pragma once

namespace show {

// Hooked into the exit path by StartUp, run once by EndRun: keyboard vector back,
// music stopped and freed, the kit closed, the blocks returned, text mode, the
// closing lines.
void ExitHandler();

}  // namespace show
