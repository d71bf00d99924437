// The song: "vexa", in D minor, written for the show scene by scene. Speed 6 throughout: a row
// is a sixteenth note, 16 rows a bar of 4/4, four bars a pattern. The tempo changes from section
// to section so that each section begins where its scene does (show_timing.h says when).
//
//   bars    section     tempo  what plays
//   1-8     title       110    quiet: pads and a high pluck arpeggio; the bell and a crash for the
//                              group's name; a riser into the opening picture
//   9-16    opening     110    the drums and the bass enter with the opening picture
//   17-24   mirror      110    the full groove with the shaker; the lead hints at the theme; the
//                              last bar slows
//   25-32   zoom        118    breakdown (pads, a slow lead, nothing else) and a build
//   33-48   greetings   123    the main theme over four-on-the-floor; its first phrase comes back
//   49-62   flight      135    driving: an acid bass, open hats and shaker; the groove twice, then
//                              the lead's riff and a rise
//   63-68   warp        131    a change of colour: major chords as the tracker's arpeggios, bells,
//                              half-time drums
//   69-78   credits     108    calm: strings, the bell sings the theme's outline; a build
//   79-81   finale      105    the climax under the logo, broad and half-time
//   82-88   bursts      120    a hit on every burst of particles; the last one is the ending, a
//                              stab that has died away before the show ends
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

Track AcidLine(std::string_view progression, std::string_view rhythm, std::uint8_t volume) {
  return score::Bassline(score::Chords(progression), rhythm, score::ParsePitch("A-1"), AcidVoice(volume));
}

