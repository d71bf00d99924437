#include "host/recorder/progress.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace recorder {
namespace {

constexpr int64_t kRefreshNs = 250000000;  // four updates a second
constexpr int kFramesPerCheck = 16;        // the wall clock is read every 16 display frames

int64_t WallNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Speed(double machine_s, double wall_s) { return wall_s > 0 ? machine_s / wall_s : 0; }

}  // namespace

void StartProgress(Progress* progress, const std::string& path) {
  progress->path = path;
  progress->terminal = isatty(STDERR_FILENO) != 0;
  progress->start_ns = progress->last_shown_ns = WallNs();
}

void ShowProgress(Progress* progress, pc::MachineNs machine) {
  if (!progress->terminal || ++progress->frames_since_check < kFramesPerCheck) return;
  progress->frames_since_check = 0;
  int64_t now = WallNs();
  if (now - progress->last_shown_ns < kRefreshNs) return;
  progress->last_shown_ns = now;
  double machine_s = machine / 1e9, wall_s = (now - progress->start_ns) / 1e9;
  std::fprintf(stderr, "\rmoltra: recording %s: %.1f s of the show, %.1f times real time\x1b[K",
               progress->path.c_str(), machine_s, Speed(machine_s, wall_s));
  std::fflush(stderr);
}

void EndProgress(const Progress& progress) {
  if (progress.terminal) std::fputs("\r\x1b[K", stderr);
}

std::string Summary(const Progress& progress, int64_t frames, double seconds, pc::MachineNs machine) {
  std::error_code ec;
  auto bytes = std::filesystem::file_size(progress.path, ec);
  double wall_s = (WallNs() - progress.start_ns) / 1e9;
  char line[512];
  std::snprintf(line, sizeof line, "moltra: recorded %s: %lld frames, %.3f s, %.1f MB, in %.2f s (%.1f times real time)",
                progress.path.c_str(), static_cast<long long>(frames), seconds, ec ? 0.0 : bytes / 1e6, wall_s,
                Speed(machine / 1e9, wall_s));
  return line;
}

}  // namespace recorder
