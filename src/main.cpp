// moltra: the show on an emulated PC, in a window or headless. The command line
// describes the run and the parts of the host it takes: the session, the
// terminal, the window or the headless host, the remembered sound, the recorder.
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>

#include "host/cli/command_line.h"
#include "host/cli/sound_settings.h"
#include "host/core/run.h"
#include "host/core/session.h"
#include "host/headless/headless_host.h"
#include "host/cli/data_files.h"
#include "host/recorder/contact_sheet.h"
#include "host/recorder/recorder.h"
#include "host/sdl/sdl_host.h"
#include "host/shared/printable.h"
#include "host/terminal/terminal.h"

namespace {

constexpr int kUsageExitCode = 64;  // EX_USAGE

bool windowed = false;
std::string data_folder;  // where the data files were found

// A descriptor of 0, 1 or 2 closed by whoever started the program would be the
// next file opened (the recording, the trace), and the console's lines would land
// in it: each is opened on /dev/null first.
void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) _exit(1);
  }
}

// The show, FFmpeg and SDL take more stack than a tight limit (ulimit -s 64) gives:
// past it the process would die of a segmentation fault. A soft limit is raised as
// far as the hard one lets it, for the threads to come too (their default size was
// taken from the limit at start); one that cannot be raised enough is said.
constexpr rlim_t kStackNeeded = 128 << 10;
constexpr rlim_t kStackWanted = 8 << 20;

bool EnoughStack() {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= kStackNeeded) {
    return true;
  }
  const rlim_t raised = stack.rlim_max == RLIM_INFINITY ? kStackWanted : std::min(stack.rlim_max, kStackWanted);
  if (raised >= kStackNeeded) {
    stack.rlim_cur = raised;
    pthread_attr_t threads;
    if (setrlimit(RLIMIT_STACK, &stack) == 0 && pthread_attr_init(&threads) == 0) {
      const bool set = pthread_attr_setstacksize(&threads, raised) == 0 && pthread_setattr_default_np(&threads) == 0;
      pthread_attr_destroy(&threads);
      if (set) return true;
    }
  }
  std::cerr << "moltra: the stack size limit (ulimit -s) of " << stack.rlim_cur / 1024 << " KB is below the "
            << kStackNeeded / 1024 << " KB the program needs\n";
  return false;
}

std::optional<int> StartParts(const Options& options, HostParts* parts) {
  std::string error;
  InstallTerminalHooks(&parts->hooks.text);
  if (!StartSession(options, &parts->hooks, &error)) {
    std::cerr << "moltra: " << error << '\n';
    return 1;
  }
  windowed = !options.headless;
  if (windowed &&
      !StartSdlHost(options, &parts->hooks.pacing, &parts->hooks.display, &parts->hooks.sound, &error)) {
    std::cerr << "moltra: no display (" << error << "); running headless "
              << (options.realtime ? "at the wall clock's pace" : "in machine time") << ".\n";
    windowed = false;
  }
  if (!windowed) StartHeadlessHost(options, &parts->hooks.pacing);
  InstallSoundSettings(options, &parts->hooks.sound);
  const auto fail = [](int exit_code) {
    if (windowed) EndSdlHost();
    RestoreTerminal();
    return EndSession(exit_code);
  };
  if (windowed && !CheckSoundOutput(options.sound, parts->hooks.sound, &error)) {
    std::cerr << "moltra: " << error << '\n';
    fail(kUsageExitCode);
    return kUsageExitCode;
  }
  if (!options.sheet_path.empty() &&
      !recorder::StartSheet(options.sheet_path, DataFilePaths(data_folder).front(),
                            [] { return std::pair{RunStart(), RunKnown() ? RunEnd() : pc::kNever}; },
                            &parts->hooks.display, &error)) {
    std::cerr << "moltra: " << Printable(error) << '\n';
    fail(1);
    return 1;
  }
  // After the host's hooks: the recorder passes display frames and audio on to them.
  // Where --start is in machine time is known once the run has learned itself.
  const pc::MachineNs record_from = options.start ? pc::kNever : 0;
  if (!options.record_path.empty() &&
      !recorder::StartRecorder(
          {options.record_path, options.record_fps, options.record_width, options.record_height, record_from,
           [] { return RunKnown() ? RunEnd() : pc::kNever; }, [](pc::MachineNs t) { return SceneAt(t); }},
          &parts->hooks.display, &parts->hooks.sound, &error)) {
    std::cerr << "moltra: " << Printable(error) << '\n';
    recorder::FinishSheet(&error);  // nothing taken: nothing written
    fail(1);
    return 1;
  }
  // The run's last step, so that the trace's exit event tells the code it ends with.
  parts->hooks.end.finish = [](int exit_code) {
    std::string error;
    // A recording or a sheet that could not be written fails the run.
    if (!recorder::FinishRecorder(exit_code, &error)) {
      std::cerr << "moltra: " << Printable(error) << '\n';
      if (exit_code == 0) exit_code = 1;
    }
    if (!recorder::FinishSheet(&error)) {
      std::cerr << "moltra: " << Printable(error) << '\n';
      if (exit_code == 0) exit_code = 1;
    }
    return FinishSession(exit_code);
  };
  if (windowed) parts->around = SdlSeekHooks();
  parts->span = [](pc::MachineNs start, pc::MachineNs end) {
    recorder::SetRecordSpan(start, end);
    recorder::SetSheetSpan(start, end == pc::kNever ? RunEnd() : end);
  };
  parts->checked = [] {
    PlaceSceneScreenshots([](const std::string& scene) {
      for (const SceneStart& s : SceneStarts()) {
        if (s.name == scene) return FrameStartAtOrAfter(s.at);
      }
      return pc::kNever;
    });
    OpenTrace();
  };
  // The window is a player: it learns the run for its line and its scene keys; a
  // recording learns it for its progress line's total.
  const bool scene_shots = std::any_of(options.screenshots.begin(), options.screenshots.end(),
                                       [](const Screenshot& s) { return !s.scene.empty(); });
  parts->learn_run = windowed || !options.record_path.empty() || !options.sheet_path.empty() || scene_shots;
  return std::nullopt;
}

int EndParts(int exit_code) {
  if (windowed) EndSdlHost();
  RestoreTerminal();
  return EndSession(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  OpenStandardDescriptors();
  if (!EnoughStack()) return 1;
  // From the first moment: a signal during start-up ends the run through its exit
  // path like any other. A file grown past the size limit (ulimit -f) is a write
  // that fails, as on a full disk, not the end of the process.
  InstallSignalHandlers();
  std::signal(SIGXFSZ, SIG_IGN);
  RunDescription run;
  if (const std::optional<int> done = ReadCommandLine(argc, argv, MOLTRA_VERSION, &run.options, &data_folder)) {
    return *done;
  }
  run.config = MachineConfigFor(run.options, data_folder);
  run.start = StartParts;
  run.end = EndParts;
  try {
    return RunShow(run);
  } catch (const std::bad_alloc&) {
    // The last net for memory that ran out where nothing else catches it: a message,
    // the terminal given back, and 1, never an abort.
    RestoreTerminal();
    std::cerr << "\nmoltra: " << std::strerror(ENOMEM) << '\n';
    return 1;
  }
}
