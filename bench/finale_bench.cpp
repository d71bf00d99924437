// The finale's per-frame work: the in-place blur of the 100-row band, the bulk of every frame,
// and a full table of 2000 particles stepped and plotted.
#include <benchmark/benchmark.h>

#include "base/blocks.h"
#include "base/demo_state.h"
#include "control/show_state.h"
#include "control/startup.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "scenes/finale.h"

using namespace show;

namespace {

void PrepareFinale() {
  pc::PowerOn({});
  show::show_state = show::ShowState{};
  AllocateBlocks();
  BuildTables();
  BuildFinaleTables();
  for (int p = 0; p < 64000; ++p) demo.ScreenBuffer[static_cast<uint16_t>(p)] = static_cast<uint8_t>(p * 7);
}

void BM_BlurBand(benchmark::State& state) {
  PrepareFinale();
  for (auto _ : state) {
    BlurBand();
    benchmark::DoNotOptimize(demo.ScreenBuffer[100 * 320]);
  }
}
BENCHMARK(BM_BlurBand);

void BM_MoveTwoThousandParticles(benchmark::State& state) {
  PrepareFinale();
  finale.ParticleCount = kMaxParticles;
  for (int n = 1; n <= kMaxParticles; ++n) {
    finale.Particles.OriginX[n] = static_cast<int16_t>(n % 320 - 160);
    finale.Particles.OriginY[n] = static_cast<int16_t>(n % 100 - 50);
    finale.Particles.Direction[n] = static_cast<int16_t>(pc::Random(360));
    finale.Particles.Radius[n] = static_cast<int16_t>(1 + n % 30);
  }
  for (auto _ : state) MoveParticles();
}
BENCHMARK(BM_MoveTwoThousandParticles);

}  // namespace
