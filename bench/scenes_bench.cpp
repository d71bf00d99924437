// The scenes' per-frame work and the height map build, on a switched-on machine
// with the show's blocks, timed without the frame pacing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/show_state.h"
#include "control/startup.h"
#include "data/chunks.h"
#include "gfx/screen.h"
#include "pc/dos_memory.h"
#include "pc/machine.h"
#include "scenes/height_map.h"
#include "scenes/mirror.h"
#include "scenes/plane.h"
#include "scenes/voxel.h"
#include "scenes/warp.h"
#include "scenes/zoom.h"

using namespace show;

namespace {

void SwitchOn() {
  pc::PowerOn(pc::MachineConfig{});
  show::show_state = show::ShowState{};
  AllocateBlocks();
  BuildTables();
  SetGraphicsMode();
}

void BM_BuildHeightMap(benchmark::State& state) {
  SwitchOn();
  for (auto _ : state) {
    BuildHeightMap();
    benchmark::DoNotOptimize(demo.WorkBufferA[12345]);
  }
}
BENCHMARK(BM_BuildHeightMap)->Unit(benchmark::kMicrosecond);

// Camera height 2 (the end of the descent): the most terrain on the strip.
void BM_RenderLandscape(benchmark::State& state) {
  SwitchOn();
  BuildHeightMap();
  voxel.CameraHeight = 2;
  int16_t z = 99;
  for (auto _ : state) {
    RenderLandscape(120, z);
    z = static_cast<int16_t>(z + 5);
  }
}
BENCHMARK(BM_RenderLandscape)->Unit(benchmark::kMicrosecond);

// The bend and the lookup with the data file's tables and picture.
void BM_WarpFrame(benchmark::State& state) {
  SwitchOn();
  if (chdir(MOLTRA_DATA_DIR) != 0) {
    state.SkipWithError("no data folder");
    return;
  }
  warp.WarpTableHigh = pc::SegmentBlock(pc::DosAllocate(4096));
  LoadChunk(kWarpTableHigh, warp.WarpTableHigh);
  LoadChunk(kWarpTableLow, demo.ScreenBuffer);
  LoadChunk(kWarpPicture, demo.WorkBufferA);
  for (auto _ : state) {
    BendTexture();
    warp.WarpPhase = static_cast<uint8_t>(warp.WarpPhase + 6);
    LookUpFrame();
    warp.TextureShift = static_cast<uint16_t>(warp.TextureShift + 1024);
  }
}
BENCHMARK(BM_WarpFrame)->Unit(benchmark::kMicrosecond);

// The plane turned and tilted: the texture mapping rewrites the whole frame.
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
BENCHMARK(BM_PlaneMapQuadTexture)->Unit(benchmark::kMicrosecond);

// The mirror's 121-row XOR band straight into video memory.
void BM_MirrorXorBand(benchmark::State& state) {
  SwitchOn();
  mirror.SymmetricPicture = demo.FontBuffer;  // any block: only the speed is measured
  mirror.ScrollX = 150;
  mirror.ScrollY = -20;
  for (auto _ : state) DrawXorBand();
}
BENCHMARK(BM_MirrorXorBand)->Unit(benchmark::kMicrosecond);

// The zoom's four squares, the window copy and the 4/3 blow-up.
void BM_ZoomFrame(benchmark::State& state) {
  SwitchOn();
  BuildSquarePaths();
  for (auto _ : state) {
    DrawZoomFrame();
    zoom.ZoomTime = static_cast<uint16_t>((zoom.ZoomTime + 1) % 256);
  }
}
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
