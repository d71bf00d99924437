// What the run writes besides the recording: standard output, the trace and the
// screenshots. A reader that goes away ends the run as SIGTERM does, with 141 and the
// recording whole; any other write that fails is said with its reason and fails the run
// at its end; screenshots the run ended before are named; the files the show reads are
// never written. As processes.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "harness.h"
#include "media_reader.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixedRun = "--headless --seed 7 --time-of-day 12:00:00";
// Ends at the first Esc test after 19 s, with the opening picture up.
const std::string kShortRun = kFixedRun + " --keys esc@19+60";

int TraceExitCode(const std::string& path) {
  int code = -1;
  for (const test::TraceEvent& e : test::ReadTrace(path)) {
    if (e.kind == "exit") code = e.code;
  }
  return code;
}

void ExpectAWholeRecording(const std::string& path) {
  EXPECT_TRUE(fs::exists(path));
  const test::Recording r = test::ReadRecording(path, {}, false);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_GT(r.video.frames, 0);
}

// `moltra --record p.mp4 | true`: the reader is gone before the program writes its first
// line, the exit's own, which then ends the run; the same with SIGPIPE ignored from the
// start, when the write fails with EPIPE instead.
class StandardOutputClosedEarly : public ::testing::TestWithParam<bool> {};

TEST_P(StandardOutputClosedEarly, EndsTheRunWith141AndTheRecordingWhole) {
  test::DataDir dir;
  const std::vector<int> ignored = GetParam() ? std::vector<int>{SIGPIPE} : std::vector<int>{};
  test::ChildProcess child(dir.path, kShortRun + " --record p.mp4 --trace t.json", false, {}, ignored);
  child.CloseOutput();
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited) << "killed by signal " << end.code;
  EXPECT_EQ(end.code, 128 + SIGPIPE);
  EXPECT_EQ(TraceExitCode(dir.File("t.json")), 128 + SIGPIPE);
  ExpectAWholeRecording(dir.File("p.mp4"));
  EXPECT_FALSE(fs::exists(dir.File("p.partial.mp4")));
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

