#include "gfx/font.h"

#include "control/demo_state.h"
#include "data/chunks.h"

FontState font;

void LoadFont() {
  LoadChunk(kDataFileName, kFontChunk.offset, demo.WorkBufferA, 0, kFontChunk.size);
  const pc::Block& chunk = demo.WorkBufferA;
  uint16_t p = 1;  // byte 0 is not used
  font.GlyphHeight = chunk[p++];
  font.GlyphPitch = chunk[p++];
  for (int g = 1; g <= kGlyphCount; ++g) font.GlyphWidths[g] = chunk[p++];
  const int glyph_bytes = kGlyphCount * font.GlyphHeight * font.GlyphPitch;
  for (int i = 0; i < glyph_bytes; ++i) demo.FontBuffer[static_cast<uint16_t>(i)] = chunk[p++];
  for (int j = 0; j < 768; ++j) font.FontPalette[j] = chunk[p++];
}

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

void DrawGlyph(int16_t x, int16_t y, int width, int height, uint16_t source_offset, int source_pitch) {
  uint16_t dst = static_cast<uint16_t>(demo.RowOffset[y] + x);
  uint16_t src = source_offset;
  for (int row = 0; row < height; ++row) {
    for (int i = 0; i < width; ++i) {
      uint8_t pixel = demo.FontBuffer[src++];
      if (pixel != 0) demo.ScreenBuffer[dst] = pixel;
      ++dst;
    }
    src = static_cast<uint16_t>(src + source_pitch - width);
    dst = static_cast<uint16_t>(dst + 320 - width);
  }
}

void DrawText(int16_t x, int16_t y, const char* text) {
  int16_t pen = x;
  const int glyph_bytes = font.GlyphHeight * font.GlyphPitch;
  for (const char* c = text; *c != '\0'; ++c) {
    uint8_t code = static_cast<uint8_t>(*c);
    if (int g = GlyphNumber(code); g != 0) {
      int w = font.GlyphWidths[g];
      // Only a glyph wholly inside columns 0..318 is drawn, and only on rows of the frame.
      if (pen >= 0 && pen < 320 - w && y >= 0 && y + font.GlyphHeight <= 200) {
        DrawGlyph(pen, y, w, font.GlyphHeight, static_cast<uint16_t>((g - 1) * glyph_bytes), font.GlyphPitch);
      }
      pen = static_cast<int16_t>(pen + w + 2);
    } else if (code == 0x20) {
      pen = static_cast<int16_t>(pen + font.GlyphWidths[kSpaceWidthGlyph] + 2);
    }
  }
  demo.TextWidths[kEndColumnSlot] = static_cast<uint16_t>(pen - 1);
}
