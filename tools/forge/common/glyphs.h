// Letter shapes on a grid of at most 5 columns by 7 rows, for the lettering that pictures carry
// (scaled up by Lettering). The bitmap font draws its own glyphs (font_sheet.cpp).
#pragma once

#include <string_view>

namespace forge {

inline constexpr int kGlyphCount = 52;
inline constexpr int kDesignRows = 7;
inline constexpr int kDesignMaxColumns = 5;

struct GlyphDesign {
  const char* name;     // what the glyph shows, for messages
  int columns;          // 1..5
  const char* rows;     // kDesignRows rows of `columns` marks, '#' set and '.' clear, split by '|'
  bool Set(int column, int row) const;
};

// Glyphs 1..52 in font order: ! ' ( ) * , - . /  0-9  : ; ? @  A-Z  Å Ä Ö.
const GlyphDesign& GlyphDesignAt(int number);

// The glyph number (1..52) of a code page 437 character in the show's font, 0 for none.
int GlyphNumber(unsigned char c);

// The design for a character of the show's texts (capitals, digits, the font's punctuation and
// the code page 437 bytes of Å, Ä, Ö); nullptr for anything else, a space included.
const GlyphDesign* GlyphForChar(unsigned char c);

}  // namespace forge
