// The time-to-S conversion against closed forms: a matched through, a delayed reflection, a
// one-pole low-pass and the example line, on odd and even sample counts; the frequency grid;
// refused input.
#include "core/time_to_snp/time_to_snp.h"
#include "core/time_to_snp/time_to_snp_csv.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>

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

// The example file: a 60 ohm line of 200 ps behind a matched lead of 600 ps, driven by a 0.25 V
// step whose 30 ps edge starts at 0.2 ns, sampled every 10 ps over 10 ns. As recorded it gives
// the line, S11 = G (1 - D^2) / (1 - G^2 D^2) L^2 and S21 = (1 - G^2) D / (1 - G^2 D^2) L with D
// and L the delays of the line and the lead. At another step amplitude the held 0.25 V is not
// the step (the values were off by the ratio), and at 20 ps the first 100 samples hold the
// reflection at 1.4 ns (|S11| came out near -55 dB): both are refused with their cause.
TEST(TimeToSnpCalculate, TheExampleLineAtOtherAmplitudesAndSteps) {
  TimeToSnpSettings example;
  ASSERT_EQ(Core::timeToSnpLoadInputCsv(example, ORIM_SOURCE_DIR "/examples/time_to_snp_line.csv"),
            "");
  ASSERT_EQ(example.getTime().size(), 1001);
  // The line's reflection G; |S11| peaks at 2G / (1 + G^2) = -14.88 dB.
  const double g = 10.0 / 110.0;
  const auto delay = [](double f, double tau) { return std::polar(1.0, -2 * M_PI * f * tau); };
  const auto s11 = [&](double f) {
    const cplx d2 = delay(f, 400e-12);
    return g * (1.0 - d2) / (1.0 - g * g * d2) * delay(f, 1.2e-9);
  };
  const auto s21 = [&](double f) {
    return (1.0 - g * g) * delay(f, 200e-12) / (1.0 - g * g * delay(f, 400e-12)) *
           delay(f, 600e-12);
  };
  struct Case {
    const char* name;
    double scale;
    int step;  // every step-th sample
    const char* refusal;
  };
  const Case cases[] = {
      {"as recorded", 1.0, 1, nullptr},
      {"twice the amplitude", 2.0, 1, "but the TDR waveform is at 0.5 V at sample 100 (0.99 ns)"},
      {"half the amplitude", 0.5, 1, "but the TDR waveform is at 0.125 V at sample 100"},
      {"every second sample", 1.0, 2,
       "but the TDR waveform leaves 0.25 V (within 1 %) at 1.42 ns, before sample 100 (1.98 ns)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeToSnpSettings settings;
    QVector<double> time, tdr, tdt;
    for (int j = 0; j < example.getTime().size(); j += c.step) {
      time << example.getTime()[j];
      tdr << c.scale * example.getTdr()[j];
      tdt << c.scale * example.getTdt()[j];
    }
    settings.setTime(time);
    settings.setTdr(tdr);
    settings.setTdt(tdt);
    settings.setStopFrequency({20.0, FrequencyGHz});
    if (c.refusal != nullptr) {
      orim_test::ReportCapture reports;
      TimeToSnpResult result;
      EXPECT_THROW(Core::timeToSnpCalculate(settings, &result), ERuntimeError);
      EXPECT_FALSE(result.getFreqDomainPn());
      ASSERT_EQ(reports.reports().size(), 1u);
      EXPECT_NE(reports.reports()[0].find(c.refusal), std::string::npos) << reports.reports()[0];
      EXPECT_NE(reports.reports()[0].find("The conversion takes the incident step as the first "
                                          "100 TDR samples held at 0.25 V"),
                std::string::npos)
          << reports.reports()[0];
      continue;
    }
    const PortNetworkPtr network = convert(settings);
    ASSERT_TRUE(network);
    EXPECT_LT(maxError(network, 0, 0, s11), 1e-9);
    EXPECT_LT(maxError(network, 1, 0, s21), 1e-9);
  }
}

// An instrument's step is no clean edge: it overshoots, rings and carries noise, all within the
// first 100 samples, which the conversion keeps as measured. A 0.25 V step with a 30 ps
// raised-cosine edge from sample 20 (10 ps samples, 10 ns), its aberrations dying with a time
// constant of 50 ps (settled by sample 70), converts exactly: S11 = 0 and S21 = 1 with TDT = TDR,
// a reflection G at 3 ns and a delay of 1.5 ns with a line; 1 mV rms of noise (a wider band
// than 1 % round the level) stays within its own size. What the first 100 samples cannot be is
// refused: a record that starts on or after
// its edge (the all-NaN and |S11| = 500 results), and a dip reflected 0.3 ns after the edge.
TEST(TimeToSnpCalculate, StepAberrationsAndEdgesOutsideTheRecord) {
  const int n = 1001;
  enum Aberration { kClean, kRinging, kOvershoot };
  const auto step = [](int j, Aberration kind, double size) {
    if (j <= 20)
      return 0.0;
    if (j < 23)
      return 0.125 * (1.0 - std::cos(M_PI * (j - 20) / 3.0));
    const double t = j - 23;
    const double decay = size * std::exp(-t / 5.0);
    switch (kind) {
      case kRinging:
        return 0.25 * (1.0 + decay * std::sin(2 * M_PI * t / 8.0));
      case kOvershoot:
        return 0.25 * (1.0 + decay);
      default:
        return 0.25;
    }
  };
  std::mt19937 random(142);
  std::normal_distribution<double> normal(0.0, 1e-3);
  const auto noise = [&] {
    QVector<double> v(n);
    for (double& x : v) x = normal(random);
    return v;
  };
  const QVector<double> quiet(n, 0.0);
  const double g = 0.2;
  const auto zero = [](double) { return cplx(0.0); };
  const auto one = [](double) { return cplx(1.0); };
  const auto reflection = [g](double f) { return g * std::polar(1.0, -2 * M_PI * f * 300 * kDt); };
  const auto line = [](double f) { return std::polar(1.0, -2 * M_PI * f * 150 * kDt); };
  struct Case {
    const char* name;
    Aberration kind;
    double size;
    bool line;   // a reflection G 300 samples on and the TDT 150 samples late
    double dip;  // a low-impedance section of 60 ps, 30 samples after the edge
    QVector<double> tdr_noise, tdt_noise;
    double first_sample;  // NaN: the step's own
    double tolerance;     // on S11 and S21; 0: refused
    const char* refusal;
  };
  const double own = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"3 % ringing", kRinging, 0.03, false, 0, quiet, quiet, own, 3e-6, nullptr},
      {"5 % ringing", kRinging, 0.05, false, 0, quiet, quiet, own, 3e-6, nullptr},
      {"4 % overshoot", kOvershoot, 0.04, false, 0, quiet, quiet, own, 3e-6, nullptr},
      {"5 % ringing, line", kRinging, 0.05, true, 0, quiet, quiet, own, 1e-6, nullptr},
      // The noise's share of a bin is 1 mV * sqrt(2n) against the step's 0.4 V at 10 GHz, 0.06
      // rms there.
      {"1 mV rms noise", kClean, 0, false, 0, noise(), noise(), own, 0.3, nullptr},
      {"3 % ringing, noise, line", kRinging, 0.03, true, 0, noise(), noise(), own, 0.3, nullptr},
      {"at the level from the first sample", kClean, 0, false, 0, quiet, quiet, 0.25, 0,
       "but the TDR waveform starts at 0.25 V, not below half of that level: its incident edge "
       "is not in the record. Record the waveforms from before the edge."},
      {"first sample at 0.2499 V", kClean, 0, false, 0, quiet, quiet, 0.2499, 0,
       "starts at 0.2499 V"},
      {"a dip 0.3 ns after the edge", kClean, 0, false, 0.1, quiet, quiet, own, 0,
       "but the TDR waveform leaves 0.25 V (within 1 %) at 0.51 ns, before sample 100 (0.99 ns): "
       "what it reflects that early would count as incident."},
      {"3 % ringing and a dip", kRinging, 0.03, false, 0.1, quiet, quiet, own, 0,
       "leaves 0.25 V (within 1 %) at 0.51 ns"},
      {"the dip with noise", kClean, 0, false, 0.1, noise(), noise(), own, 0,
       "leaves 0.25 V (within 1.6 %) at 0.51 ns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto incident = [&](int j) { return step(j, c.kind, c.size); };
    QVector<double> tdr(n), tdt(n);
    for (int j = 0; j < n; ++j) {
      tdr[j] = incident(j) + (c.line ? g * incident(j - 300) : 0.0) -
               c.dip * (incident(j - 30) - incident(j - 36)) + c.tdr_noise[j];
      tdt[j] = c.line ? incident(j - 150) : incident(j);
      tdt[j] += c.tdt_noise[j];
    }
    if (!std::isnan(c.first_sample)) {
      std::fill(tdr.begin(), tdr.end(), 0.25);
      tdr[0] = c.first_sample;
      tdt = tdr;
    }
    const TimeToSnpSettings settings = settingsFor(n, tdr, tdt);
    if (c.refusal != nullptr) {
      orim_test::ReportCapture reports;
      TimeToSnpResult result;
      EXPECT_THROW(Core::timeToSnpCalculate(settings, &result), ERuntimeError);
      EXPECT_FALSE(result.getFreqDomainPn());
      ASSERT_EQ(reports.reports().size(), 1u);
      EXPECT_NE(reports.reports()[0].find(c.refusal), std::string::npos) << reports.reports()[0];
      continue;
    }
    const PortNetworkPtr network = convert(settings);
    ASSERT_TRUE(network);
    EXPECT_LT(maxError(network, 0, 0, c.line ? std::function<cplx(double)>(reflection) : zero),
              c.tolerance);
    EXPECT_LT(maxError(network, 1, 0, c.line ? std::function<cplx(double)>(line) : one),
              c.tolerance);
  }
}

}  // namespace
