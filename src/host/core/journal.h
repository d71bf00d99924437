// What a run takes in from outside the machine, kept with the machine time it
// came at, so that a replay from power-on takes in the same at the same times:
// the scripted keys, the keys the host sent to the keyboard controller, the
// set-up screens' keys and whether there was a terminal, and whether the sound
// output opened. Whatever the run computes follows from these and the machine's
// configuration, so the replay computes the same to the pixel and the sample.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/host.h"
#include "pc/machine_time.h"

struct ScriptedKey;

// A fresh journal for a new run.
void ResetJournal();

// --keys: part of the run's definition, scheduled at every power-on
// (ScheduleJournaledKeys).
void JournalScriptedKeys(const std::vector<ScriptedKey>& keys);
// A key byte from the host's keyboard (a window's keys): scheduled at the
// keyboard controller for t and kept.
void SendHostKeyByte(pc::MachineNs t, uint8_t byte);
// A key of the host's keyboard (PC set-1 make code, 0xE0xx for extended keys)
// pressed or released: its bytes, as SendHostKeyByte.
void SendHostKey(pc::MachineNs t, uint16_t make_code, bool release);
// After a power-on: schedules the scripted keys and the host's key bytes that
// came before `before`; later ones belonged to a future that the seek left, and
// are forgotten.
void ScheduleJournaledKeys(pc::MachineNs before);

// The set-up screens.
void JournalHasTerminal(bool has);
std::optional<bool> JournaledHasTerminal();
void JournalTerminalKey(uint16_t key);  // read at Now()
// While replaying: the next key read, once machine time has reached the time it
// was read at (0 before); and that time, for the machine to stop there.
uint16_t ReplayTerminalKey();
pc::MachineNs NextReplayedTerminalKeyTime();
void RewindTerminalKeys();

// The sound set-up's starting choice the host gave (none: detection).
void JournalSoundPreference(std::optional<pc::SoundChoice> choice);
std::optional<pc::SoundChoice> JournaledSoundPreference();

// The sound output: the result of the run's one opening.
void JournalAudioOpen(bool opened);
std::optional<bool> JournaledAudioOpen();
