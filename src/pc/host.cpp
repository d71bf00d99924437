#include "pc/host.h"

namespace pc {
namespace {

MachineNs HostNextEvent() {
  HostHooks& h = Host();
  return h.next_event ? h.next_event() : kNever;
}

// The host's slot is the last of the event table, so the poll comes after every
// device's work at each event.
void HostRunUntil(MachineNs t) {
  HostHooks& h = Host();
  if (h.run_until) h.run_until(t);
  if (h.poll) h.poll();
}

MachineNs HostPace(MachineNs target) {
  HostHooks& h = Host();
  return h.pace ? h.pace(target) : target;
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
