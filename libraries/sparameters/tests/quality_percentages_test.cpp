#include "libraries/sparameters/quality_percentages.h"

#include "libraries/math/pelzo_error_mode.h"
#include "libraries/sparameters/tests/algo_fixtures.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace algo_fixtures;

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Spectra on f_k = k*df (k = 0..K) whose trapezoidal real response sampled at
// t_j = j/(K*df) is a single spike at t_j0: the Dirichlet sum vanishes at
// every other sample. Element (r, c) carries a spike at spikes[r][c] (-1: zero).
constexpr int K = 100;
constexpr double kDf = 10e6;  // time step 1 ns

PelzoParameterMatrix spikes(int N, const std::vector<std::vector<int>>& at) {
  std::vector<Block> points;
  for (int k = 0; k <= K; ++k) {
    Block b(size_t(N) * N, 0.0);
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c)
        if (at[r][c] >= 0) {
          const double tau = at[r][c] / (K * kDf);
          b[size_t(r) * N + c] = std::exp(cd(0.0, -2.0 * kPi * k * kDf * tau));
        }
    points.push_back(b);
  }
  PelzoParameterMatrix m = makeMatrix(N, points);
  std::vector<double> f(K + 1);
  for (int k = 0; k <= K; ++k) f[k] = k * kDf / 1e6;
  m.setFreq(f, 2);  // megahertz: the functions must read hertz
  return m;
}

std::vector<double> timePoints() {
  std::vector<double> t(K);
  for (int j = 0; j < K; ++j) t[j] = j / (K * kDf);
  return t;
}

}  // namespace

TEST(QualityPercentages, PrefixSumFirstTwo) {
  const double three[] = {1, 2, 3};
  double out[3];
  prefixSumFirstTwo(3, three, out);
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0, 3, 3}));
  const double one[] = {5};
  prefixSumFirstTwo(1, one, out);
  EXPECT_EQ(out[0], 0.0);
}

TEST(QualityPercentages, EnergyFraction) {
  const std::vector<double> t = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<double> ones(11, 1.0);
  std::vector<double> late(11, 0.0), early(11, 0.0);
  late[8] = late[9] = 2.0;
  early[1] = early[2] = 3.0;
  struct Case {
    const std::vector<double>& values;
    int split;
    double fraction;
    pelzo_int32 error;
  } cases[] = {
      {ones, 5, 0.4, 0},   // 4 of 10 under the trapezoid
      {late, 6, 0.0, 0},   // nothing before the delay
      {early, 6, 1.0, 0},  // everything before it
      {ones, 1, 0.0, 1},   // one sample integrates to 0
  };
  for (const Case& c : cases) {
    pelzo_int32 error = 7;
    EXPECT_DOUBLE_EQ(pelzoCalculateCausalityPercent(t.data(), 11, c.values.data(), c.split, &error),
                     c.fraction);
    EXPECT_EQ(error, c.error);
  }
  pelzo_int32 error = 7;
  EXPECT_TRUE(std::isnan(pelzoCalculateCausalityPercent(t.data(), 1, ones.data(), 1, &error)));
  EXPECT_EQ(error, 1);
}

// The spike fixture: a spike at sample j0 and a split s rate 1 (j0 <= s-2),
// 1/2 (j0 = s-1, the trapezoid's end weight) or 0 (j0 >= s).
TEST(QualityPercentages, TotalCausalityOfThroughComponents) {
  const std::vector<double> t = timePoints();
  // 4-port: S21 at 3, S43 at 8, S31 and S42 at 2, the rest zero.
  const PelzoParameterMatrix m =
      spikes(4, {{-1, -1, -1, -1}, {3, -1, -1, -1}, {2, -1, -1, -1}, {-1, 2, 8, -1}});
  const double d5[] = {t[5], t[5]};
  pelzo_int32 error = 7;
  EXPECT_NEAR(pelzoCalculateTotalCausalityPercent(&m, t.data(), K, d5, 1, &error), 0.5, 1e-12);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(pelzoCalculateTotalCausalityPercent(&m, t.data(), K, d5, 0, &error), 1.0, 1e-12);
  const double d4[] = {t[4] + 0.1 * t[1], t[10]};  // split 4 and 10 for S21 and S43
  EXPECT_NEAR(pelzoCalculateTotalCausalityPercent(&m, t.data(), K, d4, 1, &error), 0.5 * 1.5,
              1e-12);
  // A delay before the second time point: split 0, fraction 0, error 1.
  const double d0[] = {0.5 * t[1], 0.5 * t[1]};
  EXPECT_EQ(pelzoCalculateTotalCausalityPercent(&m, t.data(), K, d0, 1, &error), 0.0);
  EXPECT_EQ(error, 1);
}

