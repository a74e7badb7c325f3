/*
 * Exercises the matrix container by itself: validity rules, element addressing, format conversion,
 * equality, cloning, units and failed checks. Addressing and equality tests use a 2-port whose
 * values reveal a swapped row, column or point, while the converting getters are read from a
 * 1-port that holds one stored pair. Failure tests keep a copy, make a call that throws, then
 * compare with operator== to show that nothing changed. EqualityRules therefore carries weight for
 * the others: it fixes which fields that comparison sees and which it skips.
 */
#include "libraries/sparameters/parameter_matrix.h"

#include "libraries/support/errors.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A 2-port over two frequencies whose element values encode their position:
// first = 100*point + 10*row + col, second = -(that value).
PelzoParameterMatrix positionalTwoPort() {
  return orim_test::numberedMatrix(2, 2);
}

// The pair goes in as given and the format is a label put on it afterwards, with no conversion.
// The caller must pass numbers that already fit the format, such as decibels and degrees for
// FormatDbAngle.
PelzoParameterMatrix onePointOnePort(DataFormat format, double first, double second) {
  PelzoParameterMatrix m;
  m.setNumPorts(1);
  m.setFreq({1.0}, 3);
  m.setDataVectors({first}, {second});
  m.setDataFormat(format);
  return m;
}

// Returns the message so that a test can compare it in one expression. When nothing is thrown the
// fixed text comes back and the comparison fails with a readable difference. An exception of
// another type passes through and fails the test.
template <typename F>
std::string logicErrorText(F&& f) {
  try {
    f();
  } catch (const ELogicError& e) {
    return e.what();
  }
  return "no ELogicError";
}

}  // namespace

// Builds a valid matrix one field at a time. A matrix without ports fails both forms of the check.
// With ports and a single frequency, isValid(false) accepts it and isValid() does not; a second
// frequency satisfies both.
TEST(ParameterMatrix, DefaultsAndValidity) {
  PelzoParameterMatrix m;
  EXPECT_EQ(m.getDataFormat(), FormatReIm);
  EXPECT_EQ(m.getFreqUnit(), 3);
  EXPECT_EQ(m.getNumPorts(), 0);
  EXPECT_EQ(m.getRefImpedance().value, 50.0);
  EXPECT_EQ(m.getRefImpedance().unit, Ohm);
  EXPECT_EQ(m.getParameterType(), ParameterS);
  EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_FALSE(m.isValid());
  EXPECT_FALSE(m.isValid(false));

  m.setNumPorts(2);
  m.setFreq({1.0}, 3);
  EXPECT_FALSE(m.isValid());
  EXPECT_TRUE(m.isValid(false));
  m.setFreq({1.0, 2.0}, 3);
  EXPECT_TRUE(m.isValid());

  // Time matrices count time points, not frequencies.
  m.setParameterType(ParameterTime);
  // The two frequencies are still set, but no time points exist yet, so even the relaxed check
  // fails.
  EXPECT_FALSE(m.isValid(false));
  m.setTimePoints({0.0, 1e-12});
  EXPECT_TRUE(m.isValid());
}

