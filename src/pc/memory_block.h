// A view of one block of the PC's memory through 16-bit offsets.
//
// Every block is backed by 64 KiB of host memory, and an offset is a uint16_t, so
// arithmetic on offsets wraps modulo 65536 exactly as it did in a real segment, and
// nothing a program computes can reach outside the block.
#pragma once

#include <cstdint>

namespace pc {

class Block {
 public:
  Block() = default;
  explicit Block(uint8_t* base) : base_(base) {}

  uint8_t& operator[](uint16_t offset) const { return base_[offset]; }

  // Little-endian 16-bit access; each byte's offset wraps on its own.
  uint16_t Word(uint16_t offset) const {
    return static_cast<uint16_t>(base_[offset] | base_[static_cast<uint16_t>(offset + 1)] << 8);
  }
  void SetWord(uint16_t offset, uint16_t value) const {
    base_[offset] = static_cast<uint8_t>(value);
    base_[static_cast<uint16_t>(offset + 1)] = static_cast<uint8_t>(value >> 8);
  }

  // Copies count bytes, both offsets wrapping, in ascending order.
  void CopyFrom(uint16_t offset, const Block& source, uint16_t source_offset, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i) {
      base_[static_cast<uint16_t>(offset + i)] = source.base_[static_cast<uint16_t>(source_offset + i)];
    }
  }
  void Fill(uint16_t offset, uint8_t value, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i) base_[static_cast<uint16_t>(offset + i)] = value;
  }

  // The whole 64 KiB, for bulk work that needs no wrap (a copy that starts at 0).
  uint8_t* Data() const { return base_; }
  bool Valid() const { return base_ != nullptr; }

 private:
  uint8_t* base_ = nullptr;
};

}  // namespace pc
