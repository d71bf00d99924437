/*
 * Holds the single VGA state that the port, timing and scan-out code share, and compares its
 * memory with a caller's copy.
 */
#include "pc/vga.h"

#include <cstring>

namespace pc {

VgaState& Vga() {
  static VgaState vga;
  return vga;
}

// Assigned in place, so references and Blocks taken earlier stay valid.
void ResetVga() { Vga() = VgaState{}; }

Block VideoMemory() { return Block(Vga().memory.data()); }

bool VideoMemoryChanged(std::array<uint8_t, 65536>* seen) {
  const std::array<uint8_t, 65536>& now = Vga().memory;
  constexpr size_t kWords = 32;  // a block of 256 bytes, tested once: no branch a word
  for (size_t i = 0; i < now.size(); i += kWords * sizeof(uint64_t)) {
    uint64_t differ = 0;
    for (size_t w = 0; w < kWords; ++w) {
      uint64_t a = 0, b = 0;
      std::memcpy(&a, now.data() + i + w * sizeof a, sizeof a);
      std::memcpy(&b, seen->data() + i + w * sizeof b, sizeof b);
      differ |= a ^ b;
    }
    if (differ != 0) {
      // Earlier blocks matched, so copying from here completes the copy: a first difference at
      // offset 700 gives i = 512 and copies 65024 bytes.
      std::memcpy(seen->data() + i, now.data() + i, now.size() - i);
      return true;
    }
  }
  return false;
}

}  // namespace pc
