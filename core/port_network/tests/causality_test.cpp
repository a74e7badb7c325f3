#include "core/utilities/causality.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

#include "core/port_network/port_network.h"
#include "core/utilities/causality_p.h"
#include "core/utilities/omp_messages.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

using cd = std::complex<double>;
namespace U = Core::Utilities;
using Core::CausalityInfo;
using orim_test::collectMessages;
using orim_test::linearFreqs;
using orim_test::makeMatrix;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDf = 10e6;  // 0 .. 20 GHz in 2001 points
constexpr int kPoints = 2001;
// The check's grid stops below 20 GHz: K = 2000 points, N = 3998 samples.
const double kDt = 1.0 / (3998 * kDf);

// A causal discrete-time response: four real poles (corner near 2 GHz)
// delayed by whole time steps, z = e^{j 2 pi f dt}. Its time reversal
// (the conjugate spectrum) arrives before the delay: anti-causal.
cd response(double f, int delay_steps, double amplitude, bool reversed) {
  const cd z = std::polar(1.0, 2 * kPi * f * kDt);
  const double a = std::exp(-2 * kPi * 2e9 * kDt);
  cd g = std::pow((1.0 - a) / (1.0 - a / z), 4);
  if (reversed)
    g = std::conj(g);
  return amplitude * std::pow(z, -delay_steps) * g;
}

// Reflections delayed 80 steps, transmissions 40 steps.
PelzoParameterMatrix twoPort(bool anti_causal_s21) {
  return makeMatrix(2, linearFreqs(0.0, kDf, kPoints), [=](int r, int c, double f) {
    if (r == c)
      return response(f, 80, 0.1, false);
    return response(f, 40, 1.0, anti_causal_s21 && r == 1);
  });
}

double largestDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  const std::vector<double> ar = a.getReValues(), ai = a.getImValues();
  const std::vector<double> br = b.getReValues(), bi = b.getImValues();
  double d = 0.0;
  for (size_t i = 0; i < ar.size(); ++i)
    d = std::max(d, std::abs(cd(ar[i] - br[i], ai[i] - bi[i])));
  return d;
}

}  // namespace

TEST(CausalityCheck, CausalDelayedTwoPortIsCausalWithItsDelays) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    Core::PortNetwork network;
    network.setMatrix(twoPort(false), true);
    int progress_reports = 0;
    bool progress_off_thread = false;
    QObject context;
    QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                     &context, [&](ProgressState::Type, double, bool, QString) {
                       ++progress_reports;
                       progress_off_thread |= QThread::currentThread() != context.thread();
                     });
    QVector<CausalityInfo> records;
    const QStringList messages =
        collectMessages([&] { records = network.checkCausality(-1, -1, method); });

    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(network.getCausalityInfos(), records);
    EXPECT_EQ(network.getCausalityState(), Core::PortNetwork::CheckPassed);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const CausalityInfo& r = records[i];
      EXPECT_TRUE(r.causal_);
      EXPECT_LT(r.non_causality_, 5e-7);
      EXPECT_EQ(r.re_.size(), 2000);
      EXPECT_EQ(r.freq_.size(), 2000);
      EXPECT_GE(r.time_.size(), 3998);
      EXPECT_LE(r.time_.size(), 3999);
      EXPECT_EQ(r.time_response_.size(), r.time_.size());
      EXPECT_EQ(r.causal_time_response_.size(), r.time_.size());
      EXPECT_EQ(r.causal_re_.size(), 2000);
      // The frequency-domain model finds the delay to the time step; the
      // time-domain method has none.
      const double delay = method == 0 ? (i == 0 || i == 3 ? 80 : 40) * kDt : 0.0;
      EXPECT_NEAR(r.reference_time_, delay, 1e-3 * kDt);
    }
    QStringList components = messages.filter("Matrix component");
    components.sort();
    EXPECT_EQ(components,
              (QStringList{"Matrix component S11 is causal.", "Matrix component S12 is causal.",
                           "Matrix component S21 is causal.", "Matrix component S22 is causal."}));
    EXPECT_EQ(messages.first(), "Checking causality...");
    EXPECT_TRUE(messages.contains("Causality checked, matrix is causal."));
    EXPECT_TRUE(QRegularExpression("^Causality calculation time: \\d+ min \\d+ sec\\.$")
                    .match(messages.last())
                    .hasMatch())
        << messages.last().toStdString();
    EXPECT_GE(progress_reports, 1);
    EXPECT_FALSE(progress_off_thread);
  }
}

