/*
 * Encodes palette frames into one lossless animation held in memory, then writes it to the
 * caller's descriptor. OpenWebp must succeed first, AddWebpFrame follows for each frame in order
 * of time, and CloseWebp comes last, as nothing reaches the descriptor before it. The frames share
 * the argb buffer, whose size OpenWebp sets.
 */
#include "host/shared/webp_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// libwebp's effort, 0 to 6, and its quality, which is effort when lossless: what a
// 10 s clip at 640x400 takes at each is in docs/clips.md.
constexpr int kMethod = 1;
constexpr float kEffort = 20;

// Returns false so that a caller can report and fail in one statement; the encoder must exist, as
// the message comes from it.
bool Failed(WebpWriter* webp, std::string* error) {
  *error = std::string("the WebP encoder: ") + WebPAnimEncoderGetError(webp->encoder.get());
  return false;
}

}  // namespace

bool OpenWebp(int fd, int width, int height, WebpWriter* webp, std::string* error) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&webp->config)) {
    *error = "this libwebp is not the one the program was built with";
    return false;
  }
  options.anim_params.loop_count = 0;  // over and over
  options.anim_params.bgcolor = 0xFF000000;
  // Every frame may be a difference from the one before: no key frames forced.
  options.kmin = 1000000 - 1;
  options.kmax = 1000000;
  webp->config.lossless = 1;
  webp->config.exact = 1;  // colours under transparent pixels are kept too
  webp->config.method = kMethod;
  webp->config.quality = kEffort;
  webp->fd = fd;
  webp->width = width;
  webp->height = height;
  webp->encoder.reset(WebPAnimEncoderNew(width, height, &options));
  if (!webp->encoder) {
    *error = "out of memory for the WebP encoder";
    return false;
  }
  webp->argb.assign(static_cast<size_t>(width) * height, 0);
  return true;
}

bool AddWebpFrame(WebpWriter* webp, const uint8_t* indices, const uint8_t* palette_rgb, int64_t at,
                  std::string* error) {
  for (size_t i = 0; i < webp->argb.size(); ++i) {
    const uint8_t* rgb = palette_rgb + 3 * indices[i];
    // Alpha is set to 0xFF, so each pixel is opaque: the colour 12 34 56 becomes 0xFF123456.
    webp->argb[i] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    *error = "a WebP picture";
    return false;
  }
  picture.use_argb = 1;
  picture.width = webp->width;
  picture.height = webp->height;
  picture.argb = webp->argb.data();  // not owned: nothing to free
  picture.argb_stride = webp->width;
  return WebPAnimEncoderAdd(webp->encoder.get(), &picture, static_cast<int>(at), &webp->config) ||
         Failed(webp, error);
}

bool CloseWebp(WebpWriter* webp, int64_t end, std::string* error) {
  // A null picture adds no frame: its time marks where the last one ends, which gives that frame
  // its duration.
  if (!WebPAnimEncoderAdd(webp->encoder.get(), nullptr, static_cast<int>(end), nullptr)) return Failed(webp, error);
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(webp->encoder.get(), &data)) return Failed(webp, error);
  // Frees the assembled bytes on each return below, a failed write included.
  std::unique_ptr<WebPData, void (*)(WebPData*)> hold(&data, WebPDataClear);
  for (size_t done = 0; done < data.size;) {
    const ssize_t n = write(webp->fd, data.bytes + done, data.size - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it is reported as a full disk instead of being
    // tried forever.
    if (n <= 0) {
      *error = std::string("writing the clip: ") + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    // A write may take only part of the data; the next one goes on from there.
    done += static_cast<size_t>(n);
  }
  return true;
}
