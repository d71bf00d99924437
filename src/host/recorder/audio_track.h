// The audio stream: what the kit rendered, put where it sounded in machine time,
// silence where nothing played, converted to 44.1 kHz stereo and encoded, AAC
// for .mp4, FLAC for .mkv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/recorder/container.h"
#include "pc/host.h"

namespace recorder {

constexpr int kAudioRateHz = 44100;

struct AudioTrack {
  CodecContextPtr codec;
  AVStream* stream = nullptr;
  PacketPtr packet;
  ResamplerPtr resampler;             // the kit's format to the encoder's
  pc::AudioFormat resampler_input{0, 0, 0};
  AudioFifoPtr fifo;                  // converted, not yet encoded
  FramePtr frame;                     // the encoder's input
  FramePtr converted;                 // the resampler's output
  int64_t queued = 0;                 // samples from time 0 into the fifo (sent or waiting)
  int64_t sent = 0;                   // samples sent to the encoder
  int64_t first_sample = 0;           // the machine's sample (at 44.1 kHz) at the file's time 0
};

bool OpenAudioTrack(Output* out, Container container, AudioTrack* audio, std::string* error);

// Samples the kit rendered, the first of them sounding at machine time first_at;
// they wait until SendAudio.
bool QueueAudio(AudioTrack* audio, const void* samples, size_t bytes, const pc::AudioFormat& format,
                pc::MachineNs first_at, std::string* error);

// Encodes the whole encoder frames queued before machine time `now` (a host may
// render ahead of it); where nothing was rendered for a second, silence.
bool SendAudio(Output* out, AudioTrack* audio, pc::MachineNs now, std::string* error);

// Ends the stream after exactly `total` samples: silence to there, or cut there.
bool FinishAudio(Output* out, AudioTrack* audio, int64_t total, std::string* error);

}  // namespace recorder
