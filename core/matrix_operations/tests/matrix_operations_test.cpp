// Sweep points, component extraction, the ideal delay line and submatrix
// extraction.

#include "core/matrix_operations/matrix_components.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/matrix_operations/tests/matrix_test_support.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Core::ParameterMatrixOperations;

TEST(FrequencySweeperPoints, CountsAndValues) {
  struct Case {
    const char* name;
    FrequencySweeper sweeper;
    int count;
    // An index may lie past the end. The first case asks for point 5 of 3 and gets the stop value,
    // so such indices are held at the last point.
    std::vector<std::pair<int, double>> points;  // index, value in the sweep's unit
  };
  // A log sweep takes its count from the decades and then spreads the points evenly from start to
  // stop. Four decades at 10 per decade give 40 points, not 41, so their ratio is 10^(4/39). At 1
  // per decade the 4 points have the ratio 10^(4/3) = 21.54. From 0 to 1 GHz the start becomes 1
  // Hz, or 1e-9 in the sweep's unit: nine decades at 5 make 45 points.
  const Case cases[] = {
      {"linear 1..2 step 0.5", linearSweep(1, 2, 0.5, 3), 3, {{0, 1}, {1, 1.5}, {2, 2}, {5, 2}}},
      {"partial last step adds stop", linearSweep(1, 2, 0.3, 3), 5, {{3, 1.9}, {4, 2}}},
      {"start above stop", linearSweep(2, 1, 0.5, 3), 0, {}},
      {"start equals stop", linearSweep(1, 1, 0.5, 3), 1, {{0, 1}}},
      {"step zero", linearSweep(1, 2, 0, 3), 0, {}},
      {"log 1 MHz..10 GHz, 10/decade", logSweep(1, 1e4, 10, 2), 40, {{0, 1}, {39, 1e4}}},
      {"log from 0 starts at 1 Hz", logSweep(0, 1, 5, 3), 45, {{0, 1e-9}, {44, 1}}},
      {"log without points per decade", logSweep(1, 100, 0, 0), 0, {{3, 0}}},
      {"log 1/decade ends at stop",
       logSweep(1, 1e4, 1, 2),
       4,
       {{0, 1}, {1, 21.544346900318835}, {3, 1e4}}},
      {"log of one point stays at start", logSweep(1, 1.1, 10, 1), 1, {{0, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sweeper.getNumPoints(), c.count);
    for (const auto& point : c.points) {
      const FrequencyValue v = c.sweeper.getFrequency(point.first);
      // Relative to the value above 1 and absolute below it, as a purely relative bound would be
      // zero for the expected value 0.
      EXPECT_NEAR(v.value, point.second, 1e-12 * std::max(1.0, point.second)) << point.first;
      EXPECT_EQ(v.unit, c.sweeper.freq_unit_);
    }
  }
  // Counts beyond the int range are held at its end rather than overflowing.
  EXPECT_EQ(linearSweep(0, 1e12, 1e-4, 0).getNumPoints(), std::numeric_limits<int>::max());
}

TEST(MatrixComponents, InterpolatedYValue) {
  const QVector<double> x{1, 2, 3}, y{10, 20, 40};
  // 2.5 lies halfway between the samples 20 and 40. The two calls after it show that both ends
  // belong to the range.
  EXPECT_DOUBLE_EQ(Core::getInterpolatedYValue(x, y, 2.5), 30.0);
  EXPECT_DOUBLE_EQ(Core::getInterpolatedYValue(x, y, 1), 10.0);
  EXPECT_DOUBLE_EQ(Core::getInterpolatedYValue(x, y, 3), 40.0);
  // Outside the data the answer is NaN: no extrapolation, no holding of the end value and no
  // error, so callers have to test for it.
  EXPECT_TRUE(std::isnan(Core::getInterpolatedYValue(x, y, 0.5)));
  EXPECT_TRUE(std::isnan(Core::getInterpolatedYValue(x, y, 3.5)));
  // Too few points is refused before the sizes are compared.
  EXPECT_EQ(errorText([] {
              Core::getInterpolatedYValue({1}, {1, 2}, 1);
            }),
            "Condition x_data.size() >= 2 failed.");
  EXPECT_THROW(Core::getInterpolatedYValue({1, 2}, {1}, 1), ELogicError);
}

TEST(MatrixComponents, ValuesAndNamedMaps) {
  // The real part depends on row and frequency, the imaginary part on the column alone, so
  // exchanged indices are noticed: S21 has the real parts 3, 4, 5 where S12 has 2, 3, 4.
  const PelzoParameterMatrix m = makeMatrix(2, {1e9, 2e9, 3e9}, [](int r, int c, double f) {
    return Complex(r + 1 + f / 1e9, -(c + 1.0));
  });
  EXPECT_EQ(Core::getMatrixComponentValues(m, 1, 0, Core::ComponentRe), (QVector<double>{3, 4, 5}));
  EXPECT_EQ(Core::getMatrixComponentValues(m, 1, 0, Core::ComponentIm),
            (QVector<double>{-1, -1, -1}));
  // Component 3 is answered with one zero per point and not with an error.
  EXPECT_EQ(Core::getMatrixComponentValues(m, 1, 0, 3), (QVector<double>{0, 0, 0}));
  const QVector<double> db = Core::getMatrixComponentValues(m, 0, 1, Core::ComponentDb);
  EXPECT_NEAR(db[0], 20 * std::log10(std::abs(Complex(2, -2))), 1e-12);

  const auto re = Core::getMatrixReDataMap(m);
  // Names count ports from 1 with the row first, so S21 is element (1, 0).
  EXPECT_EQ(re.keys(), (QStringList{"S11", "S12", "S21", "S22"}));
  EXPECT_EQ(re.value("S21"), (QVector<double>{3, 4, 5}));
  EXPECT_EQ(Core::getMatrixImDataMap(m).value("S12"), (QVector<double>{-2, -2, -2}));
  EXPECT_NEAR(Core::getMatrixMagnDataMap(m).value("S11")[0], std::abs(Complex(2, -1)), 1e-12);
  // Angles are in degrees, about -26.6 for 2 - j.
  EXPECT_NEAR(Core::getMatrixAngleDataMap(m).value("S11")[0], std::arg(Complex(2, -1)) * 180 / M_PI,
              1e-9);
  EXPECT_TRUE(Core::getMatrixDbDataMap(PelzoParameterMatrix()).isEmpty());
}

// A lossless line of impedance z and electrical length theta between z0 ports.
void lineSParameters(double z, double z0, double theta, Complex& s11, Complex& s21) {
  const Complex j(0, 1);
  // With z equal to z0 the bracket is 2 and s21 becomes exp(-j theta), while s11 vanishes. A 75
  // ohm line between 50 ohm ports, a quarter wave long, gives s11 = 0.833 / 2.167 = 0.385.
  const Complex denominator = 2.0 * std::cos(theta) + j * (z / z0 + z0 / z) * std::sin(theta);
  s11 = j * (z / z0 - z0 / z) * std::sin(theta) / denominator;
  s21 = 2.0 / denominator;
}

TEST(DelayLine, MatchesTheLosslessLine) {
  const TimeValue tau{100, TimePs};
  const FrequencySweeper sweep = linearSweep(0, 5, 0.25, 3);  // 0 .. 5 GHz
  // Matched, above and below the reference: the reflection changes sign between 75 and 20 ohm, so
  // a swapped impedance ratio would be caught.
  for (const double z : {50.0, 75.0, 20.0}) {
    SCOPED_TRACE(z);
    const PelzoParameterMatrix m =
        buildDelayLineMatrix(tau, ImpedanceValue(50, Ohm), ImpedanceValue(z, Ohm), sweep, 2);
    ASSERT_EQ(m.getNumFreqs(), 21u);
    EXPECT_EQ(m.getFreqUnit(), 0);
    EXPECT_EQ(m.getParameterType(), ParameterS);
    EXPECT_DOUBLE_EQ(m.getFreq()[10], 2.5e9);
    for (size_t p = 0; p < m.getNumFreqs(); ++p) {
      Complex s11, s21;
      // 100 ps at 2.5 GHz is a quarter period, so theta is pi / 2 at point 10.
      lineSParameters(z, 50, 2 * M_PI * m.getFreq()[p] * 100e-12, s11, s21);
      // The closed form is zero for the matched line while the matrix holds 1e-10 there; a
      // tolerance tighter than that would fail.
      EXPECT_NEAR(std::abs(m.getComplex(0, 0, p) - s11), 0, 1e-9) << p;
      EXPECT_NEAR(std::abs(m.getComplex(1, 0, p) - s21), 0, 1e-9) << p;
      EXPECT_NEAR(std::abs(m.getComplex(0, 1, p) - s21), 0, 1e-9) << p;
      EXPECT_NEAR(std::abs(m.getComplex(1, 1, p) - s11), 0, 1e-9) << p;
    }
  }
  // Matched: the diagonal is the 1e-10 placeholder, f = 0 transmits exactly
  // 1 and a quarter period at 2.5 GHz is -j.
  const PelzoParameterMatrix matched =
      buildDelayLineMatrix(tau, ImpedanceValue(50, Ohm), ImpedanceValue(50, Ohm), sweep, 2);
  EXPECT_EQ(matched.getComplex(0, 0, 3), Complex(1e-10, 0));
  EXPECT_EQ(matched.getComplex(1, 0, 0), Complex(1, 0));
  EXPECT_NEAR(std::abs(matched.getComplex(1, 0, 10) - Complex(0, -1)), 0, 1e-15);
  // Units: 0.05 kOhm is the 50 Ohm reference.
  const PelzoParameterMatrix kilo =
      buildDelayLineMatrix(tau, ImpedanceValue(0.05, KiloOhm), ImpedanceValue(50, Ohm), sweep, 2);
  EXPECT_EQ(kilo.getComplex(0, 0, 3), Complex(1e-10, 0));
  EXPECT_EQ(kilo.getRefImpedanceOhms(), 50.0);
  // The values are referred to the port impedance, and the matrix says so: a
  // 75 ohm line between 75 ohm ports is matched.
  const PelzoParameterMatrix z75 =
      buildDelayLineMatrix(tau, ImpedanceValue(75, Ohm), ImpedanceValue(75, Ohm), sweep, 2);
  EXPECT_EQ(z75.getRefImpedanceOhms(), 75.0);
  EXPECT_EQ(z75.getComplex(0, 0, 3), Complex(1e-10, 0));
  // Impedances that leave no reflection coefficient are refused, not NaN.
  EXPECT_EQ(errorText([&] {
              // The cast value is no known unit and turns the 50 into 0 ohm, as the message shows.
              // With both impedances zero their ratio would be 0 / 0.
              buildDelayLineMatrix(tau, ImpedanceValue(0, Ohm),
                                   ImpedanceValue(50, static_cast<ImpedanceUnit>(9)), sweep, 2);
            }),
            "Invalid impedances for the delay line: reference 0 ohm, line 0 ohm.");
}

TEST(DelayLine, FourPortCouplesEveryPair) {
  const PelzoParameterMatrix m = buildDelayLineMatrix(
      {0.1, TimeNs}, ImpedanceValue(50, Ohm), ImpedanceValue(50, Ohm), linearSweep(1, 2, 1, 3), 4);
  ASSERT_EQ(m.getNumPorts(), 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Each port transmits fully to each other port, not just to one partner. 0.1 ns at 1 GHz is
      // a tenth of a period, the angle used here.
      const Complex expected = r == c ? Complex(1e-10, 0) : std::polar(1.0, -2 * M_PI * 0.1);
      EXPECT_NEAR(std::abs(m.getComplex(r, c, 0) - expected), 0, 1e-12) << r << c;
    }
  // A sweep without points gives a matrix without points.
  EXPECT_EQ(buildDelayLineMatrix({1, TimePs}, {}, {}, linearSweep(2, 1, 1, 3), 2).getNumFreqs(),
            0u);
  // A sweep of billions of points is refused rather than allocated.
  EXPECT_EQ(errorText([] {
              // The count shown is the int limit at which getNumPoints stops. The allowance
              // shrinks with the square of the ports: 1048576 points times 16 * 16 elements is
              // 2^28, the same product as 67108864 points for 2 ports in the combining test.
              buildDelayLineMatrix({1, TimePs}, {}, {}, linearSweep(0, 1e12, 1e-4, 0), 16);
            }),
            "The frequency sweep has too many points: 2147483647 for 16 ports (at most 1048576).");
}

// Element (r, c) of the 4-port is 10 (r + 1) + (c + 1) + j p at point p.
PelzoParameterMatrix numberedFourPort() {
  // The digits name the source, so 24 is row 2, column 4, and a misplaced element can be read from
  // a failure. The imaginary part counts the points from 1.
  return makeMatrix(4, {1e9, 2e9, 3e9},
                    [](int r, int c, double f) { return Complex(10 * (r + 1) + c + 1, f / 1e9); });
}

TEST(ExtractSubmatrices, PortPairsOfBothOrders) {
  struct Case {
    bool odd_even;
    int first[2];
    int second[2];
  };
  // The ports are written from 1 to match the digits of the values. The flag set to true takes
  // neighbours, false takes every second port.
  for (const Case& c : {Case{true, {1, 2}, {3, 4}}, Case{false, {1, 3}, {2, 4}}}) {
    SCOPED_TRACE(c.odd_even);
    PelzoParameterMatrix first, second;
    extractSubmatrices(numberedFourPort(), first, second, c.odd_even);
    for (const auto* out : {&first, &second}) {
      const int* ports = out == &first ? c.first : c.second;
      ASSERT_EQ(out->getNumPorts(), 2);
      ASSERT_EQ(out->getNumFreqs(), 3u);
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          for (int p = 0; p < 3; ++p)
            EXPECT_EQ(out->getComplex(a, b, p), Complex(10 * ports[a] + ports[b], p + 1));
    }
  }
  PelzoParameterMatrix first, second;
  EXPECT_EQ(errorText([&] {
              // Two ports instead of four: the count is refused before anything is written to the
              // halves.
              extractSubmatrices(makeMatrix(2, {1, 2}, [](int, int, double) { return 0.0; }), first,
                                 second, true);
            }),
            "Number of ports must be 4 in combined matrix.");
}

TEST(ExtractSubmatrices, MixedModeInputIsMadeSingleEnded) {
  const PelzoParameterMatrix single = numberedFourPort();
  PelzoParameterMatrix mixed = single;
  mixed.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));
  // Proves that the conversion really moved the values. If it had left them alone, the checks
  // below would pass even without a conversion back.
  ASSERT_GT(std::abs(mixed.getComplex(0, 0, 0) - single.getComplex(0, 0, 0)), 1.0);
  PelzoParameterMatrix first, second;
  extractSubmatrices(mixed, first, second, false);
  EXPECT_EQ(first.getPortDefinitionType(), PortDefinitionSingleEnded);
  for (int p = 0; p < 3; ++p) {
    // Second takes ports 2 and 4, so its (0, 1) is the 4-port's (1, 3); likewise first (1, 0) is
    // (2, 0). A tolerance is needed here, as converting there and back rounds.
    EXPECT_NEAR(std::abs(second.getComplex(0, 1, p) - single.getComplex(1, 3, p)), 0, 1e-12);
    EXPECT_NEAR(std::abs(first.getComplex(1, 0, p) - single.getComplex(2, 0, p)), 0, 1e-12);
  }
}

