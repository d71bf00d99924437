// Any bytes as vexa.s3m: start-up loads it with PlayerLoadModule and starts it,
// then the music plays for a while in machine time as the show's clock polls it,
// and the run ends through the exit handler. Every input must end with 0 (it
// played) or 1 (the kit's error stop), with everything put back. Most mutations
// change the module as its loader parses it (fuzz/s3m_mutator.h).
#include <cstddef>
#include <cstdint>

#include "base/demo_state.h"
#include "base/exit.h"
#include "control/startup.h"
#include "fuzz_bench.h"
#include "kit/player.h"
#include "pc/machine_time.h"
#include "s3m_mutator.h"

using namespace show;

namespace {

constexpr pc::MachineNs kPlayNs = 4000000000;  // 4 s of music
constexpr double kLimitSeconds = 5;

void PlayAWhile() {
  StartUp();
  kit::PlayerStatus* status = nullptr;
  while (pc::Now() < kPlayNs) {
    kit::PlayerGetStatus(demo.ActivePlayer, &status);
    pc::Idle();
  }
  EndRun(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder("moltra.dat");
  return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Three turns in four change the module's parsed fields; the fourth, and any input
// too short for an S3M header, libFuzzer's byte mutations.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  if (seed % 4 != 0) {
    if (const size_t mutated = fuzz::MutateS3m(data, size, max_size, seed)) return mutated;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("vexa.s3m", data, size);
  fuzz::PowerOnFresh(kLimitSeconds);
  fuzz::RunAndCheck(PlayAWhile, {0, 1});
  return 0;
}
