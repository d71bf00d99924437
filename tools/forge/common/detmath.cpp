/*
 * Computes the elementary functions from plain double arithmetic and fixed series, so their
 * results do not hang on how the platform's math library implements sine, exponential or
 * arctangent. Each function first reduces its argument to a small range, evaluates a polynomial
 * there and then undoes the reduction. Sin and Cos share one reduction and two kernels, while Pow,
 * Exp2 and Tanh are built on Exp and Log. Nothing is kept between calls.
 */
#include "common/detmath.h"

#include <cmath>
#include <limits>

namespace forge::dm {
namespace {

// pi/2 split so that k * kPio2Hi is exact for the |k| the forge ever meets.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
// The digits of pi/2 that kPio2Hi leaves out, subtracted separately once the large parts have
// cancelled.
constexpr double kPio2Lo = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// ln 2 is split in the same way for the reduction in Exp; Log uses the undivided kLn2.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 6.93147180559945309417e-01;

// Taylor polynomials on |r| <= pi/4; the first omitted term is below 1e-17.
double SinKernel(double r) {
  double r2 = r * r;
  double p = 1.0 / 355687428096000.0;       // 1/17!
  p = p * r2 - 1.0 / 1307674368000.0;       // 1/15!
  p = p * r2 + 1.0 / 6227020800.0;          // 1/13!
  p = p * r2 - 1.0 / 39916800.0;            // 1/11!
  p = p * r2 + 1.0 / 362880.0;              // 1/9!
  p = p * r2 - 1.0 / 5040.0;                // 1/7!
  p = p * r2 + 1.0 / 120.0;                 // 1/5!
  p = p * r2 - 1.0 / 6.0;                   // 1/3!
  // r is added last, so the small correction is rounded only once against the leading term.
  return r + r * r2 * p;
}

double CosKernel(double r) {
  double r2 = r * r;
  double p = 1.0 / 20922789888000.0;        // 1/16!
  p = p * r2 - 1.0 / 87178291200.0;         // 1/14!
  p = p * r2 + 1.0 / 479001600.0;           // 1/12!
  p = p * r2 - 1.0 / 3628800.0;             // 1/10!
  p = p * r2 + 1.0 / 40320.0;               // 1/8!
  p = p * r2 - 1.0 / 720.0;                 // 1/6!
  p = p * r2 + 1.0 / 24.0;                  // 1/4!
  p = p * r2 - 0.5;
  return 1.0 + r2 * p;
}

// x = k * pi/2 + r with |r| <= pi/4; returns r and the quadrant k mod 4.
double Reduce(double x, int& quadrant) {
  // For x = 3, k is 2 and r about -0.1416, so Sin returns -SinKernel(r), about 0.1411. x must be
  // finite, with k in the range of long long.
  double k = std::nearbyint(x * kTwoOverPi);
  double r = (x - k * kPio2Hi) - k * kPio2Lo;
  long long kk = static_cast<long long>(k);
  // The mask also works for negative k: -1 & 3 is 3, the quadrant just before 0.
  quadrant = static_cast<int>(kk & 3);
  return r;
}

// atan on |t| <= tan(pi/8), by its series; 24 terms leave an error below 1e-19.
double AtanKernel(double t) {
  double t2 = t * t;
  double p = 0.0;
  for (int n = 23; n >= 0; --n) {
    double term = 1.0 / (2.0 * n + 1.0);
    p = p * t2 + ((n & 1) ? -term : term);
  }
  return t * p;
}

// Folds x into the kernel's range. Above 1 it recurses once, as 1 / x is then at most 1; in the
// middle range 0.5 becomes pi/4 + atan(-1/3).
double AtanPos(double x) {  // x >= 0
  constexpr double kTanPi8 = 0.41421356237309504880;
  if (x > 1.0) return kPi / 2.0 - AtanPos(1.0 / x);
  if (x > kTanPi8) return kPi / 4.0 + AtanKernel((x - 1.0) / (x + 1.0));
  return AtanKernel(x);
}

}  // namespace

double Sin(double x) {
  int q;
  double r = Reduce(x, q);
  switch (q) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

// The table of Sin moved on by one quadrant, since cos(x) = sin(x + pi/2).
double Cos(double x) {
  int q;
  double r = Reduce(x, q);
  switch (q) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

double Exp(double x) {
  // The cut-offs also keep k within what ldexp can turn into a double.
  if (x > 709.0) return std::numeric_limits<double>::infinity();
  if (x < -740.0) return 0.0;
  // exp(x) = 2^k * exp(r). For x = 1, k is 1, r about 0.307 and p about 1.359, which doubles to
  // 2.718.
  double k = std::nearbyint(x / kLn2);
  double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.347
  double p = 1.0 / 6227020800.0;             // 1/13!
  const double inv_fact[] = {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                             1.0 / 362880.0,    1.0 / 40320.0,    1.0 / 5040.0,
                             1.0 / 720.0,       1.0 / 120.0,      1.0 / 24.0,
                             1.0 / 6.0,         0.5,              1.0,
                             1.0};
  for (double c : inv_fact) p = p * r + c;
  return std::ldexp(p, static_cast<int>(k));
}

double Log(double x) {
  // Written as a negation so that NaN lands here too, along with zero and negative values.
  if (!(x > 0.0)) return -std::numeric_limits<double>::infinity();
  int e;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  // ln m = 2 * (s + s^3/3 + s^5/5 + ...). For x = 8, m becomes 1 and e 3, so s is 0 and the result
  // is 3 * ln 2.
  double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.1716
  double s2 = s * s;
  double p = 0.0;
  for (int n = 12; n >= 0; --n) p = p * s2 + 1.0 / (2.0 * n + 1.0);
  return 2.0 * s * p + e * kLn2;
}

// When a is zero or negative, Log gives minus infinity, so a positive b yields 0.
double Pow(double a, double b) { return Exp(b * Log(a)); }

double Exp2(double x) { return Exp(x * kLn2); }

double Atan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  double ax = x < 0 ? -x : x;
  double ay = y < 0 ? -y : y;
  // Dividing the smaller by the larger keeps the ratio at most 1. For y = 1, x = -1 this gives
  // pi/4, which the next step turns into 3 * pi/4.
  double a = ax >= ay ? AtanPos(ay / ax) : kPi / 2.0 - AtanPos(ax / ay);
  if (x < 0.0) a = kPi - a;
  return y < 0.0 ? -a : a;
}

double Tanh(double x) {
  // Beyond 20 the gap to 1 is below 1e-17, too small for a double to show; returning early also
  // avoids infinity divided by infinity.
  if (x > 20.0) return 1.0;
  if (x < -20.0) return -1.0;
  double e = Exp(2.0 * x);
  return (e - 1.0) / (e + 1.0);
}

double Sqrt(double x) { return std::sqrt(x); }
double Floor(double x) { return std::floor(x); }

}  // namespace forge::dm
