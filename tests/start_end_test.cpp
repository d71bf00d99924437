// --start and --end as processes: a recording of [start, end) is that span cut
// from a recording from power-on, frame for frame and sample for sample, whether
// the start is a time or a scene; the run after a start is the straight run's;
// bad values are usage errors.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "harness.h"
#include "host/recorder/timeline.h"
#include "media_reader.h"
#include "pc/bios_timer.h"
#include "pc/vga.h"

namespace {

const std::string kFixedRun = "--headless --seed 5 --time-of-day 12:00:00";

pc::MachineNs TraceTime(const std::string& line, const char* field = "t") {
  std::smatch m;
  std::regex_search(line, m, std::regex(std::string("\"") + field + "\":(\\d+)\\.(\\d{6})"));
  return m.empty() ? -1 : std::stoll(m[1]) * 1000000000 + std::stoll(m[2]) * 1000;
}

// The display frame a trace time (cut to the microsecond) is the start of.
int64_t FrameStartingAt(pc::MachineNs t_us) { return pc::RetracesBy(t_us + 999); }

std::string SeekLine(const std::string& trace_path) {
  for (const std::string& line : test::ReadLines(trace_path)) {
    if (line.find("\"event\":\"seek\"") != std::string::npos) return line;
  }
  return "";
}

TEST(StartEnd, ARecordedSpanIsThatSpanOfTheWholeRecording) {
  test::DataDir dir;
  // From power-on to 24 s: the opening picture, the scene change at order
  // position 2, the plane's start.
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --end 24 --trace whole.json --record whole.mkv").exit_code, 0);
  const int64_t whole_end = pc::RetracesBy(24000000000);
  for (const char* start : {"15.5", "plane"}) {
    SCOPED_TRACE(start);
    const std::string args = kFixedRun + " --start " + start + " --end 24 --trace span.json --record span.mkv";
    test::ProcessResult run = test::RunMoltra(dir.path, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string seek = SeekLine(dir.File("span.json"));
    ASSERT_FALSE(seek.empty());
    const int64_t first = FrameStartingAt(TraceTime(seek, "to"));
    // Frames to look at: the first few, some along, the last few.
    std::set<int64_t> span_frames, whole_frames;
    for (int64_t j = 0; first + j < whole_end; ++j) {
      if (j < 4 || j % 37 == 0 || first + j >= whole_end - 3) {
        span_frames.insert(j);
        whole_frames.insert(first + j);
      }
    }
    const test::Recording span = test::ReadRecording(dir.File("span.mkv"), span_frames, true);
    const test::Recording whole = test::ReadRecording(dir.File("whole.mkv"), whole_frames, true);
    ASSERT_TRUE(span.ok && whole.ok) << span.error << whole.error;
    EXPECT_EQ(span.video.frames, whole.video.frames - first);
    ASSERT_EQ(span.pictures.size(), whole.pictures.size());
    for (size_t i = 0; i < span.pictures.size(); ++i) {
      EXPECT_TRUE(span.pictures[i].second == whole.pictures[i].second)
          << "span frame " << span.pictures[i].first << " is not frame " << whole.pictures[i].first;
    }
    // The audio from the first frame's start: the whole file's from that sample on.
    const int64_t first_sample = recorder::SampleNearest(pc::RetraceTime(first), 44100);
    ASSERT_GT(span.audio.pcm.size(), 44100u);
    ASSERT_LE(static_cast<size_t>(first_sample * 2) + span.audio.pcm.size(), whole.audio.pcm.size() + 2);
    const size_t n = std::min(span.audio.pcm.size(), whole.audio.pcm.size() - first_sample * 2);
    EXPECT_TRUE(std::equal(span.audio.pcm.begin(), span.audio.pcm.begin() + n,
                           whole.audio.pcm.begin() + first_sample * 2))
        << "the span's audio is not the whole file's from sample " << first_sample;
  }
}

TEST(StartEnd, AfterTheStartTheRunIsTheStraightRuns) {
  test::DataDir dir;
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --trace straight.json").exit_code, 0);
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --start voxel --end 2:10 --trace t.json").exit_code, 0);
  const std::vector<std::string> straight = test::ReadLines(dir.File("straight.json"));
  const std::vector<std::string> lines = test::ReadLines(dir.File("t.json"));
  const std::string seek = SeekLine(dir.File("t.json"));
  ASSERT_FALSE(seek.empty());
  const pc::MachineNs to = TraceTime(seek, "to");
  pc::MachineNs voxel = -1;
  for (const std::string& line : straight) {
    if (line.find("\"RunVoxel\",\"phase\":\"begin\"") != std::string::npos) voxel = TraceTime(line);
  }
  // The start is the scene's first display frame.
  EXPECT_EQ(FrameStartingAt(to), pc::RetracesBy(voxel) + 1);
  // From there the straight run's lines, up to the end at 2:10, where the run
  // ends as at the show's end.
  std::vector<std::string> expected;
  for (const std::string& line : straight) {
    const pc::MachineNs t = TraceTime(line);
    if (t >= to && t < 130000000000 && line.find("\"exit\"") == std::string::npos) expected.push_back(line);
  }
  auto after = std::find(lines.begin(), lines.end(), seek);
  ASSERT_NE(after, lines.end());
  std::vector<std::string> got(after + 1, lines.end());
  ASSERT_FALSE(got.empty());
  EXPECT_NE(got.back().find("\"event\":\"exit\",\"code\":0"), std::string::npos) << got.back();
  got.pop_back();
  EXPECT_EQ(got, expected);
}

// A scene's name is checked against the show's scenes while the command line is
// read: refused before anything runs or is made.
TEST(StartEnd, AnUnknownSceneIsRefusedBeforeAnyRun) {
  test::DataDir dir;
  for (const char* option : {"--start", "--end"}) {
    const std::string trace = dir.File("refused.json");
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " " + option + " nosuch --trace " + trace);
    EXPECT_EQ(r.exit_code, 64) << option;
    EXPECT_NE(r.err.find(std::string(option) + ": 'nosuch' is not a time (100, 1:40.5, m100.19)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("or a scene's name (title, plane, mirror, zoom, greetings, voxel, warp, credits, finale)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(trace)) << option << ": a trace was begun";
    EXPECT_EQ(r.out, "") << option << ": the show began";
  }
}

// On a terminal the set-up screens pass machine time as the wall clock does until
// the keys come: the show begins later in machine time, and show time does not
// care. A time is show time, m a machine time; one before the show is taken at its
// start and said.
TEST(StartEnd, TimesAreShowTimeAfterTheSetUpScreens) {
  test::DataDir dir;
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --end 25 --screenshot 20=plain.png").exit_code, 0);
  test::ChildProcess child(dir.path, kFixedRun + " --end 25 --trace t.json --screenshot 20=show.png "
                                     "--screenshot m0.001=early.png",
                           true);
  ASSERT_TRUE(child.WaitForOutput("Select Sound Card"));
  // A person's moment of choosing: the machine's clock runs on meanwhile, so the
  // keys come after its first tick however busy the machine is.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  child.Type("\r\r\r");  // the card, the mixing rate, the output mode
  const test::ChildEnd end = child.Wait();
  ASSERT_EQ(end.code, 0) << end.output;
  const std::vector<std::string> trace = test::ReadLines(dir.File("t.json"));
  ASSERT_FALSE(trace.empty());
  const pc::MachineNs began = TraceTime(trace.front()) - TraceTime(trace.front(), "show");
  ASSERT_GT(began, 200000000) << trace.front();  // the screens took a while of machine time
  // On a tick, to the trace's microsecond.
  EXPECT_NEAR(pc::TimerTickTime(pc::TimerTicksBy(began + 1000)), began, 1000) << "the show began between two ticks";
  EXPECT_EQ(test::ReadFile(dir.File("show.png")), test::ReadFile(dir.File("plain.png")));
  EXPECT_NE(end.output.find("moltra: --screenshot m0.001=early.png is before the show began (at m"), std::string::npos)
      << end.output;
  EXPECT_TRUE(std::filesystem::exists(dir.File("early.png")));
  // The run ended at --end, 25 s of show time.
  EXPECT_NEAR(TraceTime(trace.back(), "show"), 25000000000, 15000000) << trace.back();
}

// The show's own start is no time before it; a machine time before it is said.
TEST(StartEnd, AStartAtTheShowsBeginningIsTakenAsItIs) {
  test::DataDir dir;
  for (const char* start : {"0", "0:00", "m0"}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --start " + start + " --end 1 --trace t.json");
    EXPECT_EQ(r.exit_code, 0) << start << ": " << r.err;
    EXPECT_EQ(r.err, "") << start;
  }
}

// The usage's scene list is where a run's scenes begin, to the second.
TEST(StartEnd, TheUsageListsTheScenesWhereTheyBegin) {
  test::DataDir dir;
  ASSERT_EQ(test::RunMoltra(dir.path, kFixedRun + " --trace t.json").exit_code, 0);
  // Its words as one line, however they wrap.
  const std::string usage = std::regex_replace(test::RunMoltra(dir.path, "--help").out, std::regex("\\s+"), " ");
  int scenes = 0;
  for (const std::string& line : test::ReadLines(dir.File("t.json"))) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"name\":\"Run(\\w+)\",\"phase\":\"begin\""))) continue;
    std::string name = m[1];
    name[0] = static_cast<char>(std::tolower(name[0]));
    const int64_t s = TraceTime(line, "show") / 1000000000;
    char start[16];
    std::snprintf(start, sizeof start, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    EXPECT_NE(usage.find(name + " " + start), std::string::npos) << name << " " << start;
    ++scenes;
  }
  EXPECT_EQ(scenes, 9);
  EXPECT_NE(usage.find("the show ends at 2:53.6"), std::string::npos);
}

