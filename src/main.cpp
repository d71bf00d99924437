// moltra: the show on an emulated PC, in a window or headless.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <iostream>

#include "control/program.h"
#include "host/cli/data_files.h"
#include "host/cli/output_names.h"
#include "host/cli/sound_settings.h"
#include "host/core/options.h"
#include "host/core/seek.h"
#include "host/core/session.h"
#include "host/headless/headless_host.h"
#include "host/recorder/contact_sheet.h"
#include "host/recorder/recorder.h"
#include "host/sdl/sdl_host.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

constexpr int kUsageExitCode = 64;  // EX_USAGE

int LocalSecondsSinceMidnight() {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// A descriptor of 0, 1 or 2 closed by whoever started the program would be the
// next file opened (the recording, the trace), and the console's lines would land
// in it: each is opened on /dev/null first.
void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) _exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenStandardDescriptors();
  // From the first moment: a signal during start-up ends the run through its exit
  // path like any other. A file grown past the size limit (ulimit -f) is a write
  // that fails, as on a full disk, not the end of the process.
  InstallSignalHandlers();
  std::signal(SIGXFSZ, SIG_IGN);
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "moltra: " << error << "\nTry 'moltra --help' for more information.\n";
    return kUsageExitCode;
  }
  if (options.help || options.help_all) {
    std::cout << (options.help_all ? FullUsageText() : UsageText());
    return 0;
  }
  if (options.version) {
    std::cout << "moltra " MOLTRA_VERSION "\n";
    return 0;
  }

  // Before anything is shown or made: a missing file is said at once.
  DataFolderSearch data = FindDataFolder(options.data_folder);
  if (data.folder.empty()) {
    std::cerr << "moltra: " << data.message << '\n';
    return data.exit_code;
  }
  if (!CheckOutputNames(options, DataFilePaths(data.folder), &error)) {
    std::cerr << "moltra: " << error << '\n';
    return kUsageExitCode;
  }

  pc::MachineConfig config;
  config.dos_folder = data.folder;
  config.free_memory_kb = options.memory_kb;
  config.time_of_day_s = options.time_of_day_s.value_or(LocalSecondsSinceMidnight());
  config.random_seed = options.seed;
  pc::PowerOn(config);

  if (!StartSession(options, &error)) {
    std::cerr << "moltra: " << error << '\n';
    return 1;
  }
  bool windowed = !options.headless;
  if (windowed && !StartSdlHost(options, &error)) {
    std::cerr << "moltra: no display (" << error << "); running headless "
              << (options.realtime ? "at the wall clock's pace" : "in machine time") << ".\n";
    windowed = false;
  }
  if (!windowed) StartHeadlessHost(options);
  InstallSoundSettings(options);
  if (windowed && !CheckSoundOutput(options.sound, &error)) {
    std::cerr << "moltra: " << error << '\n';
    EndSdlHost();
    EndSession(kUsageExitCode);
    return kUsageExitCode;
  }
  if (!options.sheet_path.empty() &&
      !recorder::StartSheet(options.sheet_path, DataFilePaths(data.folder).front(),
                            [] { return std::pair{RunStart(), RunKnown() ? RunEnd() : pc::kNever}; }, &error)) {
    std::cerr << "moltra: " << error << '\n';
    if (windowed) EndSdlHost();
    EndSession(1);
    return 1;
  }
  // After the host's hooks: the recorder passes display frames and audio on to them.
  // Where --start is in machine time is known once the run has learned itself.
  const pc::MachineNs record_from = options.start ? pc::kNever : 0;
  if (!options.record_path.empty() &&
      !recorder::StartRecorder(
          {options.record_path, options.record_fps, options.record_width, options.record_height, record_from,
           [] { return RunKnown() ? RunEnd() : pc::kNever; }, [](pc::MachineNs t) { return SceneAt(t); }},
          &error)) {
    std::cerr << "moltra: " << error << '\n';
    recorder::FinishSheet(&error);  // nothing taken: its partial file goes
    if (windowed) EndSdlHost();
    EndSession(1);
    return 1;
  }
  // The run's last step, so that the trace's exit event tells the code it ends with.
  pc::Host().program_end = [](int exit_code) {
    std::string error;
    // A recording or a sheet that could not be written fails the run.
    if (!recorder::FinishRecorder(exit_code, &error)) {
      std::cerr << "moltra: " << error << '\n';
      if (exit_code == 0) exit_code = 1;
    }
    if (!recorder::FinishSheet(&error)) {
      std::cerr << "moltra: " << error << '\n';
      if (exit_code == 0) exit_code = 1;
    }
    return FinishSession(exit_code);
  };
  SeekOptions seek_options;
  seek_options.start = options.start;
  seek_options.end = options.end;
  seek_options.span = [](pc::MachineNs start, pc::MachineNs end) {
    recorder::SetRecordSpan(start, end);
    recorder::SetSheetSpan(start, end == pc::kNever ? RunEnd() : end);
  };
  seek_options.checked = [] {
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
  seek_options.learn_run = windowed || !options.record_path.empty() || !options.sheet_path.empty() || scene_shots;
  StartSeeking(SeekProgram{show::ProgramEntry, show::ResetProgram, config}, seek_options,
               windowed ? SdlSeekHooks() : SeekHostHooks{});
  int exit_code = RunSeekable();
  EndSeeking();
  if (windowed) EndSdlHost();
  return EndSession(exit_code);
}
