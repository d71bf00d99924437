// The keyboard controller and the interrupt controller's IRQ 1.
//
// Host keys arrive as PC set-1 scan codes, make and break (release = code | 0x80,
// extended keys behind an 0xE0 byte). Each byte raises interrupt 9 when it reaches
// the controller; the handler reads it from port 0x60, acknowledges it through
// bit 7 of port 0x61 and ends the interrupt with 0x20 to port 0x20. Until that end
// of interrupt, IRQ 1 stays in service and further bytes wait.
#pragma once

#include <cstdint>

#include "pc/machine_time.h"

namespace pc {

// Schedules one scan code byte to reach the controller at time t (>= Now()).
void KeyboardSchedule(MachineNs t, uint8_t byte);
// A key press at t held for hold_ns: make, then break. Codes above 0xFF carry the
// 0xE0 prefix in their high byte (0xE048 is the up arrow).
void KeyboardScheduleKey(MachineNs t, MachineNs hold_ns, uint16_t code);

bool KeyboardOwnsPort(uint16_t port);
uint8_t KeyboardPortIn(uint16_t port);
void KeyboardPortOut(uint16_t port, uint8_t value);

// The BIOS's own handler of interrupt 9: takes the byte and ends the interrupt.
void BiosKeyboardHandler();

void ResetKeyboard();
// Connects the controller to machine time and installs the BIOS's handler at
// vector 9.
void AttachKeyboard();

}  // namespace pc
