// The recordings a run can make: the format a file name asks for, and the video
// sizes each takes. The recorder (host/recorder) writes them; the command line
// refuses what it could not write before anything runs.
#pragma once

#include <optional>
#include <string>

#include "host/core/defaults.h"
#include "host/shared/clip_file.h"

// "1600x1200".
std::string SizeText(VideoSize size);

// .mp4: H.264 and AAC, for sharing. .mkv: FFV1 and FLAC, lossless. Clips, to share
// a moment: .gif, .webp (lossless) and .apng, every changed frame for as long as it
// was shown, looping, no sound.
enum class RecordFormat { kMp4, kMkv, kGif, kWebp, kApng };
constexpr bool IsClip(RecordFormat format) { return format != RecordFormat::kMp4 && format != RecordFormat::kMkv; }
// A clip's kind of file (IsClip).
constexpr ClipFile ClipFileOf(RecordFormat format) {
  return format == RecordFormat::kGif ? ClipFile::kGif : format == RecordFormat::kWebp ? ClipFile::kWebp : ClipFile::kApng;
}

// From the file name's extension (any case); none for other names.
std::optional<RecordFormat> RecordFormatForPath(const std::string& path);

// False with a message for a size no recording takes: not even, or outside
// kMinVideoSize..kMaxVideoSize.
bool ValidVideoSize(VideoSize size, std::string* error);
// False with a message for a size the format cannot take (a clip's: a whole
// enlargement of kClipPicture).
bool VideoSizeFits(RecordFormat format, VideoSize size, std::string* error);
VideoSize DefaultVideoSize(RecordFormat format);
// Frames a second, or kNativeFps.
int DefaultFps(RecordFormat format);
