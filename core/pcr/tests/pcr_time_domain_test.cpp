// Pulse responses, the causal model and the time-domain estimate of the PCR
// check, against closed forms.

#include "core/pcr/pcr_algo_p.h"
#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace Core;
using namespace Core::PcrImpl;
constexpr double kPi = 3.14159265358979323846;

RealVector inverse(const ComplexVector& spectrum) {
  ComplexVector out;
  int status = 0;
  pcrFftWrapper(spectrum.size(), spectrum, out, 1.0, status);
  RealVector real(spectrum.size());
  for (size_t i = 0; i < real.size(); ++i) real[i] = out[i].real();
  return real;
}

TEST(PcrPulseTest, PulseShapesAndFilters) {
  const double R = 20e9;
  const double dt = 1.0 / (32 * R);
  const std::uint64_t n = 32 * 40 + 1;

  // Gaussian: peak at sample 47, 20 % to 80 % edge of 0.4 UI (w ~ 25.1 ps).
  ComplexVector spectrum;
  pcrGaussianPulseSpectrum(dt, R, n, 0.4, spectrum);
  ASSERT_EQ(spectrum.size(), n);
  const RealVector gauss = inverse(spectrum);
  const size_t peak = std::max_element(gauss.begin(), gauss.end()) - gauss.begin();
  EXPECT_EQ(peak, 47u);
  EXPECT_NEAR(gauss[47], 1.0, 1e-12);
  const double w = 10 * dt / std::sqrt(-std::log(gauss[57]));
  EXPECT_NEAR(w, 0.4 / R / (std::sqrt(-std::log(0.2)) - std::sqrt(-std::log(0.8))), 1e-18);
  EXPECT_NEAR(w, 25.12e-12, 0.01e-12);

  // Filters: Butterworth corner 16 GHz, Gaussian of standard deviation 30 GHz.
  const RealVector f = {0.0, 16e9, 30e9};
  const ComplexVector butterworth = pcrPulseFilter(f, R, 0.4, PcrPulseGaussianWithButterworth);
  EXPECT_NEAR(std::abs(butterworth[1] - 1.0 / Complex(1, 1)), 0.0, 1e-15);
  const ComplexVector gaussian = pcrPulseFilter(f, R, 0.4, PcrPulseRectangularWithGaussian);
  EXPECT_NEAR(gaussian[2].real(), std::exp(-0.5), 1e-15);
  EXPECT_EQ(pcrPulseFilter(f, R, 0.4, PcrPulseGaussian)[2], Complex(1.0, 0.0));

  // The rectangular shapes use an edge of 1.4 x 0.4 = 0.56 UI: 18 samples.
  const RealVector rect = inverse(pcrPulseSpectrum(dt, R, n, 0.4, PcrPulseRectangularWithGaussian));
  struct Sample {
    int index;
    double value;
  };
  for (const Sample s : {Sample{0, 0}, {18, 0}, {27, 0.5}, {36, 1}, {50, 1}, {59, 0.5}, {68, 0}})
    EXPECT_NEAR(rect[s.index], s.value, 1e-12) << s.index;
}

TEST(PcrPulseTest, DcOnlyElementGivesTheMeanOfThePulse) {
  const RealVector grid = orim_test::linearFreqs(0.0, 1e9, 161);
  const PelzoParameterMatrix m =
      orim_test::makeMatrix(1, grid, [](int, int, double f) { return f == 0 ? 1.0 : 0.0; });
  const std::uint64_t M = 2 * grid.size() - 1;
  RealVector responses(M), time(M);
  pcrMatrixPulseResponses(m, grid, 1, 10e9, 0.4, PcrPulseGaussian, responses, time);
  const double dt = pcrTimeStep(grid);
  EXPECT_DOUBLE_EQ(time[1], dt);
  const RealVector pulse = inverse(pcrPulseSpectrum(dt, 10e9, M, 0.4, PcrPulseGaussian));
  double sum = 0;
  for (double p : pulse) sum += p;
  for (size_t i = 0; i < M; i += 37) EXPECT_NEAR(responses[i], sum / double(M), 1e-14);
}

// The content beyond the band from the closed forms of the sampled pulses equals the one of the
// pulse's spectrum and filter, for every rise time the suggestion tries (the trapezoids with an
// edge of no sample, one sample and many; Gaussians narrower and wider than a sample), on
// grids of 8 and 32 samples per UI.
TEST(PcrPulseTest, BeyondBandFromTheClosedFormsEqualsTheSpectrum) {
  struct Grid {
    double gbps, df, f_last;
    int samples_per_ui;
  };
  for (const Grid g : {Grid{20, 50e6, 10e9, 32}, Grid{20, 50e6, 40e9, 32}, Grid{10, 20e6, 5e9, 8},
                       Grid{5, 37e6, 9.9e9, 32}}) {
    const RealVector u = pcrUniformGrid(
        orim_test::linearFreqs(0, g.df, int(0.5 * g.gbps * 1e9 * g.samples_per_ui / g.df) + 2));
    const double rate = g.gbps * 1e9, dt = pcrTimeStep(u);
    for (int shape :
         {PcrPulseGaussian, PcrPulseGaussianWithButterworth, PcrPulseRectangularWithGaussian})
      for (int percent = 1; percent <= 99; percent += shape == PcrPulseGaussian ? 1 : 2) {
        const double rise = percent / 100.0;
        if (shape != PcrPulseGaussian && percent > 71)
          continue;
        const double spectrum =
            pcrPulseBeyondBand(u, g.f_last, pcrPulseFilter(u, rate, rise, shape),
                               pcrPulseSpectrum(dt, rate, 2 * u.size() - 1, rise, shape));
        EXPECT_NEAR(pcrPulseBeyondBandOf(u, g.f_last, rate, rise, shape), spectrum,
                    1e-10 * spectrum + 1e-12)
            << g.gbps << " Gbps to " << g.f_last << " Hz, " << g.samples_per_ui
            << " samples per UI, shape " << shape << ", rise " << rise;
      }
  }
}

// The band reason suggests the smallest whole percent above the set rise time at which the
// pulse fits, as the search that tries every percent in turn finds it, or the Gaussian shape.
TEST(PcrPulseTest, BandReasonSuggestsTheSmallestFittingRiseTime) {
  const auto stepwise = [](const RealVector& u, double f_last, double rate, int shape,
                           double from) -> int {
    const double dt = pcrTimeStep(u);
    for (int percent = std::max(1, int(std::floor(100.0 * from)) + 1);
         percent <= (shape == PcrPulseGaussian ? 99 : 71); ++percent) {
      const double rise = percent / 100.0;
      if (pcrPulseBeyondBand(u, f_last, pcrPulseFilter(u, rate, rise, shape),
                             pcrPulseSpectrum(dt, rate, 2 * u.size() - 1, rise, shape)) <=
          kPcrPulseBeyondBandLimit)
        return percent;
    }
    return 0;
  };
  struct Case {
    double gbps, f_last;
  };
  int suggested = 0;
  for (const Case c : {Case{20, 10e9}, Case{20, 20e9}, Case{20, 5e9}, Case{10, 10e9}, Case{5, 3e9},
                       Case{10, 3e9}, Case{25, 40e9}}) {
    const double rate = c.gbps * 1e9, df = 50e6;
    const RealVector u = pcrUniformGrid(orim_test::linearFreqs(0, df, int(16 * rate / df) + 2));
    const double dt = pcrTimeStep(u);
    for (int shape :
         {PcrPulseGaussian, PcrPulseGaussianWithButterworth, PcrPulseRectangularWithGaussian})
      for (double rise : {0.2, 0.4}) {
        SCOPED_TRACE(testing::Message() << c.gbps << " Gbps to " << c.f_last << " Hz, shape "
                                        << shape << ", rise " << rise);
        const QString reason =
            pcrPulseBandReason(u, c.f_last, rate, rise, shape, pcrPulseFilter(u, rate, rise, shape),
                               pcrPulseSpectrum(dt, rate, 2 * u.size() - 1, rise, shape));
        if (reason.isEmpty())
          continue;  // the pulse fits
        const int own = stepwise(u, c.f_last, rate, shape, rise);
        const int gaussian = stepwise(u, c.f_last, rate, PcrPulseGaussian, 0.0);
        QString expected;
        if (own > 0)
          expected = QString("; a rise time of at least %1 % fits").arg(own);
        else if (shape != PcrPulseGaussian && gaussian > 0)
          expected =
              QString("; the pulse shape \"Gaussian\" with a rise time of at least %1 % fits")
                  .arg(gaussian);
        else
          expected = "; no pulse of this data rate fits, a lower data rate does";
        EXPECT_TRUE(reason.endsWith(expected)) << reason.toStdString();
        suggested += own > 0 ? 1 : 0;
      }
  }
  EXPECT_GE(suggested, 5) << "the cases reach the suggestions of rise times";
}

// What a continuation of the band at level a with the phase of a delay adds to a response, at
// any 31 (62) points one UI apart, is at most a times the pulse's causal (window) readings
// beyond the band; some delay and phase come near it, so the bound is not loose by more than
// a small factor.
TEST(PcrPulseTest, BeyondBandReadingsBoundADelayedContinuation) {
  struct Grid {
    double gbps, df, f_last;
    int shape;
  };
  for (const Grid g :
       {Grid{20, 50e6, 20e9, PcrPulseGaussian}, Grid{5, 10e6, 4.4e9, PcrPulseGaussian},
        Grid{5, 50e6, 40e9, PcrPulseGaussianWithButterworth},
        Grid{10, 20e6, 10e9, PcrPulseRectangularWithGaussian}}) {
    SCOPED_TRACE(testing::Message()
                 << g.gbps << " Gbps to " << g.f_last << " Hz, shape " << g.shape);
    const double rate = g.gbps * 1e9;
    const RealVector u = pcrUniformGrid(orim_test::linearFreqs(0, g.df, int(16 * rate / g.df) + 2));
    const std::int64_t M = std::int64_t(2 * u.size() - 1);
    const double dt = pcrTimeStep(u), q = 1.0 / (rate * dt);
    const ComplexVector filter = pcrPulseFilter(u, rate, 0.4, g.shape);
    const ComplexVector pulse = pcrPulseSpectrum(dt, rate, std::uint64_t(M), 0.4, g.shape);
    const PcrBeyondBandReadings readings =
        pcrPulseBeyondBandReadings(u, g.f_last, rate, filter, pulse);
    ASSERT_GT(readings.causal, 0.0);
    ASSERT_GE(readings.window, readings.causal);
    const double a = 0.8;
    double closest = 0.0;
    for (double tau : {0.0, 0.37e-9, 1.3e-9, 4.1e-9})
      for (double phase : {0.0, 1.1, 2.5}) {
        ComplexVector H(u.size());
        for (size_t k = 0; k < u.size(); ++k)
          if (u[k] > g.f_last)
            H[k] = std::polar(a, phase - 2 * kPi * u[k] * tau);
        RealVector y;
        ComplexVector work;
        pcrSpectrumPulseResponse(H, filter, pulse, y, work);
        double causal = 0.0, window = 0.0;
        for (std::int64_t start = 0; start < M; ++start) {
          double sum = 0.0;
          for (int m = 0; m < 2 * kPcrCausalReadPoints; ++m) {
            sum += std::fabs(y[size_t((start + std::int64_t(std::floor(m * q))) % M)]);
            if (m + 1 == kPcrCausalReadPoints)
              causal = std::max(causal, sum);
          }
          window = std::max(window, sum);
        }
        EXPECT_LE(causal, a * readings.causal * (1 + 1e-9)) << tau << " s, " << phase;
        EXPECT_LE(window, a * readings.window * (1 + 1e-9)) << tau << " s, " << phase;
        closest = std::max(closest, causal / (a * readings.causal));
      }
    EXPECT_GT(closest, 0.5);
  }
}

