// The recording's progress line: what is done of the total, and the time left at
// the speed so far.
#include <gtest/gtest.h>

#include "host/recorder/progress.h"

namespace {

TEST(Progress, SaysTheTotalThePercentageAndTheTimeLeft) {
  EXPECT_EQ(recorder::ProgressLine("show.mp4", 42.0, 173.6, 15.0),
            "moltra: recording show.mp4: 42.0 of 173.6 s (24%), 15.0 times real time, 9 s left");
  EXPECT_EQ(recorder::ProgressLine("show.mp4", 173.6, 173.6, 12.0),
            "moltra: recording show.mp4: 173.6 of 173.6 s (100%), 12.0 times real time, 0 s left");
  // Before the run's end is known (or with none): what is done, and the speed.
  EXPECT_EQ(recorder::ProgressLine("show.mkv", 3.5, 0, 4.2),
            "moltra: recording show.mkv: 3.5 s of the show, 4.2 times real time");
}

}  // namespace
