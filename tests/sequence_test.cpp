// The whole program, run headless in machine time as a process: the scene
// sequence, its waits for the music, every way it ends, and bad input.
#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// The tests start the program in a data folder of their own, wait for it to end, and judge it by
// exit code, printed text and, for most runs, the JSON trace it leaves in that folder. The fixed
// seed and time of day make runs repeatable, so traces can be compared byte for byte and key
// presses placed at exact seconds. Trace reads such a file into lines and picks events out by text
// search. The bad-input cases damage the folder first and share one test body.
const std::string kFixedRun = "--headless --seed 7 --time-of-day 12:00:00";

// The file is read once, in the constructor, so the run must have ended before a Trace is made.
// Lines are searched as plain text, which relies on the trace having no spaces around its colons.
struct Trace {
  std::vector<std::string> lines;
  explicit Trace(const std::string& path) : lines(test::ReadLines(path)) {}

  std::vector<std::string> Matching(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      // The closing quote is part of the search, so an event whose name merely begins the same way
      // does not match.
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    }
    return out;
  }
  // Takes the number after the line's first colon, so the time has to be the first field. The
  // conversion stops at the comma that follows.
  static double Time(const std::string& line) { return std::stod(line.substr(line.find(":") + 1)); }
};

TEST(Sequence, TheWholeSequenceRunsWithItsFourWaitsInOrder) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --trace trace.json");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\n");  // one empty line
  Trace trace(dir.File("trace.json"));
  std::vector<std::string> positions = trace.Matching("position");
  ASSERT_EQ(positions.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // The waits end at song positions 2, 4, 6 and 8, each on row 0.
    EXPECT_NE(positions[i].find("\"pos\":" + std::to_string(2 * (i + 1)) + ",\"row\":0"), std::string::npos);
  }
  std::vector<std::string> names;
  for (const auto& l : trace.Matching("scene")) {
    // A scene writes a begin and an end line, and counting both would list the names twice.
    if (l.find("\"begin\"") != std::string::npos) {
      std::smatch m;
      std::regex_search(l, m, std::regex("\"name\":\"(\\w+)\""));
      names.push_back(m[1]);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"RunTitle", "RunPlane", "RunMirror", "RunZoom",
                                             "RunGreetings", "RunVoxel", "RunWarp", "RunCredits", "RunFinale"}));
  EXPECT_NE(trace.lines.back().find("\"event\":\"exit\",\"code\":0"), std::string::npos);
}

TEST(Sequence, TwoRunsWithTheSameSeedAndTimeAreIdentical) {
  test::DataDir dir;
  test::RunMoltra(dir.path, kFixedRun + " --trace a.json --screenshot 18=a.png");
  test::RunMoltra(dir.path, kFixedRun + " --trace b.json --screenshot 18=b.png");
  EXPECT_EQ(test::ReadFile(dir.File("a.json")), test::ReadFile(dir.File("b.json")));
  EXPECT_EQ(test::ReadFile(dir.File("a.png")), test::ReadFile(dir.File("b.png")));
  // Two empty results would also compare equal, so one picture must be shown to have content.
  EXPECT_FALSE(test::ReadFile(dir.File("a.png")).empty());
}

TEST(Sequence, EscHeldEndsTheRunAtTheNextTest) {
  test::DataDir dir;
  // Pressed after the title and its fade (about 17.2 s), held through the wait for
  // position 2 (17.45 s): seen by the first test after it.
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --keys esc@17.25+3 --trace t.json");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\n");
  Trace trace(dir.File("t.json"));
  ASSERT_EQ(trace.Matching("position").size(), 1u);
  // at(0) throws when there is no such event, so a run without an exit line fails the test here.
  double exit_time = Trace::Time(trace.Matching("exit").at(0));
  double wait_end = Trace::Time(trace.Matching("position").at(0));
  EXPECT_GE(exit_time, wait_end);
  EXPECT_LT(exit_time, wait_end + 0.06);  // the first WaitMillis poll after the palette
  // Two events are the begin and end of one scene, so no second scene was started.
  EXPECT_TRUE(trace.Matching("scene").size() == 2u);  // RunTitle only
}