TEST(PcrCausalModelTest, Cases) {
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a whole-sample delay from DC comes back with its delay",
       [] {
         const RealVector u = orim_test::linearFreqs(0, 50e6, 801);
         const double dt = pcrTimeStep(u);
         const double tau0 = 23 * dt;
         ComplexVector H(u.size());
         for (size_t k = 0; k < u.size(); ++k) H[k] = std::exp(Complex(0, -2 * kPi * u[k] * tau0));
         ComplexVector model;
         RealVector grid;
         double delay = 0;
         pcrGetCausalModel(u, H, 10e9, 0.4, model, grid, delay);
         EXPECT_EQ(delay, 23.0);
         EXPECT_EQ(grid, u);
         double worst = 0;
         for (size_t k = 0; k < u.size(); ++k) worst = std::max(worst, std::abs(model[k] - H[k]));
         EXPECT_LT(worst, 1e-9);
       }},
      {"an all-zero element becomes the constant 1e-5",
       [] {
         const RealVector u = orim_test::linearFreqs(0, 50e6, 101);
         const PelzoParameterMatrix zero =
             orim_test::makeMatrix(2, u, [](int, int, double) { return Complex(); });
         RealVector grid, delays(4);
         PelzoParameterMatrix out;
         pcrCreateCausalMatrix(u, zero, 2, 10e9, 0.4, grid, out, delays);
         for (size_t k = 0; k < u.size(); k += 10)
           EXPECT_NEAR(std::abs(out.getComplex(1, 0, k) - 1e-5), 0.0, 1e-15);
       }},
      {"two grid points fail in the loop and leave it",
       [] {
         orim_test::ReportCapture reports;
         const PelzoParameterMatrix m = orim_test::makeMatrix(
             2, RealVector{0.0, 1e9}, [](int, int, double) { return Complex(0.5); });
         RealVector grid, delays(4);
         PelzoParameterMatrix out;
         EXPECT_EQ(orim_test::errorText([&] {
                     pcrCreateCausalMatrix({0.0, 1e9}, m, 2, 10e9, 0.4, grid, out, delays);
                   }),
                   "Condition freq_local.size() > 2 failed.");
       }},
      {"one point fails before the loop",
       [] {
         orim_test::ReportCapture reports;
         const PelzoParameterMatrix m =
             orim_test::makeMatrix(1, RealVector{0.0}, [](int, int, double) { return Complex(1); });
         RealVector grid, delays(1);
         PelzoParameterMatrix out;
         EXPECT_EQ(orim_test::errorText(
                       [&] { pcrCreateCausalMatrix({0.0}, m, 1, 10e9, 0.4, grid, out, delays); }),
                   "Condition N >= 2 failed.");
       }},
      {"101 samples: a window of 10 + 1 samples, half-width 1",
       [] {
         RealVector reference(101, 0.0), moving(101, 0.0);
         reference[4] = 1.0;
         moving[1] = 1.0;
         moving[50] = 5.0;  // outside the window
         EXPECT_EQ(pcrFindBestShift(reference, moving), 3);
         moving[100] = 2.0;  // the one tail sample is window sample 10
         // The peaks now suggest 4 - 10 = -6, and the search looks at -7 .. -5 only.
         EXPECT_EQ(pcrFindBestShift(reference, moving), -6);
         RealVector shifted;
         pcrCircularShift(RealVector{1, 2, 3}, -1, shifted);
         EXPECT_EQ(shifted, (RealVector{2, 3, 1}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

// The same data in other last bits (a negative zero, another stored form's rounding, a
// perturbation of 1e-12) take the same branch in every decision of the causal model.
TEST(PcrCausalModelTest, DataEqualButForTheirLastBitsTakeTheSameBranch) {
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise;
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a first value on the negative real axis is at +pi",
       [] {
         const RealVector f = orim_test::linearFreqs(1e8, 1e8, 20);
         const double zeros[] = {0.0, -0.0, 1e-17, -1e-17};
         for (double first : zeros) {
           ComplexVector H(f.size(), Complex(-0.05, 0.0));
           H[0] = Complex(-0.05, first);
           const RealVector phi = pcrMinusUnwrappedPhase(H);
           EXPECT_NEAR(phi[0], -kPi, 1e-15) << first;
           EXPECT_NEAR(pcrEstimateDelay(f, phi), -0.5 / f[0], 1e-20) << first;
         }
       }},
      {"a plateau equal but for its last bits gives its first sample",
       [] {
         const double plateaus[][7] = {{0, 0.5, 1, 1 + 2e-16, 1, 1 - 1e-16, 0.2},
                                       {0, 0.5, 1 - 1e-16, 1, 1 + 2e-16, 1, 0.2}};
         for (const auto& v : plateaus) EXPECT_EQ(pcrFirstMaximum(v, 7), 2);
         const double peak[] = {0, 1, 0.5, 1.001, 0};
         EXPECT_EQ(pcrFirstMaximum(peak, 5), 3);
       }},
      {"no shift aligns an inverted element: the shift does not move with the last bits",
       [&] {
         // The data's pulse is negative and settles on a plateau; its minimum-phase
         // version is positive. Every shift gives the same error but for rounding.
         RealVector reference(1001), moving(1001);
         for (size_t k = 0; k < reference.size(); ++k) {
           const double x = (double(k) - 40.0) / 5.0;
           reference[k] = std::exp(-x * x);
           moving[k] = -reference[k] + (k > 60 ? 1e-4 : 0.0);
         }
         const int shift = pcrFindBestShift(reference, moving);
         for (int seed = 0; seed < 3; ++seed) {
           RealVector rounded = moving;
           for (double& v : rounded) v *= 1.0 + 1e-12 * noise(random);
           EXPECT_EQ(pcrFindBestShift(reference, rounded), shift) << seed;
         }
       }},
      {"a magnitude that vanishes at grid points gives one model for any rounding there",
       [] {
         // A lossless 60 ohm line of 200 ps: its reflection is 0 at every 2.5 GHz.
         const RealVector u = orim_test::linearFreqs(0, 50e6, 401);
         const double g = 10.0 / 110.0;
         ComplexVector H(u.size());
         for (size_t k = 0; k < u.size(); ++k) {
           const Complex d2 = std::polar(1.0, -4 * kPi * u[k] * 2e-10);
           H[k] = g * (1.0 - d2) / (1.0 - g * g * d2);
         }
         ComplexVector reference;
         RealVector grid;
         double reference_delay = 0;
         for (Complex null : {Complex(0.0), Complex(1e-17, 0.0), std::polar(6e-15, 1.0)}) {
           ComplexVector Hn = H;
           for (size_t k = 1; k < u.size(); ++k)
             if (std::abs(Hn[k]) < 1e-12)
               Hn[k] = null;
           ComplexVector model;
           double delay = 0;
           pcrGetCausalModel(u, Hn, 20e9, 0.4, model, grid, delay);
           if (reference.empty()) {
             reference = model;
             reference_delay = delay;
             continue;
           }
           EXPECT_EQ(delay, reference_delay) << null;
           double worst = 0;
           for (size_t k = 0; k < u.size(); ++k)
             worst = std::max(worst, std::abs(model[k] - reference[k]));
           EXPECT_LT(worst, 1e-12) << null;
         }
       }},
      {"an element zero but for rounding is modelled as the zero element",
       [] {
         const RealVector u = orim_test::linearFreqs(0, 50e6, 101);
         ComplexVector H(u.size());
         for (size_t k = 0; k < u.size(); ++k) H[k] = std::polar(1e-17, double(k));
         ComplexVector model;
         RealVector grid;
         double delay = 0;
         pcrGetCausalModel(u, H, 10e9, 0.4, model, grid, delay);
         for (size_t k = 0; k < u.size(); k += 10) EXPECT_NEAR(std::abs(model[k]), 1e-5, 1e-15);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

// A lossless matched delay line on a grid from DC.
PelzoParameterMatrix delayLine(const RealVector& f, double tau) {
  return orim_test::makeMatrix(2, f, [tau](int r, int c, double x) {
    return r == c ? Complex() : std::exp(Complex(0, -2 * kPi * x * tau));
  });
}

struct Estimate {
  PcrPassivityInfo passivity;
  PcrCausalityInfo causality;
  PcrReciprocityInfo reciprocity;
};

Estimate estimate(const PelzoParameterMatrix& m, const PcrSettings& s) {
  Estimate e;
  auto network = PortNetworkPtr::create();
  network->setMatrix(m, true);
  e.passivity.model_pn_ = network->clone();
  e.causality.model_pn_ = network->clone();
  e.reciprocity.model_pn_ = network->clone();
  pcrCalculateTimeDomainQuality(m.getFreqValues(0), m, m.getNumPorts(), s.data_rate_,
                                s.samples_per_ui_, s.rise_time_, s.pulse_shape_,
                                s.extrapolation_method_, e.passivity, e.causality, e.reciprocity);
  return e;
}

PcrSettings settings(double rate, DataRateUnit unit, int samples_per_ui = 8) {
  PcrSettings s;
  s.data_rate_ = {rate, unit};
  s.samples_per_ui_ = samples_per_ui;
  return s;
}

double estimateOf(const PcrCommonInfo& info, int r, int c) {
  return info.findComponentInfo(r, c)->quality_estimation_.value;
}

TEST(PcrEstimateTest, MatchedDelayLineAndOnePort) {
  const RealVector f = orim_test::linearFreqs(0, 20e6, 501);  // to 10 GHz
  const Estimate e = estimate(delayLine(f, 0.37e-9), settings(2, DataRateGbps));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_LT(std::fabs(estimateOf(e.passivity, r, c)), 1e-9) << r << c;
      EXPECT_LT(std::fabs(estimateOf(e.reciprocity, r, c)), 1e-9) << r << c;
      EXPECT_EQ(e.passivity.findComponentInfo(r, c)->quality_estimation_.unit, 2);
      // A causal input leaves only rounding-level precursors.
      EXPECT_LT(std::fabs(estimateOf(e.causality, r, c)), 1e-4) << r << c;
    }
  const PelzoParameterMatrix one = orim_test::makeMatrix(
      1, f, [](int, int, double x) { return 0.3 * std::exp(Complex(0, -2 * kPi * x * 0.2e-9)); });
  const Estimate o = estimate(one, settings(2, DataRateGbps));
  EXPECT_EQ(estimateOf(o.reciprocity, 0, 0), 0.0);
  const PcrComponentInfo& info = *o.passivity.findComponentInfo(0, 0);
  // The responses are centred: time 0 in the middle, the record halved.
  EXPECT_EQ(info.time_[info.time_.size() / 2], 0.0);
  EXPECT_EQ(info.original_response_.size(), info.time_.size());
}

TEST(PcrEstimateTest, BandWarningRateUnitsAndThreadCounts) {
  // 20 GHz data at 20 Gbps: warned once, estimated all the same.
  const RealVector f = orim_test::linearFreqs(100e6, 100e6, 200);
  const PelzoParameterMatrix m = orim_test::makeMatrix(2, f, [](int r, int c, double x) {
    const double tau = r == c ? 0.05e-9 : (r > c ? 0.3e-9 : 0.31e-9);
    return (r == c ? 0.1 : 0.95) * std::exp(Complex(0, -2 * kPi * x * tau)) / Complex(1, x / 15e9);
  });
  QStringList messages;
  Estimate gbps;
  messages = orim_test::collectMessages([&] { gbps = estimate(m, settings(20, DataRateGbps)); });
  EXPECT_EQ(messages.count("Maximum frequency is less than recommended frequency."), 1)
      << messages.join("|").toStdString();
  Estimate mbps;
  {
    orim_test::ThreadCountScope one_thread(1);
    mbps = estimate(m, settings(20000, DataRateMbps));
  }
  Estimate eight;
  {
    orim_test::ThreadCountScope eight_threads(8);
    eight = estimate(m, settings(20, DataRateGbps));
  }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      for (const auto* pair : {&mbps, &eight}) {
        EXPECT_EQ(estimateOf(pair->passivity, r, c), estimateOf(gbps.passivity, r, c));
        EXPECT_EQ(estimateOf(pair->causality, r, c), estimateOf(gbps.causality, r, c));
        EXPECT_EQ(estimateOf(pair->reciprocity, r, c), estimateOf(gbps.reciprocity, r, c));
        EXPECT_EQ(pair->causality.findComponentInfo(r, c)->model_response_,
                  gbps.causality.findComponentInfo(r, c)->model_response_);
      }
      EXPECT_TRUE(std::isfinite(estimateOf(gbps.causality, r, c)));
    }
  EXPECT_GT(estimateOf(gbps.reciprocity, 0, 1), 1e-3);  // the two paths differ
}

TEST(PcrEstimateTest, ExtendingTheBand) {
  const RealVector f = {1e9, 2e9, 3e9};
  const PelzoParameterMatrix m = orim_test::makeMatrix(
      1, f, [](int, int, double x) { return 0.5 * std::exp(Complex(0, -2 * kPi * x * 0.1e-9)); });
  for (int method : {PcrExtrapolationZeroPadding, PcrExtrapolationConstant}) {
    RealVector f_out(6);
    PelzoParameterMatrix out;
    pcrExtendFrequencyRange(f, m, 1, method, f_out, out);
    EXPECT_EQ(f_out, (RealVector{1e9, 2e9, 3e9, 4e9, 5e9, 6e9}));
    ASSERT_EQ(out.getNumFreqs(), 6u);
    EXPECT_EQ(out.getComplex(0, 0, 2), m.getComplex(0, 0, 2));
    for (int k = 3; k < 6; ++k)
      EXPECT_NEAR(std::abs(out.getComplex(0, 0, k)), method == PcrExtrapolationConstant ? 0.5 : 0.0,
                  1e-15);
  }
  // Already reaching the band: nothing added.
  RealVector same(3);
  PelzoParameterMatrix out;
  pcrExtendFrequencyRange(f, m, 1, PcrExtrapolationConstant, same, out);
  EXPECT_EQ(out.getNumFreqs(), 3u);
}

TEST(PcrEstimateTest, ShortRecordsAndModelNetworks) {
  // df = 1 GHz at 20 Gbps: a record of 20 UI, shorter than the 31 UI of the
  // causal window.
  const RealVector f = orim_test::linearFreqs(1e9, 1e9, 40);
  PelzoParameterMatrix m = orim_test::makeMatrix(4, f, [](int r, int c, double x) {
    const double tau = 0.1e-9 * (1 + r + 2 * c);
    return (r == c ? 0.2 : 0.4) * std::exp(Complex(0, -2 * kPi * x * tau)) / Complex(1, x / 20e9);
  });
  m.setRefImpedance(ImpedanceValue(100.0, Ohm));
  m.setFreqUnit(FrequencyGHz);
  m.setPortDefinitionMappings(orim_test::allPairsMixedModeMappings(4));
  m.setPortDefinitionType(PortDefinitionHybrid);
  const Estimate e = estimate(m, settings(20, DataRateGbps, 32));
  EXPECT_EQ(e.causality.findComponentInfo(0, 0)->time_.size(), 641);
  for (const PcrCommonInfo* info : {static_cast<const PcrCommonInfo*>(&e.passivity),
                                    static_cast<const PcrCommonInfo*>(&e.causality),
                                    static_cast<const PcrCommonInfo*>(&e.reciprocity)}) {
    ASSERT_EQ(info->component_infos_.size(), 16);
    for (const PcrComponentInfo& c : info->component_infos_)
      EXPECT_TRUE(std::isfinite(c.quality_estimation_.value));
    const PelzoParameterMatrix& model = info->model_pn_->getMatrix();
    EXPECT_EQ(model.getFreq(), m.getFreq());
    EXPECT_EQ(model.getFreqUnit(), FrequencyGHz);
    EXPECT_EQ(model.getRefImpedanceOhms(), 100.0);
    EXPECT_EQ(model.getPortDefinitionType(), PortDefinitionHybrid);
    EXPECT_EQ(model.getPortDefinitionMappings().size(), m.getPortDefinitionMappings().size());
  }
  // The reciprocal model is the input transposed.
  EXPECT_EQ(e.reciprocity.model_pn_->getMatrix().getComplex(2, 1, 7), m.getComplex(1, 2, 7));
}

// A slightly non-passive, asymmetric 2-port with a small precursor in S21:
// 100 points from 25 MHz in 25 MHz steps, checked at 1 Gbps with 8 samples
// per UI (a 40-UI record).
PelzoParameterMatrix independentCheckMatrix() {
  return orim_test::makeMatrix(
      2, orim_test::linearFreqs(25e6, 25e6, 100), [](int r, int c, double x) {
        const auto delayed = [x](double tau) { return std::exp(Complex(0, -2 * kPi * x * tau)); };
        if (r == 0 && c == 0)
          return 0.15 * delayed(0.06e-9) / Complex(1, x / 6e9);
        if (r == 1 && c == 1)
          return 0.10 * delayed(0.08e-9) / Complex(1, x / 5e9);
        if (r == 1 && c == 0)
          return 1.03 * delayed(1.1e-9) / Complex(1, x / 9e9) + 0.01 * delayed(-0.3e-9);
        return 0.97 * delayed(1.13e-9) / Complex(1, x / 8e9);
      });
}

TEST(PcrEstimateTest, AgreesWithAnIndependentComputation) {
  // Per shape and element: the passivity, causality and reciprocity
  // estimates (V), and centred samples M/2 - 3, M/2, M/2 + 7, M/2 + 12 of the
  // measured, passive-model and causal-model responses, computed once with
  // NumPy from the written steps.
  struct Row {
    int shape, row, col;
    double passivity, causality, reciprocity;
    double original[4], passive[4], causal[4];
  };
  const Row rows[] = {
      {0,
       0,
       0,
       0.034822885814443184,
       0.00025135923507437293,
       0,
       {-8.1572572459047265e-06, 9.0695906636485351e-06, 0.019411487374102716,
        0.074355724754511049},
       {-5.1594202386559132e-05, -0.00044501370194350648, 0.013960770356540961,
        0.053916785610831193},
       {1.4363144316000408e-08, 1.025124013198268e-05, 0.015727415745534844, 0.074775802614741052}},
      {0,
       0,
       1,
       0.0272694687286597,
       0.00018926098588803892,
       0.061081991118075059,
       {-6.0457499900933903e-06, -6.0455204420915916e-06, 4.4751946855865348e-06,
        0.007602049679500858},
       {-0.00016729182261116351, -0.0027634625822908179, -0.00304850230442714,
        0.0072210403400914426},
       {5.0661008687914315e-10, 4.3189265317440637e-10, 1.4450556963688252e-05,
        0.0092823619644436649}},
      {0,
       1,
       0,
       0.044989433259956843,
       0.0045773023074547267,
       0.061081991118075059,
       {-1.0249057955073493e-05, 4.2674628638742209e-05, 0.0042838974754719926,
        0.012860999699475925},
       {-0.00020401219884217113, -0.0027616668001220201, 0.00023098047559767161,
        0.011261267414174879},
       {1.4419240973595983e-09, 1.2129740554398049e-09, 1.5373373150365902e-05,
        0.0098735991518669707}},
      {0,
       1,
       1,
       0.0336266888431127,
       0.00023892977224389424,
       0,
       {-7.7567787136437452e-06, 9.3909240295027706e-07, 0.011510165477544222,
        0.049761766697469741},
       {-0.00014574107611666664, -0.00026974594442518199, 0.0084399980049739629,
        0.036672461480123028},
       {1.219190409273362e-08, 6.7334038977534051e-06, 0.010383741191837706, 0.049782526034874243}},
      {1,
       0,
       0,
       0.034362070782583007,
       0.00028868925357817263,
       0,
       {-1.1479839920488935e-05, -1.4024719946756401e-05, 0.020206802477098162,
        0.071566531722189422},
       {-5.9758944842928465e-05, -0.00040621307531426296, 0.01457534790450199,
        0.051642778327410314},
       {5.801868496815638e-06, 1.7086895055921048e-05, 0.015533567995798057, 0.070683735454729058}},
      {1,
       0,
       1,
       0.027083533164344226,
       0.00072018040075198678,
       0.067480964067374472,
       {9.3993882506428858e-06, 0.00012401985771760647, 0.00036050284620005454,
        0.0038447027103567536},
       {7.5178185691915014e-05, -0.0029141228521660347, -0.0039769118842610009,
        0.0035274952583617116},
       {9.8120205841574291e-06, 1.7932423340176185e-05, -8.3167575152243281e-05,
        0.00081545874756779578}},
      {1,
       1,
       0,
       0.045181069618770282,
       0.0046647420365382823,
       0.067480964067374472,
       {6.5188262257280305e-05, 0.00011258839911364262, 0.0040468380231954452,
        0.0045936538152433638},
       {0.00012781277675106499, -0.0029556934675182456, -0.0011688327623310586,
        0.0032044310386187143},
       {1.0419381744896265e-05, 1.904258143513983e-05, -8.8331882305972673e-05,
        0.00086662338731923719}},
      {1,
       1,
       1,
       0.033395420425630248,
       0.00026764052385617277,
       0,
       {-7.7803816578963353e-06, -7.1818905901419701e-06, 0.011662736859686607,
        0.047333829001117295},
       {-0.00014279982903408865, -0.00026991846819733291, 0.0085780425324614197,
        0.034745364450554879},
       {3.757570578125463e-06, 1.1068192547786539e-05, 0.010202754373366645, 0.047074429057669974}},
      {2,
       0,
       0,
       0.034379061330564467,
       0.00028318033468968933,
       0,
       {-1.1607746322054706e-05, -5.9049089594262058e-06, 0.043120696823423128,
        0.073546627482076174},
       {-0.00026153059772912401, -0.00043637155328449934, 0.031258553353894339,
        0.053191046159689268},
       {-4.1579213560310626e-07, -1.7363769886430731e-06, 0.036616681980608398,
        0.074439191995049947}},
      {2,
       0,
       1,
       0.027096104999250931,
       0.0011374244874027399,
       0.078915341302631073,
       {7.8863785536919753e-05, -1.7090848802329717e-05, -0.00073156209557306818,
        0.00063518851756303493},
       {-9.681965637566455e-05, -0.0050123151760445416, -0.0031985267110020356,
        0.00046516829100670486},
       {-4.4373132036747787e-07, -9.9827017656118056e-07, 7.7221648251458533e-06,
        0.0036616147608934113}},
      {2,
       1,
       0,
       0.04521883984493319,
       0.0051889319435455125,
       0.078915341302631073,
       {6.7883291972352464e-05, -0.00010125616413091782, 0.0042982606206497069,
        0.0044249106328864418},
       {-0.00019082787506233536, -0.0049030685399601079, 0.00054665205018028951,
        0.0033500132292974649},
       {-4.7022271419836202e-07, -1.0593348159730087e-06, 8.203533105909475e-06,
        0.0038953793994274191}},
      {2,
       1,
       1,
       0.033449464947757274,
       0.00026778409724782033,
       0,
       {-1.0968548811919501e-05, -7.4501821715435877e-06, 0.026241234579759236,
        0.049389829131258896},
       {-0.00024298660515691356, -0.00025752940538305139, 0.019365143779708022,
        0.036214645102612936},
       {-2.6625900611205298e-07, -1.123108000371437e-06, 0.024173247528277091,
        0.049629492312871552}},
  };
  const PelzoParameterMatrix m = independentCheckMatrix();
  for (int shape = 0; shape < 3; ++shape) {
    PcrSettings s = settings(1, DataRateGbps, 8);
    s.pulse_shape_ = PcrPulseShape(shape);
    const Estimate e = estimate(m, s);
    for (const Row& row : rows) {
      if (row.shape != shape)
        continue;
      SCOPED_TRACE(testing::Message() << "shape " << shape << " element " << row.row << row.col);
      EXPECT_NEAR(estimateOf(e.passivity, row.row, row.col), row.passivity, 1e-9);
      EXPECT_NEAR(estimateOf(e.causality, row.row, row.col), row.causality, 1e-9);
      EXPECT_NEAR(estimateOf(e.reciprocity, row.row, row.col), row.reciprocity, 1e-9);
      const PcrComponentInfo& p = *e.passivity.findComponentInfo(row.row, row.col);
      const PcrComponentInfo& c = *e.causality.findComponentInfo(row.row, row.col);
      ASSERT_EQ(p.time_.size(), 321);
      const int h = 321 / 2;
      const int at[4] = {h - 3, h, h + 7, h + 12};
      // Samples are kept as floats: 1e-9 V plus the float's own rounding.
      const auto near = [](float actual, double expected) {
        return std::fabs(double(actual) - expected) <= 1e-9 + 6e-8 * std::fabs(expected);
      };
      for (int i = 0; i < 4; ++i) {
        EXPECT_PRED2(near, p.original_response_[at[i]], row.original[i]) << i;
        EXPECT_PRED2(near, p.model_response_[at[i]], row.passive[i]) << i;
        EXPECT_PRED2(near, c.model_response_[at[i]], row.causal[i]) << i;
      }
    }
  }
}

}  // namespace

namespace {

// The level of every element of the three checks, and whether all of them are rated.
bool allRated(const Estimate& e) {
  for (const PcrCommonInfo* info : {static_cast<const PcrCommonInfo*>(&e.passivity),
                                    static_cast<const PcrCommonInfo*>(&e.causality),
                                    static_cast<const PcrCommonInfo*>(&e.reciprocity)})
    for (const PcrComponentInfo& c : info->component_infos_)
      if (!c.isRated())
        return false;
  return true;
}

PcrQualityLevel worstLevel(const Estimate& e) {
  const PcrQualityRanges defaults;
  return std::max({e.passivity.getQualityLevel(defaults), e.causality.getQualityLevel(defaults),
                   e.reciprocity.getQualityLevel(defaults)});
}

}  // namespace

// A pure delay on 50 MHz .. 40 GHz (the example matched line) is causal, passive and
// reciprocal: with every pulse the band holds it is Good. A pulse that needs more band leaves
// passivity and reciprocity Good (data and model get the same pulse, with either extension);
// a causal estimate it makes no Good verdict gets the reason, with the rise time or shape that
// fits, in place of a level, and one under the Good limit stays a verdict.
TEST(PcrEstimateTest, PulseShapesAndRiseTimesOnAPureDelay) {
  const PelzoParameterMatrix line = delayLine(orim_test::linearFreqs(50e6, 50e6, 800), 200e-12);
  struct Case {
    double gbps, rise;
    PcrPulseShape shape;
    PcrExtrapolationMethod method;
    const char* fits;  // the suggestion of a pulse the band does not hold; null for one it does
  };
  const PcrExtrapolationMethod constant = PcrExtrapolationConstant;
  const Case cases[] = {
      {20, 0.4, PcrPulseGaussian, constant, nullptr},
      {20, 0.35, PcrPulseGaussian, constant, nullptr},
      {20, 0.3, PcrPulseGaussian, constant, nullptr},
      {20, 0.25, PcrPulseGaussian, constant, "; a rise time of at least 30 % fits"},
      {20, 0.2, PcrPulseGaussian, constant, "; a rise time of at least 30 % fits"},
      {20, 0.2, PcrPulseGaussian, PcrExtrapolationZeroPadding,
       "; a rise time of at least 30 % fits"},
      {20, 0.4, PcrPulseGaussianWithButterworth, constant,
       "; the pulse shape \"Gaussian\" with a rise time of at least 30 % fits"},
      {20, 0.4, PcrPulseRectangularWithGaussian, constant,
       "; the pulse shape \"Gaussian\" with a rise time of at least 30 % fits"},
      {20, 0.4, PcrPulseRectangularWithGaussian, PcrExtrapolationZeroPadding,
       "; the pulse shape \"Gaussian\" with a rise time of at least 30 % fits"},
      {10, 0.4, PcrPulseRectangularWithGaussian, constant, nullptr},
      {10, 0.2, PcrPulseGaussian, constant, nullptr},
      {5, 0.5, PcrPulseGaussianWithButterworth, constant, nullptr},
      {5, 0.4, PcrPulseGaussianWithButterworth, constant, "; a rise time of at least 42 % fits"},
  };
  const PcrQualityRanges defaults;
  int withheld = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gbps << " Gbps, rise " << c.rise << ", shape " << c.shape
                                    << ", method " << c.method);
    PcrSettings s = settings(c.gbps, DataRateGbps, 32);
    s.rise_time_ = c.rise;
    s.pulse_shape_ = c.shape;
    s.extrapolation_method_ = c.method;
    const Estimate e = estimate(line, s);
    for (const PcrCommonInfo* info : {static_cast<const PcrCommonInfo*>(&e.passivity),
                                      static_cast<const PcrCommonInfo*>(&e.reciprocity)})
      for (const PcrComponentInfo& component : info->component_infos_) {
        EXPECT_TRUE(component.isRated()) << component.unrated_reason_.toStdString();
        EXPECT_EQ(component.getQualityLevel(defaults), PcrQualityGood);
      }
    if (c.fits == nullptr) {
      EXPECT_TRUE(allRated(e));
      EXPECT_EQ(worstLevel(e), PcrQualityGood);
      EXPECT_LT(e.causality.getWorstQualityEstimation()->value, 2e-3);
      continue;
    }
    for (const PcrComponentInfo& component : e.causality.component_infos_) {
      EXPECT_TRUE(component.hasData()) << "the responses are still there to look at";
      if (component.quality_estimation_.value < kPcrCausalJudgedEstimate) {
        EXPECT_TRUE(component.isRated()) << component.unrated_reason_.toStdString();
        continue;
      }
      ++withheld;
      const QString& reason = component.unrated_reason_;
      EXPECT_TRUE(
          reason.startsWith("the test pulse needs more band than the data hold (up to "
                            "40 GHz): up to "))
          << reason.toStdString();
      EXPECT_TRUE(reason.endsWith(c.fits)) << reason.toStdString();
    }
  }
  EXPECT_GT(withheld, 0) << "some pulse that needs more band makes a causal estimate no verdict";
}

namespace {

PelzoParameterMatrix exampleMatrix(const char* file) {
  auto network = PortNetworkPtr::create();
  EXPECT_EQ(network->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + file), "");
  return network->getMatrix();
}

// S11 and S22 of a 2-port advanced by tau, as a reference plane moved too far into the device
// leaves them: the reflections then start before the incident wave.
PelzoParameterMatrix reflectionsAdvanced(const PelzoParameterMatrix& m, double tau) {
  const RealVector f = m.getFreqValues(FrequencyHz);
  size_t k = 0;
  return orim_test::makeMatrix(2, f, [&](int r, int c, double x) {
    while (f[k] < x) ++k;
    const Complex v = m.getComplex(std::uint64_t(c + 2 * (r + 2 * int(k))));
    return r == c ? v * std::exp(Complex(0, 2 * kPi * x * tau)) : v;
  });
}

// A 50 ohm line with a 0.5 pF shunt capacitor 100 ps in, its halves with skin loss `skin`, from
// `first` (50 MHz or DC) in 50 MHz steps to 40 GHz.
PelzoParameterMatrix shuntCapacitorLine(double skin = 0.0, double first = 50e6) {
  orim_test::LineSpec spec;
  spec.delay_s = 100e-12;
  spec.skin_sqrt = skin;
  const RealVector f = orim_test::linearFreqs(first, 50e6, first == 0 ? 801 : 800);
  const PelzoParameterMatrix half = orim_test::makeLine(spec, f);
  return orim_test::cascade(
      orim_test::cascade(half, orim_test::makeShuntCapacitor(0.5e-12, 50.0, f)), half);
}

// A lossy 10 in trace behind 47 ohm launches of 20 ps, with a measurement's noise floor.
PelzoParameterMatrix launchedTrace(double first, double step, int points) {
  const RealVector f = orim_test::linearFreqs(first, step, points);
  orim_test::RlgcLineSpec trace;
  trace.z0 = 49.0;
  return orim_test::withNoiseFloor(
      orim_test::withLaunches(orim_test::makeRlgcLine(trace, f), f, 47.0, 20e-12), -80.0);
}

// A measured microstrip line from 10 MHz to 20 GHz in 10 MHz steps: 50 ohm, 0.7 ns, skin loss,
// behind 47 ohm launches of 15 ps, with a -70 dB noise floor. Its reflections are small at the
// lowest points and, with the noise, 50 dB below their largest at a few scattered ones.
PelzoParameterMatrix measuredMicrostrip() {
  const RealVector f = orim_test::linearFreqs(10e6, 10e6, 2000);
  orim_test::LineSpec spec;
  spec.delay_s = 0.7e-9;
  spec.skin_sqrt = 1.5e-6;
  return orim_test::withNoiseFloor(
      orim_test::withLaunches(orim_test::makeLine(spec, f), f, 47.0, 15e-12), -70.0);
}

// A 50 ohm line of 200 ps with a series-RLC resonator to ground at its middle (1 ohm, resonant
// at f0 with quality factor q), on a grid of `step` to 40 GHz: a causal response that rings
// for q / (pi f0) and more.
PelzoParameterMatrix shuntResonatorLine(double f0, double q, double step) {
  const RealVector f = orim_test::linearFreqs(step, step, int(40e9 / step + 1e-9));
  orim_test::LineSpec spec;
  spec.delay_s = 100e-12;
  const PelzoParameterMatrix half = orim_test::makeLine(spec, f);
  const double w0 = 2 * kPi * f0, inductance = q / w0, capacitance = 1.0 / (w0 * w0 * inductance);
  const PelzoParameterMatrix resonator = orim_test::makeMatrix(2, f, [&](int r, int c, double x) {
    const Complex s(0.0, 2 * kPi * x);
    const Complex yz = 50.0 / (1.0 + s * inductance + 1.0 / (s * capacitance));
    return r == c ? -yz / (2.0 + yz) : 2.0 / (2.0 + yz);
  });
  return orim_test::cascade(orim_test::cascade(half, resonator), half);
}

// A raw measured thru to 4.4 GHz (a 50 ohm line of 0.6 ns behind 48 ohm launches) whose S21 and
// S12 rise to 17 % above the line's towards the top of the band, as a drifting calibration
// leaves them: about 14 % active there. A -60 dB noise floor.
PelzoParameterMatrix activeThru() {
  const RealVector f = orim_test::linearFreqs(10e6, 10e6, 440);
  orim_test::LineSpec spec;
  spec.delay_s = 0.6e-9;
  spec.skin_sqrt = 0.1e-6;
  const PelzoParameterMatrix thru =
      orim_test::withLaunches(orim_test::makeLine(spec, f), f, 48.0, 30e-12);
  size_t k = 0;
  return orim_test::withNoiseFloor(
      orim_test::makeMatrix(2, f,
                            [&](int r, int c, double x) {
                              while (f[k] < x) ++k;
                              const Complex v =
                                  thru.getComplex(std::uint64_t(c + 2 * (r + 2 * int(k))));
                              return r == c ? v : v * (1.0 + 0.17 * (x / 4.4e9) * (x / 4.4e9));
                            }),
      -60.0);
}

}  // namespace

