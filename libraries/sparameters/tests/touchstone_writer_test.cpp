/*
 * Checks the Touchstone writer by exact text for small cases and by round trips, in which the
 * written text goes through the reader and must give back an equal matrix. Matrices for the round
 * trips come from a seeded generator. Tests of whole files run in a fixture that turns reports
 * through the error hook into failures, so a warning fails a test even when the values agree.
 */
#include "libraries/sparameters/touchstone_writer.h"

#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string numberText(double value) {
  char text[32];
  return std::string(text, writeRoundTripNumber(text, value));
}

// The rule itself: %.15g, else %.16g, else %.17g, the first that reads back.
std::string referenceText(double value) {
  char text[64];
  // For 1.0 / 3.0, fifteen digits read back as another double and sixteen as the same one.
  // Seventeen digits identify every finite double, so the last pass needs no fallback.
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(text, sizeof(text), "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value)
      break;
  }
  return text;
}

TEST(RoundTripNumberTest, Examples) {
  // The precision also decides the notation, since %g uses an exponent once the decimal exponent
  // reaches the precision. So 1e15 becomes 1e+15 at 15 digits, while 1234567890123456 fails at 15,
  // passes at 16 and stays plain.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {50, "50"},
      {1e9, "1000000000"},
      {0.1, "0.1"},
      {1e-10, "1e-10"},
      {1e-5, "1e-05"},
      {1e-4, "0.0001"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.0 / 3.0, "0.6666666666666666"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1234567890123456"},
      {1e15, "1e+15"},
      {-1.5e300, "-1.5e+300"},
      {0.0, "0"},
      {-0.0, "-0"},
      {-20.5, "-20.5"},
      {5e-324, "4.94065645841247e-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.text;
}

TEST(RoundTripNumberTest, MatchesThePrecisionRuleOnRandomDoubles) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 2 == 0) {
      // Raw bits reach subnormals and extreme exponents, which the scaled values of the odd passes
      // do not. NaN must be skipped because it never equals itself.
      uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof(value));
      if (!std::isfinite(value))
        continue;
    } else {
      value = mantissa(random) * std::pow(10.0, exponent(random));
    }
    const std::string text = numberText(value);
    ASSERT_EQ(text, referenceText(value)) << i;
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

PelzoParameterMatrix makeMatrix(int ports, int points, DataFormat format, int unit, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const size_t count = size_t(ports) * size_t(ports) * size_t(points);
  std::vector<double> first(count);
  std::vector<double> second(count);
  for (size_t i = 0; i < count; ++i) {
    // Mix simple decimals, thirds and values that need 17 digits.
    switch (i % 4) {
      case 0:
        first[i] = 0.1 * double(i % 7);
        break;
      case 1:
        first[i] = 1.0 / 3.0;
        break;
      default:
        first[i] = value(random);
    }
    // Decibels lie between -60 and 0, and magnitudes are not negative; the angles set below stay
    // within 180 degrees either way.
    if (format == FormatDbAngle)
      first[i] = -60.0 * std::fabs(first[i]);
    if (format == FormatMagnAngle)
      first[i] = std::fabs(first[i]);
    second[i] = (format == FormatReIm ? 1.0 : 180.0) * value(random);
  }
  std::vector<double> freq(static_cast<size_t>(points));
  // The reader refuses frequencies that do not rise. Three points give 0.01, about 0.110000001 and
  // 0.21, so the second one needs more digits.
  for (int p = 0; p < points; ++p) freq[size_t(p)] = 0.01 + p * 0.1 + (p == 1 ? 1e-9 : 0.0);
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  matrix.setFreq(freq, unit);
  matrix.setDataVectors(first, second);
  matrix.setDataFormat(format);
  return matrix;
}

// The written text does not state its port count, so the caller passes it. After a failed read the
// test goes on with a matrix that holds no points.
PelzoParameterMatrix readBack(const QByteArray& text, int ports) {
  TouchstoneData data;
  EXPECT_EQ(readTouchstone(data, text, ports), TouchstoneResult::Ok);
  PelzoParameterMatrix matrix;
  data.storeMatrix(matrix);
  return matrix;
}

