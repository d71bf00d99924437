/*
 * Feeds scheduled scan code bytes to the interrupt 9 handler one at a time. Bytes wait in a queue
 * by time; the event loop asks NextKeyTime when the next is due and RunKeysUntil delivers it. The
 * handler's end of interrupt, through KeyboardPortOut, clears irq_in_service and so lets the next
 * byte out.
 */
#include "pc/keyboard.h"

#include <algorithm>
#include <queue>
#include <vector>

#include "pc/hardware_names.h"
#include "pc/interrupts.h"

namespace pc {
namespace {

struct PendingByte {
  MachineNs t;
  uint64_t order;  // bytes scheduled for the same time keep their order
  uint8_t byte;
};

// The earliest on top: by time, then order.
struct Later {
  // A priority queue keeps its greatest element on top, so the later byte must compare as less.
  bool operator()(const PendingByte& a, const PendingByte& b) const {
    return a.t != b.t ? a.t > b.t : a.order > b.order;
  }
};

struct KeyboardState {
  // A queue, so a script of many keys costs a logarithm a key, not the whole list.
  std::priority_queue<PendingByte, std::vector<PendingByte>, Later> pending;
  uint64_t next_order = 0;
  uint8_t output = 0;          // port 0x60
  uint8_t port61 = 0;
  bool irq_in_service = false;
};
KeyboardState kb;

void Deliver(uint8_t byte) {
  kb.output = byte;
  // Set before the handler runs, because the handler's end of interrupt clears it; set afterwards,
  // it would block every further byte.
  kb.irq_in_service = true;
  RaiseInterrupt(kVectorKeyboard);
}

MachineNs NextKeyTime() {
  // A byte held back must not count as due, or AdvanceTo would loop on an event that RunKeysUntil
  // refuses to run.
  if (kb.irq_in_service || kb.pending.empty()) return kNever;
  return std::max(kb.pending.top().t, Now());
}

void RunKeysUntil(MachineNs t) {
  while (!kb.irq_in_service && !kb.pending.empty() && kb.pending.top().t <= t) {
    uint8_t byte = kb.pending.top().byte;
    kb.pending.pop();
    Deliver(byte);
  }
}

}  // namespace

void KeyboardSchedule(MachineNs t, uint8_t byte) {
  kb.pending.push(PendingByte{std::max(t, Now()), kb.next_order++, byte});
  RescheduleEvents();
}

// For 0xE048 this queues 0xE0, 0x48 at t and 0xE0, 0xC8 at t + hold_ns; the order number keeps
// each prefix ahead of its code.
void KeyboardScheduleKey(MachineNs t, MachineNs hold_ns, uint16_t code) {
  auto send = [](MachineNs when, uint16_t c, uint8_t release) {
    if (c > 0xFF) KeyboardSchedule(when, static_cast<uint8_t>(c >> 8));
    KeyboardSchedule(when, static_cast<uint8_t>((c & 0xFF) | release));
  };
  send(t, code, 0);
  send(t + hold_ns, code, kScanBreak);
}

bool KeyboardOwnsPort(uint16_t port) {
  return port == kPortKeyboardData || port == kPortSystemControl || port == kPortPicCommand;
}

uint8_t KeyboardPortIn(uint16_t port) {
  if (port == kPortKeyboardData) return kb.output;
  if (port == kPortSystemControl) return kb.port61;
  return 0;
}

void KeyboardPortOut(uint16_t port, uint8_t value) {
  if (port == kPortSystemControl) {
    kb.port61 = value;
  } else if (port == kPortPicCommand && value == kPicEndOfInterrupt) {
    // End of interrupt: the next byte may come, at its own time.
    kb.irq_in_service = false;
    // The cached next event was worked out without the waiting bytes, so it has to be computed
    // again.
    RescheduleEvents();
  }
}

void BiosKeyboardHandler() {
  (void)KeyboardPortIn(kPortKeyboardData);
  uint8_t ack = KeyboardPortIn(kPortSystemControl);
  KeyboardPortOut(kPortSystemControl, ack | kKeyboardAcknowledge);
  KeyboardPortOut(kPortSystemControl, ack & ~kKeyboardAcknowledge);
  KeyboardPortOut(kPortPicCommand, kPicEndOfInterrupt);
}

void ResetKeyboard() { kb = KeyboardState{}; }

void AttachKeyboard() {
  AttachTimedDevice(kSlotKeyboard, TimedDevice{NextKeyTime, RunKeysUntil});
  DosSetVector(kVectorKeyboard, BiosKeyboardHandler);
}

}  // namespace pc