// The column runs fastest, then the row, then the point: flat = col + N * (row + N * point). Since
// the eight values differ from one another, an accessor that mixes up two indices returns a wrong
// number instead of a lucky match.
TEST(ParameterMatrix, ElementIndexHoldsForEveryAccessor) {
  PelzoParameterMatrix m = positionalTwoPort();
  // Element (1, 0) at point 1 is at flat index 0 + 2*(1 + 2*1) = 6.
  EXPECT_EQ(m.getRe(6), 110.0);
  for (pelzo_uint64 p = 0; p < 2; ++p)
    for (pelzo_uint64 r = 0; r < 2; ++r)
      for (pelzo_uint64 c = 0; c < 2; ++c) {
        const double value = 100.0 * p + 10.0 * r + c;
        const pelzo_uint64 flat = c + 2 * (r + 2 * p);
        EXPECT_EQ(m.getRe(r, c, p), value);
        EXPECT_EQ(m.getIm(r, c, p), -value);
        EXPECT_EQ(m.getRe(flat), value);
        EXPECT_EQ(m.getDataFirst(r, c, p), value);
        EXPECT_EQ(m.getDataSecond(r, c, p), -value);
        EXPECT_EQ(m.getComplex(r, c, p), std::complex<double>(value, -value));
        EXPECT_EQ(m.getRe(r, c)[p], value);
        EXPECT_EQ(m.getIm(r, c)[p], -value);
        EXPECT_EQ(m.getComplex(r, c)[p], std::complex<double>(value, -value));
        EXPECT_EQ(m.getData(r, c)[p], std::make_pair(value, -value));
        // The pair (v, -v) has magnitude sqrt(2) * v, about 156.98 for v = 111. The square root
        // rounds, hence a tolerance here and exact comparison above.
        EXPECT_NEAR(m.getMagn(r, c, p), std::sqrt(2.0) * value, 1e-12);
      }

  PelzoParameterMatrix w = positionalTwoPort();
  // Element (1, 0) at point 1 is flat index 6, and element (0, 1) at point 0 is flat index 1.
  w.setDataFirst(1, 0, 1, 7.0);
  w.setDataSecond(0, 1, 0, 8.0);
  EXPECT_EQ(w.getFirstValues()[6], 7.0);
  EXPECT_EQ(w.getSecondValues()[1], 8.0);
  // One pair per point replaces element (0, 1) across the whole grid. Point 1 lands at 1 + 2 * (0
  // + 2 * 1) = 5, and the 8.0 written above is overwritten by 2.5.
  w.setData(0, 1, {{1.5, 2.5}, {3.5, 4.5}});
  EXPECT_EQ(w.getFirstValues()[1], 1.5);
  EXPECT_EQ(w.getSecondValues()[5], 4.5);
}

// Each row stores one pair and lists what the five converting getters must read from it, whatever
// the stored format.
TEST(ParameterMatrix, ConvertingGettersReadEveryStoredFormat) {
  struct Case {
    DataFormat format;
    double first, second;
    double re, im, magn, db, angle;
  };
  const double s = std::sqrt(0.5);
  // The rows with zero magnitude hold the edge rules. Zero reads as -200 dB instead of minus
  // infinity, and a stored -200 dB reads as magnitude 0, not as 1e-10, which the 1e-12 tolerance
  // would reject. A stored angle survives a zero magnitude, while 0 + 0j has angle 0.
  const Case cases[] = {
      {FormatReIm, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 90.0},
      {FormatReIm, -1.0, 0.0, -1.0, 0.0, 1.0, 0.0, 180.0},
      {FormatReIm, 0.0, 0.0, 0.0, 0.0, 0.0, -200.0, 0.0},
      {FormatMagnAngle, 0.0, 30.0, 0.0, 0.0, 0.0, -200.0, 30.0},
      {FormatMagnAngle, 10.0, 45.0, 10.0 * s, 10.0 * s, 10.0, 20.0, 45.0},
      {FormatDbAngle, -200.0, 10.0, 0.0, 0.0, 0.0, -200.0, 10.0},
      {FormatDbAngle, 0.0, 90.0, 0.0, 1.0, 1.0, 0.0, 90.0},
      {FormatDbAngle, 20.0, -90.0, 0.0, -10.0, 10.0, 20.0, -90.0},
  };
  for (const Case& c : cases) {
    const PelzoParameterMatrix m = onePointOnePort(c.format, c.first, c.second);
    EXPECT_NEAR(m.getRe(0), c.re, 1e-12) << c.format << " " << c.first;
    EXPECT_NEAR(m.getIm(0), c.im, 1e-12) << c.format << " " << c.first;
    EXPECT_NEAR(m.getMagn(0), c.magn, 1e-12) << c.format << " " << c.first;
    EXPECT_NEAR(m.getDb(0), c.db, 1e-12) << c.format << " " << c.first;
    EXPECT_NEAR(m.getAngle(0), c.angle, 1e-12) << c.format << " " << c.first;
    EXPECT_NEAR(m.getComplex(0).real(), c.re, 1e-12);
    EXPECT_NEAR(m.getComplex(0).imag(), c.im, 1e-12);
    // The stored pair is never converted.
    EXPECT_EQ(m.getDataFirst(0), c.first);
    EXPECT_EQ(m.getDataSecond(0), c.second);
  }
}

