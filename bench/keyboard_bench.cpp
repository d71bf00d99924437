// A long script of keys: scheduling 100,000 keys (200,000 scan codes, given in the
// reverse of their order) and delivering them all through the keyboard controller.
#include <benchmark/benchmark.h>

#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/machine_time.h"

namespace {

void Acknowledge() { pc::BiosKeyboardHandler(); }

void BM_ScriptedKeys(benchmark::State& state) {
  constexpr int kKeys = 100000;
  for (auto _ : state) {
    pc::PowerOn(pc::MachineConfig{});
    pc::DosSetVector(9, Acknowledge);
    for (int i = kKeys - 1; i >= 0; --i) pc::KeyboardScheduleKey(i * 1000000LL, 500000, 0x1E);
    while (pc::Now() < kKeys * 1000000LL) pc::Idle();
  }
}
BENCHMARK(BM_ScriptedKeys)->Unit(benchmark::kMillisecond);

}  // namespace
