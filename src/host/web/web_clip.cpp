/*
 * Records the display frames of a span of machine time to a GIF or WebP file. StartWebClip opens
 * the file and chains onto the display hook, SetWebClipSpan says which frames count, and
 * FinishWebClip completes the clip and reports a failure. One WebClip holds the state between
 * these calls; while there is none, the other steps do nothing.
 */
#include "host/web/web_clip.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host/core/record_format.h"
#include "host/shared/clip_writer.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace {

// How much of the span is done, 0 to 1, for the page's progress bar.
EM_JS(void, JsClipProgress, (double done), { Module.host.clipProgress(done); });

struct WebClip {
  int fd = -1;
  ClipWriter writer;
  std::vector<uint32_t> shown;
  // Equal until the span is set, so no moment falls between them and no frame is taken.
  pc::MachineNs start = pc::kNever, end = pc::kNever;
  bool failed = false;
  std::string error;
};
std::unique_ptr<WebClip> clip;

void OnDisplayFrame() {
  const pc::MachineNs now = pc::Now();
  if (!clip || clip->failed || now < clip->start || now >= clip->end) return;
  std::vector<uint8_t> indices(pc::kScanWidth * pc::kScanLines), palette(768);
  pc::ScanOutIndexed(indices.data(), palette.data());
  // An unchanged picture is not written; the next one carries its own time since the start. A
  // failed write ends the recording, and FinishWebClip reports it.
  if (PictureChanged(indices.data(), palette.data(), &clip->shown) &&
      !WriteClipFrame(&clip->writer, indices.data(), palette.data(), now - clip->start, &clip->error)) {
    clip->failed = true;
  }
  if (clip->end != pc::kNever) JsClipProgress(static_cast<double>(now - clip->start) / (clip->end - clip->start));
}

}  // namespace

bool StartWebClip(const Options& options, pc::DisplayHooks* display, std::string* error) {
  const std::optional<RecordFormat> format = RecordFormatForPath(options.record_path);
  // Refused before open(), whose O_TRUNC would empty an existing file.
  if (!format || !IsClip(*format) || *format == RecordFormat::kApng) {
    *error = options.record_path + ": the page makes .gif and .webp clips";
    return false;
  }
  clip = std::make_unique<WebClip>();
  clip->fd = open(options.record_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  const VideoSize size =
      options.record_width ? VideoSize{options.record_width, options.record_height} : DefaultVideoSize(*format);
  if (clip->fd < 0 || !VideoSizeFits(*format, size, error) ||
      !OpenClipWriter(ClipFileOf(*format), clip->fd, size.width, size.height, &clip->writer, error)) {
    if (clip->fd < 0) *error = options.record_path + ": cannot be made";
    if (clip->fd >= 0) close(clip->fd);
    clip.reset();
    return false;
  }
  // The earlier hook is copied and runs first; this one outlives the clip.
  display->frame = [previous = display->frame] {
    if (previous) previous();
    OnDisplayFrame();
  };
  return true;
}

void SetWebClipSpan(pc::MachineNs start, pc::MachineNs end) {
  if (!clip) return;
  clip->start = start;
  clip->end = end;
}

bool FinishWebClip(std::string* error) {
  if (!clip) return true;
  bool ok = !clip->failed;
  if (!ok) *error = clip->error;
  if (ok && clip->writer.frames == 0) {
    *error = "nothing recorded: the run ended before the span";
    ok = false;
  }
  // The clip ends with the span or the run, whichever is first: a span of 10 s to 14 s in a run
  // ending at 12 s gives 2 s.
  if (ok) ok = CloseClipWriter(&clip->writer, std::min(clip->end, pc::Now()) - clip->start, error);
  close(clip->fd);
  clip.reset();
  return ok;
}
