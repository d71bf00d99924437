// The sound output through SDL: the kit's samples queued to an audio device from
// the main thread, the queue kept short, and the lead that makes the music's
// status that of what is heard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/host.h"

// Starts SDL's audio and fills the sound section's output hooks. Without an audio device
// (or with SDL's "dummy" driver) the host offers no outputs: the kit then
// detects "No Sound".
void StartSdlAudio(int volume_percent, pc::SoundHooks* sound);
void EndSdlAudio();
// Silences what is heard, or gives it back; true when it is now silent. Only the
// device's copy of the samples changes: a recording keeps the show's level.
bool ToggleMute();

// The player's pause: what is queued fades out over a few milliseconds and the
// rest is held; going on queues it again, fading in, where it stopped. Only the
// device's output fades: the samples are the kit's, none left out, none twice.
void HoldSdlAudio();
void ResumeSdlAudio();
// A seek: what is queued fades out and is dropped; the samples after the seek's
// landing fade in.
void QuietSdlAudio();
void RestartSdlAudio();

// Gain 0..1 over the samples, interleaved frames of the given format, from
// `from` to `to` across the block (a fade), in place.
void FadeSamples(uint8_t* bytes, size_t size, int bits, int channels, float from, float to);

// Fits samples about to be queued to the queue's length. The queue should hold
// target after the write; more than high means the device fell behind what the
// pictures show (a stall it played through late), less than low that it ran ahead
// (machine time stood still, or the queue ran dry). Either would last for the
// rest of the run, so drop bytes are left out at the start of the samples, or
// silence bytes of silence queued before them, to bring the queue to target.
// Whole sample frames of frame_bytes.
struct AudioFit {
  size_t drop = 0;
  size_t silence = 0;
};
AudioFit FitAudioQueue(size_t queued, size_t incoming, size_t low, size_t target, size_t high, size_t frame_bytes);