TEST(CombineMatrices, BlockDiagonalOnACommonGrid) {
  const std::vector<double> f = linearFreqs(1e9, 1e9, 5);
  const PelzoParameterMatrix two =
      makeMatrix(2, f, [](int r, int c, double f) { return Complex(r + 1, c + 1 + f / 1e9); });
  PelzoParameterMatrix one =
      makeMatrix(1, f, [](int, int, double f) { return Complex(0.5, -f / 1e10); });
  one.convertDataFormat(FormatDbAngle);  // taken over into the first matrix's format
  // List order decides the ports: `two` fills rows and columns 0 and 1, `one` gets 2, and the
  // elements joining them stay zero.
  const PelzoParameterMatrix combined = combineMatrices({two, one});
  ASSERT_EQ(combined.getNumPorts(), 3);
  ASSERT_EQ(combined.getNumFreqs(), 5u);
  for (size_t p = 0; p < 5; ++p) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        Complex expected = 0;
        if (r < 2 && c < 2)
          expected = two.getComplex(r, c, p);
        if (r == 2 && c == 2)
          expected = Complex(0.5, -f[p] / 1e10);
        EXPECT_NEAR(std::abs(combined.getComplex(r, c, p) - expected), 0, 1e-12) << r << c << p;
      }
  }
  // Extraction of the block-diagonal pair of 2-ports gives them back, and
  // combining those gives the 4-port again.
  PelzoParameterMatrix other = two;
  // 2 * 2 elements at 5 points make 20 values in each vector.
  other.setDataVectors(std::vector<double>(20, -0.25), std::vector<double>(20, 0.75));
  const PelzoParameterMatrix four = combineMatrices({two, other});
  PelzoParameterMatrix first, second;
  // True takes ports {1, 2} and {3, 4}, which are the blocks as they were placed. False would pick
  // one port from each block and return neither matrix.
  extractSubmatrices(four, first, second, true);
  // (Resampling onto the same points may move the last bit.)
  auto near = [](const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
    // Ports and grid come first because the loops index both matrices by the sizes of `a`.
    if (a.getNumPorts() != b.getNumPorts() || a.getFreq() != b.getFreq())
      return false;
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c)
        for (size_t p = 0; p < a.getNumFreqs(); ++p)
          if (std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)) > 1e-12)
            return false;
    return true;
  };
  EXPECT_TRUE(near(first, two));
  EXPECT_TRUE(near(second, other));
  EXPECT_TRUE(near(combineMatrices({first, second}), four));
}

