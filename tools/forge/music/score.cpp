/*
 * Turns text notations for melodies, drums and chords into tracks of tracker cells, one cell a
 * row, and derives fades and echoes from finished tracks. Chords parses a progression that Pad,
 * Arpeggio, Bassline and ChipChords each render at four rows a beat, so parts made from the same
 * progression line up row for row. Pitches stay plain semitone numbers while they are computed and
 * are packed into the tracker's octave and semitone form last, where the range is checked. Nothing
 * is remembered between calls; each result depends on the arguments alone.
 */
#include "music/score.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace forge::score {
namespace {

// A fade within one row: 13 volume steps on each of the five ticks after the first, 65 in all,
// so that even a note at full volume is silent by the next row.
constexpr std::uint8_t kRelease = 0x0D;
// Vibrato: speed 4 (about three cycles a second at these tempi), depth 3 (some 50 cents each way).
constexpr std::uint8_t kVibrato = 0x43;
// Tone portamento faster than any interval a pad voice moves: the new pitch is reached on the
// row's second tick.
constexpr std::uint8_t kGlideAtOnce = 0xFF;
// A lead's slide into a note: 16 period units a tick, about a semitone every tick or two.
constexpr std::uint8_t kSlide = 0x10;
// A fall or a rise: 6 units a tick, some two semitones a row.
constexpr std::uint8_t kBend = 0x06;

// Bar lines are skipped, not checked, so a misplaced one changes no rows. Bars is what tests a
// track's length.
bool IsLayout(char c) { return c == ' ' || c == '|' || c == '\n'; }

// The tokens are views into `text`, which must outlive them.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsLayout(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !IsLayout(text[j])) ++j;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string LayoutFree(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!IsLayout(c)) out += c;
  return out;
}

// Reads a letter and an optional accidental, and reports in `used` how many characters that took,
// so the caller can judge the rest. Adding 12 before the remainder wraps both ways: Cb is -1 and
// becomes 11, B# is 12 and becomes 0.
int PitchClass(std::string_view name, std::size_t* used) {
  static constexpr int kNatural[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("not a note name: " + std::string(name));
  int pc = kNatural[name[0] - 'A'];
  *used = 1;
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
    pc += name[1] == '#' ? 1 : -1;
    *used = 2;
  }
  return (pc + 12) % 12;
}

// The range check falls on the transposed pitch, so a note that is fine as written can still throw
// with a given voice.
s3m::Cell Strike(int pitch, const Voice& v, std::uint8_t volume) {
  s3m::Cell c;
  c.note = TrackerNote(pitch + v.transpose);
  c.instrument = v.instrument;
  c.volume = volume;
  return c;
}

// The cell has no note, so the sounding one carries on while it fades. Echoes takes the D command
// as the end of a note.
s3m::Cell Release() {
  s3m::Cell c;
  c.command = s3m::Effect('D');
  c.info = kRelease;
  return c;
}

int ChordRows(const Chord& c) { return c.beats * kRowsPerBeat; }

// The chord's pitch classes a voicing must hold: all of them, or without the fifth when there
// are more tones than voices.
std::vector<int> NeededClasses(const Chord& c, int voices) {
  std::vector<int> iv = c.intervals;
  // With three voices, m7 {0, 3, 7, 10} loses its fifth and keeps {0, 3, 10}. If that isn't
  // enough, the next line drops tones from the end: a 7 chord on two voices becomes {0, 4}.
  if (static_cast<int>(iv.size()) > voices) iv.erase(std::remove(iv.begin(), iv.end(), 7), iv.end());
  if (static_cast<int>(iv.size()) > voices) iv.resize(voices);
  std::vector<int> pcs;
  for (int i : iv) pcs.push_back((c.root + i) % 12);
  return pcs;
}

