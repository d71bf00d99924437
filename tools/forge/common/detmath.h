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

double Sin(double x);
double Cos(double x);
double Exp(double x);
double Log(double x);      // x > 0
double Pow(double a, double b);  // a > 0
double Exp2(double x);
double Atan2(double y, double x);
double Tanh(double x);

// Exact by IEEE 754, listed here so callers need no other header.
double Sqrt(double x);
double Floor(double x);

inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double Smoothstep(double e0, double e1, double x) {
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace forge::dm
