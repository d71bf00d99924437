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

// Busy-wait yield: advances to the next event (timer tick, retrace start or end,
// music frame, key, host event). Nothing a polling loop reads changes before it.
void Idle();

// Moves time forward to t, running every event that falls on the way in order.
void AdvanceTo(MachineNs t);
void AdvanceBy(MachineNs dt);

// The earliest pending event of any device.
MachineNs NextEventTime();

// A device that does its work inside the advance of time (interrupt work).
// next_event returns the time of its next event after Now(); run_until does what
// is due up to and including t.
struct TimedDevice {
  MachineNs (*next_event)() = nullptr;
  void (*run_until)(MachineNs t) = nullptr;
};
void AttachTimedDevice(int slot, TimedDevice device);  // slot 0..kTimedDeviceSlots-1
void DetachTimedDevice(int slot);
constexpr int kTimedDeviceSlots = 4;
enum TimedDeviceSlot { kSlotKeyboard = 0, kSlotMusic = 1, kSlotHost = 2 };

// Called by a device whose next event time changed other than by running.
void RescheduleEvents();

void ResetMachineTime();

// Exact conversions from event indices to time, rounding up to the first
// nanosecond at or after the event.
MachineNs CeilDiv(__int128 num, __int128 den);

}  // namespace pc
