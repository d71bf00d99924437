// A Scream Tracker 3 module writer. It lays a module out the way Scream Tracker 3.20 saves one:
// the 96-byte header, the order list (even length, closed by 0xFF), the instrument and pattern
// parapointers, the default pan table, then the "SCRS" sample headers, the packed patterns and
// the sample data, each starting on a 16-byte paragraph. Samples are stored unsigned.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace forge::s3m {

inline constexpr int kRows = 64;
inline constexpr int kMaxChannels = 32;
inline constexpr std::uint8_t kNoNote = 255;
inline constexpr std::uint8_t kNoteCut = 254;
inline constexpr std::uint8_t kNoVolume = 255;
inline constexpr std::uint16_t kTrackerVersion = 0x1320;  // Scream Tracker 3.20
inline constexpr std::uint32_t kReferenceC2Spd = 8363;     // plays C-4 at the sample's own pitch
inline constexpr std::size_t kMaxSampleBytes = 64000;      // the tracker keeps no more of a sample

// Effect letters as stored: A = 1, B = 2, ...
constexpr std::uint8_t Effect(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }

struct Cell {
  std::uint8_t note = kNoNote;  // (octave << 4) | semitone, kNoteCut, or kNoNote
  std::uint8_t instrument = 0;  // 1-based; 0 none
  std::uint8_t volume = kNoVolume;  // 0..64 or kNoVolume
  std::uint8_t command = 0;     // Effect(letter) or 0
  std::uint8_t info = 0;
};

// Parses "C-4", "C#4", "^^^" (note cut) or "---"/"..." (no note). Throws on anything else.
std::uint8_t ParseNote(std::string_view text);

struct Pattern {
  std::array<std::array<Cell, kMaxChannels>, kRows> rows{};
  Cell& At(int row, int channel) { return rows.at(row).at(channel); }
};

struct Sample {
  std::string name;      // up to 27 characters
  std::string filename;  // DOS 8.3, up to 12 characters
  std::vector<std::int16_t> pcm;  // signed; stored unsigned, 16- or 8-bit
  bool sixteen_bit = true;
  bool looped = false;
  std::uint32_t loop_begin = 0, loop_end = 0;  // in sample frames, end exclusive
  std::uint8_t volume = 64;
  std::uint32_t c2spd = kReferenceC2Spd;
};

struct Channel {
  std::uint8_t setting;  // 0..7 left PCM channels L1..L8, 8..15 right R1..R8
  std::uint8_t pan;      // 0 (left) .. 15 (right)
};

struct Module {
  std::string title;  // up to 27 characters
  std::uint8_t global_volume = 64;
  std::uint8_t initial_speed = 6;
  std::uint8_t initial_tempo = 125;
  std::uint8_t master_volume = 48;  // written with the stereo bit set
  std::vector<Channel> channels;    // channel i of the patterns is channels[i]
  std::vector<std::uint8_t> orders;  // pattern numbers, played in this order
  std::vector<Sample> samples;       // instrument i + 1
  std::vector<Pattern> patterns;
};

// Throws std::invalid_argument for a module that cannot be written (bad references, too many
// channels, a pattern or file past what parapointers reach, a loop outside its sample, a sample
// longer than the tracker keeps).
Bytes WriteModule(const Module& module);

}  // namespace forge::s3m
