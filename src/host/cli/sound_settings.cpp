#include "host/cli/sound_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "host/shared/output_file.h"
#include "host/shared/printable.h"
#include "pc/host.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoSound = "none";
// The file this program writes holds about 100 bytes; anything much larger is not
// one of its own, and is not read.
constexpr off_t kMaxBytes = 4096;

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

// Its bytes, when it is a regular file (or a link to one) of a settings file's
// size: a device, a pipe or a folder of that name is never read, so it cannot
// block the start or fill the memory. Nothing and no note when there is no file.
bool ReadSmallFile(const std::string& path, std::string* text) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      std::cerr << "moltra: " << Printable(path) << ": " << std::strerror(errno)
                << "; the sound set-up starts from the detected sound\n";
    }
    return false;
  }
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const char* wrong = !regular ? "is not a regular file" : st.st_size > kMaxBytes ? "is larger than a settings file" : nullptr;
  if (wrong) {
    std::cerr << "moltra: " << Printable(path) << " " << wrong << "; the sound set-up starts from the detected sound\n";
    close(fd);
    return false;
  }
  char buffer[kMaxBytes + 1];
  ssize_t n = 0, got = 0;
  while (got <= kMaxBytes && (n = read(fd, buffer + got, sizeof buffer - got)) > 0) got += n;
  close(fd);
  if (n < 0 || got > kMaxBytes) {
    std::cerr << "moltra: " << Printable(path) << ": cannot be read whole; the sound set-up starts from the detected sound\n";
    return false;
  }
  text->assign(buffer, static_cast<size_t>(got));
  return true;
}

// The start of a line that is not what this program writes, as the note shows it.
std::string Excerpt(const std::string& line) {
  constexpr size_t kShown = 60;
  return Printable(line.substr(0, kShown)) + (line.size() > kShown ? "..." : "");
}

// False with a note when the file is there but not one this program wrote.
bool Load(const std::string& path, pc::SoundChoice* choice) {
  std::string text;
  if (!ReadSmallFile(path, &text)) return false;
  std::istringstream in(text);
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
      std::cerr << "moltra: " << Printable(path) << ", line " << line_number << ": '" << Excerpt(line)
                << "' is not NAME=VALUE; the sound set-up starts from the detected sound\n";
      return false;
    }
  }
  return true;
}

// Written under its partial name and renamed over it, so an old file is never
// left half overwritten.
void Save(const pc::SoundChoice& choice) {
  const std::string path = SoundSettingsPath();
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ostringstream text;
  text << "# The sound set-up last confirmed in moltra's set-up screens.\n"
       << "output=" << choice.output << "\n"
       << "rate_hz=" << choice.format.rate_hz << "\n"
       << "channels=" << choice.format.channels << "\n"
       << "bits=" << choice.format.bits << "\n";
  const std::string bytes = text.str();
  OutputFile file;
  std::string error;
  if (BeginOutput(path, {"the sound set-up"}, &file, &error)) {
    if (write(file.fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        CommitOutput(&file, &error)) {
      return;
    }
    if (error.empty()) error = Printable(path) + ": " + std::strerror(errno);
    DiscardOutput(&file);
  }
  std::cerr << "moltra: the sound set-up could not be remembered (" << Printable(error) << ")\n";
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
    std::cerr << "moltra: the sound output '" << Printable(choice->output) << "' remembered in "
              << Printable(SoundSettingsPath())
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
