// The recording's progress line: what is done of the total, and the time left at
// the speed so far.
#include <gtest/gtest.h>

#include <regex>
#include <string>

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

namespace {

// The summary's speed is what was recorded against the time it took, whatever
// machine time passed before the recording began (a --start, say).
TEST(Progress, TheSummarysSpeedIsTheRecordingsOwn) {
  recorder::Progress progress;
  recorder::StartProgress(&progress, "/nonexistent/show.mkv");
  progress.start_ns -= 2000000000;  // the recording began two seconds ago
  const std::string summary = recorder::Summary(progress, "/nonexistent/show.mkv", 700, 10.0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(summary, m, std::regex("in (\\d+\\.\\d\\d) s \\((\\d+\\.\\d) times real time\\)")))
      << summary;
  EXPECT_NEAR(std::stod(m[2]), 10.0 / std::stod(m[1]), 0.1) << summary;
  EXPECT_NE(summary.find("700 frames, 10.000 s"), std::string::npos) << summary;
}

}  // namespace
