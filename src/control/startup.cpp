#include "control/startup.h"

#include <cmath>
#include <numbers>

#include "control/demo_state.h"
#include "control/exit.h"
#include "control/keyboard_handler.h"
#include "control/music_clock.h"
#include "pc/dos_exit.h"
#include "pc/dos_memory.h"
#include "pc/interrupts.h"

namespace {

constexpr uint16_t kBlockParagraphs = 4096;  // 65536 bytes
constexpr uint16_t kFontParagraphs = 625;    // 10000 bytes

uint16_t Allocate(uint16_t paragraphs, pc::Block* block) {
  uint16_t segment = pc::DosAllocate(paragraphs);
  *block = segment ? pc::SegmentBlock(segment) : pc::Block();
  return segment;
}

void Release(uint16_t* segment, pc::Block* block) {
  if (*segment) pc::DosFree(*segment);
  *segment = 0;
  *block = pc::Block();
}

}  // namespace

void EndRunOutOfMemory() {
  demo.OutOfMemory = 1;
  // The design ended this run with 0; DOS's own error number for it tells a
  // caller that the show did not run.
  EndRun(kNotEnoughMemoryExitCode);
}

void AllocateBlocks() {
  // A refused request leaves its segment at 0 and the next is still made.
  demo.screen_segment = Allocate(kBlockParagraphs, &demo.ScreenBuffer);
  demo.font_segment = Allocate(kFontParagraphs, &demo.FontBuffer);
  demo.work_a_segment = Allocate(kBlockParagraphs, &demo.WorkBufferA);
  demo.work_b_segment = Allocate(kBlockParagraphs, &demo.WorkBufferB);
  if (!demo.screen_segment || !demo.font_segment || !demo.work_a_segment || !demo.work_b_segment) {
    EndRunOutOfMemory();
  }
}

void FreeBlocks() {
  Release(&demo.work_b_segment, &demo.WorkBufferB);
  Release(&demo.work_a_segment, &demo.WorkBufferA);
  Release(&demo.font_segment, &demo.FontBuffer);
  Release(&demo.screen_segment, &demo.ScreenBuffer);
}

void BuildTables() {
  for (int y = 0; y < 200; ++y) demo.RowOffset[y] = static_cast<uint16_t>(y * 320);
  for (int i = 0; i < 256; ++i) {
    // In this order: i times pi, divided by 128, sine, times 256, nearest integer.
    double angle = i * std::numbers::pi / 128;
    demo.SinTable[i] = static_cast<int16_t>(std::lround(std::sin(angle) * 256));
    demo.CosTable[i] = static_cast<int16_t>(std::lround(std::cos(angle) * 256));
  }
}

void StartUp() {
  demo.OutOfMemory = 0;
  pc::DosHookExit(ExitHandler);
  AllocateBlocks();
  BuildTables();

  kit::PlayerSetDefaults();
  kit::PlayerConfigure();  // the result is not looked at
  kit::PlayerInit();
  demo.LoadedModule = kit::PlayerLoadModule(kModuleFileName, &kit::PlayerS3M, nullptr);
  demo.module_loaded = true;
  demo.ActivePlayer = kit::PlayerPlayModule(demo.LoadedModule, 0);
  demo.module_playing = true;

  demo.saved_vector9 = pc::DosGetVector(9);
  pc::DosSetVector(9, KeyboardHandler);
  demo.keyboard_installed = true;
  demo.KeyDown.fill(0);

  music = MusicClockState{};
}
