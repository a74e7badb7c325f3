/*
 * Checks the conversion of a complex number between five two-number forms, codes 0 to 4, first
 * against known pairs and then by round trips through every pair of codes. The magnitude-only
 * conversion must agree exactly with the full one, and a separate test maps parameter type codes
 * to letters.
 */
#include "libraries/sparameters/complex_representation.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ComplexRepresentation, KnownValues) {
  // The rows below fix the codes: 0 is real/imaginary, 1 magnitude/degrees, 2 magnitude/radians, 3
  // dB/degrees, 4 dB/radians. So 20 dB at pi in code 4 is 10 at 180 in code 1.
  struct Case {
    int from;
    double x, y;
    int to;
    double first, second;
  };
  const double pi = 3.141592653589793;
  // Magnitude 1e-21 would be -420 dB; it is held at the -200 dB floor while its 30 degrees
  // survive.
  const Case cases[] = {
      {0, 0.0, 0.0, 3, -200.0, 0.0},    // zero has no finite dB value
      {3, -200.0, 45.0, 1, 0.0, 45.0},  // the floor maps back to magnitude 0
      {0, 0.0, 1.0, 1, 1.0, 90.0},      {0, -1.0, 0.0, 1, 1.0, 180.0},
      {0, 0.0, -2.0, 2, 2.0, -pi / 2},  {4, 20.0, pi, 1, 10.0, 180.0},
      {1, 10.0, 90.0, 4, 20.0, pi / 2}, {3, 0.0, 90.0, 0, 0.0, 1.0},
      {2, 2.0, pi, 0, -2.0, 0.0},       {1, 1e-21, 30.0, 3, -200.0, 30.0},
      {1, 5.0, 7.0, 1, 5.0, 7.0},
  };
  for (const Case& c : cases) {
    // Neither start value is an expected result, so an output left unwritten fails.
    double a = 123.0, b = 456.0;
    convertComplexRepresentation(c.from, c.x, c.y, c.to, a, b);
    EXPECT_NEAR(a, c.first, 1e-12) << c.from << "->" << c.to;
    EXPECT_NEAR(b, c.second, 1e-12) << c.from << "->" << c.to;
    if (c.to != 0) {  // the magnitude alone is the very same value
      EXPECT_EQ(convertComplexMagnitude(c.from, c.x, c.y, c.to), a) << c.from << "->" << c.to;
    }
  }
}

TEST(ComplexRepresentation, RoundTripsAndBadCodes) {
  for (int from = 0; from <= 4; ++from) {
    for (int to = 0; to <= 4; ++to) {
      double x, y;
      convertComplexRepresentation(0, 0.3, -0.7, from, x, y);
      double p, q;
      convertComplexRepresentation(from, x, y, to, p, q);
      double re, im;
      convertComplexRepresentation(to, p, q, 0, re, im);
      EXPECT_NEAR(re, 0.3, 1e-14);
      EXPECT_NEAR(im, -0.7, 1e-14);
      if (to != 0) {
        EXPECT_EQ(convertComplexMagnitude(from, x, y, to), p) << from << "->" << to;
      }
    }
  }
  // Each call below has one unknown code, 5 as source or -1 as target, and must leave these values
  // alone.
  double a = 1.0, b = 2.0;
  convertComplexRepresentation(5, 3.0, 4.0, 0, a, b);
  convertComplexRepresentation(0, 3.0, 4.0, -1, a, b);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 2.0);
  EXPECT_TRUE(std::isnan(convertComplexMagnitude(5, 3.0, 4.0, 1)));
  EXPECT_TRUE(std::isnan(convertComplexMagnitude(0, 3.0, 4.0, -1)));
  EXPECT_TRUE(std::isnan(convertComplexMagnitude(1, 3.0, 4.0, 0)));  // not a magnitude
}

TEST(ParameterTypeName, Letters) {
  const char* expected[] = {"S", "Y", "Z", "H", "G", "T", "ABCD", "T", "", ""};
  for (int t = 0; t < 10; ++t) EXPECT_EQ(getParameterTypeName(t), QString(expected[t])) << t;
  EXPECT_EQ(getParameterTypeName(-1), QString());
}