// A lossless mismatched line (60 ohm, 200 ps) has |S11| = 0 every 2.5 GHz, on the 50 MHz
// grid: its causal model cannot be formed there, and at 3 and 5 Gbps, where the estimate is no
// Good verdict and the model formed with the magnitude raised there reads another level, the
// reflections say so instead of a level. Where the estimate is under the Good limit the model
// was formed and matches: the same line at 20 Gbps, a lossless 5th-order low-pass whose stop
// band falls 70 dB, a well-matched lossy line with launches from 1 MHz whose reflections are
// 60 dB down only at the band's lowest points, with a noise floor, and a skin-lossy 60 ohm line.
// A measured microstrip's reflections vanish at scattered low points that leave the model as it
// is: with its reflections advanced they are rated by their level, not withheld. The
// transmissions and the other checks stay rated.
TEST(PcrEstimateTest, VanishingMagnitudesLeaveTheCausalModelUnformed) {
  const auto line = [](double skin, double first, double step, int points) {
    orim_test::LineSpec spec;
    spec.impedance = 60.0;
    spec.delay_s = 200e-12;
    spec.skin_sqrt = skin;
    return orim_test::makeLine(spec, orim_test::linearFreqs(first, step, points));
  };
  // S21 = 1 / B(s), S11 = S22 = s^5 / B(s) for the normalised Butterworth polynomial B of a
  // 2 GHz corner: lossless and reciprocal, 70 dB down at 10 GHz.
  const auto lowPass = [] {
    return orim_test::makeMatrix(2, orim_test::linearFreqs(10e6, 10e6, 1000),
                                 [](int r, int c, double f) {
                                   const Complex s(0.0, f / 2e9);
                                   Complex b = 1.0;
                                   for (int k = 1; k <= 5; ++k)
                                     b *= s - std::polar(1.0, kPi * (2.0 * k + 4.0) / 10.0);
                                   return (r == c ? std::pow(s, 5) : Complex(1.0)) / b;
                                 });
  };
  const auto launched = [] {
    const RealVector f = orim_test::linearFreqs(1e6, 10e6, 1000);
    orim_test::RlgcLineSpec trace;
    trace.z0 = 49.0;
    return orim_test::withNoiseFloor(
        orim_test::withLaunches(orim_test::makeRlgcLine(trace, f), f, 47.0, 20e-12), -80.0);
  };
  struct Case {
    const char* name;
    PelzoParameterMatrix m;
    double gbps;
    const char* reflections;                 // the reason, nullptr when rated
    PcrQualityLevel level = PcrQualityGood;  // of the rated reflections
  };
  const char* zeros =
      "its causal model cannot be formed: its magnitude vanishes (50 dB below its largest) at "
      "2.5 GHz and 15 more points";
  const PelzoParameterMatrix microstrip = measuredMicrostrip();
  const Case cases[] = {
      {"lossless at 3 Gbps", line(0.0, 50e6, 50e6, 800), 3, zeros},
      {"lossless at 5 Gbps", line(0.0, 50e6, 50e6, 800), 5, zeros},
      {"lossless at 20 Gbps", line(0.0, 50e6, 50e6, 800), 20, nullptr},
      {"skin loss at 3 Gbps", line(2e-6, 50e6, 50e6, 800), 3, nullptr},
      {"skin loss at 5 Gbps", line(2e-6, 50e6, 50e6, 800), 5, nullptr},
      {"low-pass at 5 Gbps", lowPass(), 5, nullptr},
      {"low-pass at 10 Gbps", lowPass(), 10, nullptr},
      {"launched line from 1 MHz at 5 Gbps", launched(), 5, nullptr},
      {"measured microstrip at 5 Gbps", microstrip, 5, nullptr},
      {"measured microstrip advanced 0.5 ns at 5 Gbps", reflectionsAdvanced(microstrip, 0.5e-9), 5,
       nullptr, PcrQualityAcceptable},
  };
  const PcrQualityRanges defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Estimate e = estimate(c.m, settings(c.gbps, DataRateGbps, 32));
    for (int port = 0; port < 2; ++port) {
      const PcrComponentInfo& reflection = *e.causality.findComponentInfo(port, port);
      SCOPED_TRACE(testing::Message() << "S" << port + 1 << port + 1 << " at "
                                      << reflection.quality_estimation_.value * 1e3 << " mV");
      if (c.reflections != nullptr) {
        EXPECT_EQ(reflection.unrated_reason_, c.reflections);
      } else {
        EXPECT_TRUE(reflection.isRated()) << reflection.unrated_reason_.toStdString();
        EXPECT_EQ(reflection.getQualityLevel(defaults), c.level);
      }
      const PcrComponentInfo& transmission = *e.causality.findComponentInfo(port, 1 - port);
      EXPECT_TRUE(transmission.isRated()) << transmission.unrated_reason_.toStdString();
      EXPECT_EQ(transmission.getQualityLevel(defaults), PcrQualityGood)
          << transmission.quality_estimation_.value;
    }
    for (const PcrCommonInfo* info : {static_cast<const PcrCommonInfo*>(&e.passivity),
                                      static_cast<const PcrCommonInfo*>(&e.reciprocity)})
      for (const PcrComponentInfo& component : info->component_infos_)
        EXPECT_EQ(component.getQualityLevel(defaults), PcrQualityGood);
  }

  // The microstrip's reflection vanishes at points above its first run: they are there, and
  // form no reason.
  {
    const RealVector f = microstrip.getFreqValues(FrequencyHz);
    ComplexVector s11(f.size());
    for (size_t k = 0; k < f.size(); ++k) s11[k] = microstrip.getComplex(4 * k);
    double level = 0.0;
    EXPECT_FALSE(pcrCausalVanishingPoints(f, s11, f.front(), f.back(), level).empty());
  }

  // The run of vanishing points the band starts with is not judged; one further up is.
  const RealVector grid = orim_test::linearFreqs(0, 1e9, 11);
  ComplexVector H(grid.size(), Complex(0.5, 0.0));
  H[0] = H[1] = H[2] = 1e-5;  // DC, and the two lowest measured points (1 and 2 GHz)
  EXPECT_EQ(pcrCausalModelObstacle(grid, H, 1e9, 10e9), "");
  H[7] = 1e-5;
  EXPECT_EQ(pcrCausalModelObstacle(grid, H, 1e9, 10e9),
            "its causal model cannot be formed: its magnitude vanishes (50 dB below its largest) "
            "at 7 GHz");
}

