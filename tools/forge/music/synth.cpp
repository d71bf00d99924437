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
  OnePole hp1(6500.0, rate), hp2(6500.0, rate), lp(13000.0, rate);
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
  const double rate = kDrumRate;
  Rng rng(0x4B49434Bu);
  OnePole click_lp(3000.0, rate);
  Signal x(Frames(0.45, kDrumRate));
  double phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    double t = n / rate;
    double f = 45.0 + 150.0 * dm::Exp(-t / 0.03) + 500.0 * dm::Exp(-t / 0.002);
    phase += dm::kTwoPi * f / rate;
    double attack = t < 0.0008 ? t / 0.0008 : 1.0;
    double body = dm::Sin(phase) * attack * dm::Exp(-t / 0.2);
    double click = click_lp.Low(rng.Bipolar()) * dm::Exp(-t / 0.0025) * 0.6;
    x[n] = dm::Tanh(1.8 * (body + click));
  }
  return Finish(std::move(x), kDrumRate);
}

Sound Snare() {
  const double rate = kDrumRate;
  Rng rng(0x534E4152u);
  OnePole lp(7500.0, rate), hp(900.0, rate);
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

Sound ClosedHat() { return Hat(0.016, 0.09, 0x48415431u); }
Sound OpenHat() { return Hat(0.11, 0.42, 0x48415432u); }

Sound Bass() {
  const double rate = kBassRate;
  const int period = kBassPeriod;
  const double f0 = rate / period;
  const int harmonics = static_cast<int>(0.45 * rate / f0);
  const std::size_t settle = Frames(0.35, kBassRate);  // after this the sound is exactly periodic
  const double cutoff_end = 620.0, cutoff_start = 3000.0, sustain = 0.72;

  // Every partial lands on this table, so the steady part repeats exactly.
  const SineTable table(period);

  Signal x(settle + 2 * period);
  for (std::size_t n = 0; n < x.size(); ++n) {
    double w = 0.0;  // envelope position: 1 at the start, exactly 0 from `settle` on
    if (n < settle) {
      double u = 1.0 - static_cast<double>(n) / settle;
      w = u * u * u;
    }
    double fc = cutoff_end + (cutoff_start - cutoff_end) * w;
    double attack = n < 120 ? n / 120.0 : 1.0;
    double amp = attack * (sustain + (1.0 - sustain) * w);
    const int m = static_cast<int>(n % period);
    double v = 0.6 * table.At(m);  // sub sine
    for (int k = 1; k <= harmonics; ++k) {
      double r = k * f0 / fc;
      double gain = 1.0 / dm::Sqrt(1.0 + r * r * r * r);
      double d = (r - 1.0) / 0.35;
      gain *= 1.0 + 0.8 * dm::Exp(-d * d);  // resonance at the cutoff
      v += gain / k * table.At(static_cast<long long>(k) * m);
    }
    x[n] = dm::Tanh(0.9 * amp * v);
  }

  return FinishLooped(x, kBassRate, settle, period);
}

}  // namespace forge::synth
