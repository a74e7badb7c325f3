// The PCR calculation driver: refusals, non-passive ranges, the logged
// tables and a whole check of the example coupled pair.

#include "core/pcr/pcr_algo.h"
#include "core/pcr/pcr_algo_p.h"
#include "core/startup/core_meta_types.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace Core;
using Core::PcrImpl::Complex;
constexpr double kPi = 3.14159265358979323846;

PortNetworkPtr networkOf(const PelzoParameterMatrix& m, const QString& name = "cable.s4p") {
  auto network = PortNetworkPtr::create();
  network->setMatrix(m, true);
  network->setName(name);
  return network;
}

PortNetworkPtr delayLine(int points, double step = 50e6) {
  return networkOf(orim_test::makeMatrix(
      2, orim_test::linearFreqs(step, step, points), [](int r, int c, double f) {
        return r == c ? Complex(0.05, 0.0) : 0.9 * std::exp(Complex(0, -2 * kPi * f * 0.4e-9));
      }));
}

TEST(PcrDriverTest, RefusesUnusableInputAndKeepsTheRecord) {
  orim_test::ReportCapture reports;
  const auto withSettings = [](const std::function<void(PcrSettings&)>& change) {
    PcrSettings s;
    change(s);
    return s;
  };
  PelzoParameterMatrix falling = orim_test::makeMatrix(
      1, {1e9, 2e9, 1.5e9, 3e9}, [](int, int, double) { return Complex(0.5); });
  struct Case {
    const char* name;
    PortNetworkPtr network;
    PcrSettings settings;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"null network", PortNetworkPtr(), PcrSettings(), "Condition input_pn failed."},
      {"no ports", PortNetworkPtr::create(), PcrSettings(),
       "The PCR check needs a network with ports."},
      {"two points", delayLine(2), PcrSettings(),
       "The PCR check needs at least 3 frequency points."},
      {"points that fall", networkOf(falling), PcrSettings(),
       "The frequency points of the network must ascend."},
      {"repeated first point",
       networkOf(orim_test::makeMatrix(1, {1e9, 1e9, 2e9},
                                       [](int, int, double) { return Complex(0.5); })),
       PcrSettings(), "The frequency points of the network must ascend."},
      {"rate 0", delayLine(20), withSettings([](PcrSettings& s) { s.data_rate_.value = 0; }),
       "Invalid PCR settings: the data rate 0 Gbps."},
      {"unknown rate unit", delayLine(20),
       withSettings([](PcrSettings& s) { s.data_rate_.unit = DataRateUnit(9); }),
       "Invalid PCR settings: the data rate 20 ."},
      // A UI longer than the 1 / df record: 20 bps against 50 MHz steps.
      {"20 bps", delayLine(20), withSettings([](PcrSettings& s) {
         s.data_rate_ = {20.0, DataRateBps};
       }),
       "The data rate is too low for the frequency step of the data."},
      {"rise NaN", delayLine(20), withSettings([](PcrSettings& s) {
         s.rise_time_ = std::numeric_limits<double>::quiet_NaN();
       }),
       "Invalid PCR settings: the rise time nan UI."},
      {"no sample per UI", delayLine(20),
       withSettings([](PcrSettings& s) { s.samples_per_ui_ = 0; }),
       "Invalid PCR settings: 0 samples per UI."},
      {"a whole UI of rise", delayLine(20),
       withSettings([](PcrSettings& s) { s.rise_time_ = 1.0; }),
       "The rise time must be below 100 % of a UI."},
      {"rectangular pulse beyond 1/1.4 UI", delayLine(20), withSettings([](PcrSettings& s) {
         s.rise_time_ = 0.72;
         s.pulse_shape_ = PcrPulseRectangularWithGaussian;
       }),
       "The rise time must be below 71.43 % of a UI."},
      {"a value that is not a number",
       networkOf(orim_test::makeMatrix(
           1, orim_test::linearFreqs(1e8, 1e8, 20),
           [](int, int, double f) { return f == 5e8 ? Complex(std::nan(""), 0) : Complex(0.5); })),
       PcrSettings(), "Cannot compute the singular value decomposition."},
      {"a grid of 2^24 points", delayLine(20, 10e3), PcrSettings(),
       "The PCR time grid would need 32000002 points."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcrCheckInfo info;
    info.passivity_info_.percentage_ = 42;
    EXPECT_EQ(orim_test::errorText([&] { pcrCalculateAll(c.network, c.settings, info); }),
              c.message);
    EXPECT_EQ(info.passivity_info_.percentage_, 42);
  }
}

