// The notation the soundtrack is written in (tools/forge/music/score.h, arrangement.h): what each
// token and chord name turns into, how the pad leads its voices, and how sections become
// patterns with their tempo changes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "forge/music/arrangement.h"
#include "forge/music/score.h"

namespace {

namespace s3m = forge::s3m;
namespace score = forge::score;

// Short strings of notation go through the parsers and generators, and single rows of the
// resulting tracks are then checked field by field: note, instrument, volume, command and info.
// Most expected notes are spelled as names and converted by ParsePitch and TrackerNote, so the
// first test, which pins those two to plain numbers, carries the later ones. The Score tests stay
// with tracks and chords, while the Arrangement tests put tracks into sections and patterns. The
// tests share no changing state, just this constant voice: instrument 7, no transposition, volume
// 40.
constexpr score::Voice kVoice{7, 0, 40};

TEST(Score, PitchNamesInTrackerSpellingWithFlats) {
  struct Case {
    const char* name;
    int pitch;
  };
  // A pitch is octave * 12 plus the semitone, so C-4 is 48. Accidentals may cross the octave: Cb4
  // is 48 - 1 = 47 and B#3 is 36 + 11 + 1 = 48. B-7, at 95, is the highest name tried.
  for (Case c : {Case{"C-0", 0}, Case{"C-4", 48}, Case{"C#4", 49}, Case{"Db4", 49}, Case{"Bb3", 46},
                 Case{"A-5", 69}, Case{"Cb4", 47}, Case{"B#3", 48}, Case{"B-7", 95}}) {
    EXPECT_EQ(score::ParsePitch(c.name), c.pitch) << c.name;
  }
  // The spelling is strict: an upper-case letter, then a dash or accidental, then the octave. C-8
  // is well spelled but would be 96, past the range.
  for (const char* bad : {"H-4", "C-8", "C4", "C--4", "c-4", "C#", ""}) {
    EXPECT_THROW(score::ParsePitch(bad), std::invalid_argument) << bad;
  }
  // 49 is 4 * 12 + 1, so the cell byte has octave 4 above semitone 1.
  EXPECT_EQ(score::TrackerNote(49), 0x41);  // octave in the high nibble
  EXPECT_THROW(score::TrackerNote(96), std::invalid_argument);
  EXPECT_THROW(score::TrackerNote(-1), std::invalid_argument);
}

TEST(Score, NoteTokensStrikeRingVibrateAndRelease) {
  const score::Voice lead{9, -12, 44};  // sounds an octave above the tracker note
  const score::Track t = score::Notes("D-5 ... ~~~ ^^^ | F-5:20", lead);
  // The bar line is for the eye and adds no row: five tokens, five cells.
  ASSERT_EQ(t.size(), 5u);
  // The voice's -12 is added to the written pitch: D-5 is 62, less 12 is 50, which is D-4.
  EXPECT_EQ(t[0].note, score::TrackerNote(score::ParsePitch("D-4")));
  EXPECT_EQ(t[0].instrument, 9);
  EXPECT_EQ(t[0].volume, 44);
  EXPECT_EQ(t[1].note, s3m::kNoNote);
  EXPECT_EQ(t[1].command, 0);
  EXPECT_EQ(t[2].command, s3m::Effect('H'));
  EXPECT_EQ(t[2].note, s3m::kNoNote);
  EXPECT_EQ(t[3].command, s3m::Effect('D'));
  // In the D command a low nibble alone slides the volume down on the ticks after the first. A
  // high nibble of F would make it a fine slide, applied once a row, and the note would ring on.
  EXPECT_EQ(t[3].info & 0xF0, 0) << "a slide down, not a fine slide";
  // The number after the colon replaces the voice's volume of 44 for this note. Volumes end at 64,
  // hence the throw for 65 below.
  EXPECT_EQ(t[4].volume, 20);
  EXPECT_THROW(score::Notes("D-5:65", lead), std::invalid_argument);
  EXPECT_THROW(score::Notes("D5", lead), std::invalid_argument);
}

TEST(Score, SlidesAndBendsKeepTheSoundingNote) {
  const score::Track t = score::Notes("D-5 F-5> vvv /// ^^^", kVoice);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[1].command, s3m::Effect('G')) << "a slide is a tone portamento";
  EXPECT_EQ(t[1].note, score::TrackerNote(score::ParsePitch("F-5")));
  EXPECT_EQ(t[1].instrument, 0) << "no new instrument: the sounding note is not struck again";
  EXPECT_EQ(t[1].volume, 40);
  EXPECT_EQ(t[2].command, s3m::Effect('E'));
  EXPECT_EQ(t[3].command, s3m::Effect('F'));
  for (int i = 1; i < 4; ++i) {
    // An info of 0 would recall the last value used, perhaps one left by another effect.
    EXPECT_GT(t[i].info, 0) << "an explicit speed: ST3 shares one memory between effects";
    EXPECT_LT(t[i].info, 0xE0) << "a slide, not a fine slide";
  }
  // The factor 5 is the ticks after the first in a row of six. The nibble must be at least 13, as
  // 13 * 5 = 65 while 12 * 5 = 60 would leave a loud note audible.
  EXPECT_GE((t[4].info & 0x0F) * 5, 64) << "a release silences a note at full volume within the row";
}

