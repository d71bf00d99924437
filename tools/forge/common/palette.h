// Palettes as the VGA DAC takes them: 256 entries of red, green, blue, each 0..63.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "common/bytes.h"

namespace forge {

struct Rgb {
  int r, g, b;  // 0..63
};

class Palette {
 public:
  static constexpr int kEntries = 256;
  static constexpr int kBytes = 3 * kEntries;

  void Set(int index, Rgb c);
  Rgb Get(int index) const;

  // Entries first..last step evenly from a to b (both ends included), rounded to the nearest level.
  void Ramp(int first, int last, Rgb a, Rgb b);

  // A ramp through several key colours: keys[i] sits at index at[i]; at must be increasing.
  struct Key {
    int index;
    Rgb colour;
  };
  void Ramps(std::initializer_list<Key> keys);

  Bytes ToBytes() const;

 private:
  std::array<std::uint8_t, kBytes> dac_{};
};

}  // namespace forge
