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
#include "music/song.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "music/arrangement.h"
#include "music/show_timing.h"
#include "music/song_parts.h"

namespace forge {
namespace {

using score::Section;
using score::Track;
using score::Times;
using score::operator+;
using namespace song;

using Parts = std::vector<std::pair<int, Track>>;

Parts operator+(Parts a, const Parts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Track Bass(std::string_view progression, std::string_view rhythm, std::uint8_t volume) {
  return score::Bassline(score::Chords(progression), rhythm, score::ParsePitch("A-1"), BassVoice(volume));
}

Track Arp(std::string_view progression, std::string_view pattern, std::uint8_t volume) {
  return score::Arpeggio(score::Chords(progression), pattern, score::ParsePitch("G-3"), PluckVoice(volume));
}

Track Bells(std::string_view progression, std::string_view pattern, std::uint8_t volume) {
  return score::Arpeggio(score::Chords(progression), pattern, score::ParsePitch("G-4"), BellVoice(volume));
}

Track Lead(std::string_view text, std::uint8_t volume) { return score::Notes(text, LeadVoice(volume)); }

template <std::size_t N>
std::vector<std::uint8_t> Tempi(const std::uint8_t (&per_bar)[N]) {
  return std::vector<std::uint8_t>(per_bar, per_bar + N);
}

Track BarsRest(int n) { return score::Rest(n * score::kRowsPerBar); }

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
std::string Phrase(std::initializer_list<const char*> bars) {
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

Section Title() {
  // The words of the title change every half bar or so; the group's name arrives with bar 6.
  return {"title", 8, {show::kInitialTempo},
          PadParts(std::string(kHome) + " " + kTurn, 34) +
              Parts{{kArpChannel, Arp(kHome, "0.1.2.3.4.3.2.1.", 26) + Arp(kTurn, "0123432101234321", 30)},
                    {kBassChannel, BarsRest(4) + Bass(kTurn, "R.............^.", 36)},
                    {kLeadChannel, BarsRest(4) + score::Notes(Phrase({kBellHead[0], kBellHead[1], kBellHead[2], kBellHead[3]}),
                                                               BellVoice(30))},
                    {kKickChannel, BarsRest(5) + Kick("b...............") + BarsRest(2)},
                    {kFxChannel, BarsRest(5) + Fx("c...............") + BarsRest(1) + Fx("..r.............")}}};
}

Section Opening() {
  // The picture appears on the first beat, the plane turns from the middle of bar 2 and its
  // tiles close over it in the last bar.
  const std::string chords = std::string(kHome) + " " + kTurn;
  return {"opening", 8, {show::kInitialTempo},
          PadParts(chords, 28) +
              Parts{{kKickChannel, Kick("X......x..x.....") + Times(Kick(kBreakKick), 6) + Kick("x......x..x.x.x.")},
                    {kSnareChannel, Times(Snare("....x.......x.g."), 7) + Snare("....x..g.xgxrrRR")},
                    {kHatChannel, Times(Hats(kEighthHats), 3) + Hats("x.x.X.x.x.x.X.o.") + Times(Hats(kEighthHats), 4)},
                    {kFxChannel, Fx("C...............") + BarsRest(7)},
                    {kBassChannel, Bass(chords, "R..R..R.o..R..5.", 46)},
                    {kArpChannel, Arp(chords, "0.2.1.3.2.4.3.2.", 28)}}};
}

Section Mirror() {
  // The lead hints at the theme in the second half; the last bar holds back (tempo 100) under
  // the mirror's closing sweeps, and a riser carries it into the breakdown.
  const std::string chords = std::string(kHome) + " " + kTurn;
  return {"mirror", 8, Tempi(show::kMirrorTempi),
          PadParts(chords, 28) +
              Parts{{kKickChannel, Times(Kick("x......x..x...x."), 7) + Kick("x.......x.x.x.xx")},
                    {kSnareChannel, Times(Snare("....x..g.g..x..g"), 7) + Snare("....x..gxxxxrrRR")},
                    {kHatChannel, Times(Hats("xgxgXgxgxgxgXgxo"), 8)},
                    {kFxChannel, Fx("c...............") + BarsRest(6) + Fx("....r...........")},
                    {kBassChannel, Bass(chords, "R.oR..R.o.R.5.3.", 48)},
                    {kArpChannel, Arp(chords, "0123432101234321", 28)},
                    {kLeadChannel, BarsRest(4) + Lead(Phrase({kThemeHome[0], kThemeHome[1], kThemeLift[0], kHeldA}), 36)}}};
}

Section Zoom() {
  // Four bars without drums while the squares start to swell, then the build.
  const char* chords = "Bb F C Dm | Bb F Gm A";
  return {"zoom", 8, {show::kZoomTempo},
          PadParts(chords, 36) +
              Parts{{kLeadChannel, Lead("D-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  F-5 ... ... ...  ~~~ ~~~ ~~~ ^^^ |"   // Bb
                                        "C-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  A-4 ... ... ...  ~~~ ~~~ ~~~ ^^^ |"   // F
                                        "E-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  G-5 ... ... ...  ~~~ ~~~ E-5 ... |"   // C
                                        "F-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ^^^ ... |",  // Dm
                                        34) +
                                       BarsRest(4)},
                    {kArpChannel, Arp("Bb F C Dm", "0...2...1...3...", 30) + Arp("Bb F Gm A", "0123432101234321", 30)},
                    {kBassChannel, Bass("Bb F C Dm", "R.............^.", 40) + Bass("Bb F Gm A", "R.R.R.R.R.R.R.R.", 44)},
                    {kKickChannel, BarsRest(4) + Times(Kick(kFloorKick), 3) + Kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, BarsRest(5) + Snare(kBackbeat) + Snare("x...x...x...x.x.") + Snare(kRollIn)},
                    {kHatChannel, BarsRest(4) + Times(Hats("..x...x...x...x."), 2) + Times(Hats("x.x.x.x.x.x.x.x."), 2)},
                    {kFxChannel, BarsRest(4) + Fx("c...............") + BarsRest(2) + Fx("..r.............")}}};
}

Section Greetings() {
  // The theme twice; its last phrase lifts to the dominant as the cloud is wiped away.
  const std::string chords = std::string(kHome) + " " + kTurn + " " + kHome + " " + kLift;
  return {"greetings", 16, {show::kGreetingsTempo},
          PadParts(chords, 26) +
              Parts{{kLeadChannel, Lead(Phrase({kThemeHome[0], kThemeHome[1], kThemeHome[2], kThemeHome[3],
                                                 kThemeTurn[0], kThemeTurn[1], kThemeTurn[2], kThemeTurn[3],
                                                 kThemeHome[0], kThemeHome[1], kThemeHome[2], kThemeHome[3],
                                                 kThemeLift[0], kThemeLift[1], kThemeLift[2], kThemeLift[3]}),
                                         44)},
                    {kKickChannel, Times(Kick(kFloorKick), 15) + Kick("x...x...x.x.x.x.")},
                    {kSnareChannel, Times(Snare("....x......gx..."), 7) + Snare("....x.......xrRR") +
                                        Times(Snare("....x......gx..."), 7) + Snare("....x...x.x.rrRR")},
                    {kHatChannel, Times(Hats(kFloorHats), 16)},
                    {kFxChannel, Fx("C...............") + BarsRest(7) + Fx("c...............") + BarsRest(6) +
                                     Fx("..r.............")},
                    {kBassChannel, Bass(chords, "R.o.R.o.R.o.R.o.", 48)},
                    {kArpChannel, Arp(chords, "0123432101234321", 24)}}};
}

Section Flight() {
  // Descent (4 bars), slow start (3), fast and sideways (3), slowing and the rise (4).
  const char* descent = "Dm Dm Bb C";
  const char* cruise = "Dm C Bb | Gm A Dm";
  const char* rise = "Bb C A7 A7";
  const std::string chords = std::string(descent) + " " + cruise + " " + rise;
  return {"flight", 14, {show::kFlightTempo},
          PadParts(chords, 26) +
              Parts{{kKickChannel, Times(Kick(kFloorKick), 10) + Times(Kick("x..............."), 2) +
                                       Kick(kFloorKick) + Kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, BarsRest(3) + Snare("........x.x.rrRR") + Times(Snare(kBackbeat), 3) +
                                        Times(Snare("....x..x....x..x"), 3) + BarsRest(2) + Snare("x...x...x...x...") +
                                        Snare(kRollIn)},
                    {kHatChannel, Times(Hats("xgxgxgxgxgxgxgxg"), 7) + Times(Hats("xgxoxgxoxgxoxgxo"), 3) +
                                      Times(Hats("..x...x...x...x."), 2) + Times(Hats("xgxgxgxgxgxgxgxg"), 2)},
                    {kFxChannel, Fx("C...............") + BarsRest(3) + Fx("c...............") + BarsRest(2) +
                                     Fx("C...............") + BarsRest(2) + Fx("c...............") + BarsRest(2) +
                                     Fx("..r.............")},
                    {kBassChannel, Bass(std::string(descent) + " " + cruise, "R.oR.oR.R.oR.oR.", 48) +
                                       Bass("Bb C", "R...............", 42) + Bass("A7 A7", "R.R.R.R.R.R.R.R.", 46)},
                    {kArpChannel, Arp(chords, "0123012301230123", 22)},
                    {kLeadChannel, BarsRest(4) +
                                       Lead("D-5 ... D-5 ...  A-5 ... D-5 ...  C-6 ... D-5 ...  A-5 ... F-5 ... |"   // Dm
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

Section Warp() {
  // The same key in a brighter light: major chords, bells in place of the pluck, half-time.
  const char* chords = "Bbmaj7 C F F | Gm7 A7";
  return {"warp", 6, {show::kWarpTempo},
          PadParts(chords, 30, "D-4") +
              Parts{{kKickChannel, Times(Kick("x.........x....."), 6)},
                    {kSnareChannel, Times(Snare("........x......."), 5) + Snare("........x.x.x...")},
                    {kHatChannel, Times(Hats("xgxgxgxgxgxgxgxg"), 6)},
                    {kFxChannel, Fx("C...............") + BarsRest(5)},
                    {kBassChannel, Bass(chords, "R.......o.......", 44)},
                    {kArpChannel, Bells(chords, "0.2.1.3.2.4.3.5.", 30)}}};
}

Section Credits() {
  // The bell sings the theme's outline while the pages turn; two bars build towards the logo.
  const char* calm = "Dm Bb F C | Gm Bb A Dm";
  const char* build = "Bb A7";
  return {"credits", 10, {show::kCreditsTempo},
          PadParts(std::string(calm) + " " + build, 32) +
              Parts{{kLeadChannel, score::Notes("D-5 ... ... ...  F-5 ... ... ...  A-5 ... ... ...  ... ... G-5 ... |"   // Dm
                                                "F-5 ... ... ...  ... ... ... ...  D-5 ... ... ...  F-5 ... ... ... |"   // Bb
                                                "C-6 ... ... ...  ... ... A-5 ...  ... ... ... ...  G-5 ... F-5 ... |"   // F
                                                "E-5 ... ... ...  ... ... ... ...  G-5 ... ... ...  ... ... ... ... |"   // C
                                                "Bb5 ... ... ...  A-5 ... ... ...  G-5 ... ... ...  D-5 ... ... ... |"   // Gm
                                                "F-5 ... ... ...  ... ... ... ...  Bb5 ... ... ...  A-5 ... ... ... |"   // Bb
                                                "A-5 ... ... ...  ... ... ... ...  C#6 ... ... ...  E-6 ... ... ... |"   // A
                                                "D-6 ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |",  // Dm
                                                BellVoice(40)) +
                                       BarsRest(2)},
                    {kArpChannel, Arp(calm, "0...1...2...1...", 20) + Arp(build, "0123432101234321", 28)},
                    {kBassChannel, Bass(calm, "R.............^.", 38) + Bass(build, "R.R.R.R.R.R.R.R.", 44)},
                    {kHatChannel, Times(Hats("..g...g...g...g."), 8) + Times(Hats("x.x.x.x.x.x.x.x."), 2)},
                    {kKickChannel, BarsRest(8) + Kick(kFloorKick) + Kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, BarsRest(8) + Snare(kBackbeat) + Snare(kRollIn)},
                    {kFxChannel, BarsRest(9) + Fx("...r............")}}};
}

Section Finale() {
  // The logo lands on the first beat; the screen goes black on the last beat of bar 3, under the
  // fill, and the first burst of particles is the next section's first beat.
  const char* chords = "Dm Bb Gm:2 A:2";
  return {"finale", 3, {show::kFinaleTempo},
          PadParts(chords, 30) +
              Parts{{kLeadChannel, Lead(Phrase({kThemeHome[0], kThemeHome[1],
                                               "Bb5 ... ... A-5  ... ... G-5 ...  A-5 ... ... ...  ~~~ ~~~ ^^^ ..."}),
                                        46)},
                    {kKickChannel, Times(Kick("X.........x....."), 2) + Kick("X.........x.x.x.")},
                    {kSnareChannel, Times(Snare("........X......."), 2) + Snare("........X...rrRR")},
                    {kHatChannel, Times(Hats(kEighthHats), 3)},
                    {kFxChannel, Fx("C...............") + BarsRest(2)},
                    {kBassChannel, Bass(chords, "R.......R.....o.", 50)},
                    {kArpChannel, Arp(chords, "0123432101234321", 28)}}};
}

Section Bursts() {
  // A burst on bars 1, 3 and 5. The last is the ending: every voice strikes D minor and fades;
  // two bars let the cymbal and the echoes die away before the song ends.
  const char* chords = "Dm Bb Gm A Dm Dm Dm";
  Parts pads = PadParts(chords, 30);
  const int stab = 4 * score::kRowsPerBar;
  for (auto& [channel, track] : pads) track = score::FadeOut(track, stab + 1, stab + 2 * score::kRowsPerBar, 1);
  return {"bursts", 7, {show::kBurstTempo},
          pads + Parts{{kLeadChannel, Lead(Phrase({kThemeHome[0], kThemeHome[1], kThemeTurn[2], kThemeTurn[3],
                                                  "D-6 ... ... ...  ~~~ ~~~ ^^^ ...  ... ... ... ...  ... ... ... ..."}),
                                           46) +
                                          BarsRest(2)},
                       {kKickChannel, Kick("b...x...x...x...") + Kick("x...x...x...x.x.") + Kick("b...x...x...x...") +
                                          Kick("x...x...x.x.x.x.") + Kick("b...............") + BarsRest(2)},
                       {kSnareChannel, Snare("....X.......X...") + Snare("....X.......Xrrr") + Snare("....X.......X...") +
                                           Snare("....X...X.X.rrRR") + BarsRest(3)},
                       {kHatChannel, Times(Hats(kFloorHats), 4) + BarsRest(3)},
                       {kFxChannel, Fx("C...............") + BarsRest(1) + Fx("C...............") + BarsRest(1) +
                                        Fx("C...............") + BarsRest(2)},
                       {kBassChannel, Bass("Dm Bb Gm A", "R.o.R.o.R.o.R.o.", 50) + Bass("Dm", "R.......^.......", 52) +
                                          BarsRest(2)},
                       {kArpChannel, Arp("Dm Bb Gm A", "0123432101234321", 28) + Arp("Dm", "3...............", 30) +
                                         BarsRest(2)}}};
}

}  // namespace

s3m::Module MakeSong() {
  const std::vector<Section> sections = {Title(), Opening(), Mirror(), Zoom(),    Greetings(),
                                         Flight(), Warp(),   Credits(), Finale(), Bursts()};
  // The show waits for order positions 2, 4, 6 and 8: the opening, the mirror, the zoom and
  // the greetings must each begin a pattern, 8, 16, 24 and 32 bars in.
  const std::vector<int> starts = score::SectionBars(sections);
  if (starts[1] != 8 || starts[2] != 16 || starts[3] != 24 || starts[4] != 32)
    throw std::logic_error("a waited-for section does not start its pattern");

  std::vector<Track> tracks = score::Join(sections, kChannels);
  tracks[kTempoChannel] = score::TempoTrack(sections, show::kInitialTempo);
  // Echoes a dotted eighth behind, on the other side.
  tracks[kLeadEchoChannel] = score::Echo(tracks[kLeadChannel], 3, 14);
  tracks[kArpEchoChannel] = score::Echo(tracks[kArpChannel], 3, 12);

  s3m::Module m;
  m.title = "vexa";
  m.initial_speed = 6;
  m.initial_tempo = show::kInitialTempo;
  m.global_volume = 64;
  m.master_volume = 48;
  m.channels = Channels();
  m.samples = Instruments();
  m.patterns = score::Cut(tracks);
  for (std::size_t i = 0; i < m.patterns.size(); ++i) m.orders.push_back(static_cast<std::uint8_t>(i));
  return m;
}

}  // namespace forge
