#include "scenes/height_map.h"

#include <algorithm>
#include <array>

#include "base/demo_state.h"

namespace show {
namespace {

// Entries 1..59 (entry 0 is never read). 1 keeps the plain mean, 0 raises it.
constexpr std::array<uint8_t, 60> kDisplacementTable = {
    0,                             //
    1, 1, 1, 1, 1, 0, 1, 1, 0, 1,  // 1..10
    1, 1, 1, 0, 1, 1, 1, 0, 0, 1,  // 11..20
    1, 0, 0, 1, 0, 1, 1, 1, 1, 1,  // 21..30
    0, 1, 1, 1, 0, 1, 1, 0, 1, 1,  // 31..40
    1, 1, 0, 0, 1, 1, 1, 0, 1, 1,  // 41..50
    1, 0, 1, 1, 1, 1, 1, 1, 1};    // 51..59
constexpr uint8_t kLastEntry = 59;
constexpr uint8_t kFirstIndex = 20;  // so the first height uses entry 21

uint8_t& Cell(uint16_t x, uint16_t y) { return demo.WorkBufferA[HeightMapCell(x, y)]; }

// An edge midpoint takes a height only while it has none: shared with a
// neighbouring square, or reached again through the ring, it keeps the first.
void SetIfEmpty(uint16_t x, uint16_t y, uint16_t sum, uint16_t size) {
  if (Cell(x, y) == 0) Cell(x, y) = DisplacedHeight(sum, size, 2);
}

}  // namespace

uint8_t DisplacedHeight(uint16_t sum, uint16_t size, int16_t divisor) {
  ++height_map.heights_drawn;
  if (++height_map.DisplacementIndex == kLastEntry + 1) height_map.DisplacementIndex = 1;
  const int16_t t = kDisplacementTable[height_map.DisplacementIndex];
  // Signed 16-bit, the division truncated toward zero.
  const int16_t v = static_cast<int16_t>(static_cast<int16_t>(sum + size - t * size) / divisor);
  if (v > kMaxHeight) return kMaxHeight;
  if (v < kMinHeight) return kMinHeight;
  return static_cast<uint8_t>(v);
}

void Subdivide(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  const uint16_t w = static_cast<uint16_t>(x2 - x1), h = static_cast<uint16_t>(y2 - y1);
  if (h < 2 && w <= 2) return;  // only squares of side 1 stop here
  const uint16_t mx = static_cast<uint16_t>((x1 + x2) / 2), my = static_cast<uint16_t>((y1 + y2) / 2);
  const uint16_t size = static_cast<uint16_t>(2 * (w + h));  // four times the side
  const uint16_t c1 = Cell(x1, y1), c2 = Cell(x1, y2), c3 = Cell(x2, y1), c4 = Cell(x2, y2);
  SetIfEmpty(mx, y1, static_cast<uint16_t>(c1 + c3), size);  // top
  SetIfEmpty(x1, my, static_cast<uint16_t>(c1 + c2), size);  // left
  SetIfEmpty(x2, my, static_cast<uint16_t>(c3 + c4), size);  // right
  SetIfEmpty(mx, y2, static_cast<uint16_t>(c2 + c4), size);  // bottom
  Cell(mx, my) = DisplacedHeight(static_cast<uint16_t>(c1 + c2 + c3 + c4), size, 4);  // the centre, always
  Subdivide(x1, y1, mx, my);
  Subdivide(mx, y1, x2, my);
  Subdivide(x1, my, mx, y2);
  Subdivide(mx, my, x2, y2);
}

void BuildHeightMap() {
  std::fill_n(demo.WorkBufferA.Data(), 65536, uint8_t{0});
  height_map.DisplacementIndex = kFirstIndex;
  height_map.heights_drawn = 0;
  Subdivide(0, 0, 256, 256);
}

}  // namespace show
