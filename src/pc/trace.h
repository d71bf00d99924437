// The machine's trace port: what the show reports about itself for tests and
// tools, one JSON line an event, each stamped with machine time. Without a trace
// sink in the host nothing is formatted.
#pragma once

#include <cstdint>

namespace pc {

void TraceScene(const char* name, bool begin);
void TracePresent();
void TraceSync(uint16_t music_clock);
void TracePosition(uint16_t position, uint16_t row);
void TraceExit(int exit_code);

}  // namespace pc
