#include "control/fade.h"

#include "base/exit.h"
#include "gfx/screen.h"
#include "pc/ports.h"

namespace show {

void FadeToWhite() {
  for (int step = 0; step < 64; ++step) {
    for (int i = 0; i < 256; ++i) {
      pc::PortOut(0x3C7, static_cast<uint8_t>(i));
      uint8_t rgb[3];
      for (uint8_t& c : rgb) {
        c = pc::PortIn(0x3C9);
        if (c < 63) ++c;
      }
      pc::PortOut(0x3C8, static_cast<uint8_t>(i));
      for (uint8_t c : rgb) pc::PortOut(0x3C9, c);
    }
    EscTest();
  }
}

void Blackout() {
  for (int i = 0; i < 256; ++i) SetColor(i, 0, 0, 0);
}

}  // namespace show
