// Show time in-process: however long the sound set-up screens wait for their
// confirming key, the show begins on a tick of the PC's timer and is then the
// same run in show time: the same scene starts, the same end, the same video
// memory and colours at the same moments; the trace carries both clocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "control/program.h"
#include "harness.h"
#include "host/core/journal.h"
#include "host/core/player.h"
#include "host/core/seek.h"
#include "host/core/show_clock.h"
#include "pc/bios_timer.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

using test::Seconds;

constexpr uint16_t kEnter = 0x1C0D;
// Moments of show time to compare: the first picture, the plane, the mirror's
// sweeps, the zoom, the voxel flight, the credits, the finale.
const std::vector<pc::MachineNs> kMoments = {0, Seconds(20.5), Seconds(40), Seconds(60.25), Seconds(110),
                                             Seconds(140), Seconds(170)};

struct ShowRun {
  pc::MachineNs began = -1, ended = -1;
  std::map<std::string, pc::MachineNs> scenes;  // in show time
  std::vector<std::vector<uint8_t>> pictures;   // video memory and the DAC at kMoments
  std::vector<std::string> trace;
};

ShowRun* run = nullptr;
pc::MachineNs confirm_at = 0;
int enters = 0;
size_t next_moment = 0;
// What a test does at every poll of the live run, and at a seek's landing.
std::function<void()> on_poll, on_landing;

// The whole show with a terminal whose set-up screens are confirmed (Enter on
// each) once machine time reaches `confirm`.
ShowRun RunShow(pc::MachineNs confirm, const SeekOptions& options = {}) {
  test::DataDir data;
  EXPECT_EQ(chdir(data.path.c_str()), 0);
  ShowRun out;
  run = &out;
  confirm_at = confirm;
  enters = 0;
  next_moment = 0;
  pc::MachineConfig config;
  config.time_of_day_s = 12 * 3600;
  config.random_seed = 1;
  pc::PowerOn(config);
  show::ResetProgram();
  pc::HostHooks& host = pc::Host();
  host = pc::HostHooks{};
  host.trace.line = [](std::string_view json) { run->trace.emplace_back(json); };
  host.trace.scene = [](const char* name, bool begin) {
    if (begin) run->scenes[name] = ToShowTime(pc::Now());
  };
  host.end.ending = [](int) { run->ended = ToShowTime(pc::Now()); };
  host.text.has_terminal = [] { return true; };
  host.text.terminal_begin = [] {};
  host.text.terminal_end = [] {};
  host.text.terminal_show = [](const uint16_t*, int, int) {};
  host.pacing.poll = [] {
    if (on_poll) on_poll();
  };
  host.text.terminal_key = []() -> uint16_t {
    if (on_poll) on_poll();
    if (enters == 3 || pc::Now() < confirm_at) return 0;
    ++enters;
    return kEnter;
  };
  host.sound.outputs = [] { return std::vector<std::string>{"Test output"}; };
  host.sound.open = [](int, const pc::AudioFormat&) { return true; };
  host.sound.write = [](const void*, size_t) {};
  // The pictures, in a run without seeks (a replay passes the host's events with
  // the session's own).
  if (!options.learn_run) {
    host.pacing.next_event = []() -> pc::MachineNs {
      if (!ShowBegun() || next_moment >= kMoments.size()) return pc::kNever;
      return ToMachineTime(kMoments[next_moment]);
    };
    host.pacing.run_until = [](pc::MachineNs t) {
      while (ShowBegun() && next_moment < kMoments.size() && ToMachineTime(kMoments[next_moment]) <= t) {
        const pc::VgaState& vga = pc::Vga();
        std::vector<uint8_t> picture(vga.memory.begin(), vga.memory.begin() + 64000);
        picture.insert(picture.end(), vga.dac.begin(), vga.dac.end());
        run->pictures.push_back(picture);
        ++next_moment;
      }
    };
  }
  ResetJournal();
  SeekHostHooks seek_hooks;
  seek_hooks.landed = [] {
    if (on_landing) on_landing();
  };
  StartPlayer(false, PlayerHooks{});
  EXPECT_EQ(RunSeekable(SeekProgram{show::ProgramEntry, show::ResetProgram, config}, options, seek_hooks, host), 0);
  out.began = ShowBegan();
  show::ResetProgram();
  pc::Host() = pc::HostHooks{};
  EXPECT_EQ(chdir("/"), 0);
  run = nullptr;
  return out;
}

