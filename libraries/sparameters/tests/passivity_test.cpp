#include "libraries/sparameters/passivity.h"

#include "libraries/sparameters/tests/algo_fixtures.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace algo_fixtures;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 1-port whose value at point p is values[p], so its norm is |values[p]|.
PelzoParameterMatrix onePort(const std::vector<cd>& values) {
  std::vector<Block> points;
  for (const cd& v : values) points.push_back({v});
  return makeMatrix(1, points);
}

struct Check {
  pelzo_int32 passive = -5;
  pelzo_int32 intervals = -5;
  pelzo_int32 error = -5;
  std::vector<double> sigma;
  std::vector<double> starts, stops;
};

Check check(const PelzoParameterMatrix& m, double threshold) {
  Check c;
  c.sigma.assign(m.getNumFreqs(), -1.0);
  pelzoPassivityCheck(&m, threshold, &c.passive, c.sigma.data(), &c.intervals, &c.error);
  c.starts.assign(std::max(c.intervals, 0), -1.0);
  c.stops.assign(std::max(c.intervals, 0), -1.0);
  const std::vector<double> f = m.getFreqValues(0);
  pelzo_int32 err = -5;
  collectViolationIntervals(threshold, m.getNumFreqs(), c.sigma.data(), f.data(), c.starts.data(),
                            c.stops.data(), &err);
  EXPECT_EQ(err, 0);
  return c;
}

}  // namespace

