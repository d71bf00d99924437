// The window's sound around a pause, on SDL's disk driver (which writes what the
// device plays to a file): what the device had not yet played fades out over a
// few milliseconds and is held; going on, it fades in again where it stopped and
// the music goes on from there. Every sample the kit rendered is played once, in
// order: no gap, no repeat; only the fades' gains differ.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "host/sdl/sdl_audio.h"
#include "pc/host.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFadeFrames = kRate * 5 / 1000;  // 5 ms
constexpr int kFirst = 10000;                  // the ramp's first value: no rendered sample is silence

// Frames of the ramp, both channels the frame's number.
std::vector<int16_t> Ramp(int from, int count) {
  std::vector<int16_t> pcm;
  for (int i = 0; i < count; ++i) pcm.insert(pcm.end(), 2, static_cast<int16_t>(kFirst + (from + i) % 20000));
  return pcm;
}

TEST(PauseSound, FadesOutAndInWithEverySamplePlayedOnce) {
  test::DataDir dir;
  const std::string file = dir.File("played.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  pc::Host() = pc::HostHooks{};
  StartSdlAudio(100, &pc::Host().sound);
  pc::HostHooks& host = pc::Host();
  const std::vector<std::string> outputs = host.sound.outputs();
  if (outputs.empty()) {
    EndSdlAudio();
    GTEST_SKIP() << "SDL has no disk audio driver";
  }
  ASSERT_TRUE(host.sound.open(0, pc::AudioFormat{kRate, 2, 16}));
  // The device takes nothing while locked: what it has not played is what was queued.
  const SDL_AudioDeviceID device = 2;  // the first output device SDL opens
  SDL_LockAudioDevice(device);
  // As much as the queue holds in the steady state (the lead less the device's buffer).
  const int queued_frames = static_cast<int>((host.sound.lead() - 10000000) * kRate / 1000000000);
  const int before = queued_frames, after = 3 * kRate / 10;
  std::vector<int16_t> first = Ramp(0, before);
  host.sound.write(first.data(), first.size() * 2);
  HoldSdlAudio();
  ResumeSdlAudio();
  SDL_UnlockAudioDevice(device);
  // Then the music goes on in 10 ms writes, as the kit makes them while machine
  // time runs, each once the queue has room for it (the device plays silence
  // whenever it runs dry, which is left out below).
  constexpr int kChunk = kRate / 100;
  for (int at = before; at < before + after; at += kChunk) {
    for (int i = 0; i < 5000 && SDL_GetQueuedAudioSize(device) > static_cast<Uint32>((queued_frames - kChunk) * 4); ++i) {
      SDL_Delay(1);
    }
    std::vector<int16_t> chunk = Ramp(at, std::min(kChunk, before + after - at));
    host.sound.write(chunk.data(), chunk.size() * 2);
  }
  for (int i = 0; i < 5000 && SDL_GetQueuedAudioSize(device) > 0; ++i) SDL_Delay(1);
  EXPECT_EQ(SDL_GetQueuedAudioSize(device), 0u);
  host.sound.close();
  EndSdlAudio();
  unsetenv("SDL_AUDIODRIVER");

  // What the device played, silence left out.
  const std::string bytes = test::ReadFile(file);
  std::vector<int16_t> played;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    int16_t l, r;
    std::memcpy(&l, bytes.data() + i, 2);
    std::memcpy(&r, bytes.data() + i + 2, 2);
    EXPECT_EQ(l, r);
    if (l != 0) played.push_back(l);
  }
  const std::vector<int16_t> rendered = [&] {
    std::vector<int16_t> all = Ramp(0, before + after), mono;
    for (size_t i = 0; i < all.size(); i += 2) mono.push_back(all[i]);
    return mono;
  }();
  ASSERT_EQ(played.size(), rendered.size()) << "a gap or a repeat";
  // The first few ms fade out to the pause, the next fade in after it; the rest is the kit's.
  for (size_t i = 0; i < played.size(); ++i) {
    if (i < 2 * kFadeFrames) {
      const double gain = static_cast<double>(played[i]) / rendered[i];
      const double expected = i < kFadeFrames ? 1 - (i + 0.5) / kFadeFrames : (i - kFadeFrames + 0.5) / kFadeFrames;
      ASSERT_NEAR(gain, expected, 0.01) << "sample " << i;
    } else {
      ASSERT_EQ(played[i], rendered[i]) << "sample " << i;
    }
  }
}

}  // namespace
