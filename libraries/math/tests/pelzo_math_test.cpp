/*
 * Tests the numerical routines behind a C-style interface: matrices, polynomial fits, FFTs, step
 * responses, convolution, interpolation and phase unwrapping. Callers own the arrays, and matrices
 * lie by rows except in the eigenvector routine, which takes columns. Most expected values are
 * closed forms or direct sums, so a routine is not judged by its own output. Failures come back as
 * a false result, an error number, or an exception, and PelzoErrorModeScope chooses between
 * returning and throwing for the matrix inverses. FilteredStep carries the shared frequency grid
 * and output buffers of the step-response tests with a rise time.
 */
#include "libraries/math/pelzo_math.h"

#include "libraries/math/complex_fft.h"

#include "libraries/support/errors.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

using orim_test::ReportCapture;

// A fixed seed makes the values repeatable; different seeds give the two operands of a test
// independent contents.
std::vector<pelzo_complex> randomComplex(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<pelzo_complex> values(count);
  for (pelzo_complex& v : values) v = {u(rng), u(rng)};
  return values;
}

// The filtered step response of a spectrum on 0..400 GHz in 50 MHz steps: far
// above 1/T for the rise time T = 30 ps.
struct FilteredStep {
  static constexpr std::uint64_t count = 8001;
  // A real signal of even length n has n/2 + 1 independent bins, so 8001 bins belong to 16000
  // samples. With the top frequency at 400 GHz the samples are 1.25 ps apart and the window spans
  // 20 ns.
  static constexpr std::uint64_t n = 2 * (count - 1);
  static constexpr double rise = 30e-12;
  std::vector<double> f = std::vector<double>(count);
  std::vector<double> t = std::vector<double>(n);
  std::vector<pelzo_complex> r = std::vector<pelzo_complex>(n);
  int err = 0;

  FilteredStep() {
    for (std::uint64_t i = 0; i < count; ++i) f[i] = 5e7 * double(i);
  }
  // Overwrites t, r and err on each call, so results must be read before the next run. The delay
  // is 0 and the reference impedance 50 ohm; impedance selects whether r holds reflection or ohms.
  bool run(const std::vector<pelzo_complex>& spectrum, bool impedance) {
    return pelzoCalculateStepTdr(count, spectrum.data(), f.data(), t.data(), r.data(), rise, 0.0,
                                 50.0, impedance, &err, true);
  }
  // The first sample from 1 on that reaches half the step; n if none does.
  std::uint64_t firstAtHalf() const {
    // Starting at 1 guarantees that crossingBefore has a sample i - 1 to read. A return of n is
    // not a valid index, so callers assert i < n first.
    std::uint64_t i = 1;
    while (i < n && r[i].real() < 0.5) ++i;
    return i;
  }
  // Linear interpolation of the half crossing between samples i-1 and i.
  double crossingBefore(std::uint64_t i) const {
    const double v0 = r[i - 1].real(), v1 = r[i].real();
    // For an i above 1 found by firstAtHalf, v0 < 0.5 <= v1, so the divisor is positive. With v0 =
    // 0.4 and v1 = 0.6 the crossing lies halfway between the two times.
    return t[i - 1] + (0.5 - v0) / (v1 - v0) * (t[i] - t[i - 1]);
  }
};

}  // namespace

