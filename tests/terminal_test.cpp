// The kit's text screen on an ANSI terminal: keys typed decoded as the BIOS
// reports them, and cells drawn as UTF-8 with the terminal's colours.
#include <gtest/gtest.h>

#include <vector>

#include "host/shared/text_screen_ansi.h"

namespace {

struct KeyCase {
  const char* bytes;
  uint16_t key;
  size_t used;
};

TEST(TerminalKeys, SequencesBecomeTheBiosKeyCodes) {
  for (const KeyCase& c : {
           KeyCase{"\x1b[A", 0x4800, 3}, KeyCase{"\x1b[B", 0x5000, 3}, KeyCase{"\x1bOA", 0x4800, 3},
           KeyCase{"\x1bOB", 0x5000, 3}, KeyCase{"\x1b[1;5A", 0x4800, 6},  // with Ctrl: still Up
           KeyCase{"\x1b[H", 0x4700, 3}, KeyCase{"\x1b[1~", 0x4700, 4}, KeyCase{"\x1b[F", 0x4F00, 3},
           KeyCase{"\x1b[5~", 0x4900, 4}, KeyCase{"\x1b[6~", 0x5100, 4}, KeyCase{"\r", 0x1C0D, 1},
           KeyCase{"\n", 0x1C0D, 1}, KeyCase{"\x1bOM", 0x1C0D, 3}, KeyCase{" ", 0x3920, 1},
           KeyCase{"a", 0x1E61, 1}, KeyCase{"A", 0x1E41, 1}, KeyCase{"1", 0x0231, 1},
           KeyCase{"\x1b[M", 0, 3},   // not a key: taken and dropped
           KeyCase{"\x1b[?1;2c", 0, 7},  // a terminal's answer, not a key
           KeyCase{"\x1b\x1b[A", 0x011B, 1},  // Esc, then Up
       }) {
    uint16_t key = 0xFFFF;
    EXPECT_EQ(DecodeTerminalKey(c.bytes, false, &key), c.used) << c.bytes + 1;
    EXPECT_EQ(key, c.key) << c.bytes + 1;
  }
}

TEST(TerminalKeys, ALoneEscWaitsForTheRestOfASequenceThenIsEsc) {
  uint16_t key = 0;
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1", "\x1bO"}) {
    EXPECT_EQ(DecodeTerminalKey(start, false, &key), 0u) << start + 1;
    EXPECT_EQ(DecodeTerminalKey(start, true, &key), 1u) << start + 1;
    EXPECT_EQ(key, 0x011B);
  }
  EXPECT_EQ(DecodeTerminalKey("", true, &key), 0u);
}

TEST(TerminalKeys, ARunawaySequenceIsDroppedWhole) {
  uint16_t key = 0xFFFF;
  std::string junk = "\x1b[" + std::string(30, '1');
  EXPECT_EQ(DecodeTerminalKey(junk, false, &key), 16u);
  EXPECT_EQ(key, 0);
}

TEST(TextScreenAnsi, CodePage437BoxesAndSymbolsAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0), " ");
  EXPECT_EQ(Cp437ToUtf8(0xC9), "\u2554");  // ╔
  EXPECT_EQ(Cp437ToUtf8(0xCD), "\u2550");  // ═
  EXPECT_EQ(Cp437ToUtf8(0xBA), "\u2551");  // ║
  EXPECT_EQ(Cp437ToUtf8(0xBC), "\u255D");  // ╝
  EXPECT_EQ(Cp437ToUtf8(0x18), "\u2191");  // ↑
  EXPECT_EQ(Cp437ToUtf8(0x19), "\u2193");  // ↓
  EXPECT_EQ(Cp437ToUtf8(0xB0), "\u2591");  // ░
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");  // █
  EXPECT_EQ(Cp437ToUtf8(0x82), "\u00E9");  // é
  EXPECT_EQ(Cp437ToUtf8(0xE1), "\u00DF");  // ß
  EXPECT_EQ(Cp437ToUtf8(0xFF), "\u00A0");
}

TEST(TextScreenAnsi, CellsAreDrawnCentredWithTheirColours) {
  // Two rows of three: "AB" white on blue then a red-on-grey box corner.
  std::vector<uint16_t> cells = {0x1F41, 0x1F42, 0x74C9, 0x0720, 0x0720, 0x0720};
  std::string out = RenderTextScreen(cells.data(), 3, 2, 7, 4);
  // Centred on 7x4: the first row at row 2, column 3 (one-based).
  EXPECT_NE(out.find("\x1b[2;3H"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[3;3H"), std::string::npos) << out;
  // White on blue: bright white (97) on blue (44); then black... red (31) on light grey (47).
  EXPECT_NE(out.find("\x1b[0;97;44mAB\x1b[0;31;47m\u2554"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[0;37;40m   "), std::string::npos) << out;
}

// An 80x24 terminal (a tmux pane under its status line): the bottom line, with the
// keys, stays; the row above it goes.
TEST(TextScreenAnsi, ASmallTerminalKeepsTheTopLeftAndTheBottomLine) {
  std::vector<uint16_t> cells(80 * 25, 0x1F41);
  for (int x = 0; x < 80; ++x) cells[24 * 80 + x] = 0x705A;  // 'Z' on the bottom line
  std::string out = RenderTextScreen(cells.data(), 80, 25, 40, 10);
  EXPECT_NE(out.find("\x1b[9;1H\x1b[0;97;44m" + std::string(40, 'A') + "\x1b[10;1H\x1b[0;30;47m" +
                     std::string(40, 'Z')),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\x1b[11;1H"), std::string::npos);
  EXPECT_EQ(out.find("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), std::string::npos);  // 41: clipped
}

}  // namespace
