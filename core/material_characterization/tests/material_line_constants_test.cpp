// Line constants of S-parameters against closed forms: a reflectionless line of known
// propagation constant, and the RLGC test lines whose conductor loss is known.
#include "core/material_characterization/material_characterization_numerics.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

namespace {

using cplx = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586;

// S11 = s11(f), S22 = s22(f), S12 = S21 = exp(−γ(f) ℓ).
PelzoParameterMatrix lineOf(
    const std::vector<double>& freqs, double length, const std::function<cplx(double)>& gamma,
    const std::function<cplx(double)>& s22 = [](double) { return 0.0; }) {
  return orim_test::makeMatrix(2, freqs, [&](int row, int col, double f) -> cplx {
    if (row != col)
      return std::exp(-gamma(f) * length);
    return row == 0 ? cplx(0.0, 0.0) : s22(f);
  });
}

TEST(MaterialLineConstants, ReflectionlessLines) {
  const double length = 0.1;
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 300);
  // Constant α0 and β0 with β0 ℓ < π: both come back at every point, ends included.
  const double alpha0 = 1.5, beta0 = 25.0;
  const PelzoParameterMatrix constant =
      lineOf(freqs, length, [&](double) { return cplx(alpha0, beta0); });
  std::vector<double> alpha(300), beta(300), alpha_c(300);
  Core::extractLineConstants(constant, length, alpha, beta, alpha_c);
  for (int k = 0; k < 300; ++k) {
    EXPECT_NEAR(alpha[k], alpha0, 1e-9) << k;
    EXPECT_NEAR(beta[k], beta0, 1e-9) << k;
  }

  // β rising linearly past π/ℓ keeps rising: a centred average of a line is that line.
  const auto rising = [](double f) { return cplx(0.5, kTwoPi * f * 3.0 / 2.99792e8); };
  const PelzoParameterMatrix long_phase = lineOf(freqs, length, rising);
  Core::extractLineConstants(long_phase, length, alpha, beta, alpha_c);
  EXPECT_GT(rising(freqs.back()).imag() * length, 4.0 * M_PI);
  for (int k = 0; k < 300; ++k)
    EXPECT_NEAR(beta[k], rising(freqs[k]).imag(), 1e-7 * rising(freqs[k]).imag()) << k;

  // S22 takes no part.
  std::vector<double> alpha2(300), beta2(300), alpha_c2(300);
  Core::extractLineConstants(
      lineOf(freqs, length, rising, [](double f) { return cplx(0.1, f * 1e-11); }), length, alpha2,
      beta2, alpha_c2);
  EXPECT_EQ(alpha2, alpha);
  EXPECT_EQ(beta2, beta);
  EXPECT_EQ(alpha_c2, alpha_c);
}

// The conductor loss the test line carries: (R / 2) sqrt(C / L), L including R / ω.
double conductorLoss(const orim_test::RlgcLineSpec& line, double f) {
  const cplx z = orim_test::rlgcSeriesImpedance(line, f);
  const cplx y = orim_test::rlgcShuntAdmittance(line, f);
  const double w = kTwoPi * f;
  return (z.real() / 2.0) * std::sqrt((y.imag() / w) / (z.imag() / w));
}

TEST(MaterialLineConstants, ConductorAttenuationOfTestLines) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 4000);  // to 40 GHz
  for (const double inches : {2.0, 5.0, 10.0, 15.0}) {
    orim_test::RlgcLineSpec line;
    line.length_m = inches * 0.0254;
    const PelzoParameterMatrix s = orim_test::makeRlgcLine(line, freqs);
    std::vector<double> alpha(4000), beta(4000), alpha_c(4000);
    Core::extractLineConstants(s, line.length_m, alpha, beta, alpha_c);
    double worst = 0.0;
    // The 201-point averages of a loss that grows as sqrt(f) bend it below the truth at low
    // frequencies, the more the lower: 1.008 % at 3 GHz, within 1 % from 3.02 GHz on and within
    // 0.1 % from 10 GHz.
    double worst_above_10g = 0.0;
    for (int k = 301; k < 4000; ++k) {
      const double error = std::abs(alpha_c[k] / conductorLoss(line, freqs[k]) - 1.0);
      worst = std::max(worst, error);
      if (k >= 999)
        worst_above_10g = std::max(worst_above_10g, error);
    }
    EXPECT_LT(worst, 0.01) << inches << " in";
    EXPECT_LT(worst_above_10g, 0.001) << inches << " in";
    // α and β are the line's own.
    const cplx gamma = std::sqrt(orim_test::rlgcSeriesImpedance(line, freqs[2000]) *
                                 orim_test::rlgcShuntAdmittance(line, freqs[2000]));
    EXPECT_NEAR(alpha[2000], gamma.real(), 1e-3 * gamma.real());
    EXPECT_NEAR(beta[2000], gamma.imag(), 1e-4 * gamma.imag());
  }
}

TEST(MaterialLineConstants, FourPortLinesAreIndependent) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 1000);
  orim_test::RlgcLineSpec a;
  orim_test::RlgcLineSpec b;
  b.z0 = 42.0;
  b.dk = 3.6;
  b.skin_k = 3e-3;
  const PelzoParameterMatrix sa = orim_test::makeRlgcLine(a, freqs);
  const PelzoParameterMatrix sb = orim_test::makeRlgcLine(b, freqs);
  std::vector<double> a1(1000), b1(1000), ac1(1000), a2(1000), b2(1000), ac2(1000);
  std::vector<double> alpha12(1000), beta12(1000), alpha34(1000), beta34(1000), alpha_c(1000);
  Core::extractLineConstants(sa, a.length_m, a1, b1, ac1);
  Core::extractLineConstants(sb, a.length_m, a2, b2, ac2);
  Core::extractLineConstantsFourPort(orim_test::uncoupledPair(sa, sb, true), a.length_m, alpha12,
                                     beta12, alpha34, beta34, alpha_c);
  EXPECT_EQ(alpha12, a1);
  EXPECT_EQ(beta12, b1);
  EXPECT_EQ(alpha34, a2);
  EXPECT_EQ(beta34, b2);
  EXPECT_EQ(alpha_c, ac1);  // ports 3–4 never enter αc
}

}  // namespace
