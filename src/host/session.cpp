/*
 * Connects the machine to the process around it by filling the host's hook table with console,
 * trace and screenshot functions. These hooks capture nothing and work on one file-level session
 * object, which StartSession fills and EndSession empties along with the table. Screenshots form a
 * queue sorted by time: its front tells the machine when to stop next, and running up to a time
 * takes what is due. A signal is only noted when it arrives; the exit starts later, from
 * CheckSignals.
 */
#include "host/session.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <vector>

#include "host/png_writer.h"
#include "host/terminal.h"
#include "host/wall_clock.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

namespace {

struct SessionState {
  FILE* trace = nullptr;
  std::vector<Screenshot> screenshots;  // sorted by time; taken ones removed
};
SessionState session;

// A handler may interrupt any instruction, so it does no more than store into this type. A second
// signal before the next check replaces the first.
volatile std::sig_atomic_t pending_signal = 0;

void OnSignal(int sig) { pending_signal = sig; }

pc::MachineNs NextScreenshot() {
  return session.screenshots.empty() ? pc::kNever : session.screenshots.front().at_ns;
}

void TakeScreenshotsUntil(pc::MachineNs t) {
  // Shots due exactly at t are included, and several with the same time are all taken in one call.
  while (!session.screenshots.empty() && session.screenshots.front().at_ns <= t) {
    // A copy, because the erase below destroys the queue's own element while the path is still
    // needed.
    Screenshot shot = session.screenshots.front();
    session.screenshots.erase(session.screenshots.begin());
    std::string error;
    if (!WriteScreenshot(shot.path, &error)) std::cerr << "moltra: screenshot: " << error << '\n';
  }
}

}  // namespace

bool WriteScreenshot(const std::string& path, std::string* error) {
  const pc::VgaState& vga = pc::Vga();
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = pc::Dac6To8(vga.dac[i]);
  return WriteIndexedPng(path, vga.memory.data(), 320, 200, palette, error);
}

bool StartSession(const Options& options, std::string* error) {
  pc::HostHooks& host = pc::Host();
  host.console_clear = [] {
    // Output sent to a file or a pipe gets no escape codes from here.
    if (isatty(STDOUT_FILENO)) std::cout << "\x1b[2J\x1b[H" << std::flush;
  };
  host.console_line = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
  InstallTerminalHooks();
  // A recording starts with the show, and --no-setup asks for none: the set-up
  // screens are skipped as they are without a terminal.
  if (!options.record_path.empty() || options.no_setup) host.has_terminal = [] { return false; };

  if (!options.trace_path.empty()) {
    session.trace = std::fopen(options.trace_path.c_str(), "w");
    // The console hooks are already set when this fails; EndSession takes them out again.
    if (!session.trace) {
      *error = options.trace_path + ": cannot write the trace";
      return false;
    }
    host.trace = [](std::string_view json) {
      std::fwrite(json.data(), 1, json.size(), session.trace);
      std::fputc('\n', session.trace);
    };
  }

  session.screenshots = options.screenshots;
  // Stable, so shots asked for at the same time keep the order of the options.
  std::stable_sort(session.screenshots.begin(), session.screenshots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.at_ns < b.at_ns; });
  host.next_event = NextScreenshot;
  host.run_until = TakeScreenshotsUntil;

  for (const ScriptedKey& key : options.keys) pc::KeyboardScheduleKey(key.at_ns, key.hold_ns, key.code);
  StartWallClock();
  return true;
}

void EndSession() {
  RestoreTerminal();
  // Closed before the reset below forgets the pointer; a second call finds null and skips it.
  if (session.trace) std::fclose(session.trace);
  session = SessionState{};
  pc::Host() = pc::HostHooks{};
}

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    // A signal ignored when the program starts (nohup ignores SIGHUP; a shell's
    // background job SIGINT and SIGQUIT) stays ignored.
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
  }
}

void CheckSignals() {
  int sig = pending_signal;
  // A signal that arrives while the program is already terminating stays pending and does not
  // start another exit.
  if (sig != 0 && !pc::DosTerminating()) {
    pending_signal = 0;
    // SIGINT (2) gives 130 and SIGTERM (15) gives 143, as shells report them.
    pc::DosTerminate(128 + sig);
  }
}