TEST(PelzoMath, RealInverseKnownAndSingular) {
  // The determinant is 4*6 - 7*2 = 10, so the inverse is {6, -7, -2, 4} / 10.
  const double a[] = {4, 7, 2, 6};
  double inv[4];
  ASSERT_TRUE(pelzoMatrixInverse(2, a, inv));
  const double expected[] = {0.6, -0.7, -0.2, 0.4};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(inv[i], expected[i], 1e-15);

  const double singular[] = {1, 2, 2, 4};
  // The nines are a marker: a failed inverse must leave the output array as it was.
  double out[4] = {9, 9, 9, 9};
  {
    ReportCapture capture;
    // With the mode off a failure returns false, with it on it throws. The mode holds for the
    // enclosing block, which is why each half of this check has its own braces.
    PelzoErrorModeScope mode(false);
    EXPECT_FALSE(pelzoMatrixInverse(2, singular, out));
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0], "pelzoMatrixInverse: Cannot calculate inverse matrix.");
    EXPECT_EQ(out[0], 9.0);  // untouched on failure
  }
  {
    ReportCapture capture;
    PelzoErrorModeScope mode(true);
    try {
      pelzoMatrixInverse(2, singular, out);
      FAIL();
    } catch (const ERuntimeError& e) {
      // The exception keeps the bare text and the function name apart, while the report above
      // joins them with a colon.
      EXPECT_STREQ(e.what(), "Cannot calculate inverse matrix.");
      EXPECT_EQ(e.function(), "pelzoMatrixInverse");
      EXPECT_EQ(e.file(), "libraries/math/pelzo_math");
    }
    // Throwing does not replace the report: one is still filed.
    EXPECT_EQ(capture.reports().size(), 1u);
  }
}

TEST(PelzoMath, ComplexInverseAndProducts) {
  const int n = 5;
  const std::vector<pelzo_complex> a = randomComplex(n * n, 3);
  std::vector<pelzo_complex> inv(n * n), product(n * n);
  ASSERT_TRUE(pelzoMatrixInverseComplex(n, a.data(), inv.data()));
  complexMatrixMultiply(n, n, n, a.data(), inv.data(), product.data());
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      EXPECT_NEAR(std::abs(product[r * n + c] - (r == c ? 1.0 : 0.0)), 0.0, 1e-13);

  // A zero matrix has no usable pivot at all. inv is still sized for the 5 x 5 case, larger than
  // the four elements needed here.
  const std::vector<pelzo_complex> zero(4, 0.0);
  PelzoErrorModeScope mode(true);
  ReportCapture capture;
  try {
    pelzoMatrixInverseComplex(2, zero.data(), inv.data());
    FAIL();
  } catch (const ERuntimeError& e) {
    EXPECT_STREQ(e.what(), "Cannot calculate inverse complex matrix.");
  }
}

TEST(PelzoMath, ElementwiseKernels) {
  const std::vector<pelzo_complex> a = randomComplex(6, 1);  // 2 x 3
  const std::vector<pelzo_complex> b = randomComplex(6, 2);
  std::vector<pelzo_complex> out(6);
  const pelzo_complex alpha(1, 2), beta(-0.5, 0);
  complexMatrixLinearCombination(2, 3, a.data(), b.data(), alpha, beta, out.data());
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(std::abs(out[i] - (alpha * a[i] + beta * b[i])), 0.0, 1e-15);
  complexMatrixScale(2, 3, a.data(), alpha, out.data());
  std::vector<pelzo_complex> in_place = a;
  complexMatrixScaleInPlace(2, 3, in_place.data(), alpha);
  // The in-place and out-of-place forms must agree to the last bit, hence no tolerance.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], in_place[i]);

  complexMatrixConjugateTranspose(2, 3, a.data(), out.data());
  std::vector<pelzo_complex> self = a;
  // Despite its name this also conjugates, as the check against std::conj shows. It reorders the
  // six elements within the same array, turning 2 x 3 into 3 x 2.
  pelzoMatrixTransposeSelfComplex(2, 3, self.data());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // Element (r, c) moves from r*3 + c to c*2 + r; for example (0, 2) goes from index 2 to
      // index 4.
      EXPECT_EQ(out[c * 2 + r], std::conj(a[r * 3 + c]));
      EXPECT_EQ(self[c * 2 + r], std::conj(a[r * 3 + c]));
    }

  // 2x3 times 3x2, real and complex.
  const double ra[] = {1, 2, 3, 4, 5, 6};
  const double rb[] = {1, 0, 0, 1, 2, -1};
  double rc[4];
  realMatrixMultiply(2, 3, 2, ra, rb, rc);
  EXPECT_EQ(std::vector<double>(rc, rc + 4), (std::vector<double>{7, -1, 16, -1}));
  std::vector<pelzo_complex> cc(4);
  // The six values of b, taken as 2 x 3 above, are read here as 3 x 2.
  complexMatrixMultiply(2, 3, 2, a.data(), b.data(), cc.data());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      pelzo_complex sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += a[r * 3 + k] * b[k * 2 + c];
      EXPECT_NEAR(std::abs(cc[r * 2 + c] - sum), 0.0, 1e-15);
    }

  const pelzo_complex m[] = {{3, 4}, {0, 0}, {0, 1}, {1, 0}};
  // The squared magnitudes are 25, 0, 1 and 1, which add up to 27.
  EXPECT_NEAR(complexMatrixFrobeniusNorm(2, m), std::sqrt(27.0), 1e-15);

  // The arguments cover both sides of the imaginary axis and the real interval between -1 and 1,
  // where the result is purely imaginary.
  for (pelzo_complex z : {pelzo_complex(2, 0), pelzo_complex(0.5, 0), pelzo_complex(-3, 1),
                          pelzo_complex(0.2, -4), pelzo_complex(-0.5, 0)}) {
    pelzo_complex w;
    complexArcCosh(z, &w);
    // cosh is even, so w and -w both reproduce z; the non-negative real part narrows the choice
    // that the round trip below leaves open.
    EXPECT_GE(w.real(), 0.0);
    EXPECT_NEAR(std::abs(std::cosh(w) - z), 0.0, 1e-13) << z;
  }
}

