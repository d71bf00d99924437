/*
 * Turns a file name into a recording format, then checks or supplies the picture size and frame
 * rate for it. The two size checks return false with a message in *error, which must not be null,
 * and leave it untouched on success. Nothing here keeps state.
 */
#include "host/core/record_format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

std::string SizeText(VideoSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::optional<RecordFormat> RecordFormatForPath(const std::string& path) {
  // Looking for a slash as well keeps a dot in a folder's name from counting: "out.mp4/run" stops
  // at the slash and gives no format.
  const size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return std::nullopt;
  std::string ext = path.substr(dot);
  // tolower takes an unsigned char's value; a negative char would be undefined behaviour.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".mp4") return RecordFormat::kMp4;
  if (ext == ".mkv") return RecordFormat::kMkv;
  if (ext == ".gif") return RecordFormat::kGif;
  if (ext == ".webp") return RecordFormat::kWebp;
  if (ext == ".apng") return RecordFormat::kApng;
  return std::nullopt;
}

bool ValidVideoSize(VideoSize size, std::string* error) {
  if (size.width < kMinVideoSize.width || size.height < kMinVideoSize.height || size.width > kMaxVideoSize.width ||
      size.height > kMaxVideoSize.height || size.width % 2 || size.height % 2) {
    *error = SizeText(size) + " is not an even width and height from " + SizeText(kMinVideoSize) + " to " +
             SizeText(kMaxVideoSize);
    return false;
  }
  return true;
}

bool VideoSizeFits(RecordFormat format, VideoSize size, std::string* error) {
  if (IsClip(format)) {
    const int across = size.width / kClipPicture.width, down = size.height / kClipPicture.height;
    // The two factors may differ: 1600x1200 is 5 across and 6 down. Zero leaves no remainder, so
    // the tests below 1 refuse it.
    if (size.width % kClipPicture.width || size.height % kClipPicture.height || across < 1 || down < 1 ||
        across > kMaxClipFactor || down > kMaxClipFactor) {
      *error = SizeText(size) + " is not the " + SizeText(kClipPicture) + " picture enlarged by whole factors of 1 to " +
               std::to_string(kMaxClipFactor) + " across and down (320x200, 640x400, 1600x1200, ...)";
      return false;
    }
    // Clips return before the even-size and minimum-to-maximum rule, which binds only video.
    return true;
  }
  if (!ValidVideoSize(size, error)) return false;
  // Widened before multiplying, so the product is computed in 64 bits.
  if (format == RecordFormat::kMkv && int64_t{size.width} * size.height > kMaxLosslessPixels) {
    *error = std::to_string(size.width) + "x" + std::to_string(size.height) +
             " is too large for a lossless .mkv, whose encoder keeps about 148 bytes a pixel: at most " +
             std::to_string(kMaxLosslessPixels) + " pixels (1280x960)";
    return false;
  }
  return true;
}

VideoSize DefaultVideoSize(RecordFormat format) {
  switch (format) {
    case RecordFormat::kMp4: return kDefaultMp4Size;
    case RecordFormat::kMkv: return kScanOutSize;
    case RecordFormat::kGif: return kDefaultGifSize;
    case RecordFormat::kWebp:
    case RecordFormat::kApng: return kDefaultClipSize;
  }
  return kScanOutSize;
}

int DefaultFps(RecordFormat format) { return format == RecordFormat::kMp4 ? kDefaultMp4Fps : kNativeFps; }
