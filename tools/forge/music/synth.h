// Instrument synthesis. Every sound is computed in double precision with the forge's own
// elementary functions and fixed-seed noise, then normalised and rounded. The tracker plays a
// sample at its own rate at note C-4; each maker says what pitch that is. Looped sounds are
// exactly periodic over their loop (every partial a whole number of cycles of it), and the loop
// starts at an upward zero crossing, so it repeats without a seam.
#pragma once

#include <cstdint>
#include <vector>

namespace forge::synth {

struct Sound {
  std::vector<std::int16_t> pcm;
  std::uint32_t rate = 0;  // frames per second when the tracker plays it at C-4
  bool looped = false;
  std::uint32_t loop_begin = 0, loop_end = 0;  // end exclusive; begin at an upward zero crossing
  bool sixteen_bit = true;  // noise keeps nothing worth 16 bits: hats and cymbals are stored 8-bit
};

// Drums play at their own pitch at C-4: four times the tracker's 8363 Hz reference rate.
inline constexpr std::uint32_t kDrumRate = 4 * 8363;

// The tonal rate: a period of 128 frames is C4 (261.625 Hz), 64 frames C5, 512 frames C2.
inline constexpr std::uint32_t kToneRate = 33488;

// ---- drums and effects (synth.cpp, synth_fx.cpp)
Sound Kick();        // a sine swept down to 52 Hz, a body tone near 150 Hz and a beater's click
Sound Snare();       // two damped tones under band-passed noise
Sound ClosedHat();  // high-passed noise and metallic squares, short
Sound OpenHat();    // the same, ringing longer
Sound Crash();       // a cymbal: bright noise and metal, 1.6 s
Sound Riser();       // noise through a band-pass sweeping up for 1.8 s, getting louder; half rate
Sound Shaker();      // a short grain of high noise

// ---- tonal instruments (synth.cpp, synth_tonal.cpp)
// The bass period, in frames, and its rate: at C-4 the bass sounds C2 (65.41 Hz), one period of
// the steady waveform being exactly this many frames, so its loop is seamless.
inline constexpr std::uint32_t kBassPeriod = 512;
inline constexpr std::uint32_t kBassRate = kToneRate;

Sound Bass();      // saw plus sub sine through a resonant low-pass that closes after the attack; C2
Sound AcidBass();  // a saw through a sharply resonant low-pass that snaps shut: squelch; C2
Sound Pad();    // three detuned saws, slow attack, looped; C4
Sound Lead();   // a saw and a pulse a few cents apart, looped; C5
Sound Pluck();  // a plucked string (a delay line that loses its highs); C5
Sound Bell();   // two-operator FM, a soft electric-piano bell; C5
Sound Strings();  // four bowed saws, a slow swell, looped; C5
Sound Hit();      // an orchestral stab, a minor chord on C4

}  // namespace forge::synth
