// The whole show in machine time, in this process, as fast as it goes: the
// multiple of real time, and the wall time of each scene's frame (a frame being
// one SyncFrame, which every scene's frame loop calls once).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "control/program.h"
#include "host/core/run.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SceneCost {
  Clock::duration wall{};
  int64_t frames = 0;
};

struct ShowRun {
  std::map<std::string, SceneCost> scenes;
  std::string current;  // the scene running, if any
  Clock::time_point begun;
  pc::MachineNs machine_ns = 0;
};

// Runs the show once as the headless host does, timing the scenes by the trace
// they write.
ShowRun TimeShow() {
  static ShowRun run;
  run = ShowRun{};
  RunDescription description;
  description.options.seed = 1;
  description.options.time_of_day_s = 12 * 3600;
  description.config = MachineConfigFor(description.options, "");
  description.start = [](const Options&, HostParts* parts) -> std::optional<int> {
    parts->hooks.trace.line = [](std::string_view json) {
      static const std::regex scene("\"event\":\"scene\",\"name\":\"(\\w+)\",\"phase\":\"(\\w+)\"");
      std::string line(json);
      std::smatch m;
      if (line.find("\"event\":\"sync\"") != std::string::npos) {
        if (!run.current.empty()) ++run.scenes[run.current].frames;
      } else if (std::regex_search(line, m, scene)) {
        if (m[2] == "begin") {
          run.current = m[1];
          run.begun = Clock::now();
        } else {
          run.scenes[run.current].wall += Clock::now() - run.begun;
          run.current.clear();
        }
      }
    };
    parts->hooks.end.finish = [](int exit_code) {
      run.machine_ns = pc::Now();
      return exit_code;
    };
    return std::nullopt;
  };
  description.end = [](int exit_code) {
    show::ResetProgram();
    return exit_code;
  };
  RunShow(description);
  return run;
}

void BM_HeadlessShow(benchmark::State& state) {
  if (chdir(MOLTRA_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  std::map<std::string, SceneCost> totals;
  double machine_s = 0, wall_s = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    ShowRun run = TimeShow();
    wall_s += std::chrono::duration<double>(Clock::now() - start).count();
    machine_s += run.machine_ns / 1e9;
    for (const auto& [name, cost] : run.scenes) {
      totals[name].wall += cost.wall;
      totals[name].frames += cost.frames;
    }
  }
  state.counters["x_real_time"] = machine_s / wall_s;
  for (const auto& [name, cost] : totals) {
    if (cost.frames == 0) continue;  // the credits: still pages, no SyncFrame
    state.counters[name + "_us_per_frame"] =
        std::chrono::duration<double, std::micro>(cost.wall).count() / static_cast<double>(cost.frames);
  }
}
BENCHMARK(BM_HeadlessShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
