#include "kit/settings.h"

#include "pc/host.h"

namespace kit {

KitSettings& Settings() {
  static KitSettings settings;
  return settings;
}

std::vector<std::string> SoundCards() {
  pc::HostHooks& host = pc::Host();
  std::vector<std::string> cards;
  if (host.audio_outputs) cards = host.audio_outputs();
  cards.emplace_back("No Sound");
  return cards;
}

bool IsNoSound(int card) { return card < 0 || card >= static_cast<int>(SoundCards().size()) - 1; }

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
