// Instrument synthesis. Every sound is computed in double precision with the forge's own
// elementary functions and fixed-seed noise, then normalised and rounded to 16-bit.
#pragma once

#include <cstdint>
#include <vector>

namespace forge::synth {

struct Sound {
  std::vector<std::int16_t> pcm;
  std::uint32_t rate = 0;  // frames per second when the tracker plays it at C-4
  bool looped = false;
  std::uint32_t loop_begin = 0, loop_end = 0;  // end exclusive; begin at an upward zero crossing
};

// Drums play at their own pitch at C-4: four times the tracker's 8363 Hz reference rate.
inline constexpr std::uint32_t kDrumRate = 4 * 8363;

Sound kick();        // sine swept down from a click to about 45 Hz
Sound snare();       // two damped tones under band-passed noise
Sound closed_hat();  // high-passed noise and metallic squares, short
Sound open_hat();    // the same, ringing longer

// The bass period, in frames, and its rate: at C-4 the bass sounds C two octaves below middle C
// (65.41 Hz), one period of the steady waveform being exactly this many frames, so its loop is
// seamless. Written notes therefore sound two octaves lower than their names.
inline constexpr std::uint32_t kBassPeriod = 512;
inline constexpr std::uint32_t kBassRate = 33488;  // 512 * 65.406 Hz

Sound bass();  // saw plus sub sine through a resonant low-pass that closes after the attack

}  // namespace forge::synth
