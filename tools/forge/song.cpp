// The song: a drum-and-bass loop in A minor at speed 6, tempo 110. Rows are sixteenth notes, so
// a 64-row pattern is four bars of 4/4 and lasts 64 * 6 * 2.5 / 110 = 8.727 seconds.
//
// Tracks are written the way they read in a tracker. Drums are step strings, one character a
// row: "x" a hit, "X" an accent, "g" a ghost note, "o" an open hat, "." nothing. The bass is note
// names, one a row: "A-3", "---" to let the note ring, "^^^" to stop it. Spaces and "|" are only
// there to show the beats and bars.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "song.h"
#include "synth.h"

namespace forge {
namespace {

using s3m::Cell;
using Track = std::vector<Cell>;

// Instruments, numbered as in the module.
enum Instrument : std::uint8_t { kKick = 1, kSnare, kClosedHat, kOpenHat, kBass };

// Channels, in pattern order.
enum ChannelIndex { kKickChannel, kSnareChannel, kHatChannel, kBassChannel, kChannels };

Track operator+(Track a, const Track& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Track times(const Track& t, int n) {
  Track out;
  for (int i = 0; i < n; ++i) out = out + t;
  return out;
}

bool is_layout(char c) { return c == ' ' || c == '|'; }

struct Hit {
  char mark;
  std::uint8_t instrument;
  std::uint8_t volume;  // s3m::kNoVolume for the sample's own
};

Track steps(std::string_view text, std::initializer_list<Hit> legend) {
  Track t;
  for (char c : text) {
    if (is_layout(c)) continue;
    Cell cell;
    if (c != '.') {
      const Hit* hit = nullptr;
      for (const Hit& h : legend)
        if (h.mark == c) hit = &h;
      if (!hit) throw std::invalid_argument(std::string("unknown step mark: ") + c);
      cell.note = s3m::parse_note("C-4");
      cell.instrument = hit->instrument;
      cell.volume = hit->volume;
    }
    t.push_back(cell);
  }
  return t;
}

Track kick(std::string_view text) {
  return steps(text, {{'x', kKick, s3m::kNoVolume}, {'X', kKick, 64}});
}
Track snare(std::string_view text) {
  return steps(text, {{'x', kSnare, s3m::kNoVolume}, {'X', kSnare, 60}, {'g', kSnare, 18}});
}
Track hats(std::string_view text) {
  return steps(text, {{'x', kClosedHat, s3m::kNoVolume},
                      {'X', kClosedHat, 44},
                      {'g', kClosedHat, 16},
                      {'o', kOpenHat, s3m::kNoVolume}});
}

Track notes(std::string_view text, std::uint8_t instrument) {
  Track t;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_layout(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !is_layout(text[j])) ++j;
    Cell cell;
    cell.note = s3m::parse_note(text.substr(i, j - i));
    if (cell.note != s3m::kNoNote && cell.note != s3m::kNoteCut) cell.instrument = instrument;
    t.push_back(cell);
    i = j;
  }
  return t;
}

Track bass(std::string_view text) { return notes(text, kBass); }

s3m::Pattern pattern(std::initializer_list<std::pair<ChannelIndex, Track>> tracks) {
  s3m::Pattern p;
  for (const auto& [channel, track] : tracks) {
    if (track.size() != s3m::kRows)
      throw std::invalid_argument("a track of " + std::to_string(track.size()) + " rows, not 64");
    for (int r = 0; r < s3m::kRows; ++r) p.at(r, channel) = track[r];
  }
  return p;
}

// ---- The bass line: A minor, one bar per chord. Written notes sound two octaves lower.
const char* const kBassAm = "A-3 --- --- A-3 | --- --- A-4 --- | ^^^ --- A-3 --- | C-4 --- E-4 ---";
const char* const kBassF  = "F-3 --- --- F-3 | --- --- F-4 --- | ^^^ --- F-3 --- | A-3 --- C-4 ---";
const char* const kBassC  = "C-4 --- --- C-4 | --- --- C-5 --- | ^^^ --- C-4 --- | E-4 --- G-4 ---";
const char* const kBassG  = "G-3 --- --- G-3 | --- --- G-4 --- | ^^^ --- G-3 --- | B-3 --- D-4 ---";
const char* const kBassDm = "D-4 --- --- D-4 | --- --- D-5 --- | ^^^ --- D-4 --- | F-4 --- A-4 ---";
const char* const kBassE  = "E-3 --- --- E-3 | --- --- E-4 --- | ^^^ --- E-3 --- | G#3 --- B-3 ---";

// Long notes for the intro and the breakdown: one root a bar.
Track held(const char* root) {
  std::string bar = std::string(root) + " --- --- --- | --- --- --- --- | --- --- --- --- | --- --- --- ---";
  return bass(bar);
}

Track verse_a() { return bass(kBassAm) + bass(kBassF) + bass(kBassC) + bass(kBassG); }
Track verse_b() { return bass(kBassDm) + bass(kBassAm) + bass(kBassF) + bass(kBassE); }

// ---- The drums, one bar each.
const char* const kKickGroove  = "x... .... ..x. ....";
const char* const kKickPush    = "x... .... ..x. ..x.";
const char* const kSnareGroove = ".... x..g .g.. x..g";
const char* const kSnareFill   = ".... x..g .gxg XxXX";
const char* const kHatsGroove  = "x.x. X.x. x.x. X.xo";
const char* const kHatsIntro   = "g.x. g.x. g.x. g.x.";
const char* const kHatsOpen    = "..o. ..o. ..o. ..o.";
const char* const kSnareBuild  = "g.g. x.x. xxxx XXXX";

Track four_bars(Track (*make)(std::string_view), const char* bar, const char* last_bar) {
  return times(make(bar), 3) + make(last_bar);
}

std::vector<s3m::Pattern> patterns() {
  std::vector<s3m::Pattern> p;
  // 0: intro. Hats and long bass notes, a kick on each downbeat.
  p.push_back(pattern({{kKickChannel, times(kick("x... .... .... ...."), 4)},
                       {kHatChannel, times(hats(kHatsIntro), 4)},
                       {kBassChannel, held("A-3") + held("F-3") + held("C-4") + held("G-3")}}));
  // 1: the groove over Am F C G.
  p.push_back(pattern({{kKickChannel, four_bars(kick, kKickGroove, kKickPush)},
                       {kSnareChannel, times(snare(kSnareGroove), 4)},
                       {kHatChannel, times(hats(kHatsGroove), 4)},
                       {kBassChannel, verse_a()}}));
  // 2: the groove over Dm Am F E.
  p.push_back(pattern({{kKickChannel, four_bars(kick, kKickGroove, kKickPush)},
                       {kSnareChannel, times(snare(kSnareGroove), 4)},
                       {kHatChannel, times(hats(kHatsGroove), 4)},
                       {kBassChannel, verse_b()}}));
  // 3: the groove over Am F C G, with a snare fill into the next pattern.
  p.push_back(pattern({{kKickChannel, four_bars(kick, kKickGroove, kKickPush)},
                       {kSnareChannel, four_bars(snare, kSnareGroove, kSnareFill)},
                       {kHatChannel, times(hats(kHatsGroove), 4)},
                       {kBassChannel, verse_a()}}));
  // 4: breakdown. Open hats on the off-beats over held notes.
  p.push_back(pattern({{kHatChannel, times(hats(kHatsOpen), 4)},
                       {kBassChannel, held("D-4") + held("A-3") + held("F-3") + held("E-3")}}));
  // 5: build. The same, with a snare roll rising in the last bar.
  p.push_back(pattern({{kSnareChannel, times(snare("...."), 12) + snare(kSnareBuild)},
                       {kHatChannel, times(hats(kHatsOpen), 3) + hats(kHatsGroove)},
                       {kBassChannel, held("D-4") + held("A-3") + held("F-3") + held("E-3")}}));
  return p;
}

// Intro, two groove sections, two breakdowns; 24 orders, about 209 seconds.
const std::uint8_t kOrders[] = {0, 0,                       //
                                1, 2, 1, 3,                 //
                                4, 5,                       //
                                1, 2, 1, 3, 1, 2, 1, 3,     //
                                4, 5,                       //
                                1, 2, 1, 3, 1, 3};

s3m::Sample sample(const char* name, const char* file, synth::Sound sound, std::uint8_t volume) {
  s3m::Sample s;
  s.name = name;
  s.filename = file;
  s.pcm = std::move(sound.pcm);
  s.c2spd = sound.rate;
  s.looped = sound.looped;
  s.loop_begin = sound.loop_begin;
  s.loop_end = sound.loop_end;
  s.volume = volume;
  s.sixteen_bit = true;
  return s;
}

}  // namespace

s3m::Module make_song() {
  s3m::Module m;
  m.title = "vexa";
  m.initial_speed = 6;
  m.initial_tempo = 110;
  m.global_volume = 64;
  m.master_volume = 48;
  // Left and right PCM channels alternate; pans keep kick, snare and bass near the middle.
  m.channels.resize(kChannels);
  m.channels[kKickChannel] = {0, 7};   // L1
  m.channels[kSnareChannel] = {8, 8};  // R1
  m.channels[kHatChannel] = {1, 10};   // L2
  m.channels[kBassChannel] = {9, 7};   // R2
  m.samples = {sample("kick", "KICK.SMP", synth::kick(), 60),
               sample("snare", "SNARE.SMP", synth::snare(), 48),
               sample("closed hat", "CHAT.SMP", synth::closed_hat(), 30),
               sample("open hat", "OHAT.SMP", synth::open_hat(), 26),
               sample("bass", "BASS.SMP", synth::bass(), 52)};
  m.patterns = patterns();
  m.orders.assign(std::begin(kOrders), std::end(kOrders));
  return m;
}

}  // namespace forge
