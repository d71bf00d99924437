// The terminal on standard input as the kit's text screen and keyboard: raw mode
// (keys one at a time, no echo, cursor hidden) while the set-up screens are up,
// and put back as it was on every way out: the screens closing, the end of the
// run, exit(), and a fatal signal.
#pragma once

#include <cstdint>

#include "pc/host.h"

// Fills the terminal's hooks of the text section; while the set-up screens hold
// the terminal its input is the wall clock's KeyInput().
void InstallTerminalHooks(pc::TextHooks* text);

// Gives the terminal back if it is still held. Safe to call more than once.
void RestoreTerminal();
