/*
 * Samples rational functions whose poles and residues are known along the imaginary axis, runs the
 * vector fit on the samples and compares the returned poles, residues and constant terms with the
 * known ones. Arrays are flat, response after response: sample k of response n sits at `n * Ns +
 * k`, residue m at `n * N + m`. Most calls pass one vector as both starting and new poles, which
 * works because the fit copies the start before it assigns the result. Other tests cover starting
 * poles at zero, an unstable pole and the smallest number of samples accepted.
 */
#include "core/utilities/vector_fitting_p.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/utilities/utilities.h"
#include "libraries/support/errors.h"

using Core::Utilities::ComplexVector;
using cd = std::complex<double>;

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

struct Rational {
  ComplexVector poles;     // conjugate pairs adjacent
  ComplexVector residues;  // Nc × N
  QVector<double> d;       // Nc
  int Nc = 0;

  cd eval(int n, cd s) const {
    cd sum = d[n];
    for (int k = 0; k < poles.size(); ++k) sum += residues[n * poles.size() + k] / (s - poles[k]);
    return sum;
  }
};

// One real pole and four conjugate pairs between 1 and 8 GHz, two responses.
Rational referenceModel() {
  Rational r;
  r.Nc = 2;
  const double g = kTwoPi * 1e9;
  r.poles = {cd(-0.5 * g, 0.0)};
  const double beta[] = {1.0, 3.0, 5.0, 8.0};
  for (double b : beta) {
    // Each pole is followed directly by its conjugate, so pairs start at the odd indices 1, 3, 5
    // and 7, after the real pole at 0.
    r.poles.append(cd(-0.08 * b * g, b * g));
    r.poles.append(cd(-0.08 * b * g, -b * g));
  }
  const int N = r.poles.size();
  r.residues.resize(r.Nc * N);
  for (int n = 0; n < r.Nc; ++n) {
    r.residues[n * N] = cd((0.3 + 0.1 * n) * g, 0.0);
    for (int k = 1; k < N; k += 2) {
      // For n = 1, k = 1 this gives (0.15 + 0.12j)·g. The partner pole takes the conjugate,
      // without which the fit's real-valued pair basis could not reproduce the response.
      const cd c((0.2 + 0.05 * k - 0.1 * n) * g, (0.1 - 0.03 * k + 0.05 * n) * g);
      r.residues[n * N + k] = c;
      r.residues[n * N + k + 1] = std::conj(c);
    }
  }
  r.d = {0.25, -0.1};
  return r;
}

}  // namespace

