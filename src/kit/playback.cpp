// The music in machine time. Sample s of the song sounds at start + s / rate;
// libxmp renders whole frames (ticks) of the module, whose sample counts it
// truncates, so time follows the cumulative count of samples rendered.
//
// At each event the player renders the frames that reach the time the host must
// be ahead by (its output queue), hands the samples up to that time to the host,
// and reports the position and row of the frame sounding now.
#include "kit/playback.h"

#include <xmp.h>

#include <cerrno>
#include <deque>

#include "pc/dos_exit.h"
#include "pc/machine_time.h"

namespace kit {
namespace {

struct FrameMark {
  int64_t first_sample;  // of the song
  PlayerStatus status;
  ChannelsNow channels;
};

struct PlaybackState {
  xmp_context ctx = nullptr;
  bool loaded = false;
  bool playing = false;
  bool failed = false;     // a frame could not be rendered; none is rendered after it
  bool to_device = false;
  pc::AudioFormat format;
  std::vector<uint8_t> module;  // the module's bytes, for a study's look ahead
  int bytes_per_frame = 4;
  pc::MachineNs start = 0;
  int64_t rendered = 0;    // samples rendered so far
  int64_t delivered = 0;   // samples handed to the host
  std::vector<uint8_t> pending;  // rendered, not yet delivered
  std::deque<FrameMark> frames;  // rendered frames not yet wholly past
  PlayerStatus status;
  ChannelsNow channels;
};
PlaybackState pb;

int64_t SamplesBy(pc::MachineNs t) {
  if (t <= pb.start) return 0;
  return static_cast<int64_t>(static_cast<__int128>(t - pb.start) * pb.format.rate_hz / 1000000000);
}

pc::MachineNs SampleTime(int64_t s) {
  return pb.start + pc::CeilDiv(static_cast<__int128>(s) * 1000000000, pb.format.rate_hz);
}

// Each channel's instrument and volume in the frame, 0 once its sample has ended.
ChannelsNow ReadChannels(xmp_context ctx, const xmp_frame_info& fi) {
  ChannelsNow channels;
  xmp_module_info mi{};
  xmp_get_module_info(ctx, &mi);
  const int count = std::min(mi.mod ? mi.mod->chn : 0, kMaxViewChannels);
  for (int c = 0; c < count; ++c) {
    const xmp_channel_info& ci = fi.channel_info[c];
    channels[c].instrument = ci.instrument < mi.mod->ins ? static_cast<uint8_t>(ci.instrument + 1) : 0;
    bool sounding = ci.period != 0 && ci.sample < mi.mod->smp;
    if (sounding) {
      const xmp_sample& s = mi.mod->xxs[ci.sample];
      sounding = (s.flg & XMP_SAMPLE_LOOP) != 0 || static_cast<int>(ci.position) < s.len;
    }
    channels[c].volume = sounding ? std::min<uint8_t>(ci.volume, 64) : 0;
  }
  return channels;
}

pc::MachineNs Lead() {
  pc::HostHooks& host = pc::Host();
  return pb.to_device && host.sound.lead ? host.sound.lead() : 0;
}

// False when libxmp renders no frame: it fails one (an order list that names no
// pattern the module has, say) with an error and no samples. A frame of no samples
// counts as failed too, or the music would never reach the time asked for.
bool RenderFrame() {
  const int r = xmp_play_frame(pb.ctx);
  xmp_frame_info fi{};
  xmp_get_frame_info(pb.ctx, &fi);
  if (r != 0 || fi.buffer_size < pb.bytes_per_frame) return false;
  PlayerStatus st;
  st.position = static_cast<uint16_t>(fi.pos);
  st.pattern = static_cast<uint16_t>(fi.pattern);
  st.row = static_cast<uint16_t>(fi.row);
  st.loops = static_cast<uint16_t>(fi.loop_count);
  pb.frames.push_back(FrameMark{pb.rendered, st, ReadChannels(pb.ctx, fi)});
  const auto* bytes = static_cast<const uint8_t*>(fi.buffer);
  pb.pending.insert(pb.pending.end(), bytes, bytes + fi.buffer_size);
  pb.rendered += fi.buffer_size / pb.bytes_per_frame;
  return true;
}

// The player's error, as the kit reports any: the run ends through the exit chain
// with exit code 1; met while that chain stops the music, the line and the code are
// kept for its end. What was rendered before the failed frame has been delivered.
void FrameFailed() {
  pb.failed = true;
  const std::string line = std::string(kPlayerErrorPrefix) + kInvalidModule;
  if (pc::DosTerminating()) {
    pc::DosReportAtExit(1, line);
    return;
  }
  pc::DosTerminate(1, line);
}

void Deliver(int64_t upto) {
  int64_t count = std::min(upto, pb.rendered) - pb.delivered;
  if (count <= 0) return;
  size_t bytes = static_cast<size_t>(count) * pb.bytes_per_frame;
  pc::HostHooks& host = pc::Host();
  if (host.sound.rendered) host.sound.rendered(pb.pending.data(), bytes, pb.format, SampleTime(pb.delivered));
  if (pb.to_device && host.sound.write) host.sound.write(pb.pending.data(), bytes);
  pb.pending.erase(pb.pending.begin(), pb.pending.begin() + static_cast<ptrdiff_t>(bytes));
  pb.delivered += count;
}

// Brings rendering, delivery and the status up to time t.
void RunUntil(pc::MachineNs t) {
  if (!pb.playing) return;
  int64_t now_sample = SamplesBy(t);
  int64_t ahead_sample = SamplesBy(t + Lead());
  // Render until the frame holding the sample that must be ahead is complete; every
  // frame adds samples, so this ends.
  while (!pb.failed && pb.rendered <= ahead_sample) {
    if (!RenderFrame()) {
      Deliver(pb.rendered);
      FrameFailed();
    }
  }
  Deliver(ahead_sample);
  while (pb.frames.size() > 1 && pb.frames[1].first_sample <= now_sample) pb.frames.pop_front();
  pb.status = pb.frames.front().status;
  pb.channels = pb.frames.front().channels;
}

pc::MachineNs NextEvent() {
  if (!pb.playing) return pc::kNever;
  // The next frame start, sounding or to be rendered ahead.
  int64_t next_sounding = pb.frames.size() > 1 ? pb.frames[1].first_sample : pb.rendered;
  pc::MachineNs t = SampleTime(next_sounding);
  pc::MachineNs lead = Lead();
  if (lead > 0) t = std::min(t, SampleTime(pb.rendered) - lead);
  return std::max(t, pc::Now() + 1);
}

// libxmp says a failed allocation as a system error, or (inside a format's loader)
// as a failed load with the allocator's errno left behind: the file is not to blame.
bool OutOfMemory(int xmp_result) { return xmp_result == -XMP_ERROR_SYSTEM || errno == ENOMEM; }

}  // namespace

bool PlaybackLoad(const std::vector<uint8_t>& bytes, std::string* error) {
  if (!pb.ctx) pb.ctx = xmp_create_context();
  if (!pb.ctx) {
    *error = kOutOfMemory;
    return false;
  }
  errno = 0;
  int r = xmp_load_module_from_memory(pb.ctx, bytes.data(), static_cast<long>(bytes.size()));
  if (r != 0) {
    *error = OutOfMemory(r) ? kOutOfMemory : kInvalidModule;
    return false;
  }
  pb.loaded = true;
  pb.module = bytes;
  return true;
}

void PlaybackUnload() {
  PlaybackStop();
  if (pb.ctx) {
    if (pb.loaded) xmp_release_module(pb.ctx);
    xmp_free_context(pb.ctx);
  }
  pb = PlaybackState{};
}

bool PlaybackStart(const pc::AudioFormat& format, bool to_device, std::string* error) {
  int flags = 0;
  if (format.bits == 8) flags |= XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED;
  if (format.channels == 1) flags |= XMP_FORMAT_MONO;
  errno = 0;
  if (const int r = xmp_start_player(pb.ctx, format.rate_hz, flags); r != 0) {
    *error = OutOfMemory(r) ? kOutOfMemory : "Unable to start the module player";
    return false;
  }
  pb.format = format;
  pb.to_device = to_device;
  pb.bytes_per_frame = format.channels * format.bits / 8;
  pb.start = pc::Now();
  pb.rendered = pb.delivered = 0;
  pb.pending.clear();
  pb.frames.clear();
  pb.failed = false;
  if (!RenderFrame()) {
    xmp_end_player(pb.ctx);
    *error = kInvalidModule;
    return false;
  }
  pb.playing = true;
  pb.status = pb.frames.front().status;
  pb.channels = pb.frames.front().channels;
  pc::AttachTimedDevice(pc::kSlotMusic, pc::TimedDevice{NextEvent, RunUntil});
  RunUntil(pc::Now());
  return true;
}

void PlaybackStop() {
  if (!pb.playing) return;
  // What sounded up to now reaches the host before the music stops.
  RunUntil(pc::Now());
  pb.playing = false;
  pc::DetachTimedDevice(pc::kSlotMusic);
  xmp_end_player(pb.ctx);
}

bool PlaybackPlaying() { return pb.playing; }

PlayerStatus& PlaybackStatus() { return pb.status; }

PlaybackView PlaybackForView() {
  return PlaybackView{pb.loaded ? pb.ctx : nullptr, pb.playing, pb.start, pb.format, &pb.module, &pb.channels};
}

}  // namespace kit
