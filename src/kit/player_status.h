// The record PlayerGetStatus points to: what the music sounds at the current
// machine time.
#pragma once

#include <cstdint>

namespace kit {

struct PlayerStatus {
  uint16_t position = 0;  // index into the order list
  uint16_t pattern = 0;
  uint16_t row = 0;       // 0..63
  uint16_t loops = 0;     // times the song has started over
};

}  // namespace kit