// A causal difference that is no Good verdict is told as no verdict where it measures the
// causal reading or the model rather than the data:
// - a 50 ohm line with a 0.5 pF shunt capacitor has |S11| = 0 at DC, where its extrapolation
//   (from 50 MHz) or its zero (from DC) leaves the logarithm a deep dip: the minimum-phase model
//   has a precursor of its own, and the reflections say so; with skin loss the dip is shallow
//   and the line Good at 3 Gbps; at 2 Gbps from DC its transmission's tail wraps round the
//   40 UI record into the reading of model and data alike;
// - the example 10 in Delta-L trace: its reflections likewise at 3 Gbps, all Good at 20 Gbps;
// - on the 50 MHz step the record is 20 ns, below 31 UI at 1 Gbps: a delay that is no whole
//   number of samples differs from its model in the wrapped reading, but a pure delay on whole
//   samples stays Good there;
// - a line with a shunt resonator that rings longer than the 2 to 2.5 ns record of a 400 or
//   500 MHz grid: its reflections' tail wraps round to before t = 0, where the model aligned with
//   it starts too, and they name the record, not a level (the transmissions' own model shows a
//   precursor); on a 50 MHz grid the same lines are Good.
TEST(PcrEstimateTest, ACausalDifferenceOfTheReadingOrTheModelIsNoVerdict) {
  const auto delay = [](double tau, int points) {
    return orim_test::makeMatrix(
        2, orim_test::linearFreqs(50e6, 50e6, points), [tau](int r, int c, double f) {
          return r == c ? Complex(0.0) : std::polar(0.8, -2 * M_PI * f * tau);
        });
  };
  const char* not_quiet = "its causal model is not quiet where the estimate reads: it shows ";
  const char* record =
      "the causal estimate reads the 31 UI before each response, but the data's frequency step "
      "of 50 MHz gives a record of 20.0 UI: a data rate of at least 1.55 Gbps or a frequency "
      "step of at most 32.2 MHz is needed";
  const char* outlasts =
      "the causal estimate reads the 31 UI before each response, but the "
      "response outlasts the record of ";
  struct Case {
    const char* name;
    PelzoParameterMatrix m;
    double gbps;
    int samples_per_ui;
    const char* reflections;   // the reason's start, nullptr when rated Good
    const char* transmission;  // likewise
  };
  const Case cases[] = {
      {"shunt C from 50 MHz at 3 Gbps", shuntCapacitorLine(0.0, 50e6), 3, 32, not_quiet, nullptr},
      {"shunt C from DC at 3 Gbps", shuntCapacitorLine(0.0, 0.0), 3, 32, not_quiet, nullptr},
      {"shunt C from 50 MHz at 20 Gbps", shuntCapacitorLine(0.0, 50e6), 20, 32, nullptr, nullptr},
      {"skin-lossy shunt C at 3 Gbps", shuntCapacitorLine(2e-6, 50e6), 3, 32, nullptr, nullptr},
      {"skin-lossy shunt C from DC at 2 Gbps", shuntCapacitorLine(2e-6, 0.0), 2, 32, not_quiet,
       not_quiet},
      {"10 in trace at 3 Gbps", exampleMatrix("line_10in.s4p"), 3, 32, not_quiet, nullptr},
      {"10 in trace at 20 Gbps", exampleMatrix("line_10in.s4p"), 20, 32, nullptr, nullptr},
      {"0.3 ns at 1 Gbps", delay(0.3e-9, 60), 1, 8, nullptr, record},
      {"0.3 ns at 2 Gbps", delay(0.3e-9, 60), 2, 8, nullptr, nullptr},
      {"0.25 ns at 1 Gbps", delay(0.25e-9, 60), 1, 8, nullptr, nullptr},
      // With the model of the sign that fits, the reflections' reading before t = 0 is told as
      // the model's, whose words name the wrapped tail too.
      {"resonator 5 GHz, Q 100 on 400 MHz", shuntResonatorLine(5e9, 100, 400e6), 20, 32, not_quiet,
       not_quiet},
      {"resonator 8 GHz, Q 100 on 500 MHz", shuntResonatorLine(8e9, 100, 500e6), 20, 32, outlasts,
       not_quiet},
      {"resonator 5 GHz, Q 100 on 50 MHz", shuntResonatorLine(5e9, 100, 50e6), 20, 32, nullptr,
       nullptr},
      {"resonator 8 GHz, Q 20 on 50 MHz", shuntResonatorLine(8e9, 20, 50e6), 20, 32, nullptr,
       nullptr},
  };
  const PcrQualityRanges defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Estimate e = estimate(c.m, settings(c.gbps, DataRateGbps, c.samples_per_ui));
    const int n = c.m.getNumPorts();
    for (int r = 0; r < n; ++r)
      for (int col = 0; col < n; ++col) {
        const PcrComponentInfo& info = *e.causality.findComponentInfo(r, col);
        const bool reflection = r == col;
        const bool coupled = n == 2 || std::abs(r - col) == 2;  // the trace's through paths
        if (!reflection && !coupled)
          continue;
        const char* expected = reflection ? c.reflections : c.transmission;
        SCOPED_TRACE(testing::Message() << "S" << r + 1 << col + 1 << " at "
                                        << info.quality_estimation_.value * 1e3 << " mV");
        if (expected == nullptr) {
          EXPECT_TRUE(info.isRated()) << info.unrated_reason_.toStdString();
          EXPECT_EQ(info.getQualityLevel(defaults), PcrQualityGood);
        } else {
          EXPECT_TRUE(info.unrated_reason_.startsWith(expected))
              << info.unrated_reason_.toStdString();
          EXPECT_GE(info.quality_estimation_.value, kPcrCausalJudgedEstimate)
              << "only a difference that is no Good verdict is judged";
        }
      }
    EXPECT_EQ(e.passivity.getQualityLevel(defaults), PcrQualityGood);
    EXPECT_EQ(e.reciprocity.getQualityLevel(defaults), PcrQualityGood);
  }
}