TEST(PelzoMath, EigenVectorsSatisfyTheEigenEquation) {
  const int n = 4;
  // The routine takes its matrix through a writable pointer, so the equation is checked against
  // this separate copy.
  const std::vector<pelzo_complex> original = randomComplex(n * n, 11);  // column-major
  std::vector<pelzo_complex> a = original, vl(n * n), w(n), vr(n * n);
  // A start value other than 0 proves that the call writes the status itself.
  int info = 7;
  ASSERT_TRUE(pelzoEigenVectorsComplex(n, a.data(), vl.data(), w.data(), vr.data(), &info));
  EXPECT_EQ(info, 0);
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i) {
      pelzo_complex av = 0.0;
      for (int j = 0; j < n; ++j) av += original[i + n * j] * vr[j + n * k];
      EXPECT_NEAR(std::abs(av - w[k] * vr[i + n * k]), 0.0, 1e-12);
    }
}

TEST(PelzoMath, PolynomialFitting) {
  const double x[] = {0, 1, 2, 3, 4};
  double y[5];
  for (int j = 0; j < 5; ++j) y[j] = 1.0 + 2.0 * x[j] + 3.0 * x[j] * x[j];
  // Holds the exponents of the fitted terms; c[j] is the coefficient of x to the power p[j].
  const double p[] = {0, 1, 2};
  double c[3];
  int info = 9;
  ASSERT_TRUE(pelzoPolynomialFitting(5, x, y, 3, p, c, &info));
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(c[0], 1.0, 1e-12);
  EXPECT_NEAR(c[1], 2.0, 1e-12);
  EXPECT_NEAR(c[2], 3.0, 1e-12);

  ReportCapture capture;
  PelzoErrorModeScope mode(false);
  // Two points cannot determine three coefficients, so the fit is refused with status -2 and one
  // report.
  EXPECT_FALSE(pelzoPolynomialFitting(2, x, y, 3, p, c, &info));
  EXPECT_EQ(info, -2);
  ASSERT_EQ(capture.reports().size(), 1u);
  EXPECT_EQ(capture.reports()[0], "pelzoPolynomialFitting: Cannot perform polynomial fitting.");
}

