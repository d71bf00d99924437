// The song: "vexa", in D minor, written for the show scene by scene. Speed 6 throughout: a row
// is a sixteenth note, 16 rows a bar of 4/4, four bars a pattern. The tempo changes from section
// to section so that each section begins where its scene does (show_timing.h says when).
//
//   bars    section     tempo  what plays
//   1-8     title       110    pads and a pluck arpeggio; the bell and a crash for the group's
//                              name; a riser into the opening picture
//   9-16    opening     110    the drums and the bass enter with the opening picture
//   17-24   mirror      110    the full groove; the lead hints at the theme; the last bar slows
//   25-32   zoom        118    breakdown (pads, a slow lead) and a build (kick, snare roll, riser)
//   33-48   greetings   123    the main theme over four-on-the-floor
//   49-62   flight      135    driving: sixteenth bass, an arpeggiated lead riff, a rise
//   63-68   warp        131    a change of colour: major chords, bells, half-time drums
//   69-78   credits     108    calm: the bell sings the theme's outline over pads; a build
//   79-81   finale      105    the climax under the logo, broad and half-time
//   82-88   bursts      120    a hit on every burst of particles, the last one the ending
//
// Tracks read as in a tracker: see score.h for notes and chords, song_parts.h for the drums.
#include "song.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "arrangement.h"
#include "show_timing.h"
#include "song_parts.h"

