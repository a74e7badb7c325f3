// Conversion of parameter matrices to time parameters and back.

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/matrix_operations/tests/matrix_test_support.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace Core::ParameterMatrixOperations;

// A matched 2-port line of delay tau: S11 = S22 = 0, S21 = S12 = exp(-j w tau).
PelzoParameterMatrix delayLine(double tau, const std::vector<double>& freqs) {
  return makeMatrix(2, freqs, [tau](int r, int c, double f) {
    return r == c ? Complex(0, 0) : std::polar(1.0, -2 * M_PI * f * tau);
  });
}

// Samples of element (r, c) of a time-parameter matrix.
std::vector<double> samples(const PelzoParameterMatrix& m, int r, int c) {
  const size_t n = m.getNumPorts();
  std::vector<double> out;
  for (size_t k = 0; k < m.getTimePoints().size(); ++k)
    out.push_back(m.getFirstValues()[c + n * (r + n * k)]);
  return out;
}

size_t peakIndex(const std::vector<double>& v) {
  return std::max_element(v.begin(), v.end()) - v.begin();
}

const TimeValue kDefaultRise{std::nan(""), TimeS};

TEST(FreqToTime, GridLayoutAndPulseOfADelayLine) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 2000);  // 10 MHz .. 20 GHz
  PelzoParameterMatrix thru_result, line_result;
  convertFreqParametersToTime(delayLine(0, f), thru_result, kDefaultRise, {0, TimeNs});
  convertFreqParametersToTime(delayLine(1e-9, f), line_result, kDefaultRise, {0, TimeNs});

  ASSERT_EQ(line_result.getTimePoints().size(), 4000u);
  EXPECT_DOUBLE_EQ(line_result.getTimeStep(), 25e-12);
  EXPECT_DOUBLE_EQ(line_result.getTimePoints()[3999], 3999 * 25e-12);
  EXPECT_EQ(line_result.getFirstValues().size(), 16000u);
  EXPECT_EQ(line_result.getSecondValues(), std::vector<double>(16000, 0.0));
  EXPECT_TRUE(line_result.getFreq().empty());
  EXPECT_EQ(line_result.getFreqUnit(), 0);
  EXPECT_EQ(line_result.getParameterType(), ParameterTime);
  EXPECT_EQ(line_result.getDataFormat(), FormatReIm);
  EXPECT_EQ(line_result.getNumPorts(), 2);

  // The thru's pulse sits at 1.2 rise + 20 ps and carries unit area; the
  // line's is the same pulse 1 ns (40 samples) later; the matched ports
  // reflect nothing.
  const double rise = getDefaultRiseTime(delayLine(0, f)).value;
  EXPECT_NEAR(rise, 42.83e-12, 0.01e-12);
  const std::vector<double> thru = samples(thru_result, 1, 0);
  const std::vector<double> line = samples(line_result, 0, 1);
  EXPECT_NEAR(peakIndex(thru) * 25e-12, 1.2 * rise + 20e-12, 12.5e-12);
  // (Sample 0 is cleared, and with it the ringing of the band edge there.)
  double area = 0;
  for (const double v : thru) area += v * 25e-12;
  EXPECT_NEAR(area, 1.0, 0.03);
  const double peak = thru[peakIndex(thru)];
  for (size_t k = 1; k + 40 < 4000; ++k) ASSERT_NEAR(line[k + 40], thru[k], 1e-9 * peak) << k;
  for (const double v : samples(line_result, 1, 1)) ASSERT_NEAR(v, 0.0, 1e-12 * peak);

  // The stimulus is the step of the same pulse: 0 before it, 1 after it.
  const std::vector<double>& step = line_result.getReferenceResponse();
  ASSERT_EQ(step.size(), 4000u);
  EXPECT_NEAR(step[1], 0.0, 1e-2);  // the band edge rings by a few thousandths
  EXPECT_NEAR(step[2000], 1.0, 1e-2);
}

