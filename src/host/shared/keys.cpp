/*
 * Translates key names to scan codes without regard to case, trying the table of named keys first
 * and then single digits and letters. KeyNames builds its list from the same table, so a key added
 * there shows up in the usage too.
 */
#include "host/shared/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// The size must match the entries: one too many does not compile, one too few leaves a null name
// for the search to compare with.
constexpr std::array<std::pair<const char*, uint16_t>, 26> kNamedKeys = {{
    {"esc", 0x01},       {"escape", 0x01},  {"enter", 0x1C},     {"return", 0x1C},   {"space", 0x39},
    {"tab", 0x0F},       {"backspace", 0x0E}, {"up", 0xE048},    {"down", 0xE050},   {"left", 0xE04B},
    {"right", 0xE04D},   {"f1", 0x3B},      {"f2", 0x3C},        {"f3", 0x3D},       {"f4", 0x3E},
    {"f5", 0x3F},        {"f6", 0x40},      {"f7", 0x41},        {"f8", 0x42},       {"f9", 0x43},
    {"f10", 0x44},       {"minus", 0x0C},   {"home", 0xE047},    {"end", 0xE04F},    {"pageup", 0xE049},
    {"pagedown", 0xE051},
}};

// Set-1 make codes of the letter rows and the digits.
constexpr const char* kRowQ = "qwertyuiop";  // 0x10..0x19
constexpr const char* kRowA = "asdfghjkl";   // 0x1E..0x26
constexpr const char* kRowZ = "zxcvbnm";     // 0x2C..0x32

}  // namespace

uint16_t ScanCodeForName(const std::string& raw) {
  std::string name = raw;
  // Taken as unsigned char because tolower is undefined for negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [key, code] : kNamedKeys) {
    if (name == key) return code;
  }
  if (name.size() == 1) {
    char c = name[0];
    // '5' gives 0x02 + 4 = 0x06.
    if (c >= '1' && c <= '9') return static_cast<uint16_t>(0x02 + (c - '1'));
    // On the keyboard 0 follows 9, so its code does too.
    if (c == '0') return 0x0B;
    for (auto [row, first] : {std::pair{kRowQ, 0x10}, std::pair{kRowA, 0x1E}, std::pair{kRowZ, 0x2C}}) {
      for (int i = 0; row[i]; ++i) {
        // 's' is at index 1 of its row, which starts at 0x1E, and gives 0x1F.
        if (row[i] == c) return static_cast<uint16_t>(first + i);
      }
    }
  }
  return 0;
}

std::string KeyNames() {
  std::string names;
  for (const auto& [key, code] : kNamedKeys) names += std::string(key) + ", ";
  return names + "the letters a to z and the digits 0 to 9";
}
