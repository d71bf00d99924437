#pragma once

namespace show {

// The handler of interrupt 9 while the show runs: keeps KeyDown current and does
// not pass keys on.
void KeyboardHandler();

}  // namespace show