// The displayed step and impedance profile of converted data: a load on
// port 1 settles at the impedance its reflection stands for, and a line of
// delay tau steps up at tau plus the pulse centre, twice as late for twice
// the line.
TEST(FreqToTime, TimeResponsesOfLoadsAndLines) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 2000);  // to 20 GHz, dt = 25 ps
  const TimeValue no_rise{0, TimePs};
  const struct {
    double gamma, impedance;
  } loads[] = {{0.0, 50.0}, {-1.0, 0.0}, {0.2, 75.0}, {-0.5, 50.0 / 3.0}};
  for (const auto& load : loads) {
    PelzoParameterMatrix time;
    convertFreqParametersToTime(
        makeMatrix(2, f, [&](int r, int c, double) { return Complex(r == c ? load.gamma : 0, 0); }),
        time, kDefaultRise, {0, TimeNs});
    std::vector<double> time_ns, z;
    time.getTimeResponse(time_ns, z, 0, 0, no_rise, false, std::nullopt, true, false);
    ASSERT_EQ(z.size(), 2000u);
    // The band edge at 20 GHz keeps the settled value within about 1 %.
    EXPECT_NEAR(z[1000], load.impedance, 0.5 + 0.01 * load.impedance) << load.gamma;
    EXPECT_NEAR(z.back(), z[1000], 1e-6 * (1 + z[1000])) << load.gamma;
  }
  const double centre = 1.2 * getDefaultRiseTime(delayLine(0, f)).value + 20e-12;
  for (const double tau : {1e-9, 2e-9}) {
    PelzoParameterMatrix time;
    convertFreqParametersToTime(delayLine(tau, f), time, kDefaultRise, {0, TimeNs});
    std::vector<double> time_ns, step;
    time.getTimeResponse(time_ns, step, 1, 0, no_rise, false, std::nullopt, false, false);
    size_t k = 0;
    while (k < step.size() && step[k] < 0.25) ++k;  // half of the halved thru step
    ASSERT_LT(k, step.size());
    EXPECT_NEAR(time_ns[k] * 1e-9, tau + centre, 25e-12) << tau;
  }
}

// A load reads its own impedance whatever reference its reflection is taken
// against.
TEST(FreqToTime, LoadsReadTheirImpedanceAtEveryReference) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 2000);
  for (const double reference : {25.0, 50.0, 75.0, 100.0}) {
    for (const double load : {30.0, 75.0}) {
      const double gamma = (load - reference) / (load + reference);
      PelzoParameterMatrix m =
          makeMatrix(2, f, [&](int r, int c, double) { return Complex(r == c ? gamma : 0, 0); });
      m.setRefImpedance(ImpedanceValue(reference, Ohm));
      PelzoParameterMatrix time;
      convertFreqParametersToTime(m, time, kDefaultRise, {0, TimeNs});
      std::vector<double> time_ns, z;
      time.getTimeResponse(time_ns, z, 0, 0, {0, TimePs}, false, std::nullopt, true, false);
      // The band edge leaves the settled step about 1.3 % of its reflection short.
      EXPECT_NEAR(z[1000], load, 0.5 + 0.02 * load) << reference << " " << load;
    }
  }
}

// Pulse responses are those of the S form at the matrix's own reference, whatever type it is
// stored in, and the way back gives the stored type again at that reference: the same network as
// Z, Y, T or ABCD converts to the time parameters of its S and comes back as what it was stored
// as. Types without an S form and time parameters of another reference are refused in words.
TEST(FreqToTime, EveryStoredFormConvertsItsScatteringForm) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 1000);
  for (const double reference : {50.0, 75.0}) {
    PelzoParameterMatrix s = makeMatrix(2, f, [](int r, int c, double f) {
      const Complex line = std::polar(0.9, -2 * M_PI * f * 0.2e-9);
      return r == c ? 0.2 * line * line : line;
    });
    s.setRefImpedance(ImpedanceValue(reference, Ohm));
    PelzoParameterMatrix s_time, s_back;
    convertFreqParametersToTime(s, s_time, kDefaultRise, {0, TimeNs});
    convertTimeParametersToFreq(s, s_time, s_back, kDefaultRise, {0, TimeNs});
    for (const ParameterType type : {ParameterZ, ParameterY, ParameterT, ParameterABCD}) {
      SCOPED_TRACE(testing::Message() << reference << " ohm, type " << type);
      PelzoParameterMatrix stored = s;
      stored.convertParameterType(type);
      PelzoParameterMatrix time, back;
      convertFreqParametersToTime(stored, time, kDefaultRise, {0, TimeNs});
      EXPECT_EQ(time.getRefImpedanceOhms(), reference);
      // Pulse responses are of the order of 1 / dt: compared relative to their peak.
      double worst = 0, peak = 0;
      for (size_t i = 0; i < time.getFirstValues().size(); ++i) {
        worst = std::max(worst, std::abs(time.getFirstValues()[i] - s_time.getFirstValues()[i]));
        peak = std::max(peak, std::abs(s_time.getFirstValues()[i]));
      }
      EXPECT_LT(worst, 1e-12 * peak);
      convertTimeParametersToFreq(stored, time, back, kDefaultRise, {0, TimeNs});
      EXPECT_EQ(back.getParameterType(), type);
      EXPECT_EQ(back.getRefImpedanceOhms(), reference);
      back.convertParameterType(ParameterS);
      worst = 0;
      for (size_t p = 0; p < f.size(); ++p)
        for (int r = 0; r < 2; ++r)
          for (int c = 0; c < 2; ++c)
            worst =
                std::max(worst, std::abs(back.getComplex(r, c, p) - s_back.getComplex(r, c, p)));
      EXPECT_LT(worst, 1e-9);
    }
  }

  PelzoParameterMatrix h = delayLine(0.2e-9, f);
  h.setParameterType(ParameterH);
  PelzoParameterMatrix result;
  EXPECT_EQ(errorText([&] { convertFreqParametersToTime(h, result, kDefaultRise, {}); }),
            "The network holds H-parameters, which have no S form here; time parameters are "
            "formed from S-parameters only.");
  PelzoParameterMatrix line_time;
  convertFreqParametersToTime(delayLine(0.2e-9, f), line_time, kDefaultRise, {});
  EXPECT_EQ(
      errorText([&] { convertTimeParametersToFreq(h, line_time, result, kDefaultRise, {}); }),
      "The S-parameters restored from the time parameters could not be converted back to "
      "H-parameters, the type the network is stored in. | Conversion from S to H or G matrix is "
      "not supported.");
  PelzoParameterMatrix at_75 = delayLine(0.2e-9, f);
  at_75.setRefImpedance(ImpedanceValue(75, Ohm));
  PelzoParameterMatrix time;
  convertFreqParametersToTime(at_75, time, kDefaultRise, {});
  EXPECT_EQ(errorText([&] {
              convertTimeParametersToFreq(delayLine(0.2e-9, f), time, result, kDefaultRise, {});
            }),
            "The time parameters were formed at a reference of 75 ohm, the network whose "
            "frequencies are restored is at 50 ohm: restore them onto the network they were "
            "formed from.");
}

