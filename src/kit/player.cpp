#include "kit/player.h"

#include <new>
#include <string>
#include <vector>

#include "kit/playback.h"
#include "kit/settings.h"
#include "pc/dos_exit.h"
#include "pc/dos_file.h"
#include "pc/host.h"

namespace kit {

const ModulePlayer PlayerS3M{"Scream Tracker 3"};

struct Module {};  // the kit holds one

namespace {

constexpr uint32_t kMaxModuleBytes = 8u << 20;
constexpr uint32_t kSignatureOffset = 44;

struct KitState {
  bool device_open = false;
  Module module;
  bool module_loaded = false;
  PlayerStatus idle_status;  // what a player that is not playing reports
};
KitState kit_state;

void CloseKit() {
  PlaybackUnload();
  kit_state.module_loaded = false;
  if (kit_state.device_open) {
    pc::HostHooks& host = pc::Host();
    if (host.sound.close) host.sound.close();
    kit_state.device_open = false;
  }
}

// The error stop: the kit closes itself and the program ends.
[[noreturn]] void ErrorStop(const std::string& message) {
  CloseKit();
  pc::DosTerminate(1, std::string(kPlayerErrorPrefix) + message);
}

// Reads a whole file through DOS; the DOS error number on failure.
int ReadModuleFile(const char* name, std::vector<uint8_t>* bytes) {
  pc::DosResult open = pc::DosOpenRead(name);
  if (open.error) return open.error;
  uint8_t chunk[32768];
  for (;;) {
    pc::DosResult r = pc::DosReadInto(open.value, chunk, sizeof chunk);
    if (r.error) {
      pc::DosClose(open.value);
      return r.error;
    }
    try {
      bytes->insert(bytes->end(), chunk, chunk + r.value);
    } catch (const std::bad_alloc&) {
      pc::DosClose(open.value);
      ErrorStop(kOutOfMemory);
    }
    if (r.value < sizeof chunk || bytes->size() > kMaxModuleBytes) break;
  }
  pc::DosClose(open.value);
  return 0;
}

}  // namespace

void PlayerSetDefaults() {
  // Detection: card 0 is the host's default output, or "No Sound" when the host
  // has none; PlayerInit falls back to "No Sound" when the output cannot be opened.
  // A choice the host prefers (an earlier run's) is the start instead.
  Settings() = KitSettings{};
  pc::HostHooks& host = pc::Host();
  pc::SoundChoice preferred;
  if (host.sound.preference && host.sound.preference(&preferred)) ApplySoundChoice(preferred);
}

void PlayerInit() {
  KitSettings& s = Settings();
  pc::HostHooks& host = pc::Host();
  if (!IsNoSound(s.card) && host.sound.open) {
    pc::AudioFormat format{s.mixing_rate_hz, OutputChannels(s.output_mode), OutputBits(s.output_mode)};
    kit_state.device_open = host.sound.open(s.card, format);
  }
  // An output that cannot be opened leaves the music running silently.
  if (!kit_state.device_open) s.card = static_cast<int>(SoundCards().size()) - 1;
}

Module* PlayerLoadModule(const char* file_name, const ModulePlayer* player, InstrumentCallback callback) {
  (void)player;
  (void)callback;
  std::vector<uint8_t> bytes;
  std::string message;
  bool loaded = false;
  // The module is kept in the host's memory: none left for it is the kit's
  // error, as for its player's context.
  try {
    int error = ReadModuleFile(file_name, &bytes);
    if (error == 2 || error == 3) ErrorStop("File does not exist");
    if (error) ErrorStop("Unable to read file");
    if (bytes.size() > kMaxModuleBytes || bytes.size() < kSignatureOffset + 4 ||
        std::string(bytes.begin() + kSignatureOffset, bytes.begin() + kSignatureOffset + 4) != "SCRM") {
      ErrorStop(kInvalidModule);
    }
    loaded = PlaybackLoad(bytes, &message);
  } catch (const std::bad_alloc&) {
    message = kOutOfMemory;
  }
  if (!loaded) ErrorStop(message);
  kit_state.module_loaded = true;
  return &kit_state.module;
}

const ModulePlayer* PlayerPlayModule(Module* module, int extra_channels) {
  (void)extra_channels;
  if (!module || !kit_state.module_loaded) ErrorStop("Module not loaded");
  KitSettings& s = Settings();
  pc::AudioFormat format{s.mixing_rate_hz, OutputChannels(s.output_mode), OutputBits(s.output_mode)};
  std::string message;
  if (!PlaybackStart(format, kit_state.device_open, &message)) ErrorStop(message);
  return &PlayerS3M;
}

int PlayerGetStatus(const ModulePlayer* player, PlayerStatus** status) {
  (void)player;
  *status = PlaybackPlaying() ? &PlaybackStatus() : &kit_state.idle_status;
  return 0;
}

void PlayerStopModule(Module* module) {
  (void)module;
  PlaybackStop();
}

void PlayerFreeModule(Module* module) {
  (void)module;
  if (!kit_state.module_loaded) return;
  PlaybackUnload();
  kit_state.module_loaded = false;
}

void PlayerClose() { CloseKit(); }

}  // namespace kit
