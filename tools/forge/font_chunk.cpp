// The font chunk: a one-byte pad, the glyph height and pitch, 52 glyph widths, 52 glyphs of
// height x pitch palette indices (0 transparent) and the font's 768-byte palette.
//
// Each glyph is its 5 x 7 design at twice the size, so strokes are two pixels thick, coloured by
// a vertical gold-to-orange gradient with a pale highlight on the top edge of every stroke and a
// dark drop shadow one pixel to the right and below. A glyph of n design columns is 2n + 1 pixels
// wide, shadow included.
#include <stdexcept>
#include <string>

#include "chunks.h"
#include "font_chunk.h"
#include "glyphs.h"
#include "palette.h"

namespace forge {
namespace {

using namespace font;

void check_design(const GlyphDesign& d) {
  std::string rows = d.rows;
  bool ok = d.columns >= 1 && d.columns <= kDesignMaxColumns &&
            rows.size() == static_cast<std::size_t>(kDesignRows * (d.columns + 1) - 1);
  for (std::size_t i = 0; ok && i < rows.size(); ++i) {
    bool separator = (i + 1) % (d.columns + 1) == 0;
    ok = separator ? rows[i] == '|' : (rows[i] == '#' || rows[i] == '.');
  }
  if (!ok) throw std::logic_error(std::string("malformed glyph design: ") + d.name);
}

bool body(const GlyphDesign& d, int x, int y) {
  if (x < 0 || y < kTopRow) return false;
  return d.set(x / kScale, (y - kTopRow) / kScale);
}

int glyph_width(const GlyphDesign& d) { return kScale * d.columns + 1; }

Palette font_palette() {
  Palette p;
  // The body gradient, top row to bottom row: pale gold, gold, deep orange.
  p.ramps({{kBodyFirst, {63, 62, 44}}, {kBodyFirst + 7, {63, 48, 12}}, {kBodyFirst + 15, {50, 18, 4}}});
  p.set(kShadow, {6, 2, 14});
  p.ramp(18, 29, {10, 4, 22}, {36, 20, 52});  // violet, not drawn with yet
  p.set(kHighlight, {63, 63, 58});
  p.set(31, {63, 63, 63});
  // The rest: a dim night-blue ramp, so anything drawn with it stays behind the text.
  p.ramps({{32, {0, 0, 6}}, {128, {6, 4, 24}}, {255, {24, 14, 40}}});
  p.set(kPointColour, {63, 63, 63});
  return p;
}

}  // namespace

Bytes font_chunk() {
  Bytes out;
  out.reserve(3 + kGlyphCount + kGlyphCount * kGlyphBytes + Palette::kBytes);
  out.push_back(0);
  out.push_back(kHeight);
  out.push_back(kPitch);
  for (int g = 1; g <= kGlyphCount; ++g) {
    check_design(glyph_design(g));
    out.push_back(static_cast<std::uint8_t>(glyph_width(glyph_design(g))));
  }
  for (int g = 1; g <= kGlyphCount; ++g) {
    const GlyphDesign& d = glyph_design(g);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kPitch; ++x) {
        std::uint8_t c = 0;
        if (body(d, x, y))
          c = body(d, x, y - 1) ? static_cast<std::uint8_t>(kBodyFirst + y) : kHighlight;
        else if (body(d, x - 1, y - 1))
          c = kShadow;
        out.push_back(c);
      }
    }
  }
  Bytes pal = font_palette().bytes();
  out.insert(out.end(), pal.begin(), pal.end());
  return out;
}

}  // namespace forge
