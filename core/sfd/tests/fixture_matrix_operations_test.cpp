// The fixture matrix operations against closed forms: square roots of known
// matrices and along a wrapping phase, the renormalised matched thru, and the
// S21 corrections on an exact 2x-thru of two identical halves.
#include "core/sfd/fixture_matrix_operations.h"

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/cascading.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

TEST(FixtureSquareRoot, ScalarRootsFollowTheReference) {
  struct Case {
    const char* name;
    Complex lambda;
    bool first;
    Complex reference;
    Complex expected;
  };
  const Case cases[] = {
      {"first point, 4", 4.0, true, 0.0, 2.0},
      {"first point, -4", -4.0, true, 0.0, Complex(0.0, 2.0)},
      {"reference 1.9", 4.0, false, 1.9, 2.0},
      {"reference -1.5", 4.0, false, -1.5, -2.0},
      {"equal distance", 4.0, false, 0.0, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Complex out;
    Core::complexMatrixSquareRoot(1, &c.lambda, &c.reference, &out, c.first);
    EXPECT_NEAR(std::abs(out - c.expected), 0.0, 1e-15);
  }
}

TEST(FixtureSquareRoot, MatrixRootSquaresBackAndTakesTheNearestSigns) {
  // A = V diag(4, 9) V^-1, whose roots are V diag(+-2, +-3) V^-1.
  const Complex v[4] = {1.0, Complex(0.5, 0.25), Complex(-0.3, 0.1), 1.0};
  Complex v_inv[4];
  ASSERT_TRUE(pelzoMatrixInverseComplex(2, v, v_inv));
  auto compose = [&](Complex d0, Complex d1, Complex* out) {
    const Complex scaled[4] = {v[0] * d0, v[1] * d1, v[2] * d0, v[3] * d1};
    complexMatrixMultiply(2, 2, 2, scaled, v_inv, out);
  };
  Complex a[4], near[4], root[4], square[4];
  compose(4.0, 9.0, a);
  compose(-2.1, 2.9, near);  // nearest to signs (-, +)
  Core::complexMatrixSquareRoot(2, a, near, root, false);
  complexMatrixMultiply(2, 2, 2, root, root, square);
  Complex expected[4];
  compose(-2.0, 3.0, expected);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(std::abs(square[k] - a[k]), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(root[k] - expected[k]), 0.0, 1e-12);
  }
  // The zero reference is equally far from +-C: the first in counting order, all negative.
  const Complex zero[4] = {};
  Core::complexMatrixSquareRoot(2, a, zero, root, false);
  compose(-2.0, -3.0, expected);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::abs(root[k] - expected[k]), 0.0, 1e-12);

  // A repeated eigenvalue (4 I) takes the eigenvector route: the first point gives -2 I.
  const Complex four[4] = {4.0, 0.0, 0.0, 4.0};
  Core::complexMatrixSquareRoot(2, four, zero, root, true);
  const Complex minus_two[4] = {-2.0, 0.0, 0.0, -2.0};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::abs(root[k] - minus_two[k]), 0.0, 1e-12);
}

TEST(FixtureSquareRoot, FollowsAPhaseThatWrapsTwentyTimes) {
  // e^(-j 2 pi f tau) over 1000 points turning 20 times; its root along the sweep is
  // e^(-j pi f tau) at every point, never the other branch.
  const int points = 1000;
  const double tau = 1e-9;
  const double f_top = 20.0 / tau;
  Complex previous = 0.0;
  for (int p = 0; p < points; ++p) {
    const double f = f_top * p / (points - 1);
    const Complex a = std::polar(1.0, -2.0 * kPi * f * tau);
    Complex root;
    Core::complexMatrixSquareRoot(1, &a, &previous, &root, p == 0);
    ASSERT_NEAR(std::abs(root - std::polar(1.0, -kPi * f * tau)), 0.0, 1e-12) << "point " << p;
    previous = root;
  }
}

PelzoParameterMatrix twoPort(const std::function<Complex(int, int, double)>& value) {
  return orim_test::makeMatrix(2, orim_test::linearFreqs(1e8, 1e8, 50), value);
}

