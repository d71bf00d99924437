/*
 * Keeps colours as three consecutive components per entry, each clamped to 0..63 on writing, and
 * fills gradients between key colours through the same checked setter.
 */
#include "palette.h"

#include <stdexcept>

namespace forge {
namespace {

std::uint8_t level(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 63 ? 63 : v)); }

// Rounds a + (b - a) * num / den to the nearest integer, halves away from a, in integers only.
int step(int a, int b, int num, int den) {
  int d = (b - a) * num;
  // Division truncates toward zero, so half of den is added with d's sign: 0 to 5 at 1/2 gives 3,
  // 0 to -5 gives -3.
  int q = (d >= 0 ? d + den / 2 : d - den / 2) / den;
  return a + q;
}

}  // namespace

void Palette::set(int index, Rgb c) {
  if (index < 0 || index >= kEntries) throw std::out_of_range("palette index");
  dac_[3 * index] = level(c.r);
  dac_[3 * index + 1] = level(c.g);
  dac_[3 * index + 2] = level(c.b);
}

Rgb Palette::get(int index) const {
  return {dac_.at(3 * index), dac_.at(3 * index + 1), dac_.at(3 * index + 2)};
}

void Palette::ramp(int first, int last, Rgb a, Rgb b) {
  // A single entry takes a and ignores b; den would be zero below.
  if (last == first) {
    set(first, a);
    return;
  }
  int den = last - first;
  for (int i = 0; i <= den; ++i)
    set(first + i, {step(a.r, b.r, i, den), step(a.g, b.g, i, den), step(a.b, b.b, i, den)});
}

void Palette::ramps(std::initializer_list<Key> keys) {
  const Key* prev = nullptr;
  for (const Key& k : keys) {
    if (prev) {
      // Equal indices throw too; entries already written stay changed.
      if (k.index <= prev->index) throw std::invalid_argument("palette keys out of order");
      ramp(prev->index, k.index, prev->colour, k.colour);
    } else {
      set(k.index, k.colour);
    }
    prev = &k;
  }
}

Bytes Palette::bytes() const { return Bytes(dac_.begin(), dac_.end()); }

}  // namespace forge
