// Show time: the clock people see and type. Machine time counts from power-on,
// the sound set-up screens included, however long someone sat in them; show time
// counts from the moment the show itself begins, the first switch to mode 13h
// after them, so that 0:00.0 is the same picture in every run. The machine, the
// journal and the trace keep machine time; the trace carries both.
//
// The set-up screens take a key only at a tick of the PC's timer, so the show
// begins on a tick. It paces itself by the ticks and by the music, which starts
// with it, so every moment of show time is then the same picture and the same
// sound whatever the wait in the screens was (a run without them begins at
// power-on, on tick 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine_time.h"

// A new run: the show has not begun.
void ResetShowClock();
// The video_mode hook's work: the first mode 13h set begins the show. A replay
// meets the same set at the same machine time.
void NoteVideoMode(uint8_t mode);

bool ShowBegun();
// The machine time of show time 0 (pc::kNever before the show began).
pc::MachineNs ShowBegan();
// Machine time to show time (negative before the show; 0 while it has not begun),
// and back (pc::kNever while it has not begun). pc::kNever stays pc::kNever.
pc::MachineNs ToShowTime(pc::MachineNs machine);
pc::MachineNs ToMachineTime(pc::MachineNs show);

// A trace line ({"t":...,"event":...}) with "show", in seconds, after its "t" once
// the show has begun.
std::string WithShowTime(std::string_view json);

// True at a tick of the PC's timer: where the set-up screens take a key.
bool AtTimerTick();
