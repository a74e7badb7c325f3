// The insertion-loss fit range, the moving average and the suggested cut-off frequency.
#include "core/material_characterization/material_characterization_numerics.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using orim_test::errorText;

// A reflectionless 2-port whose loss is loss_db(f in GHz) dB, on `freqs_hz`.
PelzoParameterMatrix lossLine(const std::vector<double>& freqs_hz,
                              const std::function<double(double)>& loss_db) {
  return orim_test::makeMatrix(2, freqs_hz, [&](int row, int col, double f) {
    if (row == col)
      return std::complex<double>(0.0, 0.0);
    const double magnitude = std::pow(10.0, -loss_db(f / 1e9) / 20.0);
    return std::polar(magnitude, -2.0 * M_PI * f * 1.6e-9);
  });
}

double smoothLoss(double ghz) {
  return 0.9 * std::sqrt(ghz) + 0.3 * ghz;
}

Core::MaterialCharacterizationSettings singleMode(double truncation_ghz) {
  Core::MaterialCharacterizationSettings settings;
  settings.mode_ = Core::MaterialCharacterizationMode::Single;
  settings.truncationFreq_ = {truncation_ghz, FrequencyGHz};
  return settings;
}

class MaterialCutOff : public orim_test::QuietReportsTest {};

TEST_F(MaterialCutOff, MovingAverageNarrowsAtBothEnds) {
  const double v[5] = {1.0, 2.0, 4.0, 8.0, 16.0};
  double o[5];
  Core::movingAverage(v, 5, o, 101);
  EXPECT_EQ(o[0], 1.0);
  EXPECT_EQ(o[1], 7.0 / 3.0);
  EXPECT_EQ(o[2], 31.0 / 5.0);
  EXPECT_EQ(o[3], 28.0 / 3.0);
  EXPECT_EQ(o[4], 16.0);
  // Even windows have the half width of the odd one below them: 4 gives 1.
  Core::movingAverage(v, 5, o, 4);
  EXPECT_EQ(o[2], 14.0 / 3.0);

  // Long inputs: every output is its window summed directly, in order, to the last bit.
  for (const int n : {1000, 1007, 230}) {
    std::vector<double> in(n), out(n);
    for (int i = 0; i < n; ++i) in[i] = std::sin(0.37 * i) * 1e3 + 1.0 / (i + 1);
    for (const int w : {101, 221, 201, 100}) {
      Core::movingAverage(in.data(), n, out.data(), w);
      const int half = w % 2 != 0 ? (w - 1) / 2 : (w - 2) / 2;
      for (int i = 0; i < n; ++i) {
        const int k = std::min(std::min(i, n - 1 - i), half);
        double sum = 0.0;
        for (int j = i - k; j <= i + k; ++j) sum += in[j];
        ASSERT_EQ(out[i], sum / (2 * k + 1)) << n << " " << w << " " << i;
      }
    }
  }
}

TEST_F(MaterialCutOff, FitRange) {
  const std::vector<double> t = orim_test::linearFreqs(0.01, 0.01, 4000);  // GHz
  std::vector<double> s(t.size());
  for (size_t i = 0; i < t.size(); ++i) s[i] = smoothLoss(t[i]);
  // A loss the model follows to the last point: N − 1 after one pass, the model from the start.
  std::vector<double> model(t.size(), -1.0);
  EXPECT_EQ(Core::findInsertionLossFitRange(t, s, model, 19), 3999);
  EXPECT_EQ(model[19], s[19]);  // the model passes through its first sample
  EXPECT_NEAR(model[3999], s[3999], 0.01 * s[3999]);
  EXPECT_EQ(model[0], s[0]);

  // A start above the middle: entries between N − start and start keep the caller's values.
  std::vector<double> short_t(t.begin(), t.begin() + 40), short_s(s.begin(), s.begin() + 40);
  std::vector<double> kept(40, -1.0);
  Core::findInsertionLossFitRange(short_t, short_s, kept, 30);
  EXPECT_EQ(kept[9], short_s[9]);
  EXPECT_EQ(kept[10], -1.0);
  EXPECT_EQ(kept[29], -1.0);
  EXPECT_EQ(kept[30], short_s[30]);

  // Fewer than four points above the start.
  EXPECT_EQ(errorText([&] { Core::findInsertionLossFitRange(short_t, short_s, kept, 37); }),
            "ERROR: Data is not good for extraction!");
}

