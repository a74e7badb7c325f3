// The EUL FEXT method's own computations: the FEXT step response and its peak, the effective
// Dk, and the THRU pipeline on the RLGC test lines.
#include "core/material_characterization/material_characterization_algo_common.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "core/port_network/port_network.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;
using cplx = std::complex<double>;
using orim_test::errorText;
constexpr double kPi = 3.141592653589793;

// An n-port on `f` (hertz) whose element (row, col) is value(f) and all others 0.
PelzoParameterMatrix oneElement(int ports, const std::vector<double>& f, int row, int col,
                                const std::function<cplx(double)>& value) {
  const size_t block = static_cast<size_t>(ports) * ports;
  std::vector<double> re(block * f.size(), 0.0), im(block * f.size(), 0.0);
  for (size_t k = 0; k < f.size(); ++k) {
    const cplx v = value(f[k]);
    re[k * block + row * ports + col] = v.real();
    im[k * block + row * ports + col] = v.imag();
  }
  PelzoParameterMatrix m;
  m.setNumPorts(ports);
  m.setFreq(f, FrequencyHz);
  m.setReIm(std::move(re), std::move(im));
  return m;
}

// A matched line of delay tau and (frequency-independent) loss e^-a.
cplx matchedLine(double f, double tau, double a) {
  return std::exp(cplx(-a, -2.0 * kPi * f * tau));
}

// 10 MHz to 20 GHz every 10 MHz.
const std::vector<double> kSweep = orim_test::linearFreqs(1e7, 1e7, 2000);

double at(const std::vector<double>& t, const std::vector<double>& v, double time) {
  size_t i = 0;
  while (i + 1 < t.size() && t[i] < time) ++i;
  return v[i];
}

class EulFextCommon : public orim_test::QuietReportsTest {};

// The grid starts at 0 Hz in steps of f[2] − f[1] and reaches 250 GHz; the time step follows.
TEST_F(EulFextCommon, StepResponseGridAndExtension) {
  const PelzoParameterMatrix m =
      oneElement(2, kSweep, 1, 0, [](double f) { return matchedLine(f, 1e-9, 0.0); });
  std::vector<double> t, v;
  Core::calculateFextStepResponse(m, 35e-12, t, v, false, 0.0);
  // 0, 10 MHz, …, 250 GHz: 25 001 points, 50 000 samples.
  ASSERT_EQ(t.size(), 50000u);
  ASSERT_EQ(v.size(), t.size());
  EXPECT_NEAR(t[1], 1.0 / (2.0 * 250e9), 1e-20);
  EXPECT_NEAR(t.back(), 49999.0 / (2.0 * 250e9), 1e-15);
  // Input points 3, 4, 5 MHz ahead of a 10 MHz start: the step is 1 MHz (250 001 points).
  std::vector<double> f = {1e6, 3e6, 4e6, 5e6, 6e6};
  Core::calculateFextStepResponse(oneElement(2, f, 1, 0, [](double) { return cplx(0.1, 0.0); }),
                                  0.0, t, v, false, 0.0);
  EXPECT_EQ(t.size(), 2u * 250000u);
}