TEST(PcrDriverTest, WhatWouldNotFitInMemoryIsRefusedBeforeAnyWork) {
  constexpr double kGiB = double(1 << 30);
  // The 16-port benchmark record (10 000 points to 100 GHz, the defaults: 32 002 grid points)
  // stays far below any machine's share; 32 767 samples per UI at 20 Gbps on 50 MHz steps
  // (6 553 402 points) does not fit into 16 GiB even on one thread.
  EXPECT_LT(PcrImpl::pcrEstimatedPeakBytes(32002, 16, 16), 2 * kGiB);
  EXPECT_GT(PcrImpl::pcrEstimatedPeakBytes(6553402, 4, 1), 0.8 * 16 * kGiB);

  // Under a 16 GiB address-space limit the budget is below that on every machine.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit bounded = saved;
  bounded.rlim_cur = std::min<rlim_t>(saved.rlim_max, rlim_t(16) << 30);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &bounded), 0);
  EXPECT_LE(PcrImpl::pcrMemoryBudgetBytes(), 0.8 * 16 * kGiB);
  orim_test::ReportCapture reports;
  orim_test::ThreadCountScope one_thread(1);
  PcrSettings settings;
  settings.samples_per_ui_ = 32767;
  PcrCheckInfo info;
  const std::string error = orim_test::errorText([&] {
    pcrCalculateAll(networkOf(orim_test::makeMatrix(
                        4, orim_test::linearFreqs(50e6, 50e6, 200),
                        [](int r, int c, double) { return r == c ? Complex(0.1) : Complex(0.5); })),
                    settings, info);
  });
  setrlimit(RLIMIT_AS, &saved);
  // The refusal names the thread count it was estimated for.
  EXPECT_EQ(error.rfind("The PCR time grid would need 6553402 points: about ", 0), 0u) << error;
  EXPECT_NE(error.find(" GiB at a thread count of 1, more than the "), std::string::npos) << error;
}

// A thread count far above the work (OMP_NUM_THREADS=99999) is bounded by the work items, in
// the loops and in the memory estimate alike: a 16-port of 1 000 points in 10 MHz steps
// (32 002 grid points) is not refused for the threads it will never start.
TEST(PcrDriverTest, AThreadCountAboveTheWorkIsBoundedByIt) {
  orim_test::ThreadCountScope huge(99999);
  EXPECT_EQ(PcrImpl::pcrLoopThreads(PcrImpl::pcrElementPairCount(16)), 136);
  EXPECT_EQ(PcrImpl::pcrLoopThreads(3), 3);
  EXPECT_EQ(PcrImpl::pcrLoopThreads(0), 1);
  const PortNetworkPtr sixteen = networkOf(orim_test::makeMatrix(
      16, orim_test::linearFreqs(10e6, 10e6, 1000),
      [](int r, int c, double) { return r == c ? Complex(0.1) : Complex(0.01); }));
  orim_test::ReportCapture reports;
  EXPECT_EQ(orim_test::errorText([&] { pcrRefuseUnusableSettings(*sixteen, PcrSettings()); }),
            "no error");
  // With the count within the work, the loops' teams are the count.
  orim_test::ThreadCountScope four(4);
  EXPECT_EQ(PcrImpl::pcrLoopThreads(136), 4);
}

TEST(PcrDriverTest, NonPassiveRanges) {
  const PcrImpl::RealVector f = orim_test::linearFreqs(1e9, 1e9, 10);
  struct Case {
    const char* name;
    std::vector<int> above;
    QVector<double> starts, ends;
  };
  const std::vector<Case> cases = {
      {"two ranges", {3, 4, 5, 8, 9}, {f[3], f[8]}, {f[6], f[9]}},
      {"the last point only", {9}, {f[9]}, {f[9]}},
      {"never above", {}, {}, {}},
  };
  for (const Case& c : cases) {
    PcrImpl::RealVector norm(10, 1.0);  // exactly 1 counts as passive
    for (int i : c.above) norm[i] = 1.2;
    QVector<double> starts, ends;
    PcrImpl::pcrNonPassiveRanges(norm, f, starts, ends);
    EXPECT_EQ(starts, c.starts) << c.name;
    EXPECT_EQ(ends, c.ends) << c.name;
  }
}

