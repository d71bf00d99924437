#include "music/song_parts.h"

#include <utility>

#include "music/synth.h"

namespace forge::song {
namespace {

s3m::Sample Sample(const char* name, const char* file, synth::Sound sound, std::uint8_t volume) {
  s3m::Sample s;
  s.name = name;
  s.filename = file;
  s.pcm = std::move(sound.pcm);
  s.c2spd = sound.rate;
  s.looped = sound.looped;
  s.loop_begin = sound.loop_begin;
  s.loop_end = sound.loop_end;
  s.volume = volume;
  s.sixteen_bit = sound.sixteen_bit;
  return s;
}

// The mix: each instrument's share, applied to the volumes the song writes, so that the score's
// volumes stay dynamics (a pluck at 28 sits under a lead at 44) while the balance lives here.
constexpr double kBassGain = 0.45, kPluckGain = 2.3, kLeadGain = 1.45, kPadGain = 1.3, kBellGain = 1.1;
constexpr double kAcidGain = 0.85, kStringGain = 1.4, kHitGain = 1.0;

std::uint8_t Scaled(std::uint8_t volume, double gain) {
  const double v = volume * gain + 0.5;
  return static_cast<std::uint8_t>(v > 64.0 ? 64.0 : v);
}

constexpr int kC4 = 48;  // the tracker note C-4, where every drum plays at its own pitch
constexpr std::uint8_t kRollTwice = 0x03, kRollThrice = 0x02;  // retrigger every 3 or 2 ticks
constexpr std::uint8_t kHalfRowLate = 0xD3;                      // note delay SD3: three ticks

}  // namespace

std::vector<s3m::Sample> Instruments() {
  return {Sample("kick", "KICK.SMP", synth::Kick(), 64),
          Sample("snare", "SNARE.SMP", synth::Snare(), 52),
          Sample("closed hat", "CHAT.SMP", synth::ClosedHat(), 34),
          Sample("open hat", "OHAT.SMP", synth::OpenHat(), 28),
          Sample("crash", "CRASH.SMP", synth::Crash(), 40),
          Sample("riser", "RISER.SMP", synth::Riser(), 36),
          Sample("bass", "BASS.SMP", synth::Bass(), 52),
          Sample("pad", "PAD.SMP", synth::Pad(), 36),
          Sample("lead", "LEAD.SMP", synth::Lead(), 40),
          Sample("pluck", "PLUCK.SMP", synth::Pluck(), 40),
          Sample("bell", "BELL.SMP", synth::Bell(), 48),
          Sample("shaker", "SHAKER.SMP", synth::Shaker(), 36),
          Sample("acid bass", "ACID.SMP", synth::AcidBass(), 44),
          Sample("strings", "STRINGS.SMP", synth::Strings(), 40),
          Sample("hit", "HIT.SMP", synth::Hit(), 56)};
}

std::vector<s3m::Channel> Channels() {
  // Pans 0 (left) .. 15 (right), 8 the players' centre: each pan left of it is matched by one
  // as far to the right.
  const std::uint8_t pans[kChannels] = {
      8,  8,  11, 5, 8,  // kick, snare, hats, shaker, fx
      8,                 // bass
      2,  8,  14,        // pad
      8,  12,            // lead and its echo (which moves)
      5,  11,            // arpeggio and its echo
      8,                 // hit
      8,                 // tempo
  };
  // ST3's own channel settings, L1..L8 and R1..R8, follow the side; centred channels take the
  // left settings the left side leaves free, then the right ones.
  int left_free = 8;
  for (std::uint8_t pan : pans) left_free -= pan < 8;
  std::vector<s3m::Channel> out;
  std::uint8_t left = 0, right = 8;
  for (std::uint8_t pan : pans) {
    const bool to_left = pan < 8 || (pan == 8 && left_free-- > 0);
    out.push_back({to_left ? left++ : right++, pan});
  }
  return out;
}

Track Kick(std::string_view steps) {
  return score::Steps(steps, {{'x', kKick, 40}, {'X', kKick, 46}, {'b', kKick, 42, 0, 0, kC4 - 12}});
}

Track Snare(std::string_view steps) {
  return score::Steps(steps, {{'x', kSnare, 60},
                              {'X', kSnare, 60},
                              {'g', kSnare, 22},
                              {'f', kSnare, 26, s3m::Effect('S'), kHalfRowLate},
                              {'r', kSnare, 46, s3m::Effect('Q'), kRollTwice},
                              {'R', kSnare, 52, s3m::Effect('Q'), kRollThrice}});
}

Track Hats(std::string_view steps) {
  return score::Steps(steps, {{'x', kClosedHat, 52}, {'X', kClosedHat, 62}, {'g', kClosedHat, 28}, {'o', kOpenHat, 42}});
}

Track Shaker(std::string_view steps) {
  return score::Steps(steps, {{'x', kShaker, 40}, {'X', kShaker, 52}, {'g', kShaker, 24}});
}

Track Fx(std::string_view steps) {
  return score::Steps(steps, {{'c', kCrash, 30}, {'C', kCrash, 34}, {'r', kRiser, 34}});
}

// Written pitch to the tracker note: the bass samples sound C2 at C-4, the pad C4, the lead,
// pluck, bell and strings C5; the hit's chord has its root on the tracker note.
score::Voice BassVoice(std::uint8_t volume) { return {kBass, 24, Scaled(volume, kBassGain)}; }
score::Voice PadVoice(std::uint8_t volume) { return {kPad, 0, Scaled(volume, kPadGain)}; }
score::Voice LeadVoice(std::uint8_t volume) { return {kLead, -12, Scaled(volume, kLeadGain)}; }
score::Voice PluckVoice(std::uint8_t volume) { return {kPluck, -12, Scaled(volume, kPluckGain)}; }
score::Voice BellVoice(std::uint8_t volume) { return {kBell, -12, Scaled(volume, kBellGain)}; }
score::Voice AcidVoice(std::uint8_t volume) { return {kAcid, 24, Scaled(volume, kAcidGain)}; }
score::Voice StringVoice(std::uint8_t volume) { return {kStrings, -12, Scaled(volume, kStringGain)}; }
score::Voice HitVoice(std::uint8_t volume) { return {kHit, 0, Scaled(volume, kHitGain)}; }

namespace {

std::vector<std::pair<int, Track>> ChordParts(std::string_view progression, const score::Voice& voice,
                                              std::string_view low) {
  const std::vector<Track> voices = score::Pad(score::Chords(progression), 3, score::ParsePitch(low), voice);
  return {{kPadChannel1, voices[0]}, {kPadChannel2, voices[1]}, {kPadChannel3, voices[2]}};
}

}  // namespace

std::vector<std::pair<int, Track>> PadParts(std::string_view progression, std::uint8_t volume, std::string_view low) {
  return ChordParts(progression, PadVoice(volume), low);
}

std::vector<std::pair<int, Track>> StringParts(std::string_view progression, std::uint8_t volume,
                                                std::string_view low) {
  return ChordParts(progression, StringVoice(volume), low);
}

}  // namespace forge::song
