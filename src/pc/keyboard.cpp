#include "pc/keyboard.h"

#include <algorithm>
#include <vector>

#include "pc/interrupts.h"

namespace pc {
namespace {

struct PendingByte {
  MachineNs t;
  uint64_t order;  // bytes scheduled for the same time keep their order
  uint8_t byte;
};

struct KeyboardState {
  std::vector<PendingByte> pending;  // sorted by time, then order
  uint64_t next_order = 0;
  uint8_t output = 0;          // port 0x60
  uint8_t port61 = 0;
  bool irq_in_service = false;
};
KeyboardState kb;

void Deliver(uint8_t byte) {
  kb.output = byte;
  kb.irq_in_service = true;
  RaiseInterrupt(9);
}

MachineNs NextKeyTime() {
  if (kb.irq_in_service || kb.pending.empty()) return kNever;
  return std::max(kb.pending.front().t, Now());
}

void RunKeysUntil(MachineNs t) {
  while (!kb.irq_in_service && !kb.pending.empty() && kb.pending.front().t <= t) {
    uint8_t byte = kb.pending.front().byte;
    kb.pending.erase(kb.pending.begin());
    Deliver(byte);
  }
}

}  // namespace

void KeyboardSchedule(MachineNs t, uint8_t byte) {
  PendingByte p{std::max(t, Now()), kb.next_order++, byte};
  auto at = std::upper_bound(kb.pending.begin(), kb.pending.end(), p, [](const PendingByte& a, const PendingByte& b) {
    return a.t != b.t ? a.t < b.t : a.order < b.order;
  });
  kb.pending.insert(at, p);
  RescheduleEvents();
}

void KeyboardScheduleKey(MachineNs t, MachineNs hold_ns, uint16_t code) {
  auto send = [](MachineNs when, uint16_t c, uint8_t release) {
    if (c > 0xFF) KeyboardSchedule(when, static_cast<uint8_t>(c >> 8));
    KeyboardSchedule(when, static_cast<uint8_t>((c & 0xFF) | release));
  };
  send(t, code, 0);
  send(t + hold_ns, code, 0x80);
}

bool KeyboardOwnsPort(uint16_t port) { return port == 0x60 || port == 0x61 || port == 0x20; }

uint8_t KeyboardPortIn(uint16_t port) {
  if (port == 0x60) return kb.output;
  if (port == 0x61) return kb.port61;
  return 0;
}

void KeyboardPortOut(uint16_t port, uint8_t value) {
  if (port == 0x61) {
    kb.port61 = value;
  } else if (port == 0x20 && value == 0x20) {
    // End of interrupt: the next byte may come, at its own time.
    kb.irq_in_service = false;
    RescheduleEvents();
  }
}

void BiosKeyboardHandler() {
  (void)KeyboardPortIn(0x60);
  uint8_t ack = KeyboardPortIn(0x61);
  KeyboardPortOut(0x61, ack | 0x80);
  KeyboardPortOut(0x61, ack & 0x7F);
  KeyboardPortOut(0x20, 0x20);
}

void ResetKeyboard() { kb = KeyboardState{}; }

void AttachKeyboard() { AttachTimedDevice(kSlotKeyboard, TimedDevice{NextKeyTime, RunKeysUntil}); }

}  // namespace pc
