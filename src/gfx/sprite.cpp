#include "gfx/sprite.h"

#include "base/demo_state.h"

namespace show {

void DrawSprite(int16_t x, int16_t y, int16_t width, int16_t height, pc::Block source, uint16_t source_offset) {
  int drawn = width;
  uint16_t src = source_offset;
  if (x < 0) {
    drawn = width + x;
    src = static_cast<uint16_t>(src - x);
    x = 0;
  }
  if (x + width >= 319) drawn = 319 - x;  // the full width, from the clipped x
  // What a caller outside the limits asks for is drawn only as far as it stays in the frame.
  if (drawn <= 0 || height <= 0 || y < 0 || y >= 200) return;
  uint16_t dst = static_cast<uint16_t>(demo.RowOffset[y] + x);
  for (int row = 0; row < height && y + row < 200; ++row) {
    for (int i = 0; i < drawn; ++i) {
      uint8_t pixel = source[src++];
      if (pixel != 0) demo.ScreenBuffer[dst] = pixel;
      ++dst;
    }
    src = static_cast<uint16_t>(src + width - drawn);
    dst = static_cast<uint16_t>(dst + 320 - drawn);
  }
}

}  // namespace show
