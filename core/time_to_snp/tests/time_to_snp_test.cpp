// The time-to-S conversion against closed forms: a matched through, a delayed reflection, a
// one-pole low-pass and the example line, on odd and even sample counts; the frequency grid;
// refused input.
#include "core/time_to_snp/time_to_snp.h"
#include "core/time_to_snp/time_to_snp_csv.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "libraries/support/log.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Records as an instrument takes them: 1001 samples 10 ps apart of a 0.25 V step whose erf edge
// (10-90 % rise) may ring and carry noise, driving a section of reflection G and 100 ps behind a
// lead of `lead`, with the TDT at the far end 0.5 ns further on. The ringing sets in with the
// edge (its envelope switched on by the edge's own shape), so the step stays as smooth as its
// edge. The line's closed form: S11 = G (1 - D^2) / (1 - G^2 D^2) A^2 and
// S21 = (1 - G^2) D / (1 - G^2 D^2) A B, with D, A, B the delays of section, lead and far lead.
struct LineRecord {
  double rise = 30e-12;
  double t50 = 200e-12;
  bool ramp = false;  // a linear ramp of `rise` from 0 to 100 % instead of the erf
  double ring = 0.0;
  double tau = 50e-12;
  double period = 80e-12;
  double noise = 0.0;  // V rms, on the TDR and the TDT
  unsigned seed = 1;
  double gamma = 0.2;
  double lead = 0.5e-9;
  double stop_ghz = 20.0;

  static constexpr double kSection = 100e-12;
  static constexpr double kFarLead = 0.5e-9;

  double edge(double t) const {
    const double x = t - t50;
    if (ramp)
      return std::clamp(0.5 + x / rise, 0.0, 1.0);
    return 0.5 * (1.0 + std::erf(x / (rise / 2.5631031310892007 * std::sqrt(2.0))));
  }
  double incident(double t) const {
    const double x = t - t50;
    double v = edge(t);
    const double envelope = ring > 0.0 ? std::exp(-x / tau) * v * v : 0.0;
    if (std::isfinite(envelope))
      v += ring * envelope * std::sin(2 * M_PI * x / period);
    return 0.25 * v;
  }
  TimeToSnpSettings settings() const {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, noise);
    QVector<double> tdr(1001), tdt(1001);
    for (int j = 0; j < 1001; ++j) {
      const double t = j * kDt;
      tdr[j] = incident(t) + gamma * incident(t - 2 * lead);
      for (int m = 1; m < 30; ++m)
        tdr[j] -= (1 - gamma * gamma) * std::pow(gamma, 2 * m - 1) *
                  incident(t - 2 * lead - 2 * m * kSection);
      for (int k = 0; k < 30; ++k)
        tdt[j] += (1 - gamma * gamma) * std::pow(gamma, 2 * k) *
                  incident(t - lead - kSection - kFarLead - 2 * k * kSection);
    }
    for (double& v : tdr) v += noise > 0.0 ? normal(random) : 0.0;
    for (double& v : tdt) v += noise > 0.0 ? normal(random) : 0.0;
    return settingsFor(1001, tdr, tdt, {stop_ghz, FrequencyGHz});
  }
  cplx s11(double f) const {
    const cplx d2 = std::polar(1.0, -4 * M_PI * f * kSection);
    return gamma * (1.0 - d2) / (1.0 - gamma * gamma * d2) * std::polar(1.0, -4 * M_PI * f * lead);
  }
  cplx s21(double f) const {
    const cplx d2 = std::polar(1.0, -4 * M_PI * f * kSection);
    return (1 - gamma * gamma) * std::polar(1.0, -2 * M_PI * f * (kSection + lead + kFarLead)) /
           (1.0 - gamma * gamma * d2);
  }
};

// The outcome of one conversion: its refusal, or its network with the words that came with it
// and the frequency from which they name the S-parameters not reliable.
struct Converted {
  std::string refusal;
  PortNetworkPtr network;
  QStringList warnings;
  double unreliable_from = std::numeric_limits<double>::infinity();  // Hz
};

