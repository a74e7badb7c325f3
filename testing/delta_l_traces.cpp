/*
 * Computes S-parameters and loss per inch of lossy lines from closed formulas. For one mode, the
 * chain matrices of launch, line and launch are multiplied, and the product is turned into S at
 * the reference impedance. The two-port trace is one such mode; the four-port trace mixes an odd
 * and an even mode into single-ended ports. Both take their propagation from the model's gamma,
 * while the example trace loss fits its own causal permittivity and shares just the skin loss with
 * the model.
 */
#include "testing/delta_l_traces.h"

#include "testing/synthetic_networks.h"

#include <cmath>

namespace orim_test {

namespace {

using Complex = std::complex<double>;

struct Abcd {
  Complex a, b, c, d;
};

Abcd operator*(const Abcd& x, const Abcd& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d};
}

Abcd line(Complex gamma_length, double ohm) {
  return {std::cosh(gamma_length), ohm * std::sinh(gamma_length), std::sinh(gamma_length) / ohm,
          std::cosh(gamma_length)};
}

// S of one mode: launch, line, launch, referred to z0. Element 0 S11, 1 S12,
// 2 S21, 3 S22.
void modeS(const DeltaLLineModel& model, double inches, double hz, double line_ohm,
           double launch_ohm, Complex s[4]) {
  const Complex g = model.gammaPerInch(hz);
  const Abcd launch = line(g * model.launchInches, launch_ohm);
  const Abcd t = launch * line(g * inches, line_ohm) * launch;
  const double z0 = model.referenceOhm;
  const Complex den = t.a + t.b / z0 + t.c * z0 + t.d;
  s[0] = (t.a + t.b / z0 - t.c * z0 - t.d) / den;
  // The numerator is twice the determinant. Each section has cosh^2 - sinh^2 = 1, so S12 equals
  // S21 up to rounding.
  s[1] = 2.0 * (t.a * t.d - t.b * t.c) / den;
  s[2] = 2.0 / den;
  s[3] = (-t.a + t.b / z0 - t.c * z0 + t.d) / den;
}

// ln((w2 + j w) / (w1 + j w)) / ((m2 - m1) ln 10), poles at 10^m1 and 10^m2 Hz.
Complex wideBandDebyeShape(double omega) {
  constexpr double kM1 = 4.0, kM2 = 12.0;
  const double w1 = 2.0 * M_PI * std::pow(10.0, kM1), w2 = 2.0 * M_PI * std::pow(10.0, kM2);
  // Equals 1 at omega 0 and falls towards 0 far above w2. For positive omega the imaginary part is
  // negative, the sign of a lossy permittivity under exp(+j omega t).
  return std::log(Complex(w2, omega) / Complex(w1, omega)) / ((kM2 - kM1) * std::log(10.0));
}

}  // namespace

double exampleTraceLossDbPerInch(double hz) {
  const double inches_per_second = 299792458.0 / 0.0254;
  const double db_per_neper = 20.0 * std::log10(std::exp(1.0));
  // sqrt(eps) = a - j b at 10 GHz: a from the phase delay, b from the loss.
  const double w0 = 2.0 * M_PI * 10e9;
  const double a = 170e-12 * inches_per_second;
  // With a about 2.006 and b about 0.00865, eps0 is roughly 4.026 - j 0.0347.
  const double b = 0.4 / db_per_neper * inches_per_second / w0;
  const Complex eps0 = Complex(a, -b) * Complex(a, -b);
  const Complex shape0 = wideBandDebyeShape(w0);
  // eps_inf is real, so the imaginary part at 10 GHz fixes delta_eps alone; eps_inf then takes up
  // what is left of the real part.
  const double delta_eps = eps0.imag() / shape0.imag();
  const double eps_inf = eps0.real() - delta_eps * shape0.real();

  const double w = 2.0 * M_PI * hz;
  const Complex s(0.0, w);
  const Complex eps = eps_inf + delta_eps * wideBandDebyeShape(w);
  const Complex gamma =
      DeltaLLineModel().skinLoss * std::sqrt(s) + s / inches_per_second * std::sqrt(eps);
  return db_per_neper * gamma.real();
}

Complex DeltaLLineModel::gammaPerInch(double hz) const {
  const double omega = 2.0 * M_PI * hz;
  const Complex s(0.0, omega);
  // sqrt(j omega) has equal real and imaginary parts, so skin effect adds delay as well as loss,
  // while the dielectric term adds loss only. At 10 GHz the defaults give about 0.30 + 0.40 dB/in.
  return s * tauSecondsPerInch + skinLoss * std::sqrt(s) + dielectricLoss * omega;
}

double DeltaLLineModel::lossDbPerInch(double hz) const {
  return 20.0 / std::log(10.0) * gammaPerInch(hz).real();
}

PelzoParameterMatrix deltaLTwoPortTrace(const DeltaLLineModel& model, double inches,
                                        const std::vector<double>& hz) {
  return makeMatrix(2, hz, [&](int row, int col, double f) {
    Complex s[4];
    modeS(model, inches, f, model.lineOhm, model.launchOhm, s);
    return s[row * 2 + col];
  });
}

PelzoParameterMatrix deltaLFourPortTrace(const DeltaLLineModel& model, double inches,
                                         const std::vector<double>& hz, bool oddEvenOrder) {
  // Which end (0 left, 1 right) and which line (0 A, 1 B) each port sits on:
  // odd/even lines run 1-2 and 3-4, sequential ones 1-3 and 2-4.
  static const int kOddEvenEnd[] = {0, 1, 0, 1}, kOddEvenLine[] = {0, 0, 1, 1};
  static const int kSequentialEnd[] = {0, 0, 1, 1}, kSequentialLine[] = {0, 1, 0, 1};
  const int* end = oddEvenOrder ? kOddEvenEnd : kSequentialEnd;
  const int* wire = oddEvenOrder ? kOddEvenLine : kSequentialLine;
  return makeMatrix(4, hz, [&](int row, int col, double f) {
    Complex odd[4], even[4];
    modeS(model, inches, f, model.lineOhm, model.launchOhm, odd);
    modeS(model, inches, f, model.evenLineOhm, model.evenLaunchOhm, even);
    // Indexes the mode's S by the ends of the two ports. In odd/even order, row 0 and column 3
    // give e = 1 (S12) on different lines, hence half the difference: far-end crosstalk.
    const int e = end[row] * 2 + end[col];
    return wire[row] == wire[col] ? 0.5 * (even[e] + odd[e]) : 0.5 * (even[e] - odd[e]);
  });
}

std::vector<double> evenlySpacedHz(double start, double stop, int count) {
  std::vector<double> hz(count);
  // Both ends are included, so count must be at least 2: 0 to 20 GHz in 5 points steps by 5 GHz.
  for (int i = 0; i < count; ++i) hz[i] = start + (stop - start) * i / (count - 1);
  return hz;
}

}  // namespace orim_test