// Measured mode: half of the victim's far-end transmission; model mode: a quarter of the
// difference of the two lines' transmissions. Closed forms: a matched line's step is the step
// itself scaled and delayed.
TEST_F(EulFextCommon, StepResponseOfMatchedLines) {
  const double tau_a = 1e-9, tau_b = 1.3e-9, loss = 0.05, rise = 35e-12;
  std::vector<double> t, v;
  // 2-port S21 and single-ended 4-port S41 of a line: 0.5 e^-a after the edge.
  for (const auto& [ports, row] : {std::pair<int, int>{2, 1}, {4, 3}}) {
    const PelzoParameterMatrix m =
        oneElement(ports, kSweep, row, 0, [&](double f) { return matchedLine(f, tau_a, loss); });
    Core::calculateFextStepResponse(m, rise, t, v, false, 0.0);
    EXPECT_NEAR(at(t, v, 0.5e-9), 0.0, 2e-3) << ports;
    // The DC sample's phase of π/4 adds a ramp of |W0| (1/√2 − 1) t df.
    const double ramp = 0.5 * std::exp(-loss) * (std::cos(kPi / 4) - 1.0) * 1.8e-9 * 1e7;
    EXPECT_NEAR(at(t, v, 1.8e-9), 0.5 * std::exp(-loss) + ramp, 2e-3) << ports;
  }
  // Model: lines between ports 1–2 (T_A) and 3–4 (T_B): −0.25 e^-a between the two edges.
  const size_t block = 16;
  std::vector<double> re(block * kSweep.size(), 0.0), im(re.size(), 0.0);
  for (size_t k = 0; k < kSweep.size(); ++k) {
    const cplx ta = matchedLine(kSweep[k], tau_a, loss), tb = matchedLine(kSweep[k], tau_b, loss);
    for (const auto& [r, c, s] :
         {std::tuple<int, int, cplx>{1, 0, ta}, {0, 1, ta}, {3, 2, tb}, {2, 3, tb}}) {
      re[k * block + r * 4 + c] = s.real();
      im[k * block + r * 4 + c] = s.imag();
    }
  }
  PelzoParameterMatrix model;
  model.setNumPorts(4);
  model.setFreq(kSweep, FrequencyHz);
  model.setReIm(re, im);
  Core::calculateFextStepResponse(model, rise, t, v, true, 0.0);
  EXPECT_NEAR(at(t, v, 1.15e-9), -0.25 * std::exp(-loss), 2e-3);
  EXPECT_NEAR(at(t, v, 1.6e-9), 0.0, 2e-3);
  // The delay moves the edge.
  std::vector<double> t_d, v_d;
  Core::calculateFextStepResponse(model, rise, t_d, v_d, true, 0.4e-9);
  EXPECT_NEAR(at(t_d, v_d, 1.15e-9), 0.0, 2e-3);
  EXPECT_NEAR(at(t_d, v_d, 1.55e-9), -0.25 * std::exp(-loss), 2e-3);
}

// The zero-frequency sample always carries phase π/4: S and −S differ only there, by a ramp
// 2 |W0| cos(π/4) t df.
TEST_F(EulFextCommon, StepResponseZeroFrequencyPhase) {
  std::vector<double> t, plus, minus;
  Core::calculateFextStepResponse(oneElement(2, kSweep, 1, 0, [](double) { return -0.2; }), 0.0, t,
                                  plus, false, 0.0);
  Core::calculateFextStepResponse(oneElement(2, kSweep, 1, 0, [](double) { return 0.2; }), 0.0, t,
                                  minus, false, 0.0);
  for (size_t i : {size_t(10), size_t(1000), size_t(20000)})
    EXPECT_NEAR(plus[i] + minus[i], 2.0 * 0.1 * std::cos(kPi / 4) * t[i] * 1e7, 1e-9) << i;
}

// The measured FEXT element is S41 in either port order and after a mixed-mode round trip.
TEST_F(EulFextCommon, StepResponseMeasuredElementAndRefusals) {
  const PelzoParameterMatrix line = orim_test::makeRlgcLine({}, kSweep);
  orim_test::RlgcLineSpec even_spec;
  even_spec.dk = 4.1;
  even_spec.z0 = 60.0;
  const PelzoParameterMatrix even = orim_test::makeRlgcLine(even_spec, kSweep);
  const PelzoParameterMatrix odd_even = orim_test::modalPair(line, even, true);
  const PelzoParameterMatrix sequential = orim_test::modalPair(line, even, false);
  Core::PortNetwork network;
  network.setMatrix(odd_even, true);
  network.setPortOrder(Core::PortNetwork::PortOrderOddEven);
  network.convertMatrixToDifferentialWithDefaultMapping(false);
  std::vector<double> t, reference, v;
  Core::calculateFextStepResponse(odd_even, 35e-12, t, reference, false, 0.0);
  const double peak = *std::min_element(reference.begin(), reference.end());
  EXPECT_LT(peak, -0.01);  // a faster odd mode: a negative FEXT
  for (const PelzoParameterMatrix& m : {sequential, network.getMatrix()}) {
    Core::calculateFextStepResponse(m, 35e-12, t, v, false, 0.0);
    ASSERT_EQ(v.size(), reference.size());
    for (size_t i = 0; i < v.size(); i += 997) EXPECT_NEAR(v[i], reference[i], 1e-9) << i;
  }

  const std::string too_few =
      "The S-parameters need at least three increasing frequency points for the FEXT step "
      "response.";
  const std::string not_supported = "Parameter matrix not supported.";
  const auto run = [&](const PelzoParameterMatrix& m, bool model) {
    return errorText([&] { Core::calculateFextStepResponse(m, 35e-12, t, v, model, 0.0); });
  };
  const auto constant = [](double) { return cplx(0.1, 0.0); };
  EXPECT_EQ(run(oneElement(2, {1e7, 2e7}, 1, 0, constant), false), too_few);
  EXPECT_EQ(run(oneElement(2, {1e7, 2e7, 2e7, 3e7}, 1, 0, constant), false), too_few);
  EXPECT_EQ(run(oneElement(2, {1e7, 3e7, 2e7, 4e7}, 1, 0, constant), false), too_few);
  EXPECT_EQ(run(oneElement(3, kSweep, 1, 0, constant), false), not_supported);
  EXPECT_EQ(run(oneElement(2, kSweep, 1, 0, constant), true), not_supported);
}

