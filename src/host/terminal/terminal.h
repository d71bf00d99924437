// The terminal on standard input as the kit's text screen and keyboard: raw mode
// (keys one at a time, no echo, cursor hidden) while the set-up screens are up,
// and put back as it was on every way out: the screens closing, the end of the
// run, exit(), and a fatal signal.
#pragma once

#include <cstdint>

// Fills the host's terminal hooks.
void InstallTerminalHooks();

// True while the set-up screens hold the terminal: the host's pacing then wakes
// for typed keys.
bool TerminalActive();
int TerminalInputFd();

// Gives the terminal back if it is still held. Safe to call more than once.
void RestoreTerminal();