TEST(VectorFitting, RecoversRationalResponseInOnePass) {
  const Rational ref = referenceModel();
  const int N = ref.poles.size(), Nc = ref.Nc, Ns = 301;
  ComplexVector s(Ns), f(Nc * Ns);
  // Runs from 10 MHz to 10.01 GHz, so all four resonances lie inside the sampled band.
  for (int k = 0; k < Ns; ++k) s[k] = cd(0.0, kTwoPi * (1e7 + k * 10e9 / (Ns - 1)));
  for (int n = 0; n < Nc; ++n)
    for (int k = 0; k < Ns; ++k) f[n * Ns + k] = ref.eval(n, s[k]);

  // Starting poles spread over the band, one real pole among them.
  ComplexVector poles = {cd(-kTwoPi * 2e9, 0.0)};
  // These pairs list the negative imaginary part first, unlike the reference; pairs are recognised
  // by position, not by sign.
  for (int i = 1; i <= 4; ++i) {
    const double b = kTwoPi * 2e9 * i;
    poles.append(cd(-0.01 * b, -b));
    poles.append(cd(-0.01 * b, b));
  }
  ComplexVector residues;
  QVector<double> d;
  // One pass suffices because the fit has exactly as many poles as the model behind the data.
  Core::Utilities::vectfit3(f, s, poles, poles, residues, d, N, Ns, Nc, true);

  // Real pole first, then the pairs by ascending magnitude.
  ASSERT_EQ(poles.size(), N);
  EXPECT_EQ(poles[0].imag(), 0.0);
  EXPECT_NEAR(std::abs(poles[0] - ref.poles[0]) / std::abs(ref.poles[0]), 0.0, 1e-8);
  for (int k = 1; k < N; ++k) {
    EXPECT_FALSE(Core::Utilities::isRealPole(poles[k]));
    // Partners of a pair have equal magnitude, hence LE and not LT.
    EXPECT_LE(std::abs(poles[k - 1]), std::abs(poles[k]));
    double nearest = 1e300;
    for (const cd& p : ref.poles) nearest = std::min(nearest, std::abs(poles[k] - p) / std::abs(p));
    EXPECT_LE(nearest, 1e-8) << poles[k];
  }
  for (int k = 1; k < N; k += 2)
    EXPECT_LE(std::abs(poles[k] - std::conj(poles[k + 1])) / std::abs(poles[k]), 1e-12);

  double worst = 0.0, peak = 0.0;
  for (int n = 0; n < Nc; ++n) {
    EXPECT_NEAR(d[n], ref.d[n], 1e-8);
    for (int k = 0; k < Ns; ++k) {
      cd fit = d[n];
      // Residues belong to the returned pole order, so the sum must use `poles`, not `ref.poles`.
      for (int m = 0; m < N; ++m) fit += residues[n * N + m] / (s[k] - poles[m]);
      worst = std::max(worst, std::abs(fit - f[n * Ns + k]));
      peak = std::max(peak, std::abs(f[n * Ns + k]));
    }
  }
  EXPECT_LE(worst / peak, 1e-8);
}

TEST(VectorFitting, ZeroFrequencyStartAndNoConstantTerm) {
  // Two real poles, no constant term; samples start at 0 Hz and both starting
  // poles are 0, which the fit replaces by the pair −1 ± 10j.
  const double a1 = -kTwoPi * 0.3e9, a2 = -kTwoPi * 2e9;
  const int Ns = 60, N = 2;
  ComplexVector s(Ns), f(Ns);
  for (int k = 0; k < Ns; ++k) {
    s[k] = cd(0.0, kTwoPi * k * 1e8);
    f[k] = 2e9 / (s[k] - a1) - 5e9 / (s[k] - a2);
  }
  // A separate output vector leaves `poles` holding the substituted start, which is checked below.
  ComplexVector poles(N, cd(0.0, 0.0)), newPoles, residues;
  QVector<double> d;
  Core::Utilities::vectfit3(f, s, poles, newPoles, residues, d, N, Ns, 1, false);
  EXPECT_EQ(poles[0], cd(-1.0, 10.0));
  EXPECT_EQ(poles[1], cd(-1.0, -10.0));
  EXPECT_EQ(d, QVector<double>{0.0});
  // Starting poles far below the band make the first pass ill-conditioned;
  // further passes from the relocated poles converge onto the true ones.
  for (int pass = 0; pass < 2; ++pass)
    Core::Utilities::vectfit3(f, s, newPoles, newPoles, residues, d, N, Ns, 1, false);
  EXPECT_EQ(d, QVector<double>{0.0});
  ASSERT_EQ(newPoles.size(), N);
  // Real poles come back by ascending magnitude, so the 0.3 GHz pole precedes the 2 GHz one.
  EXPECT_NEAR(std::abs(newPoles[0] - a1) / std::abs(a1), 0.0, 1e-9);
  EXPECT_NEAR(std::abs(newPoles[1] - a2) / std::abs(a2), 0.0, 1e-9);
  EXPECT_NEAR(std::abs(residues[0] - 2e9) / 2e9, 0.0, 1e-9);
  EXPECT_NEAR(std::abs(residues[1] + 5e9) / 5e9, 0.0, 1e-9);
}

