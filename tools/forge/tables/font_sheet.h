// The glyphs of the bitmap font, drawn pixel for pixel: strokes three pixels wide, bars two rows
// tall, capitals of twelve rows. The font chunk adds the shading and the drop shadow.
#pragma once

#include <array>

#include "tables/font_chunk.h"

namespace forge::font {

struct GlyphMask {
  int width = 0;  // columns of the letter itself; the shadow adds one
  std::array<std::array<bool, kPitch>, kHeight> set{};

  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < kPitch && y < kHeight && set[y][x]; }
};

// Glyphs 1..52 in font order: ! ' ( ) * , - . /  0-9  : ; ? @  A-Z  Å Ä Ö.
const GlyphMask& GlyphMaskAt(int number);

}  // namespace forge::font
