/*
 * Keeps colours as one flat run of red, green, blue bytes. Ramps hands neighbouring keys to Ramp
 * in pairs. Every write goes through Set, which throws on a bad index but clamps a level.
 */
#include "common/palette.h"

#include <stdexcept>

namespace forge {
namespace {

std::uint8_t Level(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 63 ? 63 : v)); }

// Rounds a + (b - a) * num / den to the nearest integer, halves away from a, in integers only.
int Step(int a, int b, int num, int den) {
  int d = (b - a) * num;
  // Division truncates toward zero, so the added half takes the sign of d: halfway from 0 to 63 is
  // (63 + 1) / 2 = 32, and from 63 to 0 it is 63 - 32 = 31.
  int q = (d >= 0 ? d + den / 2 : d - den / 2) / den;
  return a + q;
}

}  // namespace

void Palette::Set(int index, Rgb c) {
  if (index < 0 || index >= kEntries) throw std::out_of_range("palette index");
  dac_[3 * index] = Level(c.r);
  dac_[3 * index + 1] = Level(c.g);
  dac_[3 * index + 2] = Level(c.b);
}

Rgb Palette::Get(int index) const {
  return {dac_.at(3 * index), dac_.at(3 * index + 1), dac_.at(3 * index + 2)};
}

void Palette::Ramp(int first, int last, Rgb a, Rgb b) {
  // A single entry would make den zero in Step's division.
  if (last == first) {
    Set(first, a);
    return;
  }
  int den = last - first;
  for (int i = 0; i <= den; ++i)
    Set(first + i, {Step(a.r, b.r, i, den), Step(a.g, b.g, i, den), Step(a.b, b.b, i, den)});
}

void Palette::Ramps(std::initializer_list<Key> keys) {
  const Key* prev = nullptr;
  for (const Key& k : keys) {
    if (prev) {
      if (k.index <= prev->index) throw std::invalid_argument("palette keys out of order");
      Ramp(prev->index, k.index, prev->colour, k.colour);
    } else {
      Set(k.index, k.colour);
    }
    prev = &k;
  }
}

Bytes Palette::ToBytes() const { return Bytes(dac_.begin(), dac_.end()); }

}  // namespace forge