TEST(Passivity, Norm2) {
  struct Case {
    int n;
    Block values;
    double expected;
  } cases[] = {
      {2, {3.5, 0.0, 0.0, 1.0}, 3.5},
      {2, {0.0, cd(0.0, 2.0), 0.0, 0.0}, 2.0},
      // [[1, 1], [0, 1]]: the golden ratio, truncated to 1e-9.
      {2, {1.0, 1.0, 0.0, 1.0}, 1.618033988},
      {1, {1.0000000005}, 1.0},
      {1, {cd(0.6, 0.8)}, 1.0},
      {0, {}, 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SPMath::norm2(c.n, c.values.data()), c.expected);
  const cd above = 1.000000002;
  EXPECT_GT(SPMath::norm2(1, &above), 1.000000001);
  const cd nan(kNaN, 0.0);
  EXPECT_TRUE(std::isnan(SPMath::norm2(1, &nan)));
}

TEST(Passivity, CheckAndIntervals) {
  // Points 2, 3 and 7 (0-based) violate; the threshold itself does not.
  std::vector<cd> values(10, 0.5);
  values[2] = 1.2;
  values[3] = 2.0;
  values[7] = cd(0.0, -1.5);
  values[5] = 1.0;
  Check c = check(onePort(values), 1.0);
  EXPECT_EQ(c.error, 0);
  EXPECT_EQ(c.passive, 0);
  ASSERT_EQ(c.intervals, 2);
  EXPECT_EQ(c.starts, (std::vector<double>{3e9, 8e9}));
  EXPECT_EQ(c.stops, (std::vector<double>{5e9, 9e9}));
  EXPECT_DOUBLE_EQ(c.sigma[3], 2.0);
  EXPECT_DOUBLE_EQ(c.sigma[7], 1.5);

  // Only the last point: start and stop are both the last frequency.
  c = check(onePort({0.5, 0.5, 1.1}), 1.0);
  ASSERT_EQ(c.intervals, 1);
  EXPECT_EQ(c.starts[0], 3e9);
  EXPECT_EQ(c.stops[0], 3e9);

  // Passive data, and the truncation: 1 + 5e-10 is no violation.
  c = check(onePort({0.5, 1.0000000005, 1.0}), 1.0);
  EXPECT_EQ(c.passive, 1);
  EXPECT_EQ(c.intervals, 0);

  // A NaN is a violation; a higher threshold is honoured.
  c = check(onePort({0.5, cd(kNaN, 0.0), 1.5}), 2.0);
  EXPECT_EQ(c.passive, 0);
  ASSERT_EQ(c.intervals, 1);
  EXPECT_EQ(c.starts[0], 2e9);
  EXPECT_EQ(c.stops[0], 3e9);
}

// Enough points to be checked on several threads: every point's norm, the
// same on any thread count. Values that end before the grid does fail at the
// first missing point, after the points before it are filled in.
TEST(Passivity, CheckOnThreadsAndShortValues) {
  const int points = 1500;
  const std::vector<Block> blocks = randomBlocks(4, points, 7, 1.3);
  const PelzoParameterMatrix m = makeMatrix(4, blocks);
  Check one, four;
  {
    ThreadCountScope threads(1);
    one = check(m, 1.0);
  }
  {
    ThreadCountScope threads(4);
    four = check(m, 1.0);
  }
  EXPECT_EQ(one.sigma, four.sigma);
  EXPECT_EQ(four.error, 0);
  for (int p = 0; p < points; ++p)
    ASSERT_EQ(four.sigma[p], SPMath::norm2(4, blocks[p].data())) << p;

  PelzoParameterMatrix short_values = m;
  std::vector<double> re = m.getFirstValues(), im = m.getSecondValues();
  re.resize(16 * 1000);
  im.resize(16 * 1000);
  short_values.setReIm(re, im);
  ThreadCountScope threads(4);
  for (bool throwing : {false, true}) {
    PelzoErrorModeScope mode(throwing);
    ReportCapture capture;
    std::vector<double> sigma(points, -1.0);
    pelzo_int32 passive = -5, intervals = -5;
    if (throwing)
      EXPECT_THROW(
          pelzoPassivityCheck(&short_values, 1.0, &passive, sigma.data(), &intervals, nullptr),
          ELogicError);
    else
      pelzoPassivityCheck(&short_values, 1.0, &passive, sigma.data(), &intervals, nullptr);
    // The failed size check, and its catch in the reporting mode.
    ASSERT_EQ(ReportCapture::reports().size(), throwing ? 1u : 2u);
    EXPECT_EQ(ReportCapture::reports()[0].rfind("pointValues: ASSERTION FAILED", 0), 0u);
    EXPECT_EQ(passive, -5);
    for (int p = 0; p < points; ++p)
      ASSERT_EQ(sigma[p], p < 1000 ? four.sigma[p] : -1.0) << throwing << " " << p;
  }
}

TEST(Passivity, CheckReadsMixedModeAsSingleEnded) {
  // diag(1.5, 0.5) in mixed mode has the same singular values; the input stays mixed mode.
  PelzoParameterMatrix m = makeMatrix(2, {{1.5, 0.0, 0.0, 0.5}, {0.5, 0.0, 0.0, 0.5}});
  makeMixedMode(m);
  ASSERT_EQ(m.getPortDefinitionType(), PortDefinitionHybrid);
  const Check c = check(m, 1.0);
  EXPECT_NEAR(c.sigma[0], 1.5, 2e-9);  // truncation may drop one step
  EXPECT_NEAR(c.sigma[1], 0.5, 2e-9);
  EXPECT_EQ(c.intervals, 1);
  EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionHybrid);
}

TEST(Passivity, MissingMatrix) {
  pelzo_int32 passive = 7, intervals = 7, error = 7;
  double sigma = 0;
  {
    ReportCapture capture;
    pelzoPassivityCheck(nullptr, 1.0, &passive, &sigma, &intervals, &error);
    EXPECT_EQ(error, -1);
    error = 7;
    pelzoPassivityEnforceByFrequencySVD(nullptr, 0, &error);
    EXPECT_EQ(error, -1);
    EXPECT_TRUE(ReportCapture::reports().empty());
  }
  PelzoErrorModeScope throwing(true);
  ReportCapture capture;
  EXPECT_THROW(pelzoPassivityCheck(nullptr, 1.0, &passive, &sigma, &intervals, nullptr),
               ERuntimeError);
  EXPECT_THROW(pelzoPassivityEnforceByFrequencySVD(nullptr, 0, nullptr), ERuntimeError);
  ASSERT_EQ(ReportCapture::reports().size(), 2u);
  EXPECT_EQ(ReportCapture::reports()[0],
            "pelzoPassivityCheck: Error performing passivity check: No matrix given.");
  EXPECT_EQ(ReportCapture::reports()[1],
            "pelzoPassivityEnforceByFrequencySVD: Error performing enforcement: No matrix given.");
}