// The response to the pulse is the pulse moved to the spike: with 1 ns
// steps, rise 2 ns and unit interval 4 ns, p = 0, .5, 1, 1, 1, .5, 0 ...
TEST(QualityPercentages, PulseCausality) {
  const std::vector<double> t = timePoints();
  const PelzoParameterMatrix m = spikes(2, {{-1, -1}, {3, -1}});
  pelzo_int32 error = 7;
  // Energies .25, 1, 1, 1, .25 at samples 4..8 (total 3.5); up to t_7: 1.75.
  const double d7[] = {t[7]};
  EXPECT_NEAR(
      pelzoCalculateTotalPulseCausalityPercent(&m, t.data(), K, d7, 2e-9, 0.25e9, 1, &error), 0.5,
      1e-12);
  EXPECT_EQ(error, 0);
  // Before t_10 the whole pulse lies in the interior of the partial range.
  const double d10[] = {t[10]};
  EXPECT_NEAR(
      pelzoCalculateTotalPulseCausalityPercent(&m, t.data(), K, d10, 2e-9, 0.25e9, 1, &error), 1.0,
      1e-12);
  // Long records take the FFT route: the same figure.
  std::vector<double> long_t(1000);
  for (int j = 0; j < 1000; ++j) long_t[j] = j / (K * kDf);
  EXPECT_NEAR(pelzoCalculateTotalPulseCausalityPercent(&m, long_t.data(), 1000, d7, 2e-9, 0.25e9, 1,
                                                       &error),
              // the spike repeats every K samples: ten pulses, one before the delay
              0.1 * 0.5, 1e-9);
}

TEST(QualityPercentages, PassivityFraction) {
  auto onePort = [](const std::vector<double>& values) {
    std::vector<Block> points;
    for (double v : values) points.push_back({v});
    return makeMatrix(1, points);
  };
  std::vector<double> ten(10, 0.5);
  const PelzoParameterMatrix passive = onePort(ten);
  EXPECT_EQ(pelzoCalculatePassivityPercent(&passive, 1.00001, nullptr, 0.1), 1.0);
  ten[4] = 1.10001;
  const PelzoParameterMatrix m = onePort(ten);
  EXPECT_NEAR(pelzoCalculatePassivityPercent(&m, 1.00001, nullptr, 0.1), 0.9, 2e-8);
  const PelzoParameterMatrix two = onePort({0.5, 1.50001});
  EXPECT_NEAR(pelzoCalculatePassivityPercent(&two, 1.00001, nullptr, 0.1), -1.5, 1e-7);
  const PelzoParameterMatrix nan = onePort({0.5, kNaN});
  EXPECT_TRUE(std::isnan(pelzoCalculatePassivityPercent(&nan, 1.00001, nullptr, 0.1)));
}

// A 90-degree hybrid coupler is lossless and reciprocal: 100 % of both, also
// when held in mixed mode and magnitude/angle form.
TEST(QualityPercentages, LosslessReciprocalNetwork) {
  const double h = 1.0 / std::sqrt(2.0);
  const cd j(0.0, h);
  const Block coupler = {0, h, j, 0, h, 0, 0, j, j, 0, 0, h, 0, j, h, 0};
  PelzoParameterMatrix m = makeMatrix(4, std::vector<Block>(5, coupler));
  makeMixedMode(m);
  m.convertDataFormat(FormatMagnAngle);
  EXPECT_EQ(pelzoCalculatePassivityPercent(&m, 1.00001, nullptr, 0.1), 1.0);
  EXPECT_EQ(pelzoCalculateReciprocityPercent(&m, 1e-6, nullptr, 0.1), 1.0);

  // An isolator-like 2-port: R = [[0, .5], [.5, 0]], norm 0.5 at every point.
  const PelzoParameterMatrix one_way = makeMatrix(2, std::vector<Block>(3, {0.0, 0.0, 0.5, 0.0}));
  EXPECT_NEAR(pelzoCalculateReciprocityPercent(&one_way, 1e-6, nullptr, 0.1),
              1.0 - (0.5 - 1e-6) / 0.1, 1e-9);
}

TEST(QualityPercentages, MissingMatrix) {
  const double t[] = {0.0, 1.0};
  const double d[] = {0.0};
  struct Case {
    std::function<double(pelzo_int32*)> call;
    std::string report;
  } cases[] = {
      {[&](pelzo_int32* e) { return pelzoCalculateTotalCausalityPercent(nullptr, t, 2, d, 1, e); },
       "pelzoCalculateTotalCausalityPercent: Cannot calculate total causality percent: No matrix "
       "given."},
      {[&](pelzo_int32* e) {
         return pelzoCalculateTotalPulseCausalityPercent(nullptr, t, 2, d, 1e-11, 1e10, 1, e);
       },
       "pelzoCalculateTotalPulseCausalityPercent: Cannot calculate causality percent (based on "
       "pulse response): No matrix given."},
      {[&](pelzo_int32* e) { return pelzoCalculatePassivityPercent(nullptr, 1.0, e, 0.1); },
       "pelzoCalculatePassivityPercent: Cannot calculate passivity percent: No matrix given."},
      {[&](pelzo_int32* e) { return pelzoCalculateReciprocityPercent(nullptr, 1.0, e, 0.1); },
       "pelzoCalculateReciprocityPercent: Cannot calculate reciprocity percent: No matrix given."},
  };
  for (const Case& c : cases) {
    {
      ReportCapture capture;
      pelzo_int32 error = 7;
      EXPECT_TRUE(std::isnan(c.call(&error))) << c.report;
      EXPECT_EQ(error, -1) << c.report;
      EXPECT_TRUE(ReportCapture::reports().empty()) << c.report;
    }
    PelzoErrorModeScope throwing(true);
    ReportCapture capture;
    pelzo_int32 error = 7;
    EXPECT_THROW(c.call(&error), ERuntimeError) << c.report;
    ASSERT_EQ(ReportCapture::reports().size(), 1u) << c.report;
    EXPECT_EQ(ReportCapture::reports()[0], c.report);
  }
}
