#include "control/keyboard_handler.h"

#include "base/demo_state.h"
#include "pc/hardware_names.h"
#include "pc/ports.h"

namespace show {

void KeyboardHandler() {
  uint8_t code = pc::PortIn(pc::kPortKeyboardData);
  // A make code stores 0x80, a break code (bit 7 set) stores 0.
  demo.KeyDown[code & ~pc::kScanBreak] = (code & pc::kScanBreak) ^ pc::kScanBreak;
  uint8_t control = pc::PortIn(pc::kPortSystemControl);
  pc::PortOut(pc::kPortSystemControl, control | pc::kKeyboardAcknowledge);
  pc::PortOut(pc::kPortSystemControl, control & ~pc::kKeyboardAcknowledge);
  pc::PortOut(pc::kPortPicCommand, pc::kPicEndOfInterrupt);
}

}  // namespace show