TEST(CausalityCheck, AntiCausalComponentIsFlaggedByTheFrequencyDomainMethod) {
  Core::PortNetwork network;
  network.setMatrix(twoPort(true), true);
  const QVector<CausalityInfo> records = network.checkCausality(-1, -1, 0);
  ASSERT_EQ(records.size(), 4);
  EXPECT_FALSE(records[2].causal_);  // S21, record row * n + col
  EXPECT_GT(records[2].non_causality_, 1e-3);
  EXPECT_TRUE(records[1].causal_);
  EXPECT_EQ(network.getCausalityState(), Core::PortNetwork::CheckFailed);

  // The time-domain method measures against delay 0, so it rates every
  // component with energy causal, this one included.
  EXPECT_TRUE(network.checkCausality(1, 0, 1).first().causal_);

  // A time-advanced element e^{+j w tau} G: its response wraps into the
  // second half of the period, the negative times, and counts there.
  for (int advance : {5, 40, 400, 1500}) {
    SCOPED_TRACE(advance);
    const PelzoParameterMatrix m =
        makeMatrix(1, linearFreqs(0.0, kDf, kPoints),
                   [=](int, int, double f) { return response(f, -advance, 1.0, false); });
    const CausalityInfo r = U::causalityCheck(m, 0, 0, 0).first();
    EXPECT_FALSE(r.causal_);
    EXPECT_GT(r.non_causality_, 0.05);
  }
}

// Counting the negative times must not eat into a causal response with a
// long delay: up to nearly half the period (1999 steps here) it still counts
// as causal, and the fitted delay is the true one. The ideal lossless line
// e^{-j w tau} is causal too while tau lies on the check's time grid.
TEST(CausalityCheck, CausalResponsesPassWhateverTheirDelay) {
  struct Case {
    int delay;
    bool ideal_line;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{333, false}, Case{1000, false},
                       Case{1950, false}, Case{40, true}, Case{1500, true}}) {
    SCOPED_TRACE(c.delay);
    const int delay = c.delay;
    const PelzoParameterMatrix m =
        makeMatrix(1, linearFreqs(0.0, kDf, kPoints), [=](int, int, double f) {
          return c.ideal_line ? std::polar(1.0, -2 * kPi * f * delay * kDt)
                              : response(f, delay, 0.7, false);
        });
    const CausalityInfo r = U::causalityCheck(m, 0, 0, 0).first();
    EXPECT_TRUE(r.causal_);
    EXPECT_LT(r.non_causality_, 5e-7);
    EXPECT_NEAR(r.reference_time_, delay * kDt, 1e-3 * kDt);
  }
}

// Each component is re-gridded on its own; its values must be the ones the
// whole matrix brought onto the grid would give, also at 0 Hz for a matrix
// that starts above it (there only element (0, 0) loses its imaginary part).
TEST(CausalityCheck, ComponentGridValuesMatchTheWholeMatrixOnTheGrid) {
  const PelzoParameterMatrix m =
      makeMatrix(2, linearFreqs(kDf, kDf, 400), [](int r, int c, double f) {
        return response(f, 7 + 3 * r + c, 0.5 + 0.1 * c, false) * std::polar(1.0, 0.3 + r);
      });
  std::vector<double> grid;
  for (double g = 0.0; g < m.getFreqValues(0).back(); g += kDf) grid.push_back(g);
  PelzoParameterMatrix whole = m;
  whole.interpolate(grid);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      SCOPED_TRACE(testing::Message() << r << "," << c);
      CausalityInfo info;
      U::causalityCheckWorker(m, r, c, info, 0);
      ASSERT_EQ(info.re_.size(), static_cast<int>(grid.size()));
      for (int k : {0, 1, 200, static_cast<int>(grid.size()) - 1}) {
        EXPECT_NEAR(info.re_[k], whole.getRe(r, c, k), 1e-14) << k;
        EXPECT_NEAR(info.im_[k], whole.getIm(r, c, k), 1e-14) << k;
      }
    }
}

TEST(CausalityCheck, LowestFrequencyMustNotExceed500MHz) {
  for (double first : {500e6, 600e6}) {
    SCOPED_TRACE(first);
    const PelzoParameterMatrix m =
        makeMatrix(1, linearFreqs(first, first, 10),
                   [](int, int, double f) { return response(f, 3, 1, false); });
    if (first <= 500e6) {
      EXPECT_EQ(U::causalityCheck(m, 0, 0, 0).size(), 1);
      continue;
    }
    try {
      U::causalityCheck(m, 0, 0, 0);
      ADD_FAILURE() << "no exception";
    } catch (const ERuntimeError& e) {
      EXPECT_STREQ(e.what(),
                   "There is no low frequency data in this matrix, causality can't be checked.");
    }
  }
}

