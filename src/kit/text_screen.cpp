/*
 * Draws text, boxes and shadows into a TextScreen's cells in memory. Each write finds its cell
 * through CellAt, which gives null outside the screen, so a shape may hang over an edge and only
 * the part inside is drawn. Later calls overwrite earlier ones, so backgrounds come first and a
 * shadow follows whatever it is to darken.
 */
#include "kit/text_screen.h"

namespace kit {
namespace {

// Code page 437's double-line box characters.
constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;

// Rows lie end to end: x 5, y 2 is cell 165. Without the check on x, column 80 of row 0 would land
// in the first cell of row 1.
uint16_t* CellAt(TextScreen& screen, int x, int y) {
  if (x < 0 || x >= kTextColumns || y < 0 || y >= kTextRows) return nullptr;
  return &screen.cells[static_cast<size_t>(y * kTextColumns + x)];
}

void Put(TextScreen& screen, int x, int y, uint8_t character, uint8_t attribute) {
  if (uint16_t* cell = CellAt(screen, x, y)) *cell = TextCell(character, attribute);
}

}  // namespace

void FillText(TextScreen& screen, int x, int y, int width, int height, uint8_t character, uint8_t attribute) {
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) Put(screen, col, row, character, attribute);
  }
}

void WriteText(TextScreen& screen, int x, int y, std::string_view text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(screen, x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attribute);
  }
}

void WriteCentred(TextScreen& screen, int y, std::string_view text, uint8_t attribute) {
  // Ten characters start at column 35. Text longer than the row gets a negative start and loses
  // characters at both ends.
  WriteText(screen, (kTextColumns - static_cast<int>(text.size())) / 2, y, text, attribute);
}

void DrawFrame(TextScreen& screen, int x, int y, int width, int height, uint8_t attribute) {
  // The last column and row inside the rectangle: x 5 with width 10 ends at column 14.
  const int right = x + width - 1, bottom = y + height - 1;
  for (int col = x + 1; col < right; ++col) {
    Put(screen, col, y, kHorizontal, attribute);
    Put(screen, col, bottom, kHorizontal, attribute);
  }
  for (int row = y + 1; row < bottom; ++row) {
    Put(screen, x, row, kVertical, attribute);
    Put(screen, right, row, kVertical, attribute);
  }
  Put(screen, x, y, kTopLeft, attribute);
  Put(screen, right, y, kTopRight, attribute);
  Put(screen, x, bottom, kBottomLeft, attribute);
  Put(screen, right, bottom, kBottomRight, attribute);
}

void ShadeText(TextScreen& screen, int x, int y, int width, int height, uint8_t attribute) {
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) {
      // Only the high byte changes: cell 0x7041 shaded with 0x08 becomes 0x0841.
      if (uint16_t* cell = CellAt(screen, col, row)) *cell = TextCell(CellCharacter(*cell), attribute);
    }
  }
}

}  // namespace kit
