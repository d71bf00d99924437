// Machine time: the one clock of the emulated PC.
//
// The processor is infinitely fast, so computing costs nothing; time moves only
// when a polling loop yields through Idle() or when a port access is charged.
// Every event time is computed from its index (tick k, retrace n, sample s), never
// accumulated, so nothing drifts however long the run.
#pragma once

#include <cstdint>

namespace pc {

using MachineNs = int64_t;  // nanoseconds since the machine was switched on

constexpr MachineNs kNever = INT64_MAX;

// The time now.
MachineNs Now();

// Busy-wait yield: advances to the next event of any device (timer tick, retrace
// start or end, key, music frame, host event), first letting the pacer hold it
// back. Nothing a polling loop reads changes before that event.
void Idle();

// Moves time forward to t, running every event that falls on the way in order.
void AdvanceTo(MachineNs t);
void AdvanceBy(MachineNs dt);

// The earliest pending event of any device.
MachineNs NextEventTime();

// A device that does its work inside the advance of time (interrupt work).
// next_event returns the time of its next event after Now(); run_until does what
// is due up to and including t. Either may be empty.
struct TimedDevice {
  MachineNs (*next_event)() = nullptr;
  void (*run_until)(MachineNs t) = nullptr;
};

// The event table. At every event each attached device runs, in slot order; the
// host's slot is the last, so its poll sees what every device did.
enum TimedDeviceSlot {
  kSlotTimer,
  kSlotRetrace,
  kSlotKeyboard,
  kSlotMusic,
  kSlotHost,
  kTimedDeviceSlots
};
void AttachTimedDevice(TimedDeviceSlot slot, TimedDevice device);
void DetachTimedDevice(TimedDeviceSlot slot);

// Idle() asks the pacer how far it may go towards the next event: a real-time
// host sleeps until the wall clock is there, and may return earlier when host
// input came. Without a pacer it goes all the way.
using Pacer = MachineNs (*)(MachineNs target);
void SetPacer(Pacer pacer);

// Called at the start of every Idle(), before it waits (the port log's record of
// when the show waited); it must change nothing the machine computes.
using IdleObserver = void (*)();
void SetIdleObserver(IdleObserver observer);

// Called by a device whose next event time changed other than by running.
void RescheduleEvents();

// Time back to 0, the event table empty, no pacer.
void ResetMachineTime();

// Exact conversions from event indices to time, rounding up to the first
// nanosecond at or after the event.
MachineNs CeilDiv(__int128 num, __int128 den);

}  // namespace pc
