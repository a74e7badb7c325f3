// The fitting frame and the six fits: failures of the frame, and each fit recovering its own
// model.
#include "core/material_characterization/material_characterization_numerics.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace Core::MaterialModel;
using orim_test::errorText;

// Six stopping tolerances in the order the fits take them. FailuresOfTheFrame shows that a list of
// five, or a zero at index 3, is refused before the fit starts.
const std::vector<double> kTolerances = {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16};

// 0.1 to 20 GHz every 0.1 GHz, in hertz.
std::vector<double> bandHz() {
  // Start, step and count: the last point is 1e8 + 199 × 1e8 = 2e10 Hz.
  return orim_test::linearFreqs(1e8, 1e8, 200);
}

template <class Model>
std::vector<double> sampled(const std::vector<double>& f, Model model) {
  std::vector<double> y(f.size());
  for (size_t i = 0; i < f.size(); ++i) y[i] = model(f[i]);
  return y;
}

// b is the true value and must not be zero. A NaN estimate gives NaN, which fails EXPECT_LT, so a
// diverged fit cannot pass.
double relative(double a, double b) {
  return std::abs(a / b - 1.0);
}

// The phase constant of the fits' Djordjevic–Sarkar dielectric (Dk, Df at 1 GHz).
double dielectricBeta(double dk, double df, double f) {
  // With df = 0, d is 1 and the result falls back to sqrt(dk) w / c, about 41 rad/m for Dk 3.9 at
  // 1 GHz.
  const double w = 2.0 * f * kPi;
  const double d =
      1.0 - (df / kTheta) * kLr +
      (df / (2.0 * kTheta)) * std::log((w * w + kOmega2 * kOmega2) / (w * w + kOmega1Squared));
  return std::sqrt(dk) * std::sqrt(d) * w / kSpeedOfLight;
}

class MaterialFitFrame : public orim_test::QuietReportsTest {};

// Each case breaks one precondition and keeps the other inputs usable, so the shared
// initialization text can be tied to that one breach.
TEST_F(MaterialFitFrame, FailuresOfTheFrame) {
  const std::vector<double> f = bandHz();
  const std::vector<double> y = sampled(f, [](double v) { return 1e-5 * std::sqrt(v); });
  std::vector<double> x;
  const std::string init = "Error initializing the solver of a nonlinear least squares problem.";
  std::vector<double> zero_tolerance = kTolerances;
  zero_tolerance[3] = 0.0;
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"fewer samples than parameters",
       [&] { Core::NonlinearFitting_alphaC({1.0}, 0.1, 1e-8, kTolerances, x, {1e9}); }},
      {"no samples", [&] { Core::NonlinearFitting_RawDk({}, 0.1, 1e-8, kTolerances, x, {}); }},
      {"a tolerance of 0",
       [&] { Core::NonlinearFitting_alphaC(y, 0.1, 1e-8, zero_tolerance, x, f); }},
      {"step bound 101",
       [&] { Core::NonlinearFitting_betaRatio(y, 101.0, 1e-8, kTolerances, x, f); }},
      {"five tolerances",
       [&] {
         Core::NonlinearFitting_alphaC(y, 0.1, 1e-8, {1, 1, 1, 1, 1}, x, f);
       }},
  };
  // errorText gives "no error" for a call that completes, so a fit that wrongly accepts its input
  // fails here under its case name.
  for (const auto& [name, run] : cases) EXPECT_EQ(errorText(run), init) << name;

  // Reversed bounds: the bounded solver's check refuses them.
  std::vector<double> p = {-2.5e-4, 0.0, 0.0, 0.5};
  // The fits take upper bounds before lower ones. Here the first parameter gets an upper bound of
  // -10 and a lower bound of 0, while the start lies within the range the two lists span, so only
  // their order is at fault.
  EXPECT_EQ(errorText([&] {
              Core::NonlinearFitting_InsertionLoss(y, 0.0, 1e-8, kTolerances, p, f,
                                                   {-10.0, 0.0, 0.0, 0.2}, {0.0, 100.0, 100.0, 0.8},
                                                   std::vector<double>(f.size(), 1.0));
            }),
            "Invalid input matrix (dtrnlspbc_check).");
}

