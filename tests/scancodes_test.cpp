// Host keys as the PC keyboard sends them: SDL scancodes to scan code set 1.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>

#include "host/sdl/scancodes.h"
#include "host/shared/keys.h"

namespace {

TEST(Scancodes, TheKeysTheShowAndTheScreensUse) {
  struct Case {
    SDL_Scancode key;
    uint16_t code;
  };
  for (Case c : {Case{SDL_SCANCODE_ESCAPE, 0x01}, Case{SDL_SCANCODE_RETURN, 0x1C}, Case{SDL_SCANCODE_SPACE, 0x39},
                 Case{SDL_SCANCODE_UP, 0xE048}, Case{SDL_SCANCODE_DOWN, 0xE050}, Case{SDL_SCANCODE_LEFT, 0xE04B},
                 Case{SDL_SCANCODE_RIGHT, 0xE04D}, Case{SDL_SCANCODE_KP_ENTER, 0xE01C},
                 Case{SDL_SCANCODE_KP_8, 0x48}, Case{SDL_SCANCODE_LCTRL, 0x1D}, Case{SDL_SCANCODE_RCTRL, 0xE01D},
                 Case{SDL_SCANCODE_LALT, 0x38}, Case{SDL_SCANCODE_RALT, 0xE038}, Case{SDL_SCANCODE_LSHIFT, 0x2A},
                 Case{SDL_SCANCODE_RSHIFT, 0x36}, Case{SDL_SCANCODE_F1, 0x3B}, Case{SDL_SCANCODE_F10, 0x44},
                 Case{SDL_SCANCODE_F11, 0x57}, Case{SDL_SCANCODE_F12, 0x58}, Case{SDL_SCANCODE_GRAVE, 0x29},
                 Case{SDL_SCANCODE_NONUSBACKSLASH, 0x56}, Case{SDL_SCANCODE_DELETE, 0xE053},
                 Case{SDL_SCANCODE_KP_PERIOD, 0x53}, Case{SDL_SCANCODE_KP_DIVIDE, 0xE035}}) {
    EXPECT_EQ(Set1MakeCode(c.key), c.code) << SDL_GetScancodeName(c.key);
  }
}

// The letters and digits agree with the names scripted keys use (--keys a@1).
TEST(Scancodes, LettersAndDigitsAgreeWithTheScriptedKeyNames) {
  for (char c = 'a'; c <= 'z'; ++c) {
    SDL_Scancode key = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
    EXPECT_EQ(Set1MakeCode(key), ScanCodeForName(std::string(1, c))) << c;
  }
  for (char c = '1'; c <= '9'; ++c) {
    SDL_Scancode key = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
    EXPECT_EQ(Set1MakeCode(key), ScanCodeForName(std::string(1, c))) << c;
  }
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_0), ScanCodeForName("0"));
}

// Every key the PC has is one key: no two host keys share a code, except the ISO
// keyboard's key by Enter, which sits where the US keyboard has backslash.
TEST(Scancodes, NoTwoKeysShareACodeAndMakeCodesHaveBit7Clear) {
  std::map<uint16_t, int> seen;
  int mapped = 0;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    uint16_t code = Set1MakeCode(s);
    if (code == 0) continue;
    ++mapped;
    EXPECT_EQ(code & 0x80, 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
    EXPECT_TRUE(code <= 0x7F || (code >> 8) == 0xE0) << std::hex << code;
    if (s != SDL_SCANCODE_NONUSHASH) {
      EXPECT_EQ(seen.count(code), 0u) << std::hex << code;
      seen[code] = s;
    }
  }
  // The 105-key keyboard (ISO, with the Windows keys) less Print Screen and Pause,
  // plus the second name SDL has for the key by Enter.
  EXPECT_EQ(mapped, 104);
}

TEST(Scancodes, KeysThePcLacksSendNothing) {
  for (SDL_Scancode s : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_PRINTSCREEN,
                         SDL_SCANCODE_PAUSE}) {
    EXPECT_EQ(Set1MakeCode(s), 0) << SDL_GetScancodeName(s);
  }
  EXPECT_EQ(Set1MakeCode(-1), 0);
  EXPECT_EQ(Set1MakeCode(SDL_NUM_SCANCODES), 0);
}

}  // namespace
