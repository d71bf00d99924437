// The cymbal and the riser: noise sounds, stored 8-bit.
#include "common/rng.h"
#include "music/synth_util.h"

namespace forge::synth {

Sound Crash() {
  const double rate = kDrumRate;
  // Eight inharmonic squares, the metal of a ride or crash, under bright noise.
  const double metal[] = {1047.0, 1480.0, 1873.0, 2357.0, 3011.0, 3583.0, 4205.0, 5221.0};
  Rng rng(0x43525348u);
  OnePole hp1(3200.0, rate), hp2(3200.0, rate), lp(11000.0, rate);
  Signal x(Frames(1.6, kDrumRate));
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double t = n / rate;
    double m = 0.0;
    for (double f : metal) {
      const double ph = f * t;
      m += (ph - dm::Floor(ph)) < 0.5 ? 1.0 : -1.0;
    }
    double v = 0.25 * m / 8.0 + rng.Bipolar();
    v = lp.Low(hp2.High(hp1.High(v)));
    const double attack = t < 0.002 ? t / 0.002 : 1.0;
    // A loud splash that settles into a long wash.
    const double env = 0.55 * dm::Exp(-t / 0.09) + 0.45 * dm::Exp(-t / 0.55);
    // The last 0.4 s fall smoothly to silence.
    const double tail = dm::Smoothstep(1.6, 1.2, t);
    x[n] = v * attack * env * tail;
  }
  Sound s = Finish(std::move(x), kDrumRate);
  s.sixteen_bit = false;
  return s;
}

Sound Riser() {
  const double rate = kDrumRate;
  const double seconds = 1.8;
  Rng rng(0x52495345u);
  StateVariable bp(rate);
  OnePole smooth(6000.0, rate);
  Signal x(Frames(seconds, kDrumRate));
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double u = n / rate / seconds;  // 0 .. 1 through the sound
    // The band climbs exponentially from 350 Hz to 4.9 kHz and narrows as it goes.
    bp.Tune(350.0 * dm::Exp(u * dm::Log(14.0)), 1.2 + 3.0 * u);
    const double v = bp.Band(rng.Bipolar());
    x[n] = smooth.Low(v * (0.08 + 0.92 * u * u));
  }
  // Nothing of it lies above 5 kHz: kept at half the drum rate, it takes half the bytes.
  Signal half(x.size() / 2);
  for (std::size_t n = 0; n < half.size(); ++n) half[n] = x[2 * n];
  Sound s = Finish(std::move(half), kDrumRate / 2);
  s.sixteen_bit = false;
  return s;
}

Sound Shaker() {
  // Noise high in the band, a soft attack and a quick fall: a shaker's grains on the off-beats.
  const double rate = kDrumRate;
  Rng rng(0x5348414Bu);
  OnePole hp1(6000.0, rate), hp2(6000.0, rate), lp(12500.0, rate);
  Signal x(Frames(0.11, kDrumRate));
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double t = n / rate;
    const double v = lp.Low(hp2.High(hp1.High(rng.Bipolar())));
    const double attack = t < 0.006 ? t / 0.006 : 1.0;
    x[n] = v * attack * attack * dm::Exp(-t / 0.025);
  }
  Sound s = Finish(std::move(x), kDrumRate);
  s.sixteen_bit = false;
  return s;
}

}  // namespace forge::synth
