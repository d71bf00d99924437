#include "host/session.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <vector>

#include "host/journal.h"
#include "host/png_writer.h"
#include "host/terminal.h"
#include "host/wall_clock.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

struct SessionState {
  FILE* trace = nullptr;
  std::vector<Screenshot> screenshots;  // sorted by time
  std::vector<bool> written;            // each is written once, however often a replay passes it
  size_t next = 0;                      // the first whose time is still to come in this run
};
SessionState session;

volatile std::sig_atomic_t pending_signal = 0;

void OnSignal(int sig) { pending_signal = sig; }

pc::MachineNs NextScreenshot() {
  return session.next < session.screenshots.size() ? session.screenshots[session.next].at_ns : pc::kNever;
}

void PassScreenshots(pc::MachineNs t, bool write) {
  while (session.next < session.screenshots.size() && session.screenshots[session.next].at_ns <= t) {
    const size_t i = session.next++;
    if (session.written[i] || !write) continue;
    session.written[i] = true;
    std::string error;
    if (!WriteScreenshot(session.screenshots[i].path, &error)) std::cerr << "moltra: screenshot: " << error << '\n';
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
    if (isatty(STDOUT_FILENO)) std::cout << "\x1b[2J\x1b[H" << std::flush;
  };
  host.console_line = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
  InstallTerminalHooks();

  if (!options.trace_path.empty()) {
    session.trace = std::fopen(options.trace_path.c_str(), "w");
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
  std::stable_sort(session.screenshots.begin(), session.screenshots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.at_ns < b.at_ns; });
  session.written.assign(session.screenshots.size(), false);
  session.next = 0;
  host.next_event = NextScreenshot;
  host.run_until = [](pc::MachineNs t) { PassScreenshots(t, true); };

  ResetJournal();
  JournalScriptedKeys(options.keys);
  StartWallClock();
  return true;
}

void RewindScreenshots() { session.next = 0; }

void PassScreenshotsUntil(pc::MachineNs t) { PassScreenshots(t, false); }

void EndSession() {
  RestoreTerminal();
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
  if (sig != 0 && !pc::DosTerminating()) {
    pending_signal = 0;
    pc::DosTerminate(128 + sig);
  }
}
