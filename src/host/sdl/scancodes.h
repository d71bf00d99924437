// Host keys as the PC keyboard sends them: SDL scancodes (USB HID usages) to
// scan code set 1.
#pragma once

#include <cstdint>

// The set-1 make code of a key (its break code is the make code | 0x80): 0xE0xx
// for the extended keys that send an 0xE0 byte first, 0 for a key the PC keyboard
// does not have or that sends a longer sequence (Print Screen, Pause).
uint16_t Set1MakeCode(int sdl_scancode);
