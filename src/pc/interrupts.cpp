/*
 * Keeps one handler for each 8-bit vector number, so an index can't leave the table; raising an
 * empty vector does nothing.
 */
#include "pc/interrupts.h"

#include <array>

namespace pc {
namespace {

std::array<InterruptHandler, 256> vectors{};

}  // namespace

InterruptHandler DosGetVector(uint8_t vector) { return vectors[vector]; }
void DosSetVector(uint8_t vector, InterruptHandler handler) { vectors[vector] = handler; }

void RaiseInterrupt(uint8_t vector) {
  if (vectors[vector]) vectors[vector]();
}

void ResetInterrupts() { vectors.fill(nullptr); }

}  // namespace pc
