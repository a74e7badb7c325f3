/*
 * Checks the cable metrics against values worked out apart from the library: closed forms for flat
 * inputs, fixed limits, and a second least-squares fit. Frequencies are in GHz and come from
 * grid(), magnitudes are linear ratios, and the integrated figures come back in dB. The fit test
 * uses one curve that the model can reproduce exactly and one that it can only approximate, and
 * compares the second with the normal-equations fit of the helper header.
 */
#include "core/usb_cable/tests/usb_cable_test_fit.h"
#include "core/usb_cable/usb_cable_metrics_p.h"
#include "libraries/math/pelzo_error_mode.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;

namespace {

UsbCableVector grid(double step_ghz, int points, double start_ghz) {
  UsbCableVector f(points);
  for (int i = 0; i < points; ++i) f[i] = start_ghz + step_ghz * i;
  return f;
}

UsbCableVector flat(size_t n, double value) {
  return UsbCableVector(n, value);
}

}  // namespace

TEST(UsbCableMetrics, SearchCutAndLimitLines) {
  const UsbCableVector f = grid(0.5, 41, 0.0);  // 0 .. 20 GHz, 12.5 GHz at index 25
  // The search returns the first index at or above the wanted frequency: 12.4 lies between 12.0
  // and 12.5 and gives 25. With no such point, as for 30 GHz, it returns the size, 41, so a caller
  // must check the result before using it as an index.
  EXPECT_EQ(usbCableFindFrequencyIndex(f, 30.0), 41);
  EXPECT_EQ(usbCableFindFrequencyIndex(f, 12.5), 25);
  EXPECT_EQ(usbCableFindFrequencyIndex(f, 12.4), 25);

  UsbCableVector cut_f = f, data = f;
  // The cut point itself goes too: index 25 is 12.5 GHz, so points 0 to 24 stay and the last one
  // is 12.0. Data and frequencies are shortened together.
  usbCableTruncateAtFrequency(data, cut_f, 12.5);
  EXPECT_EQ(cut_f.size(), 25u);
  EXPECT_EQ(data.size(), 25u);
  EXPECT_EQ(cut_f.back(), 12.0);

  // When the cut frequency is the last point of the grid, nothing is removed and 12.5 GHz stays.
  UsbCableVector ends_at = grid(0.5, 26, 0.0), ends_data = ends_at;  // last point 12.5 GHz
  usbCableTruncateAtFrequency(ends_data, ends_at, 12.5);
  EXPECT_EQ(ends_at.size(), 26u);
  EXPECT_EQ(ends_at.back(), 12.5);

  const UsbCableIntegrated imr =
      usbCableIntegratedMultiReflection(flat(5, 0.01), grid(1, 5, 1), -4);
  const UsbCableIntegrated irl =
      usbCableIntegratedReturnLoss(flat(5, 1), flat(5, 0.1), flat(5, 0.1), grid(1, 5, 1), -4);
  EXPECT_NEAR(imr.limit, -33.472, 1e-12);
  EXPECT_NEAR(irl.limit, -17.296, 1e-12);
  for (const UsbCableIntegrated* line : {&imr, &irl}) {
    ASSERT_EQ(line->limit_x.size(), 1000u);
    ASSERT_EQ(line->limit_y.size(), 1000u);
    EXPECT_DOUBLE_EQ(line->limit_x.front(), -16.0);
    EXPECT_NEAR(line->limit_x.back(), -2.0, 1e-12);
  }
  EXPECT_NEAR(imr.limit_y.front(), -39.52, 1e-12);
  EXPECT_NEAR(irl.limit_y.front(), -28.0, 1e-12);
  EXPECT_NEAR(imr.limit_y.back(), -28.936, 1e-9);
  EXPECT_NEAR(irl.limit_y.back(), -14.224, 1e-9);
}

TEST(UsbCableMetrics, ZeroFrequencyAndTooFewPoints) {
  const UsbCableVector f = grid(1, 6, 0.0);
  const UsbCableVector a = flat(6, 0.1);
  // A grid that starts at 0 GHz turns these three figures into NaN, while the crosstalk figure
  // with its three inputs stays finite.
  EXPECT_TRUE(std::isnan(usbCableIntegratedMultiReflection(a, f, -4).value));
  EXPECT_TRUE(std::isnan(usbCableIntegratedReturnLoss(a, a, a, f, -4).value));
  EXPECT_TRUE(std::isnan(usbCableIntegratedDdCrosstalk(a, a, f)));
  EXPECT_TRUE(std::isfinite(usbCableIntegratedCrosstalk(a, a, a, f)));

  // Three points cannot settle the four coefficients of the fit, so the call must end in an error.
  PelzoErrorModeScope throwing(true);
  orim_test::ReportCapture reports;
  EXPECT_EQ(orim_test::errorText([] { usbCableInsertionLossFit(flat(3, 0.5), grid(1, 3, 1)); }),
            "Cannot perform polynomial fitting.");
}