TEST(PelzoMath, RealFftRoundTrips) {
  for (std::uint64_t count : {5u, 501u}) {  // 8 and 1000 samples
    // The caller passes the number of bins, and the sample count follows from it: 5 bins mean 8
    // samples, 501 mean 1000.
    const std::uint64_t n = 2 * (count - 1);
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<pelzo_complex> samples(n);
    // A constant 0.25 rather than 0 makes the test fail if the imaginary part leaks into the
    // transform.
    for (pelzo_complex& s : samples) s = {u(rng), 0.25};  // imaginary parts are ignored
    std::vector<pelzo_complex> spectrum(count), back(n);
    int err = 5;
    // The sign argument picks the direction: -1 takes samples to spectrum, +1 takes spectrum to
    // samples.
    pelzoFftWrapper(count, samples.data(), spectrum.data(), -1.0, &err);
    EXPECT_EQ(err, 0);
    // Against the defining sum at a few bins.
    for (std::uint64_t k : {std::uint64_t(0), std::uint64_t(1), count - 1}) {
      pelzo_complex sum = 0.0;
      for (std::uint64_t i = 0; i < n; ++i)
        sum += samples[i].real() * std::polar(1.0, -2.0 * kPi * double(k * i) / double(n));
      EXPECT_NEAR(std::abs(spectrum[k] - sum), 0.0, 1e-10 * double(n));
    }
    pelzoFftWrapper(count, spectrum.data(), back.data(), 1.0, &err);
    EXPECT_EQ(err, 0);
    for (std::uint64_t i = 0; i < n; ++i) {
      // The samples return at their original size, so the inverse includes the division by n.
      EXPECT_NEAR(back[i].real(), samples[i].real(), 1e-14) << n << " " << i;
      EXPECT_EQ(back[i].imag(), 0.0);
    }

    std::vector<double> real(n), again(n);
    for (std::uint64_t i = 0; i < n; ++i) real[i] = samples[i].real();
    std::vector<pelzo_complex> half(n / 2 + 1);
    ASSERT_TRUE(pelzoUseMklFft(real.data(), half.data(), n, &err));
    ASSERT_TRUE(pelzoUseMklIfft(half.data(), again.data(), n));
    for (std::uint64_t i = 0; i < n; ++i) EXPECT_NEAR(again[i], real[i], 1e-14);
  }
  int err = 0;
  double in[1] = {1.0};
  pelzo_complex out[1];
  EXPECT_FALSE(pelzoUseMklFft(in, out, 0, &err));
  EXPECT_EQ(err, -1);
}

TEST(PelzoMath, FftIsSafeInsideParallelLoops) {
  const int jobs = 64;
  // Each iteration writes only its own element, so no lock is needed. A vector<bool> would pack
  // neighbours into one word and make those writes race.
  std::vector<int> failures(jobs, 0);
#pragma omp parallel for schedule(static)
  for (int j = 0; j < jobs; ++j) {
    // The lengths run over the even numbers from 16 to 28, so many jobs ask for the same length at
    // once.
    const std::uint64_t n = 16 + 2 * (j % 7);  // several lengths, planned concurrently
    std::vector<double> x(n), y(n);
    for (std::uint64_t i = 0; i < n; ++i) x[i] = std::sin(0.3 * double(i) + j);
    std::vector<pelzo_complex> spectrum(n / 2 + 1);
    int err = 0;
    if (!pelzoUseMklFft(x.data(), spectrum.data(), n, &err) ||
        !pelzoUseMklIfft(spectrum.data(), y.data(), n))
      failures[j] = 1;
    for (std::uint64_t i = 0; i < n; ++i)
      if (std::fabs(x[i] - y[i]) > 1e-13)
        failures[j] = 1;
    // Complex plans share FFTW's one global planner with the real ones.
    const std::uint64_t m = 1000 + std::uint64_t(j);
    std::vector<pelzo_complex> z(m), back(m);
    for (std::uint64_t i = 0; i < m; ++i) z[i] = {std::cos(0.1 * double(i)), double(j)};
    // The second transform runs in place, with back as both input and output. Neither direction
    // scales, which is why the comparison below divides by m.
    if (!complexFft(m, z.data(), back.data(), -1) || !complexFft(m, back.data(), back.data(), +1))
      failures[j] = 1;
    for (std::uint64_t i = 0; i < m; ++i)
      if (std::abs(back[i] / double(m) - z[i]) > 1e-12)
        failures[j] = 1;
  }
  // Results are asserted after the parallel loop, where the job number can be named and a single
  // thread reports.
  for (int j = 0; j < jobs; ++j) EXPECT_EQ(failures[j], 0) << j;
}

