// Impulse responses, the fitted transfer function and the receiver noise filter.

#include "core/cat/cat_com_algo.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;
using namespace Core::CatComAlgo;

namespace {

constexpr double kBaudRate = 12.890625e9;
// 32 samples per unit interval, about 2.42 ps each. Half the sample rate is 206.25 GHz, the band
// the frequency grid has to span: 20625 steps of 10 MHz, or 20626 points with 0 Hz.
constexpr double kSampleInterval = 1.0 / kBaudRate / 32;

Reals steps(double first, double step, size_t n) {
  Reals f(n);
  for (size_t i = 0; i < n; ++i) f[i] = first + step * double(i);
  return f;
}

}  // namespace

TEST(CatComPulseTest, GaussianImpulse) {
  // H(f) = exp(-(f/f0)^2) exp(-j 2 pi f tau) has the impulse f0 sqrt(pi) exp(-(pi f0 (t - tau))^2),
  // which the grid samples as T_s times that.
  const double f0 = 10e9;
  const double tau = 1e-9;
  // The data starts at 10 MHz and ends at 60 GHz, where |H| is exp(-36), so whatever is filled in
  // at 0 Hz and from there up to 206.25 GHz carries little weight in the comparison.
  const Reals f = steps(10e6, 10e6, 6000);
  Complexes h(f.size());
  for (size_t i = 0; i < f.size(); ++i)
    h[i] = std::exp(-(f[i] / f0) * (f[i] / f0)) * std::polar(1.0, -2 * M_PI * f[i] * tau);
  EXPECT_EQ(timeGridPoints(kSampleInterval, 10e6), 20626.0);
  const CatComChannel c =
      impulseResponse(h, f, kSampleInterval, CatComAlgoOptions(), CatComChannel());
  // N = 2 * (20626 - 1) real samples, which makes the time step 1 / (N * 10 MHz) equal to the
  // sample interval.
  ASSERT_EQ(c.time_axis.size(), 41250u);
  const double peak = kSampleInterval * f0 * std::sqrt(M_PI);
  ASSERT_GT(c.impulse_response.size(), 100u);
  double worst = 0.0;
  for (size_t m = 0; m < c.time_axis.size(); ++m) {
    const double t = c.time_axis[m];
    const double expected = peak * std::exp(-std::pow(M_PI * f0 * (t - tau), 2));
    // The impulse response may end before the time axis does. Samples past its end count as 0, so
    // a cut that dropped real signal would still show in the worst error.
    const double got = m < c.impulse_response.size() ? c.impulse_response[m] : 0.0;
    worst = std::max(worst, std::abs(got - expected));
  }
  EXPECT_LT(worst, 1e-3 * peak);
  EXPECT_DOUBLE_EQ(c.time_axis[1], 1.0 / (41250 * 10e6));
  EXPECT_TRUE(std::isfinite(c.causality_error_db));
  EXPECT_LT(c.truncation_error_db, -40.0);
}

TEST(CatComPulseTest, GridAndNyquistBin) {
  EXPECT_EQ(timeGridPoints(kSampleInterval, 1e6), 206250.0);
  // A flat transfer function is an impulse at 0; the bin at h_Nyq is left out, so the
  // sample is (N - 1)/N instead of 1.
  const Reals f = steps(0.0, 10e6, 1001);
  // The input ends at 10 GHz, so a first sample near 1 also needs the magnitude 1 carried on up to
  // 206.25 GHz.
  const CatComChannel c = impulseResponse(Complexes(f.size(), 1.0), f, kSampleInterval,
                                          CatComAlgoOptions(), CatComChannel());
  ASSERT_FALSE(c.impulse_response.empty());
  EXPECT_NEAR(c.impulse_response[0], 41249.0 / 41250.0, 1e-12);

  // A delay past half the period: the impulse has no start in the first half.
  const Reals full = steps(0.0, 10e6, 20626);
  Complexes late(full.size());
  for (size_t i = 0; i < full.size(); ++i)
    late[i] = std::polar(1.0, -2 * M_PI * full[i] * 30000 * kSampleInterval);

  struct Case {
    const char* name;
    Reals f;
    Complexes h;
    const char* message;
  };
  const Case cases[] = {
      {"1 kHz step", steps(1e3, 1e3, 100), Complexes(100, 1.0),
       "The COM time grid would need 2.0625e+08 points."},
      {"late", full, late,
       "The impulse response is zero or has no start in the first half of its period."},
      {"three points", steps(0.0, 10e6, 3), Complexes(3, 1.0),
       "COM interpolation needs at least 4 frequency points, 3 given."},
  };
  for (const Case& k : cases) {
    try {
      impulseResponse(k.h, k.f, kSampleInterval, CatComAlgoOptions(), CatComChannel());
      ADD_FAILURE() << k.name;
    } catch (const ERuntimeError& error) {
      EXPECT_STREQ(error.what(), k.message) << k.name;
    }
  }
}

TEST(CatComPulseTest, FittedTransferFunction) {
  // Up to 6.45 GHz the 0.5 ns delay turns the phase about 3.2 times, so the coefficients come back
  // only if the logarithm is taken with continuous phase, not with its principal value.
  const Reals f = steps(10e6, 10e6, 645);
  const Complex c0(0.02, 0.01);
  const Complex c1(-2e-6, -1e-6);
  const Complex c2(-1e-10, -2 * M_PI * 0.5e-9);
  const Complex c3(-2e-21, 1e-21);
  Complexes h(f.size());
  for (size_t i = 0; i < f.size(); ++i)
    h[i] = std::exp(c0 + c1 * std::sqrt(f[i]) + c2 * f[i] + c3 * f[i] * f[i]);
  const auto c = fitLogPolynomial(h, f);
  // Relative limits, because the coefficients run from about 1e-2 down to 1e-21 and one absolute
  // limit would not test the small ones.
  EXPECT_LT(std::abs(c[0] - c0), 1e-9 * std::abs(c0));
  EXPECT_LT(std::abs(c[1] - c1), 1e-9 * std::abs(c1));
  EXPECT_LT(std::abs(c[2] - c2), 1e-9 * std::abs(c2));
  EXPECT_LT(std::abs(c[3] - c3), 1e-9 * std::abs(c3));
  const CatComChannel fitted = fitTransferFunction(h, f, CatComChannel());
  for (size_t i = 0; i < f.size(); ++i) EXPECT_LT(std::abs(fitted.fitted_deviation[i]), 1e-9) << i;

  // All |H| equal with zero phase: the model is H itself.
  const CatComChannel flat =
      fitTransferFunction(Complexes(20, 0.5), steps(1e8, 1e8, 20), CatComChannel());
  for (const Complex& d : flat.fitted_deviation) EXPECT_LT(std::abs(d), 1e-12);
}

TEST(CatComPulseTest, ReceiverNoiseFilter) {
  EXPECT_NEAR(std::abs(receiverNoiseFilter(0.75 * kBaudRate, 0.75, kBaudRate)), 1 / std::sqrt(2.0),
              1e-6);
  EXPECT_NEAR(std::abs(receiverNoiseFilter(0.0, 0.75, kBaudRate)), 1.0, 1e-15);
  // Coefficients stand highest power first: {2, 3} is 2x + 3, hence 3 at 0. {1, 0, 1} is x^2 + 1,
  // which has a root at j.
  EXPECT_EQ(evalPolynomial({2, 3}, 0.0), Complex(3, 0));
  EXPECT_LT(std::abs(evalPolynomial({1, 0, 1}, Complex(0, 1))), 1e-15);
}
