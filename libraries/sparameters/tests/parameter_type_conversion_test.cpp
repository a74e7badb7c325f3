/*
 * Converts a matrix object in place between S, Y, Z, T and ABCD and checks the result. Closed
 * forms for small networks come first, then round trips over the supported types, then the
 * conversions that are refused. S is the hub: going from one other type to another passes through
 * it, using the reference impedance stored in the matrix. The fixture keeps errors in throwing
 * mode, so a refusal can be read as a message, and a refused matrix must keep its type, format and
 * data.
 */
#include "libraries/sparameters/parameter_matrix.h"

#include "libraries/math/pelzo_error_mode.h"
#include "libraries/support/errors.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace {

using orim_test::errorText;

class ParameterTypeConversionTest : public orim_test::QuietReportsTest {
 protected:
  // gtest builds a new fixture object for each test, so the mode is set before the body runs and
  // lasts until the fixture is destroyed.
  PelzoErrorModeScope throw_mode_{true};
};

PelzoParameterMatrix onePort(double s, double z0) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(1);
  matrix.setFreq({1.0, 2.0}, 3);
  matrix.setReIm({s, s}, {0.0, 0.0});
  matrix.setRefImpedance(ImpedanceValue(z0, Ohm));
  return matrix;
}

// A small passive reciprocal 2-port: a lossy line section.
PelzoParameterMatrix twoPort() {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(2);
  matrix.setFreq({1.0}, 3);
  matrix.setReIm({0.1, 0.7, 0.7, 0.2}, {0.05, -0.3, -0.3, -0.1});
  matrix.setComment("! line");
  return matrix;
}

TEST_F(ParameterTypeConversionTest, OnePortClosedForms) {
  PelzoParameterMatrix z = onePort(0.5, 50);
  z.convertParameterType(ParameterZ);
  EXPECT_EQ(z.getParameterType(), ParameterZ);
  // Z = z0 (1 + S)/(1 - S) = 50 * 1.5/0.5 = 150.
  EXPECT_NEAR(z.getRe(0, 0, 1), 150.0, 1e-12);
  z.convertParameterType(ParameterS);
  EXPECT_NEAR(z.getRe(0, 0, 0), 0.5, 1e-14);

  // Y of a 75 ohm matrix uses its own reference, consistently both ways.
  PelzoParameterMatrix y = onePort(0.5, 75);
  y.convertParameterType(ParameterY);
  // At 75 ohm Z is 75 * 3 = 225, hence Y = 1/225. A fixed 50 ohm reference would give 1/150.
  EXPECT_NEAR(y.getRe(0, 0, 0), 1.0 / 225.0, 1e-15);
  // Y goes back to S and on to Z. 225 returns only when both steps use the same 75 ohm.
  y.convertParameterType(ParameterZ);
  EXPECT_NEAR(y.getRe(0, 0, 0), 225.0, 1e-10);
  EXPECT_EQ(y.getRefImpedance().value, 75.0);
}

// ABCD in place uses the matrix's own reference impedance, also for networks without a Z
// matrix: a series R and a thru at 75 ohm.
TEST_F(ParameterTypeConversionTest, AbcdInPlaceAtTheMatrixReference) {
  const double z0 = 75.0, R = 30.0;
  // s11 = 30/180 = 1/6 and s21 = 150/180 = 5/6. They add up to 1, which makes I - S singular, and
  // the thru has the same property. A route to ABCD through Z would break down on both.
  const double s11 = R / (R + 2 * z0), s21 = 2 * z0 / (R + 2 * z0);
  struct Case {
    const char* name;
    std::vector<double> s, abcd;
  } cases[] = {
      {"series R", {s11, s21, s21, s11}, {1.0, R, 0.0, 1.0}},
      {"thru", {0.0, 1.0, 1.0, 0.0}, {1.0, 0.0, 0.0, 1.0}},
  };
  for (const Case& c : cases) {
    PelzoParameterMatrix matrix;
    matrix.setNumPorts(2);
    matrix.setFreq({1.0}, 3);
    matrix.setReIm(c.s, std::vector<double>(4, 0.0));
    matrix.setRefImpedance(ImpedanceValue(z0, Ohm));
    matrix.convertParameterType(ParameterABCD);
    ASSERT_EQ(matrix.getParameterType(), ParameterABCD) << c.name;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(matrix.getRe(i), c.abcd[i], 1e-12) << c.name << " " << i;
      EXPECT_NEAR(matrix.getIm(i), 0.0, 1e-12) << c.name << " " << i;
    }
    matrix.convertParameterType(ParameterS);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(matrix.getRe(i), c.s[i], 1e-14) << c.name;
  }
}