TEST(PelzoMath, StepTdrOfAThruWithoutFilter) {
  const std::uint64_t count = 101;
  std::vector<double> f(count);
  // The grid reaches 10 GHz in 100 MHz steps, which gives 200 samples 50 ps apart.
  for (std::uint64_t i = 0; i < count; ++i) f[i] = 1e8 * double(i);
  const std::vector<pelzo_complex> ones(count, 1.0);
  const std::uint64_t n = 2 * (count - 1);
  std::vector<double> t(n);
  std::vector<pelzo_complex> r(n);
  int err = 3;
  ASSERT_TRUE(pelzoCalculateStepTdr(count, ones.data(), f.data(), t.data(), r.data(), 0.0, 0.0,
                                    50.0, false, &err, false));
  EXPECT_EQ(err, 0);
  // The sample spacing is 1 / (2 * top frequency) = 5e-11 s.
  EXPECT_NEAR(t[1], 0.5 / f[count - 1], 1e-25);
  for (std::uint64_t i = 0; i < n; ++i) EXPECT_NEAR(r[i].real(), 0.0, 1e-12) << i;
  // Only the last argument differs from the call above, yet it changes the response from 0
  // throughout to a step of 0.5 after the first sample.
  ASSERT_TRUE(pelzoCalculateStepTdr(count, ones.data(), f.data(), t.data(), r.data(), 0.0, 0.0,
                                    50.0, false, &err, true));
  EXPECT_EQ(r[0].real(), 0.0);
  for (std::uint64_t i = 1; i < n; ++i) EXPECT_NEAR(r[i].real(), 0.5, 1e-12) << i;

  // No reflection at all is the reference impedance, the first sample included.
  const std::vector<pelzo_complex> zeros(count, 0.0);
  ASSERT_TRUE(pelzoCalculateStepTdr(count, zeros.data(), f.data(), t.data(), r.data(), 0.0, 0.0,
                                    75.0, true, &err, true));
  for (std::uint64_t i = 0; i < n; ++i) EXPECT_EQ(r[i].real(), 75.0);

  // Rise time 0 with a delay is an ideal delayed step, never 0/0.
  ASSERT_TRUE(pelzoCalculateStepTdr(count, ones.data(), f.data(), t.data(), r.data(), 0.0, 1e-9,
                                    50.0, false, &err, true));
  for (std::uint64_t i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(r[i].real())) << i;

  PelzoErrorModeScope mode(false);
  // Two frequency points are too few. The mode is switched off just before, so the refusal arrives
  // as a return value and err = -1.
  EXPECT_FALSE(pelzoCalculateStepTdr(2, ones.data(), f.data(), t.data(), r.data(), 0.0, 0.0, 50.0,
                                     false, &err, true));
  EXPECT_EQ(err, -1);
}

TEST(PelzoMath, StepTdrWithRiseTimeCrossesHalfAtTheEdgeCentre) {
  FilteredStep step;
  const std::vector<pelzo_complex> ones(step.count, 1.0);
  ASSERT_TRUE(step.run(ones, false));
  const std::uint64_t i = step.firstAtHalf();
  ASSERT_LT(i, step.n);
  // The edge centre is at 1.2 * 30 ps = 36 ps. The tolerance of 0.2 ps is finer than the 1.25 ps
  // sample spacing, so the crossing has to be interpolated.
  EXPECT_NEAR(step.crossingBefore(i), 1.2 * step.rise, 0.2e-12);
  // Sample n/4 = 4000 lies at 5 ns, long after the 30 ps edge.
  EXPECT_NEAR(step.r[step.n / 4].real(), 1.0, 1e-3);  // settles at the full step
}

