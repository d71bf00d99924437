// The pad, the lead, the pluck, the bell, the strings and the hit. Pad and lead are built additively from a sine table
// whose length is their loop, every oscillator a whole number of cycles of it.
#include "common/rng.h"
#include "music/synth_util.h"

namespace forge::synth {
namespace {

// 1 / sqrt(1 + (f / cutoff)^4): a gentle second-order low-pass, applied per partial.
double Rolloff(double hz, double cutoff_hz) {
  const double r = hz / cutoff_hz;
  return 1.0 / dm::Sqrt(1.0 + r * r * r * r);
}

// Rises from 0 to 1 over `attack` frames along a quarter sine squared, then stays at exactly 1.
double Swell(std::size_t n, std::size_t attack) {
  if (n >= attack) return 1.0;
  const double s = dm::Sin(0.5 * dm::kPi * static_cast<double>(n) / attack);
  return s * s;
}

// One partial of a looped additive sound: a whole number of cycles of the loop's sine
// table, from a start phase of its own.
struct LoopPartial {
  long long cycles, phase;
  double gain;
};

// The partials summed over the attack and two loops, swelling in over the attack.
Sound SumLooped(const std::vector<LoopPartial>& partials, const SineTable& table, std::uint32_t rate,
                std::size_t attack, std::size_t loop) {
  Signal x(attack + 2 * loop);
  for (std::size_t n = 0; n < x.size(); ++n) {
    double v = 0.0;
    for (const LoopPartial& p : partials) v += p.gain * table.At(p.cycles * static_cast<long long>(n) + p.phase);
    x[n] = v * Swell(n, attack);
  }
  return FinishLooped(x, rate, attack, loop, 0.9);
}

}  // namespace

Sound Pad() {
  const std::uint32_t rate = kToneRate;
  const std::size_t loop = 16384;  // C4 is 128 cycles of it
  const int cycles[] = {127, 128, 129};  // about 13.5 cents apart: a slow 2 Hz chorus at C4
  const double level[] = {0.9, 0.8, 1.0};
  const SineTable table(loop);
  const std::size_t attack = Frames(0.25, rate);

  // Each partial of each saw gets its own fixed start phase, so the saws never line up into a
  // spike and the sum stays smooth.
  std::vector<LoopPartial> partials;
  Rng rng(0x50414421u);
  for (int v = 0; v < 3; ++v) {
    const double f0 = static_cast<double>(cycles[v]) * rate / loop;
    for (int k = 1; k * f0 < 9000.0; ++k) {
      const double gain = level[v] / k * Rolloff(k * f0, 3000.0);
      partials.push_back({static_cast<long long>(k) * cycles[v], static_cast<long long>(rng.Next() % loop), gain});
    }
  }
  return SumLooped(partials, table, rate, attack, loop);
}

Sound Lead() {
  const std::uint32_t rate = kToneRate;
  const std::size_t loop = 8192;  // C5 is 128 cycles of it
  const SineTable table(loop);
  const long long saw_cycles = 128, pulse_cycles = 129;  // 13.5 cents apart
  const double duty = 0.3;
  const double f0 = static_cast<double>(saw_cycles) * rate / loop;
  const int harmonics = static_cast<int>(8000.0 / f0);  // bright, yet clean up to C6
  const std::size_t settle = Frames(0.12, rate);       // the bite of the attack is over by then

  // Pulse of duty d: partial k is (2 / (k pi)) sin(k pi d), as a cosine.
  std::vector<double> pulse(static_cast<std::size_t>(harmonics) + 1);
  for (int k = 1; k <= harmonics; ++k) pulse[k] = 2.0 / (k * dm::kPi) * dm::Sin(k * dm::kPi * duty);

  Signal x(settle + 2 * loop);
  for (std::size_t n = 0; n < x.size(); ++n) {
    // w: 1 at the start, exactly 0 from `settle` on; the attack is brighter and a little louder.
    double w = 0.0;
    if (n < settle) {
      const double u = 1.0 - static_cast<double>(n) / settle;
      w = u * u * u;
    }
    const double cutoff = 5000.0 + 5000.0 * w;
    const long long m = static_cast<long long>(n);
    double v = 0.0;
    for (int k = 1; k <= harmonics; ++k) {
      const double g = Rolloff(k * f0, cutoff);
      v += 0.55 * g / k * table.At(k * saw_cycles * m);
      v += 0.45 * g * pulse[k] * table.At(k * pulse_cycles * m + static_cast<long long>(loop / 4));
    }
    const double attack = n < 200 ? n / 200.0 : 1.0;
    // No saturation: it would add partials above the band the lead is limited to.
    x[n] = v * attack * (1.0 + 0.3 * w);
  }
  return FinishLooped(x, rate, settle, static_cast<std::size_t>(loop));
}

Sound Pluck() {
  // A Karplus-Strong string at the tonal rate: a 64-frame delay line whose two-point average
  // adds half a frame, so it rings at 33488 / 64.5 Hz. Played at 33750 frames a second that is
  // 523.26 Hz: C5 at C-4.
  const std::uint32_t played_rate = 33750;
  const std::size_t delay = 64;
  const std::size_t length = Frames(0.55, played_rate);
  Rng rng(0x504C434Bu);
  OnePole soften(9000.0, kToneRate);
  Signal line(length);
  for (std::size_t n = 0; n < delay; ++n) line[n] = soften.Low(rng.Bipolar());
  // Plucked a quarter of the way along: the excitation minus itself a quarter period later.
  Signal excite(line.begin(), line.begin() + delay);
  for (std::size_t n = 0; n < delay; ++n) line[n] = excite[n] - 0.6 * excite[(n + delay / 4) % delay];
  for (std::size_t n = delay; n < length; ++n) {
    const double older = n >= delay + 1 ? line[n - delay - 1] : 0.0;
    line[n] = 0.995 * 0.5 * (line[n - delay] + older);
  }
  OnePole dc(25.0, kToneRate);
  Signal x(length);
  for (std::size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / played_rate;
    x[n] = dc.High(line[n]) * dm::Smoothstep(0.55, 0.35, t);
  }
  return Finish(std::move(x), played_rate);
}

Sound Bell() {
  // Carrier at C5, modulator at the same frequency with an index that falls from bright to
  // mellow, and a faint high tine at 14 times the pitch for the strike. At half the tonal rate
  // (32 frames a period of C5) all of it stays below the sample's Nyquist frequency.
  const std::uint32_t rate = kToneRate / 2;
  const double f = rate / 32.0;
  const std::size_t length = Frames(0.95, rate);
  Signal x(length);
  for (std::size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / rate;
    const double index = 0.3 + 1.8 * dm::Exp(-t / 0.25);
    const double mod = index * dm::Sin(dm::kTwoPi * f * t);
    const double body = dm::Sin(dm::kTwoPi * f * t + mod);
    const double tine = 0.25 * dm::Sin(dm::kTwoPi * 14.0 * f * t) * dm::Exp(-t / 0.03);
    const double attack = t < 0.002 ? t / 0.002 : 1.0;
    x[n] = (body * dm::Exp(-t / 0.45) + tine) * attack * dm::Smoothstep(0.95, 0.7, t);
  }
  return Finish(std::move(x), rate);
}

Sound Strings() {
  // An ensemble: four saws a few cents apart with bowed brightness, a slower swell than the
  // pad's, looped over 8192 frames (C5 is 128 cycles of it).
  const std::uint32_t rate = kToneRate;
  const std::size_t loop = 8192;
  const int cycles[] = {127, 128, 128, 129};
  const double level[] = {0.8, 1.0, 0.9, 0.8};
  const SineTable table(loop);
  const std::size_t attack = Frames(0.22, rate);
  std::vector<LoopPartial> partials;
  Rng rng(0x53545247u);
  for (int v = 0; v < 4; ++v) {
    const double f0 = static_cast<double>(cycles[v]) * rate / loop;
    for (int k = 1; k * f0 < 10000.0; ++k) {
      // A bowed string's formant: a lift around 2.5 kHz over the saw's fall.
      const double d = (k * f0 - 2500.0) / 900.0;
      const double formant = 1.0 + 0.6 * dm::Exp(-d * d);
      const double gain = level[v] / k * Rolloff(k * f0, 4000.0) * formant;
      partials.push_back({static_cast<long long>(k) * cycles[v], static_cast<long long>(rng.Next() % loop), gain});
    }
  }
  return SumLooped(partials, table, rate, attack, loop);
}

Sound Hit() {
  // An orchestral stab: C minor (C4 Eb4 G4 C5 and C3 under them) in bright saws whose filter
  // closes at once, over a burst of noise, gone within half a second. At half the tonal rate.
  const std::uint32_t rate = kToneRate / 2;
  const double notes[] = {130.81, 261.63, 311.13, 392.00, 523.25};
  const double level[] = {0.7, 1.0, 0.8, 0.9, 0.7};
  const std::size_t length = Frames(0.5, rate);
  Rng rng(0x48495421u);
  struct Partial {
    double hz, phase, gain;
  };
  std::vector<Partial> partials;
  for (int v = 0; v < 5; ++v)
    for (int k = 1; k * notes[v] < 7500.0; ++k)
      partials.push_back({k * notes[v] * (1.0 + 0.002 * rng.Bipolar()), dm::kTwoPi * rng.Unit(), level[v] / k});
  OnePole noise_hp(1500.0, rate);
  Signal x(length);
  for (std::size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / rate;
    const double cutoff = 1400.0 + 5000.0 * dm::Exp(-t / 0.06);
    double v = 0.0;
    for (const Partial& p : partials) v += p.gain * Rolloff(p.hz, cutoff) * dm::Sin(dm::kTwoPi * p.hz * t + p.phase);
    const double noise = 0.8 * noise_hp.High(rng.Bipolar()) * dm::Exp(-t / 0.03);
    const double attack = t < 0.003 ? t / 0.003 : 1.0;
    x[n] = dm::Tanh(1.3 * attack * (v * dm::Exp(-t / 0.11) + noise)) * dm::Smoothstep(0.5, 0.3, t);
  }
  return Finish(std::move(x), rate);
}

}  // namespace forge::synth
