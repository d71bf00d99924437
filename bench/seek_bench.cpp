// What a seek costs: the wall time from the key to the landing, for a seek back
// (the program from power-on to the moment, replayed) and a seek on (from a
// moment 30 s before), at moments along the whole show. The median of the
// repetitions is the figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "control/program.h"
#include "host/core/run.h"
#include "pc/dos_exit.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SeekRun {
  pc::MachineNs from = 0, to = 0;
  bool asked = false, landed = false;
  Clock::time_point asked_at, landed_at, last_pump;
  double longest_without_pump_s = 0;
};
SeekRun run;

// One run: to `from` unpaced, a seek to `to` there, the run ended where it lands.
double TimeSeek(pc::MachineNs from, pc::MachineNs to) {
  run = SeekRun{};
  run.from = from;
  run.to = to;
  RunDescription description;
  description.options.seed = 1;
  description.options.time_of_day_s = 12 * 3600;
  description.config = MachineConfigFor(description.options, "");
  description.start = [](const Options&, HostParts* parts) -> std::optional<int> {
    parts->hooks.pacing.poll = [] {
      if (!run.asked && pc::Now() >= run.from) {
        run.asked = true;
        run.asked_at = run.last_pump = Clock::now();
        SeekTo(run.to);
      }
    };
    // The host's input is taken this often while the seek runs.
    parts->around.pump = [] {
      const Clock::time_point now = Clock::now();
      run.longest_without_pump_s =
          std::max(run.longest_without_pump_s, std::chrono::duration<double>(now - run.last_pump).count());
      run.last_pump = now;
    };
    parts->around.landed = [] {
      if (!run.asked || run.landed) return;
      run.landed = true;
      run.landed_at = Clock::now();
      run.longest_without_pump_s =
          std::max(run.longest_without_pump_s, std::chrono::duration<double>(run.landed_at - run.last_pump).count());
      pc::DosTerminate(0);
    };
    return std::nullopt;
  };
  RunShow(description);
  show::ResetProgram();
  return run.landed ? std::chrono::duration<double>(run.landed_at - run.asked_at).count() : 0;
}

// Back: from the show's end to the moment.
void BM_SeekBack(benchmark::State& state) {
  if (chdir(MOLTRA_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  const pc::MachineNs to = state.range(0) * pc::MachineNs{1000000000};
  double unpumped_s = 0;
  for (auto _ : state) {
    const double s = TimeSeek(to + 3000000000, to);
    if (s == 0) {
      state.SkipWithError("the seek did not land");
      return;
    }
    state.SetIterationTime(s);
    unpumped_s = std::max(unpumped_s, run.longest_without_pump_s);
  }
  state.counters["ms_without_input"] = unpumped_s * 1000;
}
BENCHMARK(BM_SeekBack)
    ->Arg(10)->Arg(60)->Arg(120)->Arg(170)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)->Iterations(1);

// On: 30 s ahead.
void BM_SeekOn(benchmark::State& state) {
  if (chdir(MOLTRA_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  const pc::MachineNs to = state.range(0) * pc::MachineNs{1000000000};
  for (auto _ : state) {
    const double s = TimeSeek(to - 30000000000, to);
    if (s == 0) {
      state.SkipWithError("the seek did not land");
      return;
    }
    state.SetIterationTime(s);
  }
}
BENCHMARK(BM_SeekOn)
    ->Arg(60)->Arg(170)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)->Iterations(1);

}  // namespace
