// The whole show ten times in a row in one process, as a long session would put
// it through its paces: each run ends with 0 after every scene, and what the
// process holds (live heap, open files, DOS blocks) is the same after the tenth
// run as after the first. In the sanitize build this is the long run under ASan
// and UBSan, its heap counted by ASan's allocator.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "control/program.h"
#include "harness.h"
#include "pc/dos_memory.h"

using namespace show;

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// ASan counts the bytes asked for: the same to the byte.
constexpr size_t kHeapSlack = 0;
#else
// glibc counts the freed chunks in its per-thread caches as in use: some KB of noise. A
// block of the machine (64 KiB) or a module (hundreds of KB) left behind would still show.
constexpr size_t kHeapSlack = 16384;
#endif

size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

int OpenFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

struct Footprint {
  size_t heap;
  int files;
};

TEST(LongRun, TenShowsInARowKeepMemoryFlat) {
  test::DataDir data;
  ASSERT_EQ(chdir(data.path.c_str()), 0);
  std::vector<Footprint> after;
  after.reserve(10);  // its own growth would count
  for (int run = 0; run < 10; ++run) {
    {
      test::Bench bench(pc::MachineConfig{.time_of_day_s = 12 * 3600, .random_seed = static_cast<uint32_t>(run)});
      ASSERT_EQ(bench.Run(ProgramEntry), 0) << "run " << run;
      int scenes = 0;
      for (const std::string& line : bench.trace) scenes += line.find("\"phase\":\"begin\"") != std::string::npos;
      EXPECT_EQ(scenes, 9) << "run " << run;
      EXPECT_EQ(pc::DosBlocksInUse(), 0) << "run " << run;
    }
    after.push_back({LiveHeapBytes(), OpenFiles()});
  }
  ASSERT_EQ(chdir("/"), 0);
  for (int run = 1; run < 10; ++run) {
    EXPECT_EQ(after[run].files, after[0].files) << "run " << run;
    EXPECT_LE(after[run].heap, after[0].heap + kHeapSlack) << "run " << run;
  }
}

}  // namespace
