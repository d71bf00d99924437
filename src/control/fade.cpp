/*
 * Changes the whole VGA palette through the DAC, either step by step towards white or at once to
 * black.
 */
#include "control/fade.h"

#include "base/exit.h"
#include "gfx/screen.h"
#include "pc/hardware_names.h"
#include "pc/ports.h"

namespace show {

void FadeToWhite() {
  // Each pass adds 1 to a component until it is 63: one at 40 gets there after 23 passes, one at 0
  // after 63.
  for (int step = 0; step < 64; ++step) {
    for (int i = 0; i < 256; ++i) {
      pc::PortOut(pc::kPortDacReadIndex, static_cast<uint8_t>(i));
      uint8_t rgb[3];
      for (uint8_t& c : rgb) {
        c = pc::PortIn(pc::kPortDacData);
        if (c < 63) ++c;
      }
      // The reads went through the read index, so the write index is set to the same entry before
      // the three components go back.
      pc::PortOut(pc::kPortDacWriteIndex, static_cast<uint8_t>(i));
      for (uint8_t c : rgb) pc::PortOut(pc::kPortDacData, c);
    }
    EscTest();
  }
}

void Blackout() {
  for (int i = 0; i < 256; ++i) SetColor(i, 0, 0, 0);
}

}  // namespace show