TEST(Score, StepsFollowTheirLegend) {
  // A legend entry is symbol, instrument, volume, command, info and pitch, and those left out
  // default to no command and C-4. Spaces and bar lines take no row, so 'X' lands on row 4.
  const score::Track t = score::Steps("x.r. |X...", {{'x', 1, 40}, {'X', 1, 60}, {'r', 2, 30, s3m::Effect('Q'), 3, 36}});
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].instrument, 1);
  EXPECT_EQ(t[0].note, 0x40);  // C-4
  EXPECT_EQ(t[1].instrument, 0);
  EXPECT_EQ(t[2].command, s3m::Effect('Q'));
  EXPECT_EQ(t[2].note, 0x30);  // C-3
  EXPECT_EQ(t[4].volume, 60);
  // A symbol absent from the legend throws, so a typing slip cannot pass as a rest.
  EXPECT_THROW(score::Steps("x?", {{'x', 1}}), std::invalid_argument);
}

TEST(Score, ChordNames) {
  struct Case {
    const char* name;
    int root;
    // Semitones above the root, not folded into one octave: the ninth of Eadd9 is 14, not 2. The
    // root itself is a pitch class from 0 for C, and the length is 4 beats unless a colon gives
    // another.
    std::vector<int> intervals;
    int beats;
  };
  const Case cases[] = {
      {"Dm", 2, {0, 3, 7}, 4},         {"Bb", 10, {0, 4, 7}, 4},          {"A7", 9, {0, 4, 7, 10}, 4},
      {"Gm7:2", 7, {0, 3, 7, 10}, 2},  {"Bbmaj7", 10, {0, 4, 7, 11}, 4},  {"Csus4", 0, {0, 5, 7}, 4},
      {"F#dim", 6, {0, 3, 6}, 4},      {"Eadd9:8", 4, {0, 4, 7, 14}, 8},
  };
  for (const Case& c : cases) {
    const auto chords = score::Chords(c.name);
    ASSERT_EQ(chords.size(), 1u) << c.name;
    EXPECT_EQ(chords[0].root, c.root) << c.name;
    EXPECT_EQ(chords[0].intervals, c.intervals) << c.name;
    EXPECT_EQ(chords[0].beats, c.beats) << c.name;
  }
  EXPECT_EQ(score::Chords("Dm Bb | F C").size(), 4u);
  for (const char* bad : {"Dx", "H", "Dm:0", "Dm:17"}) EXPECT_THROW(score::Chords(bad), std::invalid_argument) << bad;
}