TEST(FreqToTime, DelayAndRiseTimePlaceThePulse) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 1000);  // to 10 GHz, dt = 50 ps
  const PelzoParameterMatrix thru = delayLine(0, f);
  PelzoParameterMatrix a, b, c;
  convertFreqParametersToTime(thru, a, {30, TimePs}, {0, TimeNs});
  convertFreqParametersToTime(thru, b, {30, TimePs}, {0.5, TimeNs});  // 10 samples later
  convertFreqParametersToTime(thru, c, {0.06, TimeNs}, {0, TimeNs});
  const std::vector<double> pa = samples(a, 0, 1), pb = samples(b, 0, 1), pc = samples(c, 0, 1);
  const double peak = pa[peakIndex(pa)];
  for (size_t k = 1; k + 10 < pa.size(); ++k) ASSERT_NEAR(pb[k + 10], pa[k], 1e-9 * peak) << k;
  EXPECT_NEAR(peakIndex(pa) * 50e-12, 1.2 * 30e-12 + 20e-12, 25e-12);
  EXPECT_NEAR(peakIndex(pc) * 50e-12, 1.2 * 60e-12 + 20e-12, 25e-12);
}

TEST(FreqToTime, Refusals) {
  const auto flat = [](int, int, double) { return Complex(0.5, 0); };
  std::vector<double> log_freqs;
  for (int i = 0; i < 30; ++i) log_freqs.push_back(1e6 * std::pow(10.0, i / 10.0));
  const struct {
    std::vector<double> freqs;
    std::string message;
  } cases[] = {
      {log_freqs, "Frequency points must be uniformly spaced for conversion to time-parameters."},
      // One spacing 1e-5 longer than the first: beyond the relative 1e-6.
      {{1e9, 2e9, 3.00001e9},
       "Frequency points must be uniformly spaced for conversion to time-parameters."},
      {{1e9, 1e9, 2e9}, "Frequency points must increase for conversion to time-parameters."},
      {{2e9, 1e9, 0}, "Frequency points must increase for conversion to time-parameters."},
      {{1e9, 1e9 + 1, 1e9 + 2},
       "Too many time points for conversion to time-parameters: 2000000004 (at most 268435456)."},
      {{1e9},
       "Conversion to time-parameters needs at least 2 frequency points; the network has 1."},
      {{0, 1e9},
       "Conversion to time-parameters resamples the network onto a grid from 0 Hz in its first "
       "step of 1 GHz, which needs at least 3 points; its points up to 1 GHz give 2. Use a "
       "network with more frequency points."},
  };
  for (const auto& c : cases) {
    PelzoParameterMatrix result;
    EXPECT_EQ(errorText([&] {
                convertFreqParametersToTime(makeMatrix(1, c.freqs, flat), result, kDefaultRise,
                                            {0, TimeNs});
              }),
              c.message);
  }
  EXPECT_EQ(errorText([&] { getDefaultRiseTime(PelzoParameterMatrix()); }),
            "Condition matrix.isValid() failed.");

  // Rise times that shape no pulse (an infinite one made every sample NaN), a delay and data
  // that are not finite: refused, never time parameters of NaN.
  const std::vector<double> f = linearFreqs(50e6, 50e6, 200);
  const std::string rise =
      "The rise time must be a finite time above 0, or NaN for the default "
      "rise time: ";
  const struct {
    TimeValue rise;
    std::string message;
  } rises[] = {
      {{INFINITY, TimeS}, rise + "inf s given."},
      {{-INFINITY, TimePs}, rise + "-inf ps given."},
      {{0.0, TimePs}, rise + "0 ps given."},
      {{-35.0, TimePs}, rise + "-35 ps given."},
      {{35.0, static_cast<TimeUnit>(9)}, rise + "35 (unit code 9) given."},
  };
  for (const auto& c : rises) {
    PelzoParameterMatrix result;
    EXPECT_EQ(errorText([&] { convertFreqParametersToTime(delayLine(0, f), result, c.rise, {}); }),
              c.message);
    EXPECT_FALSE(result.isValid(false));
  }
  PelzoParameterMatrix delayed;
  EXPECT_EQ(
      errorText([&] {
        convertFreqParametersToTime(delayLine(0, f), delayed, kDefaultRise, {INFINITY, TimeNs});
      }),
      "The delay must be a finite time: inf ns given.");
  PelzoParameterMatrix poisoned = makeMatrix(2, f, [](int r, int c, double freq) {
    return r == 1 && c == 0 && freq > 5e9 ? Complex(NAN, 0) : Complex(0.5, 0);
  });
  PelzoParameterMatrix result;
  EXPECT_EQ(errorText([&] { convertFreqParametersToTime(poisoned, result, kDefaultRise, {}); }),
            "Error converting to time-parameters: the response of element (2, 1) is not a finite "
            "number.");
}