// Far-end crosstalk vanishes toward DC: measured from 1 GHz on, the response runs from 0 at DC
// to the first point, not from that point held down to DC, and keeps the peak of the whole sweep
// and its return to 0.
TEST_F(EulFextCommon, StepResponseOfASweepFrom1GHz) {
  const auto pair = [](const std::vector<double>& f) {
    orim_test::RlgcLineSpec even_spec;
    even_spec.dk = 4.1;
    even_spec.z0 = 60.0;
    return orim_test::modalPair(orim_test::makeRlgcLine({}, f),
                                orim_test::makeRlgcLine(even_spec, f), true);
  };
  std::vector<double> t, whole, cropped;
  Core::calculateFextStepResponse(pair(kSweep), 35e-12, t, whole, false, 0.0);
  Core::calculateFextStepResponse(pair(orim_test::linearFreqs(1e9, 1e7, 1901)), 35e-12, t, cropped,
                                  false, 0.0);
  ASSERT_EQ(cropped.size(), whole.size());
  double peak = 0.0, peak_time = 0.0, cropped_peak = 0.0, cropped_peak_time = 0.0;
  Core::findFextPeak(t, whole, 2e-9, peak, peak_time);
  Core::findFextPeak(t, cropped, 2e-9, cropped_peak, cropped_peak_time);
  EXPECT_NEAR(cropped_peak, peak, 0.02 * std::abs(peak));
  EXPECT_NEAR(cropped_peak_time, peak_time, 5e-12);
  EXPECT_NEAR(at(t, cropped, 5e-9), at(t, whole, 5e-9), 0.02 * std::abs(peak));
}

TEST_F(EulFextCommon, FextPeakTable) {
  const std::vector<double> t = {0.0, 1.0, 2.0, 3.0, 4.0};
  const struct {
    std::vector<double> v;
    double limit;
    double peak;
    double time;  // −1: left as the caller set it
  } cases[] = {
      {{0.1, 0.5, -0.7, 0.3, 2.0}, 4.0, -0.7, 2.0},  // larger negative wins, stays negative
      {{0.1, 0.5, -0.5, 0.3, 2.0}, 3.5, 0.5, 1.0},   // ties keep the earlier
      {{0.1, 0.5, -0.7, 0.3, 2.0}, 2.0, 0.5, 1.0},   // the sample at the limit is not scanned
      {{0.1, 0.5, -0.7, 0.3, 2.0}, 0.0, 0.0, -1.0},  // limit at the first sample
      {{0.1, 0.5, -0.7, 0.3, 2.0}, -1.0, 0.0, -1.0},
      {{0.1, 0.5, -0.7, 0.3, 2.0}, 4.5, 0.0, -1.0},  // past the last
      {{0.0, 0.0, 0.0, 0.0, 0.0}, 4.0, 0.0, -1.0},
  };
  for (const auto& c : cases) {
    double peak = 9.0, time = -1.0;
    Core::findFextPeak(t, c.v, c.limit, peak, time);
    EXPECT_EQ(peak, c.peak) << c.limit;
    EXPECT_EQ(time, c.time) << c.limit;
  }
}