// Where the test pulse reaches beyond the data's band, an estimate is withheld only where what
// the band beyond could add to it reaches another level; the words are those of the pulse that
// needs more band:
// - causal closed forms cut at 10, 20 and 40 GHz (a matched skin-lossy line, a mismatched one),
//   at 5, 10 and 20 Gbps, Gaussian and rectangular pulses, both extensions: no element reads
//   above Good, and every causal estimate is within the Good limit and its bound, twice the
//   line's level at the band's top times the pulse's readings beyond the band;
// - a 60 ohm line with a 5 % echo 0.3 ns ahead of its through wave, to 40 GHz, at 5 Gbps with
//   the rectangular pulse with Butterworth filter and zero padding: its band is short of the pulse,
//   yet the through waves read Poor whatever the band adds;
// - a raw thru about 14 % active at the top of its band, to 4.4 GHz, at 20 Gbps: its passivity
//   depends on how the band goes on, yet reads Poor under both extensions and whatever a
//   continuation of its top's activity makes of it;
// - the 20 GHz examples at the default 20 Gbps: passivity and reciprocity stay Good with either
//   extension, causal estimates under the Good limit stay rated;
// - closed forms cut at 10 and 20 GHz, at 10 and 20 Gbps, with either extension: acausal ones
//   whose band to 40 GHz reads Poor (echo lines, examples/sfd_total.s2p's reflections advanced)
//   read Poor whatever a continuation of their top makes of them (none keeps the band's words;
//   a few keep their causal model's own reason), causal ones (sfd_total itself, the shunt
//   capacitor) are never rated above Good.
TEST(PcrEstimateTest, TheBandBeyondTheDataWithholdsAVerdictOnlyWhereItCouldMoveTheLevel) {
  const QString band = "the test pulse needs more band than the data hold (up to ";
  const PcrQualityRanges defaults;
  const auto setting = [](double gbps, int shape, int method, double rise = 0.4) {
    PcrSettings s = settings(gbps, DataRateGbps, 32);
    s.pulse_shape_ = PcrPulseShape(shape);
    s.extrapolation_method_ = PcrExtrapolationMethod(method);
    s.rise_time_ = rise;
    return s;
  };
  const auto checks = [](const Estimate& e) {
    return std::array<const PcrCommonInfo*, 3>{&e.passivity, &e.causality, &e.reciprocity};
  };

  int withheld = 0, above_good = 0;
  const RealVector fine = orim_test::linearFreqs(50e6, 50e6, 800);
  const auto lineOf = [&](double impedance, double delay, double last) {
    orim_test::LineSpec spec;
    spec.impedance = impedance;
    spec.delay_s = delay;
    spec.skin_sqrt = 2e-6;
    return orim_test::makeLine(spec, RealVector(fine.begin(), fine.begin() + int(last / 50e6)));
  };
  for (double last : {10e9, 20e9, 40e9})
    for (const PelzoParameterMatrix& m : {lineOf(50.0, 1e-9, last), lineOf(60.0, 200e-12, last)})
      for (double gbps : {5.0, 10.0, 20.0})
        for (int shape : {PcrPulseGaussian, PcrPulseGaussianWithButterworth})
          for (int method : {PcrExtrapolationConstant, PcrExtrapolationZeroPadding}) {
            SCOPED_TRACE(testing::Message()
                         << "cut at " << last << " Hz, " << gbps << " Gbps, shape " << shape
                         << ", method " << method << ", |S11| " << std::abs(m.getComplex(0)));
            const PcrSettings s = setting(gbps, shape, method);
            const Estimate e = estimate(m, s);
            const double rate = gbps * 1e9;
            const RealVector f = m.getFreqValues(FrequencyHz);
            size_t target = f.size();
            for (double top = f.back(); 0.5 * rate * 32 > top; top += 50e6) ++target;
            const RealVector u = pcrUniformGrid(pcrExtendedFrequencies(f, target));
            const PcrBeyondBandReadings readings = pcrPulseBeyondBandReadings(
                u, last, rate, pcrPulseFilter(u, rate, 0.4, shape),
                pcrPulseSpectrum(pcrTimeStep(u), rate, 2 * u.size() - 1, 0.4, shape));
            for (const PcrCommonInfo* info : checks(e))
              for (auto it = info->component_infos_.cbegin(); it != info->component_infos_.cend();
                   ++it) {
                const PcrComponentInfo& component = it.value();
                if (component.isRated()) {
                  EXPECT_EQ(component.getQualityLevel(defaults), PcrQualityGood)
                      << "S" << it.key().row + 1 << it.key().column + 1 << " at "
                      << component.quality_estimation_.value * 1e3 << " mV";
                } else {
                  ++withheld;
                }
              }
            for (auto it = e.causality.component_infos_.cbegin();
                 it != e.causality.component_infos_.cend(); ++it) {
              double top = 0.0;
              for (size_t k = 0; k < f.size(); ++k)
                if (f[k] >= 0.9 * last)
                  top = std::max(top, std::abs(m.getComplex(std::uint64_t(
                                          it.key().column + 2 * (it.key().row + 2 * int(k))))));
              const double estimate = it.value().quality_estimation_.value;
              above_good += estimate >= kPcrCausalJudgedEstimate;
              // The lossless-looking reflection's magnitude vanishes at points of the grid; its
              // reason is that, whatever the band.
              if (it.value().unrated_reason_.startsWith("its causal model cannot be formed"))
                continue;
              EXPECT_LE(estimate, kPcrCausalJudgedEstimate + 2.0 * top * readings.causal)
                  << "S" << it.key().row + 1 << it.key().column + 1;
            }
          }
  EXPECT_GT(withheld, 0);
  EXPECT_GT(above_good, 0) << "the cut lines reach estimates above the Good limit";

  // The echo line and the active thru.
  const PelzoParameterMatrix echo = orim_test::makeEchoLine(fine);
  for (double rise : {0.4, 0.42}) {
    SCOPED_TRACE(testing::Message() << "echo, rise " << rise);
    const PcrSettings s =
        setting(5, PcrPulseGaussianWithButterworth, PcrExtrapolationZeroPadding, rise);
    const Estimate e = estimate(echo, s);
    for (int r = 0; r < 2; ++r) {
      const PcrComponentInfo& through = *e.causality.findComponentInfo(r, 1 - r);
      EXPECT_TRUE(through.isRated()) << through.unrated_reason_.toStdString();
      EXPECT_EQ(through.getQualityLevel(defaults), PcrQualityPoor)
          << through.quality_estimation_.value;
    }
  }
  {
    const RealVector u = pcrUniformGrid(orim_test::linearFreqs(0, 50e6, 1603));
    EXPECT_GT(pcrPulseBeyondBandOf(u, 40e9, 5e9, 0.4, PcrPulseGaussianWithButterworth),
              kPcrPulseBeyondBandLimit)
        << "the echo's band is short of the pulse";
  }
  const PelzoParameterMatrix thru = activeThru();
  for (int method : {PcrExtrapolationConstant, PcrExtrapolationZeroPadding}) {
    SCOPED_TRACE(testing::Message() << "active thru, method " << method);
    const Estimate e = estimate(thru, setting(20, PcrPulseGaussian, method));
    for (int r = 0; r < 2; ++r) {
      const PcrComponentInfo& through = *e.passivity.findComponentInfo(r, 1 - r);
      EXPECT_TRUE(through.isRated()) << through.unrated_reason_.toStdString();
      EXPECT_EQ(through.getQualityLevel(defaults), PcrQualityPoor)
          << through.quality_estimation_.value;
      ASSERT_EQ(through.levelRanges().size(), 1) << "the band could move it";
      EXPECT_GE(through.levelRanges()[0].low, 15e-3);
    }
    EXPECT_TRUE(e.reciprocity.findComponentInfo(1, 0)->isRated());
  }

  // The closed forms cut short of the pulse.
  const PelzoParameterMatrix sfd = exampleMatrix("sfd_total.s2p");
  struct Form {
    const char* name;
    PelzoParameterMatrix m;
    bool acausal_reflections, acausal_through;
  };
  const Form forms[] = {
      {"echo 5 %, 0.3 ns ahead", orim_test::makeEchoLine(fine), false, true},
      {"echo 10 %, 0.5 ns ahead", orim_test::makeEchoLine(fine, 0.1, 0.5e-9), false, true},
      {"sfd_total advanced 0.2 ns", reflectionsAdvanced(sfd, 0.2e-9), true, false},
      {"sfd_total advanced 0.5 ns", reflectionsAdvanced(sfd, 0.5e-9), true, false},
      {"sfd_total", sfd, false, false},
      {"shunt C", shuntCapacitorLine(), false, false},
  };
  int rated_poor = 0;
  for (const Form& form : forms)
    for (double last : {10e9, 20e9})
      for (double gbps : {10.0, 20.0})
        for (int method : {PcrExtrapolationConstant, PcrExtrapolationZeroPadding}) {
          SCOPED_TRACE(testing::Message() << form.name << " cut at " << last << " Hz, " << gbps
                                          << " Gbps, method " << method);
          const Estimate e =
              estimate(orim_test::pointsFrom(form.m, 0.0, last), setting(gbps, 0, method));
          for (auto it = e.causality.component_infos_.cbegin();
               it != e.causality.component_infos_.cend(); ++it) {
            const PcrComponentInfo& component = it.value();
            SCOPED_TRACE(testing::Message() << "S" << it.key().row + 1 << it.key().column + 1
                                            << " at " << component.quality_estimation_.value * 1e3
                                            << " mV: " << component.unrated_reason_.toStdString());
            const bool reflection = it.key().row == it.key().column;
            if (!(reflection ? form.acausal_reflections : form.acausal_through)) {
              EXPECT_TRUE(!component.isRated() ||
                          component.getQualityLevel(defaults) == PcrQualityGood);
            } else if (component.quality_estimation_.value >= kPcrCausalJudgedEstimate) {
              EXPECT_FALSE(component.unrated_reason_.startsWith(band));
              EXPECT_TRUE(!component.isRated() ||
                          component.getQualityLevel(defaults) == PcrQualityPoor);
              rated_poor += component.isRated();
            }
          }
        }
  EXPECT_GT(rated_poor, 0);

  // The 20 GHz examples.
  for (const char* file :
       {"snp_to_smp/IL_RX0.s4p", "eul_thru.s2p", "usb_cable_fail/N1_Tx(L)_Tx(R).s4p"}) {
    SCOPED_TRACE(file);
    const PelzoParameterMatrix m = exampleMatrix(file);
    int judged = 0;
    for (int method : {PcrExtrapolationConstant, PcrExtrapolationZeroPadding}) {
      PcrSettings s;
      s.extrapolation_method_ = PcrExtrapolationMethod(method);
      const Estimate e = estimate(m, s);
      for (const PcrCommonInfo* info : {static_cast<const PcrCommonInfo*>(&e.passivity),
                                        static_cast<const PcrCommonInfo*>(&e.reciprocity)})
        for (const PcrComponentInfo& component : info->component_infos_) {
          EXPECT_TRUE(component.isRated()) << component.unrated_reason_.toStdString();
          EXPECT_EQ(component.getQualityLevel(defaults), PcrQualityGood);
        }
      for (const PcrComponentInfo& component : e.causality.component_infos_) {
        if (component.quality_estimation_.value < kPcrCausalJudgedEstimate) {
          EXPECT_TRUE(component.isRated()) << component.unrated_reason_.toStdString();
          continue;
        }
        ++judged;
        if (!component.isRated()) {
          EXPECT_TRUE(component.unrated_reason_.startsWith(band + "20 GHz)"))
              << component.unrated_reason_.toStdString();
        }
      }
    }
    EXPECT_GT(judged, 0) << "the example reaches causal estimates above the Good limit";
  }
}