Converted convertWithWords(const TimeToSnpSettings& settings) {
  Converted out;
  orim_test::ReportCapture reports;
  QStringList warnings;
  const QMetaObject::Connection connection = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [&](MessageLevel::Type level, const QString& text) {
        EXPECT_EQ(level, MessageLevel::Warning) << text.toStdString();
        warnings << text;
      });
  TimeToSnpResult result;
  try {
    Core::timeToSnpCalculate(settings, &result);
    out.network = result.getFreqDomainPn();
  } catch (const ERuntimeError&) {
    out.refusal = reports.reports().empty() ? "(no report)" : reports.reports()[0];
  }
  QObject::disconnect(connection);
  out.warnings = warnings;
  const QString marker = QStringLiteral("The S-parameters from ");
  for (const QString& w : warnings)
    if (w.contains(marker))
      out.unreliable_from =
          std::min(out.unreliable_from,
                   w.mid(w.indexOf(marker) + marker.size()).section(' ', 0, 0).toDouble() * 1e9);
  return out;
}

// No words when `words` is nullptr, else one warning that contains them.
void expectTheWords(const Converted& out, const char* words) {
  if (words == nullptr)
    EXPECT_TRUE(out.warnings.isEmpty()) << out.warnings.join("\n").toStdString();
  else
    EXPECT_TRUE(out.warnings.size() == 1 && out.warnings[0].contains(words))
        << out.warnings.join("\n").toStdString();
}

// Below the frequency the words name (over the band without words): the largest error against
// the line's closed form and the largest |S11| or |S21|.
std::pair<double, double> errorAndLargest(const Converted& c, const LineRecord& line) {
  const PelzoParameterMatrix& m = c.network->getMatrix();
  double error = 0.0;
  double largest = 0.0;
  // The words write the frequency in full, which may round the grid point up by a last bit.
  for (size_t p = 0; p < m.getNumFreqs() && m.getFreq()[p] < c.unreliable_from * (1 - 1e-12); ++p) {
    const double f = m.getFreq()[p];
    error = std::max({error, std::abs(m.getComplex(0, 0, p) - line.s11(f)),
                      std::abs(m.getComplex(1, 0, p) - line.s21(f))});
    largest = std::max({largest, std::abs(m.getComplex(0, 0, p)), std::abs(m.getComplex(1, 0, p))});
  }
  return {error, largest};
}

// The line record with a ringing step, or with another edge, at a stop frequency.
LineRecord ringingStep(double ring, double tau, double stop_ghz) {
  LineRecord line;
  line.ring = ring;
  line.tau = tau;
  line.stop_ghz = stop_ghz;
  return line;
}
LineRecord edgeStep(double rise, bool ramp, double noise, double lead, double stop_ghz) {
  LineRecord line;
  line.rise = rise;
  line.ramp = ramp;
  line.noise = noise;
  line.lead = lead;
  line.stop_ghz = stop_ghz;
  return line;
}

// The lead that puts the edge's point at `fraction` of the step at the record's first sample.
double t50StartingAt(LineRecord line, double fraction) {
  double early = -1e-9, late = 1e-9;
  for (int i = 0; i < 100; ++i) {
    line.t50 = 0.5 * (early + late);
    (line.edge(0.0) > fraction ? early : late) = line.t50;
  }
  return line.t50;
}

