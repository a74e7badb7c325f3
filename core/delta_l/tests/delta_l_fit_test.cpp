/*
 * Checks the steps from insertion loss to a rated loss curve: loss per inch, the fitted curve, and
 * the uncertainty at the report frequencies, which needs the fitted curve from the step before.
 * The series come from the line model's closed form, with ripple or a notch added where wanted, so
 * a fit is judged against known values. Small hand-made series pin down the window indices and the
 * uncertainty formula. The least squares solver is run by itself on noise-free data, and refused
 * input is checked by the text of its error.
 */
#include "core/delta_l/delta_l_fit.h"

#include "testing/delta_l_traces.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using orim_test::DeltaLLineModel;

// The model's loss per inch on 4000 points from 10 MHz to 40 GHz, in GHz,
// with an optional disturbance added.
void lossSeries(QVector<double>& ghz, QVector<double>& loss,
                const std::function<double(double)>& extra = nullptr) {
  const DeltaLLineModel model;
  // Clearing first lets one test refill the same vectors with another series.
  ghz.clear();
  loss.clear();
  for (double hz : orim_test::evenlySpacedHz(1e7, 40e9, 4000)) {
    const double f = hz * 1e-9;
    ghz.append(f);
    // The model takes Hz while the disturbance takes GHz. Without a disturbance the std::function
    // is empty and tests as false, so nothing is added.
    loss.append(model.lossDbPerInch(hz) + (extra ? extra(f) : 0.0));
  }
}

double closedForm(double ghz) {
  return DeltaLLineModel().lossDbPerInch(ghz * 1e9);
}

// An action that throws nothing gives the text "no error", which the accepted cases compare
// against.
std::string thrownBy(const std::function<void()>& action) {
  orim_test::ReportCapture reports;
  return orim_test::errorText(action);
}

const QVector<double> kReportGhz = {4.0, 8.0, 12.89, 16.0, 28.0};

}  // namespace

TEST(DeltaLFit, SmoothLossIsFittedWithinOnePercentAndRatedBelowOnePercent) {
  QVector<double> ghz, loss, fitted;
  lossSeries(ghz, loss);
  Core::DeltaLGetFittedCurve(ghz, loss, fitted);
  ASSERT_EQ(fitted.size(), loss.size());
  for (int i = 0; i < ghz.size(); ++i) {
    // Below 0.2 GHz the measured values must come through unchanged, hence the exact comparison.
    // Between 0.2 and 2 GHz nothing is checked.
    if (ghz[i] < 0.2) {
      EXPECT_EQ(fitted[i], loss[i]) << ghz[i];  // never fitted
    } else if (ghz[i] >= 2.0) {
      ASSERT_NEAR(fitted[i] / closedForm(ghz[i]), 1.0, 0.01) << ghz[i];
    }
  }
  QVector<int> centres;
  QVector<double> uncertainty;
  Core::DeltaLGetUncertainty(ghz, loss, fitted, kReportGhz, centres, uncertainty);
  ASSERT_EQ(uncertainty.size(), kReportGhz.size());
  for (int r = 0; r < kReportGhz.size(); ++r) {
    EXPECT_LT(uncertainty[r], 1.0) << kReportGhz[r];
    // The series has a step of 39.99 GHz / 3999 = 10 MHz, so the centre may lie two points away
    // from the report frequency.
    EXPECT_NEAR(ghz[centres[r]], kReportGhz[r], 0.02) << kReportGhz[r];
  }
}

TEST(DeltaLFit, RippleShowsAsThreeDeviationsAndANotchShrinksTheWindow) {
  QVector<double> ghz, loss, fitted;
  const double amplitude = 0.01;
  // The ripple repeats every 0.1 GHz, which is ten points of the series and too fast for the
  // smooth curve to follow, so it stays in the difference between measured and fitted.
  lossSeries(ghz, loss, [&](double f) { return amplitude * std::sin(2.0 * M_PI * f / 0.1); });
  Core::DeltaLGetFittedCurve(ghz, loss, fitted);
  QVector<int> centres;
  QVector<double> uncertainty;
  Core::DeltaLGetUncertainty(ghz, loss, fitted, {16.0}, centres, uncertainty);
  // A sine of amplitude 0.01 has a standard deviation of 0.01 / sqrt(2), about 0.0071 dB/in. Three
  // of these, about 0.0212, are taken relative to the loss at 16 GHz, in percent.
  const double expected = 3.0 * amplitude / std::sqrt(2.0) / closedForm(16.0) * 100.0;
  EXPECT_NEAR(uncertainty[0] / expected, 1.0, 0.15);

  // A resonance of 3 dB/in at 34 GHz: the model cannot follow it, so the
  // window must end before it for the fit to stay on the line below.
  lossSeries(ghz, loss, [](double f) { return 3.0 * std::exp(-std::pow((f - 34.0) / 0.5, 2)); });
  Core::DeltaLGetFittedCurve(ghz, loss, fitted);
  for (int i = 0; i < ghz.size(); ++i)
    if (ghz[i] >= 2.0 && ghz[i] <= 28.0) {
      // 28 GHz lies twelve widths below the notch, where exp(-144) adds practically nothing. A
      // deviation here therefore means that the notch has pulled the fit.
      ASSERT_NEAR(fitted[i] / closedForm(ghz[i]), 1.0, 0.02) << ghz[i];
    }
  Core::DeltaLGetUncertainty(ghz, loss, fitted, {34.0}, centres, uncertainty);
  // At the notch the data rise 3 dB/in above the line, so a fit that ignores the notch must be
  // rated as very uncertain there.
  EXPECT_GT(uncertainty[0], 20.0);
}

