// The machine's thread scans each display frame out and hands it to the picture
// thread, which passes the scaled picture to the video encoder's thread; audio
// goes to a third. They convert, encode and write while the show runs on.
#include "host/recorder/recorder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/recorder/audio_track.h"
#include "host/recorder/container.h"
#include "host/recorder/partial_file.h"
#include "host/recorder/progress.h"
#include "host/recorder/task_queue.h"
#include "host/recorder/video_track.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace recorder {
namespace {

// Display frames waiting to be scaled (512 KiB each); audio batches and time
// marks waiting for the audio encoder.
constexpr size_t kScanOutsWaiting = 8;
constexpr size_t kAudioWaiting = 256;
constexpr uint8_t kTextMode = 3;

struct RecorderState {
  PartialFile file;
  bool show_seen = false;  // a display frame in a graphics mode was recorded
  // The span recorded, in machine time, and the display frame it starts with.
  pc::MachineNs span_start = 0, span_end = pc::kNever;
  std::function<pc::MachineNs()> run_end;
  int64_t first_retrace = 0;
  Output out;
  VideoTrack video;
  AudioTrack audio;
  Progress progress;
  std::unique_ptr<TaskQueue> picture_queue;
  std::unique_ptr<TaskQueue> video_queue;
  std::unique_ptr<TaskQueue> audio_queue;
  std::atomic<bool> failed{false};
  std::mutex error_lock;
  std::string error;  // the first failure; nothing is encoded after it
};
std::unique_ptr<RecorderState> rec;

// Called on the encoders' threads.
void Fail(const std::string& error) {
  std::lock_guard hold(rec->error_lock);
  if (rec->failed) return;
  rec->error = error;
  rec->failed = true;
  // On a line of its own, after the progress line.
  std::fprintf(stderr, "%smoltra: recording stopped: %s\n", rec->progress.terminal ? "\n" : "", error.c_str());
}

void MakeVideo(int64_t retrace, const std::shared_ptr<uint32_t[]>& scan) {
  if (rec->failed) return;
  std::string error;
  Picture picture;
  if (!MakePicture(&rec->video, retrace, scan.get(), &picture, &error)) {
    Fail(error);
    return;
  }
  if (picture.count == 0) return;
  rec->video_queue->Push([picture] {
    std::string error;
    if (!rec->failed && !EncodePicture(&rec->out, &rec->video, picture, &error)) Fail(error);
  });
}

void EncodeAudioUntil(pc::MachineNs now) {
  std::string error;
  if (!rec->failed && !SendAudio(&rec->out, &rec->audio, now, &error)) Fail(error);
}

void OnDisplayFrame() {
  if (!rec || rec->failed) return;
  const pc::MachineNs now = pc::Now();
  if (now < rec->span_start || now >= rec->span_end) return;
  if (pc::Vga().mode != kTextMode) rec->show_seen = true;
  std::shared_ptr<uint32_t[]> scan(new uint32_t[pc::kScanWidth * pc::kScanLines]);
  pc::ScanOutFrame(scan.get());
  const int64_t retrace = pc::Vga().frames_scanned - rec->first_retrace;
  rec->picture_queue->Push([retrace, scan] { MakeVideo(retrace, scan); });
  rec->audio_queue->Push([now] { EncodeAudioUntil(now); });
  ShowProgress(&rec->progress, now - rec->span_start, [] {
    const pc::MachineNs end = std::min(rec->span_end, rec->run_end ? rec->run_end() : pc::kNever);
    return end == pc::kNever ? pc::kNever : end - rec->span_start;
  });
}

void OnAudio(const void* samples, size_t bytes, const pc::AudioFormat& format, pc::MachineNs first_at) {
  if (!rec || rec->failed) return;
  // Wholly before the span, or after it: the stream is cut at its end anyway.
  const pc::MachineNs last_at = first_at + static_cast<pc::MachineNs>(bytes) * 1000000000 /
                                               (static_cast<int64_t>(format.rate_hz) * format.channels * format.bits / 8);
  if (last_at < rec->span_start || first_at >= rec->span_end) return;
  const auto* begin = static_cast<const uint8_t*>(samples);
  rec->audio_queue->Push([batch = std::vector<uint8_t>(begin, begin + bytes), format, first_at] {
    std::string error;
    if (!rec->failed && !QueueAudio(&rec->audio, batch.data(), batch.size(), format, first_at, &error)) Fail(error);
  });
}

void HookHost() {
  pc::HostHooks& host = pc::Host();
  host.display_frame = [previous = host.display_frame] {
    if (previous) previous();
    OnDisplayFrame();
  };
  host.audio_rendered = [previous = host.audio_rendered](const void* samples, size_t bytes,
                                                         const pc::AudioFormat& format, pc::MachineNs first_at) {
    if (previous) previous(samples, bytes, format, first_at);
    OnAudio(samples, bytes, format, first_at);
  };
}

bool Open(Container container, const std::string& path, FrameRate rate, VideoSize size, std::string* error) {
  return CreateOutput(container, path, &rec->out, error) &&
         OpenVideoTrack(&rec->out, container, rate, size, &rec->video, error) &&
         OpenAudioTrack(&rec->out, container, &rec->audio, error) && OpenOutput(container, path, &rec->out, error);
}

// Both streams end with the last display frame.
bool Close(std::string* error) {
  int64_t frames = rec->video.frames;
  if (!FinishVideo(&rec->out, &rec->video, error)) return false;
  return FinishAudio(&rec->out, &rec->audio, SamplesInFrames(frames, rec->video.rate, kAudioRateHz), error) &&
         CloseOutput(&rec->out, error);
}

}  // namespace

