// The kit's settings: what the set-up screens choose and PlayerInit uses.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pc/host.h"

namespace kit {

enum class OutputMode { kStereo16, kMono16, kStereo8, kMono8 };

constexpr std::array<int, 5> kMixingRates = {11025, 22050, 32000, 44100, 48000};
constexpr int kDefaultMixingRate = 44100;

struct KitSettings {
  int card = 0;  // index into SoundCards(); the last entry is "No Sound"
  int mixing_rate_hz = kDefaultMixingRate;
  OutputMode output_mode = OutputMode::kStereo16;
};

KitSettings& Settings();

// The sound cards to choose from: the host's outputs by name, then "No Sound".
std::vector<std::string> SoundCards();
bool IsNoSound(int card);

// The settings as the host names them, and back; a name, rate or format the kit
// does not offer leaves that setting as it is.
pc::SoundChoice CurrentSoundChoice();
void ApplySoundChoice(const pc::SoundChoice& choice);

int OutputChannels(OutputMode mode);
int OutputBits(OutputMode mode);
const char* OutputModeName(OutputMode mode);

}  // namespace kit
