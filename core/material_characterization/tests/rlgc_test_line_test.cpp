// The RLGC test lines every material test builds on, against their closed forms.
#include "core/port_network/port_network.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::RlgcLineSpec;
using cplx = std::complex<double>;

constexpr double kTwoPi = 6.283185307179586;

// cosh(gamma l) of a symmetric, reciprocal 2-port from its S-parameters (ABCD's A).
cplx coshGammaL(const PelzoParameterMatrix& s, pelzo_uint64 p) {
  const cplx s11 = s.getComplex(0, 0, p);
  const cplx s21 = s.getComplex(1, 0, p);
  const cplx s12 = s.getComplex(0, 1, p);
  const cplx s22 = s.getComplex(1, 1, p);
  return ((1.0 + s11) * (1.0 - s22) + s12 * s21) / (2.0 * s21);
}

TEST(RlgcTestLine, DielectricAndRoughnessModels) {
  const cplx at_1g = orim_test::djordjevicSarkarPermittivity(3.9, 0.01, 1e9);
  EXPECT_NEAR(at_1g.real(), 3.9, 1e-12);
  EXPECT_NEAR(at_1g.imag() / at_1g.real(), 0.01, 1e-12);
  // Wideband Debye: eps' falls by slope ln(10) per decade, eps'' nearly flat in the band.
  const double slope = 0.039 / std::atan2(kTwoPi * 1e12, kTwoPi * 1e9);
  const cplx at_10g = orim_test::djordjevicSarkarPermittivity(3.9, 0.01, 1e10);
  EXPECT_NEAR(at_1g.real() - at_10g.real(), slope * std::log(10.0), 1e-5);
  EXPECT_NEAR(at_10g.imag(), at_1g.imag(), 0.01 * at_1g.imag());
  const cplx lossless = orim_test::djordjevicSarkarPermittivity(4.2, 0.0, 3e10);
  EXPECT_EQ(lossless, cplx(4.2, 0.0));

  EXPECT_EQ(orim_test::snowballFactor(0.0, 1e10), 1.0);
  // Far above the roll-off every sphere counts: 1 + h N.
  EXPECT_NEAR(orim_test::snowballFactor(62.888, 1e20), 1.0 + 0.053331699642198846 * 62.888, 1e-3);
  EXPECT_LT(orim_test::snowballFactor(62.888, 1e8), orim_test::snowballFactor(62.888, 1e10));
}

TEST(RlgcTestLine, LosslessLineIsMatchedWithItsDelay) {
  RlgcLineSpec line;
  line.skin_k = 0.0;
  line.df = 0.0;
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e9, 40);
  const PelzoParameterMatrix s = orim_test::makeRlgcLine(line, freqs);
  for (pelzo_uint64 p = 0; p < freqs.size(); ++p) {
    const double beta_l = kTwoPi * freqs[p] * std::sqrt(3.9) / 2.99792e8 * line.length_m;
    EXPECT_LT(std::abs(s.getComplex(0, 0, p)), 1e-12);
    EXPECT_LT(std::abs(s.getComplex(1, 0, p) - std::polar(1.0, -beta_l)), 1e-9);
  }
}

TEST(RlgcTestLine, LossyLineFollowsItsPerUnitLengthConstants) {
  RlgcLineSpec line;  // 50 ohm, Dk 3.9, Df 0.01, 2.06e-3 sqrt(f) ohm/m, 10 in
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 4000);
  const PelzoParameterMatrix s = orim_test::makeRlgcLine(line, freqs);
  RlgcLineSpec half = line;
  half.length_m /= 2.0;
  const PelzoParameterMatrix halves = orim_test::cascade(orim_test::makeRlgcLine(half, freqs),
                                                         orim_test::makeRlgcLine(half, freqs));
  double worst_cascade = 0.0;
  for (pelzo_uint64 p = 99; p < freqs.size(); p += 100) {
    const double f = freqs[p];
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst_cascade =
            std::max(worst_cascade, std::abs(s.getComplex(r, c, p) - halves.getComplex(r, c, p)));
    // The propagation constant the S-parameters carry is sqrt(Z Y).
    const cplx gamma = std::sqrt(orim_test::rlgcSeriesImpedance(line, f) *
                                 orim_test::rlgcShuntAdmittance(line, f));
    EXPECT_LT(std::abs(coshGammaL(s, p) - std::cosh(gamma * line.length_m)),
              1e-9 * std::abs(std::cosh(gamma * line.length_m)))
        << f;
    // Low-loss closed form: alpha = R / (2 Z0) + G Z0 / 2 with Z0 = sqrt(L / C), L including
    // the internal inductance R / w.
    const double w = kTwoPi * f;
    const double r_ohm = line.skin_k * std::sqrt(f);
    const double l_total = orim_test::rlgcExternalInductance(line) + r_ohm / w;
    const cplx eps = orim_test::djordjevicSarkarPermittivity(line.dk, line.df, f);
    const double c = orim_test::rlgcCapacitance(line) * eps.real() / line.dk;
    const double g = w * orim_test::rlgcCapacitance(line) * eps.imag() / line.dk;
    const double z0 = std::sqrt(l_total / c);
    EXPECT_NEAR(gamma.real(), r_ohm / (2.0 * z0) + g * z0 / 2.0, 2e-3 * gamma.real()) << f;
  }
  EXPECT_LT(worst_cascade, 1e-9);
}

TEST(RlgcTestLine, ModalPairs) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e8, 1e8, 50);
  RlgcLineSpec odd_spec;
  odd_spec.z0 = 45.0;
  RlgcLineSpec even_spec;
  even_spec.z0 = 60.0;
  even_spec.dk = 3.7;
  even_spec.skin_k = 1.5e-3;
  const PelzoParameterMatrix odd = orim_test::makeRlgcLine(odd_spec, freqs);
  const PelzoParameterMatrix even = orim_test::makeRlgcLine(even_spec, freqs);

  for (const bool odd_even : {true, false}) {
    // Equal modes: two uncoupled copies of the line.
    const PelzoParameterMatrix same = orim_test::modalPair(odd, odd, odd_even);
    const PelzoParameterMatrix uncoupled = orim_test::uncoupledPair(odd, odd, odd_even);
    for (pelzo_uint64 p = 0; p < freqs.size(); ++p)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          EXPECT_LT(std::abs(same.getComplex(r, c, p) - uncoupled.getComplex(r, c, p)), 1e-15);

    // The mixed-mode form gives back the odd mode as SDD and the even mode as SCC.
    Core::PortNetwork network;
    network.setMatrix(orim_test::modalPair(odd, even, odd_even), true);
    network.setPortOrder(odd_even ? Core::PortNetwork::PortOrderOddEven
                                  : Core::PortNetwork::PortOrderSequential);
    network.convertMatrixToDifferentialWithDefaultMapping(false);
    const PelzoParameterMatrix& mixed = network.getMatrix();
    double worst = 0.0;
    for (pelzo_uint64 p = 0; p < freqs.size(); ++p) {
      for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
          worst = std::max(worst, std::abs(mixed.getComplex(r, c, p) - odd.getComplex(r, c, p)));
          worst = std::max(worst,
                           std::abs(mixed.getComplex(r + 2, c + 2, p) - even.getComplex(r, c, p)));
          worst = std::max(worst, std::abs(mixed.getComplex(r, c + 2, p)));
        }
      }
    }
    EXPECT_LT(worst, 1e-12) << odd_even;
  }
}

}  // namespace