TEST(Score, PadStrikesOnceThenGlidesEachVoiceToTheNearestNote) {
  const auto voices = score::Pad(score::Chords("Dm Bb F C"), 3, score::ParsePitch("A-3"), kVoice);
  ASSERT_EQ(voices.size(), 3u);
  // Dm in close position D4 F4 A4; Bb keeps D4 and F4 and moves A4 up to Bb4; F takes C4 F4 A4;
  // C moves to C4 E4 G4.
  const char* expected[4][3] = {{"D-4", "F-4", "A-4"}, {"D-4", "F-4", "Bb4"}, {"C-4", "F-4", "A-4"},
                                {"C-4", "E-4", "G-4"}};
  int held[3] = {0, 0, 0};
  // A chord without a length lasts 4 beats of 4 rows, so chord changes fall on rows 0, 16, 32 and
  // 48.
  for (int bar = 0; bar < 4; ++bar) {
    for (int v = 0; v < 3; ++v) {
      const s3m::Cell& c = voices[v].at(bar * 16);
      const int want = score::ParsePitch(expected[bar][v]);
      const int before = bar == 0 ? -1 : score::ParsePitch(expected[bar - 1][v]);
      if (bar == 0) {
        EXPECT_EQ(c.note, score::TrackerNote(want));
        EXPECT_EQ(c.instrument, 7) << "the first chord is struck";
      } else if (want == before) {
        EXPECT_EQ(c.note, s3m::kNoNote) << "bar " << bar << " voice " << v << " holds";
        ++held[v];
      } else {
        EXPECT_EQ(c.note, score::TrackerNote(want)) << "bar " << bar << " voice " << v;
        EXPECT_EQ(c.instrument, 0) << "a glide does not restart the sample";
        EXPECT_EQ(c.command, s3m::Effect('G'));
      }
      // Between chord changes there must be no note at all, or the pad would be struck or bent
      // again within the chord.
      for (int r = 1; r < 16; ++r) EXPECT_EQ(voices[v].at(bar * 16 + r).note, s3m::kNoNote);
    }
  }
  // The middle voice sings F-4 through Dm, Bb and F, then falls to E-4, so it holds at two of the
  // three changes. The count shows that the holding branch was really taken.
  EXPECT_EQ(held[1], 2);
}

TEST(Score, ArpeggioCountsChordTonesUpwardAndBassPicksDegrees) {
  const auto dm = score::Chords("Dm:1");  // four rows
  const score::Track arp = score::Arpeggio(dm, "0 3 5 .", score::ParsePitch("G-3"), kVoice);
  ASSERT_EQ(arp.size(), 4u);
  EXPECT_EQ(arp[0].note, score::TrackerNote(score::ParsePitch("D-4")));  // the root at or above G-3
  EXPECT_EQ(arp[1].note, score::TrackerNote(score::ParsePitch("D-5")));  // tone 3: the root an octave up
  // Tone numbers run on past the chord's size: in a triad, tone 5 is interval 5 % 3 = 2, the
  // fifth, raised by 5 / 3 = 1 octave. That gives 50 + 12 + 7 = 69, A-5.
  EXPECT_EQ(arp[2].note, score::TrackerNote(score::ParsePitch("A-5")));
  EXPECT_EQ(arp[3].note, s3m::kNoNote);
  const score::Track bass = score::Bassline(score::Chords("A7:2"), "R o 5 3 7 . ^ .", score::ParsePitch("A-1"), kVoice);
  // The root is A-1, pitch 21, and the other degrees are counted up from it: 'o' adds 12, '5' adds
  // 7 for E-2, '3' adds 4 for C#2 and '7' adds 10 for G-2.
  const char* degrees[] = {"A-1", "A-2", "E-2", "C#2", "G-2"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bass[i].note, score::TrackerNote(score::ParsePitch(degrees[i]))) << i;
  EXPECT_EQ(bass[6].command, s3m::Effect('D'));
  EXPECT_THROW(score::Bassline(dm, "X", 21, kVoice), std::invalid_argument);
  // An empty pattern has no step to fill the chord's rows with, so it is refused.
  EXPECT_THROW(score::Arpeggio(dm, "", 43, kVoice), std::invalid_argument);
}

