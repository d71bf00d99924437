// What each channel of the playing module sounds at the current machine time.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

constexpr int kMaxViewChannels = 32;

struct ChannelNow {
  uint8_t instrument = 0;  // 0: none has played on it
  uint8_t volume = 0;      // 0..64; 0 when the sample has ended
};
using ChannelsNow = std::array<ChannelNow, kMaxViewChannels>;

}  // namespace kit
