// The headless test bench: a freshly switched-on machine with the show's state at
// zero, the console and the trace captured in memory, and helpers to run a piece
// of the show in machine time or the whole program as a process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/machine_time.h"

namespace test {

struct Bench {
  std::vector<std::string> console;  // lines written; "<clear>" for a clear
  std::vector<std::string> trace;    // JSON lines
  int retraces = 0;

  explicit Bench(const pc::MachineConfig& config = {});
  ~Bench();

  // Runs fn as the program would (an EndRun inside ends it); returns the exit code.
  int Run(const std::function<void()>& fn);
  // Counts trace lines with "event":"name".
  int CountEvents(const std::string& event) const;
};

// Seconds to machine time.
constexpr pc::MachineNs Seconds(double s) { return static_cast<pc::MachineNs>(s * 1e9); }

// A scratch folder holding copies of the generated data files, removed afterwards.
struct DataDir {
  std::string path;
  DataDir();
  ~DataDir();
  std::string File(const std::string& name) const { return path + "/" + name; }
};

struct ProcessResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the moltra program in dir, its data folder, with the arguments (a
// shell-quoted string).
// A sanitizer's report in its output (the sanitize build's leak check at exit
// among them) fails the test.
ProcessResult RunMoltra(const std::string& dir, const std::string& args);
// RunMoltra from a shell that runs `before` first (settings: "ulimit -f 8;") and
// gives the program `after` (redirections: "<&- >&- 2>&-"); the arguments split
// into words, unquoted.
ProcessResult RunMoltraInShell(const std::string& dir, const std::string& before, const std::string& args,
                               const std::string& after);
// Runs a program (a copy of moltra elsewhere) in dir, its output kept in output_dir
// while it runs.
ProcessResult RunProgramIn(const std::string& program, const std::string& dir, const std::string& args,
                           const std::string& output_dir);
// Fails the test when the output holds a report of ASan, UBSan or LeakSanitizer.
void ExpectNoSanitizerReport(const std::string& output);

// A machine as the scenes find it: the show's four blocks, its tables, mode 13h.
class SceneMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  Bench bench_;
};

// StartUp run in a scratch folder with the data files: the blocks, the tables,
// the keyboard handler and the music playing.
class StartedShow : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  DataDir data_;
  Bench bench_;
};

// The display frame the monitor shows now (pc::ScanOutFrame): 320x400, 0x00RRGGBB.
std::vector<uint32_t> DisplayFrame();
// Writes a display frame as NAME.png into the folder $MOLTRA_FRAMES_DIR names, when
// it is set, to look at; otherwise does nothing.
void SaveDisplayFrame(const std::vector<uint32_t>& frame, const std::string& name);

// One line of a --trace file: the fields the events have (absent ones empty or -1).
struct TraceEvent {
  double t = 0;
  std::string kind, name, phase;  // kind: the "event" field
  int pos = -1, row = -1, code = -1;
};
std::vector<TraceEvent> ReadTrace(const std::string& path);

// A machine time in seconds to the nanosecond, as the options take it: "67.900000000".
std::string SecondsText(pc::MachineNs t);

std::string ReadFile(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace test
