// Seeking in-process on the headless bench: after a seek to T, forward or back,
// video memory and the DAC are a straight run's at T, at moments of every kind
// (inside a scene, a scene's first frame, a wait for the music, the credits'
// timed pages); a replay passes the set-up screens with the same choices at the
// same machine times without showing them, keeps the sound output open and
// meets the scripted keys again; the trace holds a seek event and not what the
// seek passed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/program.h"
#include "harness.h"
#include "host/core/journal.h"
#include "host/core/options.h"
#include "host/core/seek.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

using test::Seconds;

// The set-up screens' keys as the BIOS gives them.
constexpr uint16_t kEnter = 0x1C0D, kUp = 0x4800;

struct TimedTerminalKey {
  pc::MachineNs at;
  uint16_t key;
};

struct Script {
  pc::MachineNs seek_at = -1;  // at the first poll at or after it: SeekTo(seek_to)
  pc::MachineNs seek_to = 0;
  pc::MachineNs capture_at = -1;  // a straight run: what the machine holds at the first poll there
  std::vector<ScriptedKey> keys;
  std::vector<TimedTerminalKey> terminal;  // a terminal with these keys typed; none: no terminal
  std::optional<pc::SoundChoice> preference;  // the host's choice to start the set-up screens from
  bool learn_run = false;
  bool end_at_landing = true;  // capture at the seek's landing and end there
  bool end_in_pump = false;    // the host ends the run from its input while the seek runs
  bool spoil_files_at_seek = false;  // the data files emptied on the host just before the seek
};

struct Outcome {
  int exit_code = -1;
  pc::MachineNs captured_at = -1, ended_at = -1;
  std::vector<uint8_t> memory, dac;
  std::vector<std::string> trace;
  std::vector<std::string> console;
  bool pumped_while_seeking = false;
  int screens_shown = 0, opens = 0, closes = 0;
  int screens_shown_at_capture = -1, closes_at_capture = -1;
  std::vector<SceneStart> scenes;  // what the run learned, at the capture
  pc::MachineNs run_start = -1, run_end = -1;
};

Outcome* outcome = nullptr;

void Capture() {
  const pc::VgaState& vga = pc::Vga();
  outcome->captured_at = pc::Now();
  outcome->memory.assign(vga.memory.begin(), vga.memory.end());
  outcome->dac.assign(vga.dac.begin(), vga.dac.end());
  outcome->screens_shown_at_capture = outcome->screens_shown;
  outcome->closes_at_capture = outcome->closes;
  outcome->scenes = SceneStarts();
  outcome->run_start = RunStart();
  outcome->run_end = RunEnd();
}

