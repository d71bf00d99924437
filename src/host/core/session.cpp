#include "host/core/session.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <iostream>
#include <vector>

#include "host/core/show_clock.h"
#include "host/core/when.h"
#include "host/core/wall_clock.h"
#include "host/shared/nearest_scale.h"
#include "host/shared/png_writer.h"
#include "host/shared/printable.h"
#include "control/startup.h"
#include "kit/playback.h"
#include "pc/dos_exit.h"
#include "pc/dos_file.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

constexpr int kFailedExitCode = 1;
constexpr int kUsageExitCode = 64;

struct SessionState {
  FILE* trace = nullptr;
  std::string trace_path;
  bool trace_waiting = false;  // the run is not checked yet: its lines are kept here
  std::string trace_kept;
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

// A trace file cut by a failed write (a full disk, a size limit) ends with its last
// whole line: what the write left of the next is taken off, and nothing more is
// written.
void EndTraceAtALine() {
  __fpurge(session.trace);
  const int fd = fileno(session.trace);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  // The trace is open for writing only: its end is read through a descriptor of its own.
  const int reader = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return;
  char tail[4096];
  off_t keep = 0;
  bool read = true;
  for (off_t end = st.st_size; end > 0 && keep == 0 && read;) {
    const off_t from = end > static_cast<off_t>(sizeof tail) ? end - static_cast<off_t>(sizeof tail) : 0;
    const ssize_t n = pread(reader, tail, static_cast<size_t>(end - from), from);
    read = n == end - from;
    if (!read) break;
    for (ssize_t i = n - 1; i >= 0 && keep == 0; --i) {
      if (tail[i] == '\n') keep = from + i + 1;
    }
    end = from;
  }
  close(reader);
  if (read && keep < st.st_size) (void)ftruncate(fd, keep);
}

void TraceFailed() {
  session.trace_failed = true;
  const int failure = errno;
  EndTraceAtALine();
  errno = failure;
  WriteFailed("trace " + Printable(session.trace_path), "; the trace ends there");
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
  if (session.trace_waiting) {
    session.trace_kept.append(json);
    session.trace_kept += '\n';
    return;
  }
  if (!session.trace || session.trace_failed) return;
  std::fwrite(json.data(), 1, json.size(), session.trace);
  std::fputc('\n', session.trace);
  if (std::ferror(session.trace)) TraceFailed();
}

// A reader that went away (also while the run was ending) ends it as SIGPIPE
// would have; an output that could not be written fails a run that ended well.
int WithOutputFailures(int exit_code) {
  if (pipe_broken && exit_code <= 128) return 128 + SIGPIPE;
  if (session.output_failed && exit_code == 0) return kFailedExitCode;
  return exit_code;
}

// When a screenshot is due in machine time: none before the show has begun; a
// machine time before its start is taken at the start.
pc::MachineNs DueAt(const Screenshot& shot) {
  if (!ShowBegun() || !shot.scene.empty()) return pc::kNever;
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
      std::cerr << "moltra: screenshot: " << Printable(error) << '\n';
      session.output_failed = true;
    }
  }
}

}  // namespace

void PlaceSceneScreenshots(const std::function<pc::MachineNs(const std::string& scene)>& scene_start) {
  for (Screenshot& shot : session.screenshots) {
    if (shot.scene.empty()) continue;
    const pc::MachineNs at = scene_start(shot.scene);
    if (at == pc::kNever) {
      std::cerr << "moltra: --screenshot " << shot.when << "=" << shot.path << ": no scene '" << shot.scene
                << "' in this run\n";
      continue;  // named among those not taken at the end
    }
    shot.scene.clear();
    shot.at_ns = at;
    shot.machine = true;
  }
}

// The display frame on the screen, as the clips' 320x200 take it: the even scan
// lines (a mode 13h row's first), so that a mode whose rows take three lines (the
// voxel flight's) is the picture shown, not video memory read as 200 rows.
bool WriteScreenshot(const std::string& path, std::string* error) {
  std::vector<uint8_t> scan(static_cast<size_t>(pc::kScanWidth) * pc::kScanLines), picture(320 * 200);
  uint8_t palette[768];
  pc::ScanOutIndexed(scan.data(), palette);
  const NearestMap map = MakeNearestMap(pc::kScanWidth, pc::kScanLines, 320, 200);
  ScaleNearest(map, scan.data(), pc::kScanWidth, picture.data(), 320);
  return WriteIndexedPng(path, picture.data(), 320, 200, palette, error);
}

