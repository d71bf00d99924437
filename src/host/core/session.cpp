#include "host/core/session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <iostream>
#include <vector>

#include "host/core/wall_clock.h"
#include "host/shared/png_writer.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

constexpr int kFailedExitCode = 1;

struct SessionState {
  FILE* trace = nullptr;
  std::string trace_path;
  bool trace_failed = false;
  bool output_failed = false;  // standard output, the trace or a screenshot could not be written
  std::vector<Screenshot> screenshots;  // sorted by time
  std::vector<bool> written;            // each is written once, however often a replay passes it
  size_t next = 0;                      // the first whose time is still to come in this run
};
SessionState session;

volatile std::sig_atomic_t pending_signal = 0;
bool pipe_broken = false;  // a reader went away: the run ends as SIGPIPE ends it

void OnSignal(int sig) { pending_signal = sig; }

// A write failed with errno as it stands. A reader that went away (EPIPE, with
// SIGPIPE caught or ignored) ends the run at the next poll as the signal does; any
// other failure is said once, and fails the run at its end.
void WriteFailed(const std::string& what, const char* after = "") {
  if (errno == EPIPE) {
    pipe_broken = true;
    if (pending_signal == 0) pending_signal = SIGPIPE;
    return;
  }
  std::cerr << "moltra: " << what << ": " << std::strerror(errno) << after << '\n';
  session.output_failed = true;
}

void TraceFailed() {
  session.trace_failed = true;
  WriteFailed("trace " + session.trace_path, "; the trace ends there");
}

void WriteOut(std::string_view text) {
  static bool failed = false;
  while (!failed && !text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      WriteFailed("standard output");
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void WriteTrace(std::string_view json) {
  if (session.trace_failed) return;
  std::fwrite(json.data(), 1, json.size(), session.trace);
  std::fputc('\n', session.trace);
  if (std::ferror(session.trace)) TraceFailed();
}

pc::MachineNs NextScreenshot() {
  return session.next < session.screenshots.size() ? session.screenshots[session.next].at_ns : pc::kNever;
}

void PassScreenshots(pc::MachineNs t, bool write) {
  while (session.next < session.screenshots.size() && session.screenshots[session.next].at_ns <= t) {
    const size_t i = session.next++;
    if (session.written[i] || !write) continue;
    session.written[i] = true;
    std::string error;
    if (!WriteScreenshot(session.screenshots[i].path, &error)) {
      std::cerr << "moltra: screenshot: " << error << '\n';
      session.output_failed = true;
    }
  }
}

// A reader that went away (also while the run was ending) ends it as SIGPIPE
// would have; an output that could not be written fails a run that ended well.
int WithOutputFailures(int exit_code) {
  if (pipe_broken && exit_code <= 128) return 128 + SIGPIPE;
  if (session.output_failed && exit_code == 0) return kFailedExitCode;
  return exit_code;
}

std::string SecondsText(pc::MachineNs t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(t) / 1e9);
  return text;
}

}  // namespace

bool WriteScreenshot(const std::string& path, std::string* error) {
  const pc::VgaState& vga = pc::Vga();
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = pc::Dac6To8(vga.dac[i]);
  return WriteIndexedPng(path, vga.memory.data(), 320, 200, palette, error);
}

bool StartSession(const Options& options, pc::HostHooks* hooks, std::string* error) {
  pc::HostHooks& host = *hooks;
  host.text.console_clear = [] {
    if (isatty(STDOUT_FILENO)) WriteOut("\x1b[2J\x1b[H");
  };
  host.text.console_line = [](std::string_view line) {
    WriteOut(line);
    WriteOut("\n");
  };
  // A recording starts with the show, and --no-setup asks for none: the set-up
  // screens are skipped as they are without a terminal.
  if (!options.record_path.empty() || options.no_setup) host.text.has_terminal = [] { return false; };

  if (!options.trace_path.empty()) {
    // A trace that cannot be made does not keep the show from running: it is said
    // now, and the run ends with 1 where it would have ended with 0.
    session.trace = std::fopen(options.trace_path.c_str(), "w");
    if (session.trace) {
      session.trace_path = options.trace_path;
      host.trace.line = WriteTrace;
    } else {
      WriteFailed(options.trace_path + ": cannot write the trace", "; the show goes on without it");
    }
  }

  session.screenshots = options.screenshots;
  std::stable_sort(session.screenshots.begin(), session.screenshots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.at_ns < b.at_ns; });
  session.written.assign(session.screenshots.size(), false);
  session.next = 0;
  host.pacing.next_event = NextScreenshot;
  host.pacing.run_until = [](pc::MachineNs t) { PassScreenshots(t, true); };

  StartWallClock();
  return true;
}

void RewindScreenshots() { session.next = 0; }

void PassScreenshotsUntil(pc::MachineNs t) { PassScreenshots(t, false); }

int FinishSession(int exit_code) {
  std::string names;
  for (size_t i = 0; i < session.screenshots.size(); ++i) {
    if (session.written[i]) continue;
    const Screenshot& shot = session.screenshots[i];
    names += (names.empty() ? "" : ", ") + SecondsText(shot.at_ns) + "=" + shot.path;
  }
  if (!names.empty()) {
    std::cerr << "moltra: screenshots not taken, the run ended first (at " << SecondsText(pc::Now())
              << " s): " << names << '\n';
    session.written.assign(session.screenshots.size(), true);
    session.output_failed = true;
  }
  if (session.trace && !session.trace_failed && std::fflush(session.trace) != 0) TraceFailed();
  return WithOutputFailures(exit_code);
}

int EndSession(int exit_code) {
  if (session.trace) {
    // What the exit event added: a failure to write it can no longer change the trace.
    if (std::fclose(session.trace) != 0 && !session.trace_failed) {
      TraceFailed();
      exit_code = WithOutputFailures(exit_code);
    }
  }
  session = SessionState{};
  return exit_code;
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