TEST(Sequence, EscPressedAndReleasedWhileWaitingForTheMusicHasNoEffect) {
  test::DataDir dir;
  // The longest wait for the music in a run without keys: from a scene's end to the position.
  test::RunMoltra(dir.path, kFixedRun + " --trace plain.json");
  Trace plain(dir.File("plain.json"));
  double last_end = 0, best_start = 0, best_length = 0;
  for (const auto& l : plain.lines) {
    if (l.find("\"phase\":\"end\"") != std::string::npos) last_end = Trace::Time(l);
    // last_end holds the latest scene end before this line, so the difference is the wait for the
    // music. A scene ending at 50.0 with the position at 50.8 gives 0.8, kept if it is the longest
    // yet.
    if (l.find("\"event\":\"position\"") != std::string::npos && Trace::Time(l) - last_end > best_length) {
      best_start = last_end;
      best_length = Trace::Time(l) - last_end;
    }
  }
  // A short wait would leave no room for both press and release, and the key could then be seen by
  // a test outside it.
  ASSERT_GT(best_length, 0.3);
  // Just before the middle of the wait: with a start of 50.0 and a length of 0.8 the press comes
  // at 50.35.
  const std::string press = std::to_string(best_start + best_length / 2 - 0.05);
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --keys esc@" + press + " --trace t.json");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Trace(dir.File("t.json")).Matching("position").size(), 4u);
  // The whole trace must match the run without keys, which is stronger than finding the four
  // positions: a shifted time would show too.
  EXPECT_EQ(test::ReadFile(dir.File("t.json")), test::ReadFile(dir.File("plain.json")));
}

TEST(Sequence, ARunFromJustBeforeMidnightDoesNotStall) {
  test::DataDir dir;
  // The time of day falls back to zero two seconds into this run. A wait that took the clock to be
  // always rising could then hang or last a day, so the length is compared with a noon run as
  // well.
  test::ProcessResult r = test::RunMoltra(dir.path, "--headless --seed 1 --time-of-day 23:59:58 --trace t.json");
  test::RunMoltra(dir.path, "--headless --seed 1 --time-of-day 12:00:00 --trace noon.json");
  EXPECT_EQ(r.exit_code, 0);
  Trace trace(dir.File("t.json"));
  EXPECT_EQ(trace.Matching("position").size(), 4u);
  // As long as a run at noon, give or take the phase of the first tick.
  EXPECT_NEAR(Trace::Time(trace.lines.back()), Trace::Time(Trace(dir.File("noon.json")).lines.back()), 0.06);
}

struct BadInput {
  const char* name;
  // Called on the fresh data folder before the program starts.
  std::function<void(const test::DataDir&)> spoil;
  std::string args;
  int exit_code;
  // A regular expression, so literal dots and brackets in the messages are escaped.
  std::string output;  // standard output, whole
};

// Test names show the case by name, not its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class BadInputs : public ::testing::TestWithParam<BadInput> {};

void Truncate(const std::string& path, uintmax_t size) { fs::resize_file(path, size); }

TEST_P(BadInputs, EndWithTheRightMessageAndCode) {
  const BadInput& c = GetParam();
  test::DataDir dir;
  c.spoil(dir);
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun + " --trace t.json " + c.args);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  // regex_match must consume the entire output, so extra text before or after the message fails. A
  // dot does not match a line break, which keeps a '.*' within its line.
  EXPECT_TRUE(std::regex_match(r.out, std::regex(c.output))) << r.out;
}

