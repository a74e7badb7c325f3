#include "libraries/math/complex_acosh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using cplx = std::complex<double>;

TEST(ComplexAcosh, InvertsCoshOnTheNonNegativeBranch) {
  // gamma l of lossy lines: attenuation >= 0, phase in (-pi, pi].
  const cplx cases[] = {{0.3, 1.2},   {0.01, 3.1}, {2.0, -0.7}, {0.0, 0.5},
                        {1e-6, 1e-3}, {5.0, 2.5},  {0.2, -3.0}, {30.0, 0.1}};
  for (const cplx& g : cases) {
    const cplx back = complexAcosh(std::cosh(g));
    EXPECT_LT(std::abs(back - g), 1e-9 * std::max(1.0, std::abs(g))) << g;
  }
  // A negative-attenuation argument comes back with the attenuation's sign flipped.
  const cplx flipped = complexAcosh(std::cosh(cplx(-0.4, 1.0)));
  EXPECT_LT(std::abs(flipped - cplx(0.4, -1.0)), 1e-12);
}

TEST(ComplexAcosh, RealAxisAndHugeArguments) {
  EXPECT_EQ(complexAcosh(cplx(1.0, 0.0)), cplx(0.0, 0.0));
  EXPECT_NEAR(complexAcosh(cplx(-1.0, 0.0)).imag(), M_PI, 1e-15);
  EXPECT_NEAR(complexAcosh(cplx(0.0, 0.0)).imag(), M_PI / 2, 1e-15);
  EXPECT_NEAR(complexAcosh(cplx(10.0, 0.0)).real(), std::acosh(10.0), 1e-14);
  // cosh(800) overflows z^2 but not z: acosh(z) = ln(2z).
  const cplx huge(1e300, 1e300);
  const cplx result = complexAcosh(huge);
  EXPECT_TRUE(std::isfinite(result.real()));
  EXPECT_NEAR(result.real(), std::log(2.0 * std::abs(huge)), 1e-12 * result.real());
  EXPECT_NEAR(result.imag(), M_PI / 4, 1e-12);
}

}  // namespace
