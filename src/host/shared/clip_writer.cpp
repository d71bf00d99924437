/*
 * Feeds display frames to one of three encoders, chosen when the clip is opened, behind a single
 * open, write, close sequence. Each frame is scaled from the scan-out into a reused index buffer,
 * its time is turned into the format's unit, and both go to the encoder with the frame's palette.
 * The last time sent is kept in the clip so that times handed to the encoder strictly rise, the
 * end included.
 */
#include "host/shared/clip_writer.h"

#include <algorithm>

#include "pc/vga.h"

namespace {

constexpr int64_t kCentisecondNs = 10000000, kMillisecondNs = 1000000;

// The nearest unit to t: frame times are rounded from the clip's start, never
// from the frame before, so the rounding does not add up.
int64_t Pts(const ClipWriter& clip, pc::MachineNs t) { return (t + clip.unit_ns / 2) / clip.unit_ns; }

}  // namespace

bool PictureChanged(const uint8_t* scan_indices, const uint8_t* palette_rgb, std::vector<uint32_t>* shown) {
  const size_t pixels = static_cast<size_t>(pc::kScanWidth) * pc::kScanLines;
  // A `shown` that is empty or of another size counts as a change, so the first frame is reported
  // as new.
  bool changed = shown->size() != pixels;
  shown->resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* rgb = palette_rgb + 3 * scan_indices[i];
    const uint32_t colour = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    // No early return at the first difference: the rest of `shown` must still take this frame's
    // colours for the next comparison.
    changed = changed || (*shown)[i] != colour;
    (*shown)[i] = colour;
  }
  return changed;
}

bool OpenClipWriter(ClipFile format, int fd, int width, int height, ClipWriter* clip, std::string* error) {
  clip->format = format;
  // With rounding to the nearest unit, 25 ms becomes (25000000 + 5000000) / 10000000 = 3 in a GIF
  // and 25 in the others.
  clip->unit_ns = format == ClipFile::kGif ? kCentisecondNs : kMillisecondNs;
  clip->map = MakeNearestMap(pc::kScanWidth, pc::kScanLines, width, height);
  clip->indices.assign(static_cast<size_t>(width) * height, 0);
  switch (format) {
    case ClipFile::kGif: return OpenGif(fd, width, height, &clip->gif, error);
    case ClipFile::kWebp: return OpenWebp(fd, width, height, &clip->webp, error);
    case ClipFile::kApng: return OpenApng(fd, width, height, &clip->apng, error);
  }
  return false;
}

bool WriteClipFrame(ClipWriter* clip, const uint8_t* scan_indices, const uint8_t* palette_rgb, pc::MachineNs at,
                    std::string* error) {
  const int width = static_cast<int>(clip->map.source_column.size());
  // Strides are in bytes, and an index is one byte, so the widths serve as strides.
  ScaleNearest(clip->map, scan_indices, pc::kScanWidth, clip->indices.data(), width);
  // A display frame lasts longer than the unit, so no two frames share a time.
  const int64_t pts = std::max(Pts(*clip, at), clip->last_pts + 1);
  const uint8_t* indices = clip->indices.data();
  bool sent = false;
  switch (clip->format) {
    case ClipFile::kGif: sent = AddGifFrame(&clip->gif, indices, palette_rgb, pts, error); break;
    case ClipFile::kWebp: sent = AddWebpFrame(&clip->webp, indices, palette_rgb, pts, error); break;
    case ClipFile::kApng: sent = AddApngFrame(clip->apng.get(), indices, palette_rgb, pts, error); break;
  }
  if (!sent) return false;
  // Moved on only after the encoder took the frame; a failed one leaves the time and the count as
  // they were.
  clip->last_pts = pts;
  ++clip->frames;
  return true;
}

bool CloseClipWriter(ClipWriter* clip, pc::MachineNs end, std::string* error) {
  // At least one unit after the last frame, so that frame never ends up with no duration.
  const int64_t end_pts = std::max(Pts(*clip, end), clip->last_pts + 1);
  switch (clip->format) {
    case ClipFile::kGif: return CloseGif(&clip->gif, end_pts, error);
    case ClipFile::kWebp: return CloseWebp(&clip->webp, end_pts, error);
    case ClipFile::kApng: return CloseApng(clip->apng.get(), end_pts, error);
  }
  return false;
}

void AbandonClipWriter(ClipWriter* clip) {
  // Null unless an APNG was opened.
  if (clip->apng) AbandonApng(clip->apng.get());
  clip->gif.file.reset();  // giflib closes what it has written
}
