#include "host/cli/sound_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "pc/host.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoSound = "none";

struct SoundSettingsState {
  std::string sound;  // --sound
  bool recording = false;
  decltype(pc::SoundHooks::outputs) outputs;  // the host's
};
SoundSettingsState settings;

bool ParseNumber(const std::string& text, int* out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 0 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

// False with a note when the file is there but not one this program wrote.
bool Load(const std::string& path, pc::SoundChoice* choice) {
  std::ifstream in(path);
  if (!in) return false;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
    bool ok = eq != std::string::npos;
    if (ok && key == "output") choice->output = value;
    else if (ok && key == "rate_hz") ok = ParseNumber(value, &choice->format.rate_hz);
    else if (ok && key == "channels") ok = ParseNumber(value, &choice->format.channels);
    else if (ok && key == "bits") ok = ParseNumber(value, &choice->format.bits);
    if (!ok) {
      std::cerr << "moltra: " << path << ", line " << line_number << ": '" << line
                << "' is not NAME=VALUE; the sound set-up starts from the detected sound\n";
      return false;
    }
  }
  return true;
}

// Written beside itself and renamed over it, so an old file is never left half
// overwritten.
void Save(const pc::SoundChoice& choice) {
  const std::string path = SoundSettingsPath();
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << "# The sound set-up last confirmed in moltra's set-up screens.\n"
        << "output=" << choice.output << "\n"
        << "rate_hz=" << choice.format.rate_hz << "\n"
        << "channels=" << choice.format.channels << "\n"
        << "bits=" << choice.format.bits << "\n";
    out.flush();
    if (out) {
      out.close();
      fs::rename(partial, path, ec);
      if (!ec) return;
    }
  }
  fs::remove(partial, ec);
  std::cerr << "moltra: the sound set-up could not be remembered in " << path << '\n';
}

std::vector<std::string> HostOutputs() {
  return settings.outputs ? settings.outputs() : std::vector<std::string>();
}

bool Preference(pc::SoundChoice* choice) {
  const bool remembered = !settings.recording && Load(SoundSettingsPath(), choice);
  if (!settings.sound.empty()) {
    choice->output = settings.sound == kNoSound ? "" : settings.sound;
    return true;
  }
  if (!remembered) return false;
  const std::vector<std::string> outputs = HostOutputs();
  if (!choice->output.empty() && settings.outputs &&
      std::find(outputs.begin(), outputs.end(), choice->output) == outputs.end()) {
    std::cerr << "moltra: the sound output '" << choice->output << "' remembered in " << SoundSettingsPath()
              << " is not there now; the default output instead\n";
    choice->output = outputs.empty() ? "" : outputs.front();
  }
  return true;
}

}  // namespace

std::string SoundSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/moltra/sound.conf";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.config/moltra/sound.conf";
  return "";
}

void InstallSoundSettings(const Options& options, pc::SoundHooks* sound) {
  settings = SoundSettingsState{options.sound, !options.record_path.empty(), sound->outputs};
  sound->preference = Preference;
  sound->confirmed = Save;
}

bool CheckSoundOutput(const std::string& name, const pc::SoundHooks& sound, std::string* error) {
  if (name.empty() || name == kNoSound) return true;
  const std::vector<std::string> outputs = sound.outputs ? sound.outputs() : std::vector<std::string>();
  if (std::find(outputs.begin(), outputs.end(), name) != outputs.end()) return true;
  *error = "--sound: no output named '" + name + "'; the outputs are:";
  for (const std::string& output : outputs) *error += "\n  " + output;
  *error += "\n  none";
  return false;
}
