// The state the whole show shares: the memory blocks, the tables built at start-up,
// the point cloud, the keys and the title texts. All of it is zero when the
// program starts, as the scenes rely on; it lives in the show's state
// (control/show_state.h).
#pragma once

#include <array>
#include <cstdint>

#include "kit/player.h"
#include "pc/interrupts.h"
#include "pc/memory_block.h"

namespace show {

struct PointCloudArrays {
  std::array<int16_t, 256> X{}, Y{}, Z{};
};

constexpr int kTextSlotCount = 12;
constexpr int kTextSlotLength = 20;
constexpr int kEndColumnSlot = 12;  // TextWidths entry that DrawText leaves its end column in

struct DemoState {
  // The four blocks held for the whole run, as DOS segments (0 = not obtained)
  // and as memory.
  uint16_t screen_segment = 0, font_segment = 0, work_a_segment = 0, work_b_segment = 0;
  pc::Block ScreenBuffer, FontBuffer, WorkBufferA, WorkBufferB;

  std::array<uint16_t, 200> RowOffset{};
  std::array<int16_t, 256> SinTable{}, CosTable{};
  PointCloudArrays PointCloud;
  std::array<uint8_t, 128> KeyDown{};

  // Texts of at most 20 characters, each kept zero-terminated.
  std::array<std::array<char, kTextSlotLength + 1>, kTextSlotCount> TextSlots{};
  std::array<uint16_t, 13> TextWidths{};

  uint8_t OutOfMemory = 0;

  pc::InterruptHandler saved_vector9 = nullptr;
  bool keyboard_installed = false;

  kit::Module* LoadedModule = nullptr;
  const kit::ModulePlayer* ActivePlayer = nullptr;
  bool module_loaded = false;
  bool module_playing = false;
  kit::PlayerStatus* PlayerStatus = nullptr;
};

extern DemoState& demo;

// Copies text into slot i, at most 20 characters.
void SetTextSlot(int i, const char* text);

}  // namespace show
