/*
 * Loads the bitmap font, checks it, and draws and measures text with it. LoadFont splits the chunk
 * into header fields, glyph pixels in FontBuffer and a palette; DrawText turns characters into
 * glyph numbers and has DrawGlyph copy them into ScreenBuffer. Measuring is drawing: DrawText
 * leaves its end column in TextWidths, from where MeasureTextSlots files it under the slot for
 * DrawCentredSlot.
 */
#include "gfx/font.h"

#include <cstdio>

#include "base/demo_state.h"
#include "base/exit.h"
#include "data/chunks.h"

namespace show {
namespace {

// A font the glyph code cannot draw without reading or writing past its blocks.
[[noreturn]] void BadFontStop(const char* reason) {
  char place[200];
  std::snprintf(place, sizeof place, "%s of %s: %s", kFontChunk.name, kDataFileName, reason);
  EndRunWithRuntimeError(kInvalidDataError, place);
}

// Called once the widths are read but before pixels are copied, so the copy in LoadFont stays
// within FontBuffer. With 52 glyphs, 12 x 16 bytes each make 9984 and fit, 13 x 16 make 10816 and
// stop the run.
void CheckFontHeader() {
  char reason[120];
  if (font.GlyphHeight == 0) BadFontStop("glyph height 0");
  if (font.GlyphPitch == 0) BadFontStop("glyph pitch 0");
  if (kGlyphCount * font.GlyphHeight * font.GlyphPitch > kFontBufferBytes) {
    std::snprintf(reason, sizeof reason, "52 glyphs of %u x %u bytes do not fit in %d bytes", font.GlyphHeight,
                  font.GlyphPitch, kFontBufferBytes);
    BadFontStop(reason);
  }
  for (int g = 1; g <= kGlyphCount; ++g) {
    // A width above the pitch would draw pixels of the glyph's next row. Glyph numbers start at 1,
    // so entry 0 is not checked.
    if (font.GlyphWidths[g] == 0 || font.GlyphWidths[g] > font.GlyphPitch) {
      std::snprintf(reason, sizeof reason, "glyph %d is %u pixels wide, the pitch %u", g, font.GlyphWidths[g],
                    font.GlyphPitch);
      BadFontStop(reason);
    }
  }
}

}  // namespace

// p runs through the chunk without a break: unused byte, height, pitch, widths, pixels, palette.
// Of the 9975 bytes, 3 + 52 + 768 are not pixels, which leaves 9152, or 176 for each of 52 glyphs.
void LoadFont() {
  LoadChunk(kFontChunk, demo.WorkBufferA);
  const pc::Block& chunk = demo.WorkBufferA;
  uint16_t p = 1;  // byte 0 is not used
  font.GlyphHeight = chunk[p++];
  font.GlyphPitch = chunk[p++];
  for (int g = 1; g <= kGlyphCount; ++g) font.GlyphWidths[g] = chunk[p++];
  CheckFontHeader();
  const int glyph_bytes = kGlyphCount * font.GlyphHeight * font.GlyphPitch;
  for (int i = 0; i < glyph_bytes; ++i) demo.FontBuffer[static_cast<uint16_t>(i)] = chunk[p++];
  for (int j = 0; j < 768; ++j) font.FontPalette[j] = chunk[p++];
}

// The ranges follow on from one another: 0x21 gives 1, 0x27 to 0x2A give 2 to 5, 0x2C to 0x3B give
// 6 to 21, 0x3F to 0x5A give 22 to 49. 0 means no glyph, as for lower-case letters.
int GlyphNumber(uint8_t code) {
  if (code == 0x21) return code - 32;
  if (code >= 0x27 && code <= 0x2A) return code - 37;
  if (code >= 0x2C && code <= 0x3B) return code - 38;
  if (code >= 0x3F && code <= 0x5A) return code - 41;
  if (code == 0x8F) return 50;  // Å
  if (code == 0x8E) return 51;  // Ä
  if (code == 0x99) return 52;  // Ö
  return 0;
}

void DrawGlyph(int16_t x, int16_t y, int width, int height, uint16_t source_offset, int source_pitch,
               pc::Block destination) {
  for (int row = 0; row < height; ++row) {
    const int py = y + row;
    if (py < 0 || py >= 200) continue;  // rows off the frame are not written
    // Counted from row, not from the rows written, so a glyph cut off at the top still shows its
    // lower part.
    const uint16_t src = static_cast<uint16_t>(source_offset + row * source_pitch);
    for (int i = 0; i < width; ++i) {
      const int px = x + i;
      if (px < 0 || px >= 320) continue;
      const uint8_t pixel = demo.FontBuffer[static_cast<uint16_t>(src + i)];
      // Pixel 0 is transparent and leaves the background standing.
      if (pixel != 0) destination[static_cast<uint16_t>(demo.RowOffset[py] + px)] = pixel;
    }
  }
}

void DrawText(int16_t x, int16_t y, const char* text) {
  int16_t pen = x;
  const int glyph_bytes = font.GlyphHeight * font.GlyphPitch;
  for (const char* c = text; *c != '\0'; ++c) {
    const uint8_t code = static_cast<uint8_t>(*c);
    if (int g = GlyphNumber(code); g != 0) {
      const int w = font.GlyphWidths[g];
      // Only a glyph wholly inside columns 0..318 is drawn; the pen moves on either way.
      if (pen >= 0 && pen < 320 - w) {
        // Numbers start at 1 but pixels at offset 0: with 176 bytes a glyph, glyph 3 begins at
        // 352.
        DrawGlyph(pen, y, w, font.GlyphHeight, static_cast<uint16_t>((g - 1) * glyph_bytes), font.GlyphPitch,
                  demo.ScreenBuffer);
      }
      pen = static_cast<int16_t>(pen + w + 2);
    } else if (code == 0x20) {
      pen = static_cast<int16_t>(pen + font.GlyphWidths[kSpaceWidthGlyph] + 2);
    }
  }
  // Widths 10 and 12 drawn from x = 0 move the pen to 26 and store 25. An empty text at 0 stores
  // 65535.
  demo.TextWidths[kEndColumnSlot] = static_cast<uint16_t>(pen - 1);
}

// Starting at column 0 makes the end column serve as the width. The texts are really drawn, so the
// frame has to be cleared afterwards.
void MeasureTextSlots(int count) {
  for (int i = 0; i < count; ++i) {
    DrawText(0, 0, demo.TextSlots[i].data());
    demo.TextWidths[i] = demo.TextWidths[kEndColumnSlot];
  }
}

// Uses the stored width, which SetTextSlot does not update: a changed slot has to be measured
// again first.
void DrawCentredSlot(int slot, int16_t y) {
  DrawText(CentredPen(demo.TextWidths[slot]), y, demo.TextSlots[slot].data());
}

}  // namespace show
