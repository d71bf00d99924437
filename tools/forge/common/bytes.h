// Byte buffers and little-endian field writers shared by the data-file and module writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace forge {

using Bytes = std::vector<std::uint8_t>;

inline void PutU8(Bytes& out, std::size_t at, std::uint8_t v) { out.at(at) = v; }

inline void PutU16(Bytes& out, std::size_t at, std::uint16_t v) {
  out.at(at) = static_cast<std::uint8_t>(v & 0xFF);
  out.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies text into a fixed-size field; the rest of the field stays as it is (zero).
inline void PutText(Bytes& out, std::size_t at, std::size_t field, std::string_view text) {
  for (std::size_t i = 0; i < field && i < text.size(); ++i)
    out.at(at + i) = static_cast<std::uint8_t>(text[i]);
}

}  // namespace forge
