/*
 * Reads the pictures folder from the desktop's user-dirs.dirs: the quoted value goes through
 * Expand, and the result is returned only if it is an existing folder other than home.
 */
#include "host/shared/pictures_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A value as xdg-user-dirs writes it: "$HOME/Pictures" or "/absolute/path", in
// double quotes; other forms are not read.
std::string Expand(const std::string& quoted, const std::string& home) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return "";
  std::string value = quoted.substr(1, quoted.size() - 2);
  if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
  // A bare "" leaves value empty; value[0] is then the terminating null, so the result is empty
  // too.
  return value[0] == '/' ? value : "";
}

}  // namespace

std::string PicturesFolder() {
  const char* home_env = std::getenv("HOME");
  if (!home_env || !home_env[0]) return "";
  const std::string home = home_env;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs = (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(dirs);
  std::string folder;
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    // The last such line wins, even when its value cannot be read and empties folder again.
    if (line.rfind(key, 0) == 0) folder = Expand(line.substr(key.size()), home);
  }
  std::error_code ec;
  if (folder.empty() || std::filesystem::equivalent(folder, home, ec) || !std::filesystem::is_directory(folder, ec)) {
    return "";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