// Where the band ends short of the pulse, the passive (reciprocal) model's window is read where
// each continuation puts its first maximum, so the two continuations can read different levels
// although the data are passive (reciprocal) at the band's top. A verdict is withheld only where
// the estimates under both continuations, with what a continuation of the top's activity
// (asymmetry) makes of them, span two levels; a rated element reads the level of the same
// network measured to 40 GHz, and the range holds that network's estimate. The one-path files
// are far from reciprocal under any continuation, to 10 GHz and to 4.4 GHz, where the pulse's
// part beyond the band is larger than the in-band asymmetry's reading: Poor.
TEST(PcrEstimateTest, BothContinuationsBoundAPassivityOrReciprocityLevel) {
  struct Case {
    const char* name;
    PelzoParameterMatrix cut, full;
    int check;
    double gbps;
    bool rated;
  };
  const Case cases[] = {
      {"gain bump 0.06", orim_test::gainBumpLine(4.4e9, 0.06), orim_test::gainBumpLine(40e9, 0.06),
       PcrCheckPassivity, 20, false},
      {"gain bump 0.07", orim_test::gainBumpLine(4.4e9, 0.07), orim_test::gainBumpLine(40e9, 0.07),
       PcrCheckPassivity, 20, false},
      {"bump on S21 alone", orim_test::gainBumpLine(4.4e9, 0.025, false),
       orim_test::gainBumpLine(40e9, 0.025, false), PcrCheckReciprocity, 20, false},
      {"one path -1 dB", orim_test::onePathLine(-1, 10e9), orim_test::onePathLine(-1, 40e9),
       PcrCheckReciprocity, 20, true},
      {"one path -10 dB", orim_test::onePathLine(-10, 10e9), orim_test::onePathLine(-10, 40e9),
       PcrCheckReciprocity, 20, true},
      {"one path -10 dB at 10 Gbps", orim_test::onePathLine(-10, 10e9),
       orim_test::onePathLine(-10, 40e9), PcrCheckReciprocity, 10, true},
      {"one path -1 dB to 4.4 GHz", orim_test::onePathLine(-1, 4.4e9),
       orim_test::onePathLine(-1, 40e9), PcrCheckReciprocity, 20, true},
      {"one path -10 dB to 4.4 GHz", orim_test::onePathLine(-10, 4.4e9),
       orim_test::onePathLine(-10, 40e9), PcrCheckReciprocity, 20, true},
      {"one path -1 dB to 4.4 GHz at 10 Gbps", orim_test::onePathLine(-1, 4.4e9),
       orim_test::onePathLine(-1, 40e9), PcrCheckReciprocity, 10, true},
      {"one path -10 dB to 4.4 GHz at 10 Gbps", orim_test::onePathLine(-10, 4.4e9),
       orim_test::onePathLine(-10, 40e9), PcrCheckReciprocity, 10, true},
  };
  const PcrQualityRanges defaults;
  for (const Case& c : cases)
    for (int method : {PcrExtrapolationConstant, PcrExtrapolationZeroPadding}) {
      SCOPED_TRACE(testing::Message() << c.name << ", method " << method);
      PcrSettings s = settings(c.gbps, DataRateGbps, 32);
      s.extrapolation_method_ = PcrExtrapolationMethod(method);
      const Estimate cut = estimate(c.cut, s), full = estimate(c.full, s);
      const auto check = [&](const Estimate& e) -> const PcrCommonInfo& {
        return c.check == PcrCheckPassivity ? static_cast<const PcrCommonInfo&>(e.passivity)
                                            : e.reciprocity;
      };
      for (int r = 0; r < 2; ++r) {
        const PcrComponentInfo& element = *check(cut).findComponentInfo(r, 1 - r);
        const PcrComponentInfo& measured = *check(full).findComponentInfo(r, 1 - r);
        SCOPED_TRACE(testing::Message()
                     << "S" << r + 1 << 2 - r << " at " << element.quality_estimation_.value * 1e3
                     << " mV, " << measured.quality_estimation_.value * 1e3 << " to 40 GHz");
        ASSERT_TRUE(measured.isRated());
        EXPECT_EQ(element.isRated(), c.rated) << element.unrated_reason_.toStdString();
        // What the band beyond could make of the estimate holds the network's own (to 40 GHz,
        // where the pulse's content beyond is far below the limits' steps).
        ASSERT_EQ(element.levelRanges().size(), 1);
        EXPECT_LE(element.levelRanges()[0].low, measured.quality_estimation_.value + 1e-5);
        EXPECT_GE(element.levelRanges()[0].high, measured.quality_estimation_.value - 1e-5);
        if (element.isRated()) {
          EXPECT_EQ(element.getQualityLevel(defaults), measured.getQualityLevel(defaults));
        } else {
          EXPECT_TRUE(element.unrated_reason_.startsWith(
              "the test pulse needs more band than the data hold (up to 4.4 GHz)"))
              << element.unrated_reason_.toStdString();
        }
      }
    }
}

