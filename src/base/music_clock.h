// The music clock, frame pacing and the timed waits. All three waits busy-wait
// on the main line through the machine's Idle().
#pragma once

#include <cstdint>

namespace show {

struct MusicClockState {
  uint16_t MusicPosition = 0;
  uint16_t MusicRow = 0;
  uint16_t MusicClock = 0;      // MusicPosition * 64 + MusicRow at the last SyncFrame
  uint16_t PrevMusicClock = 0;  // MusicClock before the last SyncFrame
};

extern MusicClockState& music;

// Waits until more than ms milliseconds of BIOS ticks have passed (at least to
// the next tick), making the Esc test on every poll.
void WaitMillis(uint16_t ms);
// Closes a frame: 2 ms of wait for every row the music advanced since the last one.
void SyncFrame();
// Holds the sequence until the music reaches position p, row r. No Esc test.
void WaitForPosition(uint16_t p, uint16_t r);

// The milliseconds that d ticks count as: d * 1000 / 18.2, to the nearest integer.
int32_t TicksToMillis(int32_t ticks);

}  // namespace show
