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

#include "host/recorder/container.h"
#include "host/recorder/frame_layout.h"
#include "host/recorder/gif_writer.h"
#include "host/shared/nearest_scale.h"
#include "pc/machine_time.h"

namespace recorder {

enum class ClipFormat { kGif, kWebp, kApng };

// From the file name's extension (any case): .gif, .webp, .apng (or .png).
std::optional<ClipFormat> ClipFormatForPath(const std::string& path);

// The picture is 320x200 (the scan-out's 400 lines in pairs) enlarged by whole
// factors across and down, each frame pixel the scan-out pixel it falls in. By
// default 640x400, as DOS pictures are shared, and a GIF 320x200: its compression
// grows with the pixels (a 10 s GIF of the mirror scene is 18 MB at 640x400, 7 MB
// at 320x200; WebP's 7 MB either way; docs/clips.md has the figures).
VideoSize DefaultClipSize(ClipFormat format);
constexpr int kMaxClipFactor = 8;
// False with a message for a size that is not such an enlargement.
bool ValidClipSize(VideoSize size, std::string* error);

struct WebPAnimEncoderFree {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

struct ClipWriter {
  ClipFormat format = ClipFormat::kGif;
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

bool OpenClipWriter(ClipFormat format, const std::string& path, VideoSize size, ClipWriter* clip, std::string* error);

// A display frame (the scan-out's DAC indices and the DAC's colours,
// pc::ScanOutIndexed) shown from `at`, counted from the clip's start.
bool WriteClipFrame(ClipWriter* clip, const uint8_t* scan_indices, const uint8_t* palette_rgb, pc::MachineNs at,
                    std::string* error);

// The last frame lasts until `end`; writes the file's end and closes it.
bool CloseClipWriter(ClipWriter* clip, pc::MachineNs end, std::string* error);

}  // namespace recorder
