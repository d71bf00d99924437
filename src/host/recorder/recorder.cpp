// The machine's thread scans each display frame out and hands it to the picture
// thread, which passes the scaled picture to the video encoder's thread; audio
// goes to a third. They convert, encode and write while the show runs on. Part of
// the recorder's module: its entry, at the end, gives the calls of recorder.h.
#include "host/recorder/recorder.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "host/recorder/audio_track.h"
#include "host/recorder/clip_size.h"
#include "host/shared/clip_writer.h"
#include "host/recorder/container.h"
#include "host/shared/output_file.h"
#include "host/shared/printable.h"
#include "host/recorder/progress.h"
#include "host/recorder/recorder_module.h"
#include "host/recorder/task_queue.h"
#include "host/recorder/video_track.h"
#include "host/recorder/whole_mp4.h"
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
  OutputFile file;
  Container container = Container::kMp4;
  bool show_seen = false;  // a display frame in a graphics mode was recorded
  // The span recorded, in machine time, and the display frame it starts with.
  pc::MachineNs span_start = 0, span_end = pc::kNever;
  std::function<pc::MachineNs()> run_end;
  int64_t first_retrace = 0;
  // A clip (.gif, .webp, .apng): its frames, encoded on the video queue's thread.
  bool clip = false;
  ClipWriter clip_writer;
  std::vector<uint32_t> last_shown;  // the picture the clip shows now
  VideoSize clip_size;
  std::function<std::string(pc::MachineNs)> scene_at;
  bool weighed = false;  // the clip's expected size was looked at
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

// Memory or a thread that ran out, as a person reads it.
std::string ExceptionText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return std::strerror(ENOMEM);
  return e.what();
}

void FailOn(const std::exception& e) { Fail("the recorder: " + ExceptionText(e)); }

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

// Where the span ends, once known (pc::kNever before): --end, or the run's end.
pc::MachineNs SpanEnd() { return std::min(rec->span_end, rec->run_end ? rec->run_end() : pc::kNever); }

pc::MachineNs SpanRecorded() {
  const pc::MachineNs end = SpanEnd();
  return end == pc::kNever ? pc::kNever : end - rec->span_start;
}

// Once the span is known, before the clip's first frame is made: a clip larger than
// a chat takes is said, with what it is expected to weigh.
void WeighClip() {
  const pc::MachineNs end = SpanEnd();
  if (rec->weighed || end == pc::kNever || !rec->scene_at) return;
  rec->weighed = true;
  const int64_t bytes = ExpectedClipBytes(rec->container, rec->clip_size, rec->span_start, end, rec->scene_at);
  if (bytes <= kShareableClipBytes) return;
  std::fprintf(stderr,
               "moltra: %s: about %.0f MB expected for %.1f s at %s, more than the %.0f MB chats and forums take; "
               "a shorter span or a smaller --size makes less\n",
               Printable(rec->file.target).c_str(), bytes / 1e6, (end - rec->span_start) / 1e9, SizeText(rec->clip_size).c_str(),
               kShareableClipBytes / 1e6);
}

// A clip takes a frame only when the picture changed: it lasts until the next.
void ClipFrame(pc::MachineNs now) {
  WeighClip();
  std::vector<uint8_t> indices(pc::kScanWidth * pc::kScanLines), palette(768);
  pc::ScanOutIndexed(indices.data(), palette.data());
  if (!PictureChanged(indices.data(), palette.data(), &rec->last_shown)) return;
  rec->video_queue->Push([indices = std::move(indices), palette = std::move(palette), at = now - rec->span_start] {
    std::string error;
    if (!rec->failed && !WriteClipFrame(&rec->clip_writer, indices.data(), palette.data(), at, &error)) Fail(error);
  });
}

