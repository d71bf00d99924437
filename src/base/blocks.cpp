/*
 * Gets the show's DOS memory and gives it back, keeping for each block a segment and a pc::Block
 * that are set and emptied together. A segment of 0 means not held; that value decides both
 * whether the run ends for want of memory and whether a block goes back to DOS.
 */
#include "base/blocks.h"

#include "base/demo_state.h"
#include "base/exit.h"
#include "pc/dos_memory.h"

namespace show {
namespace {

uint16_t Allocate(uint16_t paragraphs, pc::Block* block) {
  uint16_t segment = pc::DosAllocate(paragraphs);
  *block = segment ? pc::SegmentBlock(segment) : pc::Block();
  return segment;
}

}  // namespace

void AllocateBlocks() {
  demo.screen_segment = Allocate(pc::kSegmentParagraphs, &demo.ScreenBuffer);
  demo.font_segment = Allocate(kFontParagraphs, &demo.FontBuffer);
  demo.work_a_segment = Allocate(pc::kSegmentParagraphs, &demo.WorkBufferA);
  demo.work_b_segment = Allocate(pc::kSegmentParagraphs, &demo.WorkBufferB);
  // Tested after all four requests, so the exit handler finds every segment either held or 0 and
  // FreeBlocks can return a partial set.
  if (!demo.screen_segment || !demo.font_segment || !demo.work_a_segment || !demo.work_b_segment) {
    EndRunOutOfMemory();
  }
}

void FreeBlocks() {
  ReturnBlock(&demo.work_b_segment, &demo.WorkBufferB);
  ReturnBlock(&demo.work_a_segment, &demo.WorkBufferA);
  ReturnBlock(&demo.font_segment, &demo.FontBuffer);
  ReturnBlock(&demo.screen_segment, &demo.ScreenBuffer);
}

void TakeSceneBlock(uint16_t* segment, pc::Block* block) {
  *segment = Allocate(pc::kSegmentParagraphs, block);
  if (*segment == 0) EndRunOutOfMemory();
}

void ReturnBlock(uint16_t* segment, pc::Block* block) {
  // Zeroing the segment below makes a second call skip DosFree.
  if (*segment) pc::DosFree(*segment);
  *segment = 0;
  *block = pc::Block();
}

}  // namespace show