// Equality looks at the stored representation, not at the physical meaning; the reference
// impedance is the exception and is compared in ohms. Each group starts again from b = a, so one
// difference is judged at a time.
TEST(ParameterMatrix, EqualityRules) {
  const PelzoParameterMatrix a = positionalTwoPort();
  PelzoParameterMatrix b = a;
  EXPECT_TRUE(a == b);

  // The time fields are not compared.
  b.setTimePoints({1.0, 2.0});
  b.setTimeStep(1.0);
  b.setReferenceResponse({3.0});
  EXPECT_TRUE(a == b);

  // 50 ohm equals 0.05 kiloohm; 50 ohm does not equal 50 kiloohm.
  b = a;
  b.setRefImpedance(ImpedanceValue(0.05, KiloOhm));
  EXPECT_TRUE(a == b);
  b.setRefImpedance(ImpedanceValue(50.0, KiloOhm));
  EXPECT_FALSE(a == b);

  // Same frequencies in another unit, same data in another format: unequal.
  b = a;
  b.setFreq({1e9, 2e9}, 0);
  EXPECT_FALSE(a == b);
  b = a;
  b.convertDataFormat(FormatMagnAngle);
  EXPECT_FALSE(a == b);

  b = a;
  b.setComment("x");
  EXPECT_FALSE(a == b);
  b = a;
  PortDefinitionMapping mapping;
  mapping.mode_col = 1;
  b.setPortDefinitionMappings({mapping});
  EXPECT_FALSE(a == b);
  PelzoParameterMatrix c = b;
  EXPECT_TRUE(b == c);
  // Both matrices still hold one mapping, so the inequality below shows that the fields inside a
  // mapping are compared, not just how many there are.
  PelzoParameterMatrix::PortDefinitionMappings other = c.getPortDefinitionMappings();
  other[0].col_type = CdsCommon;
  c.setPortDefinitionMappings(other);
  EXPECT_FALSE(b == c);

  b = a;
  b.setParameterType(ParameterZ);
  EXPECT_FALSE(a == b);
  b = a;
  b.setPortDefinitionType(PortDefinitionHybrid);
  EXPECT_FALSE(a == b);

  // A NaN anywhere makes a matrix unequal to its own copy.
  b = a;
  b.setDataSecond(3, std::numeric_limits<double>::quiet_NaN());
  // A test that uses == to prove a matrix unchanged must therefore keep NaN out of its data.
  const PelzoParameterMatrix copy = b;
  EXPECT_FALSE(copy == b);
}

// clone() returns a heap object that the caller releases with deleteParameterMatrix. The first
// source is a temporary that is gone after its statement, so the clone cannot lean on it.
TEST(ParameterMatrix, CloneIsIndependent) {
  PelzoParameterMatrix* original = positionalTwoPort().clone();
  original->setTimePoints({0.5});
  PelzoParameterMatrix* copy = original->clone();
  EXPECT_TRUE(*copy == *original);
  // Needs its own check because == skips the time points.
  EXPECT_EQ(copy->getTimePoints(), original->getTimePoints());
  deleteParameterMatrix(original);
  // Read after the original is deleted: storage shared between the two would no longer be there.
  EXPECT_EQ(copy->getRe(6), 110.0);
  deleteParameterMatrix(copy);
  deleteParameterMatrix(nullptr);
}