// An ideal line of Dk 3.7 gives 3.7 at the first point above 1 GHz, or at the first point when
// none lies above; a Dk that drifts with frequency shows which point is read.
TEST_F(EulFextCommon, EffectiveDkOfAnIdealLine) {
  const auto line = [](double length, double reference_f) {
    return [length, reference_f](double f) {
      const double dk = 3.7 + (f - reference_f) * 1e-10;
      return std::exp(cplx(-0.01, -2.0 * kPi * f * std::sqrt(dk) * length / 2.99792e8));
    };
  };
  // A sweep that starts past half a turn of the line takes its turns from the group delay.
  const struct {
    std::vector<double> f;
    double length;
    double reference_f;
  } cases[] = {
      {kSweep, 0.254, 1.01e9},                                 // 1.01 GHz is read, not 1 GHz
      {orim_test::linearFreqs(2e9, 1e7, 300), 0.02, 2e9},      // all above: the first point
      {orim_test::linearFreqs(1e7, 1e7, 100), 0.254, 1e7},     // ends at 1 GHz: the first point
      {orim_test::linearFreqs(3e8, 1e7, 300), 0.254, 1.01e9},  // 10 in from 0.3 GHz: 0.56 turns
      {orim_test::linearFreqs(1e9, 1e7, 300), 0.254, 1.01e9},  // from 1 GHz: 1.6 turns
      {orim_test::linearFreqs(2e9, 1e7, 300), 0.254, 2e9},     // from 2 GHz: 3.3 turns
  };
  for (const auto& c : cases) {
    double result = 0.0;
    Core::calculateEffectiveDkAt1GHz(oneElement(2, c.f, 1, 0, line(c.length, c.reference_f)),
                                     c.length, result);
    EXPECT_NEAR(result, 3.7, 1e-9) << c.reference_f;
  }
  double result = 0.0;
  EXPECT_EQ(errorText([&] {
              Core::calculateEffectiveDkAt1GHz(oneElement(2, kSweep, 1, 0, line(0.254, 1e9)), 0.0,
                                               result);
            }),
            "The THRU DUT length must be greater than zero.");
}

EulFextSettings tenInchThru() {
  EulFextSettings settings;
  settings.thruDutLength_ = {10.0, LengthIn};
  return settings;
}

// On the material pipeline's generator line the estimate is the single-mode one, unrounded, in
// both Dk fields; the band ends before the last point of a THRU that stops below 20 GHz.
TEST_F(EulFextCommon, DkDfEstimateOfTheThru) {
  const PelzoParameterMatrix line =
      orim_test::makeRlgcLine({}, orim_test::linearFreqs(1e7, 1e7, 4000));  // to 40 GHz
  Core::MaterialCharacterizationSettings mc;
  mc.truncationFreq_ = {20.0, FrequencyGHz};
  mc.dutLength_ = {10.0, LengthIn};
  Core::MaterialCharacterizationResult single;
  Core::materialCharacterizationCalculateDkDfSingleMode(line, mc, single);
  EulFextResult result;
  result.dfAt1GHz_ = 7.0;
  Core::calculateDkDfCommon(line, tenInchThru(), result);
  EXPECT_EQ(result.dkCoreAt1GHz_, single.dk_);
  EXPECT_EQ(result.dkPrepregAt1GHz_, single.dk_);
  EXPECT_NE(result.dkCoreAt1GHz_, Core::materialRound(single.dk_, 2));
  EXPECT_NEAR(result.dfAt1GHz_, 0.0092, 0.0002);
  EXPECT_FALSE(result.roughnessLevel_);

  // To 15 GHz, with a last point that no line would give: it stays outside the band.
  PelzoParameterMatrix to_15 = orim_test::makeRlgcLine({}, orim_test::linearFreqs(1e7, 1e7, 1500));
  EulFextResult clean;
  Core::calculateDkDfCommon(to_15, tenInchThru(), clean);
  std::vector<double> re = to_15.getReValues(), im = to_15.getImValues();
  for (size_t e = re.size() - 4; e < re.size(); ++e) re[e] = im[e] = 0.9;
  to_15.setReIm(re, im);
  EulFextResult spoiled;
  Core::calculateDkDfCommon(to_15, tenInchThru(), spoiled);
  EXPECT_EQ(spoiled.dkCoreAt1GHz_, clean.dkCoreAt1GHz_);
  EXPECT_EQ(spoiled.dfAt1GHz_, clean.dfAt1GHz_);

  EulFextSettings no_length = tenInchThru();
  no_length.thruDutLength_ = {0.0, LengthIn};
  EulFextResult untouched;
  EXPECT_EQ(errorText([&] { Core::calculateDkDfCommon(line, no_length, untouched); }),
            "The THRU DUT length must be greater than zero.");
  EXPECT_EQ(untouched, EulFextResult());
}