// The crosstalk of a measured load between two ports from `first` to 11 GHz in 10 MHz steps:
// -51 dB at the top, capacitive (rising with f) and zero-delay, with smaller couplings spread
// over 0.3 to 1.9 ns, so its phase varies over the band; each port's own reflection is a small
// one 50 to 80 ps in and another 0.3 ns later; a -72 dB noise floor.
PelzoParameterMatrix loadCrosstalk(double first) {
  const RealVector f =
      orim_test::linearFreqs(first, 10e6, int(std::llround((11e9 - first) / 10e6)) + 1);
  struct Coupling {
    double share, delay, phase;
  };
  const Coupling couplings[] = {{1.0, 0.0, 0.0},     {0.4, 0.3e-9, 1.1}, {0.3, 0.7e-9, -2.0},
                                {0.25, 1.1e-9, 0.4}, {0.2, 1.6e-9, 2.6}, {0.15, 1.9e-9, -0.9}};
  double shares = 0.0;
  for (const Coupling& k : couplings) shares += k.share;
  const double level = std::pow(10.0, -51.0 / 20.0) / shares;
  const PelzoParameterMatrix clean = orim_test::makeMatrix(2, f, [&](int r, int c, double x) {
    const auto delayed = [&](double t) { return std::exp(Complex(0, -2 * kPi * x * t)); };
    if (r == c)
      return (r == 0 ? 0.05 : 0.04) * delayed(r == 0 ? 50e-12 : 80e-12) *
             (1.0 + 0.3 * delayed(0.3e-9));
    Complex sum;
    for (const Coupling& k : couplings)
      sum += k.share * std::exp(Complex(0, k.phase)) * delayed(k.delay);
    return Complex(0, x / 11e9) * level * sum;
  });
  return orim_test::withNoiseFloor(clean, -72.0, 5);
}

// Data that start far above DC leave the band below their first point to the extrapolation: an
// estimate that what that band could hold instead moves to another level is withheld, with words
// naming the missing low band (examples/sfd_total.s2p and a mismatched line, both causal,
// measured from 0.5 or 1 GHz; from DC their reflections read Good). So is one that the
// extrapolation itself made: continued from two noisy points 10 MHz apart, the load's crosstalk
// from 1 GHz gets a DC value many times its level there, and an early delay, so at 10 Gbps its
// S21 reads 24 mV before t = 0 and the pair 25 mV apart (0.2 mV with the pair alike below the
// band); its mirror and the same load measured from 10 MHz read Good. A one-path file, not
// reciprocal in the band, stays Poor. An estimate under the Good limit (the shunt capacitor's)
// and data from their first frequency step keep their verdicts.
TEST(PcrEstimateTest, TheBandBelowDataFarAboveDcWithholdsOnlyALevelItCouldMove) {
  orim_test::LineSpec spec;
  spec.impedance = 60.0;
  spec.delay_s = 200e-12;
  spec.skin_sqrt = 2e-6;
  const RealVector f = orim_test::linearFreqs(10e6, 10e6, 4000);
  const PelzoParameterMatrix line = orim_test::makeLine(spec, f);
  const PelzoParameterMatrix sfd = exampleMatrix("sfd_total.s2p");
  const PelzoParameterMatrix crosstalk = loadCrosstalk(1e9);
  struct Element {
    bool causal;  // else reciprocity
    int row, col;
  };
  const std::vector<Element> reflections = {{true, 0, 0}, {true, 1, 1}};
  const std::vector<Element> pair = {{true, 1, 0}, {true, 0, 1}, {false, 1, 0}, {false, 0, 1}};
  struct Case {
    const char* name;
    PelzoParameterMatrix m;
    double gbps;
    const char* first;  // the first frequency the words name; nullptr for rated elements
    std::vector<Element> elements;
    PcrQualityLevel level = PcrQualityGood;  // of rated elements
  };
  const Case cases[] = {
      {"sfd_total from 0.5 GHz", orim_test::pointsFrom(sfd, 0.5e9), 5, "0.5", reflections},
      {"sfd_total from 0.5 GHz", orim_test::pointsFrom(sfd, 0.5e9), 10, "0.5", reflections},
      {"sfd_total from 1 GHz", orim_test::pointsFrom(sfd, 1e9), 10, "1", reflections},
      {"60 ohm line from 0.5 GHz", orim_test::pointsFrom(line, 0.5e9), 5, "0.5", reflections},
      {"60 ohm line from 1 GHz", orim_test::pointsFrom(line, 1e9), 20, "1", reflections},
      {"load crosstalk from 1 GHz", crosstalk, 10, "1", {{true, 1, 0}, {false, 0, 1}}},
      {"its mirror", crosstalk, 10, nullptr, {{true, 0, 1}, {false, 1, 0}}},
      {"shunt C from 0.5 GHz", orim_test::pointsFrom(shuntCapacitorLine(0.0, 10e6), 0.5e9), 10,
       nullptr, reflections},
      {"60 ohm line from 10 MHz", line, 5, nullptr, reflections},
      {"load crosstalk from 10 MHz", loadCrosstalk(10e6), 10, nullptr, pair},
      // Not reciprocal in the band: Poor whatever the band below holds.
      {"one path -1 dB from 1 GHz",
       orim_test::pointsFrom(orim_test::onePathLine(-1, 10e9), 1e9),
       10,
       nullptr,
       {{false, 1, 0}, {false, 0, 1}},
       PcrQualityPoor},
  };
  const PcrQualityRanges defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.gbps << " Gbps");
    const Estimate e = estimate(c.m, settings(c.gbps, DataRateGbps, 32));
    for (const Element& at : c.elements) {
      const PcrComponentInfo& element = at.causal
                                            ? *e.causality.findComponentInfo(at.row, at.col)
                                            : *e.reciprocity.findComponentInfo(at.row, at.col);
      testing::Message trace;
      trace << (at.causal ? "causality" : "reciprocity") << " S" << at.row + 1 << at.col + 1
            << " at " << element.quality_estimation_.value * 1e3 << " mV";
      for (const PcrLevelRange& range : element.levelRanges())
        trace << ", " << range.low * 1e3 << " to " << range.high * 1e3 << " mV";
      SCOPED_TRACE(trace);
      if (c.first != nullptr) {
        EXPECT_GE(element.quality_estimation_.value, kPcrCausalJudgedEstimate);
        EXPECT_TRUE(element.unrated_reason_.startsWith(
            QString("the test pulse needs band below the data's first frequency (%1 GHz), which "
                    "the data do not hold: up to ")
                .arg(c.first)))
            << element.unrated_reason_.toStdString();
      } else {
        EXPECT_TRUE(element.isRated()) << element.unrated_reason_.toStdString();
        EXPECT_EQ(element.getQualityLevel(defaults), c.level);
      }
    }
  }
}

