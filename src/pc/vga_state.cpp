#include "pc/vga.h"

namespace pc {

VgaState& Vga() {
  static VgaState vga;
  return vga;
}

void ResetVga() { Vga() = VgaState{}; }

Block VideoMemory() { return Block(Vga().memory.data()); }

}  // namespace pc