// In the first case the picture starts at 9975, inside the 30000 bytes kept, but 20025 of its
// 64000 bytes remain, so the read begins and runs short. The last argument names each instance
// after its case and must give unique names made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sequence, BadInputs,
    ::testing::Values(
        BadInput{"DataFileCutInTheOpeningPicture", [](auto& d) { Truncate(d.File("moltra.dat"), 30000); }, "",
                 100, "\nRuntime error 100 at OpeningPicture of moltra\\.dat \\(64000 bytes at offset 9975\\)\\.\n"},
        BadInput{"DataFileIsAFolder",
                 [](auto& d) {
                   // The file has to go first, as a folder cannot be created under a name in use.
                   fs::remove(d.File("moltra.dat"));
                   fs::create_directory(d.File("moltra.dat"));
                 },
                 "", 5, "\nRuntime error 005 at FontChunk of moltra\\.dat .*\\.\n"},
        BadInput{"FontOfHeightZero",
                 [](auto& d) {
                   // Opening for both reading and writing keeps the contents; writing alone would
                   // empty the file. One zero at offset 1 is then the sole change, and the stream
                   // closes at the end of the lambda, before the program reads the file.
                   std::fstream f(d.File("moltra.dat"), std::ios::in | std::ios::out | std::ios::binary);
                   f.seekp(1);
                   f.put(0);
                 },
                 "", 13, "\nRuntime error 013 at FontChunk of moltra\\.dat: glyph height 0\\.\n"},
        BadInput{"TooLittleMemory", [](auto&) {}, "--memory 100", 8, "Not enough memory\\.\n\n"},
        BadInput{"ModuleWithoutSignature",
                 [](auto& d) { std::ofstream(d.File("vexa.s3m"), std::ios::binary) << std::string(200, 'x'); }, "",
                 1, "\nMIDAS Error: Invalid module file\n"},
        BadInput{"DamagedModule",
                 [](auto& d) {
                   // The first 100 bytes still hold the S3M signature at offset 44, so this
                   // module, unlike the one above, has to be refused for what is cut off after it.
                   std::string s = test::ReadFile(d.File("vexa.s3m"));
                   s.resize(100);
                   std::ofstream(d.File("vexa.s3m"), std::ios::binary) << s;
                 },
                 "", 1, "\nMIDAS Error: Invalid module file\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sequence, AnUnreadableDataFileIsAccessDenied) {
  // Permission bits do not stop root, so the run would succeed and the test would fail for no
  // fault of the program.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  test::DataDir dir;
  chmod(dir.File("moltra.dat").c_str(), 0);
  test::ProcessResult r = test::RunMoltra(dir.path, kFixedRun);
  EXPECT_EQ(r.exit_code, 5);
}

// As command-line tools say it: one line naming the option, then where to look.
TEST(Sequence, AnUnknownOptionIsSaidInTwoLines) {
  test::DataDir dir;
  test::ProcessResult r = test::RunMoltra(dir.path, "--frobnicate");
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(r.err, "moltra: unknown option '--frobnicate'\nTry 'moltra --help' for more information.\n");
  // The complaint goes to standard error alone, so a pipe reading the output gets nothing.
  EXPECT_EQ(r.out, "");
}

// The usage fits a terminal of 80 columns and about 40 lines, the scenes and the
// keys in it; the whole story, set out by the manual page, likewise in 80 columns.
TEST(Sequence, TheUsageFitsInEightyColumns) {
  test::DataDir dir;
  for (const char* option : {"--help", "--help-all"}) {
    test::ProcessResult r = test::RunMoltra(dir.path, option);
    EXPECT_EQ(r.exit_code, 0);
    std::istringstream lines(r.out);
    int count = 0;
    // The size is in bytes, so a character of several bytes counts more than once and the check
    // errs on the strict side.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << option << ": " << line;
    // The limit on lines is for the short usage; the long one is held to the width alone.
    if (std::string(option) == "--help") {
      EXPECT_LE(count, 42) << r.out;
    }
    // These samples must appear in both texts, so neither can lose the scene times, the keys or
    // the start option unnoticed.
    for (const char* word : {"voxel 1:40", "finale 2:37", "Space", "End", "m100.19", "--start"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << option << ": " << word;
    }
  }
}

}  // namespace
