#include "host/recorder/audio_track.h"

#include <algorithm>

#include "host/recorder/timeline.h"

namespace recorder {
namespace {

constexpr int kAacBitRate = 192000;
// Samples the kit's time and the stream's may differ by before a gap is filled:
// event times are whole nanoseconds, rounded up.
constexpr int64_t kSyncSlack = 1;
// With no samples for this long the stream goes on with silence, so the muxer,
// which waits for every stream, is not left holding the video.
constexpr pc::MachineNs kQuietNs = 1000000000;

bool Fail(std::string* error, const std::string& what, int code) {
  *error = what + ": " + ErrorText(code);
  return false;
}

bool SetUpFrame(AudioTrack* audio, FramePtr* frame, int samples, std::string* error) {
  frame->reset(av_frame_alloc());
  if (!*frame) return Fail(error, "an audio frame", AVERROR(ENOMEM));
  AVCodecContext* c = audio->codec.get();
  (*frame)->format = c->sample_fmt;
  (*frame)->sample_rate = c->sample_rate;
  (*frame)->nb_samples = samples;
  int r = av_channel_layout_copy(&(*frame)->ch_layout, &c->ch_layout);
  if (r >= 0) r = av_frame_get_buffer(frame->get(), 0);
  if (r < 0) return Fail(error, "an audio frame", r);
  return true;
}

// Sends the samples of the fifo below stream sample `limit`: whole encoder frames,
// and with `last` the part frame at the end too.
bool SendQueued(Output* out, AudioTrack* audio, int64_t limit, bool last, std::string* error) {
  AVFrame* f = audio->frame.get();
  const int frame_size = audio->codec->frame_size;
  for (;;) {
    int64_t n = std::min<int64_t>({frame_size, av_audio_fifo_size(audio->fifo.get()), limit - audio->sent});
    if (n <= 0 || (n < frame_size && !last)) return true;
    int r = av_frame_make_writable(f);
    if (r < 0) return Fail(error, "an audio frame", r);
    f->nb_samples = av_audio_fifo_read(audio->fifo.get(), reinterpret_cast<void**>(f->data), static_cast<int>(n));
    f->pts = audio->sent;
    audio->sent += f->nb_samples;
    if (!Encode(out, audio->codec.get(), audio->stream, f, audio->packet.get(), error)) return false;
  }
}

bool QueueSilence(AudioTrack* audio, int64_t count, std::string* error) {
  AVFrame* f = audio->converted.get();
  while (count > 0) {
    int r = av_frame_make_writable(f);
    if (r < 0) return Fail(error, "an audio frame", r);
    int n = static_cast<int>(std::min<int64_t>(count, f->nb_samples));
    av_samples_set_silence(f->data, 0, n, f->ch_layout.nb_channels, static_cast<AVSampleFormat>(f->format));
    if (av_audio_fifo_write(audio->fifo.get(), reinterpret_cast<void**>(f->data), n) < n) {
      return Fail(error, "the audio queue", AVERROR(ENOMEM));
    }
    audio->queued += n;
    count -= n;
  }
  return true;
}

// Converts input samples (nullptr: what the resampler still holds) into the fifo.
bool Convert(AudioTrack* audio, const uint8_t* in, int in_count, std::string* error) {
  SwrContext* swr = audio->resampler.get();
  int capacity = swr_get_out_samples(swr, in_count);
  if (capacity > audio->converted->nb_samples) {
    if (!SetUpFrame(audio, &audio->converted, capacity, error)) return false;
  }
  AVFrame* f = audio->converted.get();
  int r = av_frame_make_writable(f);
  if (r < 0) return Fail(error, "an audio frame", r);
  const uint8_t* planes[1] = {in};
  int n = swr_convert(swr, f->data, f->nb_samples, in ? planes : nullptr, in_count);
  if (n < 0) return Fail(error, "the audio conversion", n);
  if (av_audio_fifo_write(audio->fifo.get(), reinterpret_cast<void**>(f->data), n) < n) {
    return Fail(error, "the audio queue", AVERROR(ENOMEM));
  }
  audio->queued += n;
  return true;
}

// Takes out what the resampler holds back for its filter. A resampler once
// drained gives nothing the next time, so it starts afresh.
bool Flush(AudioTrack* audio, std::string* error) {
  SwrContext* swr = audio->resampler.get();
  if (!swr || swr_get_delay(swr, kAudioRateHz) == 0) return true;
  if (!Convert(audio, nullptr, 0, error)) return false;
  int r = swr_init(swr);
  return r >= 0 || Fail(error, "the audio conversion", r);
}

bool SetUpResampler(AudioTrack* audio, const pc::AudioFormat& format, std::string* error) {
  if (!Flush(audio, error)) return false;
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, format.channels);
  AVSampleFormat in_format = format.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  SwrContext* swr = nullptr;
  AVCodecContext* c = audio->codec.get();
  int r = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in_layout, in_format,
                              format.rate_hz, 0, nullptr);
  audio->resampler.reset(swr);
  // Mono goes to both speakers at its own level, as a sound card plays it.
  const double mono_to_stereo[2] = {1.0, 1.0};
  if (r >= 0 && format.channels == 1) r = swr_set_matrix(swr, mono_to_stereo, 1);
  if (r >= 0) r = swr_init(swr);
  if (r < 0) return Fail(error, "the audio conversion", r);
  audio->resampler_input = format;
  return true;
}

}  // namespace

