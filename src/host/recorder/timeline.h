// The recording's time line: the file's time 0 is machine time 0, when the VGA
// starts display frame 0 (the power-on screen). Display frame n starts with
// retrace n at n * 1796/125875 s and stays on the screen until retrace n + 1;
// output frame j of a stream at `rate` frames a second, at j / rate s, shows the
// display frame on the screen at that time. Audio sample k sounds at k / rate_hz s.
//
// All of it is integer arithmetic on exact fractions, so nothing drifts.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace recorder {

struct FrameRate {
  int64_t num;  // frames
  int64_t den;  // per den seconds
};

// Mode 13h: 25.175 MHz / (800 dots x 449 lines) = 125875/1796 frames a second.
constexpr FrameRate kRetraceRate{125875, 1796};

// The display frame (retrace index) on the screen when output frame j starts.
constexpr int64_t RetraceShownBy(int64_t frame, FrameRate rate) {
  // floor((j * den / num) / (1796 / 125875)); all terms stay far below 2^63 for
  // runs of days.
  return frame * rate.den * kRetraceRate.num / (rate.num * kRetraceRate.den);
}

// Audio samples in the time of `frames` output frames, to the nearest sample.
constexpr int64_t SamplesInFrames(int64_t frames, FrameRate rate, int rate_hz) {
  return (2 * frames * rate.den * rate_hz + rate.num) / (2 * rate.num);
}

// The audio sample nearest to machine time t.
constexpr int64_t SampleNearest(pc::MachineNs t, int rate_hz) {
  return static_cast<int64_t>((static_cast<__int128>(t) * rate_hz * 2 + 1000000000) / 2000000000);
}

}  // namespace recorder
