// moltra: the show on an emulated PC, in a window or headless. The command line
// describes the run and the parts of the host it takes: the session, the
// terminal, the window or the headless host, the remembered sound, the recorder.
#include <iostream>

#include "host/cli/command_line.h"
#include "host/cli/sound_settings.h"
#include "host/core/run.h"
#include "host/core/session.h"
#include "host/headless/headless_host.h"
#include "host/recorder/recorder.h"
#include "host/sdl/sdl_host.h"
#include "host/terminal/terminal.h"

namespace {

constexpr int kUsageExitCode = 64;  // EX_USAGE

bool windowed = false;

std::optional<int> StartParts(const Options& options, HostParts* parts) {
  std::string error;
  pc::HostHooks& hooks = parts->hooks;
  InstallTerminalHooks(&hooks.text);
  if (!StartSession(options, &hooks, &error)) {
    std::cerr << "moltra: " << error << '\n';
    return 1;
  }
  windowed = !options.headless;
  if (windowed && !StartSdlHost(options, &hooks.pacing, &hooks.display, &hooks.sound, &error)) {
    std::cerr << "moltra: no display (" << error << "); running headless "
              << (options.realtime ? "at the wall clock's pace" : "in machine time") << ".\n";
    windowed = false;
  }
  if (!windowed) StartHeadlessHost(options, &hooks.pacing);
  InstallSoundSettings(options, &hooks.sound);
  const auto fail = [](int exit_code) {
    if (windowed) EndSdlHost();
    RestoreTerminal();
    return EndSession(exit_code);
  };
  if (windowed && !CheckSoundOutput(options.sound, hooks.sound, &error)) {
    std::cerr << "moltra: " << error << '\n';
    fail(kUsageExitCode);
    return kUsageExitCode;
  }
  // After the host's hooks: the recorder passes display frames and audio on to them.
  // A scene's start is known once the run has learned itself; a time at once.
  pc::MachineNs record_from = 0;
  if (options.start) record_from = options.start->at ? FrameStartAtOrBefore(*options.start->at) : pc::kNever;
  if (!options.record_path.empty() &&
      !recorder::StartRecorder(
          {options.record_path, options.record_fps, options.record_width, options.record_height, record_from,
           [] { return RunKnown() ? RunEnd() : pc::kNever; }},
          &hooks.display, &hooks.sound, &error)) {
    std::cerr << "moltra: " << error << '\n';
    fail(1);
    return 1;
  }
  // The run's last step, so that the trace's exit event tells the code it ends with.
  hooks.end.finish = [](int exit_code) {
    std::string error;
    // A recording that could not be written fails the run.
    if (!recorder::FinishRecorder(&error)) {
      std::cerr << "moltra: " << error << '\n';
      if (exit_code == 0) exit_code = 1;
    }
    return FinishSession(exit_code);
  };
  if (windowed) parts->around = SdlSeekHooks();
  parts->span = recorder::SetRecordSpan;
  // The window is a player: it learns the run for its line and its scene keys; a
  // recording learns it for its progress line's total.
  parts->learn_run = windowed || !options.record_path.empty();
  InstallSignalHandlers();
  return std::nullopt;
}

int EndParts(int exit_code) {
  if (windowed) EndSdlHost();
  RestoreTerminal();
  return EndSession(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  RunDescription run;
  std::string data_folder;
  if (const std::optional<int> done = ReadCommandLine(argc, argv, MOLTRA_VERSION, &run.options, &data_folder)) {
    return *done;
  }
  run.config = MachineConfigFor(run.options, data_folder);
  run.start = StartParts;
  run.end = EndParts;
  return RunShow(run);
}