TEST(CombineMatrices, GridOfTheDensestMatrixUpToTheLowestStop) {
  const auto flat = [](int, int, double) { return Complex(0.1, 0.2); };
  const PelzoParameterMatrix coarse = makeMatrix(1, linearFreqs(1e9, 1e9, 10), flat);  // to 10 GHz
  const PelzoParameterMatrix fine =
      makeMatrix(1, linearFreqs(0.5e9, 0.5e9, 40), flat);  // to 20 GHz
  // The lowest stop is 10 GHz. Up to there `coarse` offers 10 points and `fine` 20, so the grid is
  // that of `fine`, cut at 10 GHz. Its first point, 0.5 GHz, lies below the start of `coarse`, as
  // only the upper end is limited.
  const PelzoParameterMatrix combined = combineMatrices({coarse, fine});
  EXPECT_EQ(combined.getFreq(), linearFreqs(0.5e9, 0.5e9, 20));
  EXPECT_EQ(combined.getFreqUnit(), 0);

  // A user sweep replaces that choice altogether. It is given in gigahertz, and the result is in
  // hertz.
  FrequencySweeper user = linearSweep(2, 8, 2, 3);
  EXPECT_EQ(combineMatrices({coarse, fine}, user).getFreq(),
            (std::vector<double>{2e9, 4e9, 6e9, 8e9}));
}