TEST_F(ParameterTypeConversionTest, PathsThroughS) {
  // Starts in decibels to tell a real conversion from a skipped one: S to S leaves the format
  // alone, while S to Y ends in real and imaginary parts.
  PelzoParameterMatrix stored_db = twoPort();
  stored_db.convertDataFormat(FormatDbAngle);
  const PelzoParameterMatrix before = stored_db;
  stored_db.convertParameterType(ParameterS);
  EXPECT_TRUE(stored_db == before);  // not even the format changes

  stored_db.convertParameterType(ParameterY);
  EXPECT_EQ(stored_db.getDataFormat(), FormatReIm);
  EXPECT_EQ(stored_db.getComment(), "! line");

  // Y to Z equals Y to S, then S to Z; every type comes back to the start.
  PelzoParameterMatrix direct = stored_db;
  direct.convertParameterType(ParameterZ);
  PelzoParameterMatrix stepwise = stored_db;
  stepwise.convertParameterType(ParameterS);
  stepwise.convertParameterType(ParameterZ);
  // This comparison is exact, so the direct call must yield the very same numbers as the two
  // steps, not merely close ones.
  EXPECT_TRUE(direct == stepwise);
  const PelzoParameterMatrix s = twoPort();
  // Runs 16 ordered pairs, including those where via equals to and the second call has nothing to
  // convert.
  for (ParameterType via : {ParameterY, ParameterZ, ParameterT, ParameterABCD}) {
    for (ParameterType to : {ParameterY, ParameterZ, ParameterT, ParameterABCD}) {
      PelzoParameterMatrix matrix = s;
      matrix.convertParameterType(via);
      matrix.convertParameterType(to);
      matrix.convertParameterType(ParameterS);
      EXPECT_EQ(matrix.getParameterType(), ParameterS);
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::abs(matrix.getComplex(i) - s.getComplex(i)), 0.0, 1e-12)
            << via << " " << to;
      }
    }
  }
}

// Time is refused even when source and target are both Time, whereas H to H is accepted as nothing
// to do. The Time rule therefore takes precedence over the same-type shortcut.
TEST_F(ParameterTypeConversionTest, Refusals) {
  struct Case {
    ParameterType from, to;
    const char* message;
  } cases[] = {
      {ParameterS, ParameterH, "Conversion from S to H or G matrix is not supported."},
      {ParameterABCD, ParameterG, "Conversion from ABCD to H or G matrix is not supported."},
      {ParameterZ, ParameterTime, "Conversion to/from Time parameters is not supported."},
      {ParameterH, ParameterS, "Conversion from H to S, Y, Z, T, ABCD matrix is not supported."},
      {ParameterG, ParameterT, "Conversion from G to S, Y, Z, T, ABCD matrix is not supported."},
      {ParameterH, ParameterG, "Not implemented."},
      {ParameterG, ParameterH, "Not implemented."},
      {ParameterTime, ParameterTime, "Conversion to/from Time parameters is not supported."},
      {ParameterTime, ParameterS, "Conversion to/from Time parameters is not supported."},
  };
  for (const Case& c : cases) {
    PelzoParameterMatrix matrix = twoPort();
    // Relabels the S values without converting them, which is enough to reach the refusal for that
    // source type.
    matrix.setParameterType(c.from);
    // Conversions produce real and imaginary parts. Starting in another format makes an early
    // format change before the refusal visible to the comparison.
    matrix.convertDataFormat(FormatMagnAngle);
    const PelzoParameterMatrix before = matrix;
    EXPECT_EQ(errorText([&] { matrix.convertParameterType(c.to); }), c.message);
    EXPECT_TRUE(matrix == before) << c.message;
  }

  // Unchanged: same type, unknown codes.
  for (std::pair<ParameterType, ParameterType> unchanged : {std::pair{ParameterH, ParameterH},
                                                            {ParameterS, ParameterType(9)},
                                                            {ParameterType(8), ParameterS}}) {
    PelzoParameterMatrix matrix = twoPort();
    matrix.setParameterType(unchanged.first);
    const PelzoParameterMatrix before = matrix;
    matrix.convertParameterType(unchanged.second);
    EXPECT_TRUE(matrix == before);
  }

  // Two-sided types need an even port count; the matrix stays S.
  PelzoParameterMatrix three;
  // T splits the ports into two equal sides, which three ports do not allow.
  three.setNumPorts(3);
  three.setFreq({1.0}, 3);
  three.setReIm(std::vector<double>(9, 0.1), std::vector<double>(9, 0.0));
  const PelzoParameterMatrix before = three;
  EXPECT_EQ(errorText([&] { three.convertParameterType(ParameterT); }),
            "Error converting to T-parameters: The number of ports must be even.");
  EXPECT_TRUE(three == before);
}

}  // namespace
