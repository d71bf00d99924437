// The interrupt vector table. A handler is a plain function that runs with the
// main line stopped; DOS functions 35h and 25h read and set a vector.
#pragma once

#include <cstdint>

namespace pc {

using InterruptHandler = void (*)();

InterruptHandler DosGetVector(uint8_t vector);
void DosSetVector(uint8_t vector, InterruptHandler handler);

// Runs whatever the vector holds.
void RaiseInterrupt(uint8_t vector);

// Every vector empty; the devices' BIOS handlers are installed as they attach.
void ResetInterrupts();

}  // namespace pc
