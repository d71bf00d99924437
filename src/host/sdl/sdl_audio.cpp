// The kit renders in machine time up to Now() + lead and reports the status of
// the sample at Now(). The device is opened with a short buffer and started at
// once; the first samples queued are those of the song's start, so from then on
// the sample at Now() is the one leaving the device while machine time follows
// the wall clock, and the queue holds the lead less what the device has taken.
#include "host/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "pc/host.h"

namespace {

constexpr int kBufferMs = 10;                   // the device's own buffer, about
constexpr pc::MachineNs kQueueAheadNs = 40000000;  // queued beyond the device buffer
constexpr pc::MachineNs kToleranceNs = 30000000;   // drift allowed before the queue is corrected
constexpr pc::MachineNs kFadeNs = 5000000;         // a pause's or a seek's fade in the device's output

struct AudioState {
  bool started = false;
  std::vector<std::string> outputs;
  bool default_only = false;  // the driver names no devices: open its default
  SDL_AudioDeviceID device = 0;
  int bytes_per_second = 0;
  int frame_bytes = 0;
  pc::MachineNs buffer_ns = 0;
  uint8_t silence_byte = 0;  // 0x80 for unsigned 8-bit samples
  SDL_AudioFormat sdl_format = AUDIO_S16SYS;
  int volume = SDL_MIX_MAXVOLUME;  // SDL's scale: 0..128
  bool muted = false;
  std::vector<uint8_t> scaled;
  int bits = 16, channels = 2;
  std::vector<uint8_t> silence;
  // The last bytes queued (as much as the queue can hold), so that what the
  // device has not yet taken can be faded and held.
  std::vector<uint8_t> tail;
  std::vector<uint8_t> held;     // taken out of the queue by a pause
  size_t fade_in_left = 0;       // bytes still to fade in, after a seek
  size_t fade_in_total = 0;
};
AudioState audio;

size_t BytesFor(pc::MachineNs ns) {
  return static_cast<size_t>(static_cast<int64_t>(audio.bytes_per_second) * ns / 1000000000);
}

pc::MachineNs Lead() { return audio.buffer_ns + kQueueAheadNs; }

// The host's outputs by name, its default first (the kit's detection takes the
// first).
std::vector<std::string> ListOutputs() {
  std::vector<std::string> names;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::strcmp(driver, "dummy") == 0) return names;  // discards the sound: no output
  int count = SDL_GetNumAudioDevices(0);
  if (count < 0) {
    audio.default_only = true;
    names.emplace_back("Default output");
    return names;
  }
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  }
  char* default_name = nullptr;
  SDL_AudioSpec spec;
  if (SDL_GetDefaultAudioInfo(&default_name, &spec, 0) == 0 && default_name) {
    auto it = std::find(names.begin(), names.end(), std::string(default_name));
    if (it != names.end()) std::rotate(names.begin(), it, it + 1);
    SDL_free(default_name);
  }
  return names;
}

// A power of two of sample frames lasting about kBufferMs.
Uint16 BufferFrames(int rate_hz) {
  int frames = 64;
  while (frames * 2 * 1000 <= rate_hz * kBufferMs * 3 / 2) frames *= 2;
  return static_cast<Uint16>(frames);
}

bool Open(int output, const pc::AudioFormat& format) {
  if (output < 0 || output >= static_cast<int>(audio.outputs.size())) return false;
  SDL_AudioSpec want{};
  want.freq = format.rate_hz;
  want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  audio.sdl_format = want.format;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = BufferFrames(format.rate_hz);
  SDL_AudioSpec have{};
  const char* name = audio.default_only ? nullptr : audio.outputs[output].c_str();
  // SDL converts when the device wants another format: the queue stays in ours.
  audio.device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (audio.device == 0) {
    std::cerr << "moltra: sound output '" << audio.outputs[output] << "': " << SDL_GetError() << '\n';
    return false;
  }
  audio.frame_bytes = format.channels * format.bits / 8;
  audio.bits = format.bits;
  audio.channels = format.channels;
  audio.silence_byte = format.bits == 8 ? 0x80 : 0;
  audio.bytes_per_second = format.rate_hz * audio.frame_bytes;
  audio.buffer_ns = static_cast<pc::MachineNs>(have.samples) * 1000000000 / have.freq;
  SDL_PauseAudioDevice(audio.device, 0);
  return true;
}

// The samples at the volume heard: mixed onto silence at SDL's level.
const void* AtVolume(const void* samples, size_t bytes) {
  const int volume = audio.muted ? 0 : audio.volume;
  if (volume == SDL_MIX_MAXVOLUME) return samples;
  audio.scaled.assign(bytes, audio.silence_byte);
  SDL_MixAudioFormat(audio.scaled.data(), static_cast<const Uint8*>(samples), audio.sdl_format,
                     static_cast<Uint32>(bytes), volume);
  return audio.scaled.data();
}

size_t FadeBytes() {
  size_t b = BytesFor(kFadeNs);
  return b - b % static_cast<size_t>(audio.frame_bytes);
}

void Queue(const uint8_t* bytes, size_t size) {
  if (size == 0) return;
  SDL_QueueAudio(audio.device, bytes, static_cast<Uint32>(size));
  const size_t keep = BytesFor(Lead() + 2 * kToleranceNs);
  audio.tail.insert(audio.tail.end(), bytes, bytes + size);
  if (audio.tail.size() > keep) audio.tail.erase(audio.tail.begin(), audio.tail.end() - static_cast<ptrdiff_t>(keep));
}

