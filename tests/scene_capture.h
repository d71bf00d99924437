// For scene tests on the bench: the data files in the current folder, and every frame the show
// presents recorded as it reached video memory, with its machine time and BIOS tick.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "harness.h"
#include "pc/bios_timer.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace test {

struct Presented {
  pc::MachineNs t = 0;
  uint32_t tick = 0;
  int syncs_before = 0;        // SyncFrames since recording began
  std::vector<uint8_t> frame;  // 64000 bytes of video memory

  int Lit() const {
    int n = 0;
    for (uint8_t v : frame) n += v != 0;
    return n;
  }
};

// Records presents into `presents` and counts SyncFrames while the bench keeps its trace.
// on_sync, when set, runs at every SyncFrame (after the music clock was read).
struct PresentRecorder {
  std::vector<Presented> presents;
  int syncs = 0;
  std::function<void()> on_sync;

  explicit PresentRecorder(Bench& bench) {
    pc::Host().trace.line = [this, &bench](std::string_view json) {
      bench.trace.emplace_back(json);
      if (json.find("\"event\":\"present\"") != std::string_view::npos) {
        const auto& memory = pc::Vga().memory;
        presents.push_back(
            {pc::Now(), pc::BiosTickCount(), syncs, std::vector<uint8_t>(memory.begin(), memory.begin() + 64000)});
      } else if (json.find("\"event\":\"sync\"") != std::string_view::npos) {
        ++syncs;
        if (on_sync) on_sync();
      }
    };
  }
};

// The generated data files, and the current folder moved to them for the test's length.
struct InDataDir {
  DataDir data;
  InDataDir() { EXPECT_EQ(chdir(data.path.c_str()), 0); }
  ~InDataDir() { EXPECT_EQ(chdir("/"), 0); }
};

}  // namespace test
