/*
 * Checks the passivity tools on models small enough to solve by hand. The band and extremum
 * searches and the single perturbation step are compared with closed forms, and the full
 * fit-and-enforce loop is followed through its log lines and then sampled again. Residues share
 * one layout, C[e * N + k] for row-major element e and pole k, with a complex pole directly
 * followed by its conjugate. The fit takes frequencies in Hz, while poles, bands and extrema are
 * in rad/s, so a factor 2π stands between the two.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <cmath>
#include <random>

#include "core/utilities/passivity_violation.h"
#include "core/utilities/rational_fit.h"
#include "core/utilities/residue_perturbation.h"
#include "core/utilities/utilities.h"
#include "libraries/support/log.h"
#include "testing/log_capture.h"

using Core::Utilities::ComplexVector;
using cd = std::complex<double>;
using orim_test::MessageLog;

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// Symmetric 2-port resonator S = [a b; b a] with a ± b = k± · h(s),
// h(s) = 2αs/(s² + 2αs + ω0²) (peak 1 at ω0). Its singular values are
// |k+|·|h| and |k−|·|h|, so the largest reaches k+ at ω0.
struct Resonator {
  // The closed forms below need alpha < omega0. Otherwise the square root in beta() has no real
  // value and the poles stop being a conjugate pair.
  double omega0 = kTwoPi * 1e9;
  double alpha = 0.1 * kTwoPi * 1e9;
  double kPlus = 1.05;
  double kMinus = 0.3;
  // Row-major and real, added to every element by element(). bandEdge() and the residues take no
  // account of it, so the band formula holds only while D is zero.
  QVector<double> D = {0.0, 0.0, 0.0, 0.0};

  double beta() const { return std::sqrt(omega0 * omega0 - alpha * alpha); }
  // The pole with positive imaginary part comes first. hResidue() belongs to that one, so
  // residues() must write the plain value at index 0 and its conjugate at index 1.
  ComplexVector poles() const { return {cd(-alpha, beta()), cd(-alpha, -beta())}; }
  // Residues of h at its two poles.
  cd hResidue() const { return alpha * cd(1.0, alpha / beta()); }
  ComplexVector residues() const {
    // Solving a + b = k+ and a − b = k− gives the two distinct elements. With the default gains, a
    // = 0.675 and b = 0.375, which add up to 1.05 and differ by 0.3.
    const double a = (kPlus + kMinus) / 2.0, b = (kPlus - kMinus) / 2.0;
    const double weight[4] = {a, b, b, a};
    ComplexVector C(8);
    for (int e = 0; e < 4; ++e) {
      C[e * 2] = weight[e] * hResidue();
      C[e * 2 + 1] = weight[e] * std::conj(hResidue());
    }
    return C;
  }
  cd h(cd s) const { return 2.0 * alpha * s / (s * s + 2.0 * alpha * s + omega0 * omega0); }
  cd element(int e, cd s) const {
    const double a = (kPlus + kMinus) / 2.0, b = (kPlus - kMinus) / 2.0;
    return (e == 0 || e == 3 ? a : b) * h(s) + D[e];
  }
  // Edges of the band where kPlus·|h(jω)| > 1.
  double bandEdge(double sign) const {
    // Squaring kPlus·|h| = 1 gives |ω² − ω0²| = κω, whose positive roots are the two edges. For
    // kPlus = 1.05, κ is about 0.064·ω0 and the edges lie near 0.968·ω0 and 1.033·ω0. kPlus must
    // be at least 1, or κ is not a number.
    const double kappa = 2.0 * alpha * std::sqrt(kPlus * kPlus - 1.0);
    return (sign * kappa + std::sqrt(kappa * kappa + 4.0 * omega0 * omega0)) / 2.0;
  }
};

// Evaluates D + Σ C/(jω − p) element by element, independently of calcModelResponse, so the tests
// can judge a returned model without leaning on the code that produced it. omega is in rad/s.
double sigmaMax(const ComplexVector& poles, const ComplexVector& C, const QVector<double>& D, int P,
                int N, double omega) {
  ComplexVector S(P * P);
  for (int e = 0; e < P * P; ++e) {
    cd sum = D[e];
    for (int k = 0; k < N; ++k) sum += C[e * N + k] / (cd(0.0, omega) - poles[k]);
    S[e] = sum;
  }
  return Core::Utilities::largestSingularValue(P, S);
}

}  // namespace

TEST(PassivityViolation, ModelResponseAndPoleMarkers) {
  const Resonator model;
  const cd s(0.0, 0.8 * model.omega0);
  // The model is written in state-space form with a copy of both poles for each port. B has a row
  // per state and a column per port, and state j * 2 + k is driven by port j alone.
  ComplexVector expandedPoles, B(8, 0.0);
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k) {
      expandedPoles.append(model.poles()[k]);
      B[(j * 2 + k) * 2 + j] = 1.0;
    }
  ComplexVector S;
  Core::Utilities::calcModelResponse(S, s, expandedPoles, B, model.residues(), model.D, 2, 2);
  for (int e = 0; e < 4; ++e) EXPECT_NEAR(std::abs(S[e] - model.element(e, s)), 0.0, 1e-14);

  MessageLog log;
  QVector<int> markers;
  // Marker 0 stands for a real pole, 1 for the first of a conjugate pair and 2 for the second. A
  // complete pair must not log anything, which is checked before the same log receives the next
  // call.
  Core::Utilities::classifyPoles(3, {cd(-1, 0), cd(-1, 5), cd(-1, -5)}, markers);
  EXPECT_EQ(markers, (QVector<int>{0, 1, 2}));
  EXPECT_TRUE(log.lines.isEmpty());
  // A complex pole at the end of the list has no partner. It still gets marker 1, and the problem
  // is reported in the log instead of by an exception.
  Core::Utilities::classifyPoles(3, {cd(-1, 0), cd(-2, 0), cd(-1, 5)}, markers);
  EXPECT_EQ(markers, (QVector<int>{0, 0, 1}));
  EXPECT_EQ(log.lines, QStringList{"Last pole is complex without pair"});
}

TEST(PassivityViolation, FindsKnownBandAndItsWorstPoint) {
  const Resonator model;
  Core::Utilities::FrequencyBandList bands;
  const int count =
      Core::Utilities::findViolationBands(2, 2, model.poles(), model.residues(), model.D, bands);
  ASSERT_EQ(count, 1);
  // Edges are compared as ratios because they are near 6e9 rad/s, where an absolute tolerance
  // would say little.
  EXPECT_NEAR(bands[0].first / model.bandEdge(-1.0), 1.0, 1e-9);
  EXPECT_NEAR(bands[0].second / model.bandEdge(1.0), 1.0, 1e-9);

  QVector<double> extrema;
  double maxValue = 0.0, maxOmega = 0.0;
  EXPECT_TRUE(Core::Utilities::findViolationExtrema(
      2, 2, count, bands, model.poles(), model.residues(), model.D, extrema, maxValue, maxOmega));
  ASSERT_EQ(extrema.size(), 1);
  EXPECT_EQ(extrema[0], maxOmega);
  // The search need not hit ω0 exactly. A value above 1.049 already puts the point within about
  // 0.4 % of ω0, since |h| falls off quadratically around its peak. The upper bound holds because
  // no frequency gives more than kPlus.
  EXPECT_GT(maxValue, 1.049);
  EXPECT_LE(maxValue, 1.05 + 1e-12);
  EXPECT_NEAR(maxOmega / model.omega0, 1.0, 0.02);
}

TEST(PassivityViolation, BandsSharingAnEdgeMerge) {
  // diag(k·h1, k·h2) with the narrow band of h2 inside the wide one of h1:
  // four crossings, three violating intervals side by side, one band.
  Resonator wide, narrow;
  // With gain 1.1 the wide resonance violates from about 0.913 to 1.096 times its ω0, and the
  // narrow one from about 1.011 to 1.029 times the same ω0. The inner edges must therefore vanish
  // from the result.
  wide.alpha = 0.2 * wide.omega0;
  narrow.omega0 = 1.02 * wide.omega0;
  narrow.alpha = 0.02 * narrow.omega0;
  wide.kPlus = narrow.kPlus = 1.1;
  const ComplexVector poles = wide.poles() + narrow.poles();
  const int N = 4;
  // Element 0 uses only the wide pair at pole indices 0 and 1, and element 3 only the narrow pair
  // at 2 and 3. The zeros elsewhere keep the ports uncoupled, so the singular values are the two
  // magnitudes.
  ComplexVector C(4 * N, 0.0);
  for (int k = 0; k < 2; ++k) {
    const cd r1 = k == 0 ? wide.hResidue() : std::conj(wide.hResidue());
    const cd r2 = k == 0 ? narrow.hResidue() : std::conj(narrow.hResidue());
    C[0 * N + k] = 1.1 * r1;
    C[3 * N + 2 + k] = 1.1 * r2;
  }
  const QVector<double> D(4, 0.0);
  Core::Utilities::FrequencyBandList bands;
  ASSERT_EQ(Core::Utilities::findViolationBands(2, N, poles, C, D, bands), 1);
  EXPECT_NEAR(bands[0].first / wide.bandEdge(-1.0), 1.0, 1e-9);
  EXPECT_NEAR(bands[0].second / wide.bandEdge(1.0), 1.0, 1e-9);
}

TEST(PassivityViolation, PassiveModelHasNoBands) {
  Resonator model;
  model.kPlus = 0.9;
  // The outputs start with stale contents to show that both searches clear them. A caller that
  // reuses its containers would otherwise see bands or extrema of an earlier model.
  Core::Utilities::FrequencyBandList bands = {{1.0, 2.0}};
  EXPECT_EQ(
      Core::Utilities::findViolationBands(2, 2, model.poles(), model.residues(), model.D, bands),
      0);
  EXPECT_TRUE(bands.isEmpty());
  QVector<double> extrema = {3.0};
  double maxValue = -1.0, maxOmega = -1.0;
  Core::Utilities::findViolationExtrema(2, 2, 0, bands, model.poles(), model.residues(), model.D,
                                        extrema, maxValue, maxOmega);
  EXPECT_TRUE(extrema.isEmpty());
  EXPECT_EQ(maxValue, 0.0);
}

TEST(ResiduePerturbation, ConstrainedLeastSquaresClosedForm) {
  // min yᵀ·diag(1, 2, 4)·y subject to y0 + y1 + y2 = 1.
  QVector<double> y;
  // At the optimum each y is proportional to the inverse of its diagonal entry, that is 1 : 0.5 :
  // 0.25. These sum to 1.75, and dividing by that meets the constraint.
  Core::Utilities::solveConstrainedLeastSquares(3, 1, {1, 0, 0, 0, 2, 0, 0, 0, 4}, {1, 1, 1}, {1},
                                                y);
  ASSERT_EQ(y.size(), 3);
  EXPECT_NEAR(y[0], 1.0 / 1.75, 1e-15);
  EXPECT_NEAR(y[1], 0.5 / 1.75, 1e-15);
  EXPECT_NEAR(y[2], 0.25 / 1.75, 1e-15);
}

TEST(ResiduePerturbation, NormalMatrixEqualsSumOverSamples) {
  // H must equal Σ M_kᵀ·M_k with M_k built element by element: fitting
  // samples, then the out-of-band pole samples at 0.001 weight.
  const int P = 2, N = 3, Ns = 5, Dflag = 1, blocks = N + Dflag, n = P * blocks;
  // The band below runs from 1 to 5 rad/s. The pair at 2 rad/s lies inside it, while the real pole
  // of magnitude 50 lies outside and so brings in the extra low-weight sample.
  const ComplexVector poles = {cd(-50.0, 0.0), cd(-0.3, 2.0), cd(-0.3, -2.0)};
  ComplexVector C(P * P * N);
  const double re[4] = {1.0, 0.4, 0.4, -0.7}, im[4] = {0.2, -0.5, -0.5, 0.9};
  for (int e = 0; e < 4; ++e) {
    C[e * N] = 3.0 * re[e];
    C[e * N + 1] = cd(re[e], im[e]);
    C[e * N + 2] = cd(re[e], -im[e]);
  }
  const QVector<double> D = {1.1, 0.3, 0.3, 0.2};
  ComplexVector s;
  for (int k = 0; k < Ns; ++k) s.append(cd(0.0, 1.0 + k));

  QVector<int> markers;
  Core::Utilities::classifyPoles(N, poles, markers);
  QVector<double> V, W, VD, WD, e, scale, H;
  Core::Utilities::decomposeResidues(N, P, markers, C, V, W);
  Core::Utilities::decomposeResidues(1, P, {0}, ComplexVector(D.begin(), D.end()), VD, WD);
  // This fills e, the scale of each block, which buildPerturbationSystem reads next. Both need the
  // markers and the decomposed residues use them too, so classifyPoles has to run first.
  Core::Utilities::calcPerturbationScaling(N, Ns, P, blocks, Dflag, markers, poles, s, e, scale);
  Core::Utilities::buildPerturbationSystem(1.0, N, P, Ns, Dflag, V, VD, WD, s, poles, e, markers,
                                           H);

  const auto basis = [&](int m, cd x) -> cd {
    const cd j(0, 1);
    if (markers[m] == 0)
      return 1.0 / (x - poles[m]);
    const cd a = markers[m] == 1 ? poles[m] : poles[m - 1];
    return markers[m] == 1 ? 1.0 / (x - a) + 1.0 / (x - std::conj(a))
                           : j / (x - a) - j / (x - std::conj(a));
  };
  // The unknowns are eigenvalue changes. Changing eigenvalue i of matrix m by one unit changes
  // element (r, c) by the product of column i of V and row i of W.
  const auto gamma = [&](const QVector<double>& Vs, const QVector<double>& Ws, int stride, int m,
                         int i, int r,
                         int c) { return Vs[r * stride + m * P + i] * Ws[i * stride + m * P + c]; };
  QVector<double> expected(n * n, 0.0);
  // Adds the share of one sample point to the expected matrix. Only the upper triangle gets rows,
  // so poleOff and dOff weight the off-diagonal elements: a factor √2 on a row counts its square
  // twice.
  const auto accumulate = [&](cd x, double factor, double poleOff, double dOff) {
    QVector<double> M(P * (P + 1) * n, 0.0);  // rows: Re of the triangle, then Im
    const int T = P * (P + 1) / 2;
    int t = 0;
    for (int r = 0; r < P; ++r)
      for (int c = r; c < P; ++c, ++t) {
        for (int m = 0; m < N; ++m)
          for (int i = 0; i < P; ++i) {
            const cd v = gamma(V, W, N * P, m, i, r, c) * basis(m, x) * e[m] * factor *
                         (r == c ? 1.0 : poleOff);
            M[t * n + m * P + i] = v.real();
            M[(T + t) * n + m * P + i] = v.imag();
          }
        // D is real, so its columns have entries in the real rows only and the imaginary rows stay
        // zero.
        for (int i = 0; i < P; ++i)
          M[t * n + N * P + i] =
              gamma(VD, WD, P, 0, i, r, c) * e[N] * factor * (r == c ? 1.0 : dOff);
      }
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        for (int row = 0; row < 2 * T; ++row)
          expected[a * n + b] += M[row * n + a] * M[row * n + b];
  };
  // An off-diagonal element stands for two entries of the symmetric matrix:
  // the same weight for every column, or a change of D could not be seen to
  // cancel a change of the residues there.
  for (const cd& x : s) accumulate(x, 1.0, M_SQRT2, M_SQRT2);
  accumulate(cd(0.0, 50.0), 0.001, 2.0, 2.0);  // the real pole lies above the band
  ASSERT_EQ(H.size(), n * n);
  for (int i = 0; i < n * n; ++i)
    EXPECT_NEAR(H[i], expected[i], 1e-12 * std::abs(expected[i]) + 1e-15) << i;
}

TEST(ResiduePerturbation, MovesViolatingSingularValueToTarget) {
  const Resonator model;
  const int P = 2, N = 2, Ns = 100;
  ComplexVector s;
  // The samples run from 0.05 GHz to 3.02 GHz and only weigh how far the model moves from its old
  // response. The singular value is constrained at the single point in omegas.
  for (int k = 0; k < Ns; ++k) s.append(cd(0.0, kTwoPi * (0.05e9 + k * 0.03e9)));
  const ComplexVector omegas = {cd(0.0, model.omega0)};
  ComplexVector Cout;
  QVector<double> Dout;
  Core::Utilities::perturbResidues(1.0, P, N, Ns, model.poles(), model.residues(), model.D, s,
                                   omegas, 1, Cout, Dout);
  // The constant term is already passive, so it must come back bit for bit and the residues alone
  // carry the correction.
  EXPECT_EQ(Dout, model.D);
  // The residue matrices share the response's eigenvectors, so the first-order
  // step is exact here; a wrong sign on the imaginary residue part misses the
  // target by about 5e-5.
  EXPECT_NEAR(sigmaMax(model.poles(), Cout, Dout, P, N, model.omega0), 0.999999, 1e-9);
  for (int k = 0; k < N; ++k) {
    EXPECT_EQ(Cout[1 * N + k], Cout[2 * N + k]);  // symmetric residue matrices
    for (int e = 0; e < 4; ++e) EXPECT_EQ(Cout[e * N + 1], std::conj(Cout[e * N]));
  }

  // Nothing to do: the model comes back unchanged.
  Core::Utilities::perturbResidues(1.0, P, N, Ns, model.poles(), model.residues(), model.D, s, {},
                                   0, Cout, Dout);
  EXPECT_EQ(Cout, model.residues());
}

TEST(ResiduePerturbation, NonPassiveConstantTermMovesToTarget) {
  Resonator model;
  // The resonance adds at most 0.1, and no violation points are passed below. The excess of D over
  // the limit is thus the only thing left to correct.
  model.kPlus = 0.1;
  model.kMinus = 0.05;
  model.D = {0.7, 0.5, 0.5, 0.7};  // eigenvalues 1.2 and 0.2
  const int P = 2, N = 2, Ns = 50;
  ComplexVector s;
  for (int k = 0; k < Ns; ++k) s.append(cd(0.0, kTwoPi * (0.1e9 + k * 0.05e9)));
  ComplexVector Cout;
  QVector<double> Dout;
  Core::Utilities::perturbResidues(1.0, P, N, Ns, model.poles(), model.residues(), model.D, s, {},
                                   0, Cout, Dout);
  ComplexVector Dc(Dout.begin(), Dout.end());
  // D is itself a symmetric real matrix, so a change of its eigenvalue moves its singular value by
  // the same amount. The target of 0.999999 is reached in one step to rounding.
  EXPECT_NEAR(Core::Utilities::largestSingularValue(P, Dc), 0.999999, 1e-12);
  EXPECT_NEAR(Dout[1], Dout[2], 1e-15);
  for (int k = 0; k < N; ++k) EXPECT_EQ(Cout[1 * N + k], Cout[2 * N + k]);
}

namespace {

struct FitResult {
  ComplexVector fitted, extra, poles, residues;
  QVector<double> fittedFreq, D;
  double rms = -1.0;
  QStringList messages;
};

// Samples the resonator at 200 points from 0.02 GHz to 3.005 GHz and runs the whole fit and
// enforcement on them. Two poles are asked for, as many as the model has, so the fit itself can be
// nearly exact and the remaining error comes from the enforcement.
FitResult fitResonator(const Resonator& model, int maxIterations,
                       const QVector<double>& extraFreq) {
  const int Ns = 200, Nc = 4, N = 2;
  QVector<double> freq;
  ComplexVector f;
  for (int l = 0; l < Ns; ++l) {
    freq.append(0.02e9 + l * 0.015e9);
    for (int e = 0; e < Nc; ++e) f.append(model.element(e, cd(0.0, kTwoPi * freq[l])));
  }
  FitResult r;
  // These three are given their full size before the call, a row of Nc elements per frequency. The
  // poles, residues and D are passed empty and filled by the call.
  r.fitted.resize(Nc * Ns);
  r.fittedFreq.resize(Ns);
  r.extra.resize(Nc * extraFreq.size());
  // The log object exists before the enforcement starts, and its lines are copied while it is
  // still alive.
  MessageLog log;
  Core::Utilities::enforceResiduePassivity(Ns, f, Nc, freq, N, r.fitted, r.fittedFreq, r.extra,
                                           extraFreq, extraFreq.size(), r.rms, true, maxIterations,
                                           r.poles, r.residues, r.D, true, true);
  r.messages = log.lines;
  return r;
}

}  // namespace

TEST(RationalFit, EnforcesPassivityOfViolatingModel) {
  const Resonator model;
  const QVector<double> extraFreq = {0.5e9, 1e9};
  const FitResult r = fitResonator(model, 20, extraFreq);
  ASSERT_FALSE(r.messages.isEmpty());
  EXPECT_TRUE(r.messages.first().startsWith("D matrix is passive; max violation="));
  // The text stops at 1.04 because the search lands just below the true peak of 1.05.
  EXPECT_TRUE(
      r.messages[1].startsWith("Enforcing residues C; #0 iteration out of max 20; max "
                               "violation=1.04"))
      << r.messages[1].toStdString();
  EXPECT_TRUE(r.messages.last().startsWith("Enforcing finished successfully; #"))
      << r.messages.last().toStdString();

  // Every sample of the former violation band is passive now.
  for (int i = 0; i <= 200; ++i) {
    // The band is taken from the original model, since that is where the enforced one is most
    // likely to exceed 1 again.
    const double omega = model.bandEdge(-1) + i * (model.bandEdge(1) - model.bandEdge(-1)) / 200;
    EXPECT_LE(sigmaMax(r.poles, r.residues, r.D, 2, 2, omega), 1.0);
  }
  // The model moved only as far as needed: about the 5 % excess at the peak.
  EXPECT_GT(r.rms, 1e-4);
  EXPECT_LT(r.rms, 0.02);
  EXPECT_EQ(r.residues[1 * 2], r.residues[2 * 2]);
  // Outputs: samples of the final model at both frequency sets.
  for (int e = 0; e < 4; ++e) {
    cd expected = r.D[e];
    for (int k = 0; k < 2; ++k)
      expected += r.residues[e * 2 + k] / (cd(0, kTwoPi * 1e9) - r.poles[k]);
    // Row 1 of the extra output belongs to the second extra frequency, 1 GHz. It must match the
    // returned poles, residues and D, not an earlier iteration.
    EXPECT_NEAR(std::abs(r.extra[1 * 4 + e] - expected), 0.0, 1e-14);
  }
  EXPECT_EQ(r.fittedFreq[0], 0.02e9);
}

TEST(RationalFit, PassiveModelIsLeftAlone) {
  Resonator model;
  model.kPlus = 0.9;
  const FitResult r = fitResonator(model, 5, {});
  ASSERT_EQ(r.messages.size(), 2);
  EXPECT_TRUE(r.messages[0].startsWith("D matrix is passive; max violation="));
  // Success at iteration 0 means that no step was taken. The tiny rms error confirms that the fit
  // was passed through unmoved.
  EXPECT_EQ(r.messages[1], "Enforcing finished successfully; #0 iteration out of max 5.");
  EXPECT_LT(r.rms, 1e-10);
  EXPECT_TRUE(r.extra.isEmpty());
}

TEST(RationalFit, SingleResponseIsEnforced) {
  // One reflection 1.05·h(s): G = 1, the symmetrisation has nothing to do.
  const Resonator model;
  const int Ns = 150, N = 2;
  QVector<double> freq;
  ComplexVector f;
  for (int l = 0; l < Ns; ++l) {
    // The step of 0.02 GHz puts sample 49 exactly on the 1 GHz peak, so the check of the fitted
    // samples below covers the worst point.
    freq.append(0.02e9 + l * 0.02e9);
    f.append(1.05 * model.h(cd(0.0, kTwoPi * freq[l])));
  }
  ComplexVector fitted(Ns), extra, poles, residues;
  QVector<double> fittedFreq(Ns), D;
  double rms = -1.0;
  MessageLog log;
  Core::Utilities::enforceResiduePassivity(Ns, f, 1, freq, N, fitted, fittedFreq, extra, {}, 0, rms,
                                           true, 10, poles, residues, D, true, true);
  ASSERT_FALSE(log.lines.isEmpty());
  EXPECT_TRUE(log.lines.last().startsWith("Enforcing finished successfully; #"));
  for (const cd& v : fitted) EXPECT_LE(std::abs(v), 1.0);
  EXPECT_NEAR(sigmaMax(poles, residues, D, 1, N, model.omega0), 0.999999, 1e-6);
  EXPECT_LT(rms, 0.02);
}

TEST(RationalFit, ThreePortWithUnrelatedResidueMatricesBecomesPassive) {
  // A real pole and two pairs whose symmetric residue matrices have no common
  // eigenvectors, scaled to a peak of 1.08: each step is only first-order
  // right, so the loop must iterate, over all six upper-triangle elements.
  const int P = 3, N = 5, Nc = 9, Ns = 300;
  const double g = kTwoPi * 1e9;
  const ComplexVector truePoles = {cd(-3.0 * g, 0.0), cd(-0.1 * g, g), cd(-0.1 * g, -g),
                                   cd(-0.5 * g, 2.5 * g), cd(-0.5 * g, -2.5 * g)};
  // A fixed seed keeps the matrices the same from run to run, so the number of steps the log shows
  // does not drift.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const auto symmetric = [&] {
    QVector<double> a(P * P);
    for (int i = 0; i < P; ++i)
      for (int j = i; j < P; ++j) a[i * P + j] = a[j * P + i] = u(rng);
    return a;
  };
  ComplexVector C(Nc * N);
  // Index 0 is the real pole and must get a real residue. Indices 1 and 3 start the pairs, and
  // each writes its conjugate into the next slot.
  for (int k : {0, 1, 3}) {
    const QVector<double> re = symmetric(), im = symmetric();
    // A residue divided by |Re p| is the height of its resonance. This scale therefore gives the
    // three terms comparable weight in spite of their different damping.
    const double scale = std::abs(truePoles[k].real());
    for (int e = 0; e < Nc; ++e) {
      C[e * N + k] = scale * cd(re[e], k == 0 ? 0.0 : 0.3 * im[e]);
      if (k > 0)
        C[e * N + k + 1] = std::conj(C[e * N + k]);
    }
  }
  QVector<double> D = {0.1, 0.02, 0.0, 0.02, 0.1, 0.03, 0.0, 0.03, 0.05};
  double peak = 0.0;
  for (int i = 0; i <= 4000; ++i)
    peak = std::max(peak, sigmaMax(truePoles, C, D, P, N, 10.0 * g * i / 4000));
  // The response is linear in C and D together, so one common factor turns the sampled peak into
  // 1.08. Scaling only one of them would change the shape of the response.
  for (cd& c : C) c *= 1.08 / peak;
  for (double& d : D) d *= 1.08 / peak;

  QVector<double> freq;
  ComplexVector f;
  for (int l = 0; l < Ns; ++l) {
    freq.append(0.01e9 + l * 5e9 / Ns);
    const cd s(0.0, kTwoPi * freq[l]);
    for (int e = 0; e < Nc; ++e) {
      cd v = D[e];
      for (int k = 0; k < N; ++k) v += C[e * N + k] / (s - truePoles[k]);
      f.append(v);
    }
  }
  ComplexVector fitted(Nc * Ns), extra, poles, residues;
  QVector<double> fittedFreq(Ns), Dfit;
  double rms = -1.0;
  MessageLog log;
  Core::Utilities::enforceResiduePassivity(Ns, f, Nc, freq, N, fitted, fittedFreq, extra, {}, 0,
                                           rms, true, 30, poles, residues, Dfit, true, true);
  ASSERT_GE(log.lines.size(), 4);  // D passive, at least two C steps, success
  EXPECT_TRUE(log.lines[2].startsWith("Enforcing residues C; #1 iteration"));
  EXPECT_TRUE(log.lines.last().startsWith("Enforcing finished successfully; #"));
  double worst = 0.0;
  // Looks up to 20 GHz in steps of 1 MHz, four times as far as the fitted data reach, because
  // passivity has to hold outside the band as well.
  for (int i = 0; i <= 20000; ++i)
    worst = std::max(worst, sigmaMax(poles, residues, Dfit, P, N, 20.0 * g * i / 20000));
  EXPECT_LE(worst, 1.0);
  EXPECT_LT(rms, 0.02);
  for (int r = 0; r < P; ++r)
    for (int c = r + 1; c < P; ++c)
      for (int k = 0; k < N; ++k)
        EXPECT_EQ(residues[(r * P + c) * N + k], residues[(c * P + r) * N + k]);
}

TEST(RationalFit, NonPassiveConstantTermIsEnforcedFirst) {
  Resonator model;
  // The response tends to D at high frequency, where the residues have no influence. A singular
  // value of 1.2 there can only be cured by changing D, which is why that step must come before
  // the residue steps.
  model.kPlus = 0.2;
  model.kMinus = 0.1;
  model.D = {0.7, 0.5, 0.5, 0.7};  // largest singular value 1.2
  const FitResult r = fitResonator(model, 10, {});
  ASSERT_GE(r.messages.size(), 3);
  EXPECT_EQ(r.messages[0], "Enforcing residues D; #0 iteration out of max 10; max violation=1.2.");
  EXPECT_TRUE(r.messages[1].startsWith("D matrix is passive; max violation=0.99"))
      << r.messages[1].toStdString();
  // The residue steps that follow may end on a violation within a thousandth.
  for (int i = 2; i < r.messages.size(); ++i)
    EXPECT_TRUE(r.messages[i].startsWith("Enforcing residues C; #") ||
                r.messages[i].startsWith("Enforcing finished successfully; #"))
        << r.messages[i].toStdString();
  ComplexVector Dc(r.D.begin(), r.D.end());
  EXPECT_LE(Core::Utilities::largestSingularValue(2, Dc), 1.0);
  EXPECT_EQ(r.D[1], r.D[2]);
}

TEST(PassivityViolation, ViolationUpToInfinity) {
  // S(s) = 1.1 − 0.5·a/(s + a): |S| rises from 0.6 at DC to 1.1 and crosses 1
  // once, at ω1 = a·sqrt(0.64/0.21).
  const double a = kTwoPi * 1e9;
  // With x = ω/a, |S|² = (0.36 + 1.21x²)/(1 + x²). Setting this to 1 gives x² = 0.64/0.21, so the
  // crossing is at about 1.746·a.
  const ComplexVector poles = {cd(-a, 0.0)};
  const ComplexVector C = {cd(-0.5 * a, 0.0)};
  const QVector<double> D = {1.1};
  Core::Utilities::FrequencyBandList bands;
  ASSERT_EQ(Core::Utilities::findViolationBands(1, 1, poles, C, D, bands), 1);
  EXPECT_NEAR(bands[0].first / (a * std::sqrt(0.64 / 0.21)), 1.0, 1e-12);
  // A band without an upper crossing is closed with this fixed value instead of an infinity, so
  // the end stays an ordinary number.
  EXPECT_EQ(bands[0].second, 1e16);

  QVector<double> extrema;
  double maxValue = 0.0, maxOmega = 0.0;
  Core::Utilities::findViolationExtrema(1, 1, 1, bands, poles, C, D, extrema, maxValue, maxOmega);
  ASSERT_EQ(extrema.size(), 1);
  EXPECT_NEAR(maxOmega / (kTwoPi * 1e16), 1.0, 1e-12);
  // |S| only approaches 1.1 and never attains it. The largest value is therefore found at the far
  // end of the search, where the difference is below the tolerance.
  EXPECT_NEAR(maxValue, 1.1, 1e-6);
}