void QueueSilence(size_t size) {
  audio.silence.assign(size, audio.silence_byte);
  Queue(audio.silence.data(), size);
}

// Takes what the device has not yet played out of the queue, queues its first
// few milliseconds fading out, and returns the rest.
std::vector<uint8_t> FadeOutQueue() {
  std::vector<uint8_t> rest;
  if (audio.device == 0) return rest;
  size_t unplayed = std::min<size_t>(SDL_GetQueuedAudioSize(audio.device), audio.tail.size());
  unplayed -= unplayed % static_cast<size_t>(audio.frame_bytes);
  SDL_ClearQueuedAudio(audio.device);
  std::vector<uint8_t> left(audio.tail.end() - static_cast<ptrdiff_t>(unplayed), audio.tail.end());
  audio.tail.clear();
  const size_t fade = std::min(FadeBytes(), left.size());
  FadeSamples(left.data(), fade, audio.bits, audio.channels, 1.0f, 0.0f);
  Queue(left.data(), fade);
  rest.assign(left.begin() + static_cast<ptrdiff_t>(fade), left.end());
  return rest;
}

void Write(const void* heard, size_t bytes) {
  if (audio.device == 0) return;
  const void* samples = AtVolume(heard, bytes);
  // The queue should hold the lead less the device's buffer, which the device
  // has taken already.
  const pc::MachineNs target = Lead() - audio.buffer_ns;
  const AudioFit fit = FitAudioQueue(SDL_GetQueuedAudioSize(audio.device), bytes, BytesFor(target - kToleranceNs),
                                     BytesFor(target), BytesFor(Lead() + kToleranceNs),
                                     static_cast<size_t>(audio.frame_bytes));
  if (fit.silence > 0) QueueSilence(fit.silence);
  if (fit.drop >= bytes) return;
  const uint8_t* begin = static_cast<const uint8_t*>(samples) + fit.drop;
  const size_t size = bytes - fit.drop;
  if (audio.fade_in_left == 0) {
    Queue(begin, size);
    return;
  }
  // After a seek: the first milliseconds fade in.
  std::vector<uint8_t> faded(begin, begin + size);
  const size_t n = std::min(size, audio.fade_in_left);
  const size_t done = audio.fade_in_total - audio.fade_in_left;
  FadeSamples(faded.data(), n, audio.bits, audio.channels, static_cast<float>(done) / audio.fade_in_total,
              static_cast<float>(done + n) / audio.fade_in_total);
  audio.fade_in_left -= n;
  Queue(faded.data(), faded.size());
}

void Close() {
  if (audio.device) SDL_CloseAudioDevice(audio.device);
  audio.device = 0;
}

}  // namespace

void FadeSamples(uint8_t* bytes, size_t size, int bits, int channels, float from, float to) {
  const size_t frame_bytes = static_cast<size_t>(channels * bits / 8);
  const size_t frames = size / frame_bytes;
  for (size_t f = 0; f < frames; ++f) {
    const float gain = from + (to - from) * (static_cast<float>(f) + 0.5f) / static_cast<float>(frames);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        uint8_t& v = bytes[f * frame_bytes + c];
        v = static_cast<uint8_t>(128 + static_cast<int>((v - 128) * gain));
      } else {
        int16_t v;
        std::memcpy(&v, bytes + f * frame_bytes + 2 * c, 2);
        v = static_cast<int16_t>(v * gain);
        std::memcpy(bytes + f * frame_bytes + 2 * c, &v, 2);
      }
    }
  }
}

void HoldSdlAudio() { audio.held = FadeOutQueue(); }

void ResumeSdlAudio() {
  if (audio.device == 0) return;
  // The fade-out's length of silence first keeps the sound where the pictures are.
  QueueSilence(FadeBytes());
  if (audio.held.empty()) {
    RestartSdlAudio();
    return;
  }
  FadeSamples(audio.held.data(), std::min(FadeBytes(), audio.held.size()), audio.bits, audio.channels, 0.0f, 1.0f);
  Queue(audio.held.data(), audio.held.size());
  audio.held.clear();
}

void QuietSdlAudio() {
  FadeOutQueue();
  audio.held.clear();
}

void RestartSdlAudio() {
  if (audio.device == 0) return;
  audio.fade_in_total = audio.fade_in_left = FadeBytes();
}

AudioFit FitAudioQueue(size_t queued, size_t incoming, size_t low, size_t target, size_t high, size_t frame_bytes) {
  AudioFit fit;
  const size_t after = queued + incoming;
  if (after > high) fit.drop = std::min(incoming, after - std::min(after, target));
  if (after < low) fit.silence = target - after;
  if (frame_bytes > 1) {
    fit.drop -= fit.drop % frame_bytes;
    fit.silence -= fit.silence % frame_bytes;
  }
  return fit;
}

bool ToggleMute() {
  audio.muted = !audio.muted;
  return audio.muted;
}

void StartSdlAudio(int volume_percent, pc::SoundHooks* sound) {
  pc::SoundHooks& host = *sound;
  audio.volume = (volume_percent * SDL_MIX_MAXVOLUME + 50) / 100;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio.started = true;
    audio.outputs = ListOutputs();
  }
  host.outputs = [] { return audio.outputs; };
  host.open = Open;
  host.write = Write;
  host.close = Close;
  host.lead = Lead;
}

void EndSdlAudio() {
  Close();
  if (audio.started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio = AudioState{};
}
