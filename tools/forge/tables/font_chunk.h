// Geometry and colours of the bitmap font, for the font chunk and for anything that checks it.
#pragma once

namespace forge::font {

inline constexpr int kHeight = 16;  // pixel rows in every glyph
inline constexpr int kPitch = 11;   // bytes per glyph row: the cell width
inline constexpr int kGlyphBytes = kHeight * kPitch;
inline constexpr int kCapTop = 3;     // first row of the capitals; rows 0..2 hold the marks of Å Ä Ö
inline constexpr int kCapRows = 12;   // rows 3..14; row 15 takes the drop shadow

// Font palette entries the glyphs are drawn with, all within 1..31: later scenes keep entries
// 0..31 of the font's palette for their texts and use the rest for themselves.
inline constexpr int kBodyFirst = 1;   // body colour of pixel row r is kBodyFirst + r, r = 0..15
inline constexpr int kShadow = 17;     // drop shadow one pixel right and down
inline constexpr int kEdgeFirst = 18;  // left edge of a stroke on capital row r: kEdgeFirst + r, r = 0..11
inline constexpr int kHighlight = 30;  // top edge of every stroke
inline constexpr int kPointColour = 200;  // the title's points: bright on black

}  // namespace forge::font
