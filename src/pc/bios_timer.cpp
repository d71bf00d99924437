/*
 * Derives the BIOS tick counter from machine time. As a timed device it reports when the next tick
 * is due and then counts the ticks up to the time reached, both from ticks_run, which midnight
 * does not reset.
 */
#include "pc/bios_timer.h"

namespace pc {
namespace {

struct BiosTimerState {
  int64_t ticks_run = 0;       // ticks since power-on already counted
  uint32_t counter = 0;        // 0040:006C
  uint8_t midnight_flag = 0;   // 0040:0070
};
BiosTimerState timer;

MachineNs NextTimerTickTime() { return TimerTickTime(timer.ticks_run + 1); }

void RunTimerUntil(MachineNs t) {
  int64_t due = TimerTicksBy(t);
  while (timer.ticks_run < due) {
    ++timer.ticks_run;
    // The BIOS's interrupt 8 work: count, and start over at midnight.
    if (++timer.counter >= kTicksPerDay) {
      timer.counter = 0;
      timer.midnight_flag = 1;
    }
  }
}

}  // namespace

// Rounding up keeps this in step with TimerTicksBy, which rounds down: tick 1 is at 54925402 ns,
// and one nanosecond earlier still counts 0. The products pass 64 bits after about two hours,
// hence __int128.
MachineNs TimerTickTime(int64_t k) {
  return CeilDiv(static_cast<__int128>(k) * kPitDivisor * 1000000000, kPitInputHz);
}

int64_t TimerTicksBy(MachineNs t) {
  return static_cast<int64_t>(static_cast<__int128>(t) * kPitInputHz / (kPitDivisor * 1000000000LL));
}

uint32_t BiosTickCount() { return timer.counter; }
uint8_t BiosMidnightFlag() { return timer.midnight_flag; }

void ResetBiosTimer(int seconds_since_midnight) {
  timer = BiosTimerState{};
  timer.counter = static_cast<uint32_t>(
      static_cast<int64_t>(seconds_since_midnight) * kPitInputHz / kPitDivisor % kTicksPerDay);
}

void AttachBiosTimer() { AttachTimedDevice(kSlotTimer, TimedDevice{NextTimerTickTime, RunTimerUntil}); }

}  // namespace pc
