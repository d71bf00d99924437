// The DOS memory blocks of the show: the four held for the whole run and the
// one a scene takes for itself while it runs.
#pragma once

#include <cstdint>

#include "pc/memory_block.h"

namespace show {

// FontBuffer's size; the other three blocks are a segment each.
constexpr int kFontBufferBytes = 10000;
constexpr uint16_t kFontParagraphs = kFontBufferBytes / 16;

// ScreenBuffer, FontBuffer, WorkBufferA and WorkBufferB, in that order. A refused
// request leaves its segment at 0 and the next is still made; then any refusal
// ends the run for want of memory.
void AllocateBlocks();
// The four back to DOS, those obtained.
void FreeBlocks();

// A scene's own 65536-byte block; a refusal ends the run for want of memory.
// The block is not cleared.
void TakeSceneBlock(uint16_t* segment, pc::Block* block);
// A block back to DOS when held; segment and block are left empty.
void ReturnBlock(uint16_t* segment, pc::Block* block);

}  // namespace show
