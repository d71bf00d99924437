#pragma once

#include <cstdint>

#include "pc/memory_block.h"

namespace show {

// Copies a width x height picture into ScreenBuffer with its top-left corner at
// (x, y); source bytes of 0 are transparent. Clipped on the left, and on the right
// at column 319, which is never written.
void DrawSprite(int16_t x, int16_t y, int16_t width, int16_t height, pc::Block source, uint16_t source_offset);

}  // namespace show
