// The notation the song is written in, and what turns it into tracker cells. A track is one
// channel's cells, one a row; at speed 6 four rows are a beat and 16 rows a bar of 4/4.
//
// Notes are written at the pitch they sound, in tracker spelling: "D-5", "C#4", and "Bb3" for a
// flat. An instrument's Voice says how a written note becomes the tracker's note (the sample's
// own pitch at C-4), which sample plays it and at what volume.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "music/s3m_writer.h"

namespace forge::score {

inline constexpr int kRowsPerBeat = 4;
inline constexpr int kRowsPerBar = 16;

using Track = std::vector<s3m::Cell>;

Track operator+(Track a, const Track& b);
Track Times(const Track& t, int n);
Track Rest(int rows);  // rows with nothing in them
int Bars(const Track& t);  // throws unless the track is whole bars

// A pitch in semitones: octave * 12 + semitone, so C-4 is 48.
int ParsePitch(std::string_view name);
std::uint8_t TrackerNote(int pitch);  // throws outside C-0 .. B-7

struct Voice {
  std::uint8_t instrument = 0;
  int transpose = 0;  // semitones from the written pitch to the tracker note
  std::uint8_t volume = s3m::kNoVolume;  // put in the volume column of every note struck
};

// One token a row:
//   "D-5"     strike the note; "D-5:40" strikes it at volume 40
//   "..."     nothing new: the note rings on
//   "~~~"     the note rings on with vibrato
//   "^^^"     release: the note fades out within the row
//   "A-5>"    slide from the sounding note to A-5 (tone portamento, a few ticks a semitone)
//   "vvv"     the note falls (pitch slide down); "///" it rises
Track Notes(std::string_view text, const Voice& voice);

// One character a row for percussion: '.' nothing, any other character a hit from the legend.
struct Hit {
  char mark;
  std::uint8_t instrument;
  std::uint8_t volume = s3m::kNoVolume;
  std::uint8_t command = 0, info = 0;  // an effect with the hit, e.g. a retrigger for a roll
  int pitch = 48;                      // the tracker note struck, C-4 by default
};
Track Steps(std::string_view text, std::initializer_list<Hit> legend);

// Chords, each "Dm", "Bb", "A7", "Gm7", "Bbmaj7", "Csus4", "Dsus2", "Fadd9", lasting a bar, or
// "Gm:2" for two beats. "|" is only there to show the bars.
struct Chord {
  int root = 0;                // pitch class 0..11, C = 0
  std::vector<int> intervals;  // semitones above the root, starting with 0
  int beats = 4;
};
std::vector<Chord> Chords(std::string_view text);

// The chords held by `voices` channels of one instrument, in close position between `low` and
// 19 semitones above it. Each voice moves to the nearest note of the next chord; the first chord
// is struck and the others are reached by a tone portamento at full speed, so a looped pad never
// restarts its attack. One track per voice, lowest first.
std::vector<Track> Pad(const std::vector<Chord>& progression, int voices, int low, const Voice& voice);

// An arpeggio: one character a row, started afresh at every chord and repeated through it.
// A digit k is the chord's tone k counted upward from its root in the octave of `base`
// (0 the root, 1 the next tone, and on into the octaves above); '.' is nothing, '^' release.
Track Arpeggio(const std::vector<Chord>& progression, std::string_view pattern, int base, const Voice& voice);

// A bass line over the chords: one character a row, started afresh at every chord. 'R' the
// root (the lowest at or above `low`), 'o' the root an octave up, '5' the fifth above the root,
// '3' the third, '7' the seventh, '.' rings on, '^' release.
Track Bassline(const std::vector<Chord>& progression, std::string_view rhythm, int low, const Voice& voice);

// Chords as the tracker's arpeggio (J): the root struck with the chord's next two tones
// cycling over it tick by tick, one character a row, started afresh at every chord: 'x'
// strike, '-' the chord goes on, '.' the root alone rings on, '^' release. The root is the
// lowest at or above `low`.
Track ChipChords(const std::vector<Chord>& progression, std::string_view rhythm, int low, const Voice& voice);

// The volume slides down by `per_tick` (1..15) on each tick but the first of every row in
// [from, to) that has no effect of its own: a fade-out.
Track FadeOut(Track track, int from, int to, std::uint8_t per_tick);

// The track delayed by `rows` (its first rows empty, its last rows dropped), every note at
// `volume`: a tracker echo for a second channel.
Track Echo(const Track& track, int rows, std::uint8_t volume);

// A tracker delay line for a second channel: every note of `track` comes back once a tap,
// `rows` rows and `ticks` ticks (a note delay, SDx) after it, at the tap's volume, and, where a
// tap has no delay, moved to its pan (S8x). Each tap lasts until the next tap's time, or as
// long as the note did if that is shorter, and then fades. Where two taps meet, the louder
// wins. No tap crosses a multiple of `window` rows, so equal stretches of `track` that begin
// at such a multiple give equal echoes.
struct Tap {
  int rows = 3;
  int ticks = 0;               // 0..5 at speed 6
  std::uint8_t volume = 16;
  int pan = -1;                // 0..15, or -1 to leave the pan as it is
};
Track Echoes(const Track& track, std::initializer_list<Tap> taps, int window);

}  // namespace forge::score
