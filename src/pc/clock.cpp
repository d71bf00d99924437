/*
 * Computes the time of day from the power-on time and machine time, and draws random numbers from
 * a seed that can come from that time.
 */
#include "pc/clock.h"

#include "pc/machine_time.h"

namespace pc {
namespace {

struct ClockState {
  int power_on_seconds = 0;
  std::optional<uint32_t> fixed_seed;
  uint32_t rand_seed = 0;
};
ClockState clock_state;

}  // namespace

DosTime DosGetTime() {
  // Now() is in nanoseconds, 10000000 to a hundredth; the remainder below wraps the sum at
  // midnight.
  int64_t centis = static_cast<int64_t>(clock_state.power_on_seconds) * 100 + Now() / 10000000;
  centis %= 24LL * 3600 * 100;
  int64_t secs = centis / 100;
  return DosTime{static_cast<uint8_t>(secs / 3600), static_cast<uint8_t>(secs / 60 % 60),
                 static_cast<uint8_t>(secs % 60), static_cast<uint8_t>(centis % 100)};
}

void Randomize() {
  if (clock_state.fixed_seed) {
    clock_state.rand_seed = *clock_state.fixed_seed;
    return;
  }
  DosTime t = DosGetTime();
  // One byte for each field, hours highest: 01:02:03.04 gives 0x01020304.
  clock_state.rand_seed = static_cast<uint32_t>(t.hundredths | t.seconds << 8 | t.minutes << 16 | t.hours << 24);
}

uint32_t Random(uint32_t n) {
  // The seed advances even when n is 0. From seed 0, Random(100) gives 0, then 3.
  clock_state.rand_seed = clock_state.rand_seed * 134775813u + 1u;
  // The high bits of the product scale the draw to 0..n-1 evenly.
  return static_cast<uint32_t>((static_cast<uint64_t>(clock_state.rand_seed) * n) >> 32);
}

// The seed given here takes effect only once Randomize is called.
void ResetClock(int seconds_since_midnight, std::optional<uint32_t> seed) {
  clock_state = ClockState{};
  clock_state.power_on_seconds = seconds_since_midnight;
  clock_state.fixed_seed = seed;
}

}  // namespace pc