TEST(UsbCableMetrics, IntegratedFiguresOfFlatInputs) {
  const UsbCableVector f = grid(0.01, 2000, 0.01);
  const size_t n = f.size();
  const double a = 0.02, b = 0.3;
  EXPECT_NEAR(usbCableIntegratedCrosstalk(flat(n, a), flat(n, 0), flat(n, 0), f),
              20 * std::log10(a), 1e-9);
  // The second input enters with its power divided by 64: 0.0004 + 0.09 / 64 = 0.00180625, about
  // -27.43 dB. In the figure below the two powers add in full: 0.0904, about -10.44 dB.
  EXPECT_NEAR(usbCableIntegratedCrosstalk(flat(n, a), flat(n, b), flat(n, 0), f),
              10 * std::log10(a * a + b * b / 64), 1e-9);
  EXPECT_NEAR(usbCableIntegratedDdCrosstalk(flat(n, a), flat(n, b), f),
              10 * std::log10(a * a + b * b), 1e-9);
  // Return loss of a flat reflection over a flat through of 1: at one port, and at both ports
  // (the two powers add).
  const double rho = 0.05;
  EXPECT_NEAR(usbCableIntegratedReturnLoss(flat(n, 1), flat(n, rho), flat(n, 0), f, -4).value,
              20 * std::log10(rho), 0.01);
  EXPECT_NEAR(usbCableIntegratedReturnLoss(flat(n, 1), flat(n, rho), flat(n, rho), f, -4).value,
              20 * std::log10(rho) + 10 * std::log10(2.0), 0.01);
  // A constant deviation is its own root mean square, whatever the weighting.
  EXPECT_NEAR(usbCableIntegratedMultiReflection(flat(n, 0.003), f, -4).value,
              20 * std::log10(0.003), 1e-9);
}

TEST(UsbCableMetrics, InsertionLossFit) {
  const UsbCableVector f = grid(0.01, 1200, 0.01);
  const size_t n = f.size();
  // ln m_i = P(sqrt f_i) / w_i with the fit's own weights: fitted exactly.
  UsbCableVector exact(n);
  for (size_t i = 0; i < n; ++i) {
    // The cast must match the single-precision weights of the fit. A double weight could differ by
    // up to about 6e-8 of its value, too much for the 1e-9 checks below.
    const double w = static_cast<float>(0.5 * std::exp(-double(i) / double(n)));
    const double p = -0.01 - 0.08 * std::sqrt(f[i]) - 0.02 * f[i] + 0.001 * std::pow(f[i], 1.5);
    exact[i] = std::exp(p / w);
  }
  const UsbCableLossFit exact_fit = usbCableInsertionLossFit(exact, f);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(exact_fit.fit[i] / exact[i], 1.0, 1e-9) << i;
    EXPECT_NEAR(exact_fit.ild[i], 0.0, 1e-9) << i;
  }

  // A loss law IL(f) = -(a sqrt(f) + b f) dB.
  const double a = 1.5, b = 0.43;
  UsbCableVector m(n), weights(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    m[i] = std::pow(10.0, -(a * std::sqrt(f[i]) + b * f[i]) / 20);
    weights[i] = static_cast<float>(0.5 * std::exp(-double(i) / double(n)));
    y[i] = weights[i] * std::log(m[i]);
  }
  const UsbCableLossFit fit = usbCableInsertionLossFit(m, f);
  long double c[4];
  orim_test::usbCableNormalEquationsFit(f, y, c);
  for (double at : {2.5, 5.0, 10.0}) {
    // Rounding in the grid can put the found point one step beside the asked frequency, so the
    // expected loss is computed from f[i] and not from the asked value.
    const int i = usbCableFindFrequencyIndex(f, at);
    const double fit_db = 20 * std::log10(fit.fit[i]);
    // At 2.5 GHz the law gives -(1.5 * 1.581 + 0.43 * 2.5), about -3.45 dB. The weighted model
    // only approximates the law, hence 0.1 dB here; the second fit solves the same problem and
    // must agree to 1e-6.
    EXPECT_NEAR(fit_db, -(a * std::sqrt(f[i]) + b * f[i]), 0.1) << at;
    // The normal equations were solved for weight times ln m, so the polynomial is divided by the
    // weight to get ln m back. The factor 20 / ln 10 then turns it into dB.
    const long double g = (c[0] + c[1] * std::sqrt((long double)f[i]) + c[2] * f[i] +
                           c[3] * std::pow((long double)f[i], 1.5L)) /
                          weights[i];
    EXPECT_NEAR(fit_db, double(20 * g / std::log(10.0L)), 1e-6) << at;
  }
}
