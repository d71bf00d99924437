// The module-player kit: sound set-up, S3M loading and playback, the status of
// what is sounding, shutdown. It plays in machine time: when time T is reached,
// exactly the samples up to T have been rendered, and the status tells the order
// position and row sounding at T.
//
// A failing operation is an error stop: the kit closes itself and the program
// terminates with exit code 1, its "MIDAS Error: " line written once the exit
// chain has run (so it stays on the text screen).
#pragma once

#include "kit/player_status.h"

namespace kit {

// A module player of the kit (the kit has one, for Scream Tracker 3 modules).
struct ModulePlayer {
  const char* name;
};
extern const ModulePlayer PlayerS3M;

struct Module;  // a loaded module

using InstrumentCallback = void (*)();

// Resets the settings to the kit's defaults: the host's default output found by
// detection ("No Sound" when none can be opened), 44100 Hz, 16-bit stereo.
void PlayerSetDefaults();
// The set-up screens; 1 when every screen was confirmed, 0 when cancelled.
int PlayerConfigure();
// Opens the sound output and the mixer with the settings as they stand.
void PlayerInit();
Module* PlayerLoadModule(const char* file_name, const ModulePlayer* player, InstrumentCallback callback);
// Starts the module; the player that plays it is returned.
const ModulePlayer* PlayerPlayModule(Module* module, int extra_channels);
// Stores a pointer to the player's status record; returns 0 (no error).
int PlayerGetStatus(const ModulePlayer* player, PlayerStatus** status);
void PlayerStopModule(Module* module);
void PlayerFreeModule(Module* module);
// Undoes the steps of PlayerInit that were completed.
void PlayerClose();

}  // namespace kit
