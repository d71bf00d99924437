// What the instrument makers share: a one-pole filter, a state-variable filter, an exact sine
// table for loops, rounding to 16-bit and the loop search. Internal to synth*.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/detmath.h"
#include "music/synth.h"

namespace forge::synth {

using Signal = std::vector<double>;

class OnePole {
 public:
  OnePole(double cutoff_hz, double rate) : a_(1.0 - dm::Exp(-dm::kTwoPi * cutoff_hz / rate)) {}
  double Low(double x) { return y_ += a_ * (x - y_); }
  double High(double x) { return x - Low(x); }

 private:
  double a_;
  double y_ = 0.0;
};

// Chamberlin state-variable filter; the cutoff may change every frame (stable below rate / 6).
class StateVariable {
 public:
  explicit StateVariable(double rate) : rate_(rate) {}
  void Tune(double cutoff_hz, double q) {
    f_ = 2.0 * dm::Sin(dm::kPi * cutoff_hz / rate_);
    damp_ = 1.0 / q;
  }
  double Band(double x) {
    Step(x);
    return band_;
  }
  double Low(double x) {
    Step(x);
    return low_;
  }

 private:
  void Step(double x) {
    low_ += f_ * band_;
    double high = x - low_ - damp_ * band_;
    band_ += f_ * high;
  }
  double rate_;
  double f_ = 0.0, damp_ = 1.0;
  double low_ = 0.0, band_ = 0.0;
};

// sin(2 pi m / size) for m = 0 .. size-1. A partial of k cycles per `size` frames read from it at
// (k * n) mod size repeats exactly every `size` frames, which makes a loop of that length seamless.
class SineTable {
 public:
  explicit SineTable(std::size_t size);
  double At(long long index) const;  // any index, taken modulo the size
  std::size_t Size() const { return table_.size(); }

 private:
  std::vector<double> table_;
};

inline std::size_t Frames(double seconds, std::uint32_t rate) {
  return static_cast<std::size_t>(seconds * rate);
}

double Peak(const Signal& x);
std::int16_t ToPcm(double v);  // [-1, 1] to 16-bit, rounded, clamped

// Scales to the given peak, fades the last 5 ms to silence and rounds: a one-shot sound.
Sound Finish(Signal x, std::uint32_t rate, double peak_level = 0.95);

// Scales and rounds a sound that is exactly periodic with `period` frames from `steady` on, and
// loops one period from the first upward zero crossing there; the data ends with the loop.
Sound FinishLooped(const Signal& x, std::uint32_t rate, std::size_t steady, std::size_t period,
                    double peak_level = 0.95);

}  // namespace forge::synth