TEST_F(MaterialCutOff, SuggestedCutOffFollowsTheSmoothLoss) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 4000);
  const PelzoParameterMatrix dut = lossLine(
      freqs, [](double ghz) { return ghz <= 35.7 ? smoothLoss(ghz) : 1.3 * smoothLoss(ghz); });
  Core::MaterialCharacterizationSettings settings = singleMode(20.0);
  QStringList messages;
  FrequencyValue cut;
  messages = orim_test::collectMessages(
      [&] { cut = Core::materialCharacterizationGetSuggestedCutFreq(dut, settings); });
  EXPECT_EQ(cut.value, 35.0);
  EXPECT_EQ(cut.unit, FrequencyGHz);
  EXPECT_EQ(messages, QStringList{"Suggested cutoff frequency is 35GHz."});
  EXPECT_EQ(settings.truncationFreq_.value, 20.0);

  // The truncation: above the sweep its last point, 0 the cut-off.
  const PelzoParameterMatrix smooth = lossLine(freqs, smoothLoss);
  const std::pair<double, double> truncations[] = {{50.0, 40.0}, {0.0, 40.0}, {20.0, 20.0}};
  for (const auto& [given, expected] : truncations) {
    Core::MaterialCharacterizationSettings s = singleMode(given);
    const FrequencyValue c = Core::materialCharacterizationGetSuggestedCutFreq(smooth, s);
    EXPECT_EQ(c.value, 40.0);
    EXPECT_EQ(s.truncationFreq_.value, expected) << given;
    EXPECT_EQ(s.truncationFreq_.unit, FrequencyGHz);
  }
}

TEST_F(MaterialCutOff, BelowTenGigahertzIsRefused) {
  // Sweeps the model follows to the end: the cut is the last point.
  const auto sweep_to = [](double top_hz) {
    return orim_test::linearFreqs(top_hz - 999 * 1e7, 1e7, 1000);
  };
  Core::MaterialCharacterizationSettings settings = singleMode(5.0);
  const PelzoParameterMatrix low = lossLine(sweep_to(9.99e9), smoothLoss);
  EXPECT_EQ(errorText([&] { Core::materialCharacterizationGetSuggestedCutFreq(low, settings); }),
            "ERROR: Data is not good for extraction!");
  EXPECT_EQ(settings.truncationFreq_.value, 5.0);
  const PelzoParameterMatrix ten = lossLine(sweep_to(10.0e9), smoothLoss);
  EXPECT_EQ(Core::materialCharacterizationGetSuggestedCutFreq(ten, settings).value, 10.0);
  EXPECT_EQ(settings.truncationFreq_.value, 5.0);

  settings.dutLength_ = {0.0, LengthIn};
  EXPECT_EQ(errorText([&] { Core::materialCharacterizationGetSuggestedCutFreq(ten, settings); }),
            "The DUT length must be greater than zero.");
}

TEST_F(MaterialCutOff, DualModeReportsTheCoupling) {
  const std::vector<double> freqs = orim_test::linearFreqs(1e7, 1e7, 4000);
  const PelzoParameterMatrix dd = lossLine(freqs, smoothLoss);
  const PelzoParameterMatrix cc =
      lossLine(freqs, [](double ghz) { return smoothLoss(ghz) / 0.985; });
  // Ports D1 D2 C1 C2: the differential line between the first two.
  const PelzoParameterMatrix mixed = orim_test::uncoupledPair(dd, cc, true);
  Core::MaterialCharacterizationSettings settings;
  const QStringList messages = orim_test::collectMessages(
      [&] { Core::materialCharacterizationGetSuggestedCutFreq(mixed, settings); });
  EXPECT_EQ(messages,
            (QStringList{"The relative difference between differential and common modes is 1.5%.",
                         "WARNING: The differential trace is NOT tightly coupled and is not good "
                         "for extraction!",
                         "Suggested cutoff frequency is 40GHz."}));
}

}  // namespace
