// Closed forms of the equaliser search and the COM figure.

#include "core/cat/cat_com_equalizer.h"
#include "core/cat/cat_com_figure.h"
#include "core/cat/cat_com_settings.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace Core;
using namespace Core::CatComAlgo;

namespace {

// Defaults with one equaliser setting (c(-1) = c(1) = 0) and a CTLE that passes everything
// (g_DC 0 dB, zero on the first pole, second pole far away), so pulses reach the search as
// they are.
CatComParameters transparent(const char* n_b = "14", const char* b_max1 = "1") {
  CatComSettings settings;
  settings.setParameterValueString("c(-1)", "[0:1:0]");
  settings.setParameterValueString("c(1)", "[0:1:0]");
  settings.setParameterValueString("g_DC", "[0:1:0]");
  settings.setParameterValueString("N_b", n_b);
  settings.setParameterValueString("b_max(1)", b_max1);
  CatComParameters p = catComReadParameters(settings);
  p.ctle_pole2_list = {1e200};
  return p;
}

// A thru whose impulse is `taps` one UI apart (in V), starting at sample `start`.
CatComChannel thruImpulse(const CatComParameters& p, const std::vector<double>& taps,
                          size_t start = 200, size_t length = 2000) {
  CatComChannel thru;
  thru.kind = CatComThru;
  thru.impulse_response.assign(length, 0.0);
  for (size_t k = 0; k < taps.size(); ++k)
    thru.impulse_response[start + k * size_t(p.samples_per_ui)] = taps[k];
  thru.frequencies = {0.0, 1e9, 2e9};
  thru.frequencies_nonzero = {kEpsilon, 1e9, 2e9};
  return thru;
}

}  // namespace

TEST(CatComEqualizerTest, DfeTaps) {
  const double h0 = 0.3;
  {
    const CatComEqualizerResult eq =
        findBestEqualizer(transparent(), {thruImpulse(transparent(), {h0, 0.3 * h0})});
    ASSERT_EQ(eq.dfe_coefficients.size(), 14u);
    EXPECT_NEAR(eq.dfe_coefficients[0], 0.3, 1e-12);
    EXPECT_NEAR(eq.dfe_coefficients[1], 0.0, 1e-12);
    EXPECT_NEAR(eq.signal_amplitude, h0, 1e-12);
    EXPECT_EQ(eq.tx_taps, (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(eq.dfe_tap_indices[0], eq.cursor_index + 32);
  }
  {
    // b_max(1) 0.2 clips the tap and leaves 0.1 h0 as ISI.
    const CatComParameters p = transparent("14", "0.2");
    const CatComEqualizerResult eq = findBestEqualizer(p, {thruImpulse(p, {h0, 0.3 * h0})});
    EXPECT_NEAR(eq.dfe_coefficients[0], 0.2, 1e-12);
    std::vector<CatComChannel> channels = {thruImpulse(p, {h0, 0.3 * h0})};
    equalizeChannels(eq, p, channels);
    const CatComAmplitudeDistribution isi =
        interferenceDistribution(channels[0], 1e-4, eq.cursor_index, p);
    // Two levels of +-0.03 V, one half each.
    ASSERT_EQ(isi.probabilities.size(), 601u);
    EXPECT_NEAR(isi.probabilities.front(), 0.5, 1e-12);
    EXPECT_NEAR(isi.first_bin * isi.bin_size, -0.1 * h0, 1e-12);
  }
  {
    const CatComParameters p = transparent("0");
    const CatComEqualizerResult eq = findBestEqualizer(p, {thruImpulse(p, {h0, 0.3 * h0})});
    EXPECT_TRUE(eq.dfe_coefficients.empty());
    EXPECT_TRUE(eq.dfe_tap_indices.empty());
  }
  // A pulse at the start of the record leaves no room for the cursor search.
  const CatComParameters p = transparent();
  EXPECT_THROW(findBestEqualizer(p, {thruImpulse(p, {h0}, 0, 300)}), ERuntimeError);
  EXPECT_EQ(clipMagnitude(1.0, 0.5), 0.5);
  EXPECT_EQ(clipMagnitude(1.0, 1.0 - 1e-17), 1.0);
}

TEST(CatComEqualizerTest, CtleDcGain) {
  const CatComParameters p = catComReadParameters(CatComSettings());
  std::vector<double> impulse(4000, 0.0);
  impulse[0] = 1.0;
  for (double g_dc : {-12.0, -6.0, 0.0}) {
    const std::vector<double> out =
        applyCtle(impulse, p.baud_rate, p.ctle_zero, p.ctle_pole1, p.ctle_pole2, g_dc, 32);
    EXPECT_NEAR(std::accumulate(out.begin(), out.end(), 0.0), std::pow(10.0, g_dc / 20), 1e-9)
        << g_dc;
  }
}

TEST(CatComEqualizerTest, IsiFreeComIsTheNoiseLimit) {
  // An ISI-free one-UI pulse of 0.3 V, no aggressors, no jitter and no receiver noise: only the
  // transmitter's Gaussian noise, cut at +-Q sigma, is left, so
  // COM = SNR_TX - 20 log10(sqrt(2) erfc^-1(4 DER_0)).
  CatComSettings settings;
  settings.setParameterValueString("A_DD", "0");
  settings.setParameterValueString("sigma_RJ", "0");
  settings.setParameterValueString("eta_0", "0");
  const CatComParameters p = catComReadParameters(settings);
  CatComChannel thru;
  thru.kind = CatComThru;
  thru.equalized_pulse_response.assign(3000, 0.0);
  for (size_t i = 1000; i < 1032; ++i) thru.equalized_pulse_response[i] = 0.3;
  CatComEqualizerResult eq;
  eq.signal_amplitude = 0.3;
  eq.cursor_index = 1010;
  eq.tx_taps = {0, 1, 0};
  eq.jitter_slopes = {0.0, 0.0};
  std::vector<CatComChannel> channels = {thru};
  const CatComFigures f = comFromEqualizedChannels(eq, p, channels);
  const double expected = 27.0 - 20.0 * std::log10(std::sqrt(2.0) * 2.9044267173);  // erfc^-1(4e-5)
  EXPECT_NEAR(f.com_db, 14.73, 0.01);
  EXPECT_NEAR(f.com_db, expected, 0.01);
  EXPECT_EQ(f.bin_size, 1e-5);
  EXPECT_EQ(f.peak_crosstalk, 0.0);
  EXPECT_EQ(f.peak_isi, 0.0);
  EXPECT_EQ(comBinSize(0.005), 0.005 / 1000);
}