// A record triggered late starts up its incident edge. The transforms take its first sample for
// the step's start and lack the part of the edge before it: an 80 ps edge at 10 / 25 / 45 % of
// the step gave |S21| of 1.11 / 1.33 / 1.80. A start off the 0 V baseline by more than the band
// round the level (plus the 1 % the level may be off) is refused with the existing words; one
// at 1 % is converted, with words from where what it lacks outweighs the step's spectrum (on
// noise, the noise's words). Below the frequency they name the line comes back.
TEST(TimeToSnpCalculate, ARecordThatStartsUpItsEdge) {
  const char* const not_in_record =
      "off the step's baseline of 0 V by more than 2 % of the step: its incident edge is not in "
      "the record. Record the waveforms from before the edge.";
  struct Case {
    const char* name;
    double start;  // of the step at the first sample; 0: the edge at 0.2 ns
    double noise;
    const char* refusal;
    const char* words;  // nullptr: none
    double tolerance;
  };
  const Case cases[] = {
      {"10 %", 0.10, 0, not_in_record, nullptr, 0},
      {"25 %", 0.25, 0, "the TDR waveform starts at 0.0625 V, off the step's baseline", nullptr, 0},
      {"45 %, 1 mV", 0.45, 1e-3, "off the step's baseline of 0 V by more than 2.", nullptr, 0},
      {"on the baseline", 0, 0, nullptr, nullptr, 1e-6},
      {"1 %", 0.01, 0, nullptr, "for the record's start, 2.5 mV off the step's baseline of 0 V",
       0.03},
      // The noise's, the start's or a gain's words, whichever comes first.
      {"1 %, 0.5 mV", 0.01, 0.5e-3, nullptr, "GHz are not reliable.", 0.06},
      {"1 %, 2 mV", 0.01, 2e-3, nullptr, "GHz are not reliable.", 0.06},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= (c.noise > 0 ? 20u : 1u); ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      LineRecord line;
      line.rise = 80e-12;
      line.noise = c.noise;
      line.seed = seed;
      if (c.start > 0)
        line.t50 = t50StartingAt(line, c.start);
      const Converted out = convertWithWords(line.settings());
      if (c.refusal != nullptr) {
        EXPECT_NE(out.refusal.find(c.refusal), std::string::npos) << out.refusal;
        continue;
      }
      ASSERT_TRUE(out.network) << out.refusal;
      if (c.words == nullptr)
        EXPECT_TRUE(out.warnings.isEmpty()) << out.warnings.join("\n").toStdString();
      else
        EXPECT_TRUE(out.warnings.join("\n").contains(c.words))
            << out.warnings.join("\n").toStdString();
      EXPECT_LT(errorAndLargest(out, line).first, c.tolerance);
    }
  }
}

// The incident step is the first 100 TDR samples held at the level from there on, which holds
// only when the step has settled by then. A 30 ps edge with a 3 % ringing of 80 ps: dying away
// with 50 ps it is exact; with 0.2 ns it has settled for 20 GHz (its remnant moves the
// S-parameters by 0.006) but not for 50 GHz, where the incident spectrum is smaller (|S21|
// came out 1.12 for 0.2 ns, 1.62 for 0.3 ns); with 0.5 ns or none at all it still rings at
// sample 100 (|S11| up to 99.8 and 28.4). Those are refused in words naming it; a 12 % ringing
// that settles stays exact.
TEST(TimeToSnpCalculate, RingingThatOutlastsTheIncidentSamples) {
  const double undamped = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    LineRecord line;
    const char* refusal;  // nullptr: converted
    double tolerance;
  };
  const char* const rings =
      "The conversion takes the incident step as the first 100 TDR samples held at 0.25 V, but "
      "the incident step still rings at sample 100 (0.99 ns): its ringing, ";
  const Case cases[] = {
      {"3 %, 50 ps", ringingStep(0.03, 50e-12, 20), nullptr, 1e-6},
      {"12 %, 50 ps, 50 GHz", ringingStep(0.12, 50e-12, 50), nullptr, 1e-4},
      {"3 %, 0.2 ns", ringingStep(0.03, 0.2e-9, 20), nullptr, 0.01},
      {"3 %, 0.2 ns, 50 GHz", ringingStep(0.03, 0.2e-9, 50), rings, 0},
      {"3 %, 0.3 ns, 50 GHz", ringingStep(0.03, 0.3e-9, 50),
       "dying away with a time constant of 0.3", 0},
      {"3 %, 0.5 ns", ringingStep(0.03, 0.5e-9, 20), rings, 0},
      {"3 %, undamped", ringingStep(0.03, undamped, 20), "and not dying away, goes on after them",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted out = convertWithWords(c.line.settings());
    if (c.refusal != nullptr) {
      EXPECT_NE(out.refusal.find(c.refusal), std::string::npos) << out.refusal;
      continue;
    }
    ASSERT_TRUE(out.network) << out.refusal;
    EXPECT_TRUE(out.warnings.isEmpty()) << out.warnings.join("\n").toStdString();
    EXPECT_LT(errorAndLargest(out, c.line).first, c.tolerance);
  }
}

