#include "host/sdl/display_layout.h"

#include <algorithm>
#include <cstddef>

#include "pc/vga.h"

DisplayLayout ComputeLayout(int output_width, int output_height) {
  DisplayLayout l;
  if (output_width <= 0 || output_height <= 0) return l;
  if (output_width * 3 > output_height * 4) {
    l.height = output_height;
    l.width = output_height * 4 / 3;
  } else {
    l.width = output_width;
    l.height = output_width * 3 / 4;
  }
  l.x = (output_width - l.width) / 2;
  l.y = (output_height - l.height) / 2;
  l.prescale_width = pc::kScanWidth * std::max(1, l.width / pc::kScanWidth);
  l.prescale_height = pc::kScanLines * std::max(1, l.height / pc::kScanLines);
  return l;
}

namespace {

// One scan line, each pixel repeated S times; S a constant so the loop vectorises.
template <int S>
void EnlargeLine(const uint32_t* source, uint32_t* out) {
  for (int x = 0; x < pc::kScanWidth; ++x) {
    for (int k = 0; k < S; ++k) out[x * S + k] = source[x];
  }
}

void EnlargeLineBy(int scale, const uint32_t* source, uint32_t* out) {
  switch (scale) {
    case 1: return EnlargeLine<1>(source, out);
    case 2: return EnlargeLine<2>(source, out);
    case 3: return EnlargeLine<3>(source, out);
    case 4: return EnlargeLine<4>(source, out);
    case 5: return EnlargeLine<5>(source, out);
    case 6: return EnlargeLine<6>(source, out);
  }
  for (int x = 0; x < pc::kScanWidth; ++x) std::fill_n(out + x * scale, scale, source[x]);
}

}  // namespace

void EnlargeScanOut(const uint32_t* frame, int scale_x, int scale_y, uint32_t* out, int pitch) {
  for (int line = 0; line < pc::kScanLines; ++line) {
    uint32_t* row = out + static_cast<ptrdiff_t>(line) * scale_y * pitch;
    EnlargeLineBy(scale_x, frame + line * pc::kScanWidth, row);
    for (int copy = 1; copy < scale_y; ++copy) std::copy_n(row, pc::kScanWidth * scale_x, row + copy * pitch);
  }
}

int DefaultWindowScale(int desktop_width, int desktop_height) {
  int scale = kDefaultWindowScale;
  while (scale > 1 && (scale * kWindowUnitWidth > desktop_width || scale * kWindowUnitHeight > desktop_height)) {
    --scale;
  }
  return scale;
}
