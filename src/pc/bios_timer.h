// The PC timer's channel 0 and the BIOS tick counter it drives.
//
// The timer's input runs at 1193182 Hz and channel 0 divides it by 65536, so a
// tick comes about 18.2065 times a second. The BIOS counts ticks since midnight
// in its data area at 0040:006C and starts over at 0x1800B0 ticks (24 hours).
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

constexpr int64_t kPitInputHz = 1193182;
constexpr int64_t kPitDivisor = 65536;
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Time of tick k (counted from power-on), and how many ticks have come by t.
MachineNs TimerTickTime(int64_t k);
int64_t TimerTicksBy(MachineNs t);

// The BIOS tick counter as one consistent 32-bit value (0040:006C and 0040:006E).
uint32_t BiosTickCount();
// The midnight flag at 0040:0070, set when the counter starts over.
uint8_t BiosMidnightFlag();

// Seconds since midnight at power-on: the counter starts at the ticks of that time.
void ResetBiosTimer(int seconds_since_midnight);

// Connects the timer to machine time: each tick counts when time reaches it.
void AttachBiosTimer();

}  // namespace pc
