#include "host/core/record_format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

std::string SizeText(VideoSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::optional<RecordFormat> RecordFormatForPath(const std::string& path) {
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".mp4") return RecordFormat::kMp4;
  if (ext == ".mkv") return RecordFormat::kMkv;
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
  if (!ValidVideoSize(size, error)) return false;
  if (format == RecordFormat::kMkv && int64_t{size.width} * size.height > kMaxLosslessPixels) {
    *error = std::to_string(size.width) + "x" + std::to_string(size.height) +
             " is too large for a lossless .mkv, whose encoder keeps about 148 bytes a pixel: at most " +
             std::to_string(kMaxLosslessPixels) + " pixels (1280x960)";
    return false;
  }
  return true;
}

VideoSize DefaultVideoSize(RecordFormat format) {
  return format == RecordFormat::kMp4 ? kDefaultMp4Size : kScanOutSize;
}

int DefaultFps(RecordFormat format) { return format == RecordFormat::kMp4 ? kDefaultMp4Fps : kNativeFps; }
