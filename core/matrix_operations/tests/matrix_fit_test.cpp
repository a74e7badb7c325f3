// Rational fitting of parameter matrices and the common frequency grid.

#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/matrix_operations/tests/matrix_test_support.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A reciprocal 2-port (or n-port) built from `pairs` damped resonances spread
// over 1..9 GHz plus a constant: an exact rational model of 2*pairs poles.
struct RationalModel {
  // Counts conjugate pairs, so a model has twice as many poles as this: 3 pairs need a fit of at
  // least 6 poles.
  int pairs;
  int ports = 2;
  std::vector<Complex> poles;  // upper half-plane members of each pair

  explicit RationalModel(int pair_count, int port_count = 2)
      : pairs(pair_count), ports(port_count) {
    for (int k = 0; k < pairs; ++k) {
      // Three pairs resonate at 1, 5 and 9 GHz. The max() keeps the divisor at 1 for a single
      // pair, which then sits at 1 GHz instead of dividing zero by zero.
      const double w = 2 * M_PI * (1e9 + 8e9 * k / std::max(1, pairs - 1));
      // The negative real part makes each pole stable; at 5 % of the resonance frequency it leaves
      // peaks wide enough for the 50 MHz sampling used below.
      poles.emplace_back(-0.05 * w, w);
    }
  }
  Complex residue(int r, int c, int k) const {
    // Sorting the indices gives (1, 0) and (0, 1) the same residue. The constant term uses the
    // smaller index for the same reason, and the common-pole tests rely on this symmetry.
    const int a = std::min(r, c), b = std::max(r, c);  // reciprocal
    // Sized against the damping so that peaks stay near one: for element (0, 0) at 1 GHz the
    // residue over 0.05 w is about 0.36 * 2 = 0.72.
    const double scale = 2 * M_PI * 1e8;
    return scale * Complex(0.3 + 0.1 * a - 0.05 * b + 0.01 * k, 0.2 - 0.07 * b + 0.02 * k);
  }
  Complex operator()(int r, int c, double f) const {
    const Complex s(0, 2 * M_PI * f);
    // For two ports the constants are 0.1 and 0.2 on the diagonal and -0.05 beside it, so a fit
    // that dropped the constant term would miss the tolerance.
    Complex h = 0.1 * (1 + std::min(r, c)) * (r == c ? 1.0 : -0.5);
    for (int k = 0; k < pairs; ++k) {
      const Complex res = residue(r, c, k);
      // Adding the conjugate term makes the response at -f the conjugate of that at f, as a real
      // network requires.
      h += res / (s - poles[k]) + std::conj(res) / (s - std::conj(poles[k]));
    }
    return h;
  }
  PelzoParameterMatrix matrix(const std::vector<double>& freqs) const {
    return makeMatrix(ports, freqs, [this](int r, int c, double f) { return (*this)(r, c, f); });
  }
};

TEST(MatrixFit, CommonPolesReproduceARationalMatrixOnANewSweep) {
  const RationalModel model(3);
  PelzoParameterMatrix m = model.matrix(linearFreqs(10e6, 50e6, 201));
  m.convertDataFormat(FormatDbAngle);
  m.setFreq(linearFreqs(0.01, 0.05, 201), 3);  // the same points in gigahertz
  MessageLog log;
  // Old points lie at 10, 60, 110 MHz and so on, the new ones at 25, 75, 125 MHz. No point
  // coincides, so the values have to come from the fitted model and not from stored samples.
  const FrequencySweeper sweep = linearSweep(25, 9975, 50, 2);  // MHz, between the old points
  ParameterMatrixExt::fit(m, 20, true, true, sweep, false, 0);

  // (9975 - 25) / 50 + 1 = 200 points. The matrix is replaced in place, with its grid back in
  // hertz and its values as real and imaginary parts, whatever it held before.
  ASSERT_EQ(m.getNumFreqs(), 200u);
  EXPECT_EQ(m.getFreqUnit(), 0);
  EXPECT_EQ(m.getDataFormat(), FormatReIm);
  EXPECT_DOUBLE_EQ(m.getFreq()[0], 25e6);
  double worst = 0;
  for (size_t p = 0; p < m.getNumFreqs(); ++p)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(m.getComplex(r, c, p) - model(r, c, m.getFreq()[p])));
  EXPECT_LT(worst, 1e-6);

  // Needed before the reads below, which index from the end. They do so because the number of
  // lines between the first one and the closing three is left open.
  ASSERT_GE(log.lines.size(), 4);
  EXPECT_EQ(log.lines.first(), "Starting vector fitting...");
  EXPECT_TRUE(log.lines[log.lines.size() - 3].startsWith("Fitting error = "));
  EXPECT_TRUE(log.lines[log.lines.size() - 3].endsWith(";"));
  EXPECT_EQ(log.lines[log.lines.size() - 2], "Number of points = 200;");
  EXPECT_TRUE(log.lines.last().contains(QRegExp("^Total Time: \\d+ min \\d+ sec\\.$")))
      << log.lines.last().toStdString();
}