// Every sorted set of `voices` distinct pitches in [low, low + 19] holding all needed classes.
std::vector<std::vector<int>> Voicings(const Chord& c, int voices, int low) {
  const std::vector<int> pcs = NeededClasses(c, voices);
  std::vector<int> candidates;
  // Candidates are gathered in rising order, which leaves every voicing sorted; Pad relies on that
  // to measure spread and to match voices by index. A pitch class occurs at most twice in these 20
  // semitones, so a four-tone chord has up to eight candidates and 256 subsets to try.
  for (int p = low; p <= low + 19; ++p)
    if (std::find(pcs.begin(), pcs.end(), p % 12) != pcs.end()) candidates.push_back(p);
  std::vector<std::vector<int>> out;
  const int n = static_cast<int>(candidates.size());
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
      if (mask & (1u << i)) v.push_back(candidates[i]);
    if (static_cast<int>(v.size()) != voices) continue;
    bool all = true;
    // Voices beyond the needed classes double one of them in another octave.
    for (int pc : pcs) all = all && std::any_of(v.begin(), v.end(), [pc](int p) { return p % 12 == pc; });
    if (all) out.push_back(v);
  }
  // Pad picks from this list without testing for an empty one, so it must never return empty.
  if (out.empty()) throw std::invalid_argument("no voicing for a chord in range");
  return out;
}

// The root of the chord at or above `low`.
int LowestRoot(const Chord& c, int low) { return low + (c.root - low % 12 + 12) % 12; }

// One character of the pattern a row, started afresh at every chord: step(chord, character)
// gives the row's cell.
template <typename Step>
Track OverChords(const std::vector<Chord>& progression, std::string_view pattern, const char* what, Step step) {
  const std::string steps_of = LayoutFree(pattern);
  // An empty pattern would make the remainder below divide by zero. The row count restarts with
  // each chord: eight characters play twice through a four-beat chord and once through a two-beat
  // one, and a longer pattern is cut off.
  if (steps_of.empty()) throw std::invalid_argument(std::string("empty ") + what);
  Track t;
  for (const Chord& c : progression)
    for (int r = 0; r < ChordRows(c); ++r) t.push_back(step(c, steps_of[static_cast<std::size_t>(r) % steps_of.size()]));
  return t;
}

}  // namespace