INSTANTIATE_TEST_SUITE_P(OutputErrors, StandardOutputClosedEarly, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SigpipeIgnored" : "SigpipeCaught"; });

// The trace into a pipe whose reader quits after the first lines: the show stops at the
// next event, as SIGTERM stops it, long before its end.
TEST(OutputErrors, ATraceReaderThatQuitsEndsTheRunWith141AndTheRecordingWhole) {
  test::DataDir dir;
  ASSERT_EQ(mkfifo(dir.File("t.fifo").c_str(), 0644), 0);
  test::ChildProcess child(dir.path, kFixedRun + " --record p.mp4 --trace t.fifo", false);
  const int reader = open(dir.File("t.fifo").c_str(), O_RDONLY);  // waits for the program to open it
  ASSERT_GE(reader, 0);
  char first[4096];
  EXPECT_GT(read(reader, first, sizeof first), 0);
  close(reader);
  const test::ChildEnd end = child.Wait();
  EXPECT_TRUE(end.exited) << "killed by signal " << end.code;
  EXPECT_EQ(end.code, 128 + SIGPIPE);
  EXPECT_EQ(end.output, "\n");
  ExpectAWholeRecording(dir.File("p.mp4"));
  const test::Recording r = test::ReadRecording(dir.File("p.mp4"), {}, false);
  EXPECT_LT(r.video.end_s, 60.0);  // the show is three minutes long
  test::ExpectNoSanitizerReport(test::ReadFile(dir.File(".stderr")));
}

struct WriteCase {
  const char* name;
  std::string args;     // added to the short run (which ends with 0) or in place of it
  std::string message;  // on standard error
  int code;
};

// Test names show the case by name, not its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class OutputThatCannotBeWritten : public ::testing::TestWithParam<WriteCase> {};

// The show goes on to its end, the failure is said when it happens, and the run ends with 1
// where it would have ended with 0; other codes stand. The trace's exit event says the code
// the run ends with.
TEST_P(OutputThatCannotBeWritten, IsSaidAndFailsTheRunAtItsEnd) {
  const WriteCase& c = GetParam();
  test::DataDir dir;
  fs::create_directory(dir.File("folder.png"));
  fs::create_symlink("/dev/full", dir.File("full.png"));
  std::ofstream(dir.File("victim"));
  fs::create_symlink("victim", dir.File("linked.partial.png"));
  test::ProcessResult r = test::RunMoltra(dir.path, c.args);
  EXPECT_EQ(r.exit_code, c.code);
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  if (c.args.find("--trace t.json") != std::string::npos) {
    EXPECT_EQ(TraceExitCode(dir.File("t.json")), c.code);
    const std::vector<test::TraceEvent> trace = test::ReadTrace(dir.File("t.json"));
    ASSERT_FALSE(trace.empty());
    if (c.code != 8) {
      EXPECT_GE(trace.back().t, 19.0);  // not cut short
    }
  }
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    if (entry.path().filename() == "linked.partial.png") continue;
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << "left " << entry.path();
  }
  EXPECT_EQ(fs::file_size(dir.File("victim")), 0u);
  EXPECT_FALSE(fs::exists(dir.File("linked.png")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OutputErrors, OutputThatCannotBeWritten, ::testing::Values(
    WriteCase{"TraceOnAFullDisk", kShortRun + " --trace /dev/full",
              "moltra: trace /dev/full: No space left on device; the trace ends there", 1},
    WriteCase{"TraceIntoAFolder", kShortRun + " --trace folder.png",
              "moltra: folder.png: cannot write the trace: Is a directory; the show goes on without it", 1},
    WriteCase{"TraceInAMissingFolder", kShortRun + " --trace no/such/t.json",
              "moltra: no/such/t.json: cannot write the trace: No such file or directory; the show goes on", 1},
    WriteCase{"ScreenshotOnAFullDisk", kShortRun + " --trace t.json --screenshot 1=full.png",
              "moltra: screenshot: full.png: No space left on device", 1},
    WriteCase{"ScreenshotIntoAFolder", kShortRun + " --trace t.json --screenshot 1=folder.png",
              "moltra: screenshot: folder.png: Is a directory", 1},
    WriteCase{"ScreenshotInAMissingFolder", kShortRun + " --trace t.json --screenshot 1=no/such/a.png",
              "moltra: screenshot: no/such/a.png: No such file or directory", 1},
    WriteCase{"ScreenshotWhosePartialNameIsALink", kShortRun + " --trace t.json --screenshot 1=linked.png",
              "moltra: screenshot: linked.partial.png is in the way: it is a symbolic link, not a file this program made", 1},
    WriteCase{"ScreenshotsAfterTheEnd", kShortRun + " --trace t.json --screenshot 30=a.png --screenshot 400=b.png",
              "moltra: screenshots not taken, the run ended first (at 19.", 1},
    // The mirror refused its block: the run ends with 8 after the plane; its code stands.
    WriteCase{"ScreenshotsAfterAFailure", kFixedRun + " --memory 256 --trace t.json --screenshot 170=a.png",
              "): 170=a.png", 8}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The files the show reads are never written: the run is refused before it starts, with 64
// (a bad command line), and the files stay as they were. So are two outputs of one name.
TEST(OutputErrors, TheShowsFilesAreNeverAnOutput) {
  test::DataDir dir;
  const std::string data = test::ReadFile(dir.File("moltra.dat")), module = test::ReadFile(dir.File("vexa.s3m"));
  fs::create_symlink("moltra.dat", dir.File("link.png"));
  struct Case {
    std::string args, message;
  };
  for (const Case& c : {Case{"--trace moltra.dat", "moltra: --trace moltra.dat: that is "},
                        Case{"--trace " + dir.File("vexa.s3m"), "moltra: --trace " + dir.File("vexa.s3m") + ": that is "},
                        Case{"--screenshot 1=vexa.s3m", "moltra: --screenshot: 'vexa.s3m' does not end in .png"},
                        Case{"--screenshot 1=link.png", "moltra: --screenshot link.png: that is "},
                        Case{"--trace a.mp4 --record a.mp4", "moltra: --trace a.mp4 and --record a.mp4 name the same file"},
                        Case{"--trace a.partial.mp4 --record a.mp4",
                             "moltra: --trace a.partial.mp4 and --record a.partial.mp4 name the same file"}}) {
    test::ProcessResult r = test::RunMoltra(dir.path, kShortRun + " " + c.args);
    EXPECT_EQ(r.exit_code, 64) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(test::ReadFile(dir.File("moltra.dat")), data);
  EXPECT_EQ(test::ReadFile(dir.File("vexa.s3m")), module);
  EXPECT_FALSE(fs::exists(dir.File("a.mp4")));
}

// A run refused for its command line, even where that is known only once the run has
// learned itself (an end past it, a scene it does not have), leaves an earlier trace of
// that name as it was: the trace is made once the run is checked.
TEST(OutputErrors, ARefusedCommandLineLeavesAnEarlierTrace) {
  test::DataDir dir;
  for (const char* args : {"--end 999", "--start nosuch", "--start 20 --end 10", "--start 999"}) {
    std::ofstream(dir.File("t.json")) << "keep\n";
    test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " " + args + " --trace t.json --screenshot 1=a.png");
    EXPECT_EQ(r.exit_code, 64) << args << ": " << r.err;
    EXPECT_EQ(test::ReadFile(dir.File("t.json")), "keep\n") << args;
    EXPECT_FALSE(fs::exists(dir.File("a.png"))) << args;
  }
}

// A trace cut by a size limit (ulimit -f) ends with its last whole line, said, and the show
// goes on to its end.
TEST(OutputErrors, ATraceCutBySizeEndsWithAWholeLine) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltraInShell(dir.path, "ulimit -f 8;", kShortRun + " --trace t.json", "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("moltra: trace t.json: File too large; the trace ends there"), std::string::npos) << r.err;
  const std::string trace = test::ReadFile(dir.File("t.json"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
  EXPECT_LE(trace.size(), 8192u);
}

}  // namespace
