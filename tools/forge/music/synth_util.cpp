/*
 * Turns a maker's floating-point signal into 16-bit frames, ending either in a fade or in a loop.
 * Both finishers measure the peak first, throw on silence and scale by it before rounding. The
 * looped one relies on the exact repetition that reading partials from the sine table gives, since
 * it searches for a loop point but never blends the seam.
 */
#include "music/synth_util.h"

#include <stdexcept>

namespace forge::synth {

SineTable::SineTable(std::size_t size) : table_(size) {
  for (std::size_t m = 0; m < size; ++m) table_[m] = dm::Sin(dm::kTwoPi * static_cast<double>(m) / size);
}

double SineTable::At(long long index) const {
  const long long n = static_cast<long long>(table_.size());
  long long m = index % n;
  // The remainder keeps the index's sign: with 512 entries, -1 stays -1 and becomes 511 here.
  if (m < 0) m += n;
  return table_[static_cast<std::size_t>(m)];
}

double Peak(const Signal& x) {
  double top = 0.0;
  for (double v : x) top = v > top ? v : (-v > top ? -v : top);
  return top;
}

std::int16_t ToPcm(double v) {
  // Halves round upward; clamping comes before the cast, which is undefined for values out of
  // range.
  double r = dm::Floor(v * 32767.0 + 0.5);
  if (r > 32767.0) r = 32767.0;
  if (r < -32767.0) r = -32767.0;
  return static_cast<std::int16_t>(r);
}

Sound Finish(Signal x, std::uint32_t rate, double peak_level) {
  const double top = Peak(x);
  if (top <= 0.0) throw std::logic_error("silent sound");
  std::size_t fade = rate / 200;  // 5 ms
  if (fade > x.size()) fade = x.size();
  // Runs backwards from the last frame, which is multiplied by 0. The peak was taken before this,
  // so a peak inside the fade ends up below `peak_level`.
  for (std::size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / fade;
  Sound s;
  s.rate = rate;
  s.pcm.reserve(x.size());
  for (double v : x) s.pcm.push_back(ToPcm(v * peak_level / top));
  return s;
}

Sound FinishLooped(const Signal& x, std::uint32_t rate, std::size_t steady, std::size_t period,
                    double peak_level) {
  // A crossing can lie as late as steady + period - 1, and its loop needs one more period after
  // it. A nonzero `steady` keeps b - 1 in range and leaves 0 free to mean "not found".
  if (steady == 0 || x.size() < steady + 2 * period) throw std::logic_error("loop region too short");
  const double top = Peak(x);
  if (top <= 0.0) throw std::logic_error("silent sound");
  Sound s;
  s.rate = rate;
  s.pcm.reserve(x.size());
  for (double v : x) s.pcm.push_back(ToPcm(v * peak_level / top));
  // Of the upward zero crossings in the first steady period, the first that is nearly as gentle
  // as the gentlest (the data ends a period after it, so an early one keeps the sample short).
  auto step_at = [&](std::size_t b) { return s.pcm[b] - s.pcm[b - 1]; };
  auto crossing = [&](std::size_t b) { return s.pcm[b - 1] < 0 && s.pcm[b] >= 0; };
  int gentlest = -1;
  for (std::size_t b = steady; b < steady + period; ++b)
    if (crossing(b) && (gentlest < 0 || step_at(b) < gentlest)) gentlest = step_at(b);
  std::size_t begin = 0;
  // If the gentlest step is 300, the first crossing that rises by at most 616 wins.
  for (std::size_t b = steady; b < steady + period && begin == 0; ++b)
    if (crossing(b) && step_at(b) <= 2 * gentlest + 16) begin = b;
  if (begin == 0) throw std::logic_error("no zero crossing to loop from");
  s.looped = true;
  s.loop_begin = static_cast<std::uint32_t>(begin);
  s.loop_end = static_cast<std::uint32_t>(begin + period);
  s.pcm.resize(s.loop_end);
  return s;
}

}  // namespace forge::synth
