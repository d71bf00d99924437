/*
 * Reports on standard error how far a recording has come, and words its closing summary.
 * StartProgress notes the start time and whether there is a terminal; ShowProgress redraws a
 * single line in place at a limited rate, and EndProgress wipes it. Speeds and the summary's wall
 * time count from that start, so StartProgress has to come first.
 */
#include "host/recorder/progress.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace recorder {
namespace {

constexpr int64_t kRefreshNs = 250000000;  // four updates a second
constexpr int kFramesPerCheck = 16;        // the wall clock is read every 16 display frames

// A monotonic clock, so setting the system's time does not disturb the speed or the refresh.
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
  // With both set to now, the first line waits a full refresh interval.
  progress->start_ns = progress->last_shown_ns = WallNs();
}

std::string ProgressLine(const std::string& path, double recorded_s, double total_s, double speed) {
  char line[512];
  if (total_s > 0) {
    // With 40 of 100 s recorded at 15 times real time, 60 / 15 gives 4 s left. Recording past the
    // total shows 0 s and 100%.
    const double left_s = speed > 0 ? std::max(0.0, total_s - recorded_s) / speed : 0;
    std::snprintf(line, sizeof line, "moltra: recording %s: %.1f of %.1f s (%.0f%%), %.1f times real time, %.0f s left",
                  path.c_str(), recorded_s, total_s, std::min(100.0, 100 * recorded_s / total_s), speed, left_s);
  } else {
    std::snprintf(line, sizeof line, "moltra: recording %s: %.1f s of the show, %.1f times real time", path.c_str(),
                  recorded_s, speed);
  }
  return line;
}

void ShowProgress(Progress* progress, pc::MachineNs recorded, const std::function<pc::MachineNs()>& total) {
  // Two limits apply: the frame count spares most calls the clock, and the interval below then
  // spaces the redraws.
  if (!progress->terminal || ++progress->frames_since_check < kFramesPerCheck) return;
  progress->frames_since_check = 0;
  int64_t now = WallNs();
  if (now - progress->last_shown_ns < kRefreshNs) return;
  progress->last_shown_ns = now;
  const double recorded_s = recorded / 1e9, wall_s = (now - progress->start_ns) / 1e9;
  // Asked for only when a line is about to be drawn; an unknown total becomes 0, which
  // ProgressLine takes as having none.
  const pc::MachineNs total_ns = total();
  const double total_s = total_ns == pc::kNever ? 0 : total_ns / 1e9;
  // The carriage return goes back over the old line, and the escape erases what a longer one left
  // behind.
  std::fprintf(stderr, "\r%s\x1b[K", ProgressLine(progress->path, recorded_s, total_s, Speed(recorded_s, wall_s)).c_str());
  std::fflush(stderr);
}

void EndProgress(const Progress& progress) {
  if (progress.terminal) std::fputs("\r\x1b[K", stderr);
}

std::string Summary(const Progress& progress, const std::string& written, int64_t frames, double seconds) {
  std::error_code ec;
  // A size that cannot be read sets ec, and the summary then says 0.0 MB.
  auto bytes = std::filesystem::file_size(written, ec);
  double wall_s = (WallNs() - progress.start_ns) / 1e9;
  char line[512];
  std::snprintf(line, sizeof line, "moltra: recorded %s: %lld frames, %.3f s, %.1f MB, in %.2f s (%.1f times real time)",
                written.c_str(), static_cast<long long>(frames), seconds, ec ? 0.0 : bytes / 1e6, wall_s,
                Speed(seconds, wall_s));
  return line;
}

}  // namespace recorder
