// Elementary functions computed here from +, -, *, / and exact scaling only, so that pictures and
// samples come out bit for bit the same whatever compiler, optimisation level or C library builds
// the forge. (The C library's sin or exp may differ in the last bit between versions, and the
// compiler may fold a constant call differently from the run-time one; one flipped bit before a
// rounding to a palette index or a sample value would change the data files.) The forge is built
// with floating-point contraction off for the same reason.
#pragma once

namespace forge::dm {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

double sin(double x);
double cos(double x);
double exp(double x);
double log(double x);      // x > 0
double pow(double a, double b);  // a > 0
double exp2(double x);
double atan2(double y, double x);
double tanh(double x);

// Exact by IEEE 754, listed here so callers need no other header.
double sqrt(double x);
double floor(double x);

inline double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double smoothstep(double e0, double e1, double x) {
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace forge::dm
