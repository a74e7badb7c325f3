// Material values against closed forms, the material's parameters and skin depth, and the
// binary form of both records.

#include "libraries/support/material/material.h"
#include "libraries/support/errors.h"
#include "libraries/support/material/material_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDataStream>

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.141592653589793;

// The -1.0 defaults are markers. When getValues() refuses, a test still finds -1.0 in both
// numbers, which shows that the outputs were left untouched.
struct Values {
  double value = -1.0;
  double loss = -1.0;
  bool written = false;
};

// Passes the two members in as output references, so a refused evaluation comes back as {-1.0,
// -1.0, false} and can sit in the same case table as the successful ones.
Values evaluate(const PelzoMaterialParameterValue& value, double f) {
  Values out;
  out.written = value.getValues(f, 0.0, out.value, out.loss);
  return out;
}

PelzoMaterialParameterValue debye(double eps_inf, std::vector<PelzoMaterialDebyeEntry> poles) {
  PelzoMaterialParameterValue value;
  value.kind = PelzoMaterialParameterValue::Debye;
  value.infValue = eps_inf;
  // The count is taken before the vector is moved from on the next line. Swapping the two would
  // record the size of a moved-from vector, and poleCount has to match the number of entries.
  value.poleCount = qint32(poles.size());
  value.debyeEntries = std::move(poles);
  return value;
}

// Leaves value and tanDelta at their defaults. ParametersByType relies on these constant fields
// existing next to the table and sets them separately.
PelzoMaterialParameterValue table(std::vector<PelzoMaterialTabulatedEntry> points) {
  PelzoMaterialParameterValue value;
  value.kind = PelzoMaterialParameterValue::Tabulated;
  value.tabulatedEntries = std::move(points);
  return value;
}

// The corners are 1 MHz and 100 GHz, given in different units on purpose of the arithmetic: the
// closed form below has to use the same 1e6 and 1e11 Hz.
PelzoMaterialParameterValue analytical(double eps_inf, double eps_static) {
  PelzoMaterialParameterValue value;
  value.kind = PelzoMaterialParameterValue::Djordjevich;
  value.djordjevichType = PelzoMaterialParameterValue::Analytical;
  value.djordjevichLowerFreq = {1.0, FrequencyMHz};
  value.djordjevichUpperFreq = {100.0, FrequencyGHz};
  value.djordjevichValueInf = eps_inf;
  value.djordjevichValueStatic = eps_static;
  return value;
}

