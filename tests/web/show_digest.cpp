// The whole show headless in machine time, reduced to a few hashes: every display
// frame the VGA scans out, every sample the kit renders, and the trace. Built both
// natively and for WebAssembly (run by Node), so the two builds of the same machine
// can be compared: same trace, same pictures, same sound.
//
//   show_digest --seed N --time-of-day HH:MM:SS [--trace FILE]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "control/program.h"
#include "control/show_state.h"
#include "host/core/options.h"
#include "host/core/show_clock.h"
#include "pc/dos_exit.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// FNV-1a over 64-bit words: a whole show is some 6 GB of scanned-out pixels.
struct Hash {
  uint64_t value = 0xcbf29ce484222325ull;
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      value = (value ^ word) * 0x100000001b3ull;
    }
    for (; i < bytes; ++i) value = (value ^ p[i]) * 0x100000001b3ull;
  }
};

struct Digest {
  Hash frames, audio, trace;
  int64_t frame_count = 0, audio_bytes = 0;
  std::vector<uint32_t> frame = std::vector<uint32_t>(pc::kScanWidth * pc::kScanLines);
  FILE* trace_file = nullptr;
};
Digest digest;

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error) || !options.seed || !options.time_of_day_s) {
    std::cerr << "show_digest: " << (error.empty() ? "needs --seed and --time-of-day" : error) << '\n';
    return 64;
  }
  if (!options.trace_path.empty() && !(digest.trace_file = std::fopen(options.trace_path.c_str(), "w"))) {
    std::cerr << "show_digest: cannot write " << options.trace_path << '\n';
    return 1;
  }
  pc::MachineConfig config;
  config.time_of_day_s = *options.time_of_day_s;
  config.random_seed = options.seed;
  pc::PowerOn(config);
  show::show_state = show::ShowState{};

  pc::HostHooks& host = pc::Host();
  host.display.frame = [] {
    pc::ScanOutFrame(digest.frame.data());
    digest.frames.Add(digest.frame.data(), digest.frame.size() * sizeof(uint32_t));
    ++digest.frame_count;
  };
  host.sound.rendered = [](const void* samples, size_t bytes, const pc::AudioFormat&, pc::MachineNs) {
    digest.audio.Add(samples, bytes);
    digest.audio_bytes += static_cast<int64_t>(bytes);
  };
  // The trace as the program writes it, with show time once the show has begun.
  ResetShowClock();
  host.display.video_mode = NoteVideoMode;
  host.trace.line = [](std::string_view raw) {
    const std::string json = WithShowTime(raw);
    digest.trace.Add(json.data(), json.size());
    digest.trace.Add("\n", 1);
    if (digest.trace_file) {
      std::fwrite(json.data(), 1, json.size(), digest.trace_file);
      std::fputc('\n', digest.trace_file);
    }
  };
  const int exit_code = pc::RunProgram(show::ProgramEntry);
  if (digest.trace_file) std::fclose(digest.trace_file);
  std::printf("exit %d frames %lld %016llx audio_bytes %lld %016llx trace %016llx\n", exit_code,
              static_cast<long long>(digest.frame_count), static_cast<unsigned long long>(digest.frames.value),
              static_cast<long long>(digest.audio_bytes), static_cast<unsigned long long>(digest.audio.value),
              static_cast<unsigned long long>(digest.trace.value));
  return exit_code;
}