TEST_F(MaterialFitFrame, IterationLimitAndStartOnABound) {
  const std::vector<double> f = bandHz();
  const double dk = 3.9;
  const double df = 0.01;
  const std::vector<double> u =
      sampled(f, [&](double v) { return 1.1 * dielectricBeta(dk, df, v); });
  // The data obey y - b = 1.02 (u - b): with u = 1.1 b, y is 1.122 b - 0.02 b = 1.102 b. The fit
  // is given 1.02 as its fixed ratio, leaving Dk and Df as the two unknowns.
  const std::vector<double> y = sampled(f, [&](double v) {
    const double b = dielectricBeta(dk, df, v);
    return 1.02 * 1.1 * b - (1.02 - 1.0) * b;
  });
  // Three iterations end silently with a point inside the bounds.
  std::vector<double> x = {3.7, 0.008};
  // A sum of squares cannot be negative, so -1 reveals a fit that returns without writing its
  // error.
  double error_sum = -1.0;
  Core::NonlinearFitting_Withboundary(1.02, error_sum, y, u, 2, 3, 300, 0.1, 1e-6,
                                      {1e-8, 1e-12, 1e-8, 1e-8, 1e-8, 1e-12}, x, f, {4.2, 0.02},
                                      {3.7, 0.002});
  EXPECT_GE(x[0], 3.7);
  EXPECT_LE(x[0], 4.2);
  EXPECT_GE(error_sum, 0.0);
  // A start on the lower bound is accepted and the fit reaches the truth.
  x = {3.7, 0.002};
  // Both start values equal their lower bounds, and the limit is now 3000 iterations, enough to
  // demand the true values rather than just a point inside the bounds.
  Core::NonlinearFitting_Withboundary(1.02, error_sum, y, u, 2, 3000, 300, 0.1, 1e-6,
                                      {1e-8, 1e-12, 1e-8, 1e-8, 1e-8, 1e-12}, x, f, {4.2, 0.02},
                                      {3.7, 0.002});
  EXPECT_LT(relative(x[0], dk), 1e-4);
  EXPECT_LT(relative(x[1], df), 1e-3);
  EXPECT_LT(error_sum, 1e-6);
}