namespace forge {
namespace {

using score::Section;
using score::Track;
using score::times;
using score::operator+;
using namespace song;

using Parts = std::vector<std::pair<int, Track>>;

Parts operator+(Parts a, const Parts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Track bass(std::string_view progression, std::string_view rhythm, std::uint8_t volume) {
  return score::bassline(score::chords(progression), rhythm, score::parse_pitch("A-1"), bass_voice(volume));
}

Track arp(std::string_view progression, std::string_view pattern, std::uint8_t volume) {
  return score::arpeggio(score::chords(progression), pattern, score::parse_pitch("G-3"), pluck_voice(volume));
}

Track bells(std::string_view progression, std::string_view pattern, std::uint8_t volume) {
  return score::arpeggio(score::chords(progression), pattern, score::parse_pitch("G-4"), bell_voice(volume));
}

Track lead(std::string_view text, std::uint8_t volume) { return score::notes(text, lead_voice(volume)); }

template <std::size_t N>
std::vector<std::uint8_t> tempi(const std::uint8_t (&per_bar)[N]) {
  return std::vector<std::uint8_t>(per_bar, per_bar + N);
}

Track bars_rest(int n) { return score::rest(n * score::kRowsPerBar); }

// ---- The progressions, a chord a bar unless marked.
constexpr const char* kHome = "Dm Bb F C";      // i VI III VII
constexpr const char* kTurn = "Dm Bb Gm A";     // i VI iv V
constexpr const char* kLift = "Gm Bb A7 A7";    // iv VI V7: a half cadence that asks for more

// ---- The main theme, a bar a string: four over kHome, four over kTurn, four over kLift.
constexpr const char* kThemeHome[4] = {
    "A-5 ... ... F-5  ... ... D-5 ...  ~~~ ~~~ E-5 ...  F-5 ... E-5 ...",   // Dm
    "D-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ^^^ ... F-5 ...  G-5 ... A-5 ...",   // Bb
    "C-6 ... ... A-5  ... ... F-5 ...  ~~~ ~~~ G-5 ...  A-5 ... G-5 ...",   // F
    "E-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ^^^ ... D-5 E-5",   // C
};
constexpr const char* kThemeTurn[4] = {
    "F-5 ... ... A-5  ... ... D-6 ...  ~~~ ~~~ C-6 ...  A-5 ... G-5 ...",   // Dm
    "F-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  D-5 ... F-5 ...  Bb5 ... A-5 ...",   // Bb
    "G-5 ... ... Bb5  ... ... D-6 ...  ~~~ ~~~ C-6 ...  Bb5 ... A-5 ...",   // Gm
    "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ^^^ ...  E-5 ... C#5 ...",   // A
};
constexpr const char* kThemeLift[4] = {
    "Bb5 ... ... A-5  ... ... G-5 ...  ~~~ ~~~ D-5 ...  G-5 ... A-5 ...",   // Gm
    "Bb5 ... ... C-6  ... ... D-6 ...  ~~~ ~~~ C-6 ...  Bb5 ... A-5 ...",   // Bb
    "A-5 ... ... G-5  ... ... E-5 ...  ~~~ ~~~ C#5 ...  E-5 ... G-5 ...",   // A7
    "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ^^^ ... ... ...",   // A7
};
// The bell outlines the theme's first notes under the group's name, over kTurn.
constexpr const char* kBellHead[4] = {
    "A-5 ... ... ...  F-5 ... ... ...  D-5 ... ... ...  ... ... ... ...",   // Dm
    "D-5 ... ... ...  F-5 ... ... ...  Bb5 ... ... ...  A-5 ... ... ...",   // Bb
    "G-5 ... ... ...  Bb5 ... ... ...  D-6 ... ... ...  C-6 ... ... ...",   // Gm
    "C#6 ... ... ...  ... ... ... ...  E-5 ... ... ...  ... ... ... ...",   // A
};
constexpr const char* kHeldA = "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ^^^ ... ... ...";

// Bars of a melody, one after another.
std::string phrase(std::initializer_list<const char*> bars) {
  std::string out;
  for (const char* b : bars) (out += b) += " | ";
  return out;
}

// ---- Drum bars that recur.
constexpr const char* kBreakKick = "x......x..x.....";
constexpr const char* kBackbeat = "....x.......x...";
constexpr const char* kEighthHats = "x.x.X.x.x.x.X.x.";
constexpr const char* kFloorKick = "x...x...x...x...";
constexpr const char* kFloorHats = "x.o.xgo.x.o.xgox";
constexpr const char* kRollIn = "x.x.x.x.xxxxrrRR";  // a bar that rolls into the next section

Section title() {
  // The words of the title change every half bar or so; the group's name arrives with bar 6.
  return {"title", 8, {show::kInitialTempo},
          pad_parts(std::string(kHome) + " " + kTurn, 34) +
              Parts{{kArpChannel, arp(kHome, "0.1.2.3.4.3.2.1.", 26) + arp(kTurn, "0123432101234321", 30)},
                    {kBassChannel, bars_rest(4) + bass(kTurn, "R.............^.", 36)},
                    {kLeadChannel, bars_rest(4) + score::notes(phrase({kBellHead[0], kBellHead[1], kBellHead[2], kBellHead[3]}),
                                                               bell_voice(30))},
                    {kKickChannel, bars_rest(5) + kick("b...............") + bars_rest(2)},
                    {kFxChannel, bars_rest(5) + fx("c...............") + bars_rest(1) + fx("..r.............")}}};
}

Section opening() {
  // The picture appears on the first beat, the plane turns from the middle of bar 2 and its
  // tiles close over it in the last bar.
  const std::string chords = std::string(kHome) + " " + kTurn;
  return {"opening", 8, {show::kInitialTempo},
          pad_parts(chords, 28) +
              Parts{{kKickChannel, kick("X......x..x.....") + times(kick(kBreakKick), 6) + kick("x......x..x.x.x.")},
                    {kSnareChannel, times(snare("....x.......x.g."), 7) + snare("....x..g.xgxrrRR")},
                    {kHatChannel, times(hats(kEighthHats), 3) + hats("x.x.X.x.x.x.X.o.") + times(hats(kEighthHats), 4)},
                    {kFxChannel, fx("C...............") + bars_rest(7)},
                    {kBassChannel, bass(chords, "R..R..R.o..R..5.", 46)},
                    {kArpChannel, arp(chords, "0.2.1.3.2.4.3.2.", 28)}}};
}

Section mirror() {
  // The lead hints at the theme in the second half; the last bar holds back (tempo 100) under
  // the mirror's closing sweeps, and a riser carries it into the breakdown.
  const std::string chords = std::string(kHome) + " " + kTurn;
  return {"mirror", 8, tempi(show::kMirrorTempi),
          pad_parts(chords, 28) +
              Parts{{kKickChannel, times(kick("x......x..x...x."), 7) + kick("x.......x.x.x.xx")},
                    {kSnareChannel, times(snare("....x..g.g..x..g"), 7) + snare("....x..gxxxxrrRR")},
                    {kHatChannel, times(hats("xgxgXgxgxgxgXgxo"), 8)},
                    {kFxChannel, fx("c...............") + bars_rest(6) + fx("....r...........")},
                    {kBassChannel, bass(chords, "R.oR..R.o.R.5.3.", 48)},
                    {kArpChannel, arp(chords, "0123432101234321", 28)},
                    {kLeadChannel, bars_rest(4) + lead(phrase({kThemeHome[0], kThemeHome[1], kThemeLift[0], kHeldA}), 36)}}};
}

Section zoom() {
  // Four bars without drums while the squares start to swell, then the build.
  const char* chords = "Bb F C Dm | Bb F Gm A";
  return {"zoom", 8, {show::kZoomTempo},
          pad_parts(chords, 36) +
              Parts{{kLeadChannel, lead("D-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  F-5 ... ... ...  ~~~ ~~~ ~~~ ^^^ |"   // Bb
                                        "C-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  A-4 ... ... ...  ~~~ ~~~ ~~~ ^^^ |"   // F
                                        "E-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  G-5 ... ... ...  ~~~ ~~~ E-5 ... |"   // C
                                        "F-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ^^^ ... |",  // Dm
                                        34) +
                                       bars_rest(4)},
                    {kArpChannel, arp("Bb F C Dm", "0...2...1...3...", 30) + arp("Bb F Gm A", "0123432101234321", 30)},
                    {kBassChannel, bass("Bb F C Dm", "R.............^.", 40) + bass("Bb F Gm A", "R.R.R.R.R.R.R.R.", 44)},
                    {kKickChannel, bars_rest(4) + times(kick(kFloorKick), 3) + kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, bars_rest(5) + snare(kBackbeat) + snare("x...x...x...x.x.") + snare(kRollIn)},
                    {kHatChannel, bars_rest(4) + times(hats("..x...x...x...x."), 2) + times(hats("x.x.x.x.x.x.x.x."), 2)},
                    {kFxChannel, bars_rest(4) + fx("c...............") + bars_rest(2) + fx("..r.............")}}};
}

Section greetings() {
  // The theme twice; its last phrase lifts to the dominant as the cloud is wiped away.
  const std::string chords = std::string(kHome) + " " + kTurn + " " + kHome + " " + kLift;
  return {"greetings", 16, {show::kGreetingsTempo},
          pad_parts(chords, 26) +
              Parts{{kLeadChannel, lead(phrase({kThemeHome[0], kThemeHome[1], kThemeHome[2], kThemeHome[3],
                                                 kThemeTurn[0], kThemeTurn[1], kThemeTurn[2], kThemeTurn[3],
                                                 kThemeHome[0], kThemeHome[1], kThemeHome[2], kThemeHome[3],
                                                 kThemeLift[0], kThemeLift[1], kThemeLift[2], kThemeLift[3]}),
                                         44)},
                    {kKickChannel, times(kick(kFloorKick), 15) + kick("x...x...x.x.x.x.")},
                    {kSnareChannel, times(snare("....x......gx..."), 7) + snare("....x.......xrRR") +
                                        times(snare("....x......gx..."), 7) + snare("....x...x.x.rrRR")},
                    {kHatChannel, times(hats(kFloorHats), 16)},
                    {kFxChannel, fx("C...............") + bars_rest(7) + fx("c...............") + bars_rest(6) +
                                     fx("..r.............")},
                    {kBassChannel, bass(chords, "R.o.R.o.R.o.R.o.", 48)},
                    {kArpChannel, arp(chords, "0123432101234321", 24)}}};
}

Section flight() {
  // Descent (4 bars), slow start (3), fast and sideways (3), slowing and the rise (4).
  const char* descent = "Dm Dm Bb C";
  const char* cruise = "Dm C Bb | Gm A Dm";
  const char* rise = "Bb C A7 A7";
  const std::string chords = std::string(descent) + " " + cruise + " " + rise;
  return {"flight", 14, {show::kFlightTempo},
          pad_parts(chords, 26) +
              Parts{{kKickChannel, times(kick(kFloorKick), 10) + times(kick("x..............."), 2) +
                                       kick(kFloorKick) + kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, bars_rest(3) + snare("........x.x.rrRR") + times(snare(kBackbeat), 3) +
                                        times(snare("....x..x....x..x"), 3) + bars_rest(2) + snare("x...x...x...x...") +
                                        snare(kRollIn)},
                    {kHatChannel, times(hats("xgxgxgxgxgxgxgxg"), 7) + times(hats("xgxoxgxoxgxoxgxo"), 3) +
                                      times(hats("..x...x...x...x."), 2) + times(hats("xgxgxgxgxgxgxgxg"), 2)},
                    {kFxChannel, fx("C...............") + bars_rest(3) + fx("c...............") + bars_rest(2) +
                                     fx("C...............") + bars_rest(2) + fx("c...............") + bars_rest(2) +
                                     fx("..r.............")},
                    {kBassChannel, bass(std::string(descent) + " " + cruise, "R.oR.oR.R.oR.oR.", 48) +
                                       bass("Bb C", "R...............", 42) + bass("A7 A7", "R.R.R.R.R.R.R.R.", 46)},
                    {kArpChannel, arp(chords, "0123012301230123", 22)},
                    {kLeadChannel, bars_rest(4) +
                                       lead("D-5 ... D-5 ...  A-5 ... D-5 ...  C-6 ... D-5 ...  A-5 ... F-5 ... |"   // Dm
                                            "E-5 ... E-5 ...  G-5 ... E-5 ...  C-6 ... E-5 ...  G-5 ... E-5 ... |"   // C
                                            "D-5 ... D-5 ...  F-5 ... D-5 ...  Bb5 ... D-5 ...  F-5 ... A-5 ... |"   // Bb
                                            "G-5 ... G-5 ...  Bb5 ... G-5 ...  D-6 ... G-5 ...  Bb5 ... G-5 ... |"   // Gm
                                            "A-5 ... A-5 ...  C#6 ... A-5 ...  E-6 ... A-5 ...  C#6 ... E-6 ... |"   // A
                                            "F-6 ... ... ...  ~~~ ~~~ ~~~ ~~~  D-6 ... ... ...  ~~~ ~~~ ^^^ ... |"   // Dm
                                            "F-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ^^^ |"   // Bb
                                            "G-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ^^^ |"   // C
                                            "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  C#6 ... ... ...  ~~~ ~~~ ~~~ ~~~ |"   // A7
                                            "E-6 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ^^^ ... ... ... |",  // A7
                                            40)}}};
}

Section warp() {
  // The same key in a brighter light: major chords, bells in place of the pluck, half-time.
  const char* chords = "Bbmaj7 C F F | Gm7 A7";
  return {"warp", 6, {show::kWarpTempo},
          pad_parts(chords, 30, "D-4") +
              Parts{{kKickChannel, times(kick("x.........x....."), 6)},
                    {kSnareChannel, times(snare("........x......."), 5) + snare("........x.x.x...")},
                    {kHatChannel, times(hats("xgxgxgxgxgxgxgxg"), 6)},
                    {kFxChannel, fx("C...............") + bars_rest(5)},
                    {kBassChannel, bass(chords, "R.......o.......", 44)},
                    {kArpChannel, bells(chords, "0.2.1.3.2.4.3.5.", 30)}}};
}

Section credits() {
  // The bell sings the theme's outline while the pages turn; two bars build towards the logo.
  const char* calm = "Dm Bb F C | Gm Bb A Dm";
  const char* build = "Bb A7";
  return {"credits", 10, {show::kCreditsTempo},
          pad_parts(std::string(calm) + " " + build, 32) +
              Parts{{kLeadChannel, score::notes("D-5 ... ... ...  F-5 ... ... ...  A-5 ... ... ...  ... ... G-5 ... |"   // Dm
                                                "F-5 ... ... ...  ... ... ... ...  D-5 ... ... ...  F-5 ... ... ... |"   // Bb
                                                "C-6 ... ... ...  ... ... A-5 ...  ... ... ... ...  G-5 ... F-5 ... |"   // F
                                                "E-5 ... ... ...  ... ... ... ...  G-5 ... ... ...  ... ... ... ... |"   // C
                                                "Bb5 ... ... ...  A-5 ... ... ...  G-5 ... ... ...  D-5 ... ... ... |"   // Gm
                                                "F-5 ... ... ...  ... ... ... ...  Bb5 ... ... ...  A-5 ... ... ... |"   // Bb
                                                "A-5 ... ... ...  ... ... ... ...  C#6 ... ... ...  E-6 ... ... ... |"   // A
                                                "D-6 ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |",  // Dm
                                                bell_voice(40)) +
                                       bars_rest(2)},
                    {kArpChannel, arp(calm, "0...1...2...1...", 20) + arp(build, "0123432101234321", 28)},
                    {kBassChannel, bass(calm, "R.............^.", 38) + bass(build, "R.R.R.R.R.R.R.R.", 44)},
                    {kHatChannel, times(hats("..g...g...g...g."), 8) + times(hats("x.x.x.x.x.x.x.x."), 2)},
                    {kKickChannel, bars_rest(8) + kick(kFloorKick) + kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, bars_rest(8) + snare(kBackbeat) + snare(kRollIn)},
                    {kFxChannel, bars_rest(9) + fx("...r............")}}};
}

Section finale() {
  // The logo lands on the first beat; the screen goes black on the last beat of bar 3, under the
  // fill, and the first burst of particles is the next section's first beat.
  const char* chords = "Dm Bb Gm:2 A:2";
  return {"finale", 3, {show::kFinaleTempo},
          pad_parts(chords, 30) +
              Parts{{kLeadChannel, lead(phrase({kThemeHome[0], kThemeHome[1],
                                               "Bb5 ... ... A-5  ... ... G-5 ...  A-5 ... ... ...  ~~~ ~~~ ^^^ ..."}),
                                        46)},
                    {kKickChannel, times(kick("X.........x....."), 2) + kick("X.........x.x.x.")},
                    {kSnareChannel, times(snare("........X......."), 2) + snare("........X...rrRR")},
                    {kHatChannel, times(hats(kEighthHats), 3)},
                    {kFxChannel, fx("C...............") + bars_rest(2)},
                    {kBassChannel, bass(chords, "R.......R.....o.", 50)},
                    {kArpChannel, arp(chords, "0123432101234321", 28)}}};
}

Section bursts() {
  // A burst on bars 1, 3 and 5. The last is the ending: every voice strikes D minor and fades;
  // two bars let the cymbal and the echoes die away before the song ends.
  const char* chords = "Dm Bb Gm A Dm Dm Dm";
  Parts pads = pad_parts(chords, 30);
  const int stab = 4 * score::kRowsPerBar;
  for (auto& [channel, track] : pads) track = score::fade_out(track, stab + 1, stab + 2 * score::kRowsPerBar, 1);
  return {"bursts", 7, {show::kBurstTempo},
          pads + Parts{{kLeadChannel, lead(phrase({kThemeHome[0], kThemeHome[1], kThemeTurn[2], kThemeTurn[3],
                                                  "D-6 ... ... ...  ~~~ ~~~ ^^^ ...  ... ... ... ...  ... ... ... ..."}),
                                           46) +
                                          bars_rest(2)},
                       {kKickChannel, kick("b...x...x...x...") + kick("x...x...x...x.x.") + kick("b...x...x...x...") +
                                          kick("x...x...x.x.x.x.") + kick("b...............") + bars_rest(2)},
                       {kSnareChannel, snare("....X.......X...") + snare("....X.......Xrrr") + snare("....X.......X...") +
                                           snare("....X...X.X.rrRR") + bars_rest(3)},
                       {kHatChannel, times(hats(kFloorHats), 4) + bars_rest(3)},
                       {kFxChannel, fx("C...............") + bars_rest(1) + fx("C...............") + bars_rest(1) +
                                        fx("C...............") + bars_rest(2)},
                       {kBassChannel, bass("Dm Bb Gm A", "R.o.R.o.R.o.R.o.", 50) + bass("Dm", "R.......^.......", 52) +
                                          bars_rest(2)},
                       {kArpChannel, arp("Dm Bb Gm A", "0123432101234321", 28) + arp("Dm", "3...............", 30) +
                                         bars_rest(2)}}};
}

}  // namespace

s3m::Module make_song() {
  const std::vector<Section> sections = {title(), opening(), mirror(), zoom(),    greetings(),
                                         flight(), warp(),   credits(), finale(), bursts()};
  // The show waits for order positions 2, 4, 6 and 8: the opening, the mirror, the zoom and
  // the greetings must each begin a pattern, 8, 16, 24 and 32 bars in.
  const std::vector<int> starts = score::section_bars(sections);
  if (starts[1] != 8 || starts[2] != 16 || starts[3] != 24 || starts[4] != 32)
    throw std::logic_error("a waited-for section does not start its pattern");

  std::vector<Track> tracks = score::join(sections, kChannels);
  tracks[kTempoChannel] = score::tempo_track(sections, show::kInitialTempo);
  // Echoes a dotted eighth behind, on the other side.
  tracks[kLeadEchoChannel] = score::echo(tracks[kLeadChannel], 3, 14);
  tracks[kArpEchoChannel] = score::echo(tracks[kArpChannel], 3, 12);

  s3m::Module m;
  m.title = "vexa";
  m.initial_speed = 6;
  m.initial_tempo = show::kInitialTempo;
  m.global_volume = 64;
  m.master_volume = 48;
  m.channels = channels();
  m.samples = instruments();
  m.patterns = score::cut(tracks);
  for (std::size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<std::uint8_t>(i));
  return m;
}

}  // namespace forge
