// Machine time against the wall clock, for hosts that pace the show in real time.
// Machine time t falls due at the wall-clock moment origin + t; the origin is the
// start of the program, so every moment of the run counts, the set-up screens'
// too.
#pragma once

#include "pc/machine_time.h"

void StartWallClock();
// The machine time the wall clock has reached.
pc::MachineNs WallClockNow();
// Moves the origin later by ns: machine time stands still for that long (or,
// negative, jumps ahead).
void DelayWallClock(pc::MachineNs ns);
// The host's own clock, which no pause or seek moves: for intervals.
pc::MachineNs MonotonicNow();

// While the set-up screens hold the terminal, its input (the terminal sets it;
// -1 otherwise): a host's pacing then wakes for typed keys.
void SetKeyInput(int fd);
int KeyInput();

enum class Wake { kTime, kInput, kSignal };
// Sleeps until the wall clock reaches t, until fd (when >= 0) has input, or until
// a signal arrives.
Wake SleepUntil(pc::MachineNs t, int fd);