void RecordDisplayFrame() {
  const pc::MachineNs now = pc::Now();
  if (now < rec->span_start || now >= rec->span_end) return;
  if (pc::Vga().mode != kTextMode) rec->show_seen = true;
  if (rec->clip) {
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

void RecordAudio(const void* samples, size_t bytes, const pc::AudioFormat& format, pc::MachineNs first_at) {
  if (rec->clip) return;  // pictures alone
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

// On the machine's thread: memory that runs out stops the recording, as a full
// disk does, and the show goes on.
void OnDisplayFrame() {
  if (!rec || rec->failed) return;
  try {
    RecordDisplayFrame();
  } catch (const std::exception& e) {
    FailOn(e);
  }
}

void OnAudio(const void* samples, size_t bytes, const pc::AudioFormat& format, pc::MachineNs first_at) {
  if (!rec || rec->failed) return;
  try {
    RecordAudio(samples, bytes, format, first_at);
  } catch (const std::exception& e) {
    FailOn(e);
  }
}

void HookHost(pc::DisplayHooks* display, pc::SoundHooks* sound) {
  display->frame = [previous = display->frame] {
    if (previous) previous();
    OnDisplayFrame();
  };
  sound->rendered = [previous = sound->rendered](const void* samples, size_t bytes,
                                                 const pc::AudioFormat& format, pc::MachineNs first_at) {
    if (previous) previous(samples, bytes, format, first_at);
    OnAudio(samples, bytes, format, first_at);
  };
}

pc::MachineNs ClipEnd() { return std::min(rec->span_end, pc::Now()); }

// Closes the file as it stands.
void Abandon() {
  if (rec->clip) {
    AbandonClipWriter(&rec->clip_writer);
  } else {
    AbandonOutput(&rec->out);
  }
}

bool Open(Container container, const std::string& path, FrameRate rate, VideoSize size, std::string* error) {
  if (IsClip(container)) {
    rec->clip_size = size;
    return VideoSizeFits(container, size, error) &&
           OpenClipWriter(ClipFileOf(container), rec->file.fd, size.width, size.height, &rec->clip_writer, error);
  }
  return CreateOutput(container, path, &rec->out, error) &&
         OpenVideoTrack(&rec->out, container, rate, size, &rec->video, error) &&
         OpenAudioTrack(&rec->out, container, &rec->audio, error) &&
         OpenOutput(container, rec->file.fd, path, &rec->out, error);
}

bool StartThreads(std::string* error) {
  try {
    rec->video_queue = std::make_unique<TaskQueue>(rec->clip ? kScanOutsWaiting : kPicturesWaiting, FailOn);
    if (rec->clip) return true;
    rec->picture_queue = std::make_unique<TaskQueue>(kScanOutsWaiting, FailOn);
    rec->audio_queue = std::make_unique<TaskQueue>(kAudioWaiting, FailOn);
    return true;
  } catch (const std::exception& e) {
    *error = rec->file.target + ": cannot record: " + ExceptionText(e);
    return false;
  }
}

// Both streams end with the last display frame; a clip's last frame lasts to the
// span's end, or the run's.
bool Close(std::string* error) {
  if (rec->clip) return CloseClipWriter(&rec->clip_writer, ClipEnd() - rec->span_start, error);
  int64_t frames = rec->video.frames;
  if (!FinishVideo(&rec->out, &rec->video, error)) return false;
  return FinishAudio(&rec->out, &rec->audio, SamplesInFrames(frames, rec->video.rate, kAudioRateHz), error) &&
         CloseOutput(&rec->out, error);
}

void SetSpan(pc::MachineNs start, pc::MachineNs end);

// The calls of recorder.h, as the module gives them (recorder_module.h).
bool Start(const RecordSettings& settings, pc::DisplayHooks* display, pc::SoundHooks* sound, std::string* error) {
  std::optional<Container> container = RecordFormatForPath(settings.path);
  if (!container) {
    *error = settings.path + ": a recording is a .mp4 (H.264 and AAC), .mkv (FFV1 and FLAC), or a .gif, .webp "
                             "or .apng clip";
    return false;
  }
  try {
    rec = std::make_unique<RecorderState>();
  } catch (const std::bad_alloc&) {
    *error = settings.path + ": cannot record: " + std::strerror(ENOMEM);
    return false;
  }
  rec->container = *container;
  rec->clip = IsClip(*container);
  if (!BeginOutput(settings.path, rec->clip ? OutputWords{"the clip", "recorded"} : OutputWords{"the recording", "recorded"},
                   &rec->file, error)) {
    rec.reset();
    return false;
  }
  int fps = settings.fps != 0 ? settings.fps : DefaultFps(*container);
  FrameRate rate = fps > 0 ? FrameRate{fps, 1} : kRetraceRate;
  VideoSize size = settings.width > 0 ? VideoSize{settings.width, settings.height} : DefaultVideoSize(*container);
  if (!Open(*container, rec->file.partial, rate, size, error) || !StartThreads(error)) {
    DiscardOutput(&rec->file);
    rec.reset();
    return false;
  }
  StartProgress(&rec->progress, Printable(settings.path));
  rec->run_end = settings.run_end;
  rec->scene_at = settings.scene_at;
  HookHost(display, sound);
  if (settings.start != 0) SetSpan(settings.start, pc::kNever);
  OnDisplayFrame();  // the display frame on the screen now: at power-on, frame 0
  return true;
}

void SetSpan(pc::MachineNs start, pc::MachineNs end) {
  if (!rec) return;
  rec->span_start = start;
  rec->span_end = end;
  rec->first_retrace = pc::RetracesBy(start);
  if (rec->clip) return;
  const int64_t first_sample = SampleNearest(start, kAudioRateHz);
  rec->audio_queue->Push([first_sample] { rec->audio.first_sample = first_sample; });
}

// The ordinary MP4 of a fragmented one that ended well, in a file of no name in
// the same folder (gone by itself if the run is killed now), given a name of its
// own once whole; the fragmented partial file stays until then. -1 when the
// folder cannot hold one (the fragmented file is kept: it plays as it is).
int WriteWhole(std::string* note) {
  const std::filesystem::path folder = std::filesystem::path(rec->file.partial).parent_path();
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    *note = std::strerror(errno);
    return -1;
  }
  if (!WriteWholeMp4(rec->file.fd, fd, note)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Gives the file of no name the partial file's place (and its lock): it is linked
// under a new name beside it, then renamed over the fragmented file. False leaves
// the fragmented file as it was.
bool PutInPlace(int whole_fd) {
  if (flock(whole_fd, LOCK_EX | LOCK_NB) != 0) return false;
  const std::string from = "/proc/self/fd/" + std::to_string(whole_fd);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = rec->file.partial + ".whole-" + std::to_string(n);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (std::rename(name.c_str(), rec->file.partial.c_str()) == 0) {
        close(rec->file.fd);
        rec->file.fd = whole_fd;
        return true;
      }
      unlink(name.c_str());
      return false;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

const char* SignalName(int exit_code) {
  switch (exit_code - 128) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    case SIGPIPE: return "the reader of its output going away";
    case SIGXCPU: return "SIGXCPU (the limit of processor time)";
    default: return "a signal";
  }
}

bool Finish(int exit_code, std::string* error) {
  if (!rec) return true;
  EndProgress(rec->progress);
  for (auto* queue : {&rec->picture_queue, &rec->video_queue, &rec->audio_queue}) {
    if (*queue) (*queue)->Finish();
  }
  std::string close_error;
  if (rec->failed) {
    // A write failed (a full disk, memory): the file is closed as it stands, with every
    // fragment written whole before the failure, and kept under its partial name.
    Abandon();
    struct stat written {};
    if (fstat(rec->file.fd, &written) == 0 && written.st_size == 0) {
      DiscardOutput(&rec->file);
      *error = "nothing was recorded";
    } else {
      KeepOutput(&rec->file);
      *error = "what was recorded before that is kept in " + rec->file.partial;
    }
    rec.reset();
    return false;
  }
  if (!rec->show_seen) {
    // The run ended before the show began (a missing data file, the set-up screens
    // cancelled by a signal), or before --start: there is nothing to keep, and a file
    // of that name stays.
    Abandon();
    DiscardOutput(&rec->file);
    std::fprintf(stderr, "moltra: nothing recorded: the run ended before %s\n",
                 rec->span_start != 0 ? "the recording's start (--start)" : "the show began");
    rec.reset();
    return true;
  }
  if (!Close(&close_error)) {
    KeepOutput(&rec->file);
    *error = rec->file.partial + " is incomplete: " + close_error;
    rec.reset();
    return false;
  }
  // Cut short by a signal, the recording is whole up to there, but it is not the
  // one asked for: a file of that name from before stays.
  const bool cut = exit_code > 128;
  std::error_code ec;
  const bool keep_earlier = cut && std::filesystem::exists(std::filesystem::symlink_status(rec->file.target, ec));
  if (rec->container == Container::kMp4 && !keep_earlier) {
    std::string note;
    const int whole = WriteWhole(&note);
    if (whole >= 0 && !PutInPlace(whole)) {
      note = std::strerror(errno);
      close(whole);
    }
    if (!note.empty()) {
      std::fprintf(stderr, "moltra: %s stays a fragmented MP4 (it plays as it is): %s\n",
                   Printable(rec->file.partial).c_str(), note.c_str());
    }
  }
  const int64_t frames = rec->clip ? rec->clip_writer.frames : rec->video.frames;
  const double seconds = rec->clip ? (ClipEnd() - rec->span_start) / 1e9
                                   : static_cast<double>(frames) * rec->video.rate.den / rec->video.rate.num;
  bool ok = true;
  std::string written = rec->file.target;
  if (!cut) {
    ok = CommitOutput(&rec->file, &close_error);
    if (!ok) *error = close_error;
  } else if (keep_earlier || !CommitOutputIfNew(&rec->file)) {
    KeepOutput(&rec->file);
    written = rec->file.partial;
  }
  if (ok) std::fprintf(stderr, "%s\n", Printable(Summary(rec->progress, written, frames, seconds)).c_str());
  if (cut) {
    std::fprintf(stderr, "moltra: the recording was cut short by %s after %.1f s%s\n", SignalName(exit_code), seconds,
                 written == rec->file.target ? "" : ("; " + Printable(rec->file.target) + " from before stays as it was").c_str());
  }
  rec.reset();
  return ok;
}

}  // namespace
}  // namespace recorder

extern "C" __attribute__((visibility("default"))) const recorder::RecorderCalls* moltra_recorder_calls() {
  static constexpr recorder::RecorderCalls calls{recorder::Start, recorder::SetSpan, recorder::Finish};
  return &calls;
}