TEST(ParameterMatrix, ImpedanceUnits) {
  EXPECT_EQ(ImpedanceValue(2.0, KiloOhm).ohms(), 2000.0);
  EXPECT_EQ(ImpedanceValue(2.0, MilliOhm).ohms(), 0.002);
  EXPECT_EQ(ImpedanceValue(1.0, TeraOhm).valueIn(MilliOhm), 1e15);
  // A unit code outside the enum gives 0 instead of an exception, both as the unit held and as the
  // unit asked for.
  EXPECT_EQ(ImpedanceValue(1.0, static_cast<ImpedanceUnit>(6)).ohms(), 0.0);
  EXPECT_EQ(ImpedanceValue(1.0, Ohm).valueIn(static_cast<ImpedanceUnit>(-1)), 0.0);
}

TEST(ParameterMatrix, ConvertDataFormatRoundTrips) {
  // The first element is 0, so each round trip also passes through the zero magnitude case and
  // must come back to 0.
  const PelzoParameterMatrix start = positionalTwoPort();
  for (DataFormat via : {FormatDbAngle, FormatMagnAngle}) {
    PelzoParameterMatrix m = start;
    m.convertDataFormat(via);
    EXPECT_EQ(m.getDataFormat(), via);
    EXPECT_EQ(m.getFreq(), start.getFreq());
    m.convertDataFormat(FormatReIm);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_NEAR(m.getFirstValues()[i], start.getFirstValues()[i], 1e-12);
      EXPECT_NEAR(m.getSecondValues()[i], start.getSecondValues()[i], 1e-12);
    }
  }
  // 0 + 0j stores -200 dB and angle 0; values below 1e-20 come back as 0.
  PelzoParameterMatrix tiny = onePointOnePort(FormatReIm, 0.0, 0.0);
  tiny.convertDataFormat(FormatDbAngle);
  EXPECT_EQ(tiny.getDataFirst(0), -200.0);
  EXPECT_EQ(tiny.getDataSecond(0), 0.0);
  PelzoParameterMatrix small = onePointOnePort(FormatReIm, 1e-21, 0.0);
  small.convertDataFormat(FormatDbAngle);
  small.convertDataFormat(FormatReIm);
  EXPECT_EQ(small.getDataFirst(0), 0.0);

  // Whole-vector getters convert a copy and leave the matrix alone.
  PelzoParameterMatrix db = start;
  db.convertDataFormat(FormatDbAngle);
  const PelzoParameterMatrix before = db;
  const std::vector<double> re = db.getReValues();
  const std::vector<double> im = db.getImValues();
  const std::vector<double> magn = db.getMagnValues();
  EXPECT_TRUE(db == before);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(re[i], start.getFirstValues()[i], 1e-12);
    EXPECT_NEAR(im[i], start.getSecondValues()[i], 1e-12);
    EXPECT_NEAR(magn[i], std::hypot(re[i], im[i]), 1e-12);
  }
}

