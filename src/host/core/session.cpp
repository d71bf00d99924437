#include "host/core/session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <iostream>
#include <vector>

#include "host/core/journal.h"
#include "host/core/show_clock.h"
#include "host/core/when.h"
#include "host/core/wall_clock.h"
#include "host/shared/png_writer.h"
#include "host/terminal/terminal.h"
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
  std::vector<Screenshot> screenshots;
  std::vector<bool> written;  // each is written once, however often a replay passes it
  std::vector<bool> passed;   // its time has come since the last power-on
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

// When a screenshot is due in machine time: none before the show has begun; a
// machine time before its start is taken at the start.
pc::MachineNs DueAt(const Screenshot& shot) {
  if (!ShowBegun()) return pc::kNever;
  return shot.machine ? std::max(shot.at_ns, ShowBegan()) : ToMachineTime(shot.at_ns);
}

pc::MachineNs NextScreenshot() {
  pc::MachineNs next = pc::kNever;
  for (size_t i = 0; i < session.screenshots.size(); ++i) {
    if (!session.passed[i]) next = std::min(next, DueAt(session.screenshots[i]));
  }
  return next;
}

void PassScreenshots(pc::MachineNs t, bool write) {
  for (size_t i = 0; i < session.screenshots.size(); ++i) {
    const Screenshot& shot = session.screenshots[i];
    if (session.passed[i] || DueAt(shot) > t) continue;
    session.passed[i] = true;
    if (session.written[i] || !write) continue;
    session.written[i] = true;
    if (shot.machine && shot.at_ns < ShowBegan()) {
      std::cerr << "moltra: --screenshot " << shot.when << "=" << shot.path << " is before the show began (at "
                << SecondsText(ShowBegan(), true) << "); taken at its start\n";
    }
    std::string error;
    if (!WriteScreenshot(shot.path, &error)) {
      std::cerr << "moltra: screenshot: " << error << '\n';
      session.output_failed = true;
    }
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
  // The emulated text screen's clears leave the terminal as the person had it: the
  // show's lines follow what was there (the set-up screens have a screen of their own).
  host.console_line = [](std::string_view line) {
    WriteOut(line);
    WriteOut("\n");
  };
  InstallTerminalHooks();
  // A recording starts with the show, and --no-setup asks for none: the set-up
  // screens are skipped as they are without a terminal.
  if (!options.record_path.empty() || options.no_setup) host.has_terminal = [] { return false; };

  if (!options.trace_path.empty()) {
    // A trace that cannot be made does not keep the show from running: it is said
    // now, and the run ends with 1 where it would have ended with 0.
    session.trace = std::fopen(options.trace_path.c_str(), "w");
    if (session.trace) {
      session.trace_path = options.trace_path;
      host.trace = WriteTrace;
    } else {
      WriteFailed(options.trace_path + ": cannot write the trace", "; the show goes on without it");
    }
  }

  session.screenshots = options.screenshots;
  session.written.assign(session.screenshots.size(), false);
  session.passed.assign(session.screenshots.size(), false);
  host.next_event = NextScreenshot;
  host.run_until = [](pc::MachineNs t) { PassScreenshots(t, true); };

  ResetJournal();
  JournalScriptedKeys(options.keys);
  StartWallClock();
  return true;
}

void RewindScreenshots() { session.passed.assign(session.screenshots.size(), false); }

void PassScreenshotsUntil(pc::MachineNs t) { PassScreenshots(t, false); }

int FinishSession(int exit_code) {
  std::string names;
  for (size_t i = 0; i < session.screenshots.size(); ++i) {
    if (session.written[i]) continue;
    const Screenshot& shot = session.screenshots[i];
    names += (names.empty() ? "" : ", ") + shot.when + "=" + shot.path;
  }
  if (!names.empty()) {
    const std::string end = ShowBegun() ? SecondsText(ToShowTime(pc::Now())) + " s" : "before the show began";
    std::cerr << "moltra: screenshots not taken, the run ended first (at " << end << "): " << names << '\n';
    session.written.assign(session.screenshots.size(), true);
    session.output_failed = true;
  }
  if (session.trace && !session.trace_failed && std::fflush(session.trace) != 0) TraceFailed();
  // A reader that went away while the run was ending ends it as SIGPIPE would have.
  if (pipe_broken && exit_code <= 128) return 128 + SIGPIPE;
  if (session.output_failed && exit_code == 0) return kFailedExitCode;
  return exit_code;
}

int EndSession(int exit_code) {
  RestoreTerminal();
  if (session.trace) {
    // What the exit event added: a failure to write it can no longer change the trace.
    if (std::fclose(session.trace) != 0 && !session.trace_failed) {
      TraceFailed();
      if (pipe_broken && exit_code <= 128) exit_code = 128 + SIGPIPE;
      if (session.output_failed && exit_code == 0) exit_code = kFailedExitCode;
    }
  }
  session = SessionState{};
  pc::Host() = pc::HostHooks{};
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