bool OpenAudioTrack(Output* out, Container container, AudioTrack* audio, std::string* error) {
  const bool mp4 = container == Container::kMp4;
  if (!NewEncoder(*out, mp4 ? "aac" : "flac", &audio->codec, error)) return false;
  AVCodecContext* c = audio->codec.get();
  c->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  c->sample_rate = kAudioRateHz;
  c->time_base = AVRational{1, kAudioRateHz};
  av_channel_layout_uninit(&c->ch_layout);
  c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  if (mp4) c->bit_rate = kAacBitRate;
  Dictionary options;
  if (!OpenEncoder(out, c, &options, &audio->stream, error)) return false;
  if (c->frame_size <= 0) c->frame_size = 4096;  // an encoder that takes any size
  audio->fifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, c->frame_size));
  if (!audio->fifo) return Fail(error, "the audio queue", AVERROR(ENOMEM));
  return NewPacket(&audio->packet, error) && SetUpFrame(audio, &audio->frame, c->frame_size, error) &&
         SetUpFrame(audio, &audio->converted, c->frame_size, error);
}

bool QueueAudio(AudioTrack* audio, const void* samples, size_t bytes, const pc::AudioFormat& format,
                pc::MachineNs first_at, std::string* error) {
  const pc::AudioFormat& in = audio->resampler_input;
  if (!audio->resampler || in.rate_hz != format.rate_hz || in.channels != format.channels ||
      in.bits != format.bits) {
    if (!SetUpResampler(audio, format, error)) return false;
  }
  const int bytes_per_sample = format.channels * format.bits / 8;
  const auto* data = static_cast<const uint8_t*>(samples);
  int64_t count = static_cast<int64_t>(bytes / bytes_per_sample);
  // Where these samples belong, against where the stream has got to.
  int64_t at = SampleNearest(first_at, kAudioRateHz) - audio->first_sample;
  if (at < 0) {
    // Begun before the file's time 0: only what sounds from then on.
    const int64_t skip = -at * format.rate_hz / kAudioRateHz;
    if (skip >= count) return true;
    data += skip * bytes_per_sample;
    count -= skip;
    at = 0;
  }
  int64_t reached = audio->queued + swr_get_delay(audio->resampler.get(), kAudioRateHz);
  if (at > reached + kSyncSlack) {
    // Nothing sounded in between (before the music started, or while it was stopped).
    if (!Flush(audio, error) || !QueueSilence(audio, at - audio->queued, error)) return false;
  } else if (at < reached - kSyncSlack) {
    // Already covered: drop the overlap.
    int64_t skip = (reached - at) * format.rate_hz / kAudioRateHz;
    if (skip >= count) return true;
    data += skip * bytes_per_sample;
    count -= skip;
  }
  return Convert(audio, data, static_cast<int>(count), error);
}

bool SendAudio(Output* out, AudioTrack* audio, pc::MachineNs now, std::string* error) {
  int64_t quiet_until = SampleNearest(now - kQuietNs, kAudioRateHz) - audio->first_sample;
  int64_t reached = audio->queued + (audio->resampler ? swr_get_delay(audio->resampler.get(), kAudioRateHz) : 0);
  if (reached < quiet_until && (!Flush(audio, error) || !QueueSilence(audio, quiet_until - audio->queued, error))) {
    return false;
  }
  return SendQueued(out, audio, SampleNearest(now, kAudioRateHz) - audio->first_sample, false, error);
}

bool FinishAudio(Output* out, AudioTrack* audio, int64_t total, std::string* error) {
  if (!Flush(audio, error)) return false;
  if (audio->queued < total && !QueueSilence(audio, total - audio->queued, error)) return false;
  // What was rendered beyond the end (a host that plays ahead) stays in the fifo.
  return SendQueued(out, audio, total, true, error) &&
         Encode(out, audio->codec.get(), audio->stream, nullptr, audio->packet.get(), error);
}

}  // namespace recorder