TEST(ShowTime, IsTheSameRunWhateverTheWaitInTheSetupScreens) {
  const ShowRun first = RunShow(0);
  ASSERT_EQ(first.pictures.size(), kMoments.size());
  EXPECT_EQ(first.began, 0);  // on tick 0: as a run without the screens
  EXPECT_EQ(first.ended / 1000, 173619193);  // microseconds, as docs/performance.md gives it
  // Waits that end anywhere between ticks, and the key then taken at the next one.
  for (pc::MachineNs wait : {Seconds(0.0173), Seconds(10.0137), Seconds(30.0291)}) {
    SCOPED_TRACE(wait);
    const ShowRun later = RunShow(wait);
    EXPECT_EQ(later.began, pc::TimerTickTime(pc::TimerTicksBy(wait - 1) + 1)) << "not the first tick after the key";
    // To the nanosecond: the ticks' times are each rounded to one.
    EXPECT_NEAR(later.ended, first.ended, 1);
    ASSERT_EQ(later.scenes.size(), first.scenes.size());
    for (const auto& [name, at] : first.scenes) EXPECT_NEAR(later.scenes.at(name), at, 1) << name;
    ASSERT_EQ(later.pictures.size(), kMoments.size());
    for (size_t i = 0; i < kMoments.size(); ++i) {
      EXPECT_TRUE(later.pictures[i] == first.pictures[i]) << "at show time " << kMoments[i];
    }
    // Each trace line: machine seconds, then show seconds, their difference the
    // show's start.
    const std::regex times("^\\{\"t\":(\\d+\\.\\d{6}),\"show\":(\\d+\\.\\d{6}),\"event\":");
    ASSERT_FALSE(later.trace.empty());
    for (const std::string& line : later.trace) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(line, m, times)) << line;
      const auto us = [](const std::string& s) { return std::llround(std::stod(s) * 1e6); };
      EXPECT_NEAR(us(m[1]) - us(m[2]), later.began / 1000, 1) << line;
    }
  }
}

// The player's line: "starting" until the run is known (the set-up screens, the
// pre-run), then where the show is in show time and where the run ends (--end);
// End goes to the last second before that end.
TEST(ShowTime, ThePlayersLineAndItsLastSecond) {
  std::vector<std::string> lines;
  std::string landed;
  bool pressed = false;
  on_poll = [&] {
    if (lines.empty() || lines.back() != PlayerLine(0)) lines.push_back(PlayerLine(0));
    if (!pressed && RunKnown() && ShowBegun() && pc::Now() >= ToMachineTime(Seconds(5))) {
      pressed = true;
      PlayerPress(PlayerKey::kLastSecond, 0);
    }
  };
  on_landing = [&] {
    if (pressed) landed = PlayerLine(0);
  };
  SeekOptions options;
  options.learn_run = true;
  options.end = When{"1:00", Seconds(60)};
  RunShow(Seconds(10.0137), options);
  on_poll = on_landing = nullptr;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "moltra - starting");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "moltra - title - 0:05.0 / 1:00.0"), lines.end());
  for (const std::string& line : lines) {
    EXPECT_TRUE(line == "moltra - starting" || std::regex_match(line, std::regex("moltra - \\w+ - 0:\\d\\d\\.\\d / 1:00\\.0")))
        << line;
  }
  EXPECT_TRUE(std::regex_match(landed, std::regex("moltra - zoom - 0:5[89]\\.\\d / 1:00\\.0"))) << landed;
}

}  // namespace
