// The proportional bitmap font: 52 glyphs of GlyphHeight rows by GlyphPitch bytes,
// loaded once from the data file, drawn transparently into ScreenBuffer.
#pragma once

#include <array>
#include <cstdint>

constexpr int kGlyphCount = 52;
constexpr int kSpaceWidthGlyph = 32;  // the letter I: a space is as wide as an I and its gap

struct FontState {
  uint8_t GlyphHeight = 0;
  uint8_t GlyphPitch = 0;
  std::array<uint8_t, kGlyphCount + 1> GlyphWidths{};  // numbered 1..52
  std::array<uint8_t, 768> FontPalette{};
};

extern FontState font;

// Reads the font chunk into WorkBufferA and unpacks it into FontBuffer,
// GlyphWidths and FontPalette.
void LoadFont();
// Draws text with its pen starting at x; leaves the end column (the final pen
// position minus 1) in TextWidths entry 12.
void DrawText(int16_t x, int16_t y, const char* text);
void DrawGlyph(int16_t x, int16_t y, int width, int height, uint16_t source_offset, int source_pitch);

// The glyph number (1..52) of a code page 437 character, 0 for none.
int GlyphNumber(uint8_t code);