TEST(FreqToTime, ReportsProgressPerComponentFromTheCallingThread) {
  const PelzoParameterMatrix four =
      makeMatrix(4, linearFreqs(10e6, 10e6, 100), [](int, int, double) { return Complex(0.5, 0); });
  setGlobalProgress(ProgressState::Stopped, 0, false, QString(), false);
  std::vector<double> fractions;
  const QMetaObject::Connection connection =
      QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                       [&](ProgressState::Type state, double fraction, bool shown, QString text) {
                         EXPECT_EQ(state, ProgressState::Value);
                         EXPECT_TRUE(shown);
                         EXPECT_EQ(text, "%p%");
                         fractions.push_back(fraction);
                       });
  PelzoParameterMatrix result;
  convertFreqParametersToTime(four, result, kDefaultRise, {0, TimeNs});
  QObject::disconnect(connection);
  ASSERT_FALSE(fractions.empty());
  for (size_t i = 0; i < fractions.size(); ++i) {
    EXPECT_GT(fractions[i], 0.0);
    EXPECT_LE(fractions[i], 1.0);
    EXPECT_DOUBLE_EQ(fractions[i] * 16, std::round(fractions[i] * 16));
    if (i > 0) {
      EXPECT_GT(fractions[i], fractions[i - 1]);
    }
  }
}

TEST(TimeToFreq, RoundTripRestoresTheSpectrum) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 1000);
  const PelzoParameterMatrix source = makeMatrix(2, f, [](int r, int c, double f) {
    const Complex line = std::polar(0.9, -2 * M_PI * f * 0.2e-9);
    return r == c ? 0.1 * line * line : line;
  });
  const TimeValue delay{0.1, TimeNs};
  PelzoParameterMatrix time, back;
  convertFreqParametersToTime(source, time, kDefaultRise, delay);
  convertTimeParametersToFreq(source, time, back, kDefaultRise, delay);
  ASSERT_EQ(back.getNumFreqs(), f.size());
  EXPECT_EQ(back.getFreq(), f);
  EXPECT_EQ(back.getParameterType(), ParameterS);
  EXPECT_EQ(back.getNumPorts(), 2);
  // Up to 6 GHz, where the pulse keeps more than half of its weight. Sample 0
  // of every pulse response is cleared on the way to time, and with it the
  // band-edge ringing there; that costs about 1e-2 here, but a wrong scale,
  // layout or pulse is off by far more. The way back on its own is exact (see
  // below).
  double worst = 0;
  for (size_t p = 0; p < 600; ++p)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(back.getComplex(r, c, p) - source.getComplex(r, c, p)));
  EXPECT_LT(worst, 2e-2);
}