Outcome RunScript(const Script& script) {
  test::DataDir data;
  EXPECT_EQ(chdir(data.path.c_str()), 0);
  Outcome out;
  outcome = &out;
  pc::MachineConfig config;
  config.time_of_day_s = 12 * 3600;
  config.random_seed = 1;
  pc::PowerOn(config);
  show::ResetProgram();
  pc::HostHooks& host = pc::Host();
  host = pc::HostHooks{};
  host.trace.line = [](std::string_view json) { outcome->trace.emplace_back(json); };
  host.text.console_line = [](std::string_view line) { outcome->console.emplace_back(line); };
  host.end.ending = [](int) { outcome->ended_at = pc::Now(); };
  static Script s;
  s = script;
  static bool seek_done, captured;
  static size_t next_key;
  seek_done = captured = false;
  next_key = 0;
  host.pacing.poll = [] {
    if (!seek_done && s.seek_at >= 0 && pc::Now() >= s.seek_at) {
      seek_done = true;
      if (s.spoil_files_at_seek) {
        std::ofstream("moltra.dat", std::ios::trunc);
        std::ofstream("vexa.s3m", std::ios::trunc);
      }
      SeekTo(s.seek_to);
    }
    if (!captured && s.capture_at >= 0 && pc::Now() >= s.capture_at) {
      captured = true;
      Capture();
      pc::DosTerminate(0);
    }
  };
  if (!script.terminal.empty()) {
    host.text.has_terminal = [] { return true; };
    host.text.terminal_begin = [] {};
    host.text.terminal_end = [] {};
    host.text.terminal_show = [](const uint16_t*, int, int) { ++outcome->screens_shown; };
    host.text.terminal_key = []() -> uint16_t {
      if (next_key < s.terminal.size() && s.terminal[next_key].at <= pc::Now()) return s.terminal[next_key++].key;
      return 0;
    };
    host.sound.outputs = [] { return std::vector<std::string>{"Test output"}; };
    host.sound.open = [](int, const pc::AudioFormat&) {
      ++outcome->opens;
      return true;
    };
    host.sound.close = [] { ++outcome->closes; };
    host.sound.write = [](const void*, size_t) {};
    host.sound.lead = [] { return pc::MachineNs{50000000}; };
  }
  if (script.preference) {
    host.sound.preference = [](pc::SoundChoice* choice) {
      *choice = *s.preference;
      return true;
    };
  }
  ResetJournal();
  JournalScriptedKeys(script.keys);
  SeekOptions options;
  options.learn_run = script.learn_run;
  SeekHostHooks seek_hooks;
  seek_hooks.landed = [] {
    if (s.end_at_landing && seek_done && !captured && pc::Now() == SeekTarget()) {
      captured = true;
      Capture();
      pc::DosTerminate(0);
    }
  };
  seek_hooks.pump = [] {
    if (!Seeking()) return;
    outcome->pumped_while_seeking = true;
    if (s.end_in_pump && pc::Now() > Seconds(5)) pc::DosTerminate(0);
  };
  out.exit_code = RunSeekable(SeekProgram{show::ProgramEntry, show::ResetProgram, config}, options, seek_hooks, host);
  show::ResetProgram();
  pc::Host() = pc::HostHooks{};
  EXPECT_EQ(chdir("/"), 0);
  outcome = nullptr;
  return out;
}

// Scene begins of a straight run, by procedure name.
std::map<std::string, pc::MachineNs> SceneBegins(const std::vector<std::string>& trace) {
  std::map<std::string, pc::MachineNs> begins;
  for (const std::string& line : trace) {
    const size_t name = line.find("\"name\":\"");
    if (line.find("\"phase\":\"begin\"") == std::string::npos || name == std::string::npos) continue;
    const double t = std::stod(line.substr(5));
    begins[line.substr(name + 8, line.find('"', name + 8) - name - 8)] = static_cast<pc::MachineNs>(t * 1e9);
  }
  return begins;
}

double TraceTime(const std::string& line) { return std::stod(line.substr(5)); }

void ExpectSameMachine(const Outcome& straight, const Outcome& seeked, const std::string& what) {
  ASSERT_GE(seeked.captured_at, 0) << what << ": the seek did not land";
  EXPECT_EQ(seeked.captured_at, straight.captured_at) << what;
  EXPECT_TRUE(seeked.memory == straight.memory) << what << ": video memory differs";
  EXPECT_TRUE(seeked.dac == straight.dac) << what << ": the DAC differs";
}

class SeekTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { whole_ = new Outcome(RunScript(Script{})); }
  static void TearDownTestSuite() {
    delete whole_;
    whole_ = nullptr;
  }
  static Outcome* whole_;
};
Outcome* SeekTest::whole_ = nullptr;

TEST_F(SeekTest, ForwardAndBackLandOnAStraightRunsMachine) {
  const auto begins = SceneBegins(whole_->trace);
  ASSERT_TRUE(begins.count("RunVoxel") && begins.count("RunWarp") && begins.count("RunCredits") &&
              begins.count("RunZoom"));
  pc::MachineNs mirror_end = 0;
  for (const std::string& line : whole_->trace) {
    if (line.find("\"RunMirror\",\"phase\":\"end\"") != std::string::npos) {
      mirror_end = static_cast<pc::MachineNs>(TraceTime(line) * 1e9);
    }
  }
  ASSERT_GT(mirror_end, 0);
  struct Moment {
    const char* what;
    pc::MachineNs t;
  };
  const Moment moments[] = {
      {"inside the voxel flight", FrameStartAtOrBefore(begins.at("RunVoxel") + Seconds(7.3))},
      {"the warp's first frame", FrameStartAtOrAfter(begins.at("RunWarp"))},
      {"the wait for the music before the zoom", FrameStartAtOrBefore((mirror_end + begins.at("RunZoom")) / 2)},
      {"the credits' second page", FrameStartAtOrBefore(begins.at("RunCredits") + Seconds(5.5))},
      {"the title", FrameStartAtOrBefore(begins.at("RunTitle") + Seconds(2))},
      {"the title's first frame", FrameStartAtOrAfter(begins.at("RunTitle"))},
  };
  for (const Moment& m : moments) {
    Script straight;
    straight.capture_at = m.t;
    const Outcome expected = RunScript(straight);
    for (pc::MachineNs from : {m.t - Seconds(9), m.t + Seconds(11)}) {
      Script seeking;
      seeking.seek_at = std::max<pc::MachineNs>(from, 1);
      seeking.seek_to = m.t;
      ExpectSameMachine(expected, RunScript(seeking),
                        std::string(m.what) + (from < m.t ? ", forward" : ", back"));
    }
  }
}

