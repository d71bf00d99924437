#include "control/keyboard_handler.h"

#include "base/demo_state.h"
#include "pc/ports.h"

namespace show {

void KeyboardHandler() {
  uint8_t code = pc::PortIn(0x60);
  // A make code stores 0x80, a break code (bit 7 set) stores 0.
  demo.KeyDown[code & 0x7F] = (code & 0x80) ^ 0x80;
  uint8_t control = pc::PortIn(0x61);
  pc::PortOut(0x61, control | 0x80);
  pc::PortOut(0x61, control & 0x7F);
  pc::PortOut(0x20, 0x20);  // end of interrupt
}

}  // namespace show
