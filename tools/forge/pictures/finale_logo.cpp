// The finale logo and its palette. The finale blurs its band toward index 0 every frame and draws
// its particles in colours 99 down to 70, so the palette is one ramp, black at 0 and brighter with
// every index: night blue, violet, magenta, then a warm climb through rose, orange and gold to
// white. The chrome logo sits in the ramp's upper range and its outline in the violet below, so
// as the blur averages and darkens the letters they melt down the ramp smoothly to black, and the
// particles fly out in pink that cools to violet.
#include <algorithm>

#include "chunks.h"
#include "common/palette.h"
#include "common/picture.h"
#include "pictures/chrome_logo.h"

namespace forge {
namespace {

constexpr int kW = 156, kH = 47;
constexpr int kUnread = 4;
constexpr int kFaceFirst = 100, kFaceLast = 255;  // chrome: dark horizon band to white
constexpr int kRimFirst = 30, kRimLast = 68;      // the outline: shadowed to lit

int Brightness(Rgb c) { return 30 * c.r + 59 * c.g + 11 * c.b; }

// Each component is rounded on its own, so blue may step down at an entry where red and green do
// not step up; blue is held back there, so that no entry is darker than the one before.
void NeverDarker(Palette& p) {
  for (int i = 1; i < Palette::kEntries; ++i) {
    const Rgb before = p.Get(i - 1);
    Rgb c = p.Get(i);
    while (Brightness(c) < Brightness(before) && c.b < before.b) ++c.b;
    p.Set(i, c);
  }
}

}  // namespace

Bytes FinaleLogo() {
  const LogoImage logo = RenderChromeLogo("VELDORAM", LogoStyle{});
  Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const LogoPixel& p = logo.At(x, y);
      // One ramp, so mixing indices by coverage mixes brightness: edges are smoothed toward
      // the outline and the outline toward black.
      const double index = p.face * (kFaceFirst + p.shade * (kFaceLast - kFaceFirst)) +
                           p.rim * (kRimFirst + p.rim_shade * (kRimLast - kRimFirst));
      pic.At(x, y) = DitherRamp(index / 255.0, 0, 255, x, y);
    }
  }
  Bytes out(kUnread + pic.ToBytes().size(), 0);
  std::copy(pic.ToBytes().begin(), pic.ToBytes().end(), out.begin() + kUnread);
  return out;
}

Bytes FinalePalette() {
  Palette p;
  p.Ramps({{0, {0, 0, 0}},
           {20, {2, 2, 16}},
           {45, {10, 4, 32}},
           {70, {30, 6, 44}},
           {99, {52, 12, 40}},
           {130, {63, 28, 24}},
           {165, {63, 42, 14}},
           {200, {63, 52, 20}},
           {230, {63, 59, 40}},
           {255, {63, 63, 63}}});
  NeverDarker(p);
  return p.ToBytes();
}

}  // namespace forge
