/*
 * Runs a program over and over in one process, each time on a machine switched on afresh, and
 * aborts at the first broken expectation. The scratch folder is entered once; then each input is
 * written, the machine powered on and the program run and checked, in that order. The time limit
 * set at power-on is read by the poll hook during the run, and the exit counts build up until the
 * process ends.
 */
#include "fuzz_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "control/show_state.h"
#include "kit/playback.h"
#include "kit/player.h"
#include "pc/dos_exit.h"
#include "pc/dos_memory.h"
#include "pc/host.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/machine_time.h"
#include "pc/vga.h"

using namespace show;

namespace fuzz {
namespace {

namespace fs = std::filesystem;

pc::MachineNs machine_time_limit = pc::kNever;

// How the inputs of this process ended, by exit code. With FUZZ_EXITS naming a
// file, one line "CODE COUNT ..." is added to it at exit (libFuzzer's jobs each
// write one; scripts/fuzz adds them up).
std::map<int, long> exits;
std::string scratch_folder;

void AtExit() {
  if (const char* path = std::getenv("FUZZ_EXITS")) {
    std::string line;
    for (const auto& [code, count] : exits) line += std::to_string(code) + " " + std::to_string(count) + " ";
    line += "\n";
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  // The error code overload keeps a failed removal from throwing out of an exit handler.
  std::error_code ec;
  fs::remove_all(scratch_folder, ec);
}

// An abort skips the atexit handlers, so after a finding the scratch folder stays and no counts
// are written.
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace

void EnterScratchFolder(const char* keep) {
  char tmpl[] = "/tmp/moltra-fuzz-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) Finding("no scratch folder");
  fs::copy_file(fs::path(MOLTRA_DATA_DIR) / keep, fs::path(dir) / keep);
  scratch_folder = dir;
  if (chdir(dir) != 0) Finding("cannot enter the scratch folder");
  // Registered after the file's globals are constructed, so the handler runs before they are
  // destroyed.
  std::atexit(AtExit);
}

void WriteInput(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  // An empty input passes, since 0 bytes written equals size 0. The close is checked too, because
  // buffered bytes may only fail there.
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) Finding("cannot write the input");
}

void PowerOnFresh(double limit_s) {
  pc::MachineConfig config;
  config.time_of_day_s = 12 * 3600;
  config.random_seed = 1;
  pc::PowerOn(config);
  show::show_state = show::ShowState{};
  pc::Host() = pc::HostHooks{};
  machine_time_limit = static_cast<pc::MachineNs>(limit_s * 1e9);
  // FUZZ_CONSOLE=1 shows the console's lines, to see how a kept input ends.
  if (std::getenv("FUZZ_CONSOLE")) {
    pc::Host().text.console_line = [](std::string_view line) {
      std::fprintf(stderr, "console: %.*s\n", static_cast<int>(line.size()), line.data());
    };
  }
  pc::Host().pacing.poll = [] {
    // A run already terminating may pass the limit without being reported.
    if (pc::Now() > machine_time_limit && !pc::DosTerminating()) Finding("the run outlasts its machine time");
  };
}

void RunAndCheck(void (*fn)(), std::initializer_list<int> allowed) {
  const int code = pc::RunProgram(fn);
  ++exits[code];
  bool known = false;
  for (int a : allowed) known = known || code == a;
  if (!known) {
    std::fprintf(stderr, "fuzz: exit code %d\n", code);
    Finding("an exit code no bad file should give");
  }
  if (pc::Vga().mode != 3) Finding("not back in text mode");
  if (pc::DosGetVector(9) != pc::BiosKeyboardHandler) Finding("vector 9 not put back");
  if (pc::DosBlocksInUse() != 0) Finding("a DOS block still held");
  if (kit::PlaybackPlaying()) Finding("the music still playing");
  // Closed only after the checks, so they see what the program itself left behind.
  kit::PlayerClose();
  pc::Host() = pc::HostHooks{};
}

}  // namespace fuzz
