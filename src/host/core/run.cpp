#include "host/core/run.h"

#include <time.h>

#include "control/program.h"
#include "host/core/journal.h"

namespace {

int LocalSecondsSinceMidnight() {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

pc::MachineConfig MachineConfigFor(const Options& options, const std::string& dos_folder) {
  pc::MachineConfig config;
  config.dos_folder = dos_folder;
  config.free_memory_kb = options.memory_kb;
  config.time_of_day_s = options.time_of_day_s.value_or(LocalSecondsSinceMidnight());
  config.random_seed = options.seed;
  return config;
}

int RunShow(const RunDescription& run) {
  // The parts start with the machine on (its clock at 0), and give their hooks to
  // the power-on the run begins with.
  pc::PowerOn(run.config);
  show::ResetProgram();  // a run after another in the same process starts as the first did
  ResetJournal();
  JournalScriptedKeys(run.options.keys);
  HostParts parts;
  if (const std::optional<int> failed = run.start(run.options, &parts)) return *failed;
  SeekOptions seek;
  seek.learn_run = parts.learn_run;
  seek.start = run.options.start;
  seek.end = run.options.end;
  seek.span = parts.span;
  seek.checked = parts.checked;
  seek.pre_run_frame = parts.pre_run_frame;
  const int exit_code =
      RunSeekable(SeekProgram{show::ProgramEntry, show::ResetProgram, run.config}, seek, parts.around, parts.hooks);
  // Nothing of the host's is called once the run is over.
  pc::Host() = pc::HostHooks{};
  return run.end ? run.end(exit_code) : exit_code;
}
