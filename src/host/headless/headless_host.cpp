#include "host/headless/headless_host.h"

#include <time.h>

#include "host/session.h"
#include "pc/host.h"

namespace {

struct timespec wall_start;

// Sleeps until the wall clock is at machine time target.
pc::MachineNs PaceToWallClock(pc::MachineNs target) {
  struct timespec until = wall_start;
  until.tv_sec += target / 1000000000;
  until.tv_nsec += target % 1000000000;
  if (until.tv_nsec >= 1000000000) {
    until.tv_nsec -= 1000000000;
    ++until.tv_sec;
  }
  // A signal wakes the sleep; the poll after the event then ends the run.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  return target;
}

}  // namespace

void StartHeadlessHost(const Options& options) {
  pc::HostHooks& host = pc::Host();
  host.poll = CheckSignals;
  if (options.realtime) {
    clock_gettime(CLOCK_MONOTONIC, &wall_start);
    host.pace = PaceToWallClock;
  }
}
