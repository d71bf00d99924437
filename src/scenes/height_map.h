// The fractal terrain of the voxel flight: 256x256 byte heights in WorkBufferA by
// recursive midpoint displacement. No random generator: a fixed table of 59
// zeros and ones, read cyclically, decides which new cells are raised, so every
// run builds the same map.
//
// Cell (x, y) is byte (256y + x) modulo 65536 with x and y unsigned 16-bit: the
// map is one ring, x = 256 is column 0 of row y + 1 and y = 256 is row 0. A cell
// holding 0 has no height yet; every height written is 35..250, never 0.
#pragma once

#include <cstdint>

namespace show {

struct HeightMapState {
  uint8_t DisplacementIndex = 0;  // 1..59 once the build has started
  uint32_t heights_drawn = 0;     // DisplacedHeight calls since the last build, for the record
};

extern HeightMapState& height_map;

constexpr uint8_t kMinHeight = 35;
constexpr uint8_t kMaxHeight = 250;

// Clears the map, starts DisplacementIndex at 20 and subdivides the whole map.
void BuildHeightMap();
// Corner coordinates of a square, x1 < x2, y1 < y2.
void Subdivide(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// The next table entry decides: the plain mean sum / divisor, or the mean raised
// by size / divisor; clamped to 35..250.
uint8_t DisplacedHeight(uint16_t sum, uint16_t size, int16_t divisor);

// The byte offset of cell (x, y).
constexpr uint16_t HeightMapCell(uint16_t x, uint16_t y) { return static_cast<uint16_t>(256 * y + x); }

}  // namespace show
