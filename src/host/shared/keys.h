// Key names for scripted keys, and their PC set-1 scan codes.
#pragma once

#include <cstdint>
#include <string>

// The make code of a named key ("esc", "enter", "space", "up", "a", "f1"...):
// 0xE0xx for extended keys, 0 for an unknown name.
uint16_t ScanCodeForName(const std::string& name);

// The names ScanCodeForName knows, for the usage: "esc, escape, ..., a to z, 0 to 9".
std::string KeyNames();
