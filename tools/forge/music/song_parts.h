// The band: the module's instruments and channels, and the drum and voice shorthands the song's
// sections are written with (song.cpp holds the sections, song_parts.cpp the instruments).
#pragma once

#include <string_view>
#include <vector>

#include "music/score.h"

namespace forge::song {

using score::Track;

// Instruments, numbered as in the module.
enum Instrument : std::uint8_t {
  kKick = 1, kSnare, kClosedHat, kOpenHat, kCrash, kRiser, kBass, kPad, kLead, kPluck, kBell,
  kShaker, kAcid, kStrings, kHit,
};

// Channels, in pattern order.
enum Channel {
  kKickChannel, kSnareChannel, kHatChannel, kShakerChannel, kFxChannel, kBassChannel,
  kPadChannel1, kPadChannel2, kPadChannel3,
  kLeadChannel, kLeadEchoChannel, kArpChannel, kArpEchoChannel, kHitChannel,
  kTempoChannel, kChannels,
};

std::vector<s3m::Sample> Instruments();
std::vector<s3m::Channel> Channels();

// ---- Drums: one character a row.
// kick:  x hit, X accent, b a low boom (the kick an octave down)
// snare: x hit, X accent, g ghost, f a ghost half a row late, r a roll of two hits a row, R of three
// hats:  x closed, X closed accent, g closed ghost, o open
// shaker: x grain, X accent, g ghost
// fx:    c crash, C loud crash, r riser (1.8 s, it swells into what follows)
Track Kick(std::string_view steps);
Track Snare(std::string_view steps);
Track Hats(std::string_view steps);
Track Shaker(std::string_view steps);
Track Fx(std::string_view steps);

// ---- Voices: how written notes reach the instruments, and at what volume.
score::Voice BassVoice(std::uint8_t volume);
score::Voice PadVoice(std::uint8_t volume);
score::Voice LeadVoice(std::uint8_t volume);
score::Voice PluckVoice(std::uint8_t volume);
score::Voice BellVoice(std::uint8_t volume);
score::Voice AcidVoice(std::uint8_t volume);
score::Voice StringVoice(std::uint8_t volume);
score::Voice HitVoice(std::uint8_t volume);  // the written note is the minor chord's root

// The pad's three voices as (channel, track) parts; the strings' in the same channels.
std::vector<std::pair<int, Track>> PadParts(std::string_view progression, std::uint8_t volume,
                                             std::string_view low = "A-3");
std::vector<std::pair<int, Track>> StringParts(std::string_view progression, std::uint8_t volume,
                                                std::string_view low);

}  // namespace forge::song
