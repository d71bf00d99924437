// What the recorder tells the terminal: a progress line while it records (only
// when standard error is a terminal) and a summary at the end.
#pragma once

#include <cstdint>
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
// Called at every display frame; looks at the wall clock now and then.
void ShowProgress(Progress* progress, pc::MachineNs machine);
// "recorded FILE: N frames, S s, M MB, in W s (X times real time)".
std::string Summary(const Progress& progress, int64_t frames, double seconds, pc::MachineNs machine);
// Clears the progress line.
void EndProgress(const Progress& progress);

}  // namespace recorder