TEST(Passivity, EnforcementClipsAtOne) {
  // One port: magnitude to 1 with the phase kept; a passive point untouched.
  PelzoParameterMatrix one = onePort({std::polar(2.0, 0.3), cd(0.3, -0.4)});
  pelzo_int32 error = 7;
  pelzoPassivityEnforceByFrequencySVD(&one, 0, &error);
  pelzoPassivityEnforceByFrequencySVD(&one, 1, &error);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(std::abs(one.getComplex(0, 0, 0) - std::polar(1.0, 0.3)), 0.0, 1e-15);
  EXPECT_EQ(one.getComplex(0, 0, 1), cd(0.3, -0.4));

  // The rebuilt matrix keeps its orientation (a transposed rebuild would
  // move the entry to row 1) and the singular values below 1.
  PelzoParameterMatrix two = makeMatrix(2, {{0.0, cd(0.0, 2.0), 0.0, 0.0}, {2.0, 0.0, 0.0, 0.5}});
  pelzoPassivityEnforceByFrequencySVD(&two, 0, nullptr);
  pelzoPassivityEnforceByFrequencySVD(&two, 1, nullptr);
  const Block b0 = pointBlock(two, 0), b1 = pointBlock(two, 1);
  const Block want0 = {0.0, cd(0.0, 1.0), 0.0, 0.0}, want1 = {1.0, 0.0, 0.0, 0.5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(std::abs(b0[i] - want0[i]), 0.0, 1e-15) << i;
    EXPECT_NEAR(std::abs(b1[i] - want1[i]), 0.0, 1e-15) << i;
  }
}

TEST(Passivity, EnforcementBringsEveryPointToOne) {
  PelzoParameterMatrix m = makeMatrix(4, randomBlocks(4, 20, 11, 3.0));
  m.convertDataFormat(FormatMagnAngle);
  for (pelzo_uint64 p = 0; p < m.getNumFreqs(); ++p)
    pelzoPassivityEnforceByFrequencySVD(&m, p, nullptr);
  EXPECT_EQ(m.getDataFormat(), FormatReIm);
  for (pelzo_uint64 p = 0; p < m.getNumFreqs(); ++p) {
    const Block b = pointBlock(m, p);
    EXPECT_NEAR(SPMath::norm2(4, b.data()), 1.0, 2e-9) << p;
  }
  const Check c = check(m, 1.0);
  EXPECT_EQ(c.passive, 1);
}

TEST(Passivity, EnforcementConvertsMixedModeAndChecksItsIndex) {
  PelzoParameterMatrix m = makeMatrix(2, {{0.1, 0.2, 0.2, 0.1}});
  makeMixedMode(m);
  pelzo_int32 error = 7;
  pelzoPassivityEnforceByFrequencySVD(&m, 0, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_NEAR(m.getRe(0, 1, 0), 0.2, 1e-15);

  {
    ReportCapture capture;
    error = 7;
    pelzoPassivityEnforceByFrequencySVD(&m, 1, &error);
    EXPECT_EQ(error, 7);  // nothing done
  }
  PelzoErrorModeScope throwing(true);
  EXPECT_THROW(pelzoPassivityEnforceByFrequencySVD(&m, 1, nullptr), ERuntimeError);

  // Non-finite values cannot be decomposed: an error, nothing written.
  PelzoParameterMatrix bad = onePort({cd(kNaN, 1.0)});
  EXPECT_THROW(pelzoPassivityEnforceByFrequencySVD(&bad, 0, nullptr), ERuntimeError);
  EXPECT_TRUE(std::isnan(bad.getRe(0, 0, 0)));
}
