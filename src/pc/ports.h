// Port I/O of the emulated PC. An access to a VGA port costs one microsecond of
// machine time, about what an ISA VGA took, so unpaced palette loops last as long
// as they did on the card. Other ports cost nothing.
#pragma once

#include <cstdint>

namespace pc {

constexpr int64_t kVgaPortAccessNs = 1000;

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
// out dx, ax: the low byte to port, the high byte to port + 1 (an index/data pair).
void PortOutWord(uint16_t port, uint16_t value);

}  // namespace pc
