// Closed forms of the package model.

#include "core/cat/cat_com_algo.h"
#include "core/cat/cat_com_settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;
using namespace Core::CatComAlgo;

namespace {

// The grid starts at kEpsilon instead of 0 because the line's propagation constant contains x *
// log(x), which is NaN at exactly 0.
const Reals kFrequencies = {kEpsilon, 1e8, 1e9, 5e9, 12.5e9, 30e9};

// The size check returns from this helper only; the calling test goes on. The distance is taken in
// the complex plane, so an error in phase counts as much as one in magnitude.
void expectNear(const Complexes& a, const Complexes& b, double tolerance, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_LT(std::abs(a[i] - b[i]), tolerance) << what << " at " << i;
}

Complexes constant(Complex value) {
  return Complexes(kFrequencies.size(), value);
}

}  // namespace

TEST(CatComPackageTest, ThrusAndMatchedLines) {
  const Reals gamma = {1e-3, 1.7e-3, 1.5e-4};
  // A line of length zero must be a plain through whatever its impedance, so 78.2 against 2 * 50
  // may leave no reflection.
  const CatComTwoPort zero_line = transmissionLine(kFrequencies, 78.2, 50, gamma, 0.006141, 0.0);
  expectNear(zero_line.s11, constant(0.0), 1e-12, "zero-length S11");
  expectNear(zero_line.s21, constant(1.0), 1e-12, "zero-length S21");
  const CatComTwoPort no_cap = shuntCapacitance(kFrequencies, 0.0, 50);
  expectNear(no_cap.s11, constant(0.0), 1e-12, "0 F S11");
  expectNear(no_cap.s21, constant(1.0), 1e-12, "0 F S21");

  // Zc = 2 R0: no reflection, S21 = exp(-gamma l).
  const CatComTwoPort matched = transmissionLine(kFrequencies, 100, 50, gamma, 0.006, 12.0);
  Complexes expected(kFrequencies.size());
  for (size_t i = 0; i < kFrequencies.size(); ++i) {
    const double x = kFrequencies[i] / 1e9;
    // With x in GHz, the real part holds the constant, skin-like sqrt(x) and linear losses. The
    // imaginary part holds their matching phase terms and the delay of 0.006 ns per unit length,
    // 0.072 ns over 12.
    const Complex g(
        gamma[0] + gamma[1] * std::sqrt(x) + gamma[2] * x,
        gamma[1] * std::sqrt(x) - gamma[2] * (2 / M_PI) * x * std::log(x) + 2 * M_PI * x * 0.006);
    expected[i] = std::exp(-g * 12.0);
  }
  expectNear(matched.s11, constant(0.0), 1e-12, "matched S11");
  expectNear(matched.s21, expected, 1e-12, "matched S21");
  // The lengths 5 and 7 add up to the 12 above, so the cascade must equal the single line.
  const CatComTwoPort half = transmissionLine(kFrequencies, 100, 50, gamma, 0.006, 5.0);
  const CatComTwoPort rest = transmissionLine(kFrequencies, 100, 50, gamma, 0.006, 7.0);
  const CatComTwoPort joined = cascadeTwoPorts(half, rest);
  expectNear(joined.s21, matched.s21, 1e-12, "cascaded S21");
  expectNear(joined.s11, matched.s11, 1e-12, "cascaded S11");

  // Lossless and mismatched: |S11|^2 + |S21|^2 = 1.
  const CatComTwoPort lossless = transmissionLine(kFrequencies, 78.2, 50, {0, 0, 0}, 0.006, 30.0);
  for (size_t i = 0; i < kFrequencies.size(); ++i)
    EXPECT_NEAR(std::norm(lossless.s11[i]) + std::norm(lossless.s21[i]), 1.0, 1e-12) << i;
  // Four different values, so that swapped entries would show after the round trip.
  const auto t = sToT({{0.1, 0.9, 0.8, 0.2}});
  const auto s = tToS(t);
  EXPECT_LT(
      std::abs(s[0] - 0.1) + std::abs(s[1] - 0.9) + std::abs(s[2] - 0.8) + std::abs(s[3] - 0.2),
      1e-15);
}

TEST(CatComPackageTest, PackagedTransferFunction) {
  CatComParameters p = catComReadParameters(CatComSettings());
  // The four lengths differ, so taking the length of another kind changes the result.
  p.z_p_tx_mm = 12;
  p.z_p_fext_mm = 20;
  p.z_p_next_mm = 3;
  p.z_p_rx_mm = 8;
  // Terminations equal to the reference impedance reflect nothing, which leaves the bare S21 of
  // the cascade as the expected value.
  p.r_d = {p.r_0, p.r_0};
  const Complexes s11 = constant({0.05, 0.01});
  const Complexes s22 = constant({-0.03, 0.02});
  const Complexes s21 = constant(std::polar(0.7, -1.0));

  // Terminations equal to R0: H is the cascade's S21.
  for (qint32 kind : {CatComThru, CatComFext, CatComNext}) {
    const double tx = kind == CatComThru ? 12 : kind == CatComFext ? 20 : 3;
    const CatComTwoPort tx_side = packageTwoPort(kFrequencies, tx, p.c_d[0], p.c_p[0], p);
    CatComTwoPort rx_side = packageTwoPort(kFrequencies, 8, p.c_d[1], p.c_p[1], p);
    // The receiver package faces the other way, so its reflections trade places. The transmissions
    // stay as they are, which relies on the package passing both directions alike.
    std::swap(rx_side.s11, rx_side.s22);
    const CatComTwoPort cascade =
        cascadeTwoPorts(cascadeTwoPorts(tx_side, {s11, s21, s21, s22}), rx_side);
    expectNear(s21_pkg(s21, s11, s22, kFrequencies, p, kind), cascade.s21, 1e-12, "R_d = R_0");
  }
  // Each kind takes its own transmitter length: with every length zero and no capacitance the
  // packages vanish and only the channel remains.
  CatComParameters bare = p;
  // Only the THRU transmitter and the receiver lengths become zero; z_p_fext_mm keeps its 20,
  // which the last check needs.
  bare.z_p_tx_mm = bare.z_p_rx_mm = 0;
  bare.c_d = {0, 0};
  bare.c_p = {0, 0};
  expectNear(s21_pkg(s21, constant(0.0), constant(0.0), kFrequencies, bare, CatComThru), s21, 1e-12,
             "bare thru");
  // The FEXT path still has its line, so it must differ from the bare channel. Point 5 is 30 GHz,
  // the highest frequency, where the line's delay turns the phase most.
  EXPECT_GT(std::abs(s21_pkg(s21, constant(0.0), constant(0.0), kFrequencies, bare, CatComFext)[5] -
                     s21[5]),
            1e-3);
}