// The THRU's Df is the loss-balance search's, and the estimate says where it is not reliable: a
// THRU with a 46 ohm launch of 20 ps at each end loses more than copper and laminate explain,
// and its Df is the search's start value; a laminate of Df 0.002 reads below what the band to
// 20 GHz resolves (its margin stands for a Df of about 0.0007); a THRU measured with S21 and S12
// times 1.05 gains. The clean THRU is said nothing about.
TEST_F(EulFextCommon, DkDfEstimateSaysWhereItsDfIsNotReliable) {
  const std::vector<double> f = orim_test::linearFreqs(1e7, 1e7, 4000);
  const PelzoParameterMatrix clean = orim_test::makeRlgcLine({}, f);
  orim_test::RlgcLineSpec low_loss;
  low_loss.df = 0.002;
  PelzoParameterMatrix gaining = clean;
  for (pelzo_uint64 p = 0; p < f.size(); ++p)
    for (const auto& [row, col] : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
      const std::complex<double> v = 1.05 * clean.getComplex(row, col, p);
      gaining.setDataFirst(row, col, p, v.real());
      gaining.setDataSecond(row, col, p, v.imag());
    }
  const struct {
    PelzoParameterMatrix thru;
    const char* warning;  // the start of the one warning, or none
  } cases[] = {
      {clean, nullptr},
      {orim_test::withLaunches(clean, f, 46.0, 20e-12),
       "The Df search did not move from its start value of 0.02"},
      {orim_test::makeRlgcLine(low_loss, f),
       "The Df of 0.0011 is below what the THRU's band up to 20 GHz resolves: the Df search keeps "
       "a margin of the measured loss that stands for a Df of 0.00073 there"},
      {gaining, "The through path of the THRU is not passive at 0.01 GHz: its |S21| lies 0.2"},
  };
  for (const auto& c : cases) {
    EulFextResult result;
    QStringList warnings;
    Core::calculateDkDfCommon(c.thru, tenInchThru(), result, &warnings);
    ASSERT_EQ(warnings.size(), c.warning ? 1 : 0) << warnings.join('|').toStdString();
    if (c.warning) {
      EXPECT_TRUE(warnings.first().startsWith(c.warning)) << warnings.first().toStdString();
      EXPECT_TRUE(Core::materialCharacterizationWarningConcernsDf(warnings.first()));
    }
    EXPECT_EQ(result.dfAt1GHz_ == 0.02, c.warning && QString(c.warning).contains("start value"))
        << result.dfAt1GHz_;
  }
}

// A 60 in THRU under a -70 dB noise floor: its band stops where the through path sinks into the
// floor (about 12 GHz, 6 dB above it), with a warning, and Dk is the clean line's.
TEST_F(EulFextCommon, DkDfEstimateOfAThruUnderANoiseFloor) {
  orim_test::RlgcLineSpec spec;
  spec.length_m = 60 * 0.0254;
  const PelzoParameterMatrix clean = orim_test::makeRlgcLine(spec, kSweep);
  EulFextSettings settings;
  settings.thruDutLength_ = {60.0, LengthIn};
  EulFextResult clean_result, noisy_result;
  Core::calculateDkDfCommon(clean, settings, clean_result);
  const QStringList messages = orim_test::collectMessages([&] {
    Core::calculateDkDfCommon(orim_test::withNoiseFloor(clean, -70.0), settings, noisy_result);
  });
  ASSERT_EQ(messages.size(), 1);
  const QRegularExpressionMatch match =
      QRegularExpression(
          "^The through path of the THRU sinks into the noise floor at ([0-9.]+) "
          "GHz: its Dk and Df are taken from the band below it.$")
          .match(messages[0]);
  ASSERT_TRUE(match.hasMatch()) << messages[0].toStdString();
  EXPECT_NEAR(match.captured(1).toDouble(), 12.0, 1.0);
  EXPECT_NEAR(noisy_result.dkCoreAt1GHz_, clean_result.dkCoreAt1GHz_, 2e-3);
  EXPECT_NEAR(clean_result.dkCoreAt1GHz_, 3.86, 0.01);
}