// Closed forms of the filtered step: a load of reflection G settles at G and,
// as an impedance, at Z0 (1 + G) / (1 - G); a line of delay tau crosses half
// its step at 1.2 T + tau, twice as late for twice the line.
TEST(PelzoMath, StepTdrOfLoadsAndDelayLines) {
  FilteredStep step;
  const struct {
    const char* name;
    double gamma, impedance;
  } loads[] = {{"matched", 0.0, 50.0},
               {"short", -1.0, 0.0},
               {"75 ohm", 0.2, 75.0},
               {"25 ohm", -1.0 / 3.0, 25.0},
               {"open", 1.0, 0.0}};
  for (const auto& load : loads) {
    // The same reflection at each frequency describes a purely resistive load. For G = 0.2 the
    // impedance is 50 * 1.2 / 0.8 = 75 ohm.
    const std::vector<pelzo_complex> spectrum(step.count, load.gamma);
    ASSERT_TRUE(step.run(spectrum, false));
    EXPECT_NEAR(step.r[step.n / 4].real(), load.gamma, 1e-3) << load.name;
    // An open end has 1 - G = 0 and so no finite impedance; its table entry is never compared.
    if (load.gamma == 1.0)
      continue;
    ASSERT_TRUE(step.run(spectrum, true));
    EXPECT_NEAR(step.r[step.n / 4].real(), load.impedance, 0.1) << load.name;
  }
  for (const double tau : {0.5e-9, 1e-9}) {
    std::vector<pelzo_complex> line(step.count);
    for (std::uint64_t i = 0; i < step.count; ++i)
      line[i] = std::polar(1.0, -2.0 * M_PI * step.f[i] * tau);
    ASSERT_TRUE(step.run(line, false));
    const std::uint64_t i = step.firstAtHalf();
    // Without this check a response that never reaches half would make crossingBefore read r[n],
    // past the end.
    ASSERT_LT(i, step.n);
    EXPECT_NEAR(step.crossingBefore(i), tau + 1.2 * step.rise, 0.2e-12) << tau;
  }
}

TEST(PelzoMath, GaussianPulseSpectrum) {
  const double f[] = {0.0, 1e9};
  pelzo_complex out[2];
  gaussianPulseSpectrum(2, f, 1e-10, -1e-11, out);
  // At zero frequency the spectrum equals the last parameter itself, sign included.
  EXPECT_NEAR(std::abs(out[0] - pelzo_complex(-1e-11, 0.0)), 0.0, 1e-25);
  const double w = 2 * kPi * 1e9;
  // The parameter 1e-10 enters as a delay, through the phase, and -1e-11 both as the factor in
  // front and, squared to 1e-22, as the width. At 1 GHz the exponent is about -0.002 and the phase
  // about -0.63 rad.
  const pelzo_complex expected =
      -1e-11 * std::exp(-w * w * 1e-22 / 2) * std::polar(1.0, -w * 1e-10);
  EXPECT_NEAR(std::abs(out[1] - expected), 0.0, 1e-25);
}

TEST(PelzoMath, RecursiveConvolutionOfAFirstOrderLowPass) {
  // H(s) = a/(s + a) driven by a unit step: 1 - exp(-a t), exact for a
  // piecewise-linear (here constant) input.
  const double a = 2e9, dt = 1e-11;
  // With the residue equal to a, the gain at zero frequency is a / a = 1, so the response settles
  // at 1.
  const pelzo_complex pole(-a, 0.0), residue(a, 0.0);
  const std::uint64_t n = 200;
  std::vector<double> input(n, 1.0), output(n, 0.0);
  output[0] = 42.0;  // sample 0 is never touched
  pelzoRecursiveConvolutionComplex(&pole, &residue, 1, input.data(), n, dt, 0.0, output.data());
  EXPECT_EQ(output[0], 42.0);
  for (std::uint64_t i = 1; i < n; ++i)
    EXPECT_NEAR(output[i], 1.0 - std::exp(-a * dt * double(i)), 1e-12) << i;

  // A delay of whole steps delays the response of an input that starts at 0.
  input[0] = 0.0;
  std::vector<double> direct(n, 0.0), delayed(n, 0.0);
  pelzoRecursiveConvolutionComplex(&pole, &residue, 1, input.data(), n, dt, 0.0, direct.data());
  // The half step is dropped: 5.5 steps act as 5, and rounding in the product cannot tip the count
  // to 4. Thus delayed[6] equals direct[1].
  pelzoRecursiveConvolutionComplex(&pole, &residue, 1, input.data(), n, dt, 5.5 * dt,
                                   delayed.data());
  for (std::uint64_t i = 0; i <= 5; ++i) EXPECT_EQ(delayed[i], 0.0);
  for (std::uint64_t i = 5; i < n; ++i) EXPECT_NEAR(delayed[i], direct[i - 5], 1e-12) << i;
}

