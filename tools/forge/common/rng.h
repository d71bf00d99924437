// A small fixed-seed pseudo-random generator: every noise in the forge comes from here, so the
// same seed gives the same bytes on every build and every machine.
#pragma once

#include <cstdint>

namespace forge {

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

  // xorshift32: period 2^32 - 1, plenty for audio noise and picture grain.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  // Uniform in [-1, 1).
  double Bipolar() { return static_cast<double>(static_cast<std::int32_t>(Next())) / 2147483648.0; }

  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next()) / 4294967296.0; }

 private:
  std::uint32_t state_;
};

}  // namespace forge