// The rough twin of the generator line (N 62.888, level 5) against its smooth twin: Df held to at
// most 95 % of the loss-balance value moves some dielectric loss into the roughness, so the level
// lands near, not at, 5; the smooth line against itself stays far below. Dk and Df are rounded
// into the fields; a failing fit leaves the result as it was.
TEST_F(EulFextCommon, RoughnessFitOfTheThru) {
  const std::vector<double> f = orim_test::linearFreqs(1e7, 1e7, 4000);
  orim_test::RlgcLineSpec rough_spec;
  rough_spec.sphere_count = 62.888;
  const PelzoParameterMatrix rough = orim_test::makeRlgcLine(rough_spec, f);
  const PelzoParameterMatrix smooth = orim_test::makeRlgcLine({}, f);
  EulFextResult result;
  Core::calculateDkDfCommon(rough, tenInchThru(), result);
  const EulFextResult start = result;
  QStringList messages = orim_test::collectMessages(
      [&] { Core::calculateRoughnessLevelCommon(rough, smooth, tenInchThru(), result); });
  EXPECT_EQ(messages, QStringList({"Roughness level calculated successfully."}));
  ASSERT_TRUE(result.roughnessLevel_);
  EXPECT_GT(*result.roughnessLevel_, 3.5);
  EXPECT_LT(*result.roughnessLevel_, 6.0);
  EXPECT_EQ(*result.roughnessLevel_, Core::materialRound(*result.roughnessLevel_, 2));
  EXPECT_EQ(result.dkCoreAt1GHz_, result.dkPrepregAt1GHz_);
  EXPECT_EQ(result.dkCoreAt1GHz_, Core::materialRound(result.dkCoreAt1GHz_, 2));
  EXPECT_EQ(result.dfAt1GHz_, Core::materialRound(result.dfAt1GHz_, 4));
  EXPECT_GE(result.dkCoreAt1GHz_, Core::materialRound(1.004 * start.dkCoreAt1GHz_, 2));
  EXPECT_LE(result.dkCoreAt1GHz_, Core::materialRound(1.01 * start.dkCoreAt1GHz_, 2));
  EXPECT_GE(result.dfAt1GHz_, Core::materialRound(0.85 * start.dfAt1GHz_, 4));
  EXPECT_LE(result.dfAt1GHz_, Core::materialRound(0.95 * start.dfAt1GHz_, 4));

  EulFextResult smooth_result;
  Core::calculateDkDfCommon(smooth, tenInchThru(), smooth_result);
  Core::calculateRoughnessLevelCommon(smooth, smooth, tenInchThru(), smooth_result);
  ASSERT_TRUE(smooth_result.roughnessLevel_);
  EXPECT_LT(*smooth_result.roughnessLevel_, -5.0);

  // A negative start Df reverses the fit's bounds.
  EulFextResult bad = start;
  bad.dfAt1GHz_ = -0.01;
  const EulFextResult before = bad;
  orim_test::ReportCapture reports;
  EXPECT_EQ(
      errorText([&] { Core::calculateRoughnessLevelCommon(rough, smooth, tenInchThru(), bad); }),
      "Invalid input matrix (dtrnlspbc_check).");
  EXPECT_EQ(bad, before);
  ASSERT_FALSE(reports.reports().empty());
  EXPECT_NE(reports.reports().back().find("Core::NonlinearFitting_DkDf_N_common"),
            std::string::npos);
}

// A THRU swept at 10 MHz to 2 GHz and 20 MHz above: its Dk and Df are those of its uniform
// 10 MHz sweep (the averages over points would read Dk 4.06 across the join), with one line
// that says so.
TEST_F(EulFextCommon, DkDfEstimateOfAThruSweptInTwoBands) {
  orim_test::RlgcLineSpec spec;
  spec.length_m = 60 * 0.0254;
  std::vector<double> bands = orim_test::linearFreqs(1e7, 1e7, 200);
  for (const double f : orim_test::linearFreqs(2.02e9, 2e7, 1900)) bands.push_back(f);
  EulFextSettings settings;
  settings.thruDutLength_ = {60.0, LengthIn};
  EulFextResult uniform, banded;
  Core::calculateDkDfCommon(orim_test::makeRlgcLine(spec, orim_test::linearFreqs(1e7, 1e7, 4000)),
                            settings, uniform);
  const QStringList messages = orim_test::collectMessages(
      [&] { Core::calculateDkDfCommon(orim_test::makeRlgcLine(spec, bands), settings, banded); });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("The sweep's step changes at 2 GHz (10 to 20 MHz): "))
      << messages[0].toStdString();
  EXPECT_NEAR(banded.dkCoreAt1GHz_, uniform.dkCoreAt1GHz_, 1e-4);
  EXPECT_NEAR(banded.dkCoreAt1GHz_, 3.86, 0.01);
  EXPECT_EQ(banded.dfAt1GHz_, uniform.dfAt1GHz_);

  // 1 MHz steps to 100 MHz, then 50 MHz ones: half a turn of the 10 ns THRU per step.
  std::vector<double> too_coarse = orim_test::linearFreqs(1e6, 1e6, 100);
  for (const double f : orim_test::linearFreqs(1.5e8, 5e7, 797)) too_coarse.push_back(f);
  EulFextResult refused;
  EXPECT_EQ(errorText([&] {
              Core::calculateDkDfCommon(orim_test::makeRlgcLine(spec, too_coarse), settings,
                                        refused);
            })
                .rfind("The frequency step of 50 MHz at 0.15 GHz is too coarse to follow the phase "
                       "of the THRU: steps must stay below ",
                       0),
            0u);
  EXPECT_EQ(refused, EulFextResult());
}

