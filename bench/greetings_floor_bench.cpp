// The greetings floor: the corners projected and the two relief triangles filled,
// as one phase-2 frame draws them, at every angle the floor turns through.
#include <benchmark/benchmark.h>

#include <array>

#include "control/demo_state.h"
#include "control/startup.h"
#include "pc/machine.h"
#include "scenes/greetings.h"
#include "scenes/triangle_filler.h"

namespace {

void DrawFloorAt(uint8_t b) {
  greetings.FloorAngles.B = b;
  ProjectFloorCorners();
  const auto& s = greetings.FloorScreenCorners;
  for (const auto& k : {std::array{1, 2, 3}, std::array{0, 1, 2}}) {
    FillTexturedTriangle(demo.WorkBufferA, 0, kFloorTextureSize, {s[k[0]].x, s[k[0]].y}, {s[k[1]].x, s[k[1]].y},
                         {s[k[2]].x, s[k[2]].y}, {kFloorCorners[k[0]].u, kFloorCorners[k[0]].v},
                         {kFloorCorners[k[1]].u, kFloorCorners[k[1]].v},
                         {kFloorCorners[k[2]].u, kFloorCorners[k[2]].v}, 0);
  }
}

void BM_GreetingsFloor(benchmark::State& state) {
  pc::PowerOn(pc::MachineConfig{});
  ResetShowState();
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