// The way back on its own, against the closed form: an impulse of area a at
// sample k of a record of M samples dt apart is a exp(-j 2 pi f k dt) at the
// bins f = i / (M dt), over the pulse spectrum that the conversion to time
// applies (default rise time of the band, centre 3.6 sigma + delay + 20 ps).
TEST(TimeToFreq, ImpulsesComeBackAsDelaysOverThePulse) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 1000);  // to 10 GHz: dt = 50 ps
  const PelzoParameterMatrix source = delayLine(0, f);
  const TimeValue delay{0.1, TimeNs};
  PelzoParameterMatrix time, back;
  convertFreqParametersToTime(source, time, kDefaultRise, delay);
  const size_t samples = time.getTimePoints().size();
  ASSERT_EQ(samples, 2000u);
  const double dt = 50e-12;
  const int at[2][2] = {{7, 120}, {35, 1999}};
  const double area[2][2] = {{0.3, 0.8}, {-0.5, 0.2}};
  std::vector<double> impulses(4 * samples, 0.0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) impulses[c + 2 * (r + 2 * at[r][c])] = area[r][c] / dt;
  time.setDataVectors(impulses, std::vector<double>(impulses.size(), 0.0));
  convertTimeParametersToFreq(source, time, back, kDefaultRise, delay);

  ASSERT_EQ(back.getFreq(), f);
  const double sigma = std::sqrt(-2 * std::log(0.2)) / (2 * M_PI * 10e9);
  const double centre = 3.6 * sigma + 0.1e-9 + 20e-12;
  // The last point is the Nyquist bin, whose imaginary part is borrowed.
  for (size_t p = 0; p + 1 < f.size(); ++p) {
    const double w = 2 * M_PI * f[p];
    const Complex pulse = std::exp(-w * w * sigma * sigma / 2) * std::polar(1.0, -w * centre);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        const Complex expected = area[r][c] * std::polar(1.0, -w * at[r][c] * dt) / pulse;
        ASSERT_NEAR(std::abs(back.getComplex(r, c, p) - expected), 0, 1e-9 * std::abs(expected))
            << p << " " << r << c;
      }
  }
}

// The pulse divided out on the way back has the default rise time of the
// last bin of the time axis, whatever band `source` covers: time parameters
// converted from a copy extrapolated by 25 % come back over their own pulse.
// An impulse at the pulse centre leaves only the inverse pulse magnitude
// exp((w sigma)^2 / 2), which interpolates onto the source points to a few
// 1e-6.
TEST(TimeToFreq, DividesByThePulseOfTheLastBin) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, 1000);  // 10 MHz .. 10 GHz
  const PelzoParameterMatrix source = delayLine(0, f);
  PelzoParameterMatrix extrapolated = source;
  extrapolated.extrapolate(0.25);
  PelzoParameterMatrix time, back;
  convertFreqParametersToTime(extrapolated, time, kDefaultRise, {0, TimeNs});
  const size_t samples = time.getTimePoints().size();
  ASSERT_EQ(samples, 2498u);  // 1249 whole steps below 12.5 GHz
  const double dt = time.getTimeStep();
  const double last_bin = 0.5 / dt;  // 12.49 GHz
  const double sigma = std::sqrt(-2 * std::log(0.2)) / (2 * M_PI * last_bin);
  const int at = 12;
  const TimeValue delay{at * dt - 3.6 * sigma - 20e-12, TimeS};  // centre on sample 12
  std::vector<double> impulses(4 * samples, 0.0);
  for (int e = 0; e < 4; ++e) impulses[e + 4 * at] = (e + 1) * 0.25 / dt;
  time.setDataVectors(impulses, std::vector<double>(impulses.size(), 0.0));
  convertTimeParametersToFreq(source, time, back, kDefaultRise, delay);

  ASSERT_EQ(back.getFreq(), f);
  for (size_t p = 0; p < f.size(); ++p) {
    const double w = 2 * M_PI * f[p];
    for (int e = 0; e < 4; ++e) {
      const Complex expected = (e + 1) * 0.25 * std::exp(w * w * sigma * sigma / 2);
      ASSERT_NEAR(std::abs(back.getComplex(e / 2, e % 2, p) - expected), 0,
                  1e-5 * std::abs(expected))
          << p << " " << e;
    }
  }
}

}  // namespace
