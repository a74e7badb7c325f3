/*
 * Pins down the unit tables that stored files and combo boxes depend on, and the conversion and
 * streaming of values with a unit. A typed suite runs one round trip over the codes of several
 * quantities; the other tests fix single names, orders, factors and byte layouts. The captured log
 * is part of the result: ordinary lookups must leave it empty, and codes out of range must write
 * to it.
 */
#include "libraries/support/units.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"

#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class UnitsTest : public orim_test::LogCaptureTest {};

// The two signs look alike but are different characters, so a swap would show only in a comparison
// of bytes such as the ones below.
const char kMicro[] = "\xc2\xb5";  // U+00B5
const char kMu[] = "\xce\xbc";     // U+03BC

// Every unit of a quantity written to a file must read back as itself.
template <class Tag>
class UnitNameRoundTrip : public orim_test::LogCaptureTest {};
using StoredQuantities = ::testing::Types<Time, Length, Frequency, Voltage, BitRate>;
TYPED_TEST_SUITE(UnitNameRoundTrip, StoredQuantities);

TYPED_TEST(UnitNameRoundTrip, EveryCodeReadsBackFromItsStorableName) {
  for (int code = 0; code < EnumTraits<TypeParam>::numTypes; ++code) {
    SCOPED_TRACE(code);
    const QString name = EnumBase<TypeParam>::getStorableName(code);
    ASSERT_FALSE(name.isEmpty());
    for (const QChar c : name) EXPECT_LT(c.unicode(), 128) << "files hold ASCII unit names";
    // The fallback -1 is no valid code, so a failed lookup cannot pass for a match.
    EXPECT_EQ(EnumBase<TypeParam>::fromStorableName(name, -1), code);
    EXPECT_FALSE(EnumBase<TypeParam>::getDisplayableName(code).isEmpty());
  }
  EXPECT_EQ(EnumBase<TypeParam>::fromStorableName("furlong", -1), -1);
  EXPECT_EQ(EnumBase<TypeParam>::fromStorableName("", -1), -1);
  // Unknown names are an expected case: the two failed lookups above give the fallback without a
  // log entry.
  EXPECT_EQ(this->log_.str(), "");
}

TEST_F(UnitsTest, LookupIsExactAndDisplayNamesUseTheirOwnMicroSigns) {
  const QString micro = QString::fromUtf8(kMicro), mu = QString::fromUtf8(kMu);
  // Display names are not storable names, and the lookup is case-sensitive.
  EXPECT_EQ(EnumBase<Time>::fromStorableName(micro + "s", 4), 4);
  EXPECT_EQ(EnumBase<Time>::fromStorableName("us", 4), TimeUs);
  EXPECT_EQ(EnumBase<Length>::fromStorableName("MM", 5), 5);
  EXPECT_EQ(EnumBase<Length>::fromStorableName("mm", 0), LengthMm);
  EXPECT_EQ(EnumBase<Time>::getDisplayableName(TimeUs), micro + "s");
  EXPECT_EQ(EnumBase<Length>::getDisplayableName(LengthUm), micro + "m");
  // Voltage uses the Greek letter mu, while time, length and scale use the micro sign.
  EXPECT_EQ(EnumBase<Voltage>::getDisplayableName(0), mu + "V");
  EXPECT_EQ(EnumBase<Scale>::getDisplayableName(2), "dB" + micro);
  EXPECT_EQ(EnumBase<Interpolation>::getStorableName(0), "linear");
  EXPECT_EQ(log_.str(), "");

  // A combo box row is not the unit's code: the first row of the time box is code 5, and code 0
  // comes second. Row numbers must go through these lists.
  EXPECT_EQ(timeUnitComboValues(), (QVector<int>{5, 0, 1, 2, 3, 4}));
  EXPECT_EQ(frequencyUnitComboValues(), (QVector<int>{0, 1, 2, 3}));
  EXPECT_EQ(voltageUnitComboValues(), (QVector<int>{0, 1, 2}));
  EXPECT_EQ(dataRateUnitComboValues(), (QVector<int>{0, 1, 2, 3}));
  EXPECT_EQ(componentPlotTypeComboValues(), (QVector<int>{1, 0, 2, 3}));
}