TEST(CombineMatrices, Refusals) {
  const auto flat = [](int, int, double) { return Complex(0.1, 0.2); };
  const PelzoParameterMatrix a = makeMatrix(1, linearFreqs(1e9, 1e9, 5), flat);
  PelzoParameterMatrix b75 = a;
  // The values stay those of `a` and only the reference changes, so the refusal below comes from
  // the impedance alone.
  b75.setRefImpedance(ImpedanceValue(75, Ohm));
  EXPECT_EQ(errorText([] { combineMatrices({}); }), "No matrices given for combining.");
  // The sweeper is checked before any matrix, even an invalid one.
  EXPECT_EQ(errorText([] { combineMatrices({PelzoParameterMatrix()}, linearSweep(1, 1, 1, 3)); }),
            "Invalid frequency sweeper given for user frequencies.");
  EXPECT_EQ(errorText([&] {
              combineMatrices({a, PelzoParameterMatrix()});
            }),
            "Condition m.isValid() failed.");
  EXPECT_EQ(errorText([&] {
              combineMatrices({a, b75});
            }),
            "Converting reference impedance is not implemented.");
  // A user sweep is sized against the combined port count before any work.
  EXPECT_EQ(errorText([&] {
              combineMatrices({a, a}, linearSweep(0, 1e9, 1, 0));
            }),
            "The frequency sweep has too many points: 1000000001 for 2 ports (at most 67108864).");
  // Time parameters have no frequencies to combine on.
  PelzoParameterMatrix time = a;
  time.setParameterType(ParameterTime);
  time.setTimePoints({0, 1e-12, 2e-12});
  // Run with and without a user sweep, because the two take their grid from different places and
  // the refusal has to come before either.
  for (const auto& user :
       {std::optional<FrequencySweeper>(), std::optional(linearSweep(1, 2, 1, 3))})
    EXPECT_EQ(errorText([&] {
                combineMatrices({a, time}, user);
              }),
              "Condition m.getParameterType() != ParameterTime failed.");
}

}  // namespace
