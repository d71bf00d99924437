// The zoom palette. The feedback zoom only draws with entries 0..127: one ramp from black
// through deep blue, violet and magenta to orange and a pale gold highlight. Entries 128..255
// repeat it, so a stray index still looks like part of the picture.
#include "chunks.h"
#include "palette.h"

namespace forge {

Bytes zoom_palette() {
  Palette p;
  for (int base : {0, 128})
    p.ramps({{base + 0, {0, 0, 0}},
             {base + 24, {2, 4, 20}},
             {base + 56, {18, 6, 36}},
             {base + 84, {44, 8, 34}},
             {base + 108, {62, 32, 10}},
             {base + 127, {63, 60, 40}}});
  return p.bytes();
}

}  // namespace forge