TEST(FixtureRenormalization, MatchedThruAndEqualImpedances) {
  const double a = 50.0;
  const double b = 45.0;
  PelzoParameterMatrix thru = twoPort([](int r, int c, double) { return r == c ? 0.0 : 1.0; });
  const QStringList messages =
      orim_test::collectMessages([&] { Core::renormalizeFixtureImpedance(thru, a, b); });
  EXPECT_EQ(messages, QStringList({"Renormalizing impedance from 50 Ω to 45 Ω."}));
  const double gamma = (b - a) / (b + a);
  const double transmission = 2.0 * std::sqrt(a * b) / (a + b);
  for (pelzo_uint64 p = 0; p < thru.getNumFreqs(); ++p) {
    EXPECT_NEAR(std::abs(thru.getComplex(0, 0, p) - gamma), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(thru.getComplex(1, 1, p) + gamma), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(thru.getComplex(0, 1, p) - transmission), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(thru.getComplex(1, 0, p) - transmission), 0.0, 1e-14);
  }

  // From = to: reflections stay, transmissions take the geometric mean, each its own phase.
  auto value = [](int r, int c, double f) -> Complex {
    const double phase = -f * 1e-10;
    if (r == c)
      return std::polar(0.1 + 0.1 * r, phase);
    return std::polar(r == 0 ? 0.64 : 0.81, phase * (r + 1));
  };
  PelzoParameterMatrix unequal = twoPort(value);
  Core::renormalizeFixtureImpedance(unequal, 50.0, 50.0);
  for (pelzo_uint64 p = 0; p < unequal.getNumFreqs(); ++p) {
    const double f = unequal.getFreq(p, 0);
    EXPECT_NEAR(std::abs(unequal.getComplex(0, 0, p) - value(0, 0, f)), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(unequal.getComplex(1, 1, p) - value(1, 1, f)), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(unequal.getComplex(0, 1, p) - 0.72 * value(0, 1, f) / 0.64), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(unequal.getComplex(1, 0, p) - 0.72 * value(1, 0, f) / 0.81), 0.0, 1e-14);
  }

  // A port that matches the new impedance's reflection exactly (1 - g S22 = 0) is refused,
  // and the matrix is left as it was.
  PelzoParameterMatrix singular =
      twoPort([](int r, int c, double) { return r == c ? Complex(r == 1 ? -19.0 : 0.1) : 0.5; });
  const PelzoParameterMatrix before = singular;
  try {
    Core::renormalizeFixtureImpedance(singular, 50.0, 45.0);  // g = -1/19
    ADD_FAILURE() << "not refused";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Cannot calculate inverse complex matrix.");
  }
  EXPECT_EQ(singular.getReValues(), before.getReValues());

  // A zero transmission has no phase: both become 0.
  PelzoParameterMatrix open = twoPort([](int r, int c, double) { return r == c ? 0.5 : 0.0; });
  Core::renormalizeFixtureImpedance(open, 50.0, 45.0);
  for (pelzo_uint64 p = 0; p < open.getNumFreqs(); ++p) {
    EXPECT_EQ(open.getComplex(0, 1, p), Complex(0.0));
    EXPECT_EQ(open.getComplex(1, 0, p), Complex(0.0));
    EXPECT_TRUE(std::isfinite(open.getRe(1, 1, p)));
  }
}

TEST(FixtureRenormalization, WholeNetworksMoveToAnotherReference) {
  // A 55 ohm lossy line and an uncoupled pair of two lines, made at 50 ohm and
  // moved to another reference, equal the closed forms made at that reference.
  const std::vector<double> freqs = orim_test::linearFreqs(1e8, 1e8, 100);
  auto line = [&](double z, double reference) {
    orim_test::LineSpec spec;
    spec.impedance = z;
    spec.reference = reference;
    spec.delay_s = 150e-12;
    spec.loss_sqrt = 1e-6;
    PelzoParameterMatrix m = orim_test::makeLine(spec, freqs);
    m.setRefImpedance(ImpedanceValue(reference, Ohm));
    return m;
  };
  auto pair = [&](double reference) {
    PelzoParameterMatrix m =
        orim_test::uncoupledPair(line(55.0, reference), line(40.0, reference), false);
    m.setRefImpedance(ImpedanceValue(reference, Ohm));
    return m;
  };
  for (const double reference : {25.0, 75.0, 100.0}) {
    for (const bool four : {false, true}) {
      PelzoParameterMatrix moved = four ? pair(50.0) : line(55.0, 50.0);
      const PelzoParameterMatrix expected = four ? pair(reference) : line(55.0, reference);
      Core::renormalizeReference(moved, reference);
      EXPECT_EQ(moved.getRefImpedanceOhms(), reference);
      double worst = 0.0;
      for (pelzo_uint64 p = 0; p < moved.getNumFreqs(); ++p)
        for (int r = 0; r < moved.getNumPorts(); ++r)
          for (int c = 0; c < moved.getNumPorts(); ++c)
            worst =
                std::max(worst, std::abs(moved.getComplex(r, c, p) - expected.getComplex(r, c, p)));
      EXPECT_LT(worst, 1e-12) << reference << (four ? " pair" : " line");
    }
  }
}