class SilentHook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is global: without restoring the previous one in TearDown, which gtest also runs
    // after a failed assertion, this one would stay installed for later tests.
    saved_ = errorReportHook;
    errorReportHook = [](int, const char* text, const char*, const char*, int) {
      ADD_FAILURE() << "unexpected report: " << text;
    };
  }
  void TearDown() override { errorReportHook = saved_; }
  ErrorReportFunction saved_ = nullptr;
};

using TouchstoneWriterTest = SilentHook;

TEST_F(TouchstoneWriterTest, WrittenMatricesReadBackIdentical) {
  for (int ports : {1, 2, 3, 4, 5, 12}) {
    for (DataFormat format : {FormatReIm, FormatMagnAngle, FormatDbAngle}) {
      for (int unit = 0; unit < 4; ++unit) {
        PelzoParameterMatrix matrix =
            makeMatrix(ports, 3, format, unit, unsigned(ports * 10 + unit));
        // Both lines already start with an exclamation mark, so the text comes back unchanged. The
        // impedance and types differ from the reader's defaults, 50 ohm and S.
        matrix.setComment("! made by a test\n!second line");
        matrix.setRefImpedance(ImpedanceValue(75.5, Ohm));
        matrix.setParameterType(ports % 2 == 0 ? ParameterY : ParameterZ);
        const PelzoParameterMatrix back = readBack(writeTouchstone(matrix), ports);
        EXPECT_TRUE(back == matrix) << ports << " ports, format " << format << ", unit " << unit;
      }
    }
  }
}

TEST_F(TouchstoneWriterTest, Layouts) {
  PelzoParameterMatrix one = makeMatrix(1, 2, FormatDbAngle, 2, 1);
  one.setFreq({1, 2}, 2);
  one.setDataVectors({-3, -6.5}, {45, 90});
  EXPECT_EQ(writeTouchstone(one), QByteArray("# MHz S DB R 50\n\n1 -3 45\n2 -6.5 90\n"));

  PelzoParameterMatrix two;
  two.setNumPorts(2);
  two.setFreq({1e9}, 0);
  // Each first value names its element, in row-major order. Two-port files go 11, 21, 12, 22, so
  // the expected text has 21 before 12; 0.05 kiloohm is written as 50.
  two.setDataVectors({11, 12, 21, 22}, {0.5, 0, -0.25, 1e-20});
  two.setRefImpedance(ImpedanceValue(0.05, KiloOhm));
  two.setParameterType(ParameterABCD);
  two.setDataFormat(FormatMagnAngle);
  EXPECT_EQ(writeTouchstone(two),
            QByteArray("# Hz A MA R 50\n\n1000000000 11 0.5 21 -0.25 12 0 22 1e-20\n"));

  PelzoParameterMatrix five = makeMatrix(5, 2, FormatReIm, 1, 2);
  five.setParameterType(ParameterTime);
  const QByteArray text = writeTouchstone(five);
  EXPECT_TRUE(text.startsWith("# KHz T RI R 50\n\n0.01 "));
  const QList<QByteArray> lines = text.split('\n');
  // Option line, empty line, ten lines per point, and the final empty piece.
  ASSERT_EQ(lines.size(), 2 + 20 + 1);
  // Each matrix row takes two lines, four pairs and then one. Eight numbers after a leading blank
  // make 8 blanks, as do a frequency and eight numbers without one; a single pair makes 2.
  for (int i = 0; i < 20; ++i) {
    const QByteArray& line = lines[2 + i];
    EXPECT_EQ(line.count(' '), i % 2 == 0 ? 8 : 2) << i;
    EXPECT_EQ(line.startsWith(' '), i % 10 != 0) << i;
  }
  EXPECT_TRUE(lines.last().isEmpty());

  // Comment lines without their exclamation mark get one, so that a comment
  // can never pass for an option, keyword or data line.
  PelzoParameterMatrix commented = one;
  commented.setComment("! kept\n# GHz Z RI\n\n  [Version] 3");
  const QByteArray commented_text = writeTouchstone(commented);
  EXPECT_TRUE(commented_text.startsWith("! kept\n!# GHz Z RI\n\n!  [Version] 3\n\n# MHz S DB"))
      << commented_text.constData();
  const PelzoParameterMatrix commented_back = readBack(commented_text, 1);
  // The reader obeys just the first option line, so Z here would mean that the comment line had
  // been taken for it.
  EXPECT_EQ(commented_back.getParameterType(), ParameterS);
  // The empty line is gone because the reader skips blank lines.
  EXPECT_EQ(commented_back.getComment(), "! kept\n!# GHz Z RI\n!  [Version] 3");

  PelzoParameterMatrix empty;
  empty.setNumPorts(3);
  EXPECT_EQ(writeTouchstone(empty), QByteArray("# GHz S RI R 50\n\n"));
}