TEST(StartEnd, BadValuesAreUsageErrors) {
  test::DataDir dir;
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--start x1", "--start: 'x1' is not a time"},
      {"--end 1:75", "--end: '1:75' is not a time"},
      {"--start -3", "--start: '-3' is not a time"},
      {"--start 50 --end 40", "--end is not after --start"},
      {"--start nowhere", "--start: 'nowhere' is not a time (100, 1:40.5, m100.19) or a scene's name (title, plane, "
                          "mirror, zoom, greetings, voxel, warp, credits, finale)"},
      // Numbers as the usage gives them: decimal digits and one point, m:ss; one message a kind of mistake.
      {"--start 0x10", "--start: '0x10' is not a time"},
      {"--start ' 1'", "--start: ' 1' is not a time"},
      {"--start +5", "--start: '+5' is not a time"},
      {"--start 1e2", "--start: '1e2' is not a time"},
      {"--start -inf", "--start: '-inf' is not a time (100, 1:40.5, m100.19) or a scene's name"},
      {"--start nan", "--start: 'nan' is not a time (100, 1:40.5, m100.19) or a scene's name"},
      {"--end 1:+2", "--end: '1:+2' is not a time"},
      {"--end 99999", "--end 99999 is past the run's end (2:53.6)"},
      {"--end 173.7", "--end 173.7 is past the run's end (2:53.6)"},
      {"--seed +5", "--seed: '+5' is not"},
      {"--seed ' 1'", "--seed: ' 1' is not"},
      {"--memory 0x200", "--memory: '0x200' is not"},
      {"--time-of-day +1:+2:+3", "--time-of-day: '+1:+2:+3' is not HH:MM:SS"},
      {"--time-of-day ' 1:02:03'", "--time-of-day: ' 1:02:03' is not HH:MM:SS"},
      {"--record a.mp4 --size ' 320x 240'", "--size: ' 320x 240' is not"},
      {"--keys 'a@0x10'", "--keys: bad time in 'a@0x10'"},
      {"--screenshot '+1=a.png'", "--screenshot: '+1=a.png' is not TIME=FILE.png"},
      {"--start 5:00", "--start 5:00 is past the run's end (2:53.6)"},
      {"--end 200", "--end 200 is past the run's end (2:53.6)"},
      {"--start finale --end voxel", "--end voxel (1:40.1) is not after --start finale (2:37.5)"},
  };
  for (const Case& c : cases) {
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " " + c.args);
    EXPECT_EQ(r.exit_code, 64) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