// The arpeggios sit above the pads: from G4 up.
Track Arp(std::string_view progression, std::string_view pattern, std::uint8_t volume) {
  return score::Arpeggio(score::Chords(progression), pattern, score::ParsePitch("G-4"), PluckVoice(volume));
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

// The pads keep below the arpeggios: from F3 up.
constexpr const char* kPadLow = "F-3";

// ---- The progressions, a chord a bar unless marked.
constexpr const char* kHome = "Dm Bb F C";      // i VI III VII
constexpr const char* kTurn = "Dm Bb Gm A";     // i VI iv V
constexpr const char* kLift = "Gm Bb A7 A7";    // iv VI V7: a half cadence that asks for more

// ---- The main theme, a bar a string: four over kHome, four over kTurn, four over kLift.
// "X>" slides into the note from the one sounding; "vvv" lets a held note fall away.
constexpr const char* kThemeHome[4] = {
    "A-5 ... ... F-5  ... ... D-5 ...  ~~~ ~~~ E-5> ...  F-5 ... E-5 ...",  // Dm
    "D-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ^^^ ... F-5 ...  G-5 ... A-5 ...",   // Bb
    "C-6> ... ... A-5  ... ... F-5 ...  ~~~ ~~~ G-5 ...  A-5 ... G-5 ...",  // F
    "E-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  ^^^ ... D-5 E-5",   // C
};
constexpr const char* kThemeTurn[4] = {
    "F-5 ... ... A-5  ... ... D-6> ...  ~~~ ~~~ C-6 ...  A-5 ... G-5 ...",  // Dm
    "F-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  D-5 ... F-5 ...  Bb5 ... A-5 ...",   // Bb
    "G-5 ... ... Bb5  ... ... D-6> ...  ~~~ ~~~ C-6 ...  Bb5 ... A-5 ...",  // Gm
    "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ vvv ^^^  E-5 ... C#5 ...",   // A
};
constexpr const char* kThemeLift[4] = {
    "Bb5 ... ... A-5  ... ... G-5 ...  ~~~ ~~~ D-5 ...  G-5 ... A-5 ...",   // Gm
    "Bb5 ... ... C-6>  ... ... D-6> ...  ~~~ ~~~ C-6 ...  Bb5 ... A-5 ...", // Bb
    "A-5 ... ... G-5  ... ... E-5 ...  ~~~ ~~~ C#5 ...  E-5 ... G-5 ...",   // A7
    "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  vvv vvv ^^^ ...",   // A7
};
// The bell outlines the theme's first notes under the group's name, over kTurn.
constexpr const char* kBellHead[4] = {
    "A-5 ... ... ...  F-5 ... ... ...  D-5 ... ... ...  ... ... ... ...",   // Dm
    "D-5 ... ... ...  F-5 ... ... ...  Bb5 ... ... ...  A-5 ... ... ...",   // Bb
    "G-5 ... ... ...  Bb5 ... ... ...  D-6 ... ... ...  C-6 ... ... ...",   // Gm
    "C#6 ... ... ...  ... ... ... ...  E-5 ... ... ...  ... ... ... ...",   // A
};
constexpr const char* kHeldA = "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  vvv ^^^ ... ...";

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
constexpr const char* kOffbeatShaker = "..x...x...x...X.";
constexpr const char* kShakerSixteenths = "gxgXgxgXgxgXgxgX";

Section Title() {
  // The words of the title change every half bar or so; the group's name arrives with bar 6.
  return {"title", 8, {show::kInitialTempo},
          PadParts(std::string(kHome) + " " + kTurn, 18, kPadLow) +
              Parts{{kArpChannel, Arp(kHome, "0.1.2.3.4.3.2.1.", 16) + Arp(kTurn, "0123432101234321", 18)},
                    {kBassChannel, BarsRest(4) + Bass(kTurn, "R.............^.", 24)},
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
          PadParts(chords, 26, kPadLow) +
              Parts{{kKickChannel, Kick("X......x..x.....") + Times(Kick(kBreakKick), 6) + Kick("x......x..x.x.x.")},
                    {kSnareChannel, Times(Snare("....x.......x.f."), 7) + Snare("....x..g.xgxrrRR")},
                    {kHatChannel, Times(Hats(kEighthHats), 3) + Hats("x.x.X.x.x.x.X.o.") + Times(Hats(kEighthHats), 4)},
                    {kFxChannel, Fx("C...............") + BarsRest(7)},
                    {kBassChannel, Bass(chords, "R..R..R.o..R..5.", 44)},
                    {kArpChannel, Arp(chords, "0.2.1.3.2.4.3.2.", 30)}}};
}

Section Mirror() {
  // The lead hints at the theme in the second half; the last bar holds back (tempo 100) under
  // the mirror's closing sweeps, and a riser carries it into the breakdown.
  const std::string chords = std::string(kHome) + " " + kTurn;
  return {"mirror", 8, Tempi(show::kMirrorTempi),
          PadParts(chords, 26, kPadLow) +
              Parts{{kKickChannel, Times(Kick("x......x..x...x."), 7) + Kick("x.......x.x.x.xx")},
                    {kSnareChannel, Times(Snare("....x..g.g..x..f"), 7) + Snare("....x..gxxxxrrRR")},
                    {kHatChannel, Times(Hats("xgxgXgxgxgxgXgxo"), 8)},
                    {kShakerChannel, Times(Shaker(kOffbeatShaker), 8)},
                    {kFxChannel, Fx("c...............") + BarsRest(6) + Fx("....r...........")},
                    {kBassChannel, Bass(chords, "R.oR..R.o.R.5.3.", 44)},
                    {kArpChannel, Arp(chords, "0123432101234321", 28)},
                    {kLeadChannel, BarsRest(4) + Lead(Phrase({kThemeHome[0], kThemeHome[1], kThemeLift[0], kHeldA}), 46)}}};
}

Section Zoom() {
  // Four bars with nothing but the pads, a slow lead and a few plucks while the squares start
  // to swell, then the build.
  const char* chords = "Bb F C Dm | Bb F Gm A";
  return {"zoom", 8, {show::kZoomTempo},
          PadParts(chords, 12, kPadLow) +
              Parts{{kLeadChannel, Lead("D-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  F-5> ... ... ...  ~~~ ~~~ ~~~ ^^^ |"   // Bb
                                        "C-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  A-4 ... ... ...  ~~~ ~~~ ~~~ ^^^ |"    // F
                                        "E-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  G-5> ... ... ...  ~~~ ~~~ E-5> ... |"  // C
                                        "F-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  ~~~ ~~~ ~~~ ~~~  vvv vvv ^^^ ... |",   // Dm
                                        22) +
                                       BarsRest(4)},
                    {kArpChannel, Arp("Bb F C Dm", "0.......2.......", 12) + Arp("Bb F Gm A", "0123432101234321", 24)},
                    {kBassChannel, BarsRest(4) + Bass("Bb F", "R.............^.", 36) + Bass("Gm A", "R.R.R.R.R.R.R.R.", 42)},
                    {kKickChannel, BarsRest(4) + Times(Kick(kFloorKick), 3) + Kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, BarsRest(5) + Snare(kBackbeat) + Snare("x...x...x...x.x.") + Snare(kRollIn)},
                    {kHatChannel, BarsRest(4) + Times(Hats("..x...x...x...x."), 2) + Times(Hats("x.x.x.x.x.x.x.x."), 2)},
                    {kShakerChannel, BarsRest(6) + Times(Shaker(kShakerSixteenths), 2)},
                    {kFxChannel, BarsRest(4) + Fx("c...............") + BarsRest(2) + Fx("..r.............")}}};
}

// The greetings are four phrases of four bars, each a pattern; the first comes back third,
// note for note, and is played again from the same pattern.
Section GreetingsPhrase(const char* name, const std::string& chords, const char* const (&theme)[4],
                        const char* snare_fill, const char* crash) {
  return {name, 4, {show::kGreetingsTempo},
          PadParts(chords, 22, kPadLow) +
              Parts{{kLeadChannel, Lead(Phrase({theme[0], theme[1], theme[2], theme[3]}), 50)},
                    {kKickChannel, Times(Kick(kFloorKick), 4)},
                    {kSnareChannel, Times(Snare("....x......gx..."), 3) + Snare(snare_fill)},
                    {kHatChannel, Times(Hats(kFloorHats), 4)},
                    {kShakerChannel, Times(Shaker(kOffbeatShaker), 4)},
                    {kFxChannel, Fx(crash) + BarsRest(3)},
                    {kBassChannel, Bass(chords, "R.o.R.o.R.o.R.o.", 42)},
                    {kArpChannel, Arp(chords, "0123432101234321", 20)}}};
}

std::vector<Section> Greetings() {
  const char* groove = "....x......gx...";
  return {GreetingsPhrase("greetings", kHome, kThemeHome, groove, "C..............."),
          GreetingsPhrase("greetings, turn", kTurn, kThemeTurn, "....x.......xrRR", "c..............."),
          GreetingsPhrase("greetings, again", kHome, kThemeHome, groove, "C..............."),
          GreetingsPhrase("greetings, lift", kLift, kThemeLift, "....x...x.x.rrRR", "c...............")};
}

// The flight's groove: an acid bass under wide pads, four on the floor, open hats and the shaker.
// It is played twice, the same pattern both times.
Section FlightGroove() {
  const char* chords = "Dm Dm Bb C";
  const Track acid = score::Notes(
      "D-2 ^^^ D-3 D-2  ^^^ D-2 C-3> ^^^  D-2 ^^^ F-2 D-2  A-2> ^^^ D-3 ^^^ |"    // Dm
      "D-2 ^^^ D-3 D-2  ^^^ D-2 F-3> ^^^  D-2 ^^^ A-2 D-2  C-3> ^^^ D-3 ^^^ |"    // Dm
      "Bb1 ^^^ Bb2 Bb1  ^^^ Bb1 D-3> ^^^  Bb1 ^^^ F-2 Bb1  A-2> ^^^ Bb2 ^^^ |"    // Bb
      "C-2 ^^^ C-3 C-2  ^^^ C-2 G-2> ^^^  C-2 ^^^ E-2 C-2  G-2> ^^^ C-3 E-3> |",  // C
      AcidVoice(50));
  return {"flight", 4, {show::kFlightTempo},
          PadParts(chords, 28, kPadLow) +
              Parts{{kKickChannel, Times(Kick(kFloorKick), 4)},
                    {kSnareChannel, Times(Snare("....x.......x..f"), 3) + Snare("....x.......x.rR")},
                    {kHatChannel, Times(Hats("xgoxxgoxxgoxxgox"), 4)},
                    {kShakerChannel, Times(Shaker(kShakerSixteenths), 4)},
                    {kFxChannel, Fx("C...............") + BarsRest(3)},
                    {kBassChannel, acid},
                    {kArpChannel, Arp(chords, "0.2.1.3.0.2.1.3.", 28)}}};
}

Section FlightRiff() {
  // Fast and sideways: the lead's riff over the acid bass, then two bars that rise.
  const char* chords = "Bb C Gm A | Bb A7";
  const Track acid = score::Notes(
                         "Bb1 ^^^ Bb2 Bb1  ^^^ Bb1 F-2> ^^^  Bb1 ^^^ D-3 Bb1  F-2> ^^^ Bb2 ^^^ |"    // Bb
                         "C-2 ^^^ C-3 C-2  ^^^ C-2 G-2> ^^^  C-2 ^^^ E-3 C-2  G-2> ^^^ C-3 ^^^ |"    // C
                         "G-1 ^^^ G-2 G-1  ^^^ G-1 D-2> ^^^  G-1 ^^^ Bb2 G-1  D-2> ^^^ G-2 ^^^ |"    // Gm
                         "A-1 ^^^ A-2 A-1  ^^^ A-1 E-2> ^^^  A-1 ^^^ C#3 A-1  E-2> ^^^ A-2 G-2> |",  // A
                         AcidVoice(46)) +
                     AcidLine("Bb A7", "R^R^R^R^o^o^o^o^", 46);
  return {"flight, riff", 6, {show::kFlightTempo},
          PadParts(chords, 24, kPadLow) +
              Parts{{kLeadChannel, Lead("D-5 ... D-5 ...  F-5 ... D-5 ...  Bb5 ... D-5 ...  F-5 ... A-5 ... |"     // Bb
                                        "E-5 ... E-5 ...  G-5 ... E-5 ...  C-6 ... E-5 ...  G-5 ... E-5 ... |"     // C
                                        "G-5 ... G-5 ...  Bb5 ... G-5 ...  D-6 ... G-5 ...  Bb5 ... G-5 ... |"     // Gm
                                        "A-5 ... A-5 ...  C#6 ... A-5 ...  E-6 ... A-5 ...  C#6 ... E-6 ... |"     // A
                                        "F-6 ... ... ...  ~~~ ~~~ ~~~ ~~~  D-6 ... ... ...  ~~~ ~~~ vvv ^^^ |"     // Bb
                                        "A-5 ... ... ...  ~~~ ~~~ ~~~ ~~~  C#6> ... ... ...  E-6> ~~~ ~~~ ^^^ |",  // A7
                                        42)},
                    {kKickChannel, Times(Kick(kFloorKick), 5) + Kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, Times(Snare("....x..x....x..x"), 4) + Snare("x...x...x...x...") + Snare(kRollIn)},
                    {kHatChannel, Times(Hats("xgxoxgxoxgxoxgxo"), 4) + Times(Hats("xgxgxgxgxgxgxgxg"), 2)},
                    {kShakerChannel, Times(Shaker(kShakerSixteenths), 6)},
                    {kFxChannel, Fx("C...............") + BarsRest(3) + Fx("c...............") + Fx("..r.............")},
                    {kBassChannel, acid},
                    {kArpChannel, Arp(chords, "0123012301230123", 20)}}};
}

Section Warp() {
  // The same key in a brighter light: major chords as the tracker's arpeggios, bells in place
  // of the pluck, half-time drums.
  const char* chords = "Bbmaj7 C F F | Gm7 A7";
  return {"warp", 6, {show::kWarpTempo},
          PadParts(chords, 26, "D-4") +
              Parts{{kKickChannel, Times(Kick("x.........x....."), 6)},
                    {kSnareChannel, Times(Snare("........x......."), 5) + Snare("........x.x.x...")},
                    {kHatChannel, Times(Hats("xgxgxgxgxgxgxgxg"), 6)},
                    {kFxChannel, Fx("C...............") + BarsRest(5)},
                    {kBassChannel, Bass(chords, "R.......o.......", 40)},
                    {kLeadChannel, score::ChipChords(score::Chords(chords), "x--.x--.x-------", score::ParsePitch("G-4"),
                                                     LeadVoice(26))},
                    {kArpChannel, Bells(chords, "0.2.1.3.2.4.3.5.", 36)}}};
}

Section Credits() {
  // Strings and the bell, which sings the theme's outline while the pages turn; no drums until
  // two bars build towards the logo.
  const char* calm = "Dm Bb F C | Gm Bb A Dm";
  const char* build = "Bb A7";
  return {"credits", 10, {show::kCreditsTempo},
          StringParts(std::string(calm) + " " + build, 17, kPadLow) +
              Parts{{kLeadChannel, score::Notes("D-5 ... ... ...  F-5 ... ... ...  A-5 ... ... ...  ... ... G-5 ... |"   // Dm
                                                "F-5 ... ... ...  ... ... ... ...  D-5 ... ... ...  F-5 ... ... ... |"   // Bb
                                                "C-6 ... ... ...  ... ... A-5 ...  ... ... ... ...  G-5 ... F-5 ... |"   // F
                                                "E-5 ... ... ...  ... ... ... ...  G-5 ... ... ...  ... ... ... ... |"   // C
                                                "Bb5 ... ... ...  A-5 ... ... ...  G-5 ... ... ...  D-5 ... ... ... |"   // Gm
                                                "F-5 ... ... ...  ... ... ... ...  Bb5 ... ... ...  A-5 ... ... ... |"   // Bb
                                                "A-5 ... ... ...  ... ... ... ...  C#6 ... ... ...  E-6 ... ... ... |"   // A
                                                "D-6 ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |",  // Dm
                                                BellVoice(30)) +
                                       BarsRest(2)},
                    {kArpChannel, Arp(calm, "0.......2.......", 10) + Arp(build, "0123432101234321", 24)},
                    {kBassChannel, Bass(calm, "R.............^.", 22) + Bass(build, "R.R.R.R.R.R.R.R.", 40)},
                    {kShakerChannel, BarsRest(8) + Times(Shaker(kShakerSixteenths), 2)},
                    {kHatChannel, BarsRest(8) + Times(Hats("x.x.x.x.x.x.x.x."), 2)},
                    {kKickChannel, BarsRest(8) + Kick(kFloorKick) + Kick("x.x.x.x.x.x.x.x.")},
                    {kSnareChannel, BarsRest(8) + Snare(kBackbeat) + Snare(kRollIn)},
                    {kFxChannel, BarsRest(9) + Fx("...r............")}}};
}

Section Finale() {
  // The logo lands on the first beat; the screen goes black on the last beat of bar 3, under the
  // fill, and the first burst of particles is the next section's first beat.
  const char* chords = "Dm Bb Gm:2 A:2";
  return {"finale", 3, {show::kFinaleTempo},
          PadParts(chords, 28, kPadLow) +
              Parts{{kLeadChannel, Lead(Phrase({kThemeHome[0], kThemeHome[1],
                                               "Bb5 ... ... A-5  ... ... G-5 ...  A-5 ... ... ...  ~~~ ~~~ ^^^ ..."}),
                                        56)},
                    {kKickChannel, Times(Kick("X.........x....."), 2) + Kick("X.........x.x.x.")},
                    {kSnareChannel, Times(Snare("........X......."), 2) + Snare("........X...rrRR")},
                    {kHatChannel, Times(Hats(kEighthHats), 3)},
                    {kShakerChannel, Times(Shaker(kShakerSixteenths), 3)},
                    {kFxChannel, Fx("C...............") + BarsRest(2)},
                    {kBassChannel, Bass(chords, "R.......R.....o.", 46)},
                    {kArpChannel, Arp(chords, "0123432101234321", 24)}}};
}

// The last burst's bar, from the start of the bursts.
constexpr int kEndingBar = show::kBurstBars[2] - show::kBurstBars[0];

Section Bursts() {
  // A burst on bars 1, 3 and 5, each struck with the hit. The last is the ending: every voice
  // strikes D minor together and is released at once; the hit and the kick ring out, and the
  // show is silent before it ends, 0.6 s later.
  const char* chords = "Dm Bb Gm A Dm Dm Dm";
  Parts pads = PadParts(chords, 26, kPadLow);
  const int stab = kEndingBar * score::kRowsPerBar;
  for (auto& [channel, track] : pads) track[stab + 2] = score::Notes("^^^", PadVoice(0))[0];
  return {"bursts", 7, {show::kBurstTempo},
          pads + Parts{{kLeadChannel, Lead(Phrase({kThemeHome[0], kThemeHome[1], kThemeTurn[2], kThemeTurn[3],
                                                  "D-6 vvv ^^^ ...  ... ... ... ...  ... ... ... ...  ... ... ... ..."}),
                                           50) +
                                          BarsRest(2)},
                       {kHitChannel, score::Notes("D-4 ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |"
                                                  "... ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |"
                                                  "G-4 ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |"
                                                  "... ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |"
                                                  "D-4 ... ... ...  ... ... ... ...  ... ... ... ...  ... ... ... ... |",
                                                  HitVoice(34)) +
                                         BarsRest(2)},
                       {kKickChannel, Kick("b...x...x...x...") + Kick("x...x...x...x.x.") + Kick("b...x...x...x...") +
                                          Kick("x...x...x.x.x.x.") + Kick("X...............") + BarsRest(2)},
                       {kSnareChannel, Snare("....X.......X...") + Snare("....X.......Xrrr") + Snare("....X.......X...") +
                                           Snare("....X...X.X.rrRR") + BarsRest(3)},
                       {kHatChannel, Times(Hats(kFloorHats), 3) + Hats("x.o.xgo.x.x.xgxg") + BarsRest(3)},
                       {kShakerChannel, Times(Shaker(kShakerSixteenths), 4) + BarsRest(3)},
                       {kFxChannel, Fx("c...............") + BarsRest(1) + Fx("c...............") + Fx("..r.............") +
                                        BarsRest(3)},
                       {kBassChannel, Bass("Dm Bb Gm A", "R.o.R.o.R.o.R.o.", 46) + Bass("Dm", "R.^.............", 50) +
                                          BarsRest(2)},
                       {kArpChannel, Arp("Dm Bb Gm A", "0123432101234321", 24) + Arp("Dm", "3.^.............", 28) +
                                         BarsRest(2)}}};
}

}  // namespace

s3m::Module MakeSong() {
  std::vector<Section> sections = {Title(), Opening(), Mirror(), Zoom()};
  for (Section& s : Greetings()) sections.push_back(std::move(s));
  for (Section s : {FlightGroove(), FlightGroove(), FlightRiff(), Warp(), Credits(), Finale(), Bursts()})
    sections.push_back(std::move(s));
  // The show waits for order positions 2, 4, 6 and 8: the opening, the mirror, the zoom and
  // the greetings must each begin a pattern, 8, 16, 24 and 32 bars in; the later sections
  // begin at the bars the show's timing is worked out for.
  const std::vector<int> starts = score::SectionBars(sections);
  const int expected[][2] = {{1, 8},  {2, 16}, {3, 24}, {4, 32}, {8, show::kFlightBar}, {11, show::kWarpBar},
                             {12, show::kCreditsBar}, {13, show::kFinaleBar}, {14, show::kBurstBars[0]}};
  for (const auto& [section, bar] : expected)
    if (starts.at(section) != bar) throw std::logic_error(sections[section].name + " does not start at its bar");

  std::vector<Track> tracks = score::Join(sections, kChannels);
  tracks[kTempoChannel] = score::TempoTrack(sections, show::kInitialTempo);
  // Echoes on the other side and back, fading over three taps; the arpeggio's first tap comes
  // half a row late (a note delay), so it falls between the plucks.
  tracks[kLeadEchoChannel] = score::Echoes(tracks[kLeadChannel], {{3, 0, 20, 12}, {6, 0, 12, 4}, {9, 0, 7, 12}}, s3m::kRows);
  tracks[kArpEchoChannel] = score::Echoes(tracks[kArpChannel], {{2, 3, 14, -1}, {5, 0, 8, 3}, {8, 0, 5, 11}}, s3m::kRows);
  // The ending cuts the echoes with everything else.
  const std::size_t stab = static_cast<std::size_t>(show::kBurstBars[2]) * score::kRowsPerBar;
  for (int channel : {kLeadEchoChannel, kArpEchoChannel}) {
    Track& echo = tracks[channel];
    for (std::size_t r = stab; r < echo.size(); ++r) echo[r] = s3m::Cell{};
    echo[stab].note = s3m::kNoteCut;
  }

  s3m::Module m;
  m.title = "vexa";
  m.initial_speed = 6;
  m.initial_tempo = show::kInitialTempo;
  m.global_volume = 64;
  m.master_volume = 48;
  m.channels = Channels();
  m.samples = Instruments();
  score::Ordered ordered = score::Reuse(score::Cut(tracks), kTempoChannel, show::kInitialTempo);
  m.patterns = std::move(ordered.patterns);
  m.orders = std::move(ordered.orders);
  return m;
}

}  // namespace forge
