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
#include "host/recorder/clip_writer.h"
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
  // A clip (.gif, .webp, .apng): its frames, encoded on the video queue's thread.
  std::optional<RecordFormat> clip_format;
  ClipWriter clip;
  std::vector<uint32_t> last_shown;  // the picture the clip shows now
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

pc::MachineNs SpanRecorded() {
  const pc::MachineNs end = std::min(rec->span_end, rec->run_end ? rec->run_end() : pc::kNever);
  return end == pc::kNever ? pc::kNever : end - rec->span_start;
}

// A clip takes a frame only when the picture changed: it lasts until the next.
void ClipFrame(pc::MachineNs now) {
  std::vector<uint8_t> indices(pc::kScanWidth * pc::kScanLines), palette(768);
  pc::ScanOutIndexed(indices.data(), palette.data());
  if (!PictureChanged(indices.data(), palette.data(), &rec->last_shown)) return;
  rec->video_queue->Push([indices = std::move(indices), palette = std::move(palette), at = now - rec->span_start] {
    std::string error;
    if (!rec->failed && !WriteClipFrame(&rec->clip, indices.data(), palette.data(), at, &error)) Fail(error);
  });
}

void OnDisplayFrame() {
  if (!rec || rec->failed) return;
  const pc::MachineNs now = pc::Now();
  if (now < rec->span_start || now >= rec->span_end) return;
  if (pc::Vga().mode != kTextMode) rec->show_seen = true;
  if (rec->clip_format) {
    ClipFrame(now);
    ShowProgress(&rec->progress, now - rec->span_start, SpanRecorded);
    return;
  }
  std::shared_ptr<uint32_t[]> scan(new uint32_t[pc::kScanWidth * pc::kScanLines]);
  pc::ScanOutFrame(scan.get());
  const int64_t retrace = pc::Vga().frames_scanned - rec->first_retrace;
  rec->picture_queue->Push([retrace, scan] { MakeVideo(retrace, scan); });
  rec->audio_queue->Push([now] { EncodeAudioUntil(now); });
  ShowProgress(&rec->progress, now - rec->span_start, SpanRecorded);
}

void OnAudio(const void* samples, size_t bytes, const pc::AudioFormat& format, pc::MachineNs first_at) {
  if (!rec || rec->failed || rec->clip_format) return;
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

// Both streams end with the last display frame; a clip's last frame lasts to the
// span's end, or the run's.
bool Close(std::string* error) {
  if (rec->clip_format) {
    return CloseClipWriter(&rec->clip, std::min(rec->span_end, pc::Now()) - rec->span_start, error);
  }
  int64_t frames = rec->video.frames;
  if (!FinishVideo(&rec->out, &rec->video, error)) return false;
  return FinishAudio(&rec->out, &rec->audio, SamplesInFrames(frames, rec->video.rate, kAudioRateHz), error) &&
         CloseOutput(&rec->out, error);
}

// Closes the file as it stands.
void CloseFile() {
  if (rec->clip_format) {
    AbandonClipWriter(&rec->clip);
  } else {
    avio_closep(&rec->out.format->pb);
  }
}

bool StartClip(RecordFormat format, const RecordSettings& settings, std::string* error) {
  rec = std::make_unique<RecorderState>();
  rec->clip_format = format;
  if (!ClaimPartial(settings.path, &rec->file, error)) {
    rec.reset();
    return false;
  }
  const VideoSize size = settings.width > 0 ? VideoSize{settings.width, settings.height} : DefaultVideoSize(format);
  if (!OpenClipWriter(format, rec->file.partial, size, &rec->clip, error)) {
    rec->clip = ClipWriter{};
    DiscardPartial(&rec->file);
    rec.reset();
    return false;
  }
  rec->video_queue = std::make_unique<TaskQueue>(kScanOutsWaiting);
  StartProgress(&rec->progress, settings.path);
  rec->run_end = settings.run_end;
  HookHost();
  if (settings.start != 0) SetRecordSpan(settings.start, pc::kNever);
  OnDisplayFrame();
  return true;
}

}  // namespace

bool StartRecorder(const RecordSettings& settings, std::string* error) {
  std::optional<Container> container = RecordFormatForPath(settings.path);
  if (container && IsClip(*container)) return StartClip(*container, settings, error);
  if (!container) {
    *error = settings.path + ": a recording is a .mp4 (H.264 and AAC), .mkv (FFV1 and FLAC), or a .gif, .webp "
                             "or .apng clip";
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
  if (rec->clip_format) return;
  const int64_t first_sample = SampleNearest(start, kAudioRateHz);
  rec->audio_queue->Push([first_sample] { rec->audio.first_sample = first_sample; });
}

bool FinishRecorder(std::string* error) {
  if (!rec) return true;
  EndProgress(rec->progress);
  for (auto* queue : {&rec->picture_queue, &rec->video_queue, &rec->audio_queue}) {
    if (*queue) (*queue)->Finish();
  }
  bool ok = true;
  std::string close_error;
  if (!rec->show_seen) {
    // The run ended before the show began (a missing data file, the set-up screens
    // cancelled by a signal): there is nothing to keep, and a file of that name stays.
    CloseFile();
    DiscardPartial(&rec->file);
    std::fprintf(stderr, "moltra: nothing recorded: the run ended before the show began\n");
  } else if (rec->failed) {
    // A write failed (a full disk): the file is closed as it stands, with every
    // fragment written whole before the failure, and kept under its partial name.
    CloseFile();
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
    const int64_t frames = rec->clip_format ? rec->clip.frames : rec->video.frames;
    const double seconds = rec->clip_format ? (std::min(rec->span_end, pc::Now()) - rec->span_start) / 1e9
                                            : static_cast<double>(frames) * rec->video.rate.den / rec->video.rate.num;
    std::fprintf(stderr, "%s\n", Summary(rec->progress, frames, seconds).c_str());
  }
  rec.reset();
  return ok;
}

}  // namespace recorder