TEST_F(TouchstoneWriterTest, MixedModeMappingComments) {
  PelzoParameterMatrix matrix = makeMatrix(2, 2, FormatReIm, 3, 3);
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  for (pelzo_uint64 r = 0; r < 2; ++r) {
    for (pelzo_uint64 c = 0; c < 2; ++c) {
      // Stored indices count from 0 and written ones from 1: row 0, column 1 becomes S12 = SDC11,
      // the row's mode letter first.
      mappings.push_back(
          {r, c, r == 0 ? CdsDifferential : CdsCommon, c == 0 ? CdsDifferential : CdsCommon, 0, 0});
    }
  }
  mappings[2].mode_row = 1;  // shows the mode indices are written as given
  matrix.setPortDefinitionMappings(mappings);
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  const QByteArray text = writeTouchstone(matrix);
  EXPECT_TRUE(
      text.startsWith("! S11 = SDD11\n! S12 = SDC11\n! S21 = SCD21\n! S22 = SCC11\n\n\n"
                      "# GHz S RI R 50\n\n"))
      << text.constData();
  // Four mappings cover all elements of two ports, which makes the reader set the hybrid type.
  const PelzoParameterMatrix back = readBack(text, 2);
  EXPECT_EQ(back.getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_TRUE(back == matrix);

  // Every parameter type names its elements with its own letter and reads back
  // as the same mixed-mode matrix.
  for (ParameterType type :
       {ParameterY, ParameterZ, ParameterH, ParameterG, ParameterT, ParameterABCD}) {
    PelzoParameterMatrix typed = matrix;
    typed.setParameterType(type);
    const QByteArray typed_text = writeTouchstone(typed);
    const std::string letter = PelzoParameterMatrix::getParameterTypeLetter(type);
    EXPECT_TRUE(typed_text.startsWith(("! " + letter + "11 = " + letter + "DD11\n").c_str()))
        << typed_text.constData();
    const PelzoParameterMatrix typed_back = readBack(typed_text, 2);
    EXPECT_EQ(typed_back.getPortDefinitionType(), PortDefinitionHybrid) << letter;
    // A line whose letter the reader did not accept would land in the comment text instead.
    EXPECT_TRUE(typed_back.getComment().empty()) << letter;
    EXPECT_TRUE(typed_back == typed) << letter;
  }

  // Indices of ten and more ports are joined by an underscore.
  PelzoParameterMatrix twelve = makeMatrix(12, 1, FormatReIm, 3, 4);
  PelzoParameterMatrix::PortDefinitionMappings many(144);
  // Entry 118 is row 9, column 10, written S10_11. Without an underscore the reader halves the
  // digits, and 110 for ports 1 and 10 cannot be halved.
  for (size_t i = 0; i < 144; ++i) many[i] = {i / 12, i % 12, CdsSingle, CdsSingle, i / 12, i % 12};
  twelve.setPortDefinitionMappings(many);
  twelve.setPortDefinitionType(PortDefinitionHybrid);
  const QByteArray twelve_text = writeTouchstone(twelve);
  EXPECT_TRUE(twelve_text.contains("\n! S10_11 = SSS10_11\n"));
  EXPECT_TRUE(twelve_text.contains("\n! S23 = SSS23\n"));
  EXPECT_TRUE(readBack(twelve_text, 12) == twelve);
}

}  // namespace
