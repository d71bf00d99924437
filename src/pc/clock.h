// The DOS time of day (function 2Ch) and the random generator seeded from it.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

struct DosTime {
  uint8_t hours, minutes, seconds, hundredths;
};

// The time of day now: the power-on time of day plus machine time.
DosTime DosGetTime();

// The runtime's random generator: a 32-bit linear congruential generator.
// Randomize seeds it from the time of day, or from the machine's fixed seed when
// one was given (two runs with the same seed then draw the same numbers).
void Randomize();
// A uniform integer 0..n-1 (0 when n is 0).
uint32_t Random(uint32_t n);

void ResetClock(int seconds_since_midnight, std::optional<uint32_t> seed);

}  // namespace pc
