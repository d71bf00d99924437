// Reading a recording back with FFmpeg's libraries and a screenshot with libpng,
// so that tests can hold the file against what the machine showed.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace test {

struct VideoStream {
  std::string codec;
  int width = 0, height = 0;
  int sar_num = 0, sar_den = 0;    // sample aspect
  int rate_num = 0, rate_den = 0;  // average frame rate
  int64_t frames = 0;              // packets, one a frame
  int64_t decoded = 0;             // frames decoded (up to the last one asked for)
  double end_s = 0;                // the end of the last frame
  std::vector<double> times_s;     // each frame's presentation time, in order
};

struct AudioStream {
  std::string codec;
  int rate_hz = 0, channels = 0;
  double start_s = 0;              // the first sample's time
  int64_t samples = 0;             // decoded, a channel
  std::vector<int16_t> pcm;        // decoded, interleaved, when asked for (16-bit streams only)
};

struct Recording {
  bool ok = false;
  std::string error;
  VideoStream video;
  AudioStream audio;
  // Decoded frames asked for, by frame index, 0x00RRGGBB (RGB streams only).
  std::vector<std::pair<int64_t, std::vector<uint32_t>>> pictures;
};

// Reads the whole file: stream facts, every frame's time, the audio decoded,
// and the pictures of the frames in `keep`. A stream the file lacks stays empty.
Recording ReadRecording(const std::string& path, const std::set<int64_t>& keep, bool keep_pcm);

// An 8-bit PNG as 0x00RRGGBB; empty when it cannot be read.
std::vector<uint32_t> ReadPngRgb(const std::string& path, int* width, int* height);

}  // namespace test
