// Resampling a transfer function onto the DC-to-Nyquist grid.

#include "core/cat/cat_com_algo.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Core;
using namespace Core::CatComAlgo;

namespace {

Reals linspace(double first, double last, size_t n) {
  Reals v(n);
  for (size_t i = 0; i < n; ++i) v[i] = first + (last - first) * double(i) / double(n - 1);
  return v;
}

}  // namespace

TEST(CatComInterpolationTest, Pchip) {
  // Monotone data stay monotone, also across a steep step.
  const Reals x = {0, 1, 2, 3, 4, 5};
  const Reals y = {0, 0.1, 0.2, 3, 3.1, 3.2};
  const Reals fine = linspace(0, 5, 501);
  const Reals out = pchip(x, y, fine);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_GE(out[i], out[i - 1]) << fine[i];
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(pchip(x, y, {x[i]})[0], y[i], 1e-15);

  // A straight line is reproduced, also beyond the ends.
  const Reals line = pchip({0, 1, 3, 4}, {1, 3, 7, 9}, {-1, 0.5, 2, 3.5, 6});
  const Reals expected = {-1, 2, 5, 8, 13};
  for (size_t i = 0; i < line.size(); ++i) EXPECT_NEAR(line[i], expected[i], 1e-12) << i;

  // Three equal values: a flat piece with zero slope.
  const Reals flat = pchip({0, 1, 2}, {2, 2, 2}, {0.25, 1, 1.75});
  EXPECT_EQ(flat, (Reals{2, 2, 2}));
  EXPECT_EQ(pchipSlopes({1, 1}, {0, 0}, 3), (Reals{0, 0, 0}));
  // Two points: the secant.
  EXPECT_NEAR(pchip({0, 2}, {1, 5}, {1})[0], 3.0, 1e-15);
}

TEST(CatComInterpolationTest, LinearInterpolation) {
  const Reals x = {1, 2, 3};
  const Reals y = {10, 20, 30};
  const Reals xi = {0, 0.5, 1.5, 2.5, 3.5, 4};
  // Without extrapolation the points outside are 0, except the one just below x[0].
  EXPECT_EQ(interpolateLinear(x, y, xi, false), (Reals{0, 10, 15, 25, 0, 0}));
  // With extrapolation the straight line continues exactly on both sides.
  const Reals out = interpolateLinear(x, y, xi, true);
  const Reals expected = {0, 5, 15, 25, 35, 40};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
  EXPECT_EQ(unwrapAngles({3.0, -3.0, 3.0}), (Reals{3.0, 3.0 - 6.0 + 2 * M_PI, 3.0}));
}

TEST(CatComInterpolationTest, TransferFunctions) {
  // From 0 Hz: plain linear phase inside the band, phase 0 above it; magnitude from the lines.
  const Reals f = linspace(0, 1e9, 11);
  Complexes s(f.size());
  for (size_t i = 0; i < f.size(); ++i)
    s[i] = std::polar(1.0 - 0.1 * f[i] / 1e9, -2 * M_PI * f[i] * 1e-10);
  const Reals grid = {0, 0.25e9, 1e9, 1.5e9, 2e9};
  const Complexes v = com_interp_Sparam(s, f, grid, 0, 3);
  EXPECT_NEAR(std::arg(v[1]), -2 * M_PI * 0.25e9 * 1e-10, 1e-12);
  EXPECT_NEAR(std::abs(v[1]), 0.975, 1e-12);
  EXPECT_NEAR(std::arg(v[3]), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(v[4]), 0.8, 1e-12);  // the falling line continues to the top
  EXPECT_NEAR(std::abs(v[3]), 0.85, 1e-12);
  EXPECT_NEAR(v[3].imag(), 0.0, 1e-15);
  // A rising fit holds the last measured magnitude.
  Complexes rising(f.size());
  for (size_t i = 0; i < f.size(); ++i) rising[i] = 0.5 + 0.1 * f[i] / 1e9;
  EXPECT_NEAR(std::abs(com_interp_Sparam(rising, f, grid, 0, 3)[4]), 0.6, 1e-12);

  // An exact 0 gets magnitude epsilon, and its phase atan2(0, 0) = 0.
  Complexes zero(12, Complex(0.0, 0.0));
  const Complexes z = com_interp_Sparam(zero, linspace(0, 1e9, 12), {0.5e9}, 0, 3);
  EXPECT_EQ(z[0], Complex(kEpsilon, 0.0));

  // Linear phase from above DC: the group-delay ends keep the delay on the whole grid.
  const Reals g = linspace(10e6, 10e9, 100);
  Complexes delayed(g.size());
  for (size_t i = 0; i < g.size(); ++i) delayed[i] = std::polar(0.5, -2 * M_PI * g[i] * 2e-10);
  const Reals wide = linspace(0, 20e9, 41);
  const Complexes w = com_interp_Sparam(delayed, g, wide, 0, 3);
  for (size_t j = 0; j < wide.size(); ++j) {
    EXPECT_NEAR(std::abs(w[j]), 0.5, 1e-9) << wide[j];
    const Complex expected = std::polar(1.0, -2 * M_PI * wide[j] * 2e-10);
    EXPECT_NEAR(std::abs(w[j] / std::abs(w[j]) - expected), 0.0, 1e-9) << wide[j];
  }
}

TEST(CatComInterpolationTest, TooFewPoints) {
  struct Case {
    size_t points;
    double first;
    const char* message;
  };
  const Case cases[] = {
      {9, 1e6, "COM interpolation needs at least 10 frequency points, 9 given."},
      {51, 1e6, "COM interpolation needs at least 52 frequency points, 51 given."},
      {1, 0.0, "COM interpolation needs at least 2 frequency points, 1 given."},
  };
  for (const Case& c : cases) {
    const Reals f = c.points > 1 ? linspace(c.first, 1e9, c.points) : Reals{c.first};
    const Complexes s(f.size(), Complex(1, 0));
    try {
      com_interp_Sparam(s, f, {0, 1e9}, 0, 3);
      ADD_FAILURE() << c.points;
    } catch (const ERuntimeError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}
