// An animated picture file made of display frames, each shown for as long as it
// was on the screen, looping: GIF (host/recorder/gif_writer.h: the DAC's indices
// and colours; delays in hundredths of a second); APNG through FFmpeg (RGB,
// delays in milliseconds); lossless animated WebP through libwebp's animation
// encoder (FFmpeg's wrapper of it ends the last frame early and its muxer plays
// the clip once). Frame times are rounded from the clip's own start, so
// durations never drift from the show's and the total is exact to the unit.
#pragma once

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/record_format.h"
#include "host/recorder/container.h"
#include "host/recorder/frame_layout.h"
#include "host/recorder/gif_writer.h"
#include "host/shared/nearest_scale.h"
#include "pc/machine_time.h"

namespace recorder {

using ClipFormat = RecordFormat;  // kGif, kWebp or kApng

struct WebPAnimEncoderFree {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

struct ClipWriter {
  ClipFormat format = RecordFormat::kGif;
  std::string path;
  GifWriter gif;
  // APNG.
  Output out;
  CodecContextPtr codec;
  AVStream* stream = nullptr;
  PacketPtr packet;
  // WebP: the whole animation is kept until the end, then written at once.
  std::unique_ptr<WebPAnimEncoder, WebPAnimEncoderFree> webp;
  WebPConfig webp_config{};
  std::vector<uint32_t> argb;  // a picture for it
  int width = 0, height = 0;
  NearestMap map;                // the scan-out into the clip's size
  std::vector<uint8_t> indices;  // the last frame, at the clip's size
  std::vector<uint8_t> palette;  // and its 256 colours
  int64_t unit_ns = 0;           // the file's time unit
  int64_t last_pts = -1;
  int64_t frames = 0;
};

// The picture is kClipPicture (the scan-out's 400 lines in pairs) enlarged to the
// size (host/core/record_format.h), each pixel the scan-out pixel it falls in.
bool OpenClipWriter(ClipFormat format, const std::string& path, VideoSize size, ClipWriter* clip, std::string* error);

// A display frame (the scan-out's DAC indices and the DAC's colours,
// pc::ScanOutIndexed) shown from `at`, counted from the clip's start.
bool WriteClipFrame(ClipWriter* clip, const uint8_t* scan_indices, const uint8_t* palette_rgb, pc::MachineNs at,
                    std::string* error);

// The last frame lasts until `end`; writes the file's end and closes it.
bool CloseClipWriter(ClipWriter* clip, pc::MachineNs end, std::string* error);

}  // namespace recorder