// The common-pole fit models the matrix as a reciprocal one: it fits the
// elements above and on the diagonal and gives each element below it the model
// of its mirror. A fit per element keeps every element's own model.
TEST(MatrixFit, CommonPolesGiveTheLowerTriangleTheModelOfItsMirror) {
  const RationalModel model(3);
  const PelzoParameterMatrix m =
      makeMatrix(2, linearFreqs(10e6, 50e6, 201),
                 [&](int r, int c, double f) { return (r > c ? 0.5 : 1.0) * model(r, c, f); });
  for (const bool common : {true, false}) {
    SCOPED_TRACE(common);
    PelzoParameterMatrix fitted = m;
    MessageLog log;
    ParameterMatrixExt::fit(fitted, 20, common, true, linearSweep(25, 9975, 50, 2), false, 0);
    double worst = 0;
    for (size_t p = 0; p < fitted.getNumFreqs(); ++p) {
      const double f = fitted.getFreq()[p];
      // model(1, 0) equals model(0, 1), so the two expectations differ by a factor of two: common
      // poles lose the halving, a fit per element keeps it.
      const Complex s21 = common ? model(0, 1, f) : 0.5 * model(1, 0, f);
      worst = std::max(worst, std::abs(fitted.getComplex(1, 0, p) - s21));
      worst = std::max(worst, std::abs(fitted.getComplex(0, 1, p) - model(0, 1, f)));
    }
    EXPECT_LT(worst, 1e-6);
  }
}

TEST(MatrixFit, PerElementFitReportsEveryElementRowsOuter) {
  const RationalModel model(1, 4);
  PelzoParameterMatrix m = model.matrix(linearFreqs(100e6, 100e6, 41));
  MessageLog log;
  // One pair needs 2 poles, so 4 are ample. The sweep of 0.2 to 4 GHz in steps of 0.2 gives the 20
  // points asserted next.
  ParameterMatrixExt::fit(m, 4, false, true, linearSweep(0.2, 4, 0.2, 3), true, 10);
  ASSERT_EQ(m.getNumFreqs(), 20u);
  QStringList names;
  for (const QString& line : log.lines)
    if (line.startsWith("Fitting error for "))
      names << line.mid(18, 3);
  QStringList expected;
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) expected << QString("S%1%2").arg(r).arg(c);
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(log.lines.last().startsWith("Total Time: "));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(std::abs(m.getComplex(r, c, 7) - model(r, c, 1.6e9)), 0, 1e-6) << r << c;
}