TEST(PelzoMath, InverseDftAtPoints) {
  // X(f) = exp(-j 2 pi f tau) on 0..F: the one-sided real signal at t = tau is
  // 2 * F (every kernel term is 1), at t = 0 a sum we can form directly.
  const std::uint64_t count = 11;
  std::vector<double> f(count);
  std::vector<pelzo_complex> x(count);
  const double tau = 1e-10;
  for (std::uint64_t k = 0; k < count; ++k) {
    f[k] = 1e9 * double(k);
    x[k] = std::polar(1.0, -2 * kPi * f[k] * tau);
  }
  const double times[] = {tau, 0.0};
  pelzo_complex out[2];
  inverseDftAtPoints(f.data(), x.data(), count, times, out, 2, 1);
  // Ten intervals of 1e9 Hz with an integrand of 1 give 1e10, doubled for the negative frequencies
  // that a real signal mirrors.
  EXPECT_NEAR(out[0].real(), 2.0 * 1e10, 1e-3);
  EXPECT_EQ(out[0].imag(), 0.0);
  // The trapezoid rule halves the two end points, and the sum is later multiplied by the 1e9 Hz
  // spacing.
  pelzo_complex sum = (x[0] + x[count - 1]) / 2.0;
  for (std::uint64_t k = 1; k < count - 1; ++k) sum += x[k];
  EXPECT_NEAR(out[1].real(), 2.0 * 1e9 * sum.real(), 1e-3);
  // With -1 as the last argument the result is the plain complex integral: neither doubled nor
  // reduced to its real part.
  inverseDftAtPoints(f.data(), x.data(), count, times, out, 2, -1);
  EXPECT_NEAR(std::abs(out[1] - 1e9 * sum), 0.0, 1e-3);
}

TEST(PelzoMath, IntegrationAndInterpolation) {
  int err = 5;
  const double one_x[] = {1.0}, one_y[] = {2.0};
  // A single point spans no interval: the integral is 0, and err = 1 tells this case from a real
  // zero.
  EXPECT_EQ(integrateTrapezoidUniform(one_x, one_y, 1, &err), 0.0);
  EXPECT_EQ(err, 1);
  const double x[] = {0, 0.5, 1.0, 1.5, 2.0};
  const double y[] = {0, 1, 2, 3, 4};  // y = 2x, integral 4 over [0, 2]
  EXPECT_DOUBLE_EQ(integrateTrapezoidUniform(x, y, 5, &err), 4.0);
  EXPECT_EQ(err, 0);

  const double xs[] = {0.0, 0.1, 0.3, 0.7};
  const double ys[] = {0.1, 0.7, 0.3, 1.9};
  const double at[] = {-1.0, 0.0, 0.05, 0.1, 0.3, 0.5, 0.7, 2.0};
  double out[8];
  interpolateLinearClamped(4, 8, xs, ys, at, out);
  // Outside the table the end values are held, 0.1 below and 1.9 above. At 0.05, midway between
  // abscissas 0 and 0.1, the result is (0.1 + 0.7) / 2 = 0.4.
  const double expected[] = {0.1, 0.1, 0.4, 0.7, 0.3, 1.1, 1.9, 1.9};
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(out[j], expected[j], 1e-15) << j;
  EXPECT_EQ(out[3], 0.7);  // interior sample abscissa: its value exactly
  EXPECT_EQ(out[4], 0.3);
}

