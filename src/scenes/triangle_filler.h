// The textured triangle filler that draws the greetings floor as a relief: a
// scan-line filler in 8.8 fixed point with 16-bit accumulators. Every texel
// becomes a block two columns wide and four rows high, lifted (t - 255) / 6 rows
// (lower indices stand higher), and the triangle's x is doubled about column 159.
//
// Usage: FillTexturedTriangle(texture, offset, stride, screen x/y of vertices 0..2,
// texture u/v of vertices 0..2, drop). Vertices come in any order and winding.
// A triangle with a vertex outside x 0..255, y 0..199 or u, v 0..127 is not
// drawn (the edge tables hold one entry a row and eight integer bits); within
// those limits only ScreenBuffer rows 0..199, columns 0..319 are written.
#pragma once

#include <array>
#include <cstdint>

#include "pc/memory_block.h"

namespace show {

struct TriangleFillerState {
  // Per screen row, integer parts (0..255) of the edges' x, u and v: the long edge
  // runs from the top vertex to the bottom one, the short edges through the middle.
  std::array<uint16_t, 200> LongEdgeX{}, LongEdgeU{}, LongEdgeV{};
  std::array<uint16_t, 200> ShortEdgeX{}, ShortEdgeU{}, ShortEdgeV{};
};

extern TriangleFillerState& triangle_filler;

struct ScreenVertex {
  int32_t x, y;
};
struct TextureVertex {
  int32_t u, v;
};

// The texel t at (u, v) is the byte at texture_offset + stride * v + u, the offset
// wrapping in the block. Rows of the triangle at y + drop > 199 are left out whole.
void FillTexturedTriangle(pc::Block texture, uint16_t texture_offset, uint16_t stride, ScreenVertex p0,
                          ScreenVertex p1, ScreenVertex p2, TextureVertex t0, TextureVertex t1,
                          TextureVertex t2, uint8_t drop);

}  // namespace show
