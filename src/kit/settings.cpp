/*
 * Holds the one set of sound choices and translates it to and from the host's form. The kit keeps
 * the card as an index, the host as a name, so both directions go through the list that
 * SoundCards() builds afresh on each call. Silence is the list's last entry here and an empty name
 * on the host's side.
 */
#include "kit/settings.h"

#include <algorithm>

#include "pc/host.h"

namespace kit {

KitSettings& Settings() {
  static KitSettings settings;
  return settings;
}

std::vector<std::string> SoundCards() {
  pc::HostHooks& host = pc::Host();
  std::vector<std::string> cards;
  if (host.sound.outputs) cards = host.sound.outputs();
  cards.emplace_back("No Sound");
  return cards;
}

// An index outside the list counts as silence too: with two outputs the list has three entries, so
// 2 and above or below 0 give true. False means the index can be used on the list.
bool IsNoSound(int card) { return card < 0 || card >= static_cast<int>(SoundCards().size()) - 1; }

pc::SoundChoice CurrentSoundChoice() {
  const KitSettings& s = Settings();
  const std::vector<std::string> cards = SoundCards();
  return {IsNoSound(s.card) ? std::string() : cards[s.card],
          {s.mixing_rate_hz, OutputChannels(s.output_mode), OutputBits(s.output_mode)}};
}

void ApplySoundChoice(const pc::SoundChoice& choice) {
  KitSettings& s = Settings();
  const std::vector<std::string> cards = SoundCards();
  if (choice.output.empty()) {
    s.card = static_cast<int>(cards.size()) - 1;
  } else {
    // The search stops before the last entry, so the kit's own "No Sound" is never matched by
    // name.
    auto it = std::find(cards.begin(), cards.end() - 1, choice.output);
    if (it != cards.end() - 1) s.card = static_cast<int>(it - cards.begin());
  }
  if (std::find(kMixingRates.begin(), kMixingRates.end(), choice.format.rate_hz) != kMixingRates.end()) {
    s.mixing_rate_hz = choice.format.rate_hz;
  }
  // Channels and bits must both fit: 2 and 8 give kStereo8, while 2 and 24 match nothing.
  for (OutputMode mode : {OutputMode::kStereo16, OutputMode::kMono16, OutputMode::kStereo8, OutputMode::kMono8}) {
    if (OutputChannels(mode) == choice.format.channels && OutputBits(mode) == choice.format.bits) s.output_mode = mode;
  }
}

int OutputChannels(OutputMode mode) {
  return mode == OutputMode::kStereo16 || mode == OutputMode::kStereo8 ? 2 : 1;
}

int OutputBits(OutputMode mode) {
  return mode == OutputMode::kStereo16 || mode == OutputMode::kMono16 ? 16 : 8;
}

const char* OutputModeName(OutputMode mode) {
  switch (mode) {
    case OutputMode::kStereo16: return "16-bit stereo";
    case OutputMode::kMono16: return "16-bit mono";
    case OutputMode::kStereo8: return "8-bit stereo";
    case OutputMode::kMono8: return "8-bit mono";
  }
  return "";
}

}  // namespace kit
