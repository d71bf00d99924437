// The sound set-up remembered between runs, where the desktop keeps settings:
// $XDG_CONFIG_HOME/moltra/sound.conf (~/.config/moltra when XDG_CONFIG_HOME is
// unset). Written when the set-up screens are confirmed; its choice is where they
// start next time, and the sound used when they are not shown (--no-setup, no
// terminal). --sound NAME|none takes the place of its output; a recording starts
// from the detected sound at the kit's own format, whatever is remembered.
#pragma once

#include <string>

#include "host/core/options.h"
#include "pc/host.h"

// The file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string SoundSettingsPath();

// Sets the preference and confirmed hooks of the sound section, whose outputs
// (the host's, set before) it checks a remembered output against.
void InstallSoundSettings(const Options& options, pc::SoundHooks* sound);

// --sound NAME against the outputs the sound section has; false with a message naming them.
bool CheckSoundOutput(const std::string& name, const pc::SoundHooks& sound, std::string* error);
