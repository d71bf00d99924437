#pragma once

namespace show {

// Fades every colour to white in 64 steps, reading each entry back from the DAC;
// the Esc test after each step. Unpaced: it lasts as long as its port accesses.
void FadeToWhite();
// Sets all 256 colours to black.
void Blackout();

}  // namespace show