// The fit negates a positive real part, so +a returns as −a. Residues are not compared, since a
// model with the mirrored pole cannot match these samples.
TEST(VectorFitting, UnstablePoleIsReflected) {
  const double a = kTwoPi * 1e9;  // right half-plane
  const int Ns = 40;
  ComplexVector s(Ns), f(Ns);
  for (int k = 0; k < Ns; ++k) {
    s[k] = cd(0.0, kTwoPi * (1 + k) * 1e8);
    f[k] = 3e9 / (s[k] - a) + 0.5;
  }
  ComplexVector poles = {cd(-kTwoPi * 5e8, 0.0)}, residues;
  QVector<double> d;
  Core::Utilities::vectfit3(f, s, poles, poles, residues, d, 1, Ns, 1, true);
  EXPECT_NEAR(poles[0].real() / a, -1.0, 1e-9);
  EXPECT_EQ(poles[0].imag(), 0.0);
}

TEST(VectorFitting, TooFewSamplesIsAnError) {
  // Four samples give 2·4 + 1 = 9 real rows, against 2·4 + 1 + 1 = 10 unknowns with the constant
  // term.
  const int Ns = 4, N = 4;
  ComplexVector s, f;
  for (int k = 0; k < Ns; ++k) {
    s.append(cd(0.0, kTwoPi * (1 + k) * 1e9));
    f.append(1.0 / (s[k] + 1e9));
  }
  ComplexVector poles = {cd(-1e7, -1e9), cd(-1e7, 1e9), cd(-1e7, -2e9), cd(-1e7, 2e9)}, residues;
  QVector<double> d;
  try {
    Core::Utilities::vectfit3(f, s, poles, poles, residues, d, N, Ns, 1, true);
    FAIL() << "no error";
  } catch (const ERuntimeError& e) {
    EXPECT_STREQ(e.what(), "Vector fitting: 4 frequency points are too few for 4 poles.");
  }
}

TEST(VectorFitting, OneResponseMayHaveAsManyPolesAsSamples) {
  // Without a constant term the single response's extra row makes the pole
  // system square: two samples determine two real poles and their residues.
  const double a1 = -kTwoPi * 0.3e9, a2 = -kTwoPi * 2e9;
  // Here 2·2 + 1 = 5 rows meet 2·2 + 1 = 5 unknowns, the smallest case accepted.
  const int Ns = 2, N = 2;
  ComplexVector s(Ns), f(Ns), two(2 * Ns);
  for (int k = 0; k < Ns; ++k) {
    s[k] = cd(0.0, kTwoPi * (k + 1) * 0.5e9);
    f[k] = two[k] = two[Ns + k] = 2e9 / (s[k] - a1) - 5e9 / (s[k] - a2);
  }
  ComplexVector poles = {cd(-1e9, 0.0), cd(-1e10, 0.0)}, residues;
  QVector<double> d;
  Core::Utilities::vectfit3(f, s, poles, poles, residues, d, N, Ns, 1, false);
  EXPECT_NEAR(std::abs(poles[0] - a1) / std::abs(a1), 0.0, 1e-9);
  EXPECT_NEAR(std::abs(poles[1] - a2) / std::abs(a2), 0.0, 1e-9);
  EXPECT_NEAR(std::abs(residues[0] - 2e9) / 2e9, 0.0, 1e-9);
  EXPECT_NEAR(std::abs(residues[1] + 5e9) / 5e9, 0.0, 1e-9);

  // A constant term, or a second response, needs one sample more.
  poles = {cd(-1e9, 0.0), cd(-1e10, 0.0)};
  // The constant term raises the unknowns to 6 against 5 rows.
  EXPECT_THROW(Core::Utilities::vectfit3(f, s, poles, poles, residues, d, N, Ns, 1, true),
               ERuntimeError);
  // With two responses the row count checked drops to 4, against 5 unknowns. The starting poles
  // need no reset, as the preceding call throws before it assigns new ones.
  EXPECT_THROW(Core::Utilities::vectfit3(two, s, poles, poles, residues, d, N, Ns, 2, false),
               ERuntimeError);
}
