// DOS memory blocks (functions 48h and 49h) from the free conventional memory.
//
// Sizes are in 16-byte paragraphs and a block is named by its segment; 0 means
// the request was refused. Each block is backed by 64 KiB of host memory, so any
// 16-bit offset into it stays inside it, whatever size was asked for.
#pragma once

#include <cstdint>

#include "pc/memory_block.h"

namespace pc {

constexpr int kDefaultFreeMemoryKb = 512;
// A block as large as a segment: 65536 bytes.
constexpr uint16_t kSegmentParagraphs = 4096;

// Function 48h: a block of the given paragraphs, or 0 when not enough is free.
uint16_t DosAllocate(uint16_t paragraphs);
// Function 49h: returns a block; false for a segment that is not an allocated block.
bool DosFree(uint16_t segment);

// The memory of an allocated block (or of video memory at 0xA000); an invalid
// Block for anything else.
Block SegmentBlock(uint16_t segment);

int DosBlocksInUse();

void ResetDosMemory(int free_kb);

}  // namespace pc
