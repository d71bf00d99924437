/*
 * Hands out segments of an emulated arena from a fixed table of block records. DosAllocate looks
 * for a gap and claims an empty record, SegmentBlock turns the segment back into that record's
 * host memory, and DosFree empties the record. ResetDosMemory has to run before the first
 * allocation: until then the arena has zero paragraphs and each request is refused.
 */
#include "pc/dos_memory.h"

#include <algorithm>
#include <array>
#include <memory>

#include "pc/vga.h"

namespace pc {
namespace {

// The free area starts above the program, its stack and heap.
constexpr uint32_t kArenaBaseSegment = 0x1000;
constexpr int kMaxBlocks = 16;

struct DosBlock {
  uint16_t segment = 0;
  uint32_t paragraphs = 0;
  std::unique_ptr<std::array<uint8_t, 65536>> memory;
};

struct DosMemoryState {
  uint32_t arena_paragraphs = 0;
  std::array<DosBlock, kMaxBlocks> blocks;  // used when segment != 0
};
DosMemoryState dos_memory;

}  // namespace

uint16_t DosAllocate(uint16_t paragraphs) {
  if (paragraphs == 0) return 0;
  // First fit over the gaps between blocks in address order.
  std::array<const DosBlock*, kMaxBlocks> used{};
  int n = 0;
  for (const DosBlock& b : dos_memory.blocks) {
    if (b.segment != 0) used[n++] = &b;
  }
  std::sort(used.begin(), used.begin() + n, [](auto a, auto b) { return a->segment < b->segment; });
  uint32_t start = kArenaBaseSegment;
  const uint32_t end = kArenaBaseSegment + dos_memory.arena_paragraphs;
  // With blocks of 0x100 paragraphs at 0x1000 and 0x1200, a request for 0x100 finds no room before
  // the first, moves start to 0x1100 and stops at the gap of 0x100 there. Without a gap, start
  // ends up behind the last block.
  for (int i = 0; i < n; ++i) {
    if (used[i]->segment - start >= paragraphs) break;
    start = used[i]->segment + used[i]->paragraphs;
  }
  if (start + paragraphs > end) return 0;
  for (DosBlock& b : dos_memory.blocks) {
    if (b.segment == 0) {
      b.segment = static_cast<uint16_t>(start);
      b.paragraphs = paragraphs;
      b.memory = std::make_unique<std::array<uint8_t, 65536>>();
      return b.segment;
    }
  }
  return 0;  // no block record free: DOS would report its arena full
}

bool DosFree(uint16_t segment) {
  for (DosBlock& b : dos_memory.blocks) {
    if (segment != 0 && b.segment == segment) {
      // Overwriting the record releases its 64 KiB and makes the slot free for reuse.
      b = DosBlock{};
      return true;
    }
  }
  return false;
}

Block SegmentBlock(uint16_t segment) {
  if (segment == 0xA000) return VideoMemory();
  for (const DosBlock& b : dos_memory.blocks) {
    if (segment != 0 && b.segment == segment) return Block(b.memory->data());
  }
  return Block();
}

int DosBlocksInUse() {
  return static_cast<int>(std::count_if(dos_memory.blocks.begin(), dos_memory.blocks.end(),
                                        [](const DosBlock& b) { return b.segment != 0; }));
}

void ResetDosMemory(int free_kb) {
  dos_memory = DosMemoryState{};
  // 1 KiB is 64 paragraphs, so 640 gives 0xA000, which the limit below cuts to 0x9000.
  uint32_t paragraphs = static_cast<uint32_t>(std::clamp(free_kb, 0, 640)) * 64;
  // The arena must stay below video memory.
  dos_memory.arena_paragraphs = std::min<uint32_t>(paragraphs, 0xA000 - kArenaBaseSegment);
}

}  // namespace pc