TEST(Score, ChipChordsCycleTheChordOverItsRoot) {
  const score::Track t = score::ChipChords(score::Chords("Dm:1 Bbmaj7:1"), "x-.^", score::ParsePitch("G-4"), kVoice);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].note, score::TrackerNote(score::ParsePitch("D-5")));
  EXPECT_EQ(t[0].command, s3m::Effect('J'));
  // The J command alternates the note with two others, one nibble each in semitones: 3 and 7 above
  // D.
  EXPECT_EQ(t[0].info, 0x37) << "minor: the third and the fifth";
  EXPECT_EQ(t[1].command, s3m::Effect('J')) << "'-' keeps the chord going";
  EXPECT_EQ(t[1].note, s3m::kNoNote);
  EXPECT_EQ(t[2].command, 0) << "'.' lets the root ring alone";
  EXPECT_EQ(t[3].command, s3m::Effect('D'));
  // The pattern starts again with the second chord, on row 4.
  EXPECT_EQ(t[4].note, score::TrackerNote(score::ParsePitch("Bb4")));
  // Two nibbles leave no room for a fourth tone, so the major seventh, 11, is dropped.
  EXPECT_EQ(t[4].info, 0x47) << "the two tones after the root";
  EXPECT_THROW(score::ChipChords(score::Chords("Dm:1"), "xo", 48, kVoice), std::invalid_argument);
}

TEST(Score, EchoTapsFadeMoveAndStayInTheirWindow) {
  const score::Track t = score::Notes("C-5 ... ^^^ ... ... ... ... ... D-5 ... ... ... ... ... ... ...", kVoice);
  // A tap is rows late, ticks late, volume and pan position, with -1 leaving the pan alone. A cell
  // has one command, and here the first tap spends it on panning (S8x) and the second on a delay
  // (SDx). The last argument is the window's length in rows.
  const score::Track e = score::Echoes(t, {{2, 0, 20, 12}, {4, 3, 10, -1}}, 12);
  ASSERT_EQ(e.size(), t.size());
  EXPECT_EQ(e[2].note, t[0].note);
  EXPECT_EQ(e[2].volume, 20);
  EXPECT_EQ(e[2].command, s3m::Effect('S'));
  EXPECT_EQ(e[2].info, 0x8C) << "the first tap moves to the right";
  EXPECT_EQ(e[4].volume, 10);
  EXPECT_EQ(e[4].info, 0xD3) << "the second comes three ticks late";
  // The release is on row 2 and the last tap is 4 rows late, which makes row 6.
  EXPECT_EQ(e[6].command, s3m::Effect('D')) << "the last tap fades when the note did, two rows on";
  EXPECT_EQ(e[10].note, t[8].note);
  // The second tap of the D-5 on row 8 would fall on row 12, the first row of the next window.
  EXPECT_EQ(e[12].note, s3m::kNoNote) << "no tap crosses the window's end";
  const score::Track dense = score::Notes("C-5 D-5 E-5 F-5", kVoice);
  const score::Track d = score::Echoes(dense, {{1, 0, 20, -1}, {2, 0, 10, -1}}, 64);
  // Row 2 is wanted twice: by D-5 one row late at volume 20 and by C-5 two rows late at volume 10.
  EXPECT_EQ(d[2].note, dense[1].note) << "where taps meet, the louder wins";
  EXPECT_EQ(d[2].volume, 20);
  EXPECT_THROW(score::Echoes(t, {{1, 6, 20, -1}}, 64), std::invalid_argument) << "a delay past the row";
}

