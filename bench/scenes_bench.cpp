// One frame's drawing of the plane, mirror and zoom scenes, without the waits:
// what each costs the host per display frame of the show.
#include <benchmark/benchmark.h>

#include "control/demo_state.h"
#include "control/startup.h"
#include "pc/machine.h"
#include "scenes/mirror.h"
#include "scenes/plane.h"
#include "scenes/zoom.h"

namespace {

// A switched-on machine with the four blocks and the tables, as start-up leaves them.
void SwitchOn() {
  pc::PowerOn(pc::MachineConfig{});
  ResetShowState();
  AllocateBlocks();
  BuildTables();
}

void BM_PlaneMapQuadTexture(benchmark::State& state) {
  SwitchOn();
  plane.PlaneCorners = {PlanePoint{-20, -12, 0}, PlanePoint{20, -12, 0}, PlanePoint{-20, 12, 0}, PlanePoint{20, 12, 0}};
  plane.PlaneDistance = 100;
  plane.PlaneAngles = AngleTriple{30, 45, 60};
  ProjectPlaneCorners();
  for (auto _ : state) {
    MapQuadTexture(demo.WorkBufferA, kPlaneTextureStride, plane.PlaneScreenCorners);
    benchmark::DoNotOptimize(demo.ScreenBuffer[100]);
  }
}
BENCHMARK(BM_PlaneMapQuadTexture);

void BM_MirrorXorBand(benchmark::State& state) {
  SwitchOn();
  mirror.SymmetricPicture = demo.FontBuffer;  // any block: only the speed is measured
  mirror.ScrollX = 150;
  mirror.ScrollY = -20;
  for (auto _ : state) DrawXorBand();
}
BENCHMARK(BM_MirrorXorBand);

void BM_ZoomFrame(benchmark::State& state) {
  SwitchOn();
  BuildSquarePaths();
  for (auto _ : state) {
    DrawZoomFrame();
    zoom.ZoomTime = static_cast<uint16_t>((zoom.ZoomTime + 1) % 256);
  }
}
BENCHMARK(BM_ZoomFrame);

}  // namespace