Track operator+(Track a, const Track& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Track Times(const Track& t, int n) {
  Track out;
  for (int i = 0; i < n; ++i) out = out + t;
  return out;
}

// `rows` must not be negative: the cast would turn it into a huge size.
Track Rest(int rows) { return Track(static_cast<std::size_t>(rows)); }

int Bars(const Track& t) {
  if (t.size() % kRowsPerBar) throw std::invalid_argument("a track of " + std::to_string(t.size()) + " rows is not whole bars");
  return static_cast<int>(t.size() / kRowsPerBar);
}

int ParsePitch(std::string_view name) {
  std::size_t used = 0;
  const int pc = PitchClass(name, &used);
  // PitchClass doesn't count the dash of a natural, so it is added here. Every pitch is then three
  // characters wide: "C4" is refused, and "Bb3" is 3 * 12 + 10 = 46.
  if (name.size() == 3 && used == 1 && name[1] == '-') used = 2;
  if (name.size() != 3 || used != 2 || name[2] < '0' || name[2] > '7')
    throw std::invalid_argument("not a pitch: " + std::string(name));
  int octave = name[2] - '0';
  // Spelled with a flat, C is the B below: Cb4 is B-3.
  if (name[0] == 'C' && name[1] == 'b') --octave;
  // B# belongs to the octave above: B#3 is 48, the same as C-4.
  if (name[0] == 'B' && name[1] == '#') ++octave;
  return octave * 12 + pc;
}

// Octave and semitone go into one nibble each: 46 becomes 0x3A. The highest result is 0x7B, well
// clear of kNoteCut and kNoNote.
std::uint8_t TrackerNote(int pitch) {
  if (pitch < 0 || pitch >= 8 * 12) throw std::invalid_argument("note outside the tracker's range");
  return static_cast<std::uint8_t>(((pitch / 12) << 4) | (pitch % 12));
}

Track Notes(std::string_view text, const Voice& voice) {
  Track t;
  for (std::string_view tok : Tokens(text)) {
    s3m::Cell c;
    if (tok == "...") {
    } else if (tok == "^^^") {
      c = Release();
    } else if (tok == "~~~") {
      c.command = s3m::Effect('H');
      c.info = kVibrato;
    } else if (tok == "vvv" || tok == "///") {
      c.command = s3m::Effect(tok == "vvv" ? 'E' : 'F');
      c.info = kBend;
    } else {
      const bool slide = tok.size() > 1 && tok.back() == '>';
      // The slide mark is taken off before the volume is looked for, so both can be given, as in
      // "A-5:40>".
      if (slide) tok = tok.substr(0, tok.size() - 1);
      std::uint8_t volume = voice.volume;
      const std::size_t colon = tok.find(':');
      if (colon != std::string_view::npos) {
        const int v = std::atoi(std::string(tok.substr(colon + 1)).c_str());
        if (v < 0 || v > 64) throw std::invalid_argument("volume out of range: " + std::string(tok));
        volume = static_cast<std::uint8_t>(v);
        tok = tok.substr(0, colon);
      }
      // A slide goes through here too and so fills the volume column: the sounding note returns to
      // the voice's volume, if it has one, unless the token names another.
      c = Strike(ParsePitch(tok), voice, volume);
      if (slide) {
        c.instrument = 0;  // the sounding note goes on: only its pitch moves
        c.command = s3m::Effect('G');
        c.info = kSlide;
      }
    }
    t.push_back(c);
  }
  return t;
}

Track Steps(std::string_view text, std::initializer_list<Hit> legend) {
  Track t;
  for (char ch : LayoutFree(text)) {
    s3m::Cell cell;
    if (ch != '.') {
      const Hit* hit = nullptr;
      // If a mark is listed twice, the last entry wins.
      for (const Hit& h : legend)
        if (h.mark == ch) hit = &h;
      if (!hit) throw std::invalid_argument(std::string("unknown step mark: ") + ch);
      cell.note = TrackerNote(hit->pitch);
      cell.instrument = hit->instrument;
      cell.volume = hit->volume;
      cell.command = hit->command;
      cell.info = hit->info;
    }
    t.push_back(cell);
  }
  return t;
}

std::vector<Chord> Chords(std::string_view text) {
  struct Quality {
    std::string_view name;
    std::vector<int> intervals;
  };
  // Longest names first, so "maj7" is not read as "m" followed by junk.
  static const Quality kQualities[] = {
      {"maj7", {0, 4, 7, 11}}, {"sus4", {0, 5, 7}}, {"sus2", {0, 2, 7}}, {"add9", {0, 4, 7, 14}},
      {"dim", {0, 3, 6}},      {"m7", {0, 3, 7, 10}}, {"m", {0, 3, 7}},  {"7", {0, 4, 7, 10}},
      {"", {0, 4, 7}},
  };
  std::vector<Chord> out;
  for (std::string_view tok : Tokens(text)) {
    Chord c;
    const std::size_t colon = tok.find(':');
    if (colon != std::string_view::npos) {
      c.beats = std::atoi(std::string(tok.substr(colon + 1)).c_str());
      if (c.beats < 1 || c.beats > 16) throw std::invalid_argument("bad chord length: " + std::string(tok));
      // The length has to go before the name is read, because what follows the root is compared
      // whole with the quality names: "Bbmaj7" gives root 10 and leaves "maj7".
      tok = tok.substr(0, colon);
    }
    std::size_t used = 0;
    c.root = PitchClass(tok, &used);
    const std::string_view rest_of = tok.substr(used);
    bool found = false;
    for (const Quality& q : kQualities) {
      if (rest_of == q.name) {
        c.intervals = q.intervals;
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("unknown chord: " + std::string(tok));
    out.push_back(c);
  }
  return out;
}

// Chooses each voicing against the one just before it, with no look ahead, so changing one chord
// can shift the voicings of those after it. `voices` must be at least 1.
std::vector<Track> Pad(const std::vector<Chord>& progression, int voices, int low, const Voice& voice) {
  std::vector<Track> out(static_cast<std::size_t>(voices));
  std::vector<int> prev;
  for (const Chord& c : progression) {
    const auto options = Voicings(c, voices, low);
    const std::vector<int>* best = nullptr;
    int best_cost = 0;
    for (const auto& v : options) {
      int cost = v.back() - v.front();  // spread
      if (!prev.empty()) {
        cost = 0;
        for (int i = 0; i < voices; ++i) cost += std::abs(v[i] - prev[i]);
        // The spread is at most 19, so a factor of 64 makes movement decide and leaves spread to
        // break ties: movement 2 with spread 19 costs 147 and beats movement 3 with spread 7 at
        // 199.
        cost = cost * 64 + (v.back() - v.front());
      }
      if (!best || cost < best_cost) {
        best = &v;
        best_cost = cost;
      }
    }
    for (int i = 0; i < voices; ++i) {
      // A voice that keeps its pitch leaves these rows empty, so its note rings on across the
      // chord change.
      Track seg = Rest(ChordRows(c));
      if (prev.empty()) {
        seg[0] = Strike((*best)[i], voice, voice.volume);
      } else if ((*best)[i] != prev[i]) {
        // The cell names no instrument: it only gives the portamento its target.
        seg[0].note = TrackerNote((*best)[i] + voice.transpose);
        seg[0].command = s3m::Effect('G');
        seg[0].info = kGlideAtOnce;
      }
      out[i] = out[i] + seg;
    }
    // This must wait until all voices are written, as the loop above still needs the old pitches
    // and an empty `prev` to know the first chord.
    prev = *best;
  }
  return out;
}

Track Arpeggio(const std::vector<Chord>& progression, std::string_view pattern, int base, const Voice& voice) {
  return OverChords(progression, pattern, "arpeggio", [&](const Chord& c, char ch) {
    if (ch == '.') return s3m::Cell{};
    if (ch == '^') return Release();
    if (ch < '0' || ch > '9') throw std::invalid_argument(std::string("unknown arpeggio step: ") + ch);
    const int k = ch - '0';
    const int n = static_cast<int>(c.intervals.size());
    // Digits past the last tone continue an octave up. Over a C triad with base 48, '4' is tone 1
    // one octave higher: 48 + 4 + 12 = 64, E-5.
    return Strike(LowestRoot(c, base) + c.intervals[k % n] + 12 * (k / n), voice, voice.volume);
  });
}

Track Bassline(const std::vector<Chord>& progression, std::string_view rhythm, int low, const Voice& voice) {
  return OverChords(progression, rhythm, "bass rhythm", [&](const Chord& c, char ch) {
    const int root = LowestRoot(c, low);
    // This is the chord's second tone whatever its size, so over a sus4 chord '3' plays the
    // fourth, 5 semitones up. The seventh is 11 only where the chord contains it; a plain triad
    // gets 10.
    const int third = c.intervals.size() > 1 ? c.intervals[1] : 4;
    const int seventh = std::find(c.intervals.begin(), c.intervals.end(), 11) != c.intervals.end() ? 11 : 10;
    switch (ch) {
      case '.': return s3m::Cell{};
      case '^': return Release();
      case 'R': return Strike(root, voice, voice.volume);
      case 'o': return Strike(root + 12, voice, voice.volume);
      case '5': return Strike(root + 7, voice, voice.volume);
      case '3': return Strike(root + third, voice, voice.volume);
      case '7': return Strike(root + seventh, voice, voice.volume);
      default: throw std::invalid_argument(std::string("unknown bass step: ") + ch);
    }
  });
}

Track ChipChords(const std::vector<Chord>& progression, std::string_view rhythm, int low, const Voice& voice) {
  return OverChords(progression, rhythm, "chord rhythm", [&](const Chord& c, char ch) {
    const int n = static_cast<int>(c.intervals.size());
    const int second = n > 1 ? c.intervals[1] : 12, third = n > 2 ? c.intervals[2] : 12;
    s3m::Cell cell;
    switch (ch) {
      // This returns before the arpeggio command is added, which leaves the root alone.
      case '.': return cell;
      case '^': return Release();
      case 'x': cell = Strike(LowestRoot(c, low), voice, voice.volume); break;
      // There is no new note, but the command still has to be written: the tracker's arpeggio
      // lasts only for the row it is on.
      case '-': break;
      default: throw std::invalid_argument(std::string("unknown chord step: ") + ch);
    }
    cell.command = s3m::Effect('J');
    // Each nibble is an offset in semitones, so a minor chord gives 0x37. A chord with fewer tones
    // has the octave, 12, in the missing place.
    cell.info = static_cast<std::uint8_t>(second << 4 | third);
    return cell;
  });
}

Track FadeOut(Track track, int from, int to, std::uint8_t per_tick) {
  if (per_tick < 1 || per_tick > 15 || from < 0 || to > static_cast<int>(track.size()) || from > to)
    throw std::invalid_argument("bad fade");
  for (int r = from; r < to; ++r) {
    s3m::Cell& c = track[static_cast<std::size_t>(r)];
    // A row has one effect column, so releases and slides inside the fade are kept. At speed 6 a
    // row has five sliding ticks: with per_tick 1, a note at 64 is silent after 13 rows.
    if (c.command != 0) continue;
    c.command = s3m::Effect('D');
    c.info = per_tick;  // D0x: down x a tick
  }
  return track;
}

Track Echo(const Track& track, int rows, std::uint8_t volume) {
  Track out = Rest(rows) + track;
  // Cuts the delayed track back to its old length, so the echo still lines up with its source.
  // Commands are carried over as they stand.
  out.resize(track.size());
  for (s3m::Cell& c : out)
    if (c.note != s3m::kNoNote && c.note != s3m::kNoteCut) c.volume = volume;
  return out;
}

Track Echoes(const Track& track, std::initializer_list<Tap> taps, int window) {
  if (window <= 0) throw std::invalid_argument("bad echo window");
  const int rows = static_cast<int>(track.size());
  Track out = Rest(rows);
  // -1 marks a row with no tap, so even a tap of volume 0 can claim it.
  std::vector<int> loudness(static_cast<std::size_t>(rows), -1);  // of the tap struck on a row
  std::vector<const Tap*> list;
  for (const Tap& t : taps) {
    if (t.rows < 1 || t.ticks < 0 || t.ticks > 5 || t.volume > 64 || t.pan > 15) throw std::invalid_argument("bad tap");
    list.push_back(&t);
  }
  auto is_note = [](const s3m::Cell& c) { return c.note != s3m::kNoNote && c.note != s3m::kNoteCut; };
  for (int r = 0; r < rows; ++r) {
    const s3m::Cell& source = track[static_cast<std::size_t>(r)];
    if (!is_note(source)) continue;
    // Any D command ends the note, FadeOut's included, so a track that has already been faded
    // gives shortened echoes.
    int length = 1;  // rows until the next note or release
    while (r + length < rows && !is_note(track[r + length]) && track[r + length].command != s3m::Effect('D')) ++length;
    // The first row of the next window: with a window of 64, a note on row 70 gets no tap at or
    // past row 128.
    const int end = (r / window + 1) * window;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const Tap& tap = *list[k];
      const int at = r + tap.rows;
      // On equal volume the tap already written stays.
      if (at >= end || at >= rows || loudness[at] >= tap.volume) continue;
      s3m::Cell cell;
      cell.note = source.note;
      cell.instrument = source.instrument;
      cell.volume = tap.volume;
      // Delay and pan both need the row's one effect column, so a delayed tap can't be panned. Two
      // ticks give 0xD2.
      if (tap.ticks > 0) {
        cell.command = s3m::Effect('S');
        cell.info = static_cast<std::uint8_t>(0xD0 | tap.ticks);
      } else if (tap.pan >= 0) {
        cell.command = s3m::Effect('S');
        cell.info = static_cast<std::uint8_t>(0x80 | tap.pan);
      }
      out[at] = cell;
      loudness[at] = tap.volume;
      // Taps must be listed by rising `rows`, since the distance is taken to the next in the list.
      // With taps at 3 and 6, a note of 8 rows fades 3 rows after its first tap, and a note of 2
      // rows fades after 2.
      const int next = k + 1 < list.size() ? list[k + 1]->rows - tap.rows : length;
      const int off = at + (next < length ? next : length);
      // A release goes only where there is no tap and no command. It leaves the row's loudness at
      // -1, so the tap of a later note can still replace it.
      if (off < end && off < rows && loudness[off] < 0 && out[off].command == 0) out[off] = Release();
    }
  }
  return out;
}

}  // namespace forge::score
