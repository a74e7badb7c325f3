// The time-to-S conversion against closed forms: a matched through, a delayed reflection and a
// one-pole low-pass, on odd and even sample counts; the frequency grid; refused input.
#include "core/time_to_snp/time_to_snp.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>

namespace {

using Core::TimeToSnpResult;
using Core::TimeToSnpSettings;
using cplx = std::complex<double>;

constexpr double kDt = 1e-11;

QVector<double> timeAxis(int n) {
  QVector<double> t(n);
  for (int j = 0; j < n; ++j) t[j] = j * kDt;
  return t;
}

// A raised-cosine edge from sample 10 to 15 up to 0.25 V, shifted by `delay` samples.
double incident(int j) {
  if (j <= 10)
    return 0.0;
  if (j >= 15)
    return 0.25;
  return 0.125 * (1.0 - std::cos(M_PI * (j - 10) / 5.0));
}

QVector<double> wave(int n, const std::function<double(int)>& f) {
  QVector<double> v(n);
  for (int j = 0; j < n; ++j) v[j] = f(j);
  return v;
}

TimeToSnpSettings settingsFor(int n, const QVector<double>& tdr, const QVector<double>& tdt,
                              FrequencyValue stop = {10.03, FrequencyGHz}) {
  TimeToSnpSettings settings;
  settings.setTime(timeAxis(n));
  settings.setTdr(tdr);
  settings.setTdt(tdt);
  settings.setStopFrequency(stop);
  return settings;
}

PortNetworkPtr convert(const TimeToSnpSettings& settings) {
  TimeToSnpResult result;
  Core::timeToSnpCalculate(settings, &result);
  return result.getFreqDomainPn();
}

double maxError(const PortNetworkPtr& network, int row, int col,
                const std::function<cplx(double)>& expected) {
  const PelzoParameterMatrix& m = network->getMatrix();
  double worst = 0.0;
  for (size_t p = 0; p < m.getNumFreqs(); ++p)
    worst = std::max(worst, std::abs(m.getComplex(row, col, p) - expected(m.getFreq()[p])));
  return worst;
}

TEST(TimeToSnpCalculate, ClosedFormsOnOddAndEvenCounts) {
  const double gamma = -0.2;
  for (int n : {801, 800}) {
    SCOPED_TRACE(n);
    const QVector<double> inc = wave(n, incident);
    const QVector<double> reflected =
        wave(n, [&](int j) { return incident(j) + gamma * incident(j - 300); });
    QVector<double> low_pass(n);
    for (int j = 0; j < n; ++j) low_pass[j] = (j ? 0.9 * low_pass[j - 1] : 0.0) + 0.1 * inc[j];

    const PortNetworkPtr through = convert(settingsFor(n, inc, inc));
    ASSERT_TRUE(through);
    ASSERT_EQ(through->getMatrix().getNumFreqs(), 161u);
    for (auto [row, col] : {std::pair{1, 0}, std::pair{0, 1}})
      EXPECT_LT(maxError(through, row, col, [](double) { return cplx(1.0); }), 1e-12);
    for (auto [row, col] : {std::pair{0, 0}, std::pair{1, 1}})
      EXPECT_LT(maxError(through, row, col, [](double) { return cplx(0.0); }), 1e-12);

    const PortNetworkPtr reflection = convert(settingsFor(n, reflected, inc));
    const auto delayed = [&](double f) {
      return gamma * std::polar(1.0, -2 * M_PI * f * 300 * kDt);
    };
    EXPECT_LT(maxError(reflection, 0, 0, delayed), 1e-9);
    EXPECT_LT(maxError(reflection, 1, 1, delayed), 1e-9);

    const PortNetworkPtr filter = convert(settingsFor(n, inc, low_pass));
    const auto pole = [](double f) {
      return 0.1 / (1.0 - 0.9 * std::polar(1.0, -2 * M_PI * f * kDt));
    };
    EXPECT_LT(maxError(filter, 1, 0, pole), 1e-9);
    EXPECT_LT(maxError(filter, 0, 1, pole), 1e-9);
  }
}

TEST(TimeToSnpCalculate, TransformIgnoresAConstantOffset) {
  const int n = 801;
  const QVector<double> v = wave(n, [](int j) { return incident(j - 40) * std::exp(-j / 900.0); });
  const QVector<double> shifted = wave(n, [&](int j) { return v[j] + 0.7; });
  std::vector<double> f1, f2;
  std::vector<cplx> s1, s2;
  Core::timeToSnpTransformWaveform(timeAxis(n), v, 5e9, f1, s1);
  Core::timeToSnpTransformWaveform(timeAxis(n), shifted, 5e9, f2, s2);
  ASSERT_EQ(s1.size(), s2.size());
  EXPECT_EQ(f1, f2);
  for (size_t p = 0; p < s1.size(); ++p) EXPECT_LT(std::abs(s1[p] - s2[p]), 1e-12) << p;
}

TEST(TimeToSnpCalculate, NetworkLayout) {
  const int n = 801;
  const QVector<double> inc = wave(n, incident);
  const PortNetworkPtr network =
      convert(settingsFor(n, inc, wave(n, [](int j) { return 0.5 * incident(j); })));
  ASSERT_TRUE(network);
  EXPECT_EQ(network->getName(), "frequency");
  EXPECT_EQ(network->getNumPorts(), 2);
  const PelzoParameterMatrix& m = network->getMatrix();
  EXPECT_EQ(m.getParameterType(), ParameterS);
  EXPECT_EQ(m.getRefImpedance().value, 50.0);
  EXPECT_EQ(m.getFreqUnit(), FrequencyHz);
  EXPECT_EQ(m.getNumPorts(), 2);
  // Element order S11, S12, S21, S22.
  EXPECT_NEAR(std::abs(m.getComplex(1) - 0.5), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(m.getComplex(2) - 0.5), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(m.getComplex(0)), 0.0, 1e-12);
}

TEST(TimeToSnpCalculate, FrequencyGrid) {
  struct Case {
    const char* name;
    int n;
    FrequencyValue stop;
    size_t points;
    double first, last;
  };
  const Case cases[] = {
      {"801 samples, 10.03 GHz", 801, {10.03, FrequencyGHz}, 161, 62.5e6, 10.0625e9},
      // The lowest stop frequency that leaves two points or more, exactly on a grid point.
      {"801 samples, 0.125 GHz", 801, {0.125, FrequencyGHz}, 3, 62.5e6, 187.5e6},
      {"2501 samples, 1 GHz", 2501, {1.0, FrequencyGHz}, 49, 60e6, 1.02e9},
      {"801 samples at Nyquist", 801, {0.5 / kDt * 1e-6, FrequencyMHz}, 799, 62.5e6, 49.9375e9},
      {"800 samples at Nyquist",
       800,
       {0.5 / kDt * 1e-6, FrequencyMHz},
       799,
       0.5 / (799 * kDt),
       799 * 0.5 / (799 * kDt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A step within one sample: every incident bin is non-zero.
    const QVector<double> step = wave(c.n, [](int j) { return j >= 1 ? 0.25 : 0.0; });
    const PortNetworkPtr network = convert(settingsFor(c.n, step, step, c.stop));
    ASSERT_TRUE(network);
    const PelzoParameterMatrix& m = network->getMatrix();
    ASSERT_EQ(m.getNumFreqs(), c.points);
    EXPECT_NEAR(m.getFreq().front(), c.first, 1e-3);
    EXPECT_NEAR(m.getFreq().back(), c.last, 1e-3);
    for (size_t i = 0; i < 4 * c.points; ++i) {
      ASSERT_TRUE(std::isfinite(m.getComplex(i).real()) && std::isfinite(m.getComplex(i).imag()))
          << i;
    }
  }
}

// The stop frequency a refusal names, rounded for reading, is one the conversion accepts: on
// round sample intervals and on ones whose grid step has no short decimal form.
TEST(TimeToSnpCalculate, TheStopFrequencyARefusalNamesIsAccepted) {
  for (double dt : {1e-11, 1.3e-11, 0.7e-11, 3.1e-11}) {
    SCOPED_TRACE(dt);
    const QVector<double> step = wave(801, [](int j) { return j >= 1 ? 0.25 : 0.0; });
    TimeToSnpSettings settings = settingsFor(801, step, step, {0.0, FrequencyGHz});
    QVector<double> time(801);
    for (int j = 0; j < 801; ++j) time[j] = j * dt;
    settings.setTime(time);
    orim_test::ReportCapture reports;
    const std::string error = orim_test::errorText([&] { convert(settings); });
    const size_t at = error.find("at least ");
    ASSERT_NE(at, std::string::npos) << error;
    settings.setStopFrequency({std::stod(error.substr(at + 9)), FrequencyGHz});
    const PortNetworkPtr network = convert(settings);
    ASSERT_TRUE(network);
    EXPECT_GE(network->getMatrix().getNumFreqs(), 2u);
  }
}

TEST(TimeToSnpCalculate, RefusedInputKeepsTheResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const QVector<double> step = wave(801, [](int j) { return j >= 1 ? 0.25 : 0.0; });
  const QVector<double> long_step = wave(2501, [](int j) { return j >= 1 ? 0.25 : 0.0; });
  struct Case {
    const char* name;
    TimeToSnpSettings settings;
    const char* cause;
  };
  TimeToSnpSettings short_time = settingsFor(801, step, step);
  short_time.setTime(timeAxis(800));
  TimeToSnpSettings nan_time = settingsFor(801, step, step);
  QVector<double> t = nan_time.getTime();
  t[400] = nan;
  nan_time.setTime(t);
  TimeToSnpSettings equal_ends = settingsFor(3, {0, 0.25, 0.25}, {0, 0.25, 0.25});
  equal_ends.setTime({0.0, 1e-11, 0.0});
  TimeToSnpSettings descending = settingsFor(801, step, step);
  QVector<double> down = timeAxis(801);
  std::reverse(down.begin(), down.end());
  descending.setTime(down);
  const auto with = [&](int index, double value) {
    QVector<double> v = step;
    v[index] = value;
    return v;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"NaN TDR sample", settingsFor(801, with(4, nan), step), "TDR sample 5 is not a finite"},
      {"infinite TDT sample", settingsFor(801, step, with(800, inf)),
       "TDT sample 801 is not a finite"},
      {"minus infinite TDR sample", settingsFor(801, with(0, -inf), step),
       "TDR sample 1 is not a finite"},
      // Finite, but the transform's sums overflow.
      {"1e308 TDR step",
       settingsFor(801, wave(801, [](int j) { return j >= 1 ? 1e308 : 0.0; }), step),
       "The TDR waveform is too large to convert"},
      {"1e308 TDT step",
       settingsFor(801, step, wave(801, [](int j) { return j >= 1 ? 1e308 : 0.0; })),
       "The TDT waveform is too large to convert"},
      {"one sample", settingsFor(1, {0.25}, {0.25}), "at least two samples"},
      {"time shorter than TDR", short_time, "as many samples as the time vector"},
      {"NaN time", nan_time, "not a finite number"},
      {"equal first and last times", equal_ends, "must increase"},
      {"descending times", descending, "must increase"},
      {"negative stop frequency", settingsFor(801, step, step, {-1.0, FrequencyGHz}),
       "stop frequency"},
      // One output point or none is refused with the lowest stop frequency that gives two.
      {"801 samples, 0 Hz: one point", settingsFor(801, step, step, {0.0, FrequencyGHz}),
       "The stop frequency of 0 GHz leaves fewer than two output frequencies: it must be at least "
       "0.125 GHz."},
      {"unit code 9 counts as 0 Hz", settingsFor(801, step, step, {5.0, FrequencyUnit(9)}),
       "The stop frequency of 0 GHz leaves fewer"},
      {"1601 samples, 0 Hz: no point",
       settingsFor(1601, wave(1601, [](int j) { return j >= 1 ? 0.25 : 0.0; }),
                   wave(1601, [](int j) { return j >= 1 ? 0.25 : 0.0; }), {0.0, FrequencyHz}),
       "it must be at least 0.0625 GHz."},
      {"2501 samples, 0 Hz: below the first point",
       settingsFor(2501, long_step, long_step, {0.0, FrequencyGHz}),
       "it must be at least 0.08 GHz."},
      {"801 samples, 0.12 GHz", settingsFor(801, step, step, {0.12, FrequencyGHz}),
       "The stop frequency of 0.12 GHz leaves fewer"},
      {"three samples: no stop frequency helps", settingsFor(3, {0, 0.25, 0.25}, {0, 0.25, 0.25}),
       "The waveform has too few samples for two output frequencies from 0.05 GHz on (3 samples "
       "over 0.02 ns)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orim_test::ReportCapture reports;
    PortNetworkPtr previous(new Core::PortNetwork());
    TimeToSnpResult result;
    result.setFreqDomainPn(previous);
    EXPECT_THROW(Core::timeToSnpCalculate(c.settings, &result), ERuntimeError);
    EXPECT_EQ(result.getFreqDomainPn(), previous);
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_NE(reports.reports()[0].find(c.cause), std::string::npos) << reports.reports()[0];
  }
}

}  // namespace
