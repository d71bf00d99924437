// The whole show headless in machine time, remembered as digests: for every span of the
// run (before the first scene, each scene, the gap after it) one digest of its display
// frames and one of the music's samples, and a check byte for every display frame and
// every block of samples, so that a run that differs can be told where it first differs.
// The committed table (tests/golden) is what the show looked and sounded like.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// The BIOS clock the runs start at (--no-setup: no set-up screens).
inline constexpr const char* kTimeOfDay = "12:00:00";
inline constexpr int kTimeOfDaySeconds = 12 * 3600;
inline constexpr uint32_t kSeeds[] = {1, 7};
// A sample block is a tenth of a second of sound.
inline constexpr int kBlocksPerSecond = 10;

struct Span {
  std::string name;  // "start", a scene's procedure ("RunPlane"), or "after RunPlane"
  int64_t first_frame = 0, frames = 0;    // display frames (retrace index from power-on)
  int64_t first_sample = 0, samples = 0;  // sample frames from the span's start to the next's
  uint64_t frame_digest = 0, sample_digest = 0;
};

struct ShowDigest {
  uint32_t seed = 0;
  int exit_code = -1;
  int rate_hz = 0, bytes_per_sample_frame = 0;  // the sound as it was rendered
  int64_t show_began_ns = -1;                   // machine time of show time 0
  std::vector<Span> spans;
  std::vector<uint8_t> frame_checks;  // one a display frame, from frame 0
  std::vector<uint8_t> block_checks;  // one a sample block, from block 0
};

// Runs the whole show with the seed in the current folder (which holds the data files).
ShowDigest DigestShow(uint32_t seed);

// The table (one line a span) and the check bytes, as the committed files hold them.
std::string TableText(const std::vector<ShowDigest>& shows);
std::string ChecksText(const std::vector<ShowDigest>& shows);
// Reads them back; false with a message when they do not parse.
bool ParseGolden(const std::string& table, const std::string& checks, std::vector<ShowDigest>* shows,
                 std::string* error);

// Empty when the run matches the golden one; otherwise what first differs: the seed, the
// first display frame (its span, number, number in the span and show time) and the first
// sample block (its span, number and time).
std::string Differences(const ShowDigest& golden, const ShowDigest& run);

}  // namespace golden