TEST(CausalityCheck, SingleComponentsAndRefusedInputs) {
  // S12 is zero: no energy, NaN share, non-causal, and the minimum-phase
  // model of a zero magnitude does not fail.
  Core::PortNetwork network;
  network.setMatrix(makeMatrix(2, linearFreqs(0.0, kDf, 201),
                               [](int r, int c, double f) {
                                 return r == 0 && c == 1 ? cd(0.0) : response(f, 5, 0.5, false);
                               }),
                    true);
  QVector<CausalityInfo> one;
  const QStringList messages = collectMessages([&] { one = network.checkCausality(0, 1, 0); });
  ASSERT_EQ(one.size(), 1);
  EXPECT_TRUE(std::isnan(one[0].non_causality_));
  EXPECT_FALSE(one[0].causal_);
  EXPECT_TRUE(messages.contains("Causality checked, matrix component S12 is non-causal."));
  EXPECT_EQ(network.getCausalityState(), Core::PortNetwork::CheckUnknown);

  // Another method value skips the reconstruction but still rates the energy.
  const CausalityInfo plain = U::causalityCheck(network.getMatrix(), 1, 0, 2).first();
  EXPECT_TRUE(plain.causal_re_.isEmpty() && plain.causal_im_.isEmpty());
  EXPECT_TRUE(plain.causal_time_response_.isEmpty());
  EXPECT_EQ(plain.reference_time_, 0.0);
  EXPECT_TRUE(plain.causal_);

  EXPECT_THROW(U::causalityCheck(network.getMatrix(), 2, 0, 0), ERuntimeError);
  CausalityInfo info;
  try {
    U::createCausalityTimeData({0.0}, info);
    ADD_FAILURE() << "no exception";
  } catch (const ELogicError& e) {
    EXPECT_STREQ(e.what(), "Condition freq.size() >= 2 && freq.back() > 0 failed.");
  }
  // Falling frequencies never reach the last one: refused instead of looping.
  const PelzoParameterMatrix falling =
      makeMatrix(1, {2e8, 1e8, 3e8}, [](int, int, double) { return cd(1.0); });
  EXPECT_THROW(U::causalityCheck(falling, 0, 0, 0), ERuntimeError);
}

TEST(CausalityEnforcement, CausalMatrixStaysAndTheReconstructionReplacesTheRest) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    Core::PortNetwork network;
    const PelzoParameterMatrix causal = twoPort(false);
    network.setMatrix(causal, true);
    network.checkCausality(-1, -1, method);
    ASSERT_TRUE(network.enforceCausality());
    EXPECT_TRUE(network.getCausalityInfos().isEmpty());
    EXPECT_EQ(network.getMatrix().getDataFormat(), FormatReIm);
    EXPECT_LT(largestDifference(network.getMatrix(), causal), 1e-6);
  }

  Core::PortNetwork network;
  const PelzoParameterMatrix anti = twoPort(true);
  network.setMatrix(anti, true);
  EXPECT_FALSE(network.enforceCausality());  // not checked yet
  network.checkCausality(1, 0, 0);
  EXPECT_FALSE(network.enforceCausality());  // one record of four
  const QVector<CausalityInfo> records = network.checkCausality(-1, -1, 0);
  ASSERT_TRUE(network.enforceCausality());
  // S21 now holds its minimum-phase model at the grid points; 20 GHz lies
  // beyond the grid and keeps its value.
  const PelzoParameterMatrix& m = network.getMatrix();
  for (int p : {0, 700, 1999}) {
    EXPECT_DOUBLE_EQ(m.getRe(1, 0, p), records[2].causal_re_[p]);
    EXPECT_DOUBLE_EQ(m.getIm(1, 0, p), records[2].causal_im_[p]);
  }
  EXPECT_EQ(m.getRe(1, 0, 2000), anti.getRe(1, 0, 2000));
  EXPECT_GT(std::abs(m.getComplex(1, 0, 300) - anti.getComplex(1, 0, 300)), 1e-2);
}

