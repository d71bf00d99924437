// Lossless animated WebP through libwebp's own animation encoder: frames in ARGB,
// times in milliseconds, the whole animation kept until the end and written at
// once. (FFmpeg's wrapper of this encoder ends the last frame one unit after it
// starts, and its muxer plays the clip once.)
#pragma once

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WebPAnimEncoderFree {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

struct WebpWriter {
  int fd = -1;
  int width = 0, height = 0;
  std::unique_ptr<WebPAnimEncoder, WebPAnimEncoderFree> encoder;
  WebPConfig config{};
  std::vector<uint32_t> argb;  // a picture for it
};

// Written through fd (the output's partial file; it stays the caller's).
bool OpenWebp(int fd, int width, int height, WebpWriter* webp, std::string* error);
// A frame (width x height indices, 768 bytes of colours) from `at` milliseconds.
bool AddWebpFrame(WebpWriter* webp, const uint8_t* indices, const uint8_t* palette_rgb, int64_t at,
                  std::string* error);
// The last frame lasts until `end`; the file is written.
bool CloseWebp(WebpWriter* webp, int64_t end, std::string* error);