// The data files written anew on the host while the show plays (a build during the
// show) do not reach a replay: it reads the bytes the run first read.
TEST_F(SeekTest, AReplayReadsTheDataFilesAsTheRunFirstDid) {
  const pc::MachineNs to = FrameStartAtOrBefore(Seconds(30));
  Script straight;
  straight.capture_at = to;
  const Outcome expected = RunScript(straight);
  Script seeking;
  seeking.seek_at = Seconds(60);
  seeking.seek_to = to;
  seeking.spoil_files_at_seek = true;
  const Outcome seeked = RunScript(seeking);
  EXPECT_EQ(seeked.exit_code, 0);
  ExpectSameMachine(expected, seeked, "back to 30 s with the files emptied");
}

TEST_F(SeekTest, TraceHoldsTheSeekAndThenWhatFollows) {
  const pc::MachineNs at = FrameStartAtOrBefore(Seconds(80)), to = FrameStartAtOrBefore(Seconds(40));
  Script script;
  script.seek_at = at;
  script.seek_to = to;
  script.end_at_landing = false;
  Outcome seeked = RunScript(script);
  std::vector<std::string> before, seek_lines, after;
  for (const std::string& line : seeked.trace) {
    if (line.find("\"event\":\"seek\"") != std::string::npos) {
      seek_lines.push_back(line);
    } else if (seek_lines.empty()) {
      before.push_back(line);
    } else {
      after.push_back(line);
    }
  }
  ASSERT_EQ(seek_lines.size(), 1u);
  EXPECT_NE(seek_lines[0].find("\"from\":" + std::to_string(at / 1000000000)), std::string::npos) << seek_lines[0];
  std::vector<std::string> expected_before, expected_after;
  for (const std::string& line : whole_->trace) {
    const double t = TraceTime(line);
    if (t * 1e9 < at - 1000) expected_before.push_back(line);
    if (t * 1e9 >= to - 1000) expected_after.push_back(line);
  }
  // What the live run wrote up to the seek; then, from where it landed, what a
  // straight run writes from there to the end.
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(std::vector<std::string>(before.begin(), before.begin() + std::min(before.size(), expected_before.size())),
            expected_before);
  EXPECT_EQ(after, expected_after);
}

TEST_F(SeekTest, AReplayPassesTheSetUpScreensUnseenWithTheSameChoices) {
  // A card, then 11025 Hz (one up from 22050), then the output mode: choices that
  // move the music's timing, made at machine times of their own.
  Script typed;
  typed.terminal = {{Seconds(1.5), kEnter}, {Seconds(2.7), kUp}, {Seconds(3.1), kEnter}, {Seconds(4.4), kEnter}};
  // Starting from an earlier run's choice, which the host gives once.
  typed.preference = pc::SoundChoice{"Test output", pc::AudioFormat{22050, 2, 16}};
  Script straight = typed;
  straight.capture_at = FrameStartAtOrBefore(Seconds(47));
  const Outcome expected = RunScript(straight);
  Script seeking = typed;
  seeking.seek_at = Seconds(70);
  seeking.seek_to = straight.capture_at;
  const Outcome seeked = RunScript(seeking);
  ExpectSameMachine(expected, seeked, "after the set-up screens");
  EXPECT_EQ(seeked.screens_shown_at_capture, expected.screens_shown_at_capture) << "the replay showed the screens";
  EXPECT_EQ(seeked.opens, 1);
  EXPECT_EQ(seeked.closes_at_capture, 0) << "the sound output was closed for the replay";
  // And a straight run that chose otherwise is elsewhere: the choices matter.
  Script other;
  other.terminal = {{Seconds(1.5), kEnter}, {Seconds(2.7), kEnter}, {Seconds(3.1), kEnter}};
  other.capture_at = straight.capture_at;
  EXPECT_FALSE(RunScript(other).memory == expected.memory && RunScript(other).dac == expected.dac);
}