// A matrix that starts above zero takes the grid values from its first
// frequency on: 0.3 over a step of 0.4 - 0.3 (a hair above 0.1, so the
// quotient is a hair below 3) must still map to grid index 3. The scale is
// hertz and seconds; only the ratios matter.
TEST(CausalityEnforcement, MatrixStartingAboveZeroMapsOntoItsGridIndices) {
  const PelzoParameterMatrix m = makeMatrix(1, linearFreqs(0.3, 0.1, 198), [](int, int, double f) {
    return std::exp(-std::pow(f / 5.0, 2)) * std::polar(1.0, -2 * kPi * f * 1.0);
  });
  ASSERT_LT(0.3 / (m.getFreq()[1] - m.getFreq()[0]), 3.0);
  PelzoParameterMatrix enforced = m;
  const QVector<CausalityInfo> records = U::causalityCheck(m, -1, -1, 1);
  ASSERT_TRUE(U::enforceMatrixCausality(enforced, records));
  for (int p : {0, 100, 196}) {
    EXPECT_EQ(enforced.getRe(0, 0, p), records[0].causal_re_[3 + p]);
    EXPECT_EQ(enforced.getIm(0, 0, p), records[0].causal_im_[3 + p]);
  }
  EXPECT_EQ(enforced.getRe(0, 0, 197), m.getRe(0, 0, 197));  // 20 GHz: beyond the grid
  // One grid point off would differ by about 0.6.
  EXPECT_LT(largestDifference(enforced, m), 1e-3);
}

// The fast transforms against the sums they replace, on small cases.
TEST(CausalityCheck, FastTransformsMatchTheDirectSums) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);

  // Delay-search errors for a step product that is no 1/N.
  const int n = 12;
  QVector<cd> model(n), data(n);
  for (int j = 0; j < n; ++j) {
    model[j] = {u(gen), u(gen)};
    data[j] = {u(gen), u(gen)};
  }
  const double df = 1e8, dt = 3.7e-11;
  const QVector<double> errors = U::Detail::minimumPhaseDelayErrors(model, data, df, dt, n);
  for (int k = 0; k < n; ++k) {
    double direct = 0.0;
    for (int j = 0; j < n; ++j)
      direct += std::norm(model[j] * std::polar(1.0, -2 * kPi * j * df * k * dt) - data[j]);
    EXPECT_NEAR(errors[k], direct, 1e-12 * (1.0 + direct)) << k;
  }

  // Time-domain spectrum: trapezoidal sum over w = N and w = N + 1 samples.
  const int K = 9, N = 16;
  for (int w : {N, N + 1}) {
    QVector<double> h(w, 0.0);
    for (int i = 1; i < N; ++i) h[i] = u(gen);
    const QVector<cd> fast = U::Detail::timeDomainSpectrum(h, K);
    const double step = 1.0 / (N * kDf);
    std::vector<double> t(w), f(K);
    for (int i = 0; i < w; ++i) t[i] = i * step;
    for (int k = 0; k < K; ++k) f[k] = k * kDf;
    std::vector<pelzo_complex> hv(h.begin(), h.end()), direct(K);
    inverseDftAtPoints(t.data(), hv.data(), w, f.data(), direct.data(), K, -1);
    for (int k = 0; k < K; ++k) EXPECT_LT(std::abs(fast[k] - direct[k] / step), 1e-12) << k;
  }
}

TEST(ParallelLoopFlush, SortsEmitsClearsAndRethrows) {
  QStringList queued = {"b", "c", "a"};
  QStringList shown =
      collectMessages([&] { U::ompFlushMessagesAndRethrow(queued, std::exception_ptr()); });
  EXPECT_EQ(shown, (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(queued.isEmpty());

  queued = QStringList{"late"};
  const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("worker failed"));
  shown = collectMessages(
      [&] { EXPECT_THROW(U::ompFlushMessagesAndRethrow(queued, failure), std::runtime_error); });
  EXPECT_EQ(shown, QStringList{"late"});  // messages first, then the failure
}

// The last value of S22 is missing: that component fails, the others finish.
TEST(CausalityCheck, FailingComponentFailsTheWholeCheckAfterTheOthersReport) {
  PelzoParameterMatrix m = twoPort(false);
  std::vector<double> re = m.getReValues(), im = m.getImValues();
  re.pop_back();
  im.pop_back();
  m.setReIm(re, im);
  Core::PortNetwork network;
  network.setMatrix(twoPort(false), true);
  network.checkCausality(-1, -1, 0);
  network.setMatrix(m, true);
  // One thread runs the components in order, so exactly three finish first.
  QStringList messages;
  {
    orim_test::ThreadCountScope threads(1);
    messages =
        collectMessages([&] { EXPECT_THROW(network.checkCausality(-1, -1, 0), ERuntimeError); });
  }
  EXPECT_EQ(messages.filter("Matrix component").size(), 3);
  EXPECT_TRUE(messages.filter("S22").isEmpty());
  EXPECT_TRUE(messages.filter("Causality checked").isEmpty());
  EXPECT_TRUE(network.getCausalityInfos().isEmpty());
}
