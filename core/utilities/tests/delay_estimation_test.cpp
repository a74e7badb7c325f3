#include "core/utilities/delay_estimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "core/utilities/delay_estimation_p.h"
#include "libraries/support/log.h"
#include "testing/log_capture.h"

using cd = std::complex<double>;
namespace U = Core::Utilities;
using orim_test::collectMessages;

namespace {

constexpr double kPi = 3.141592653589793;

// e^{-j 2 pi f tau} on f_k = k df.
void pureDelay(int K, double df, double tau, QVector<cd>& H, QVector<double>& f) {
  H.resize(K);
  f.resize(K);
  for (int k = 0; k < K; ++k) {
    f[k] = k * df;
    H[k] = std::polar(1.0, -2.0 * kPi * f[k] * tau);
  }
}

}  // namespace

TEST(DelayEstimation, PureDelayIsFoundInsideTheAnnouncedInterval) {
  struct Case {
    int K;
    double df;
    double tau;
    const char* message;
  };
  const Case cases[] = {
      {2001, 10e6, 1e-9, "delay interval=[1e-10,1e-08]"},
      {401, 50e6, 2.5e-9, "delay interval=[2.5e-10,2.5e-08]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tau);
    QVector<cd> H;
    QVector<double> f;
    pureDelay(c.K, c.df, c.tau, H, f);
    double delay = 0.0;
    const QStringList messages = collectMessages([&] { delay = U::estimateDelayInterval(H, f); });
    EXPECT_EQ(messages, QStringList{c.message});
    // Candidates lie (10 - 0.1) tau / 1023 apart.
    EXPECT_NEAR(delay, c.tau, 2.0 * 9.9 * c.tau / 1023.0);
  }
}

TEST(DelayEstimation, WithoutAScanTheEndPointEstimateIsReturned) {
  QVector<cd> H(50, cd(0.5, 0.0));
  QVector<double> f(50);
  for (int k = 0; k < 50; ++k) f[k] = 1e8 * k;
  double delay = -1.0;
  EXPECT_TRUE(collectMessages([&] { delay = U::estimateDelayInterval(H, f); }).isEmpty());
  EXPECT_EQ(delay, 0.0);
  // A second step of zero has no scan: the end-point estimate, announced.
  const QVector<cd> H4 = {cd(1, 0), std::polar(1.0, -1.0), std::polar(1.0, -1.0),
                          std::polar(1.0, -2.0)};
  QStringList shown = collectMessages([&] {
    delay = U::estimateDelayInterval(H4, {0.0, 1e9, 1e9, 2e9});
  });
  EXPECT_NEAR(delay, 2.0 / (2 * kPi * 2e9), 1e-22);
  EXPECT_EQ(shown.size(), 1);
  // Too few points for the scan step: the end-point estimate only.
  EXPECT_NEAR(U::estimateDelayInterval({cd(1, 0), std::polar(1.0, -1.0)}, {0.0, 1e9}),
              1.0 / (2 * kPi * 1e9), 1e-22);
}

// A constant negative response (an inverted crosstalk term) has no delay, whatever the last
// bits of its imaginary parts: phases that jitter between +pi and -pi count no turn.
TEST(DelayEstimation, APhaseAtTheCutKeepsItsDelayWhateverItsLastBits) {
  QVector<double> f(80);
  for (int k = 0; k < 80; ++k) f[k] = 1e8 * (k + 1);
  for (double tiny : {0.0, 1e-17, 1e-13}) {
    SCOPED_TRACE(tiny);
    QVector<cd> H(80);
    for (int k = 0; k < 80; ++k) H[k] = cd(-0.0158, k % 2 == 0 ? tiny : -tiny);
    double delay = -1.0;
    EXPECT_TRUE(collectMessages([&] { delay = U::estimateDelayInterval(H, f); }).isEmpty());
    EXPECT_LT(delay, 1e-11);
  }
}

// The FFT scores against the convolution written out with the full kernel
// (offsets that only meet zeros included): they must agree to rounding.
TEST(DelayEstimation, FftScoresMatchTheDirectConvolution) {
  const int K = 40;
  QVector<cd> H(K);
  for (int k = 0; k < K; ++k)
    H[k] = std::polar(1.0 - 0.01 * k, -0.7 * k) + 0.2 * std::polar(1.0, -2.1 * k);
  const QVector<double> candidates = {0.004, 0.05, 0.3, 2.0, 9.0};
  const QVector<double> scores = U::Detail::delayCandidateScores(H, candidates);
  ASSERT_EQ(scores.size(), candidates.size());
  for (int c = 0; c < candidates.size(); ++c) {
    const double v = candidates[c];
    const double o = 10.0 / v;
    const long long T = U::Detail::delayKernelHalfWidth(o);
    double sum = 0.0;
    for (long long i = T; i < T + K; ++i) {
      cd z = 0.0;
      for (long long p = 0; p <= 2 * T; ++p) {
        const long long h = i - p;
        if (h >= 0 && h < K)
          z += H[h] * U::Detail::delayKernel(static_cast<double>(T - p), v);
      }
      sum += std::abs(z);
    }
    EXPECT_NEAR(scores[c], sum / std::sqrt(o), 1e-10 * sum / std::sqrt(o)) << "v = " << v;
  }
  EXPECT_EQ(U::Detail::delayKernelHalfWidth(1.0625), 9);  // 8.5 rounds up
  EXPECT_EQ(U::Detail::delayKernelHalfWidth(1.05), 8);
}

TEST(Resampling, ValuesOutsideInsideAndAtTheEndsOfTheCurve) {
  const QVector<double> x = {1.0, 2.0, 4.0};
  const QVector<double> y = {10.0, 20.0, 40.0};
  QVector<double> out = {99.0};
  U::resampleOnGrid(y, out, x, {0.0, 1.0, 1.5, 3.0, 4.0, 5.0});
  EXPECT_EQ(out, (QVector<double>{10.0, 10.0, 15.0, 30.0, 40.0, 0.0}));
  // The search does not go back: after 3.0 a smaller value takes y[lo].
  U::resampleOnGrid(y, out, x, {3.0, 1.5});
  EXPECT_EQ(out, (QVector<double>{30.0, 20.0}));
}

TEST(Resampling, LinspaceEndsExactlyAtTheStop) {
  QVector<double> out;
  U::linspace(out, 0.1, 0.7, 4);
  ASSERT_EQ(out.size(), 4);
  EXPECT_DOUBLE_EQ(out[1], 0.3);
  EXPECT_EQ(out[3], 0.7);
  U::linspace(out, 2.0, 5.0, 1);
  EXPECT_EQ(out, QVector<double>{5.0});
  U::linspace(out, 2.0, 5.0, 0);
  EXPECT_TRUE(out.isEmpty());
}