TEST(PcrDriverTest, EstimateTables) {
  PcrCommonInfo info;
  info.model_pn_ = networkOf(orim_test::randomPassive(2, 3, 1));
  PcrComponentInfo component;
  component.time_ = {0.0, 1.0};
  component.quality_estimation_ = {0.0123456, 2};
  info.setComponentInfo(0, 0, component);
  component.quality_estimation_ = {1500, 0};
  info.setComponentInfo(1, 0, component);
  info.setComponentInfo(1, 1, PcrComponentInfo());
  EXPECT_EQ(PcrImpl::pcrEstimateTableLines(info), (QStringList{"12.346  N/A", "1.500  N/A"}));
}

TEST(PcrDriverTest, ChecksTheExampleCoupledPair) {
  registerCoreMetaTypes();
  auto network = PortNetworkPtr::create();
  ASSERT_EQ(network->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
  PcrCheckInfo info;
  QStringList lines;
  lines = orim_test::collectMessages([&] { pcrCalculateAll(network, PcrSettings(), info); });
  ASSERT_GE(lines.size(), 1 + 3 * 5);
  EXPECT_EQ(lines[0], "\nChecking matrix: \"coupled_pair.s4p\"");
  const QStringList headers = {
      "\nPassivity quality estimation (mV):", "\nCausality quality estimation (mV):",
      "\nReciprocity quality estimation (mV):"};
  for (const QString& header : headers) {
    const int at = lines.indexOf(header);
    ASSERT_GE(at, 0) << header.toStdString();
    for (int row = 1; row <= 4; ++row) {
      const QStringList cells = lines.value(at + row).split("  ");
      EXPECT_EQ(cells.size(), 4) << lines.value(at + row).toStdString();
      for (const QString& cell : cells) EXPECT_TRUE(QRegExp("\\d+\\.\\d{3}").exactMatch(cell));
    }
  }
  // A passive, reciprocal, causal simulation: everything near perfect.
  EXPECT_EQ(info.passivity_info_.percentage_, 100.0);
  EXPECT_TRUE(info.passivity_info_.non_passive_starts_.isEmpty());
  EXPECT_EQ(info.passivity_info_.norms_.size(), 800);
  EXPECT_NEAR(info.reciprocity_info_.percentage_, 100.0, 1e-6);
  EXPECT_GT(info.causality_info_.percentage_, 90.0);
  const auto element = info.causality_info_.getComponentInfo(2, 0);
  ASSERT_TRUE(element);
  EXPECT_GT(element->percentage_, 90.0);
  EXPECT_TRUE(*info.getQualityEstimation(PcrCheckReciprocity, 2, 0) < (VoltageValue{1e-3, 1}));
  EXPECT_TRUE(info.hasCompactForm());
  EXPECT_EQ(info.causality_info_.model_pn_->getMatrix().getNumFreqs(), 800u);
}

}  // namespace

namespace {

// After the tables the solver says which estimates are no verdict and why, with the elements
// they concern: a causal model that cannot be formed (at 3 Gbps, where the reflections' estimate
// is no Good verdict), and a pulse the band does not hold (only the causal estimates above the
// Good limit, the transmissions here).
TEST(PcrDriverTest, SaysWhichEstimatesAreNoVerdict) {
  orim_test::LineSpec spec;
  spec.impedance = 60.0;
  spec.delay_s = 200e-12;
  const PortNetworkPtr line =
      networkOf(orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 800)), "line.s2p");
  PcrCheckInfo info;
  PcrSettings slow;
  slow.data_rate_ = {3, DataRateGbps};
  QStringList messages = orim_test::collectMessages([&] { pcrCalculateAll(line, slow, info); });
  EXPECT_EQ(messages.filter("No quality verdict").size(), 1) << messages.join('|').toStdString();
  EXPECT_TRUE(messages.contains(
      "No quality verdict for causality S11, causality S22: its causal model cannot be formed: its "
      "magnitude vanishes (50 dB below its largest) at 2.5 GHz and 15 more points."))
      << messages.join('|').toStdString();
  PcrSettings wide;
  wide.rise_time_ = 0.2;
  messages = orim_test::collectMessages([&] { pcrCalculateAll(line, wide, info); });
  EXPECT_EQ(messages.filter("No quality verdict").size(), 1) << messages.join('|').toStdString();
  EXPECT_EQ(messages
                .filter(QRegularExpression("^No quality verdict for causality S12, causality S21: "
                                           "the test pulse needs more band than the data hold "
                                           "\\(up to 40 GHz\\)"))
                .size(),
            1)
      << messages.join('|').toStdString();
}

}  // namespace
