// The sound set-up as a run meets it on a terminal: skipped when recording or
// asked to (--no-setup), so that the show starts at once.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "harness.h"

namespace {

const std::string kFixedRun = "--headless --seed 7 --time-of-day 12:00:00 --keys esc@20";

// On a terminal the screens would come first; these runs go straight to the show,
// whose machine time is then the same as without a terminal.
TEST(SoundChoice, RecordingAndNoSetupShowNoScreens) {
  test::DataDir dir;
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --trace plain.json").exit_code, 0);
  for (const char* options : {"--record show.mkv --size 320x240", "--no-setup"}) {
    SCOPED_TRACE(options);
    test::ChildProcess child(dir.path, kFixedRun + " --trace t.json " + options, true);
    const test::ChildEnd end = child.Wait();
    EXPECT_EQ(end.code, 0) << end.output;
    EXPECT_EQ(end.output.find("Select Sound Card"), std::string::npos) << end.output;
    EXPECT_EQ(test::ReadFile(dir.File("t.json")), test::ReadFile(dir.File("plain.json")));
  }
}

}  // namespace