TEST_F(UnitsTest, OutOfRangeCodesLogTheAssertionAndGiveEmptyNames) {
  // Voltage has the codes 0 to 2, so 3 and -1 lie just outside either end.
  EXPECT_TRUE(EnumBase<Voltage>::getDisplayableName(3).isEmpty());
  EXPECT_TRUE(EnumBase<Voltage>::getDisplayableName(-1).isEmpty());
  EXPECT_TRUE(EnumBase<Interpolation>::getStorableName(1).isEmpty());
  const std::string text = log_.str();
  size_t count = 0;
  // The first search asks for the full assertion text, the later ones only for its start; pos + 1
  // steps past the match already counted.
  for (size_t pos = text.find("ASSERTION FAILED: type >= 0 && type < "
                              "EnumTraits<EnumClass>::numTypes at ");
       pos != std::string::npos; pos = text.find("ASSERTION FAILED", pos + 1))
    ++count;
  EXPECT_EQ(count, 3u);
}

TEST_F(UnitsTest, LengthConversionUsesTheRoundedTable) {
  EXPECT_EQ((LengthValue{1.0, LengthMil}.valueIn(LengthMm)), 0.0254);
  EXPECT_EQ((LengthValue{2.0, LengthIn}.valueIn(LengthMil)), 2000.0);
  // The exact factor is 3.280839895..., so this equality holds only with the table's rounded
  // value.
  EXPECT_EQ((LengthValue{1.0, LengthM}.valueIn(LengthFt)), 3.2808399);
  EXPECT_EQ((LengthValue{5.0, LengthCm}.valueIn(LengthCm)), 5.0);
  // An unknown unit on either side gives 0.0 and not the unconverted value.
  EXPECT_EQ((LengthValue{1.0, static_cast<LengthUnit>(7)}.valueIn(LengthM)), 0.0);
  EXPECT_EQ((LengthValue{1.0, LengthM}.valueIn(static_cast<LengthUnit>(7))), 0.0);
  EXPECT_EQ((LengthValue{1.0, LengthM}.valueIn(static_cast<LengthUnit>(-1))), 0.0);
}

TEST_F(UnitsTest, ValuesStreamAsDoubleThenInt32) {
  QByteArray data;
  {
    SafeDataStream out(&data);
    out << TimeValue{30.0, TimeNs} << FrequencyValue{1.5, FrequencyGHz}
        << DataRateValue{10.0, DataRateGbps} << VoltageValue{2.0, 1}
        << LengthValue{1.0, static_cast<LengthUnit>(9)};
  }
  // 30.0 is 403e000000000000 as a big-endian double, followed by the unit code 1 in four bytes.
  // Five values of this layout make the 60 bytes checked next.
  EXPECT_EQ(data.left(12).toHex(), QByteArray("403e00000000000000000001"));
  EXPECT_EQ(data.size(), 5 * 12);
  SafeDataStream in(data);
  TimeValue t;
  FrequencyValue f;
  DataRateValue r;
  VoltageValue v;
  LengthValue l;
  in >> t >> f >> r >> v >> l;
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(t.value, 30.0);
  EXPECT_EQ(t.unit, TimeNs);
  EXPECT_EQ(f.unit, FrequencyGHz);
  EXPECT_EQ(r.unit, DataRateGbps);
  EXPECT_EQ(v.unit, 1);
  EXPECT_EQ(static_cast<int>(l.unit), 9);  // not range-checked

  // The data ends after the double: the double stays, the unit becomes 0 (picoseconds).
  SafeDataStream short_in(data.left(8));
  TimeValue partial{1.0, TimeS};
  short_in >> partial;
  EXPECT_EQ(partial.value, 30.0);
  EXPECT_EQ(partial.unit, TimePs);
  EXPECT_EQ(short_in.status(), QDataStream::ReadPastEnd);
  // A bad stream leaves the target alone.
  TimeValue untouched{7.0, TimeMs};
  // The stream still has the ReadPastEnd status from the read before, which is what makes it a bad
  // one here.
  short_in >> untouched;
  EXPECT_EQ(untouched.value, 7.0);
  EXPECT_EQ(untouched.unit, TimeMs);
}

}  // namespace
