// Any bytes of any length as moltra.dat, through the whole show headless in
// machine time with the generated module. Every input must end the run with 0
// (the show ran), 100 (the file is short) or 13 (the font breaks its limits),
// within the show's machine time, with everything put back.
#include <cstddef>
#include <cstdint>

#include "control/program.h"
#include "data/chunks.h"
#include "fuzz_bench.h"
#include "gfx/font.h"

using namespace show;

namespace {

// The show lasts 173.6 s of machine time whatever the data file holds.
constexpr double kShowLimitSeconds = 180;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder("vexa.s3m");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(kDataFileName, data, size);
  fuzz::PowerOnFresh(kShowLimitSeconds);
  fuzz::RunAndCheck(ProgramEntry, {0, kShortReadError, kInvalidDataError});
  return 0;
}