bool StartSession(const Options& options, pc::HostHooks* hooks, std::string* error) {
  pc::HostHooks& host = *hooks;
  // The emulated text screen's clears leave the terminal as the person had it: the
  // show's lines follow what was there (the set-up screens have a screen of their own).
  host.text.console_line = [](std::string_view line) {
    WriteOut(line);
    WriteOut("\n");
    // The kit's error line names no file; which module it read is said beside it.
    if (line.starts_with(kit::kPlayerErrorPrefix)) {
      std::cerr << "moltra: the module is " << Printable(pc::DosHostPath(show::kModuleFileName)) << '\n';
    }
  };
  // A recording starts with the show, and --no-setup asks for none: the set-up
  // screens are skipped as they are without a terminal.
  if (!options.record_path.empty() || options.no_setup) host.text.has_terminal = [] { return false; };

  if (!options.trace_path.empty()) {
    session.trace_path = options.trace_path;
    session.trace_waiting = true;
    host.trace.line = WriteTrace;
  }

  session.screenshots = options.screenshots;
  session.written.assign(session.screenshots.size(), false);
  session.passed.assign(session.screenshots.size(), false);
  host.pacing.next_event = NextScreenshot;
  host.pacing.run_until = [](pc::MachineNs t) { PassScreenshots(t, true); };

  StartWallClock();
  return true;
}

namespace {

// Opens the trace the run has kept its lines for. A pipe of that name waits for
// its reader, as a shell's redirection does, until a signal ends the wait; a run
// that a signal has already ended does not wait (nothing would end that wait).
void OpenTraceFile(bool wait_for_reader) {
  if (!session.trace_waiting) return;
  session.trace_waiting = false;
  const int fd = open(session.trace_path.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (wait_for_reader ? 0 : O_NONBLOCK), 0666);
  if (fd >= 0 && !wait_for_reader) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  session.trace = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!session.trace) {
    const int failure = errno;
    if (fd >= 0) close(fd);
    errno = failure;
    const std::string name = Printable(session.trace_path);
    if (errno == EINTR || errno == ENXIO) {
      std::cerr << "moltra: " << name << ": the trace was not written: the run ended before a reader opened the pipe\n";
      session.output_failed = true;
      return;
    }
    // A trace that cannot be made does not keep the show from running: it is said
    // now, and the run ends with 1 where it would have ended with 0.
    WriteFailed(name + ": cannot write the trace", "; the show goes on without it");
    return;
  }
  std::fwrite(session.trace_kept.data(), 1, session.trace_kept.size(), session.trace);
  session.trace_kept.clear();
  if (std::ferror(session.trace)) TraceFailed();
}

}  // namespace

void OpenTrace() { OpenTraceFile(pending_signal == 0); }

void RewindScreenshots() { session.passed.assign(session.screenshots.size(), false); }

void PassScreenshotsUntil(pc::MachineNs t) { PassScreenshots(t, false); }

int FinishSession(int exit_code) {
  // A run refused for its command line leaves a trace of that name as it was.
  if (exit_code != kUsageExitCode) OpenTraceFile(exit_code <= 128 && pending_signal == 0);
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
  return WithOutputFailures(exit_code);
}

int EndSession(int exit_code) {
  if (exit_code != kUsageExitCode) OpenTraceFile(exit_code <= 128 && pending_signal == 0);
  if (session.trace) {
    // What the exit event added: a failure to write it can no longer change the trace.
    if (!session.trace_failed && std::fflush(session.trace) != 0) {
      TraceFailed();
      exit_code = WithOutputFailures(exit_code);
    }
    std::fclose(session.trace);
  }
  session = SessionState{};
  return exit_code;
}

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // SIGXCPU: the soft limit of processor time (ulimit -St) reached, which ends the
  // run as SIGTERM does; the hard limit kills as it must.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU}) {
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
