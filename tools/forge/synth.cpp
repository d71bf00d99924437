/*
 * Builds each drum frame by frame as a double signal, from swept sines or squares and seeded noise
 * under exponential decays, and passes it to a shared last step that normalises, fades and rounds.
 * The bass is summed from harmonics instead and does its own normalising, because it ends in a
 * loop that a fade would break. Filter state and running phase live inside each call, so the
 * sounds share nothing and can be made in any order.
 */
#include "synth.h"

#include <stdexcept>

#include "detmath.h"
#include "rng.h"

namespace forge::synth {
namespace {

using Signal = std::vector<double>;

// Both outputs advance the one state y_, so an instance serves one signal and takes a single low
// or high call per frame, in time order.
class OnePole {
 public:
  OnePole(double cutoff_hz, double rate) : a_(1.0 - dm::exp(-dm::kTwoPi * cutoff_hz / rate)) {}
  double low(double x) { return y_ += a_ * (x - y_); }
  double high(double x) { return x - low(x); }

 private:
  double a_;
  double y_ = 0.0;
};

// Rounds to nearest and clamps symmetrically, so -32768 is never produced.
std::int16_t to_pcm(double v) {
  double r = dm::floor(v * 32767.0 + 0.5);
  if (r > 32767.0) r = 32767.0;
  if (r < -32767.0) r = -32767.0;
  return static_cast<std::int16_t>(r);
}

// Scales to the given peak, fades the last few milliseconds to silence and rounds.
Sound finish(Signal x, std::uint32_t rate, double peak = 0.95) {
  double top = 0.0;
  for (double v : x) top = v > top ? v : (-v > top ? -v : top);
  // An all-zero or empty signal would otherwise divide by zero in the scaling below.
  if (top <= 0.0) throw std::logic_error("silent sound");
  std::size_t fade = rate / 200;  // 5 ms
  if (fade > x.size()) fade = x.size();
  // At i = 0 the factor is 0, so the last frame is exactly silent and a decay cut short ends
  // without a click.
  for (std::size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / fade;
  Sound s;
  s.rate = rate;
  s.pcm.reserve(x.size());
  for (double v : x) s.pcm.push_back(to_pcm(v * peak / top));
  return s;
}

std::size_t frames(double seconds, std::uint32_t rate) {
  return static_cast<std::size_t>(seconds * rate);
}

Sound hat(double decay, double seconds, std::uint32_t seed) {
  const double rate = kDrumRate;
  // Six detuned squares in the ratios of the classic analogue hat, under the noise.
  const double metal[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  Rng rng(seed);
  OnePole hp1(6500.0, rate), hp2(6500.0, rate), lp(13000.0, rate);
  Signal x(frames(seconds, kDrumRate));
  for (std::size_t n = 0; n < x.size(); ++n) {
    double t = n / rate;
    double m = 0.0;
    for (double f : metal) {
      double ph = f * 1.6 * t;
      m += (ph - dm::floor(ph)) < 0.5 ? 1.0 : -1.0;
    }
    // The squares sum to between -6 and 6, so their share stays within 0.35 either way.
    double v = 0.35 * m / 6.0 + 0.8 * rng.bipolar();
    // Two separate high-passes in series double the slope; sharing one instance would mix their
    // states.
    v = lp.low(hp2.high(hp1.high(v)));
    double attack = t < 0.0005 ? t / 0.0005 : 1.0;
    x[n] = v * attack * dm::exp(-t / decay);
  }
  return finish(std::move(x), kDrumRate);
}

}  // namespace

Sound kick() {
  const double rate = kDrumRate;
  Rng rng(0x4B49434Bu);
  OnePole click_lp(3000.0, rate);
  Signal x(frames(0.45, kDrumRate));
  double phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    double t = n / rate;
    double f = 45.0 + 150.0 * dm::exp(-t / 0.03) + 500.0 * dm::exp(-t / 0.002);
    // Phase is accumulated because the pitch moves, from 695 Hz at t = 0 down towards 45; sin(2 pi
    // f t) would give a different sweep.
    phase += dm::kTwoPi * f / rate;
    double attack = t < 0.0008 ? t / 0.0008 : 1.0;
    double body = dm::sin(phase) * attack * dm::exp(-t / 0.2);
    double click = click_lp.low(rng.bipolar()) * dm::exp(-t / 0.0025) * 0.6;
    x[n] = dm::tanh(1.8 * (body + click));
  }
  return finish(std::move(x), kDrumRate);
}

Sound snare() {
  const double rate = kDrumRate;
  Rng rng(0x534E4152u);
  OnePole lp(7500.0, rate), hp(900.0, rate);
  Signal x(frames(0.32, kDrumRate));
  double phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    double t = n / rate;
    double f = 178.0 + 30.0 * dm::exp(-t / 0.02);
    phase += dm::kTwoPi * f / rate;
    // The second tone needs the phase left unwrapped: 1.62 is not a whole ratio, so wrapping at 2
    // pi would make it jump.
    double tone = 0.55 * dm::sin(phase) * dm::exp(-t / 0.045) +
                  0.25 * dm::sin(1.62 * phase) * dm::exp(-t / 0.03);
    double noise = hp.high(lp.low(rng.bipolar())) * dm::exp(-t / 0.085);
    double attack = t < 0.0006 ? t / 0.0006 : 1.0;
    x[n] = dm::tanh(1.4 * attack * (tone + 0.9 * noise));
  }
  return finish(std::move(x), kDrumRate);
}

Sound closed_hat() { return hat(0.016, 0.09, 0x48415431u); }
Sound open_hat() { return hat(0.11, 0.42, 0x48415432u); }

Sound bass() {
  const double rate = kBassRate;
  const int period = kBassPeriod;
  const double f0 = rate / period;
  // 0.45 * 512 gives 230 harmonics, the highest near 15 kHz and below half the rate.
  const int harmonics = static_cast<int>(0.45 * rate / f0);
  const std::size_t settle = frames(0.35, kBassRate);  // after this the sound is exactly periodic
  const double cutoff_end = 380.0, cutoff_start = 2600.0, sustain = 0.72;

  // sin(2 pi m / period): every partial lands on this table, so the steady part repeats exactly.
  std::vector<double> table(period);
  for (int m = 0; m < period; ++m) table[m] = dm::sin(dm::kTwoPi * m / period);

  // Two periods after settling leave room for a loop that starts anywhere in the first.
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
    double v = 0.6 * table[m];  // sub sine
    for (int k = 1; k <= harmonics; ++k) {
      double r = k * f0 / fc;
      // Falls 12 dB an octave above the cutoff; at r = 1 it is 0.71, which the resonance lifts to
      // about 1.27.
      double gain = 1.0 / dm::sqrt(1.0 + r * r * r * r);
      double d = (r - 1.0) / 0.35;
      gain *= 1.0 + 0.8 * dm::exp(-d * d);  // resonance at the cutoff
      v += gain / k * table[(static_cast<long long>(k) * m) % period];
    }
    x[n] = dm::tanh(0.9 * amp * v);
  }

  // Loop one period starting at the first upward zero crossing of the steady part.
  Sound s;
  {
    double top = 0.0;
    for (double v : x) top = v > top ? v : (-v > top ? -v : top);
    s.rate = kBassRate;
    for (double v : x) s.pcm.push_back(to_pcm(v * 0.95 / top));
  }
  std::size_t begin = settle;
  while (begin < settle + period && !(s.pcm[begin - 1] < 0 && s.pcm[begin] >= 0)) ++begin;
  if (begin == settle + period) throw std::logic_error("bass has no zero crossing");
  s.looped = true;
  s.loop_begin = static_cast<std::uint32_t>(begin);
  s.loop_end = static_cast<std::uint32_t>(begin + period);
  // Drops the frames past the loop, since playback returns to loop_begin there.
  s.pcm.resize(s.loop_end);
  return s;
}

}  // namespace forge::synth