// In a table entry the third number is the imaginary part, not the loss tangent, so the expected
// loss is a quotient: 0.04 / 4.0 = 0.01 for p1 and 0.06 / 3.0 = 0.02 for p2.
TEST(MaterialValue, EvaluatesAgainstClosedForms) {
  // Chosen so that the angular frequency times tau is 1 at 1 GHz. The pole then gives 2 + (4 - 2)
  // / (1 + j) = 3 - j, hence the value 3 and the loss 1/3.
  const double tau = 1.0 / (2.0 * kPi * 1e9);
  const PelzoMaterialTabulatedEntry p1{{1.0, FrequencyGHz}, 4.0, 0.04};
  const PelzoMaterialTabulatedEntry p2{{3000.0, FrequencyMHz}, 3.0, 0.06};  // 3 GHz
  // The real part runs from 1 to -1, so it is exactly 0 at 1.5 GHz and the loss tangent would
  // divide by zero. The evaluation has to report false there and write nothing.
  PelzoMaterialParameterValue zero_real =
      table({{{1.0, FrequencyGHz}, 1.0, 0.1}, {{2.0, FrequencyGHz}, -1.0, 0.1}});
  struct Case {
    const char* name;
    PelzoMaterialParameterValue value;
    double f;
    Values expected;
  };
  // Outside its range a table holds the nearest end point instead of extrapolating. Inside, real
  // and imaginary parts are interpolated first and divided afterwards: at 2 GHz they are 3.5 and
  // 0.05, so the loss is 0.05 / 3.5 and not the mean of the two end losses, 0.015.
  const Case cases[] = {
      {"one Debye pole at its relaxation frequency",
       debye(2.0, {{4.0, tau}}),
       1e9,
       {3.0, 1.0 / 3.0, true}},
      {"no Debye poles", debye(2.5, {}), 5e9, {2.5, 0.0, true}},
      {"Debye pole of zero relaxation time", debye(2.0, {{4.0, 0.0}}), 7e9, {4.0, 0.0, true}},
      {"analytical with equal static and infinite values",
       analytical(3.5, 3.5),
       2e9,
       {3.5, 0.0, true}},
      {"table below its first point", table({p1, p2}), 1e8, {4.0, 0.01, true}},
      {"table above its last point", table({p1, p2}), 1e10, {3.0, 0.02, true}},
      {"table in mixed units, midway", table({p1, p2}), 2e9, {3.5, 0.05 / 3.5, true}},
      {"table of one point, elsewhere", table({p1}), 5e9, {4.0, 0.01, true}},
      {"table of one point, at it", table({p1}), 1e9, {4.0, 0.01, true}},
      {"table whose real part interpolates to 0", zero_real, 1.5e9, {-1.0, -1.0, false}},
      {"empty table", table({}), 1e9, {-1.0, -1.0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Values got = evaluate(c.value, c.f);
    EXPECT_EQ(got.written, c.expected.written);
    // Also checked for refused cases, where both sides must still be the -1.0 marker.
    EXPECT_NEAR(got.value, c.expected.value, 1e-12);
    EXPECT_NEAR(got.loss, c.expected.loss, 1e-12);
  }
}

TEST(MaterialValue, AnalyticalWidebandIsTheRealForm) {
  const double eps_inf = 3.2;
  const double eps_static = 4.1;
  const double delta = eps_static - eps_inf;
  const PelzoMaterialParameterValue value = analytical(eps_inf, eps_static);
  const double w1 = 2.0 * kPi * 1e6;
  const double w2 = 2.0 * kPi * 1e11;
  // The frequencies lie below the lower corner, on both corners, between them and above the upper
  // corner, so both flat ends of the curve are covered as well as the slope.
  for (const double f : {1e5, 1e6, 3.3e7, 1e9, 2.5e10, 1e11, 1e12}) {
    SCOPED_TRACE(f);
    const double w = 2.0 * kPi * f;
    // Far below the corners the last logarithm tends to 2 ln(w2 / w1) and the real part to
    // eps_static, 4.1. Far above them it tends to 0 and leaves eps_inf, 3.2.
    const double real = eps_inf + delta / (2.0 * std::log(w2 / w1)) *
                                      std::log((w2 * w2 + w * w) / (w1 * w1 + w * w));
    // The difference of the arctangents vanishes at both ends, so the loss is largest between the
    // corners. The result is an imaginary part and is divided by the real part before the
    // comparison.
    const double imaginary = delta / std::log(w2 / w1) * (std::atan(w / w1) - std::atan(w / w2));
    const Values got = evaluate(value, f);
    EXPECT_NEAR(got.value, real, 1e-12);
    EXPECT_NEAR(got.loss, imaginary / real, 1e-12);
  }
  // At the geometric mean of the corners the real part lies halfway.
  EXPECT_NEAR(evaluate(value, std::sqrt(1e6 * 1e11)).value, eps_inf + delta / 2.0, 1e-14);
}

TEST(MaterialValue, SingleFrequencyWidebandKeepsDkAndDfAtItsFrequency) {
  PelzoMaterialParameterValue value;
  value.kind = PelzoMaterialParameterValue::Djordjevich;  // corners 10 MHz, 10 GHz, fr 1 GHz
  const Values got = evaluate(value, 1e9);
  // The product of value and loss is the imaginary part, 0.04. It is held much tighter than the
  // value itself because only the real part carries the approximation described below.
  EXPECT_NEAR(got.value * got.loss, 4.0 * 0.01, 1e-15);
  // The constant term leaves out the lower corner, (k / 2) ln(1 + (f1 / fr)^2) ~ 1.4e-6 here.
  EXPECT_NEAR(got.value, 4.0, 1e-6 * 4.0);
}

// The kind is a plain integer, so a number without a model can be stored. Evaluation and
// comparison both throw on it, even when a value is compared with itself.
TEST(MaterialValue, UnknownKindFailsAnAssertion) {
  PelzoMaterialParameterValue value;
  value.kind = 7;
  double v = 0.0;
  double l = 0.0;
  EXPECT_THROW(value.getValues(1e9, 0.0, v, l), ELogicError);
  EXPECT_THROW((void)(value == value), ELogicError);
}

// Equality follows the meaning of the active form rather than the stored fields: frequencies in
// different units can match, and fields that the form does not use are ignored. The fix-up
// functions return true only when they changed something, so a second call on a repaired object
// returns false.
TEST(MaterialValue, EqualityAndFixUps) {
  PelzoMaterialParameterValue a;
  a.kind = PelzoMaterialParameterValue::Djordjevich;
  PelzoMaterialParameterValue b = a;
  b.djordjevichLowerFreq = {0.01, FrequencyGHz};  // 10 MHz
  EXPECT_TRUE(a == b);
  b.djordjevichDk = 4.5;
  EXPECT_FALSE(a == b);
  // Undoes the change of djordjevichDk, so the next comparison depends on djordjevichValueInf
  // alone.
  b = a;
  b.djordjevichValueInf = 9.0;  // not part of the single-frequency form
  EXPECT_TRUE(a == b);

  // Names are matched with their case. A name that is not recognised gives 0 and no error, so a
  // caller cannot tell it from a name that stands for 0.
  EXPECT_EQ(parseMaterialValueKind("debye"), 1);
  EXPECT_EQ(parseMaterialValueKind("Debye"), 0);
  EXPECT_EQ(parseMaterialValueKind(""), 0);

  PelzoMaterialParameterValue poles = debye(2.0, {{3.0, 1e-9}});
  // The count now claims three poles while one entry exists. The repair trusts the count and
  // appends two entries with static value 1 and relaxation time 0, rather than lowering the count
  // to 1.
  poles.poleCount = 3;
  EXPECT_TRUE(poles.fixInvalidValues());
  ASSERT_EQ(poles.debyeEntries.size(), 3u);
  EXPECT_EQ(poles.debyeEntries[2].staticValue, 1.0);
  EXPECT_EQ(poles.debyeEntries[2].relaxationTime, 0.0);
  EXPECT_FALSE(poles.fixInvalidValues());

  // A negative loss tangent becomes 0 without touching the value, and a value of 0 becomes 1. The
  // two fields are repaired independently.
  PelzoMaterialParameterValue constant;
  constant.value = 3.0;
  constant.tanDelta = -0.1;
  EXPECT_TRUE(constant.fixInvalidValues());
  EXPECT_EQ(constant.value, 3.0);
  EXPECT_EQ(constant.tanDelta, 0.0);
  constant.value = 0.0;
  EXPECT_TRUE(constant.fixInvalidValues());
  EXPECT_EQ(constant.value, 1.0);

  PelzoMaterial material;
  material.sigma = -1.0;
  EXPECT_TRUE(material.fixInvalidValues());
  EXPECT_EQ(material.sigma, 0.0);
  EXPECT_FALSE(material.fixInvalidValues());
}

// The type decides which fields count. A perfect conductor ignores its own sigma, a metal takes
// its permeability from the constant fields, and a dielectric evaluates its permittivity at the
// frequency.
TEST(Material, ParametersByType) {
  PelzoMaterial pec;
  pec.type = PelzoMaterial::Pec;
  pec.sigma = 3.0;
  const PelzoMaterialParameters p = pec.getParameters(1e9);
  EXPECT_EQ(p.conductivity, 1e20);
  EXPECT_EQ(p.relativePermittivity, 1.0);
  EXPECT_EQ(p.lossTangent, 0.0);
  EXPECT_EQ(p.relativePermeability, 1.0);
  EXPECT_EQ(p.magneticLossTangent, 0.0);

  PelzoMaterial metal;
  metal.type = PelzoMaterial::Metal;
  metal.sigma = 5.8e7;
  // At 1 GHz this table would give 7.0. The expected 1.5 and 0.25 show that a metal reads mu.value
  // and mu.tanDelta even when the kind of mu is a table.
  metal.mu = table({{{1.0, FrequencyGHz}, 7.0, 0.0}});
  metal.mu.value = 1.5;
  metal.mu.tanDelta = 0.25;
  const PelzoMaterialParameters m = metal.getParameters(1e9);
  EXPECT_EQ(m.conductivity, 5.8e7);
  EXPECT_EQ(m.relativePermeability, 1.5);
  EXPECT_EQ(m.magneticLossTangent, 0.25);

  PelzoMaterial dielectric;
  dielectric.name = "FR4";
  dielectric.epsilon.value = 4.3;
  dielectric.epsilon.tanDelta = 0.02;
  dielectric.sigma = 1e-3;
  const PelzoMaterialParameters d = dielectric.getParameters(1e9);
  EXPECT_EQ(d.conductivity, 1e-3);
  EXPECT_EQ(d.relativePermittivity, 4.3);
  EXPECT_EQ(d.lossTangent, 0.02);  // the conductivity is not folded in here
  EXPECT_EQ(d.relativePermeability, 1.0);

  // A permittivity without a value would make the field solve singular.
  for (const PelzoMaterialParameterValue& bad :
       {table({}), table({{{1.0, FrequencyGHz}, 0.0, 0.1}}), debye(std::nan(""), {}),
        debye(-2.0, {})}) {
    // Starts from the valid dielectric, so the bad permittivity is the only reason left for a
    // refusal. The list covers an empty table, a real part of 0, a value that is not a number and
    // a negative one.
    PelzoMaterial broken = dielectric;
    broken.epsilon = bad;
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too: it names
    // the material and writes the frequency as plain digits, not as 1e+09.
    try {
      broken.getParameters(1e9);
      ADD_FAILURE() << "no refusal";
    } catch (const ERuntimeError& error) {
      EXPECT_STREQ(error.what(),
                   "The parameters of material \"FR4\" cannot be evaluated at 1000000000 Hz.");
    }
  }
}

TEST(Material, SkinDepth) {
  PelzoMaterial copper;
  copper.type = PelzoMaterial::Metal;
  copper.sigma = 5.8e7;
  // This is sqrt(2 / (w mu sigma)) with the permeability of free space. The literal 2.08981e-6 m
  // below is a second check that does not repeat the formula.
  const double expected = std::sqrt(2.0 / (2.0 * kPi * 1e9 * 1.2566370614359173e-6 * 5.8e7));
  EXPECT_NEAR(copper.getSkinDepth(1e9), expected, 1e-18);
  EXPECT_NEAR(copper.getSkinDepth(1e9), 2.08981e-6, 5e-12);
  PelzoMaterial pec;
  pec.type = PelzoMaterial::Pec;
  // A perfect conductor gets a fixed depth. Putting its conductivity of 1e20 into the formula
  // would give about 1.6e-12 m instead.
  EXPECT_EQ(pec.getSkinDepth(1e9), 6.6e-7);
}

// ---- Binary form -------------------------------------------------------------------------------

bool allFieldsEqual(const PelzoMaterialParameterValue& a, const PelzoMaterialParameterValue& b) {
  // The sizes are compared first because the loops below index both vectors with the bounds of the
  // first. Unlike operator==, this function also looks at fields that the current kind does not
  // use, since the binary form carries them too.
  if (a.debyeEntries.size() != b.debyeEntries.size() ||
      a.tabulatedEntries.size() != b.tabulatedEntries.size()) {
    return false;
  }
  for (size_t i = 0; i < a.debyeEntries.size(); ++i) {
    if (a.debyeEntries[i].staticValue != b.debyeEntries[i].staticValue ||
        a.debyeEntries[i].relaxationTime != b.debyeEntries[i].relaxationTime) {
      return false;
    }
  }
  for (size_t i = 0; i < a.tabulatedEntries.size(); ++i) {
    const auto& x = a.tabulatedEntries[i];
    const auto& y = b.tabulatedEntries[i];
    // Number and unit must both match, so 1000 MHz and 1 GHz count as different here. The stream
    // has to bring back the unit the user chose, not just an equal frequency.
    if (x.frequency.value != y.frequency.value || x.frequency.unit != y.frequency.unit ||
        x.realPart != y.realPart || x.imaginaryPart != y.imaginaryPart) {
      return false;
    }
  }
  auto sameFrequency = [](const FrequencyValue& x, const FrequencyValue& y) {
    return x.value == y.value && x.unit == y.unit;
  };
  return a.kind == b.kind && a.value == b.value && a.tanDelta == b.tanDelta &&
         a.poleCount == b.poleCount && a.infValue == b.infValue &&
         a.interpolation == b.interpolation && a.djordjevichType == b.djordjevichType &&
         sameFrequency(a.djordjevichLowerFreq, b.djordjevichLowerFreq) &&
         sameFrequency(a.djordjevichUpperFreq, b.djordjevichUpperFreq) &&
         sameFrequency(a.djordjevichFreq, b.djordjevichFreq) &&
         a.djordjevichDk == b.djordjevichDk && a.djordjevichDf == b.djordjevichDf &&
         a.djordjevichValueInf == b.djordjevichValueInf &&
         a.djordjevichValueStatic == b.djordjevichValueStatic;
}

// Both parameter values go through the field-by-field overload above; operator== would let a lost
// inactive field pass unnoticed.
bool allFieldsEqual(const PelzoMaterial& a, const PelzoMaterial& b) {
  return a.name == b.name && a.type == b.type && a.color == b.color &&
         a.identifiedByName == b.identifiedByName && a.sigma == b.sigma &&
         a.fromLibrary == b.fromLibrary && allFieldsEqual(a.epsilon, b.epsilon) &&
         allFieldsEqual(a.mu, b.mu);
}

// Fills fields of several kinds at once, for instance poles next to a table, so that a field
// dropped by the stream shows up after a round trip. Older-version reads also use it as a target
// full of stale data.
PelzoMaterial everyField() {
  PelzoMaterial material;
  // The last character takes two bytes in UTF-8, so the name has nine characters but ten bytes. A
  // size computed from characters would be one short.
  material.name = "Megtron \xc3\xa9";
  material.type = PelzoMaterial::Dielectric;
  material.color = "#a7d7db80";
  material.identifiedByName = true;
  material.sigma = 1.25e-4;
  material.fromLibrary = true;
  // Replaces the whole parameter value, so it has to come before the single assignments to epsilon
  // below, which it would otherwise wipe out.
  material.epsilon = debye(2.9, {{3.4, 1e-10}, {3.1, 2e-12}});
  material.epsilon.value = 3.3;
  material.epsilon.tanDelta = 0.004;
  material.epsilon.tabulatedEntries = {{{1.0, FrequencyMHz}, 3.5, 0.01},
                                       {{2.0, FrequencyGHz}, 3.4, 0.02}};
  material.epsilon.djordjevichType = PelzoMaterialParameterValue::Analytical;
  material.epsilon.djordjevichLowerFreq = {1.5, FrequencyKHz};
  material.epsilon.djordjevichUpperFreq = {2.5, FrequencyGHz};
  material.epsilon.djordjevichFreq = {7.0, FrequencyMHz};
  material.epsilon.djordjevichDk = 3.7;
  material.epsilon.djordjevichDf = 0.003;
  material.epsilon.djordjevichValueInf = 3.0;
  material.epsilon.djordjevichValueStatic = 3.9;
  material.mu = table({{{5.0, FrequencyGHz}, 1.1, 0.001}});
  return material;
}

QByteArray encoded(const std::function<void(SafeDataStream&)>& write, bool native = false) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  // Set before the callback runs, because the switch affects how counts and texts are written from
  // then on.
  stream.setNativeFormsEnabled(native);
  write(stream);
  return bytes;
}

TEST(MaterialStream, SizeAndRoundTrip) {
  PelzoMaterial small;
  small.name = "ab";
  // The literal pins the layout: a field added to or removed from the format changes this number
  // even if getEncodedSize() and the writer still agree with each other.
  EXPECT_EQ(small.getEncodedSize(), 292);
  EXPECT_EQ(encoded([&](SafeDataStream& s) { s << small; }).size(), 292);

  const PelzoMaterial material = everyField();
  const QByteArray bytes = encoded([&](SafeDataStream& s) { s << material; });
  EXPECT_EQ(bytes.size(), material.getEncodedSize());
  SafeDataStream in(bytes);
  PelzoMaterial back;
  in >> back;
  EXPECT_TRUE(in.ok());
  // Reading must consume exactly what was written; bytes left over would shift whatever follows in
  // a larger stream.
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(allFieldsEqual(back, material));
}

// A parameter value of version 1: 32-bit entry counts, no interpolation, no Djordjevic part.
void writeVersion1Value(SafeDataStream& s, double value) {
  // In order: version, kind, value, tanDelta, poleCount and infValue. The two zero counts, for
  // poles and table points, then go straight to the wrapped stream, which keeps them at 32 bits.
  s << qint32(1) << qint32(0) << value << 0.01 << qint32(1) << 1.0;
  *s.stream_ << qint32(0) << qint32(0);
}

TEST(MaterialStream, OlderVersions) {
  // Alone, a version-1 value keeps the target's later fields.
  {
    const QByteArray bytes = encoded([](SafeDataStream& s) { writeVersion1Value(s, 2.5); }, true);
    SafeDataStream in(bytes);
    in.setNativeFormsEnabled(true);
    PelzoMaterialParameterValue target;
    // Markers for fields that version 1 does not carry. They must survive the read, as nothing in
    // the data replaces them.
    target.interpolation = 5;
    target.djordjevichDk = 9.0;
    in >> target;
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(target.value, 2.5);
    EXPECT_EQ(target.interpolation, 5);
    EXPECT_EQ(target.djordjevichDk, 9.0);
  }
  // Inside a material of versions 1 and 2: the defaults, the name in Qt's form, the colour as
  // a QColor.
  for (const qint32 version : {1, 2}) {
    SCOPED_TRACE(version);
    const QByteArray bytes = encoded(
        [&](SafeDataStream& s) {
          // The fields follow in stream order: version, name, type, colour, a flag, epsilon, mu
          // and a double. Version 2 adds one more flag at the end, which is read into fromLibrary.
          s << version;
          *s.stream_ << QStringLiteral("Rogers") << qint32(2) << QColor(10, 200, 0);
          s << true;
          writeVersion1Value(s, 3.0);
          writeVersion1Value(s, 1.0);
          s << 2.0;
          if (version == 2)
            s << true;
        },
        true);
    SafeDataStream in(bytes);
    in.setNativeFormsEnabled(true);
    // The target starts full of other data, so the checks show that a material read resets fields
    // missing from the old format, unlike the read of a lone value above.
    PelzoMaterial target = everyField();
    in >> target;
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(target.name, "Rogers");
    // 10, 200 and 0 are 0a, c8 and 00 in hexadecimal. An opaque colour is stored with six digits,
    // without an alpha part.
    EXPECT_EQ(target.color, "#0ac800");
    EXPECT_EQ(target.epsilon.value, 3.0);
    EXPECT_EQ(target.epsilon.interpolation, 0);
    // The table that everyField() put into mu must be gone. Only tanDelta differs from a fresh
    // object, because writeVersion1Value() always writes 0.01.
    EXPECT_TRUE(allFieldsEqual(target.mu, [] {
      PelzoMaterialParameterValue defaults;
      defaults.tanDelta = 0.01;
      return defaults;
    }()));
    // Version 1 has no such flag, so the true already in the target must turn into false.
    EXPECT_EQ(target.fromLibrary, version == 2);
  }
}

TEST(MaterialStream, RefusesBadVersionsAndCounts) {
  orim_test::LogCapture log;
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* logged;
  };
  // Serves both as the source of the damaged data and as the content of the target, which makes a
  // partly overwritten target visible.
  const PelzoMaterialParameterValue original = debye(2.0, {{3.0, 1e-9}});
  const QByteArray good = encoded([&](SafeDataStream& s) { s << original; });
  // The index below comes to 47, the last byte of a big-endian 32-bit number at 44 to 47. Storing
  // 2 there turns the entry version from 1 into 2.
  QByteArray entry_version = good;
  // The pole's version follows the 32 bytes of version, kind, value, tanDelta, poleCount,
  // infValue and the 8-byte count.
  entry_version[4 + 4 + 8 + 8 + 4 + 8 + 8 + 3] = 2;
  // Fields without a model behind them: refused at the read, not later in an evaluation.
  const auto withField = [&](const std::function<void(PelzoMaterialParameterValue&)>& change) {
    // Works only because the writer does not check these fields; the refusal belongs to the
    // reader.
    PelzoMaterialParameterValue bad = original;
    change(bad);
    return encoded([&](SafeDataStream& s) { s << bad; });
  };
  const Case cases[] = {
      {"kind 7", withField([](PelzoMaterialParameterValue& v) { v.kind = 7; }),
       ">>(): Unknown parameter kind 7 in the material data."},
      {"kind -1", withField([](PelzoMaterialParameterValue& v) { v.kind = -1; }),
       ">>(): Unknown parameter kind -1 in the material data."},
      {"interpolation 1", withField([](PelzoMaterialParameterValue& v) { v.interpolation = 1; }),
       ">>(): Unknown interpolation 1 in the material data."},
      {"wideband form 2", withField([](PelzoMaterialParameterValue& v) { v.djordjevichType = 2; }),
       ">>(): Unknown wideband form 2 in the material data."},
      {"version 0", encoded([](SafeDataStream& s) { s << qint32(0); }),
       ">>(): Datastream version mismatch: Found version 0, expected >=1, <=3."},
      {"version 4", encoded([](SafeDataStream& s) { s << qint32(4); }),
       ">>(): Datastream version mismatch: Found version 4, expected >=1, <=3."},
      {"entry version 2", entry_version,
       ">>(): Datastream version mismatch: Found version 2, expected >=1, <=1."},
      {"2^30 poles in 40 bytes", encoded([](SafeDataStream& s) {
         // A complete header up to infValue, then a count of 2^30 with only five doubles behind
         // it. The count has to be refused against the bytes that remain.
         s << qint32(3) << qint32(1) << 1.0 << 0.0 << qint32(1) << 1.0 << (quint64(1) << 30);
         for (int i = 0; i < 5; ++i) s << 0.0;
       }),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    SafeDataStream in(c.bytes);
    PelzoMaterialParameterValue target = original;
    in >> target;
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    // A failed read leaves the target as it was, also when the fault lies in a late field or
    // inside a pole entry.
    EXPECT_TRUE(allFieldsEqual(target, original));
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
  }
  // A material of an unknown type.
  PelzoMaterial unknown = everyField();
  // The writer stores the unknown number unchanged, so the refusal must come from reading the
  // material.
  unknown.type = 3;
  SafeDataStream in(encoded([&](SafeDataStream& s) { s << unknown; }));
  PelzoMaterial target;
  in >> target;
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(log.contains(">>(): Unknown material type 3 in the material data.")) << log.text();
}

}  // namespace
