// The proportional bitmap font: 52 glyphs of GlyphHeight rows by GlyphPitch bytes,
// loaded once from the data file, drawn transparently into ScreenBuffer.
#pragma once

#include <array>
#include <cstdint>

#include "base/blocks.h"
#include "pc/memory_block.h"

namespace show {

constexpr int kGlyphCount = 52;
constexpr int kSpaceWidthGlyph = 32;  // the letter I: a space is as wide as an I and its gap
// DOS error 13, "invalid data": the exit code of a font chunk whose header breaks
// the font's limits.
constexpr int kInvalidDataError = 13;

struct FontState {
  uint8_t GlyphHeight = 0;
  uint8_t GlyphPitch = 0;
  std::array<uint8_t, kGlyphCount + 1> GlyphWidths{};  // numbered 1..52
  std::array<uint8_t, 768> FontPalette{};
};

extern FontState& font;

// Reads the font chunk into WorkBufferA and unpacks it into FontBuffer,
// GlyphWidths and FontPalette. A header that breaks the font's limits (height or
// pitch 0, 52 glyphs larger than FontBuffer, a glyph width of 0 or above the
// pitch) ends the run with "Runtime error 013" naming the data file.
void LoadFont();
// Draws text with its pen starting at x; leaves the end column (the final pen
// position minus 1) in TextWidths entry 12. Only glyphs wholly inside columns
// 0..318 are drawn; of those, only the rows inside the frame.
void DrawText(int16_t x, int16_t y, const char* text);
// Copies the non-zero pixels of a width x height glyph from FontBuffer, writing
// nothing outside the 320x200 frame of destination.
void DrawGlyph(int16_t x, int16_t y, int width, int height, uint16_t source_offset, int source_pitch,
               pc::Block destination);

// The glyph number (1..52) of a code page 437 character, 0 for none.
int GlyphNumber(uint8_t code);

// Measures TextSlots 0..count-1 into TextWidths 0..count-1 by drawing each at
// (0, 0); the frame is to be cleared afterwards.
void MeasureTextSlots(int count);
// The pen that centres a text of the measured width on column 159.
constexpr int16_t CentredPen(uint16_t width) { return static_cast<int16_t>(159 - width / 2); }
// Draws TextSlots entry slot centred on column 159 by its measured width.
void DrawCentredSlot(int slot, int16_t y);

}  // namespace show