TEST(ParameterMatrix, FailedChecksThrowAndLeaveTheMatrix) {
  PelzoParameterMatrix m = positionalTwoPort();
  const PelzoParameterMatrix before = m;
  // The expected texts quote the checked conditions word for word, member names included. Renaming
  // re_magn_db_ or rewording a check changes these strings too.
  const std::string flat =
      "Condition matrix_index < re_magn_db_.size() && matrix_index < imag_angle_.size() failed.";
  const std::string row_col =
      "Condition pelzo_int32(row) < num_ports_ && pelzo_int32(col) < num_ports_ failed.";
  // Two ports and two points give 2 * 2 * 2 = 8 elements, so 8 is the first bad flat index.
  EXPECT_EQ(logicErrorText([&] { m.getRe(8); }), flat);
  EXPECT_EQ(logicErrorText([&] { m.getDb(8); }), flat);
  EXPECT_EQ(logicErrorText([&] { m.getComplex(8); }), flat);
  // A point that is too large is caught by the flat check: 0 + 2 * (0 + 2 * 2) = 8.
  EXPECT_EQ(logicErrorText([&] { m.getAngle(0, 0, 2); }), flat);
  // Row and column need a check of their own, because (2, 0, 0) would compute flat index 4, which
  // is the valid element (0, 0) of point 1.
  EXPECT_EQ(logicErrorText([&] { m.getRe(2, 0, 0); }), row_col);
  EXPECT_EQ(logicErrorText([&] { m.getIm(0, 2); }), row_col);
  // The empty list has the wrong length as well; the row and column check comes first and decides
  // the message.
  EXPECT_EQ(logicErrorText([&] { m.setData(0, 2, {}); }), row_col);
  // The stored-value accessors check just the vector they touch, so their messages name one vector
  // instead of two.
  EXPECT_EQ(logicErrorText([&] { m.getDataFirst(8); }),
            "Condition matrix_index < re_magn_db_.size() failed.");
  EXPECT_EQ(logicErrorText([&] { m.setDataSecond(8, 1.0); }),
            "Condition matrix_index < imag_angle_.size() failed.");
  EXPECT_EQ(logicErrorText([&] { m.setReIm({1.0}, {}); }),
            "Condition re.size() == imag.size() failed.");
  EXPECT_EQ(logicErrorText([&] { m.setMagnAngle({1.0}, {}); }),
            "Condition magn.size() == phase.size() failed.");
  EXPECT_EQ(logicErrorText([&] {
              m.setData(0, 0, {{1.0, 1.0}});
            }),
            "Condition value_pairs.size() == freq_.size() failed.");
  EXPECT_EQ(logicErrorText([&] { PelzoParameterMatrix::getCdsTypeName(CdsType(3)); }),
            "Condition 0 failed.");
  EXPECT_TRUE(m == before);

  try {
    m.getRe(99);
  } catch (const ELogicError& e) {
    EXPECT_EQ(e.function(), "PelzoParameterMatrix::getRe");
  }

  // Data shorter than the frequencies claim: range errors, nothing changed.
  PelzoParameterMatrix short_data = positionalTwoPort();
  // Setting frequencies does not resize the data. Point 2 would need flat index 8, while the
  // values still end at 7.
  short_data.setFreq({1.0, 2.0, 3.0}, 3);
  const PelzoParameterMatrix short_before = short_data;
  EXPECT_THROW(short_data.getData(0, 0), std::out_of_range);
  // Points 0 and 1 would fit, yet they stay unwritten too, as the comparison below shows.
  EXPECT_THROW(short_data.setData(0, 0, {{9, 9}, {9, 9}, {9, 9}}), std::out_of_range);
  EXPECT_TRUE(short_data == short_before);

  PelzoParameterMatrix uneven;
  uneven.setDataVectors({1.0, 2.0}, {0.0});
  uneven.setDataFormat(FormatMagnAngle);
  // The second vector runs out at index 1. Format and values stay as they were, so a failed
  // conversion never leaves a half converted matrix here.
  EXPECT_THROW(uneven.convertDataFormat(FormatReIm), std::out_of_range);
  EXPECT_EQ(uneven.getDataFormat(), FormatMagnAngle);
  EXPECT_EQ(uneven.getFirstValues(), (std::vector<double>{1.0, 2.0}));
  EXPECT_THROW(m.convertDataFormat(DataFormat(3)), ELogicError);
}

TEST(ParameterMatrix, CdsNames) {
  EXPECT_STREQ(PelzoParameterMatrix::getCdsTypeName(CdsDifferential), "D");
  EXPECT_STREQ(PelzoParameterMatrix::getCdsTypeName(CdsCommon), "C");
  EXPECT_STREQ(PelzoParameterMatrix::getCdsTypeName(CdsSingle), "S");
}
