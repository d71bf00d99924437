/*
 * Subtracts one shared origin from CLOCK_MONOTONIC to get machine time, so setting the system's
 * date does not disturb it. StartWallClock has to run first, since until then the origin is 0 and
 * readings count from the monotonic clock's own start.
 */
#include "host/core/wall_clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

namespace {

pc::MachineNs origin_ns = 0;  // CLOCK_MONOTONIC at machine time 0

pc::MachineNs MonotonicNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<pc::MachineNs>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

void StartWallClock() { origin_ns = MonotonicNs(); }

pc::MachineNs WallClockNow() { return MonotonicNs() - origin_ns; }

void DelayWallClock(pc::MachineNs ns) { origin_ns += ns; }

pc::MachineNs MonotonicNow() { return MonotonicNs(); }

Wake SleepUntil(pc::MachineNs t, int fd) {
  pc::MachineNs wait = t - WallClockNow();
  if (wait <= 0) return Wake::kTime;
  struct timespec timeout {static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
  struct pollfd p{fd, POLLIN, 0};
  // Without a descriptor the set is empty and ppoll is a plain sleep; a return of 0 means the
  // timeout ran out.
  int r = ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, &timeout, nullptr);
  if (r > 0) return Wake::kInput;
  if (r < 0 && errno == EINTR) return Wake::kSignal;
  return Wake::kTime;
}

namespace {
int key_input = -1;
}  // namespace

void SetKeyInput(int fd) { key_input = fd; }

int KeyInput() { return key_input; }