TEST(Score, EchoAndFadeOut) {
  const score::Track t = score::Notes("C-5 ... D-5 ...", kVoice);
  const score::Track e = score::Echo(t, 1, 12);
  ASSERT_EQ(e.size(), t.size());
  EXPECT_EQ(e[0].note, s3m::kNoNote);
  EXPECT_EQ(e[1].note, t[0].note);
  EXPECT_EQ(e[1].volume, 12);
  EXPECT_EQ(e[3].note, t[2].note);
  score::Track vib = score::Notes("C-5 ~~~ ... ...", kVoice);
  // The fade covers rows 1 up to but not including 4, so row 0 stays untouched. An end of 5 in a
  // track of four rows throws below.
  const score::Track f = score::FadeOut(vib, 1, 4, 2);
  EXPECT_EQ(f[1].command, s3m::Effect('H')) << "a row's own effect is kept";
  EXPECT_EQ(f[2].command, s3m::Effect('D'));
  EXPECT_EQ(f[2].info, 2);
  EXPECT_EQ(f[0].command, 0);
  EXPECT_THROW(score::FadeOut(vib, 0, 5, 2), std::invalid_argument);
}

TEST(Arrangement, SectionsJoinAndCutWithTempoChangesAtTheirBars) {
  using score::Section;
  const score::Track bar = score::Rest(16);
  // A section is a name, a length in bars, its tempos and its tracks by channel. One tempo serves
  // the whole section, while the second section's list gives one for each bar.
  const std::vector<Section> song = {
      {"a", 2, {110}, {{0, score::Times(score::Notes("C-4 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...", kVoice), 2)}}},
      {"b", 2, {110, 120}, {{1, score::Times(bar, 2)}}},
  };
  const auto tracks = score::Join(song, 3);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].size(), 64u);
  EXPECT_EQ(tracks[0][16].instrument, 7);
  EXPECT_EQ(tracks[0][32].note, s3m::kNoNote) << "a channel a section leaves out is silent";
  const score::Track tempo = score::TempoTrack(song, 110);
  for (int r = 0; r < 64; ++r) {
    // Bar 3 starts on row 48 and is the first whose tempo differs from the 110 the song starts at.
    if (r == 48) {
      EXPECT_EQ(tempo[r].command, s3m::Effect('T'));
      EXPECT_EQ(tempo[r].info, 120);
    } else {
      EXPECT_EQ(tempo[r].command, 0) << "row " << r;
    }
  }
  EXPECT_EQ(score::Cut(tracks).size(), 1u);
  EXPECT_EQ(score::SectionBars(song), (std::vector<int>{0, 2}));
  // The section claims two bars but its track has 16 rows, one bar.
  EXPECT_THROW(score::Join({{"short", 2, {110}, {{0, bar}}}}, 1), std::invalid_argument);
  // The T command sets tempos from 32 up, so 20 cannot be written.
  EXPECT_THROW(score::TempoTrack({{"slow", 1, {20}, {}}}, 110), std::invalid_argument);
  EXPECT_THROW(score::Cut({bar}), std::invalid_argument) << "a song must fill its last pattern";
}

TEST(Arrangement, RepeatedPatternsArePlayedAgainFromTheFirst) {
  // Patterns: A (with the tempo set to 120), B, A again (already at 120), A at a new tempo.
  s3m::Pattern a, b;
  a.At(0, 0).note = 0x40;
  b.At(0, 0).note = 0x42;
  // The pattern is taken by value, so a and b themselves stay without a tempo.
  auto with_tempo = [](s3m::Pattern p, std::uint8_t tempo) {
    p.At(0, 1).command = s3m::Effect('T');
    p.At(0, 1).info = tempo;
    return p;
  };
  // The 1 is the channel holding tempo commands and 110 the starting tempo. The third pattern has
  // no command, but the song is already at 120, so playing pattern 0 again, T command included,
  // sounds the same. The fourth needs 130 and has to be stored anew.
  const score::Ordered o = score::Reuse({with_tempo(a, 120), b, a, with_tempo(a, 130)}, 1, 110);
  EXPECT_EQ(o.orders, (std::vector<std::uint8_t>{0, 1, 0, 2}));
  ASSERT_EQ(o.patterns.size(), 3u);
  EXPECT_EQ(o.patterns[2].rows[0][1].info, 130);
  EXPECT_EQ(score::Reuse({a, with_tempo(a, 110)}, 1, 110).orders, (std::vector<std::uint8_t>{0, 0}))
      << "a tempo the song is at already changes nothing";
}

}  // namespace