TEST_F(SeekTest, ScriptedKeysComeAgainInAReplay) {
  Script escaped;
  escaped.keys = {ScriptedKey{0x01, Seconds(50), Seconds(0.1)}};
  const Outcome expected = RunScript(escaped);
  Script seeking = escaped;
  seeking.seek_at = Seconds(45);
  seeking.seek_to = Seconds(20);
  seeking.end_at_landing = false;
  const Outcome seeked = RunScript(seeking);
  EXPECT_EQ(seeked.exit_code, 0);
  EXPECT_GE(expected.ended_at, Seconds(50));
  EXPECT_LT(expected.ended_at, Seconds(51));
  EXPECT_EQ(seeked.ended_at, expected.ended_at);
}

TEST_F(SeekTest, ASeekPastTheEndEndsTheRunAsTheShowsEndDoes) {
  Script script;
  script.seek_at = Seconds(30);
  script.seek_to = Seconds(500);
  script.end_at_landing = false;
  const Outcome ended = RunScript(script);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.ended_at, whole_->ended_at);
  EXPECT_EQ(ended.console, std::vector<std::string>{""});
  ASSERT_FALSE(ended.trace.empty());
  EXPECT_EQ(ended.trace.back(), whole_->trace.back());  // the exit, at the show's end
}

TEST_F(SeekTest, TheHostsInputEndsTheRunWhileASeekRuns) {
  for (pc::MachineNs from : {Seconds(2), Seconds(150)}) {
    Script script;
    script.seek_at = from;
    script.seek_to = Seconds(120);
    script.end_in_pump = true;
    const Outcome ended = RunScript(script);
    EXPECT_TRUE(ended.pumped_while_seeking);
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_GT(ended.ended_at, Seconds(5));
    EXPECT_LT(ended.ended_at, Seconds(60)) << "the run went on to the seek's end";
    // The end is the run's own: the exit chain's line, a seek event to where it
    // stopped, the exit.
    EXPECT_EQ(ended.console, std::vector<std::string>{""});
    ASSERT_GE(ended.trace.size(), 2u);
    EXPECT_NE(ended.trace[ended.trace.size() - 2].find("\"event\":\"seek\""), std::string::npos);
    EXPECT_NE(ended.trace.back().find("\"event\":\"exit\",\"code\":0"), std::string::npos);
  }
}

TEST_F(SeekTest, TheRunLearnsItsScenesAndEnd) {
  Script script;
  script.learn_run = true;
  script.capture_at = FrameStartAtOrBefore(Seconds(30));
  const Outcome learned = RunScript(script);
  std::vector<std::pair<std::string, pc::MachineNs>> expected, got;
  for (const auto& [name, at] : SceneBegins(whole_->trace)) {
    if (name.rfind("Run", 0) == 0) {
      std::string player_name = name.substr(3);
      player_name[0] = static_cast<char>(std::tolower(player_name[0]));
      expected.emplace_back(player_name, at);
    }
  }
  for (const SceneStart& scene : learned.scenes) got.emplace_back(scene.name, scene.at / 1000 * 1000);
  // The scenes the command line knows without a run are those the run meets, in order.
  std::vector<std::string> met;
  for (const SceneStart& scene : learned.scenes) met.push_back(scene.name);
  EXPECT_EQ(met, SceneNames());
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(learned.run_end, whole_->ended_at);
  EXPECT_GT(learned.run_start, 0);
  EXPECT_LE(learned.run_start, FrameStartAtOrAfter(SceneBegins(whole_->trace).at("RunTitle")));
  // Learning leaves the run as it was: the machine at 30 s is a straight run's.
  Script straight;
  straight.capture_at = script.capture_at;
  ExpectSameMachine(RunScript(straight), learned, "after the pre-run");
}

}  // namespace