// Each case builds noiseless data from known parameters, so any distance from them is the fit's
// own error.
TEST(MaterialFits, RecoverTheirOwnModels) {
  const std::vector<double> f = bandHz();
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"raw Dk on a Djordjevic-Sarkar curve",
       [&] {
         const std::vector<double> y = sampled(f, [](double v) {
           return orim_test::djordjevicSarkarPermittivity(3.9, 0.01, v).real();
         });
         // An empty vector and a far-off start must both lead to the same answer, so callers need
         // not prepare x for this fit.
         for (const std::vector<double>& entry : {std::vector<double>{}, {100.0, -3.0}}) {
           std::vector<double> x = entry;
           Core::NonlinearFitting_RawDk(y, 0.1, 1e-8, kTolerances, x, f);
           // x[0] is only the intercept; the log term, about 6.91 times x[1], has to be added to
           // get back 3.9. The slope x[1] is dk · df / kTheta, the factor of the half logarithm
           // once dielectricBeta's d is multiplied by dk.
           EXPECT_NEAR(x[0] + (x[1] / 2.0) * std::log(1000001.0), 3.9, 1e-6);
           EXPECT_LT(relative(x[1], 0.01 * 3.9 / kTheta), 1e-5);
         }
       }},
      {"conductor attenuation",
       [&] {
         std::vector<double> x = {7.0, 7.0};
         // The exponent is 0.52 rather than 0.5, so a fit that assumed a pure square root would
         // fail.
         Core::NonlinearFitting_alphaC(
             sampled(f, [](double v) { return 1.2e-5 * std::pow(v, 0.52); }), 0.1, 1e-8,
             kTolerances, x, f);
         EXPECT_LT(relative(x[0], 1.2e-5), 1e-5);
         EXPECT_LT(relative(x[1], 0.52), 1e-5);
       }},
      {"ratio trend",
       [&] {
         std::vector<double> x;
         // The offset 0.9 is small beside the power term, which runs from about 12.6 at 0.1 GHz to
         // 303 at 20 GHz; this call uses tighter tolerances than kTolerances.
         Core::NonlinearFitting_betaRatio(
             sampled(f, [](double v) { return 2e-4 * std::pow(v, 0.6) + 0.9; }), 0.1, 1e-8,
             {1e-12, 1e-16, 1e-12, 1e-12, 1e-12, 1e-16}, x, f);
         // x went in empty, so its size is asserted before the elements are read.
         ASSERT_EQ(x.size(), 3u);
         EXPECT_LT(relative(x[0], 2e-4), 1e-5);
         EXPECT_LT(relative(x[1], 0.6), 1e-5);
         EXPECT_LT(relative(x[2], 0.9), 1e-5);
       }},
      {"phase constants with the ratio model",
       [&] {
         const double dk = 3.9, df = 0.012, x2 = 0.05, x3 = 0.1, x4 = 0.95;
         const std::vector<double> u = sampled(
             f, [&](double v) { return dielectricBeta(dk, df, v) + 2.06e-5 * std::sqrt(v); });
         std::vector<double> y(f.size());
         for (size_t i = 0; i < f.size(); ++i) {
           const double b = dielectricBeta(dk, df, f[i]);
           // The ratio falls from about 0.57 at 0.1 GHz to 0.31 at 20 GHz.
           const double ratio = x4 - x2 * std::pow(2.0 * f[i] * kPi, x3);
           y[i] = ratio * u[i] - (ratio - 1.0) * b;
         }
         std::vector<double> x = {3.93, 0.011, 0.1, 0.15, 0.9};
         double error_sum = -1.0;
         // A first argument of 0 with five parameters makes the fit model the ratio itself, where
         // 1.02 with two parameters held it fixed. Bounds again go upper first, and both start and
         // truth lie inside them.
         Core::NonlinearFitting_Withboundary(0.0, error_sum, y, u, 5, 3000, 1200, 0.1, 1e-10,
                                             {1e-14, 1e-16, 1e-14, 1e-14, 1e-14, 1e-16}, x, f,
                                             {3.95, 0.014, 1.0, 0.5, 2.0},
                                             {3.85, 0.010, 0.0, 0.05, 0.8});
         // Only Dk and Df are held to their true values; the three ratio parameters are
         // constrained just through error_sum.
         EXPECT_LT(relative(x[0], dk), 1e-3);
         EXPECT_LT(relative(x[1], df), 1e-3);
         EXPECT_GE(error_sum, 0.0);
         EXPECT_LT(error_sum, 1e-3);
       }},
      {"attenuation with roughness",
       [&] {
         const double df = 0.009, dk = 3.92, n = 60.0;
         const std::vector<double> omega = sampled(f, [](double v) { return 2.0 * v * kPi; });
         const std::vector<double> alpha_s =
             sampled(f, [](double v) { return 2.06e-3 * std::sqrt(v) / 100.0; });
         // The fit's own model, written out.
         const double t = 2.0 * std::atan2(kOmega2, kOmegaRef);
         const double e = std::sqrt(kOmega2) / std::sqrt(kOmegaRef) + 1.0;
         std::vector<double> y(f.size());
         for (size_t i = 0; i < f.size(); ++i) {
           const double w = omega[i];
           // Dividing by e makes ell zero at kOmegaRef, so dk and df are the values at that
           // frequency. Elsewhere dki rises by the factor that dfi falls by, and their product
           // stays dk · df.
           const double ell = std::log((std::sqrt(kOmega2) / std::sqrt(w) + 1.0) / e);
           const double dki = dk * (1.0 + (df / t) * ell);
           const double dfi = df / (1.0 + (df / t) * ell);
           // The smooth conductor loss is scaled by the roughness factor, then the dielectric loss
           // is added; n enters only through the first term.
           y[i] = orim_test::snowballFactor(n, f[i]) * alpha_s[i] +
                  std::sqrt(dki) * (w * 0.5 / kSpeedOfLight) * dfi;
         }
         std::vector<double> x = {0.015, 4.2, 30.0};
         // This fit takes angular frequency, not hertz, and orders its parameters Df, Dk, sphere
         // count, so Df comes first, unlike in the phase fits.
         Core::NonlinearFitting_DkDf_N(omega, y, y, alpha_s, 3, 0.1, 1e-8, kTolerances, x,
                                       {0.05, 5.0, 200.0}, {0.001, 3.0, 0.0});
         EXPECT_LT(relative(x[0], df), 1e-4);
         EXPECT_LT(relative(x[1], dk), 1e-4);
         EXPECT_NEAR(x[2], n, 0.05);
       }},
  };
  for (const Case& c : cases) {
    // A failed ASSERT inside a case returns from that lambda only, so the later cases still run;
    // the trace names the one that failed.
    SCOPED_TRACE(c.name);
    c.check();
  }
}

}  // namespace
