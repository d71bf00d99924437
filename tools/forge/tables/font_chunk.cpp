// The font chunk: a one-byte pad, the glyph height and pitch, 52 glyph widths, 52 glyphs of
// height x pitch palette indices (0 transparent) and the font's 768-byte palette.
//
// The glyphs of the sheet are lit from the top left: a gold-to-crimson gradient by pixel row, a
// pale highlight on the top edge of every stroke, a lighter left edge, and a dark violet drop
// shadow one pixel right and down. A glyph's width counts its shadow column.
#include <algorithm>

#include "chunks.h"
#include "common/glyphs.h"
#include "common/palette.h"
#include "tables/font_chunk.h"
#include "tables/font_sheet.h"

namespace forge {
namespace {

using namespace font;

std::uint8_t Shade(const GlyphMask& m, int x, int y) {
  if (m.At(x, y)) {
    if (!m.At(x, y - 1)) return kHighlight;
    if (!m.At(x - 1, y)) return static_cast<std::uint8_t>(kEdgeFirst + std::clamp(y - kCapTop, 0, kCapRows - 1));
    return static_cast<std::uint8_t>(kBodyFirst + y);
  }
  return m.At(x - 1, y - 1) ? kShadow : 0;
}

Palette FontPalette() {
  Palette p;
  // Body by pixel row: warm gold for the marks above the capitals, then pale gold at the top of
  // the capitals through gold and orange to crimson at their foot.
  p.Ramps({{kBodyFirst, {63, 56, 26}},
           {kBodyFirst + 2, {63, 50, 16}},
           {kBodyFirst + 3, {63, 61, 44}},
           {kBodyFirst + 7, {63, 46, 10}},
           {kBodyFirst + 11, {58, 26, 4}},
           {kBodyFirst + 14, {40, 8, 14}},
           {kBodyFirst + 15, {30, 4, 16}}});
  p.Set(kShadow, {12, 3, 20});
  // The lit left edges, the same gradient lifted toward white.
  p.Ramps({{kEdgeFirst, {63, 63, 60}}, {kEdgeFirst + 4, {63, 58, 30}}, {kEdgeFirst + 8, {63, 42, 18}},
           {kEdgeFirst + kCapRows - 1, {54, 24, 22}}});
  p.Set(kHighlight, {63, 63, 63});
  p.Set(31, {63, 63, 63});
  // The rest: a dim night-blue ramp, so anything drawn with it stays behind the text.
  p.Ramps({{32, {0, 0, 6}}, {128, {6, 4, 24}}, {255, {24, 14, 40}}});
  p.Set(kPointColour, {52, 58, 63});
  return p;
}

}  // namespace

Bytes FontChunk() {
  Bytes out;
  out.reserve(3 + kGlyphCount + kGlyphCount * kGlyphBytes + Palette::kBytes);
  out.push_back(0);
  out.push_back(kHeight);
  out.push_back(kPitch);
  for (int g = 1; g <= kGlyphCount; ++g) out.push_back(static_cast<std::uint8_t>(GlyphMaskAt(g).width + 1));
  for (int g = 1; g <= kGlyphCount; ++g) {
    const GlyphMask& m = GlyphMaskAt(g);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kPitch; ++x) out.push_back(Shade(m, x, y));
    }
  }
  Bytes pal = FontPalette().ToBytes();
  out.insert(out.end(), pal.begin(), pal.end());
  return out;
}

}  // namespace forge
