/*
 * Adds chip packages at both ends of a measured channel and computes the resulting voltage
 * transfer. s21_pkg builds each package through packageTwoPort as a capacitor, a transmission line
 * and another capacitor, then joins package, channel and package. Joining happens in
 * cascadeTwoPorts, which converts scattering parameters to transfer matrices, multiplies them and
 * converts back at each frequency. The end resistances enter last, as reflection coefficients.
 */
#include "core/cat/cat_com_algo.h"

#include "libraries/support/errors.h"

#include <cmath>

namespace Core {
namespace CatComAlgo {

namespace {

// Replaces an exactly zero divisor of the S/T conversions.
constexpr double kZeroDivisor = 2.2204e-16;

Complex guarded(Complex d) {
  return d.real() == 0.0 && d.imag() == 0.0 ? Complex(kZeroDivisor, 0.0) : d;
}

}  // namespace

CatComTwoPort transmissionLine(const Reals& frequencies, double zc, double r0,
                               const Reals& gamma_coefficients, double tau, double length) {
  PELZO_HARD_ASSERT(gamma_coefficients.size() >= 3);
  const double gamma0 = gamma_coefficients[0];
  const double a1 = gamma_coefficients[1];
  const double a2 = gamma_coefficients[2];
  // Reflection against twice r0: with r0 50, a line of 100 gives 0 and one of 300 gives 0.5.
  const double rho = (zc - 2.0 * r0) / (zc + 2.0 * r0);
  const size_t n = frequencies.size();
  CatComTwoPort line{Complexes(n), Complexes(n), Complexes(n), Complexes(n)};
  for (size_t i = 0; i < n; ++i) {
    // The loss coefficients and the delay are applied to frequency in GHz.
    const double x = frequencies[i] / 1e9;
    double re = gamma0;
    double im = 0.0;
    // At zero frequency the logarithm would be infinite and its product with x not a number, so
    // gamma0 alone is used.
    if (x != 0.0) {
      const double root = std::sqrt(x);
      re = gamma0 + a1 * root + a2 * x;
      im = a1 * root - a2 * 0.6366197723675814 * x * std::log(x) + 6.283185307179586 * x * tau;
    }
    const double magnitude = std::exp(-length * re);
    // One pass through the line; z2 is the round trip and the denominator sums the repeated
    // reflections. A length of 0 gives z 1, so s11 is 0 and s21 is 1.
    const Complex z(magnitude * std::cos(length * im), -magnitude * std::sin(length * im));
    const Complex z2 = z * z;
    const Complex denominator = 1.0 - rho * rho * z2;
    line.s11[i] = line.s22[i] = rho * (1.0 - z2) / denominator;
    line.s21[i] = line.s12[i] = (1.0 - rho * rho) * z / denominator;
  }
  return line;
}

CatComTwoPort shuntCapacitance(const Reals& frequencies, double capacitance, double r0) {
  const size_t n = frequencies.size();
  CatComTwoPort shunt{Complexes(n), Complexes(n), Complexes(n), Complexes(n)};
  for (size_t i = 0; i < n; ++i) {
    // Admittance relative to r0. Zero capacitance gives s11 0 and s21 1, while an admittance of
    // magnitude 2 lowers s21 to 0.707.
    const Complex y(0.0, 6.283185307179586 * frequencies[i] * capacitance * r0);
    shunt.s11[i] = shunt.s22[i] = -y / (2.0 + y);
    shunt.s21[i] = shunt.s12[i] = 2.0 / (2.0 + y);
  }
  return shunt;
}

// Arrays are in the order s11, s12, s21, s22, and tToS undoes this conversion. The transmission
// s21 is the divisor, so an exact zero is replaced first.
std::array<Complex, 4> sToT(const std::array<Complex, 4>& s) {
  const Complex d = guarded(s[2]);
  return {{1.0 / d, -s[3] / d, s[0] / d, -(s[0] * s[3] - s[1] * s[2]) / d}};
}

std::array<Complex, 4> tToS(const std::array<Complex, 4>& t) {
  const Complex d = guarded(t[0]);
  return {{t[2] / d, (t[0] * t[3] - t[1] * t[2]) / d, 1.0 / d, -t[1] / d}};
}

// Port 2 of a meets port 1 of b, so the order of the arguments matters. b must have at least as
// many points as a.
CatComTwoPort cascadeTwoPorts(const CatComTwoPort& a, const CatComTwoPort& b) {
  const size_t n = a.s11.size();
  CatComTwoPort c{Complexes(n), Complexes(n), Complexes(n), Complexes(n)};
  for (size_t i = 0; i < n; ++i) {
    const auto ta = sToT({{a.s11[i], a.s12[i], a.s21[i], a.s22[i]}});
    const auto tb = sToT({{b.s11[i], b.s12[i], b.s21[i], b.s22[i]}});
    const std::array<Complex, 4> t = {{ta[0] * tb[0] + ta[1] * tb[2], ta[0] * tb[1] + ta[1] * tb[3],
                                       ta[2] * tb[0] + ta[3] * tb[2],
                                       ta[2] * tb[1] + ta[3] * tb[3]}};
    const auto s = tToS(t);
    c.s11[i] = s[0];
    c.s12[i] = s[1];
    c.s21[i] = s[2];
    c.s22[i] = s[3];
  }
  return c;
}

CatComTwoPort packageTwoPort(const Reals& frequencies, double length, double cd, double cp,
                             const CatComParameters& parameters) {
  // Port 1 is the die side and port 2 the pad side.
  const CatComTwoPort die = shuntCapacitance(frequencies, cd, parameters.r_0);
  const CatComTwoPort line =
      transmissionLine(frequencies, parameters.package_z_c, parameters.r_0,
                       parameters.package_tl_gamma, parameters.package_tl_tau, length);
  const CatComTwoPort pad = shuntCapacitance(frequencies, cp, parameters.r_0);
  return cascadeTwoPorts(cascadeTwoPorts(die, line), pad);
}

Complexes s21_pkg(Complexes s21, Complexes s11, Complexes s22, Reals frequencies,
                  CatComParameters parameters, qint32 kind) {
  PELZO_HARD_ASSERT(parameters.c_d.size() >= 2 && parameters.c_p.size() >= 2 &&
                    parameters.r_d.size() >= 2);
  // An unknown kind that gets past the assertion keeps length 0, which makes the line a plain
  // pass-through.
  double tx_length = 0.0;
  switch (kind) {
    case CatComThru:
      tx_length = parameters.z_p_tx_mm;
      break;
    case CatComFext:
      tx_length = parameters.z_p_fext_mm;
      break;
    case CatComNext:
      tx_length = parameters.z_p_next_mm;
      break;
    default:
      PELZO_SOFT_ASSERT(0);
      break;
  }
  const CatComTwoPort tx =
      packageTwoPort(frequencies, tx_length, parameters.c_d[0], parameters.c_p[0], parameters);
  CatComTwoPort rx = packageTwoPort(frequencies, parameters.z_p_rx_mm, parameters.c_d[1],
                                    parameters.c_p[1], parameters);
  // Turns the receiver package round so that its pad faces the channel. Swapping the reflections
  // is enough, because its transmission is the same both ways.
  std::swap(rx.s11, rx.s22);
  const double r0 = parameters.r_0;
  // Entry 0 of the resistance and capacitance lists belongs to the transmitter end and entry 1 to
  // the receiver end. A resistance equal to r0 gives 0; 55 against 50 gives 5 / 105, about 0.048.
  const double gamma1 = (parameters.r_d[0] - r0) / (parameters.r_d[0] + r0);
  const double gamma2 = (parameters.r_d[1] - r0) / (parameters.r_d[1] + r0);
  // The channel's s21 serves both directions, so it is treated as reciprocal. The three inputs
  // need a point for each entry of frequencies.
  const CatComTwoPort channel{std::move(s11), s21, s21, std::move(s22)};
  const CatComTwoPort k = cascadeTwoPorts(cascadeTwoPorts(tx, channel), rx);
  Complexes h(k.s21.size());
  for (size_t i = 0; i < h.size(); ++i) {
    const Complex s11k = k.s11[i];
    const Complex s21k = k.s21[i];
    const Complex s22k = k.s22[i];
    // The denominator accounts for reflections between the two ends, with s21k squared standing
    // for the product of both directions. If both coefficients are 0 the result is s21k itself.
    h[i] = s21k * (1.0 - gamma1) * (1.0 + gamma2) /
           (1.0 - s11k * gamma1 - s22k * gamma2 - s21k * s21k * gamma1 * gamma2 +
            s11k * s22k * gamma1 * gamma2);
  }
  return h;
}

}  // namespace CatComAlgo
}  // namespace Core