TEST(MatrixFit, ValidationMessages) {
  const PelzoParameterMatrix two_port = RationalModel(1).matrix(linearFreqs(1e7, 1e7, 201));
  Core::FittingOptions options;
  // Works on a copy, so each case starts from the same 201-point matrix and the comparison inside
  // can prove that nothing was changed before the refusal.
  auto fitText = [&](int poles, const FrequencySweeper& sweep) {
    PelzoParameterMatrix m = two_port;
    const std::string text =
        errorText([&] { ParameterMatrixExt::fit(m, poles, true, false, sweep, false, 0); });
    EXPECT_EQ(m, two_port);  // a refused fit leaves the matrix alone
    return text;
  };
  // Writes into the shared `options`, but sets both fields on each call, so no case depends on the
  // one before it.
  auto parametersText = [&](int poles, int step) {
    options.num_poles_ = poles;
    options.poles_step_ = step;
    return errorText([&] { ParameterMatrixExt::getFittingParameters(two_port, options); });
  };
  // A valid sweep of 11 points, so the cases using it fail on the pole count alone.
  const FrequencySweeper sweep = linearSweep(1, 2, 0.1, 3);
  // fit wraps its errors in an outer message and errorText joins the two with a bar;
  // getFittingParameters passes its own through unwrapped.
  const std::string wrap = "Error fitting matrix. | ";
  struct Case {
    std::string actual;
    std::string expected;
  };
  // Some inputs break two rules and so pin the order of the checks. 201 is odd but is reported as
  // too many poles for 201 points, and -3 is odd but is reported as below the minimum of 2. The
  // texts must match letter for letter, spelling included.
  const Case cases[] = {
      {fitText(20, linearSweep(1, 3000000, 1, 0)),
       wrap + "Please reduce frequency points; for 2 ports maximum number of frequency points is "
              "2500000"},
      {fitText(201, sweep),
       wrap + "Number of poles must be less than number of frequencies; Number of frequncies is "
              "201."},
      {fitText(7, sweep), wrap + "Number of poles must be even."},
      {fitText(0, sweep), wrap + "Number of poles must equal to or more than 2."},
      {fitText(-3, sweep), wrap + "Number of poles must equal to or more than 2."},
      {fitText(4, linearSweep(2, 1, 0.1, 3)),
       wrap + "The frequency sweep must have at least 2 points."},
      {fitText(4, linearSweep(1, 1, 0.1, 3)),
       wrap + "The frequency sweep must have at least 2 points."},
      {parametersText(201, 20),
       "Number of poles must be less than number of frequencies; Number of frequncies is 201."},
      {parametersText(7, 20), "Number of poles must be even."},
      {parametersText(0, 20), "Number of poles must equal to or more than 2."},
      {parametersText(10, 0), "Pole step must be positive and even."},
      {parametersText(10, -2), "Pole step must be positive and even."},
      {parametersText(10, 3), "Pole step must be positive and even."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);

  // The refusals carry the name of the public function, also when a helper
  // raises them.
  auto innerFunction = [](auto&& action) -> std::string {
    try {
      try {
        action();
      } catch (const EWrapperMessageError& wrapper) {
        // Unpacks the error inside fit's wrapper so that the outer handler sees it. An unwrapped
        // runtime error reaches that handler directly, which lets one helper serve both functions.
        std::rethrow_if_nested(wrapper);
      }
    } catch (const ERuntimeError& error) {
      return error.function();
    }
    // Reached when the action throws nothing, or when the wrapper carries no nested error.
    return "no runtime error";
  };
  options.num_poles_ = 7;
  EXPECT_EQ(innerFunction([&] { ParameterMatrixExt::getFittingParameters(two_port, options); }),
            "ParameterMatrixExt::getFittingParameters");
  // 7 fails the parity check and 300 the comparison with 201 points, so two different refusals
  // must both carry the name of fit.
  for (const int poles : {7, 300}) {
    PelzoParameterMatrix m = two_port;
    EXPECT_EQ(
        innerFunction([&] { ParameterMatrixExt::fit(m, poles, true, false, sweep, false, 0); }),
        "ParameterMatrixExt::fit");
  }
}

TEST(MatrixFittingParameters, StepsUntilTheToleranceIsMet) {
  const RationalModel model(13);  // 26 poles: 10 and 20 cannot fit it, 30 can
  const PelzoParameterMatrix m = model.matrix(linearFreqs(25e6, 25e6, 400));
  Core::FittingOptions options;
  options.num_poles_ = 10;
  options.poles_step_ = 10;
  options.max_error_ = 1e-6;
  options.fit_constant_term_ = true;
  MessageLog log;
  const Core::ParameterMatrixFittingParameters p =
      ParameterMatrixExt::getFittingParameters(m, options);
  // Keeps what follows the label on each error line, which leaves the pole counts in the order
  // they were tried.
  QStringList poles;
  for (const QString& line : log.lines)
    if (line.startsWith("Fitting error = "))
      poles << line.section("Number of poles = ", 1);
  EXPECT_EQ(poles, (QStringList{"10", "20", "30"}));
  EXPECT_EQ(log.lines.first(), "Starting vector fitting procedure...");
  EXPECT_TRUE(log.lines.last().startsWith("Total time: "));
  // The result holds both members of each conjugate pair, so the sum below runs over all 30 poles
  // without adding conjugates.
  ASSERT_EQ(p.poles_.size(), 30);
  ASSERT_EQ(p.residues_.size(), 4 * 30);
  ASSERT_EQ(p.constant_terms_.size(), 4);

  // The returned model reproduces the matrix.
  const double f = 3.3e9;
  const Complex s(0, 2 * M_PI * f);
  for (int e = 0; e < 4; ++e) {
    Complex h = p.constant_terms_[e];
    // Residues are stored element by element, 30 in a row: element 2, which is row 1 and column 0,
    // starts at index 60.
    for (int k = 0; k < 30; ++k) h += p.residues_[e * 30 + k] / (s - p.poles_[k]);
    EXPECT_NEAR(std::abs(h - model(e / 2, e % 2, f)), 0, 1e-5) << e;
  }
}

TEST(MatrixFittingParameters, UnmetToleranceStopsBelowThePointCount) {
  const PelzoParameterMatrix m = RationalModel(13).matrix(linearFreqs(200e6, 200e6, 45));
  Core::FittingOptions options;
  options.num_poles_ = 20;
  options.poles_step_ = 20;
  // An error cannot be negative, so the point count has to end the search: 20 and 40 poles fit
  // below 45 points, 60 would not. The last fit is returned, not refused.
  options.max_error_ = -1;  // never met
  MessageLog log;
  const Core::ParameterMatrixFittingParameters p =
      ParameterMatrixExt::getFittingParameters(m, options);
  EXPECT_EQ(log.lines.filter("Fitting error = ").size(), 2);
  EXPECT_EQ(p.poles_.size(), 40);
}

TEST(FittedFrequencies, OverlapWithTheCoarsestStep) {
  const PelzoParameterMatrix a = RationalModel(1).matrix(linearFreqs(1e9, 0.1e9, 91));
  const PelzoParameterMatrix b = RationalModel(1).matrix(linearFreqs(2e9, 0.25e9, 41));
  double start = 0, stop = 0, step = 0;
  // Filled beforehand so that a grid appended to the old values, and not replacing them, would
  // fail the size check.
  QVector<double> grid{1, 2, 3};
  // The overlap runs from the higher start to the lower stop, 2 to 10 GHz, and takes the larger
  // step of 0.25 GHz, hence 33 points.
  ParameterMatrixExt::getFittedFrequencies({&a, &b}, start, stop, step, grid);
  EXPECT_DOUBLE_EQ(start, 2e9);
  EXPECT_NEAR(stop, 10e9, 1e-3);
  EXPECT_NEAR(step, 0.25e9, 1e-3);
  ASSERT_EQ(grid.size(), 33);
  EXPECT_DOUBLE_EQ(grid[1], 2.25e9);
  EXPECT_NEAR(grid.last(), 10e9, 1e-3);

  // Disjoint ranges: start above stop and no grid.
  const PelzoParameterMatrix c = RationalModel(1).matrix(linearFreqs(20e9, 1e9, 3));
  // `grid` still holds the 33 values of the previous call, so finding it empty shows that it was
  // cleared.
  ParameterMatrixExt::getFittedFrequencies({&a, &c}, start, stop, step, grid);
  EXPECT_GT(start, stop);
  EXPECT_TRUE(grid.isEmpty());

  // Without matrices the caller's values make the grid.
  start = 1, stop = 2, step = 0.5;
  ParameterMatrixExt::getFittedFrequencies({}, start, stop, step, grid);
  EXPECT_EQ(grid, (QVector<double>{1, 1.5, 2}));
}

TEST(FittedFrequencies, RefusesGridsThatCannotAdvance) {
  const PelzoParameterMatrix one = RationalModel(1).matrix({1e9});
  // Two points at one frequency pass the count check but give a step of zero.
  const PelzoParameterMatrix flat = RationalModel(1).matrix({1e9, 1e9});
  double start = 0, stop = 0, step = 0;
  QVector<double> grid;
  EXPECT_EQ(
      errorText([&] { ParameterMatrixExt::getFittedFrequencies({&one}, start, stop, step, grid); }),
      "A matrix with fewer than 2 frequency points has no frequency step.");
  EXPECT_EQ(errorText([&] {
              ParameterMatrixExt::getFittedFrequencies({&flat}, start, stop, step, grid);
            }),
            "The frequency step must be positive.");
  start = 0, stop = 1, step = 0;
  EXPECT_EQ(
      errorText([&] { ParameterMatrixExt::getFittedFrequencies({}, start, stop, step, grid); }),
      "The frequency step must be positive.");
  // The step is positive but too small to count: doubles near 1e10 are about 2e-6 apart, so adding
  // 1e-9 returns the same number and the grid would never reach its stop.
  start = 1e10, stop = 2e10, step = 1e-9;
  EXPECT_EQ(
      errorText([&] { ParameterMatrixExt::getFittedFrequencies({}, start, stop, step, grid); }),
      "The frequency step must be positive.");
}

}  // namespace
