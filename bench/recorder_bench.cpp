// The recorder's work for one display frame, stage by stage, at each container's default size: making
// the encoder's picture from the scan-out, and making and encoding it. The stages
// run on threads of their own while recording, so the slower one sets the pace.
//
// The pictures move like a scene: a new one every fourth display frame (a scene
// draws on timer ticks, 18.2 a second), a 256-colour pattern scrolling across.
#include <fcntl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "host/recorder/audio_track.h"
#include "host/recorder/container.h"
#include "host/recorder/video_track.h"
#include "pc/vga.h"

namespace {

using recorder::Container;

constexpr int kPictures = 16;
constexpr int kDisplayFramesPerPicture = 4;

std::vector<std::vector<uint32_t>> ScenePictures() {
  std::array<uint32_t, 256> palette;
  for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((255 - i) << 8) | ((i * 3) & 255);
  std::vector<std::vector<uint32_t>> pictures(kPictures, std::vector<uint32_t>(pc::kScanWidth * pc::kScanLines));
  for (int k = 0; k < kPictures; ++k) {
    for (int line = 0; line < pc::kScanLines; ++line) {
      int y = line / 2;
      for (int x = 0; x < pc::kScanWidth; ++x) {
        pictures[k][line * pc::kScanWidth + x] = palette[((x + 3 * k) ^ (y * 2 - k)) & 255];
      }
    }
  }
  return pictures;
}

std::string BenchFile(Container container) {
  return "/tmp/moltra-bench-" + std::to_string(getpid()) + (container == Container::kMp4 ? ".mp4" : ".mkv");
}

// The video track of a recording to a scratch file, open for writing when
// `to_file`; the file is removed at the end.
struct VideoBench {
  Container container;
  std::string path;
  recorder::Output out;
  recorder::VideoTrack video;
  std::string error;
  bool ok;
  const std::vector<std::vector<uint32_t>> pictures = ScenePictures();
  int64_t retrace = 0;

  int fd = -1;

  VideoBench(Container c, bool to_file) : container(c), path(BenchFile(c)) {
    if (to_file) fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = recorder::CreateOutput(c, path, &out, &error) &&
         recorder::OpenVideoTrack(&out, c, recorder::kRetraceRate, DefaultVideoSize(c), &video, &error) &&
         (!to_file || recorder::OpenOutput(c, fd, path, &out, &error));
  }
  ~VideoBench() {
    if (out.format && out.format->pb) {
      recorder::FinishVideo(&out, &video, &error);
      recorder::CloseOutput(&out, &error);
    }
    out.format.reset();
    if (fd >= 0) close(fd);
    unlink(path.c_str());
  }
  // The next display frame's picture.
  bool Make(recorder::Picture* picture) {
    const auto& scan = pictures[(retrace++ / kDisplayFramesPerPicture) % kPictures];
    return recorder::MakePicture(&video, retrace - 1, scan.data(), picture, &error);
  }
};

void BM_MakePicture(benchmark::State& state) {
  VideoBench bench(static_cast<Container>(state.range(0)), false);
  if (!bench.ok) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  for (auto _ : state) {
    recorder::Picture picture;
    bench.Make(&picture);
    benchmark::DoNotOptimize(picture.frame);
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakePicture)->Arg(static_cast<int>(Container::kMp4))->Arg(static_cast<int>(Container::kMkv))->Unit(benchmark::kMicrosecond);

// Encoding includes the encoder's own threads.
void BM_MakeAndEncodePicture(benchmark::State& state) {
  VideoBench bench(static_cast<Container>(state.range(0)), true);
  if (!bench.ok) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  for (auto _ : state) {
    recorder::Picture picture;
    if (!bench.Make(&picture) || !recorder::EncodePicture(&bench.out, &bench.video, picture, &bench.error)) {
      state.SkipWithError(bench.error.c_str());
      break;
    }
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MakeAndEncodePicture)
    ->Arg(static_cast<int>(Container::kMp4))
    ->Arg(static_cast<int>(Container::kMkv))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One second of the kit's 44.1 kHz 16-bit stereo, converted and encoded.
void BM_EncodeAudioSecond(benchmark::State& state) {
  const auto container = static_cast<Container>(state.range(0));
  const std::string path = BenchFile(container);
  recorder::Output out;
  recorder::AudioTrack audio;
  std::string error;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || !recorder::CreateOutput(container, path, &out, &error) ||
      !recorder::OpenAudioTrack(&out, container, &audio, &error) ||
      !recorder::OpenOutput(container, fd, path, &out, &error)) {
    if (fd >= 0) close(fd);
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<int16_t> second(2 * 44100);
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
  const pc::AudioFormat format{44100, 2, 16};
  pc::MachineNs t = 0;
  for (auto _ : state) {
    recorder::QueueAudio(&audio, second.data(), second.size() * 2, format, t, &error);
    t += 1000000000;
    recorder::SendAudio(&out, &audio, t, &error);
  }
  recorder::FinishAudio(&out, &audio, audio.queued, &error);
  recorder::CloseOutput(&out, &error);
  out.format.reset();
  close(fd);
  unlink(path.c_str());
}
BENCHMARK(BM_EncodeAudioSecond)->Arg(static_cast<int>(Container::kMp4))->Arg(static_cast<int>(Container::kMkv))->Unit(benchmark::kMillisecond);

}  // namespace
