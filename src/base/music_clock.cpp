#include "base/music_clock.h"

#include <cmath>

#include "base/demo_state.h"
#include "base/exit.h"
#include "pc/bios_timer.h"
#include "pc/machine_time.h"
#include "pc/trace.h"

namespace show {

int32_t TicksToMillis(int32_t ticks) {
  // A 32-bit integer product, then floating point; std::lround takes halves away from zero.
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(ticks) * 1000u);
  return static_cast<int32_t>(std::lround(static_cast<double>(product) / 18.2));
}

void WaitMillis(uint16_t ms) {
  const uint32_t start = pc::BiosTickCount();
  for (;;) {
    EscTest();
    uint32_t now = pc::BiosTickCount();
    // The counter starts over at midnight; a count that went back by a day counts on.
    if (now < start) now += pc::kTicksPerDay;
    int32_t elapsed = TicksToMillis(static_cast<int32_t>(now - start));
    if (elapsed > static_cast<int32_t>(ms)) return;
    pc::Idle();
  }
}

namespace {

void ReadMusicStatus() {
  kit::PlayerGetStatus(demo.ActivePlayer, &demo.PlayerStatus);
  music.MusicPosition = demo.PlayerStatus->position;
  music.MusicRow = demo.PlayerStatus->row;
}

}  // namespace

void SyncFrame() {
  music.PrevMusicClock = music.MusicClock;
  ReadMusicStatus();
  music.MusicClock = static_cast<uint16_t>(music.MusicPosition * 64 + music.MusicRow);
  pc::TraceSync(music.MusicClock);
  if (music.MusicClock == music.PrevMusicClock) --music.PrevMusicClock;
  // When the song started over the clock went back: wait as for one row, not for
  // the wrapped difference (up to 65 s).
  uint16_t rows = music.MusicClock < music.PrevMusicClock
                      ? uint16_t{1}
                      : static_cast<uint16_t>(music.MusicClock - music.PrevMusicClock);
  WaitMillis(static_cast<uint16_t>(rows * 2));
}

void WaitForPosition(uint16_t p, uint16_t r) {
  for (;;) {
    ReadMusicStatus();
    const uint16_t before = static_cast<uint16_t>(p - 1);
    if ((music.MusicRow > r && before < music.MusicPosition) ||
        (music.MusicPosition == p && music.MusicRow == r)) {
      break;
    }
    pc::Idle();
  }
  pc::TracePosition(music.MusicPosition, music.MusicRow);
}

}  // namespace show
