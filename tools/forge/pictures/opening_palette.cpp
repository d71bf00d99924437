// The opening palette: hand-built ramps in the night colours of the show with gold as the warm
// accent. Index 200, the colour the plane's tiles cover the screen with, is the dark red that the
// mirror scene's own palette gives it, so the change of palette under it is not seen.
#include "chunks.h"
#include "common/palette.h"
#include "pictures/opening_palette.h"

namespace forge {

Bytes OpeningPalette() {
  using namespace opening;
  Palette p;
  p.Set(kBlack, {0, 0, 0});
  p.Ramps({{kSkyFirst, {1, 1, 6}},
           {16, {3, 3, 17}},
           {30, {10, 5, 29}},
           {42, {22, 6, 35}},
           {52, {40, 10, 38}},
           {58, {55, 19, 32}},
           {kSkyLast, {63, 38, 26}}});
  p.Ramps({{kCoolFirst, {2, 3, 12}}, {72, {8, 14, 31}}, {82, {26, 36, 54}}, {90, {46, 52, 62}}, {kCoolLast, {63, 63, 63}}});
  p.Ramps({{kWarmFirst, {4, 1, 3}},
           {108, {22, 5, 5}},
           {122, {46, 16, 4}},
           {136, {60, 34, 8}},
           {148, {63, 51, 22}},
           {kWarmLast, {63, 63, 50}}});
  p.Ramps({{kLandFirst, {0, 0, 2}}, {170, {4, 2, 10}}, {182, {11, 5, 21}}, {192, {21, 9, 31}}, {kLandLast, {34, 13, 38}}});
  p.Set(kReveal, {27, 1, 1});
  p.Ramps({{kStoneFirst, {2, 2, 8}}, {220, {12, 10, 30}}, {238, {28, 25, 50}}, {kStoneLast, {50, 47, 63}}});
  return p.ToBytes();
}

}  // namespace forge
