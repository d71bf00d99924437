// An 80x25 colour text screen as the VGA's text mode holds it: one 16-bit cell a
// character, the attribute in the high byte (background in bits 4..6, foreground
// in bits 0..3) and the code page 437 character in the low byte. The kit's set-up
// screens draw here; the host shows it on its terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kit {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

struct TextScreen {
  std::array<uint16_t, kTextColumns * kTextRows> cells{};
};

constexpr uint16_t TextCell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(attribute << 8 | character);
}
constexpr uint8_t CellCharacter(uint16_t cell) { return static_cast<uint8_t>(cell); }

// Everything is clipped to the screen.
void FillText(TextScreen& screen, int x, int y, int width, int height, uint8_t character, uint8_t attribute);
void WriteText(TextScreen& screen, int x, int y, std::string_view text, uint8_t attribute);
// The text centred on column 40 (in the 80 columns).
void WriteCentred(TextScreen& screen, int y, std::string_view text, uint8_t attribute);
// A double-line frame around the rectangle's edge.
void DrawFrame(TextScreen& screen, int x, int y, int width, int height, uint8_t attribute);
// Changes the attributes of the rectangle, keeping its characters (a shadow).
void ShadeText(TextScreen& screen, int x, int y, int width, int height, uint8_t attribute);

}  // namespace kit