// The data's own reading before t = 0 is an early start only where it stands out of what the
// same reading gives half a record away: a response spread over the whole record (a slow wave)
// reads as much there; a record too short to tell keeps the reading.
TEST(PcrEstimateTest, AReadingBeforeTimeZeroStandsOutOnlyOfAQuietRecord) {
  const double rate = 10e9, dt = 1.0 / (rate * 8);  // 8 samples per UI
  const std::int64_t n = 8 * 400;                   // a record of 400 UI
  RealVector early(n, 0.0), spread(n), short_record(8 * 80, 0.0);
  for (std::int64_t i = 0; i < n; ++i) spread[size_t(i)] = std::cos(2 * kPi * double(i) / 97.0);
  // A pulse 10 UI before t = 0 (index 0; the record wraps round).
  early[size_t(n - 80)] = 1.0;
  short_record[short_record.size() - 80] = 1.0;
  EXPECT_TRUE(pcrCausalReadingStandsOut(early.data(), n, rate, dt));
  EXPECT_FALSE(pcrCausalReadingStandsOut(spread.data(), n, rate, dt));
  EXPECT_TRUE(
      pcrCausalReadingStandsOut(short_record.data(), std::int64_t(short_record.size()), rate, dt));
}

// A reflection advanced before the incident wave is acausal data, not a fault of its model: the
// model's delay, aligned with the data, comes out negative, so the model follows them before
// t = 0 and their difference measures only part of the advance. The data's own reading there is
// what a causal response must lose at least, and where it is the larger the reflection is rated
// by it: examples/sfd_total.s2p advanced 0.2 to 0.5 ns reads Poor, not Acceptable, at 5 and
// 10 Gbps, and so at 3 Gbps for 0.5 ns; an advance on a coarse grid (500 MHz) is told from a
// tail wrapped round the record. The shunt capacitor moved to the port plane is causal: its
// reflection is minus a minimum-phase response, which the negated model follows, and it is
// Good.
TEST(PcrEstimateTest, AnAdvancedReflectionIsRatedByItsOwnReadingBeforeTimeZero) {
  struct Case {
    const char* name;
    PelzoParameterMatrix m;
    double gbps;
    PcrQualityLevel level;  // Undetermined for the model-reading reason
    bool transmissions_rated = true;
  };
  const PelzoParameterMatrix sfd = exampleMatrix("sfd_total.s2p");
  // The launched trace without noise on a 500 MHz grid: a record of 40 UI at 20 Gbps, whose
  // transmissions' own model is not quiet where they read.
  const RealVector coarse = orim_test::linearFreqs(500e6, 500e6, 80);
  orim_test::RlgcLineSpec trace;
  trace.z0 = 49.0;
  const PelzoParameterMatrix coarse_trace =
      orim_test::withLaunches(orim_test::makeRlgcLine(trace, coarse), coarse, 47.0, 20e-12);
  const Case cases[] = {
      {"sfd_total advanced 0.3 ns at 5 Gbps", reflectionsAdvanced(sfd, 0.3e-9), 5, PcrQualityPoor},
      {"sfd_total advanced 0.5 ns at 5 Gbps", reflectionsAdvanced(sfd, 0.5e-9), 5, PcrQualityPoor},
      {"sfd_total advanced 0.2 ns", reflectionsAdvanced(sfd, 0.2e-9), 10, PcrQualityPoor},
      {"sfd_total advanced 0.3 ns", reflectionsAdvanced(sfd, 0.3e-9), 10, PcrQualityPoor},
      {"sfd_total advanced 0.5 ns", reflectionsAdvanced(sfd, 0.5e-9), 10, PcrQualityPoor},
      {"sfd_total advanced 0.5 ns at 3 Gbps", reflectionsAdvanced(sfd, 0.5e-9), 3, PcrQualityPoor},
      {"shunt C advanced 0.3 ns", reflectionsAdvanced(shuntCapacitorLine(), 0.3e-9), 10,
       PcrQualityPoor},
      {"launched trace advanced 0.3 ns",
       reflectionsAdvanced(launchedTrace(10e6, 10e6, 2000), 0.3e-9), 10, PcrQualityPoor},
      {"launched trace on 500 MHz advanced 0.5 ns", reflectionsAdvanced(coarse_trace, 0.5e-9), 20,
       PcrQualityPoor, false},
      {"shunt C advanced to the port plane", reflectionsAdvanced(shuntCapacitorLine(), 0.2e-9), 10,
       PcrQualityGood},
  };
  const PcrQualityRanges defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Estimate e = estimate(c.m, settings(c.gbps, DataRateGbps, 32));
    for (int port = 0; port < 2; ++port) {
      const PcrComponentInfo& reflection = *e.causality.findComponentInfo(port, port);
      SCOPED_TRACE(testing::Message() << "S" << port + 1 << port + 1 << " at "
                                      << reflection.quality_estimation_.value * 1e3 << " mV");
      EXPECT_EQ(reflection.getQualityLevel(defaults), c.level)
          << reflection.unrated_reason_.toStdString();
      if (c.level == PcrQualityUndetermined) {
        EXPECT_TRUE(reflection.unrated_reason_.startsWith(
            "its causal model is not quiet where the estimate reads: it shows "));
      } else {
        // At least the data's own reading before t = 0: the largest over the sampling phases of
        // the sum of the centred, halved response at 31 points one UI apart before it.
        const QVector<double> y = reflection.originalResponse();
        const std::int64_t n = y.size(), zero = n / 2;
        const double q = 1.0 / (c.gbps * 1e9 * (reflection.time_[1] - reflection.time_[0]));
        double before = 0.0;
        for (std::int64_t l = 0; l < std::llround(q); ++l) {
          double sum = 0.0;
          for (int m = 0; m < kPcrCausalReadPoints; ++m) {
            const std::int64_t k = zero - (l + 1) - std::int64_t(std::floor(m * q));
            sum += std::fabs(y[int(((k % n) + n) % n)]);
          }
          before = std::max(before, sum);
        }
        EXPECT_GE(reflection.quality_estimation_.value, before * (1.0 - 1e-3));
      }
      if (c.transmissions_rated) {
        EXPECT_TRUE(e.causality.findComponentInfo(port, 1 - port)->isRated());
      }
    }
  }
}

namespace {

// An ideal 1:-1 transformer on some ports (S' = D*S*D, D diagonal of +1 and -1) leaves a network
// as passive, causal and reciprocal as it was: every estimate and level is the same. The sign
// twins are 2-ports from 50 MHz to 40 GHz whose transmissions are negated (a skin-lossy 60 ohm
// 200 ps line, a flat 0.047, the far-end crosstalk of a coupled pair whose faster odd mode makes
// it negative first) at 5, 10 and 20 Gbps; they are causal, and so Good either way round. The
// examples are a 4-port cable whose flat crosstalk is negative (under both D of half its ports)
// and a measured thru.
TEST(PcrEstimateTest, AnIdealInvertingTransformerChangesNoEstimate) {
  const RealVector f = orim_test::linearFreqs(50e6, 50e6, 800);
  const auto transformed = [](const PelzoParameterMatrix& m, const std::vector<double>& d) {
    const std::uint64_t n = m.getNumPorts();
    std::vector<double> re = m.getReValues(), im = m.getImValues();
    for (size_t i = 0; i < re.size(); ++i) {
      const std::uint64_t r = (i / n) % n, c = i % n;
      re[i] *= d[r] * d[c];
      im[i] *= d[r] * d[c];
    }
    PelzoParameterMatrix out = m;
    out.setReIm(std::move(re), std::move(im));
    return out;
  };
  const auto lineOf = [&](double impedance, double delay, double skin) {
    orim_test::LineSpec spec;
    spec.impedance = impedance;
    spec.delay_s = delay;
    spec.skin_sqrt = skin;
    return orim_test::makeLine(spec, f);
  };
  // Half the difference of the even- and odd-mode lines: the pair's near- and far-end crosstalk.
  const PelzoParameterMatrix even = lineOf(55.0, 510e-12, 0.0), odd = lineOf(45.0, 490e-12, 0.0);
  PelzoParameterMatrix fext = even;
  {
    std::vector<double> re = even.getReValues(), im = even.getImValues();
    const std::vector<double> odd_re = odd.getReValues(), odd_im = odd.getImValues();
    for (size_t i = 0; i < re.size(); ++i) {
      re[i] = 0.5 * (re[i] - odd_re[i]);
      im[i] = 0.5 * (im[i] - odd_im[i]);
    }
    fext.setReIm(std::move(re), std::move(im));
  }
  const PelzoParameterMatrix flat = orim_test::makeMatrix(
      2, f, [](int r, int c, double) { return r == c ? Complex(0.0) : Complex(0.047); });
  struct Case {
    const char* name;
    PelzoParameterMatrix m;
    std::vector<double> d;
    std::vector<double> gbps;
    bool good;  // every element Good
  };
  const PelzoParameterMatrix cable = exampleMatrix("usb_cable_fail/N1_Tx(L)_Tx(R).s4p");
  const Case cases[] = {
      {"60 ohm line", lineOf(60.0, 200e-12, 2e-6), {1, -1}, {5, 10, 20}, true},
      {"flat 0.047", flat, {1, -1}, {5, 10, 20}, true},
      {"far-end crosstalk", fext, {1, -1}, {5, 10, 20}, true},
      {"usb cable, D = diag(1, 1, -1, -1)", cable, {1, 1, -1, -1}, {5, 20}, false},
      {"usb cable, D = diag(1, -1, 1, -1)", cable, {1, -1, 1, -1}, {5, 20}, false},
      {"eul_thru", exampleMatrix("eul_thru.s2p"), {1, -1}, {10}, false},
  };
  const PcrQualityRanges defaults;
  for (const Case& c : cases)
    for (double gbps : c.gbps) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << gbps << " Gbps");
      const PcrSettings s = settings(gbps, DataRateGbps, 32);
      const Estimate a = estimate(c.m, s);
      const Estimate b = estimate(transformed(c.m, c.d), s);
      const std::array<std::pair<const PcrCommonInfo*, const PcrCommonInfo*>, 3> checks = {
          {{&a.passivity, &b.passivity},
           {&a.causality, &b.causality},
           {&a.reciprocity, &b.reciprocity}}};
      for (const auto& [x, y] : checks) {
        EXPECT_EQ(x->getQualityLevel(defaults), y->getQualityLevel(defaults));
        for (auto it = x->component_infos_.cbegin(); it != x->component_infos_.cend(); ++it) {
          const PcrComponentInfo& other = *y->findComponentInfo(it.key().row, it.key().column);
          SCOPED_TRACE(testing::Message() << "element " << it.key().row << it.key().column << " at "
                                          << it.value().quality_estimation_.value * 1e3 << " mV");
          EXPECT_EQ(it.value().getQualityLevel(defaults), other.getQualityLevel(defaults));
          EXPECT_NEAR(it.value().quality_estimation_.value, other.quality_estimation_.value, 1e-9);
          EXPECT_EQ(it.value().unrated_reason_, other.unrated_reason_);
          if (c.good) {
            EXPECT_EQ(other.getQualityLevel(defaults), PcrQualityGood);
          }
        }
      }
    }
}

}  // namespace
