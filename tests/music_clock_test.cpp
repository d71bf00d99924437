// The timed waits: WaitMillis on the BIOS ticks, SyncFrame against the music,
// WaitForPosition.
#include <gtest/gtest.h>

#include "base/demo_state.h"
#include "base/music_clock.h"
#include "control/startup.h"
#include "harness.h"
#include "pc/bios_timer.h"
#include "pc/keyboard.h"

using namespace show;

namespace {

TEST(MusicClock, TicksCountAsMillisecondsToTheNearest) {
  struct Case {
    int32_t ticks, ms;
  };
  for (Case c : {Case{0, 0}, Case{1, 55}, Case{2, 110}, Case{3, 165}, Case{10, 549}, Case{91, 5000}}) {
    EXPECT_EQ(TicksToMillis(c.ticks), c.ms) << c.ticks;
  }
}

TEST(MusicClock, WaitMillisEndsAtTheFirstTickWhoseCountExceedsTheWait) {
  struct Case {
    uint16_t ms;
    uint32_t ticks;
  };
  for (Case c : {Case{0, 1}, Case{54, 1}, Case{55, 2}, Case{100, 2}, Case{800, 15}, Case{2500, 46},
                 Case{2800, 51}, Case{3000, 55}, Case{4000, 73}, Case{5000, 92}}) {
    test::Bench bench;
    // Start part-way through a tick, as a call does.
    pc::AdvanceTo(pc::TimerTickTime(3) + 1000);
    uint32_t start = pc::BiosTickCount();
    pc::MachineNs t0 = pc::Now();
    bench.Run([&] { WaitMillis(c.ms); });
    EXPECT_EQ(pc::BiosTickCount() - start, c.ticks) << c.ms;
    EXPECT_EQ(pc::Now(), pc::TimerTickTime(3 + c.ticks)) << c.ms;
    if (c.ms == 3000) {
      EXPECT_NEAR((pc::Now() - t0) / 1e9, 3.0, 0.03);
    }
  }
}

TEST(MusicClock, WaitMillisAcrossMidnightKeepsCounting) {
  test::Bench bench(pc::MachineConfig{.time_of_day_s = 86399});
  bench.Run([] { WaitMillis(3000); });
  EXPECT_NEAR(pc::Now() / 1e9, 3.0, 0.06);
  EXPECT_LT(pc::BiosTickCount(), 60u);  // the counter started over
}

TEST(MusicClock, EscHeldEndsTheWaitAtTheNextPoll) {
  test::Bench bench;
  demo.KeyDown[1] = 0x80;
  EXPECT_EQ(bench.Run([] { WaitMillis(5000); }), 0);
  EXPECT_EQ(pc::Now(), 0);
}

// Runs with the generated module playing, as StartUp leaves it.
class WithMusic : public test::StartedShow {};

TEST_F(WithMusic, SyncFrameWaitsToTheNextTickWhenTheMusicHasNotMoved) {
  bench_.Run([] {
    SyncFrame();
    EXPECT_EQ(pc::Now(), pc::TimerTickTime(1));
    EXPECT_EQ(music.MusicClock, 0);
  });
}

TEST_F(WithMusic, SyncFrameAfterALongPauseSeesEveryRow) {
  bench_.Run([] {
    pc::AdvanceTo(test::Seconds(5));
    const pc::MachineNs before = pc::Now();
    SyncFrame();
    // 5 s of a song at 110 bpm and speed 6 is 36 rows: 72 ms, two ticks' counts.
    EXPECT_EQ(music.MusicClock, 36);
    EXPECT_EQ(pc::TimerTicksBy(pc::Now()) - pc::TimerTicksBy(before), 2);
  });
}

TEST_F(WithMusic, SyncFrameWhenTheClockWentBackWaitsAsForOneRow) {
  bench_.Run([] {
    music.MusicClock = 1500;  // as if the song had just started over
    SyncFrame();
    EXPECT_EQ(music.MusicClock, 0);
    EXPECT_EQ(pc::Now(), pc::TimerTickTime(1));
  });
}

TEST_F(WithMusic, WaitForPositionEndsAtThePositionAndAtOnceWhenPast) {
  bench_.Run([] {
    WaitForPosition(2, 0);
    EXPECT_EQ(music.MusicPosition, 2);
    EXPECT_EQ(music.MusicRow, 0);
    EXPECT_NEAR(pc::Now() / 1e9, 2 * 64 * 6 * 2.5 / 110, 0.03);
    pc::AdvanceTo(pc::Now() + test::Seconds(1));
    const pc::MachineNs t = pc::Now();
    WaitForPosition(1, 0);  // already past, at row 1 or more
    EXPECT_EQ(pc::Now(), t);
  });
}

TEST_F(WithMusic, EscPressedAndReleasedDuringWaitForPositionIsNotSeen) {
  pc::KeyboardScheduleKey(test::Seconds(3), test::Seconds(0.1), 0x01);
  bench_.Run([] {
    WaitForPosition(1, 0);
    EXPECT_EQ(demo.KeyDown[1], 0);
    WaitMillis(100);  // the Esc test finds nothing
    SUCCEED();
  });
  EXPECT_EQ(bench_.CountEvents("position"), 1);
}

}  // namespace
