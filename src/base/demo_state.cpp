/*
 * Copies a text into one of the shared title slots, cutting it to fit.
 */
#include "base/demo_state.h"

namespace show {

void SetTextSlot(int i, const char* text) {
  auto& slot = demo.TextSlots[i];
  int n = 0;
  while (n < kTextSlotLength && text[n] != '\0') {
    slot[n] = text[n];
    ++n;
  }
  // n is at most 20 here, the last index of the slot's 21 chars.
  slot[n] = '\0';
}

}  // namespace show
