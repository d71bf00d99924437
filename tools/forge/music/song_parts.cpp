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
constexpr double kBassGain = 0.75, kPluckGain = 1.9, kLeadGain = 1.0, kPadGain = 1.45, kBellGain = 1.0;

std::uint8_t Scaled(std::uint8_t volume, double gain) {
  const double v = volume * gain + 0.5;
  return static_cast<std::uint8_t>(v > 64.0 ? 64.0 : v);
}

constexpr int kC4 = 48;  // the tracker note C-4, where every drum plays at its own pitch
constexpr std::uint8_t kRollTwice = 0x03, kRollThrice = 0x02;  // retrigger every 3 or 2 ticks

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
          Sample("bell", "BELL.SMP", synth::Bell(), 48)};
}

std::vector<s3m::Channel> Channels() {
  // Pans 0 (left) .. 15 (right); ST3's own channel settings follow the side: L1.. then R1..
  const std::uint8_t pans[kChannels] = {
      7,  8,  10, 5,   // kick, snare, hats, fx
      7,               // bass
      3,  7,  12,      // pad
      6,  11,          // lead and its echo
      9,  4,           // arpeggio and its echo
      7,               // tempo
  };
  std::vector<s3m::Channel> out;
  std::uint8_t left = 0, right = 8;
  for (std::uint8_t pan : pans) out.push_back({pan < 8 ? left++ : right++, pan});
  return out;
}

Track Kick(std::string_view steps) {
  return score::Steps(steps, {{'x', kKick, 42}, {'X', kKick, 48}, {'b', kKick, 46, 0, 0, kC4 - 12}});
}

Track Snare(std::string_view steps) {
  return score::Steps(steps, {{'x', kSnare, 54},
                              {'X', kSnare, 54},
                              {'g', kSnare, 20},
                              {'r', kSnare, 46, s3m::Effect('Q'), kRollTwice},
                              {'R', kSnare, 56, s3m::Effect('Q'), kRollThrice}});
}

Track Hats(std::string_view steps) {
  return score::Steps(steps, {{'x', kClosedHat, 40}, {'X', kClosedHat, 52}, {'g', kClosedHat, 22}, {'o', kOpenHat, 36}});
}

Track Fx(std::string_view steps) {
  return score::Steps(steps, {{'c', kCrash, 36}, {'C', kCrash, 42}, {'r', kRiser, 34}});
}

// Written pitch to the tracker note: the bass sample sounds C2 at C-4, the pad C4, the lead,
// pluck and bell C5.
score::Voice BassVoice(std::uint8_t volume) { return {kBass, 24, Scaled(volume, kBassGain)}; }
score::Voice PadVoice(std::uint8_t volume) { return {kPad, 0, Scaled(volume, kPadGain)}; }
score::Voice LeadVoice(std::uint8_t volume) { return {kLead, -12, Scaled(volume, kLeadGain)}; }
score::Voice PluckVoice(std::uint8_t volume) { return {kPluck, -12, Scaled(volume, kPluckGain)}; }
score::Voice BellVoice(std::uint8_t volume) { return {kBell, -12, Scaled(volume, kBellGain)}; }

std::vector<std::pair<int, Track>> PadParts(std::string_view progression, std::uint8_t volume, std::string_view low) {
  const std::vector<Track> voices = score::Pad(score::Chords(progression), 3, score::ParsePitch(low), PadVoice(volume));
  return {{kPadChannel1, voices[0]}, {kPadChannel2, voices[1]}, {kPadChannel3, voices[2]}};
}

}  // namespace forge::song
