// Geometry and colours of the bitmap font, for the font chunk and for anything that checks it.
#pragma once

namespace forge::font {

inline constexpr int kHeight = 16;  // pixel rows in every glyph
inline constexpr int kPitch = 11;   // bytes per glyph row: the cell width
inline constexpr int kGlyphBytes = kHeight * kPitch;
inline constexpr int kScale = 2;    // design cells are 2 x 2 pixels
inline constexpr int kTopRow = 1;   // first pixel row of the letter body

// Font palette entries the glyphs are drawn with.
inline constexpr int kBodyFirst = 1;   // body colour of pixel row r is kBodyFirst + r, r = 0..15
inline constexpr int kShadow = 17;     // drop shadow one pixel right and down
inline constexpr int kHighlight = 30;  // top edge of every stroke
inline constexpr int kPointColour = 200;  // bright: the title's points are drawn in it

}  // namespace forge::font