// Each S-parameter is a quotient by the incident step's spectrum. Where that spectrum is small
// for what else the record holds (its noise: an 80 ps edge with 0.5-2 mV gave |S11| of 29-63
// from 10 GHz on; the rounding of the sums in a near-zero bin), or where the result has a gain
// no passive device has (a 10 ps edge undersampled at 10 ps, whose reflection falls between
// samples), words name the frequency from which the S-parameters are not reliable, and below
// it the line comes back. Clean records of ordinary edges get none, up to the Nyquist frequency.
TEST(TimeToSnpCalculate, WordsNameWhereTheRecordStopsHoldingTheStep) {
  struct Case {
    const char* name;
    LineRecord line;
    const char* words;  // nullptr: none
    double tolerance;   // below the words' frequency
  };
  const Case cases[] = {
      {"10 ps, 50 GHz", edgeStep(10e-12, false, 0, 0.5e-9, 50), nullptr, 1e-6},
      {"20 ps, 50 GHz", edgeStep(20e-12, false, 0, 0.5e-9, 50), nullptr, 1e-6},
      {"40 ps, 50 GHz", edgeStep(40e-12, false, 0, 0.5e-9, 50), nullptr, 1e-5},
      {"80 ps", edgeStep(80e-12, false, 0, 0.5e-9, 20), nullptr, 1e-5},
      // The noise's words name where it can take more than 0.02 at a point (at its rms, the
      // points just below them were off by up to 0.05); the noise of the first and last
      // samples, a step's worth, takes a share at every frequency (all of the band at 2 mV).
      {"80 ps, 0.5 mV", edgeStep(80e-12, false, 0.5e-3, 0.5e-9, 20),
       "The incident step's spectrum is too small above 1.4 GHz for the noise read from the "
       "record (0.55 mV rms): its share of the S-parameters exceeds 0.02 there and reaches 9.3 "
       "at 20.05 GHz. The S-parameters from 1.4 to 20.05 GHz are not reliable.",
       0.02},
      {"80 ps, 2 mV", edgeStep(80e-12, false, 2e-3, 0.5e-9, 20), "above 0.05 GHz for the noise",
       0.02},
      {"30 ps, 1 mV", edgeStep(30e-12, false, 1e-3, 0.5e-9, 20), "above 0.55 GHz for the noise",
       0.02},
      {"9-sample ramp, 0.1 mV", edgeStep(90e-12, true, 0.1e-3, 0.5e-9, 20), "for the noise", 0.02},
      // Undersampled, the edge's spectrum folds back from above 50 GHz and the line's delay
      // off the grid moves what folds: 166 at 50 GHz (the gain's words came at 20.6 GHz, with
      // 0.07 below them).
      {"10 ps, off the sample grid, 50 GHz", edgeStep(10e-12, false, 0, 0.50137e-9, 50),
       "The samples, 10 ps apart, do not hold the incident step above 15.1 GHz", 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted out = convertWithWords(c.line.settings());
    ASSERT_TRUE(out.network) << out.refusal;
    expectTheWords(out, c.words);
    EXPECT_LT(errorAndLargest(out, c.line).first, c.tolerance);
  }

  // A bin that is nearly zero: a 6-sample raised-cosine edge has none at 25 GHz but for the
  // arithmetic's rounding (its S-parameters came out up to 3.6 there).
  const QVector<double> cosine = wave(1001, [](int j) {
    return j <= 20 ? 0.0 : j >= 26 ? 0.25 : 0.125 * (1.0 - std::cos(M_PI * (j - 20) / 6.0));
  });
  const Converted out = convertWithWords(settingsFor(1001, cosine, cosine, {50, FrequencyGHz}));
  ASSERT_TRUE(out.network) << out.refusal;
  EXPECT_TRUE(out.warnings.size() == 1 &&
              out.warnings[0].contains("is too small above 25 GHz for the rounding of the "
                                       "transforms' sums"))
      << out.warnings.join("\n").toStdString();
}

// A matched line: the TDT is the incident step `delay` later. Sampled every `dt`, an erf edge of
// `rise` keeps a part of its spectrum above the Nyquist frequency, which folds back onto the
// band. On the sample grid the folded parts keep their ratio and the line comes back exactly;
// half a sample off they turn against each other: at the Nyquist stop the page sets, |S21| came
// out -0.90 / -1.94 / -2.77 dB at 40 / 45 / 49.95 GHz for a 15 ps edge, without a word. Words
// now name the band from where that can take more than 0.02 of the S-parameters.
TEST(TimeToSnpCalculate, AMatchedLineOffTheSampleGridIsNamedWhereItsStepFolds) {
  struct Case {
    const char* name;
    double dt, rise, delay;
    int n;
    const char* words;  // nullptr: none
    double off_above;   // the error the words cover, at least
  };
  const Case cases[] = {
      {"15 ps, half a sample off", 10e-12, 15e-12, 1.005e-9, 1001,
       "The samples, 10 ps apart, do not hold the incident step above 24.4 GHz: the part of its "
       "edge above their Nyquist frequency of 50 GHz folds back onto the band, and with the "
       "device's delays off the sample grid it takes more than 0.02 of the S-parameters there "
       "and up to 1.2 at 49.95 GHz. The S-parameters from 24.4 to 49.95 GHz are not reliable.",
       1.2},
      {"40 ps, half a sample off", 10e-12, 40e-12, 1.005e-9, 1001, "above 45.45 GHz", 1.2},
      {"15 ps, a fifth of a sample off", 10e-12, 15e-12, 1.002e-9, 1001, "above 26.7 GHz", 0.7},
      {"25 ps at 5 ps, half a sample off", 5e-12, 25e-12, 1.0025e-9, 4001, "above 94.05 GHz", 1.0},
      {"15 ps, on the grid", 10e-12, 15e-12, 1.0e-9, 1001, nullptr, 0},
      {"40 ps, on the grid", 10e-12, 40e-12, 1.0e-9, 1001, nullptr, 0},
      {"25 ps at 5 ps, on the grid", 5e-12, 25e-12, 1.0e-9, 4001, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto step = [&](double t) {
      return 0.25 * 0.5 *
             (1.0 + std::erf((t - 30.3 * c.dt) / (c.rise / 2.5631031310892007 * std::sqrt(2.0))));
    };
    QVector<double> time(c.n), tdr(c.n), tdt(c.n);
    for (int j = 0; j < c.n; ++j) {
      time[j] = j * c.dt;
      tdr[j] = step(j * c.dt);
      tdt[j] = step(j * c.dt - c.delay);
    }
    TimeToSnpSettings settings;
    settings.setTime(time);
    settings.setTdr(tdr);
    settings.setTdt(tdt);
    settings.setStopFrequency({0.5 / c.dt * 1e-9, FrequencyGHz});
    const Converted out = convertWithWords(settings);
    ASSERT_TRUE(out.network) << out.refusal;
    expectTheWords(out, c.words);
    const PelzoParameterMatrix& m = out.network->getMatrix();
    double below = 0.0, above = 0.0;
    for (size_t p = 0; p < m.getNumFreqs(); ++p) {
      const double f = m.getFreq()[p];
      const double error =
          std::max(std::abs(m.getComplex(0, 0, p)),
                   std::abs(m.getComplex(1, 0, p) - std::polar(1.0, -2 * M_PI * f * c.delay)));
      (f < out.unreliable_from * (1 - 1e-12) ? below : above) =
          std::max(f < out.unreliable_from * (1 - 1e-12) ? below : above, error);
    }
    // The words come where the error reaches their 0.02 (to the grid's step); on the grid the
    // line is exact to the record's rounding.
    EXPECT_LT(below, c.words == nullptr ? 1e-4 : 0.021);
    if (c.words != nullptr) {
      EXPECT_GT(above, c.off_above);
    }
  }
}

// A reflection whose edge sets in at the end of the incident samples is a step away from the
// level, not an oscillation about it: a +10 % reflection centred at sample 102 with a 25 ps edge
// was refused as "still rings ... not dying away" where the held level gives it within 0.0003,
// and so was a TDR whose level creeps from sample 60 on. The ringing and the level are read
// from the samples before the step away; what the incident samples hold of it counts as
// incident, with words where it takes more than 0.02 of the S-parameters.
TEST(TimeToSnpCalculate, AStepAwayAtTheEndOfTheIncidentSamplesIsNoRinging) {
  const auto reflectedAt = [](double sample, double rise, double gamma, double ring) {
    LineRecord line;
    line.rise = rise;
    line.gamma = gamma;
    line.ring = ring;
    line.lead = (sample * kDt - line.t50) / 2;
    return line;
  };
  const char* const away = "The TDR waveform moves away from 0.25 V from ";
  struct Case {
    const char* name;
    LineRecord line;
    double creep;       // V, from sample 60 to 260
    const char* words;  // nullptr: none
    double tolerance;   // below the words; 0: not a line's closed form
  };
  const Case cases[] = {
      {"+10 % at sample 102, 25 ps", reflectedAt(102, 25e-12, 0.1, 0), 0, nullptr, 5e-4},
      {"+10 % at sample 100.5, 25 ps", reflectedAt(100.5, 25e-12, 0.1, 0), 0, nullptr, 0.02},
      {"+10 % at sample 100.5 on a ringing step", reflectedAt(100.5, 25e-12, 0.1, 0.03), 0, nullptr,
       0.02},
      {"+20 % at sample 101, 40 ps", reflectedAt(101, 40e-12, 0.2, 0), 0,
       "The TDR waveform moves away from 0.25 V from 0.88 ns on and is 5 mV off it at sample 100 "
       "(0.99 ns), the last the incident step is taken from: what the incident samples hold of "
       "that step away (a reflection, or a level that creeps) counts as incident and takes more "
       "than 0.02 of the S-parameters above 8.75 GHz, up to 0.19 at 20.05 GHz.",
       0.03},
      {"a level creeping by 12.5 mV", reflectedAt(150, 30e-12, 0, 0), 12.5e-3,
       "The TDR waveform moves away from 0.25 V from 0.6 ns on and is 2.4 mV off it at sample 100",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeToSnpSettings settings = c.line.settings();
    QVector<double> tdr = settings.getTdr();
    for (int j = 60; j < tdr.size(); ++j) tdr[j] += c.creep * std::min(1.0, (j - 60) / 200.0);
    settings.setTdr(tdr);
    const Converted out = convertWithWords(settings);
    ASSERT_TRUE(out.network) << out.refusal;
    if (c.words == nullptr)
      EXPECT_TRUE(out.warnings.isEmpty()) << out.warnings.join("\n").toStdString();
    else
      EXPECT_TRUE(out.warnings.size() == 1 && out.warnings[0].startsWith(away) &&
                  out.warnings[0].contains(c.words))
          << out.warnings.join("\n").toStdString();
    if (c.tolerance > 0) {
      EXPECT_LT(errorAndLargest(out, c.line).first, c.tolerance);
    }
  }
}

// A departure that follows the edge closely is the incident step's own aberration or an early
// reflection; its timing does not tell which, the TDT does: an aberration passes through the
// device and follows the transmitted edge, a reflection does not. A section of +10 % 0.12 ns
// after a 50 ps edge was converted 0.20 off with gain words from 2.8 GHz, one of +6 % 0.10 ns
// after a 30 ps edge 0.13 off. Those are refused now; the same departure in the incident step
// (it shows in the TDT) converts exactly, and where the TDT does not pass the edge sharply
// enough to tell, words name the band the departure would take as a reflection. A reflection
// that arrives while the edge still closes in on the level merges with it: the TDR turns away
// before it has come within the band, and the TDT tells it over the edge's tail.
TEST(TimeToSnpCalculate, AnEarlyDepartureIsToldByTheTdt) {
  const char* const refused =
      "and the TDT does not show that departure, as it would the incident step's own "
      "aberrations: what it reflects that early would count as incident.";
  // Before its edge has come within the band, the TDR turns away from the level.
  const char* const merged = "after its edge and before it has come within";
  const auto early = [](double rise, double gamma, double lead, double noise, double ring = 0) {
    LineRecord line;
    line.rise = rise;
    line.gamma = gamma;
    line.lead = lead;
    line.noise = noise;
    line.ring = ring;
    return line.settings();
  };
  // The step itself, or only the TDR, with a departure of 10 % from `at` to 0.2 ns later after
  // its edge; the TDT a matched line of 1 ns, or a slow edge of 120 ps that does not tell.
  const auto bumped = [](bool in_tdt, double tdt_rise, double at = 0.12e-9) {
    const auto edge = [](double t, double rise) {
      return 0.5 * (1.0 + std::erf((t - 0.2e-9) / (rise / 2.5631031310892007 * std::sqrt(2.0))));
    };
    const auto step = [&](double t, bool bump, double rise) {
      return 0.25 * (edge(t, rise) +
                     (bump ? 0.1 * (edge(t - at, rise) - edge(t - at - 0.2e-9, rise)) : 0.0));
    };
    QVector<double> tdr(1001), tdt(1001);
    for (int j = 0; j < 1001; ++j) {
      tdr[j] = step(j * kDt, true, 50e-12);
      tdt[j] = step(j * kDt - 1e-9, in_tdt, tdt_rise);
    }
    return settingsFor(1001, tdr, tdt, {20, FrequencyGHz});
  };
  struct Case {
    const char* name;
    TimeToSnpSettings settings;
    const char* refusal;  // or
    const char* words;    // nullptr: none
  };
  const Case cases[] = {
      {"+10 % 0.12 ns after a 50 ps edge", early(50e-12, 0.1, 0.06e-9, 0), refused, nullptr},
      {"+19 % 0.12 ns after a 50 ps edge, 1 mV", early(50e-12, 0.19, 0.06e-9, 1e-3), refused,
       nullptr},
      {"+6 % 0.10 ns after a 30 ps edge, 0.5 mV", early(30e-12, 0.06, 0.05e-9, 0.5e-3), refused,
       nullptr},
      // Merged with the edge (taken as its own, they came out 0.05-0.37 off below the gain
      // words from 0.45-2.9 GHz).
      {"-10 % 0.12 ns after an 80 ps edge that rings", early(80e-12, -0.1, 0.06e-9, 0, 0.03),
       merged, nullptr},
      {"-10 % 0.10 ns after an 80 ps edge, 1 mV", early(80e-12, -0.1, 0.05e-9, 1e-3), merged,
       nullptr},
      {"+19 % 0.10 ns after an 80 ps edge that rings", early(80e-12, 0.19, 0.05e-9, 0, 0.03),
       merged, nullptr},
      {"the step's own, through a matched line", bumped(true, 50e-12), nullptr, nullptr},
      {"the step's own merged with its edge", bumped(true, 50e-12, 0.06e-9), nullptr, nullptr},
      {"a TDT too slow to tell", bumped(false, 120e-12), nullptr,
       "The TDR waveform leaves 0.25 V at 0.3 ns, 0.1 ns after its edge, and the TDT does not "
       "tell whether that is the incident step's own aberration, which passes through the "
       "device, or what the device reflects, which counts as incident: as a reflection it takes "
       "more than 0.02 of the S-parameters above "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted out = convertWithWords(c.settings);
    if (c.refusal != nullptr) {
      EXPECT_NE(out.refusal.find(c.refusal), std::string::npos) << out.refusal;
      EXPECT_NE(out.refusal.find(refused), std::string::npos) << out.refusal;
      continue;
    }
    ASSERT_TRUE(out.network) << out.refusal;
    if (c.words == nullptr) {
      EXPECT_TRUE(out.warnings.isEmpty()) << out.warnings.join("\n").toStdString();
      EXPECT_LT(maxError(out.network, 0, 0, [](double) { return cplx(0.0); }), 1e-6);
      EXPECT_LT(maxError(out.network, 1, 0,
                         [](double f) { return std::polar(1.0, -2 * M_PI * f * 1e-9); }),
                1e-6);
    } else {
      EXPECT_TRUE(out.warnings.size() == 1 && out.warnings[0].startsWith(c.words))
          << out.warnings.join("\n").toStdString();
    }
  }
}

// A sweep of measurement-like records at a 20 GHz stop: edges of 1-8 samples at samples 5-60,
// ringing of 0-10 % dying away with 30 ps to 1 ns, 0-2 mV of noise, reflections of 0.5-20 %
// 0.5-3 ns after the edge (on the sample grid and off it). No accepted result has |S11| or
// |S21| above 1.03 without words, and below the frequency the words name each is within 0.1 of
// the line; a clean record (no noise, no ringing) of a 20-80 ps edge gets no words but where its
// reflection sets in before sample 100; refusals are of a step that starts off its baseline,
// still rings, or leaves its level early.
TEST(TimeToSnpCalculate, ASweepOfRealisticSteps) {
  int records = 0;
  int refused = 0;
  int words = 0;
  unsigned seed = 1;
  for (double rise : {10e-12, 30e-12, 80e-12})
    for (double t50 : {50e-12, 606e-12})
      for (auto [ring, tau] : {std::pair(0.0, 0.0), std::pair(0.03, 30e-12),
                               std::pair(0.10, 0.3e-9), std::pair(0.03, 1e-9)})
        for (double noise : {0.0, 0.5e-3, 2e-3})
          for (double gamma : {-0.005, 0.2})
            for (double lead : {0.25e-9, 1.50685e-9}) {
              LineRecord line;
              line.rise = rise;
              line.t50 = t50;
              line.ring = ring;
              line.tau = tau;
              line.period = 50e-12;
              line.noise = noise;
              line.seed = seed++;
              line.gamma = gamma;
              line.lead = lead;
              const std::string name =
                  QStringLiteral(
                      "rise %1 ps at %2 ps, ringing %3 with %4 ps, %5 mV, G %6, lead %7 ns")
                      .arg(rise * 1e12)
                      .arg(t50 * 1e12)
                      .arg(ring)
                      .arg(tau * 1e12)
                      .arg(noise * 1e3)
                      .arg(gamma)
                      .arg(lead * 1e9)
                      .toStdString();
              SCOPED_TRACE(name);
              ++records;
              const Converted out = convertWithWords(line.settings());
              if (!out.network) {
                ++refused;
                EXPECT_TRUE(out.refusal.find("off the step's baseline") != std::string::npos ||
                            out.refusal.find("still rings at sample 100") != std::string::npos ||
                            out.refusal.find("leaves 0.25 V") != std::string::npos ||
                            out.refusal.find("at sample 100 (0.99 ns): scale") != std::string::npos)
                    << out.refusal;
                continue;
              }
              words += out.warnings.isEmpty() ? 0 : 1;
              const auto [error, largest] = errorAndLargest(out, line);
              EXPECT_LE(largest, 1.03);
              EXPECT_LT(error, 0.1);
              // (but for one whose reflection sets in within the incident samples, named as such)
              if (noise == 0.0 && ring == 0.0 && rise > 10e-12) {
                EXPECT_TRUE(out.warnings.isEmpty() ||
                            out.warnings[0].startsWith("The TDR waveform moves away from 0.25 V"))
                    << out.warnings.join("\n").toStdString();
              }
            }
  EXPECT_EQ(records, 288);
  EXPECT_GT(refused, 0);
  EXPECT_GT(words, 0);
}

}  // namespace
