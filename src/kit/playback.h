// Playing a module in machine time with libxmp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/channel_status.h"
#include "kit/player_status.h"
#include "pc/host.h"

namespace kit {

// The kit's error lines: "MIDAS Error: " and what failed.
inline constexpr std::string_view kPlayerErrorPrefix = "MIDAS Error: ";
inline constexpr const char* kInvalidModule = "Invalid module file";
inline constexpr const char* kOutOfMemory = "Not enough memory";

// Loads a module from its bytes; false (with a message) when libxmp cannot.
bool PlaybackLoad(const std::vector<uint8_t>& bytes, std::string* error);
void PlaybackUnload();
// Starts the loaded module (only after PlaybackLoad succeeded) at the current
// machine time in the given format.
bool PlaybackStart(const pc::AudioFormat& format, bool to_device, std::string* error);
void PlaybackStop();
bool PlaybackPlaying();

// The status of what sounds at the current machine time.
PlayerStatus& PlaybackStatus();

// What the study of the music reads (kit/module_view.cpp); context is libxmp's,
// null before a module is loaded.
struct PlaybackView {
  void* context;
  bool playing;
  pc::MachineNs start;  // when the song's first sample sounds
  pc::AudioFormat format;
  const std::vector<uint8_t>* module;
  const ChannelsNow* channels;  // as heard now
};
PlaybackView PlaybackForView();

}  // namespace kit