TEST(DeltaLFit, HighestFrequencyMustReachTenGigahertz) {
  for (double top : {9.99, 10.0}) {
    QVector<double> ghz, loss, fitted;
    for (int i = 0; i < 500; ++i) {
      // The last point, i = 499, lands on the top frequency itself, so the two runs lie on either
      // side of the limit and 10 GHz is accepted.
      ghz.append(0.01 + (top - 0.01) * i / 499.0);
      loss.append(closedForm(ghz.back()));
    }
    const std::string error = thrownBy([&] { Core::DeltaLGetFittedCurve(ghz, loss, fitted); });
    if (top < 10.0) {
      EXPECT_EQ(error, "The maximum frequency needs to be larger than 10GHz.");
      EXPECT_TRUE(fitted.isEmpty());
    } else {
      EXPECT_EQ(error, "no error");
      EXPECT_EQ(fitted.size(), loss.size());
    }
  }
}

TEST(DeltaLFit, UncertaintyWindowsAndTheirCentres) {
  struct Case {
    const char* name;
    QVector<double> ghz;
    int centre;
  };
  // The centre is the middle index of the window. In the first case it spans indices 1 to 5, since
  // the 3.5 GHz point that ends it still belongs to it, and the centre is 3. In the second it
  // spans 1 to 4, and 2.5 rounds up to 3.
  const Case cases[] = {
      {"first point above 3 GHz ends the window", {1, 1.5, 2, 2.5, 3, 3.5}, 3},
      {"window runs to the last point", {1, 1.5, 2, 2.5, 3}, 3},
  };
  for (const Case& c : cases) {
    const QVector<double> measured(c.ghz.size(), 2.0), fitted(c.ghz.size(), 2.0);
    QVector<int> centres;
    QVector<double> uncertainty;
    Core::DeltaLGetUncertainty(c.ghz, measured, fitted, {2.0}, centres, uncertainty);
    ASSERT_EQ(centres.size(), 1) << c.name;
    EXPECT_EQ(centres[0], c.centre) << c.name;
    EXPECT_EQ(uncertainty[0], 0.0) << c.name;
  }
  // Window 1.5 .. 3.5 GHz of measured - fitted = (0, 0, 1, 0, 1) over a
  // fitted 2: mean 0.4, sigma sqrt(0.24).
  const QVector<double> ghz = {1, 1.5, 2, 2.5, 3, 3.5};
  const QVector<double> measured = {2, 2, 2, 3, 2, 3}, fitted(6, 2.0);
  QVector<int> centres;
  QVector<double> uncertainty;
  Core::DeltaLGetUncertainty(ghz, measured, fitted, {2.0, 9.0}, centres, uncertainty);
  // The squared deviations are 3 * 0.16 + 2 * 0.36 = 1.2, divided by all five points, not four,
  // which gives 0.24. The uncertainty is then (0.4 + 1.4697) / 2, about 93.5 percent.
  EXPECT_NEAR(uncertainty[0], (0.4 + 3.0 * std::sqrt(0.24)) / 2.0 * 100.0, 1e-12);
  EXPECT_EQ(centres[1], 3);  // far above: the whole series, centre rnd(2.5)
  // The next call overwrites its output vector, so the first results are copied. Asking in
  // descending order must give the same values in the order asked.
  const QVector<double> ascending = uncertainty;
  Core::DeltaLGetUncertainty(ghz, measured, fitted, {9.0, 2.0}, centres, uncertainty);
  EXPECT_EQ(uncertainty, QVector<double>({ascending[1], ascending[0]}));
}

