// What the recorder tells the terminal: a progress line while it records (only
// when standard error is a terminal) and a summary at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/machine_time.h"

namespace recorder {

struct Progress {
  std::string path;
  bool terminal = false;
  int64_t start_ns = 0;        // wall clock, monotonic
  int64_t last_shown_ns = 0;
  int frames_since_check = 0;
};

void StartProgress(Progress* progress, const std::string& path);
// Called at every display frame with the machine time recorded so far; looks at
// the wall clock now and then, and then at the total (pc::kNever while unknown):
// "recording show.mp4: 42.0 of 173.6 s (24%), 15.1 times real time, 8 s left".
void ShowProgress(Progress* progress, pc::MachineNs recorded, const std::function<pc::MachineNs()>& total);
// The line for those figures (speed 0: not measured yet).
std::string ProgressLine(const std::string& path, double recorded_s, double total_s, double speed);
// "recorded FILE: N frames, S s, M MB, in W s (X times real time)": FILE the name
// the recording has now, the seconds recorded against the wall time it took.
std::string Summary(const Progress& progress, const std::string& written, int64_t frames, double seconds);
// Clears the progress line.
void EndProgress(const Progress& progress);

}  // namespace recorder