// The effective Dk at 1.01 GHz of the generator line, behind lossless launches of `launch_s`
// seconds at each end: (beta c / omega)^2 from the line's own Z and Y.
double effectiveDkOf(const orim_test::RlgcLineSpec& spec, double launch_s = 0.0) {
  const double f = 1.01e9, omega = 2.0 * kPi * f;
  const double beta =
      std::sqrt(orim_test::rlgcSeriesImpedance(spec, f) * orim_test::rlgcShuntAdmittance(spec, f))
          .imag();
  const double phase = beta * spec.length_m + 2.0 * omega * launch_s;
  return std::pow(phase * 2.99792e8 / (omega * spec.length_m), 2);
}

// A THRU swept from 0 Hz, as the shipped one is, with S21 and S12 negated (one end's P/N pair
// swapped): its phase at DC is half a turn from a line's, and followed from there it gave the
// EUL FEXT search core and prepreg Dk of 6.07 and 6.53 as success. It is refused in the words of
// the material characterization, which the sweep from DC had passed by, naming the THRU. So is
// one negated above a DC point left real and positive (a tool's DC point from the magnitude),
// which read 1.81 / 2.05 as success: the points above a DC point are judged too. A real THRU
// from DC with ordinary aberrations (noise, launch reflections, the band ending at 20 GHz, a
// lossy 60 in line of some 200 turns) is read as its line, and so is one whose DC point alone is
// negated.
TEST_F(EulFextCommon, AnInvertedThruFromDcIsRefusedAndARealOneIsRead) {
  Core::PortNetwork example;
  ASSERT_EQ(example.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/eul_thru.s2p"), "");
  const std::string inverted_words =
      "The phase of the THRU's through path is half a turn from that of a line at 0.05 GHz, "
      "where the line is only about 0.083 turns long: its through path is inverted. Check the "
      "polarity of the THRU (a P/N pair swapped at one end) and its port order.";
  const std::string dc_words =
      " Its DC point, real and positive as a line's, does not show it: a DC point added from the "
      "magnitude or from a DC resistance carries no polarity.";
  const struct {
    PelzoParameterMatrix thru;
    std::string words;
  } inverted[] = {
      {orim_test::withInvertedThrough(example.getMatrix()), inverted_words},
      {orim_test::withInvertedThrough(orim_test::withNoiseFloor(example.getMatrix(), -60)),
       inverted_words},
      {orim_test::withInvertedThrough(example.getMatrix(), 1e300, 0.0), inverted_words + dc_words},
  };
  for (const auto& c : inverted) {
    EulFextResult result;
    EXPECT_EQ(errorText([&] { Core::calculateDkDfCommon(c.thru, tenInchThru(), result); }),
              c.words);
    EXPECT_EQ(result, EulFextResult());
    double dk = 0.0;
    EXPECT_EQ(errorText([&] { Core::calculateEffectiveDkAt1GHz(c.thru, 0.254, dk); }), c.words);
  }
  EulFextResult shipped, stray;
  double shipped_dk = 0.0, stray_dk = 0.0;
  Core::calculateDkDfCommon(example.getMatrix(), tenInchThru(), shipped);
  Core::calculateDkDfCommon(orim_test::withInvertedThrough(example.getMatrix(), 0.0), tenInchThru(),
                            stray);
  Core::calculateEffectiveDkAt1GHz(example.getMatrix(), 0.254, shipped_dk);
  Core::calculateEffectiveDkAt1GHz(orim_test::withInvertedThrough(example.getMatrix(), 0.0), 0.254,
                                   stray_dk);
  EXPECT_EQ(stray.dkCoreAt1GHz_, shipped.dkCoreAt1GHz_);
  EXPECT_EQ(stray.dfAt1GHz_, shipped.dfAt1GHz_);
  EXPECT_EQ(stray_dk, shipped_dk);
  EXPECT_NEAR(shipped_dk, 3.8, 0.2);

  // The generator line from DC: 10 in every 10 MHz to 20 GHz, and 60 in of Df 0.02, also every
  // 30 MHz, where it is 0.3 of a turn long at its first point: half a turn there may be a turn
  // lost as well as an inversion, and only the DC point's disagreement is named.
  const std::vector<double> above = orim_test::linearFreqs(1e7, 1e7, 2000);
  const std::vector<double> coarse = orim_test::linearFreqs(3e7, 3e7, 666);
  orim_test::RlgcLineSpec ten, sixty;
  sixty.length_m = 60 * 0.0254;
  sixty.df = 0.02;
  const PelzoParameterMatrix ten_line = orim_test::makeRlgcLine(ten, above);
  const PelzoParameterMatrix sixty_line = orim_test::makeRlgcLine(sixty, above);
  const PelzoParameterMatrix coarse_sixty = orim_test::makeRlgcLine(sixty, coarse);
  const PelzoParameterMatrix launched = orim_test::withLaunches(ten_line, above, 46.0, 20e-12);
  const std::string inverted_path = "its through path is inverted. Check the polarity of the THRU";
  const std::string disagreeing =
      "is real and positive: the DC point disagrees with the data above it.";
  const struct {
    const char* name;
    PelzoParameterMatrix thru;
    orim_test::RlgcLineSpec spec;
    double launch_s;
    std::string refusal;  // a part of the words; empty: read
  } cases[] = {
      {"10 in", orim_test::withDcPoint(ten_line), ten, 0.0, ""},
      {"10 in, noise at -60 dB", orim_test::withNoiseFloor(orim_test::withDcPoint(ten_line), -60),
       ten, 0.0, ""},
      {"10 in, 46 ohm launches", orim_test::withDcPoint(launched), ten, 20e-12, ""},
      {"60 in, Df 0.02", orim_test::withDcPoint(sixty_line), sixty, 0.0, ""},
      {"60 in, every 30 MHz", orim_test::withDcPoint(coarse_sixty), sixty, 0.0, ""},
      {"60 in, inverted", orim_test::withInvertedThrough(orim_test::withDcPoint(sixty_line)), sixty,
       0.0, inverted_path},
      {"10 in, launches, inverted",
       orim_test::withInvertedThrough(orim_test::withDcPoint(launched)), ten, 20e-12,
       inverted_path},
      {"60 in, inverted above DC",
       orim_test::withDcPoint(orim_test::withInvertedThrough(sixty_line)), sixty, 0.0,
       inverted_path + " (a P/N pair swapped at one end) and its port order." + dc_words},
      {"10 in, launches, inverted above DC",
       orim_test::withDcPoint(orim_test::withInvertedThrough(launched)), ten, 20e-12,
       inverted_path},
      {"60 in every 30 MHz, inverted above DC",
       orim_test::withDcPoint(orim_test::withInvertedThrough(coarse_sixty)), sixty, 0.0,
       disagreeing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EulFextSettings settings;
    settings.thruDutLength_ = {c.spec.length_m, LengthM};
    EulFextResult result;
    double dk = 0.0;
    const std::string error =
        errorText([&] { Core::calculateDkDfCommon(c.thru, settings, result); });
    const std::string effective_error =
        errorText([&] { Core::calculateEffectiveDkAt1GHz(c.thru, c.spec.length_m, dk); });
    if (!c.refusal.empty()) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      EXPECT_NE(effective_error.find(c.refusal), std::string::npos) << effective_error;
      continue;
    }
    ASSERT_EQ(error, "no error");
    ASSERT_EQ(effective_error, "no error");
    const double effective = effectiveDkOf(c.spec, c.launch_s);
    EXPECT_NEAR(dk, effective, 0.01);
    // The raw Dk fit lies about Df under the laminate's 3.9, as from 10 MHz; the launches' delay
    // adds to it as to the effective Dk.
    EXPECT_NEAR(result.dkCoreAt1GHz_, 3.9 * effective / effectiveDkOf(c.spec), 0.1);
  }
}

// The measured FEXT of a sweep of two bands (10 MHz steps to 2 GHz, 20 MHz above) is resampled
// onto the step response's 10 MHz grid with its delay taken out: a straight line through the
// complex plane between the coarse points would cut the chord of a 10 ns line's turn (0.2 of a
// turn per step) and bend its step. The step is the uniform sweep's.
TEST_F(EulFextCommon, StepResponseOfASweepOfTwoBands) {
  std::vector<double> bands = orim_test::linearFreqs(1e7, 1e7, 200);
  for (const double f : orim_test::linearFreqs(2.02e9, 2e7, 900)) bands.push_back(f);
  const auto line = [](double f) { return matchedLine(f, 10e-9, 0.05); };
  std::vector<double> t, v, t_banded, v_banded;
  Core::calculateFextStepResponse(oneElement(2, kSweep, 1, 0, line), 35e-12, t, v, false, 0.0);
  Core::calculateFextStepResponse(oneElement(2, bands, 1, 0, line), 35e-12, t_banded, v_banded,
                                  false, 0.0);
  ASSERT_EQ(t_banded, t);
  double largest = 0.0;
  for (size_t i = 0; i < t.size() && t[i] < 20e-9; ++i)
    largest = std::max(largest, std::abs(v_banded[i] - v[i]));
  EXPECT_LT(largest, 1e-3);
}

}  // namespace
