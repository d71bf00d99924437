#include "host/headless/headless_host.h"

#include <algorithm>

#include "host/core/session.h"
#include "host/core/wall_clock.h"

namespace {

bool realtime = false;

// With --realtime, machine time follows the wall clock. So it does while the
// set-up screens wait for a key: a person takes real time to choose, and the wait
// wakes for each key typed.
pc::MachineNs PaceHeadless(pc::MachineNs target) {
  const int keys = KeyInput();
  if (!realtime && keys < 0) return target;
  for (;;) {
    Wake wake = SleepUntil(target, keys);
    if (wake == Wake::kInput) return std::clamp(WallClockNow(), pc::Now(), target);
    // A signal wakes the sleep; the poll after the event then ends the run.
    if (wake == Wake::kSignal || WallClockNow() >= target) return target;
  }
}

}  // namespace

void StartHeadlessHost(const Options& options, pc::PacingHooks* pacing) {
  pacing->poll = CheckSignals;
  realtime = options.realtime;
  pacing->pace = PaceHeadless;
}
