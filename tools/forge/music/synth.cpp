#include "music/synth.h"

#include <stdexcept>

#include "common/rng.h"
#include "music/synth_util.h"

namespace forge::synth {
namespace {

Sound Hat(double decay, double seconds, std::uint32_t seed) {
  const double rate = kDrumRate;
  // Six detuned squares in the ratios of the classic analogue hat, under the noise.
  const double metal[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  Rng rng(seed);
  OnePole hp1(7000.0, rate), hp2(7000.0, rate), lp(15000.0, rate);
  Signal x(Frames(seconds, kDrumRate));
  for (std::size_t n = 0; n < x.size(); ++n) {
    double t = n / rate;
    double m = 0.0;
    for (double f : metal) {
      double ph = f * 1.6 * t;
      m += (ph - dm::Floor(ph)) < 0.5 ? 1.0 : -1.0;
    }
    double v = 0.35 * m / 6.0 + 0.8 * rng.Bipolar();
    v = lp.Low(hp2.High(hp1.High(v)));
    double attack = t < 0.0005 ? t / 0.0005 : 1.0;
    x[n] = v * attack * dm::Exp(-t / decay);
  }
  Sound s = Finish(std::move(x), kDrumRate);
  s.sixteen_bit = false;
  return s;
}

}  // namespace

Sound Kick() {
  // Three layers: a sine swept from a click down to 52 Hz (the sub, which ends soon), a short
  // tone at about 150 Hz (the body small speakers can play) and a burst of high noise (the
  // beater's click).
  const double rate = kDrumRate;
  Rng rng(0x4B49434Bu);
  OnePole click_hp(2500.0, rate), click_lp(9000.0, rate);
  Signal x(Frames(0.36, kDrumRate));
  double phase = 0.0, body_phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double t = n / rate;
    const double f = 52.0 + 120.0 * dm::Exp(-t / 0.035) + 900.0 * dm::Exp(-t / 0.0015);
    phase += dm::kTwoPi * f / rate;
    body_phase += dm::kTwoPi * (140.0 + 60.0 * dm::Exp(-t / 0.02)) / rate;
    const double attack = t < 0.0006 ? t / 0.0006 : 1.0;
    const double sub = dm::Sin(phase) * dm::Exp(-t / 0.14);
    const double body = 0.55 * dm::Sin(body_phase) * dm::Exp(-t / 0.045);
    const double click = click_lp.Low(click_hp.High(rng.Bipolar())) * dm::Exp(-t / 0.004) * 0.9;
    x[n] = dm::Tanh(1.6 * attack * (sub + body + click));
  }
  return Finish(std::move(x), kDrumRate);
}

Sound Snare() {
  const double rate = kDrumRate;
  Rng rng(0x534E4152u);
  OnePole lp(11000.0, rate), hp(1200.0, rate);
  Signal x(Frames(0.32, kDrumRate));
  double phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    double t = n / rate;
    double f = 178.0 + 30.0 * dm::Exp(-t / 0.02);
    phase += dm::kTwoPi * f / rate;
    double tone = 0.55 * dm::Sin(phase) * dm::Exp(-t / 0.045) +
                  0.25 * dm::Sin(1.62 * phase) * dm::Exp(-t / 0.03);
    double noise = hp.High(lp.Low(rng.Bipolar())) * dm::Exp(-t / 0.085);
    double attack = t < 0.0006 ? t / 0.0006 : 1.0;
    x[n] = dm::Tanh(1.4 * attack * (tone + 0.9 * noise));
  }
  return Finish(std::move(x), kDrumRate);
}

Sound ClosedHat() { return Hat(0.018, 0.09, 0x48415431u); }
Sound OpenHat() { return Hat(0.11, 0.42, 0x48415432u); }

namespace {

// A saw (with a sub sine under it) through a resonant low-pass that closes from `cutoff_start`
// to `cutoff_end` over `settle` seconds and then stays: from there on the sound is exactly
// periodic with kBassPeriod frames, and loops. C2 at C-4.
struct SawBass {
  double sub = 0.3;          // the sub sine's level against the saw's fundamental
  double cutoff_start = 3200.0, cutoff_end = 900.0;  // Hz
  double resonance = 0.8;    // the boost at the cutoff, 0 for none
  double width = 0.35;       // of the resonance, as a share of the cutoff
  double settle = 0.35;      // seconds
  double sustain = 0.72;     // level once settled, against the attack's
  double drive = 0.9;
};

Sound FilteredSaw(const SawBass& b) {
  const double rate = kBassRate;
  const int period = kBassPeriod;
  const double f0 = rate / period;
  const int harmonics = static_cast<int>(0.45 * rate / f0);
  const std::size_t settle = Frames(b.settle, kBassRate);

  // Every partial lands on this table, so the steady part repeats exactly.
  const SineTable table(period);

  Signal x(settle + 2 * period);
  for (std::size_t n = 0; n < x.size(); ++n) {
    double w = 0.0;  // envelope position: 1 at the start, exactly 0 from `settle` on
    if (n < settle) {
      double u = 1.0 - static_cast<double>(n) / settle;
      w = u * u * u;
    }
    double fc = b.cutoff_end + (b.cutoff_start - b.cutoff_end) * w;
    double attack = n < 120 ? n / 120.0 : 1.0;
    double amp = attack * (b.sustain + (1.0 - b.sustain) * w);
    const int m = static_cast<int>(n % period);
    double v = b.sub * table.At(m);
    for (int k = 1; k <= harmonics; ++k) {
      double r = k * f0 / fc;
      double gain = 1.0 / dm::Sqrt(1.0 + r * r * r * r);
      double d = (r - 1.0) / b.width;
      gain *= 1.0 + b.resonance * dm::Exp(-d * d);
      v += gain / k * table.At(static_cast<long long>(k) * m);
    }
    x[n] = dm::Tanh(b.drive * amp * v);
  }

  return FinishLooped(x, kBassRate, settle, period);
}

}  // namespace

Sound Bass() { return FilteredSaw({}); }

Sound AcidBass() {
  SawBass b;
  b.sub = 0.0;
  b.cutoff_start = 4200.0;
  b.cutoff_end = 520.0;
  b.resonance = 3.2;
  b.width = 0.18;
  b.settle = 0.22;
  b.sustain = 0.55;
  b.drive = 1.6;
  return FilteredSaw(b);
}

}  // namespace forge::synth
