// The zoom palette. The feedback zoom mirrors entries 0..127 onto 255..128, so one ramp from
// black runs up to a pale gold at 127 and, as sums pass it, back down the same colours. Trails
// gain 3 a square a frame, so neighbouring bands of a trail lie 3 entries apart: the ramp travels
// far in colour (navy, blue, violet, magenta, red, orange, gold) to keep every such step visible.
// Entries 128..255 repeat it mirrored, as the scene sets them.
#include "chunks.h"
#include "common/palette.h"

namespace forge {

Bytes ZoomPalette() {
  Palette p;
  p.Ramps({{0, {0, 0, 0}},
           {12, {2, 2, 14}},
           {28, {6, 6, 34}},
           {44, {18, 6, 42}},
           {60, {36, 6, 44}},
           {74, {52, 10, 38}},
           {88, {60, 20, 22}},
           {100, {63, 36, 10}},
           {112, {63, 52, 20}},
           {122, {63, 61, 44}},
           {127, {63, 63, 58}}});
  for (int i = 0; i < 128; ++i) p.Set(255 - i, p.Get(i));
  return p.ToBytes();
}

}  // namespace forge