TEST(PelzoMath, PhaseUnwrapping) {
  const double in[] = {3.0, -3.0};
  double out[2];
  unwrapPhase(2, in, out);
  EXPECT_EQ(out[0], 3.0);
  // The raw step is -6, beyond -pi; adding one turn gives about 3.283, a step of only 0.283.
  EXPECT_NEAR(out[1], -3.0 + 2 * kPi, 1e-15);

  // Large jumps reduce in one step; infinite and NaN input end the call.
  const double inf = std::numeric_limits<double>::infinity();
  const double wild[] = {0.0, 1e6, inf, 0.0, std::nan(""), 1.0};
  double unwrapped[6];
  unwrapPhase(6, wild, unwrapped);
  EXPECT_LE(std::fabs(unwrapped[1]), kPi);
  // The reduced value may differ from the input only by whole turns, so the remainder of the
  // difference must vanish.
  EXPECT_NEAR(std::remainder(unwrapped[1] - 1e6, 2 * kPi), 0.0, 1e-9);
  EXPECT_TRUE(std::isnan(unwrapped[2]));

  const pelzo_complex z[] = {std::polar(1.0, 0.0), std::polar(1.0, -2.0), std::polar(1.0, -4.0),
                             pelzo_complex(0, 0)};
  double arg[4];
  complexArgumentUnwrapped(4, z, arg);
  EXPECT_NEAR(arg[0], 0.0, 1e-15);
  EXPECT_NEAR(arg[1], -2.0, 1e-15);
  // The principal angle of this point is 2 pi - 4, about 2.283. The apparent rise of 4.283 from -2
  // is read as a fall of 2.
  EXPECT_NEAR(arg[2], -4.0, 1e-15);
  EXPECT_NEAR(arg[3], -4.0, 1e-15);  // zero repeats the previous angle

  // At the negative real axis the principal argument is +pi or -pi by the last bits: a small
  // step over the cut comes back, in either direction; a larger upward step (on a grid too
  // coarse for the delay) is read as it always was.
  const double tiny = 1e-17;
  struct Steps {
    const char* name;
    std::vector<pelzo_complex> z;
    std::vector<double> expected;
  };
  // In degrees, 170 followed by -170 becomes 190, a step of 20. By contrast, 135 followed by -135
  // stays at -135 and is not lifted to 225, so upward and downward steps over the cut are not
  // treated alike.
  const Steps steps[] = {
      {"last bits at the cut",
       {{-1.0, 0.0}, {-1.0, -tiny}, {-1.0, tiny}, {-1.0, -tiny}, {-1.0, -0.0}},
       {kPi, kPi, kPi, kPi, kPi}},
      {"20 degrees up over the cut",
       {std::polar(1.0, kPi * 17 / 18), std::polar(1.0, -kPi * 17 / 18)},
       {kPi * 17 / 18, kPi * 19 / 18}},
      {"20 degrees down over the cut",
       {std::polar(1.0, -kPi * 17 / 18), std::polar(1.0, kPi * 17 / 18)},
       {-kPi * 17 / 18, -kPi * 19 / 18}},
      {"90 degrees up over the cut, as before",
       {std::polar(1.0, kPi * 3 / 4), std::polar(1.0, -kPi * 3 / 4)},
       {kPi * 3 / 4, -kPi * 3 / 4}},
  };
  for (const Steps& c : steps) {
    SCOPED_TRACE(c.name);
    std::vector<double> out(c.z.size());
    complexArgumentUnwrapped(int(c.z.size()), c.z.data(), out.data());
    for (size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], c.expected[k], 1e-15) << k;
  }

  // Delay of a line: phase -2 pi f tau.
  const int n = 50;
  std::vector<pelzo_complex> line(n);
  std::vector<double> f(n);
  const double tau = 3.3e-10;
  for (int k = 0; k < n; ++k) {
    f[k] = 1e8 + 1e8 * k;
    // Each step turns the phase by about 0.21 rad, well under pi, but at 5 GHz the total is about
    // 10.4 rad. The principal angles therefore wrap on the way, and the slope cannot be taken from
    // them directly.
    line[k] = std::polar(0.9, -2 * kPi * f[k] * tau);
  }
  EXPECT_NEAR(pelzoGetLinearDelay(n, line.data(), f.data()), tau, 1e-20);
  // With no points there is no slope to fit, and NaN says so without touching the arrays'
  // contents.
  EXPECT_TRUE(std::isnan(pelzoGetLinearDelay(0, line.data(), f.data())));
}
