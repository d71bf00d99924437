/*
 * Writes an animated GIF one frame behind its caller, because a frame's delay is stored ahead of
 * its pixels and is known only when the next frame or the end arrives. AddGifFrame writes the
 * waiting frame through PutPending and then keeps the new one; CloseGif writes the last. The first
 * frame written also brings the header, the file's colour table and the loop extension. giflib's
 * bytes go out through WriteToFile, which keeps the system's error in the writer for Failed to
 * report.
 */
#include "host/shared/gif_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kColours = 256;
// A frame's delay is 16 bits of hundredths: 655 s, more than the show lasts.
constexpr int64_t kMaxDelay = 65535;

// giflib says only that a write failed; the system's reason is kept by WriteToFile.
bool Failed(GifWriter* gif, const std::string& what, std::string* error) {
  *error = what + ": " + (gif->write_errno ? std::strerror(gif->write_errno) : GifErrorString(gif->file->Error));
  // The constant result lets a caller report and leave in one return statement.
  return false;
}

// Owns a giflib colour table for the length of a scope. The map is null when giflib could not
// allocate it, so callers test it before use.
struct ColourMap {
  ColorMapObject* map;
  explicit ColourMap(const uint8_t* rgb) : map(GifMakeMapObject(kColours, nullptr)) {
    if (!map) return;
    for (int i = 0; i < kColours; ++i) map->Colors[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  ~ColourMap() { GifFreeMapObject(map); }
  // A copy would free the same table twice.
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
};

// Played over and over: the Netscape application extension with a loop count of 0.
bool PutLoop(GifWriter* gif, std::string* error) {
  // The 1 is the sub-block's id; the two zeros are the 16-bit loop count.
  const uint8_t loop[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif->file.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif->file.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif->file.get(), 3, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif->file.get()) == GIF_ERROR) {
    return Failed(gif, "the GIF's loop", error);
  }
  return true;
}

// The pending frame, lasting `delay` hundredths.
bool PutPending(GifWriter* gif, int64_t delay, std::string* error) {
  GifFileType* file = gif->file.get();
  // An empty `shown` means nothing has been written yet.
  if (gif->shown.empty()) {
    gif->global_palette = gif->pending_palette;
    ColourMap global(gif->global_palette.data());
    if (!global.map) return Failed(gif, "the GIF's colours", error);
    // True selects GIF89a, the version that has the loop and delay extensions.
    EGifSetGifVersion(file, true);
    if (EGifPutScreenDesc(file, gif->width, gif->height, 8, 0, global.map) == GIF_ERROR) {
      return Failed(gif, "the GIF's header", error);
    }
    if (!PutLoop(gif, error)) return false;
  }
  // The rectangle that changed, when the colours are the file's; all of it otherwise.
  const bool own_colours = gif->pending_palette != gif->global_palette;
  int left = 0, top = 0, right = gif->width, bottom = gif->height;
  if (!own_colours && !gif->shown.empty()) {
    // The rectangle starts inside out, so the first differing row sets it through min and max. If
    // no row differs, right stays 0 and the test after the loop catches it.
    left = gif->width;
    right = 0;
    top = gif->height;
    bottom = 0;
    for (int y = 0; y < gif->height; ++y) {
      const uint8_t* a = gif->pending.data() + y * gif->width;
      const uint8_t* b = gif->shown.data() + y * gif->width;
      if (std::memcmp(a, b, gif->width) == 0) continue;
      top = std::min(top, y);
      bottom = y + 1;
      // The memcmp above found a difference, so both scans stop within the row. If columns 10 to
      // 19 differ, x0 becomes 10 and x1 becomes 20, one past the last, for a width of 10.
      int x0 = 0, x1 = gif->width;
      while (a[x0] == b[x0]) ++x0;
      while (a[x1 - 1] == b[x1 - 1]) --x1;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    if (right <= left) left = 0, right = 1, top = 0, bottom = 1;  // the same picture: one pixel
  }
  GraphicsControlBlock control{};
  // The earlier picture stays in place, so pixels outside the rectangle need not be stored again.
  control.DisposalMode = DISPOSE_DO_NOT;
  // Cut to the limit before the cast, since the format has only 16 bits for it.
  control.DelayTime = static_cast<int>(std::min(delay, kMaxDelay));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) {
    return Failed(gif, "a GIF frame's delay", error);
  }
  ColourMap local(gif->pending_palette.data());
  // The local table is built for every frame, but failing to get it matters only when the frame
  // uses it.
  if (own_colours && !local.map) return Failed(gif, "the GIF's colours", error);
  if (EGifPutImageDesc(file, left, top, right - left, bottom - top, false, own_colours ? local.map : nullptr) ==
      GIF_ERROR) {
    return Failed(gif, "a GIF frame", error);
  }
  for (int y = top; y < bottom; ++y) {
    if (EGifPutLine(file, gif->pending.data() + y * gif->width + left, right - left) == GIF_ERROR) {
      return Failed(gif, "writing the GIF", error);
    }
  }
  gif->shown = gif->pending;
  return true;
}

// giflib's output: the bytes to the file, all of them or none.
int WriteToFile(GifFileType* file, const GifByteType* bytes, int count) {
  GifWriter* gif = static_cast<GifWriter*>(file->UserData);
  for (int done = 0; done < count;) {
    // write may take only part of the bytes; the loop carries on from where it stopped.
    const ssize_t n = write(gif->fd, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a full disk is given as the reason.
      gif->write_errno = n < 0 ? errno : ENOSPC;
      // Any result other than count tells giflib that the write failed.
      return 0;
    }
    done += static_cast<int>(n);
  }
  return count;
}

}  // namespace

bool OpenGif(int fd, int width, int height, GifWriter* gif, std::string* error) {
  int code = 0;
  gif->fd = fd;
  // giflib keeps this pointer as UserData for WriteToFile, so the GifWriter must stay at the same
  // address until the file is closed.
  gif->file.reset(EGifOpen(gif, WriteToFile, &code));
  if (!gif->file) {
    *error = std::string("the GIF encoder: ") + GifErrorString(code);
    return false;
  }
  gif->width = width;
  gif->height = height;
  return true;
}

bool AddGifFrame(GifWriter* gif, const uint8_t* indices, const uint8_t* palette_rgb, int64_t at, std::string* error) {
  // A negative time means no frame is waiting. Frames at 0 and 7 give the first a delay of 7
  // hundredths.
  if (gif->pending_at >= 0 && !PutPending(gif, at - gif->pending_at, error)) return false;
  // The indices and colours are copied, so the caller can reuse its buffers for the next frame.
  gif->pending.assign(indices, indices + static_cast<size_t>(gif->width) * gif->height);
  gif->pending_palette.assign(palette_rgb, palette_rgb + 3 * kColours);
  gif->pending_at = at;
  return true;
}

bool CloseGif(GifWriter* gif, int64_t end, std::string* error) {
  if (gif->pending_at >= 0 && !PutPending(gif, end - gif->pending_at, error)) return false;
  int code = 0;
  // Released first, so that the pointer's deleter does not close the file a second time.
  const int closed = EGifCloseFile(gif->file.release(), &code);
  if (closed == GIF_ERROR) {
    *error = std::string("closing the GIF: ") + GifErrorString(code);
    return false;
  }
  return true;
}