bool StartRecorder(const RecordSettings& settings, std::string* error) {
  std::optional<Container> container = RecordFormatForPath(settings.path);
  if (!container) {
    *error = settings.path + ": a recording is a .mp4 (H.264 and AAC) or .mkv (FFV1 and FLAC) file";
    return false;
  }
  rec = std::make_unique<RecorderState>();
  if (!ClaimPartial(settings.path, &rec->file, error)) {
    rec.reset();
    return false;
  }
  int fps = settings.fps != 0 ? settings.fps : DefaultFps(*container);
  FrameRate rate = fps > 0 ? FrameRate{fps, 1} : kRetraceRate;
  VideoSize size = settings.width > 0 ? VideoSize{settings.width, settings.height} : DefaultVideoSize(*container);
  if (!Open(*container, rec->file.partial, rate, size, error)) {
    DiscardPartial(&rec->file);
    rec.reset();
    return false;
  }
  rec->picture_queue = std::make_unique<TaskQueue>(kScanOutsWaiting);
  rec->video_queue = std::make_unique<TaskQueue>(kPicturesWaiting);
  rec->audio_queue = std::make_unique<TaskQueue>(kAudioWaiting);
  StartProgress(&rec->progress, settings.path);
  rec->run_end = settings.run_end;
  HookHost();
  if (settings.start != 0) SetRecordSpan(settings.start, pc::kNever);
  OnDisplayFrame();  // the display frame on the screen now: at power-on, frame 0
  return true;
}

void SetRecordSpan(pc::MachineNs start, pc::MachineNs end) {
  if (!rec) return;
  rec->span_start = start;
  rec->span_end = end;
  rec->first_retrace = pc::RetracesBy(start);
  const int64_t first_sample = SampleNearest(start, kAudioRateHz);
  rec->audio_queue->Push([first_sample] { rec->audio.first_sample = first_sample; });
}

bool FinishRecorder(std::string* error) {
  if (!rec) return true;
  EndProgress(rec->progress);
  rec->picture_queue->Finish();
  rec->video_queue->Finish();
  rec->audio_queue->Finish();
  bool ok = true;
  std::string close_error;
  if (!rec->show_seen) {
    // The run ended before the show began (a missing data file, the set-up screens
    // cancelled by a signal): there is nothing to keep, and a file of that name stays.
    avio_closep(&rec->out.format->pb);
    DiscardPartial(&rec->file);
    std::fprintf(stderr, "moltra: nothing recorded: the run ended before the show began\n");
  } else if (rec->failed) {
    // A write failed (a full disk): the file is closed as it stands, with every
    // fragment written whole before the failure, and kept under its partial name.
    avio_closep(&rec->out.format->pb);
    KeepPartial(&rec->file);
    *error = "what was recorded before that is kept in " + rec->file.partial;
    ok = false;
  } else if (!Close(&close_error)) {
    KeepPartial(&rec->file);
    *error = rec->file.partial + " is incomplete: " + close_error;
    ok = false;
  } else if (!CommitPartial(&rec->file, &close_error)) {
    *error = close_error;
    ok = false;
  } else {
    double seconds = static_cast<double>(rec->video.frames) * rec->video.rate.den / rec->video.rate.num;
    std::fprintf(stderr, "%s\n", Summary(rec->progress, rec->video.frames, seconds).c_str());
  }
  rec.reset();
  return ok;
}

}  // namespace recorder