TEST(DeltaLFit, LossPerInchAndRefusedSeries) {
  QVector<double> out;
  // The sign turns: -4 dB over a length of 2 is a loss of 2 per inch.
  EXPECT_EQ(Core::DeltaLGetLossPerInch(out, {-2.0, -4.0}, 2.0), QVector<double>({1.0, 2.0}));

  const std::string lengths = "The frequency and value series must have the same, non-zero length.";
  QVector<int> centres;
  QVector<double> values;
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string message;
  };
  // The points named in the messages count from one, so the bad value at index 1 is reported as
  // point 2.
  const Case cases[] = {
      {"zero length", [&] { Core::DeltaLGetLossPerInch(out, {1.0}, 0.0); },
       "The length difference of the traces must not be zero."},
      {"NaN length", [&] { Core::DeltaLGetLossPerInch(out, {1.0}, std::nan("")); },
       "The length difference of the traces must not be zero."},
      {"no transmission",
       [&] {
         Core::DeltaLGetLossPerInch(out, {-2.0, -INFINITY}, 2.0);
       },
       "The insertion loss at point 2 is -\u221e dB: it gives no loss per inch."},
      {"NaN loss", [&] { Core::DeltaLGetLossPerInch(out, {std::nan("")}, 2.0); },
       "The insertion loss at point 1 is not a number: it gives no loss per inch."},
      {"infinite gain", [&] { Core::DeltaLGetLossPerInch(out, {INFINITY}, 2.0); },
       "The insertion loss at point 1 is +\u221e dB: it gives no loss per inch."},
      {"empty fit", [&] { Core::DeltaLGetFittedCurve({}, {}, values); }, lengths},
      {"longer loss",
       [&] {
         // The single frequency of 10 GHz meets the limit on the highest frequency, which leaves
         // the unequal lengths as the only reason to refuse.
         Core::DeltaLGetFittedCurve({10.0}, {1.0, 2.0}, values);
       },
       lengths},
      {"short fitted",
       [&] {
         Core::DeltaLGetUncertainty({1.0, 2.0}, {1.0, 1.0}, {1.0}, {1.5}, centres, values);
       },
       lengths},
      {"empty uncertainty", [&] { Core::DeltaLGetUncertainty({}, {}, {}, {1.5}, centres, values); },
       lengths},
  };
  for (const Case& c : cases) EXPECT_EQ(thrownBy(c.action), c.message) << c.name;

  EXPECT_EQ(Core::DeltaLCheckTraceLength(2.5), 2.5);
  // NaN compares false with everything, so a plain test for length <= 0 would let it pass.
  // Positive infinity is refused too, with the same text.
  for (double length : {0.0, -1.0, std::nan(""), double(INFINITY), -double(INFINITY)})
    EXPECT_EQ(thrownBy([&] { Core::DeltaLCheckTraceLength(length); }),
              "The trace length must be greater than zero.")
        << length;
}

TEST(DeltaLFit, NoiseFreeModelDataGivesBackItsParameters) {
  std::vector<double> f, y, w;
  const double a = -1e-3, b = 0.02, c = 0.15, p = 0.5, y0 = 0.1;
  for (int i = 0; i < 400; ++i) {
    // The points run from 0.2 to 40.1. At the first one d is zero, so the value there is y0 alone,
    // which is passed to the solver as a fixed 0.1 and is not among the four fitted parameters.
    f.push_back(0.2 + 0.1 * i);
    const double d = f.back() - 0.2;
    y.push_back(y0 + a * d * d + b * d + c * std::pow(d, p));
    w.push_back(1.0);
  }
  // Holds the start values on entry and the solution on return, in the order a, b, c, p. The upper
  // bounds are passed before the lower ones, and the true values lie strictly inside both.
  std::vector<double> x = {-2.5e-4, 0.0, 0.0, 0.5};
  Core::DeltaLFitting_InsertionLoss(y, 0.1, 1e-12, {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16}, x, f,
                                    {0.0, 100.0, 100.0, 0.8}, {-10.0, 0.0, 0.0, 0.2}, w);
  // The tolerance for a is tighter because a is multiplied by d squared, which reaches about 1592
  // at the last point.
  EXPECT_NEAR(x[0], a, 1e-6);
  EXPECT_NEAR(x[1], b, 1e-5);
  EXPECT_NEAR(x[2], c, 1e-5);
  EXPECT_NEAR(x[3], p, 1e-5);

  // Two points cannot determine four parameters, so the solver must refuse at its start.
  const std::string refused = thrownBy([&] {
    Core::DeltaLFitting_InsertionLoss({1.0, 2.0}, 0.1, 1e-12,
                                      {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16}, x, {0.2, 0.3},
                                      {0.0, 100.0, 100.0, 0.8}, {-10.0, 0.0, 0.0, 0.2}, {1.0, 1.0});
  });
  EXPECT_EQ(refused, "Error initializing the solver of a nonlinear least squares problem.");
}
