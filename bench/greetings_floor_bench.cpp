// The greetings floor: the corners projected and the two relief triangles filled,
// as one phase-2 frame draws them, at every angle the floor turns through.
#include <benchmark/benchmark.h>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/show_state.h"
#include "control/startup.h"
#include "pc/machine.h"
#include "scenes/greetings.h"

using namespace show;

namespace {

void DrawFloorAt(uint8_t b) {
  greetings.FloorAngles.B = b;
  ProjectFloorCorners();
  FillFloorTriangle(1, 2, 3);
  FillFloorTriangle(0, 1, 2);
}

void BM_GreetingsFloor(benchmark::State& state) {
  pc::PowerOn(pc::MachineConfig{});
  show::show_state = show::ShowState{};
  AllocateBlocks();
  BuildTables();
  // A texture of every lift, so blocks are drawn at every height.
  for (int i = 0; i < kFloorTextureSize * kFloorTextureSize; ++i) {
    demo.WorkBufferA[static_cast<uint16_t>(i)] = static_cast<uint8_t>(32 + (i * 7) % 224);
  }
  uint8_t b = 0;
  for (auto _ : state) {
    DrawFloorAt(b);
    b = static_cast<uint8_t>(b + 3);
    benchmark::DoNotOptimize(demo.ScreenBuffer[32000]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GreetingsFloor);

}  // namespace
