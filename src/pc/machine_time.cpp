#include "pc/machine_time.h"

#include <algorithm>
#include <array>

namespace pc {
namespace {

struct TimeState {
  MachineNs now = 0;
  MachineNs next_event = 0;  // cached minimum over all sources
  bool next_valid = false;
  std::array<TimedDevice, kTimedDeviceSlots> devices{};
  Pacer pacer = nullptr;
};
TimeState time_state;
// Kept across a reset, as the port log's switch is.
IdleObserver idle_observer = nullptr;

MachineNs ComputeNextEvent() {
  MachineNs next = kNever;
  for (const TimedDevice& d : time_state.devices) {
    if (d.next_event) next = std::min(next, d.next_event());
  }
  return next;
}

void RunEventsAt(MachineNs t) {
  for (const TimedDevice& d : time_state.devices) {
    if (d.run_until) d.run_until(t);
  }
}

}  // namespace

MachineNs CeilDiv(__int128 num, __int128 den) {
  return static_cast<MachineNs>((num + den - 1) / den);
}

MachineNs Now() { return time_state.now; }

MachineNs NextEventTime() {
  if (!time_state.next_valid) {
    time_state.next_event = ComputeNextEvent();
    time_state.next_valid = true;
  }
  return time_state.next_event;
}

void RescheduleEvents() { time_state.next_valid = false; }

void AdvanceTo(MachineNs t) {
  while (NextEventTime() <= t) {
    MachineNs e = NextEventTime();
    if (e > time_state.now) time_state.now = e;
    time_state.next_valid = false;
    RunEventsAt(time_state.now);
  }
  if (t > time_state.now) time_state.now = t;
}

void AdvanceBy(MachineNs dt) { AdvanceTo(time_state.now + dt); }

void Idle() {
  if (idle_observer) idle_observer();
  MachineNs target = NextEventTime();
  // A paced host sleeps until the wall clock reaches the event; it may wake early
  // for host input, which it schedules at the time it arrived.
  MachineNs reached = time_state.pacer ? time_state.pacer(target) : target;
  AdvanceTo(std::min(reached, NextEventTime()));
}

void SetIdleObserver(IdleObserver observer) { idle_observer = observer; }

void AttachTimedDevice(TimedDeviceSlot slot, TimedDevice device) {
  time_state.devices.at(slot) = device;
  RescheduleEvents();
}

void DetachTimedDevice(TimedDeviceSlot slot) {
  time_state.devices.at(slot) = TimedDevice{};
  RescheduleEvents();
}

void SetPacer(Pacer pacer) { time_state.pacer = pacer; }

void ResetMachineTime() { time_state = TimeState{}; }

}  // namespace pc
