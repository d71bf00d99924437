/*
 * Sets up a machine for tests inside this process, and runs the whole program as a child process
 * for the others. A bench powers the machine on and points the host's hooks at its own lists; the
 * fixtures build on it, adding the blocks, the tables and the mode, or a full start in a scratch
 * folder. The process runners all go through one shell command whose output is collected in files,
 * read back and checked for sanitizer reports. The machine, its hooks and the working directory
 * are shared by the process, so each set-up has its undoing.
 */
#include "harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "base/blocks.h"
#include "control/show_state.h"
#include "control/startup.h"
#include "gfx/screen.h"
#include "host/shared/png_writer.h"
#include "kit/player.h"
#include "pc/dos_exit.h"
#include "pc/dos_file.h"
#include "pc/host.h"
#include "pc/vga.h"

using namespace show;

namespace test {

namespace fs = std::filesystem;

// The hooks capture this, so the bench must stay where it was built until its destructor clears
// them.
Bench::Bench(const pc::MachineConfig& config) {
  pc::PowerOn(config);
  show::show_state = show::ShowState{};
  pc::HostHooks& host = pc::Host();
  host = pc::HostHooks{};
  host.text.console_clear = [this] { console.push_back("<clear>"); };
  host.text.console_line = [this](std::string_view line) { console.emplace_back(line); };
  host.trace.line = [this](std::string_view json) { trace.emplace_back(json); };
  host.display.frame = [this] { ++retraces; };
}

Bench::~Bench() {
  kit::PlayerClose();
  pc::Host() = pc::HostHooks{};
  pc::ForgetDosFiles();  // the session's disk goes with it
}

int Bench::Run(const std::function<void()>& fn) { return pc::RunProgram(fn); }

int Bench::CountEvents(const std::string& event) const {
  int n = 0;
  // The closing quote is part of the key, so "scene" does not count an event named "scenery".
  const std::string key = "\"event\":\"" + event + "\"";
  for (const std::string& line : trace) n += line.find(key) != std::string::npos;
  return n;
}

DataDir::DataDir() {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/moltra-test-XXXXXX";
  path = mkdtemp(tmpl);
  for (const char* name : {"moltra.dat", "vexa.s3m"}) {
    fs::copy_file(fs::path(MOLTRA_DATA_DIR) / name, fs::path(path) / name);
  }
}

DataDir::~DataDir() {
  // With an error code remove_all reports failure instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path, ec);
}

void SceneMachine::SetUp() {
  AllocateBlocks();
  BuildTables();
  SetGraphicsMode();
}

void StartedShow::SetUp() {
  ASSERT_EQ(chdir(data_.path.c_str()), 0);
  StartUp();
}

// Leaves the scratch folder before data_ is destroyed and removes it.
void StartedShow::TearDown() { ASSERT_EQ(chdir("/"), 0); }

std::vector<uint32_t> DisplayFrame() {
  std::vector<uint32_t> frame(pc::kScanWidth * pc::kScanLines);
  pc::ScanOutFrame(frame.data());
  return frame;
}

void SaveDisplayFrame(const std::vector<uint32_t>& frame, const std::string& name) {
  const char* dir = std::getenv("MOLTRA_FRAMES_DIR");
  if (dir == nullptr || *dir == '\0') return;
  std::string error;
  if (!WriteRgbPng(std::string(dir) + "/" + name + ".png", frame.data(), pc::kScanWidth, pc::kScanLines, &error)) {
    std::fprintf(stderr, "display frame %s: %s\n", name.c_str(), error.c_str());
  }
}

std::string SecondsText(pc::MachineNs t) {
  char text[32];
  // The padding keeps the fraction's place: 1,000,000,005 ns gives "1.000000005".
  std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(t / 1000000000),
                static_cast<long long>(t % 1000000000));
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<TraceEvent> ReadTrace(const std::string& path) {
  std::vector<TraceEvent> out;
  // Group 2 is the whole value, group 3 the text inside quotes, empty for a number: "row":12 gives
  // "12" and "".
  const std::regex field("\"(\\w+)\":(\"([^\"]*)\"|[-0-9.]+)");
  for (const std::string& line : ReadLines(path)) {
    TraceEvent e;
    for (std::sregex_iterator m(line.begin(), line.end(), field), end; m != end; ++m) {
      const std::string key = (*m)[1], text = (*m)[3], number = (*m)[2];
      if (key == "t") e.t = std::stod(number);
      if (key == "event") e.kind = text;
      if (key == "name") e.name = text;
      if (key == "phase") e.phase = text;
      if (key == "pos") e.pos = std::stoi(number);
      if (key == "row") e.row = std::stoi(number);
      if (key == "code") e.code = std::stoi(number);
    }
    out.push_back(e);
  }
  return out;
}

void ExpectNoSanitizerReport(const std::string& output) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
    EXPECT_EQ(output.find(mark), std::string::npos) << output;
  }
}

ProcessResult RunProgramIn(const std::string& program, const std::string& dir, const std::string& args,
                           const std::string& output_dir) {
  ProcessResult result;
  std::string out = output_dir + "/.stdout", err = output_dir + "/.stderr";
  // The redirections open after the cd, but the files are read from the test's own directory, so
  // output_dir should be absolute.
  std::string command = "cd '" + dir + "' && '" + program + "' " + args + " </dev/null >'" + out + "' 2>'" + err + "'";
  int status = std::system(command.c_str());
  // A death by signal follows the shell's convention: signal 11 gives 139.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  ExpectNoSanitizerReport(result.err);
  return result;
}

ProcessResult RunMoltra(const std::string& dir, const std::string& args) {
  return RunProgramIn(MOLTRA_BINARY, dir, "--data . " + args, dir);
}

ProcessResult RunMoltraInShell(const std::string& dir, const std::string& before, const std::string& args,
                               const std::string& after) {
  // The inner shell takes the binary as $0 and args as "$@"; exec puts the program in its place,
  // under the settings made by before. Both before and after sit inside single quotes, so neither
  // may contain one.
  return RunProgramIn("/bin/sh", dir, "-c '" + before + " exec \"$0\" --data . \"$@\" " + after + "' '" +
                                          MOLTRA_BINARY + "' " + args, dir);
}

}  // namespace test
