/*
 * Hands a port access to the VGA or the keyboard. A VGA access is charged after the device has
 * acted and the log has its entry, so both see the time at which it began.
 */
#include "pc/ports.h"

#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/port_log.h"
#include "pc/vga.h"

namespace pc {

uint8_t PortIn(uint16_t port) {
  if (VgaOwnsPort(port)) {
    // The value is read at the start of the access.
    uint8_t value = VgaPortIn(port);
    LogPortAccess(port, value, false);
    AdvanceBy(kVgaPortAccessNs);
    return value;
  }
  if (KeyboardOwnsPort(port)) {
    const uint8_t value = KeyboardPortIn(port);
    LogPortAccess(port, value, false);
    return value;
  }
  return 0xFF;  // nothing answers
}

void PortOut(uint16_t port, uint8_t value) {
  // Logged before an owner is looked up, so a write that nothing answers is recorded too, unlike
  // such a read.
  LogPortAccess(port, value, true);
  if (VgaOwnsPort(port)) {
    VgaPortOut(port, value);
    AdvanceBy(kVgaPortAccessNs);
  } else if (KeyboardOwnsPort(port)) {
    KeyboardPortOut(port, value);
  }
}

void PortOutWord(uint16_t port, uint16_t value) {
  PortOut(port, static_cast<uint8_t>(value));
  PortOut(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

}  // namespace pc