TEST(FixtureS21Correction, ClampsTheHalvesReflectionsByTheThrusTransmission) {
  struct Case {
    const char* name;
    double t;
    double entering;  // magnitude with which an S22 of 0.8 enters
  };
  const Case cases[] = {{"|t| = 0.1 clamps to 0.6", 0.1, 0.6}, {"|t| = 0.2 keeps it", 0.2, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Complex q = std::polar(0.8, 0.7);
    const PelzoParameterMatrix thru =
        twoPort([&](int r, int col, double) { return r == col ? Complex(0.0) : Complex(c.t); });
    PelzoParameterMatrix left = twoPort([&](int r, int col, double) {
      return r == col ? (r == 1 ? q : Complex(0.3)) : Complex(0.5);
    });
    PelzoParameterMatrix right = left;
    Core::correctFixtureS21(thru, left, right);
    const Complex q_in = q * (c.entering / 0.8);
    const Complex expected = std::sqrt(c.t * (1.0 - q_in * q_in));
    for (pelzo_uint64 p = 0; p < thru.getNumFreqs(); ++p) {
      for (const PelzoParameterMatrix* half : {&left, &right}) {
        EXPECT_NEAR(std::abs(half->getComplex(1, 0, p) - expected), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(half->getComplex(0, 1, p) - expected), 0.0, 1e-14);
        EXPECT_EQ(half->getComplex(1, 1, p), q);
        EXPECT_EQ(half->getComplex(0, 0, p), Complex(0.3));
      }
    }
  }
}

TEST(FixtureS21Correction, ExactTwoXThruGivesTheHalfBack) {
  // A lossy mismatched half whose S21 starts real and positive.
  auto half_value = [](int r, int c, double f) -> Complex {
    const Complex delay = std::polar(1.0, -2.0 * kPi * f * 150e-12);
    if (r != c)
      return 0.9 * delay * std::exp(-f * 1e-11);
    return r == 0 ? Complex(0.05, 0.01) : 0.1 * delay;
  };
  const PelzoParameterMatrix half = twoPort(half_value);
  PelzoParameterMatrix reversed = half;
  reversed.reorderPorts({2, 1});
  std::unique_ptr<PelzoParameterMatrix, PelzoParameterMatrixDeleter> thru(
      pelzoCascadeTwoParameterMatrices(&half, &reversed));
  ASSERT_TRUE(thru);

  PelzoParameterMatrix left = half;
  PelzoParameterMatrix right = half;
  left.setReIm(std::vector<double>(4 * 50, 0.0), std::vector<double>(4 * 50, 0.0));
  for (pelzo_uint64 p = 0; p < 50; ++p) left.setDataFirst(0, 0, p, half.getRe(0, 0, p));
  for (pelzo_uint64 p = 0; p < 50; ++p) left.setDataSecond(0, 0, p, half.getIm(0, 0, p));
  right = left;
  Core::correctFixtureS21AndS22(*thru, left, right);
  for (pelzo_uint64 p = 0; p < 50; ++p) {
    for (const PelzoParameterMatrix* result : {&left, &right}) {
      EXPECT_NEAR(std::abs(result->getComplex(1, 1, p) - half.getComplex(1, 1, p)), 0.0, 1e-12);
      EXPECT_NEAR(std::abs(result->getComplex(1, 0, p) - half.getComplex(1, 0, p)), 0.0, 1e-12);
      EXPECT_NEAR(std::abs(result->getComplex(0, 1, p) - half.getComplex(0, 1, p)), 0.0, 1e-12);
    }
  }

  // With the exact S22 (below the clamp) the plain correction gives S21 back too.
  PelzoParameterMatrix left2 = half;
  PelzoParameterMatrix right2 = half;
  Core::correctFixtureS21(*thru, left2, right2);
  for (pelzo_uint64 p = 0; p < 50; ++p)
    EXPECT_NEAR(std::abs(left2.getComplex(1, 0, p) - half.getComplex(1, 0, p)), 0.0, 1e-12);
}

// Points of the matrix's own grid take its values as they stand (what a resampling between the
// same points gives, to rounding); the other points are resampled, bit for bit as a resampling
// onto the whole grid gives them.
TEST(FixtureResampling, OwnPointsAsTheyStandOthersInterpolated) {
  orim_test::LineSpec spec;
  spec.impedance = 55.0;
  spec.delay_s = 150e-12;
  spec.loss_sqrt = 1e-6;
  struct Case {
    const char* name;
    double first_hz;  // of the line's own points, 1e8 apart, up to 20 GHz
    std::vector<double> grid;
    std::vector<bool> own;  // per grid point
  };
  std::vector<Case> cases(3);
  cases[0] = {"every third point from 0 Hz", 0.0, {}, {}};
  for (int k = 0; k <= 200; k += 3) cases[0].grid.push_back(k * 1e8);
  cases[0].own.assign(cases[0].grid.size(), true);
  cases[1] = {"halfway between the points", 0.0, {}, {}};
  for (int k = 0; k < 200; ++k) cases[1].grid.push_back((k + 0.5) * 1e8);
  cases[1].own.assign(cases[1].grid.size(), false);
  cases[2] = {"0 Hz before the first point", 1e8, {}, {}};
  for (int k = 0; k <= 200; ++k) cases[2].grid.push_back(k * 1e8);
  cases[2].own.assign(cases[2].grid.size(), true);
  cases[2].own[0] = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int points = c.first_hz == 0.0 ? 201 : 200;
    const PelzoParameterMatrix line =
        orim_test::makeLine(spec, orim_test::linearFreqs(c.first_hz, 1e8, points));
    const std::vector<double> own = line.getFreqValues(0);
    PelzoParameterMatrix taken = line;
    Core::resampleFixtureOnto(taken, c.grid);
    PelzoParameterMatrix interpolated = line;
    interpolated.interpolate(c.grid);
    ASSERT_EQ(taken.getFreqValues(0), c.grid);
    for (size_t k = 0; k < c.grid.size(); ++k) {
      const size_t at =
          static_cast<size_t>(std::find(own.begin(), own.end(), c.grid[k]) - own.begin());
      for (int e = 0; e < 4; ++e) {
        const Complex value = taken.getComplex(e / 2, e % 2, k);
        const Complex resampled = interpolated.getComplex(e / 2, e % 2, k);
        if (!c.own[k]) {
          EXPECT_EQ(value, resampled);
        } else {
          // Real at 0 Hz, as after any resampling.
          EXPECT_EQ(value, c.grid[k] == 0.0 ? Complex(line.getRe(e / 2, e % 2, at), 0.0)
                                            : line.getComplex(e / 2, e % 2, at));
          EXPECT_NEAR(std::abs(value - resampled), 0.0, 1e-14);
        }
      }
    }
  }
}

TEST(FixtureTimeResponse, FlatSpectrumIntegratesToAStep) {
  const int n_freq = 65;
  const int n_time = 2 * n_freq - 2;
  const std::vector<double> freqs = orim_test::linearFreqs(0.0, 1e8, n_freq);
  std::vector<double> time(n_time);
  for (int i = 0; i < n_time; ++i) time[i] = i * 0.5 / freqs.back();
  const std::vector<Complex> ones(n_freq, 1.0);
  std::vector<Complex> out(n_time);
  Core::calculateFixtureTimeResponse(n_freq, n_time, ones, out, time, freqs);
  const double dt = time[1] - time[0];
  EXPECT_EQ(out[0], Complex(0.0));
  for (int k = 1; k < n_time; ++k) {
    EXPECT_NEAR(out[k].real(), 0.5 * dt * 1e8 * n_time, 1e-12);
    EXPECT_EQ(out[k].imag(), 0.0);
  }
}

}  // namespace
