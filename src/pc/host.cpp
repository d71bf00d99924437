#include "pc/host.h"

namespace pc {
namespace {

MachineNs HostNextEvent() {
  HostHooks& h = Host();
  return h.pacing.next_event ? h.pacing.next_event() : kNever;
}

// The host's slot is the last of the event table, so the poll comes after every
// device's work at each event.
void HostRunUntil(MachineNs t) {
  HostHooks& h = Host();
  if (h.pacing.run_until) h.pacing.run_until(t);
  if (h.pacing.poll) h.pacing.poll();
}

MachineNs HostPace(MachineNs target) {
  HostHooks& h = Host();
  return h.pacing.pace ? h.pacing.pace(target) : target;
}

}  // namespace

HostHooks& Host() {
  static HostHooks hooks;
  return hooks;
}

void AttachHost() {
  static_assert(kSlotHost == kTimedDeviceSlots - 1, "the host's poll comes after every device");
  AttachTimedDevice(kSlotHost, TimedDevice{HostNextEvent, HostRunUntil});
  SetPacer(HostPace);
}

}  // namespace pc
