/*
 * Checks the byte format of the PDN noise settings and result records. The helpers build one
 * filled record of each kind and turn a record into bytes, and the tests read those bytes back,
 * damage the leading version number, or send the records through QVariant. Apart from the defaults
 * test, records are compared through their encoded bytes, so a field that is not encoded would go
 * unnoticed. The variant test has to call registerCoreMetaTypes() before it streams anything.
 */
#include "core/records/pdn_noise.h"
#include "core/startup/core_meta_types.h"
#include "testing/stream_test_support.h"

#include <QVariant>

namespace {

using Core::PdnNoiseResult;
using Core::PdnNoiseSettings;

PdnNoiseSettings filledSettings() {
  PdnNoiseSettings settings;
  settings.kind_ = 2;
  // The rows differ in length and the middle one is empty, so a reader that assumed a rectangular
  // table would fail the round trip.
  settings.first_table_ = {{1.0, 2.0, 3.0}, {}, {4.0}};
  settings.first_text_ = QStringLiteral("Versorgung \xce\xbc");
  settings.first_time_ = {2.5, TimeUs};
  settings.third_value_ = {0.2, 3};
  settings.fitting_options_.num_poles_ = 16;
  settings.second_kind_ = 1;
  settings.second_table_ = {{-1.0}};
  settings.second_text_ = QStringLiteral("Last");
  return settings;
}

PdnNoiseResult filledResult() {
  PdnNoiseResult result;
  // One port gives one complex value per frequency, so two frequencies need two real and two
  // imaginary parts.
  result.matrix_.setNumPorts(1);
  result.matrix_.setFreq({1e6, 2e6}, 0);
  result.matrix_.setReIm({0.1, 0.2}, {0.0, -0.1});
  result.text_ = QStringLiteral("ok");
  result.first_table_ = {{1.0, 2.0}};
  result.first_value_ = 3;
  // The negative number shows that the sign survives the round trip.
  result.second_value_ = -4;
  return result;
}

template <typename Record>
QByteArray encodeRecord(const Record& record) {
  return writeToBytes([&](SafeDataStream& s) { record.encode(s); });
}

class PdnNoiseRecords : public LogCapture {};

TEST_F(PdnNoiseRecords, DefaultsCarryDefaultFittingOptions) {
  const PdnNoiseSettings settings;
  EXPECT_EQ(settings.fitting_options_, Core::FittingOptions());
  EXPECT_EQ(settings.first_count_, 5);
  EXPECT_EQ(settings.second_count_, 10);
  EXPECT_EQ(settings.third_value_.unit_, 2);
  // The last 42 bytes are the nested fitting options record, whose own size is checked in the
  // fitting records test.
  EXPECT_EQ(settings.encodedSize(), 121 + 8 + 8 + 42);
  EXPECT_EQ(encodeRecord(settings).size(), settings.encodedSize());
}

TEST_F(PdnNoiseRecords, RoundTripWithExactSizes) {
  const PdnNoiseSettings settings = filledSettings();
  const QByteArray settings_bytes = encodeRecord(settings);
  EXPECT_EQ(settings_bytes.size(), settings.encodedSize());
  PdnNoiseSettings read_settings;
  {
    SafeDataStream in(settings_bytes);
    read_settings.unserialize(in);
    EXPECT_TRUE(in.ok());
    // Reaching the end shows that the reader consumed exactly the bytes the writer produced.
    EXPECT_TRUE(in.atEnd());
  }
  EXPECT_EQ(encodeRecord(read_settings), settings_bytes);

  const PdnNoiseResult result = filledResult();
  const QByteArray result_bytes = encodeRecord(result);
  EXPECT_EQ(result_bytes.size(), result.encodedSize());
  PdnNoiseResult read_result;
  {
    SafeDataStream in(result_bytes);
    read_result.unserialize(in);
    EXPECT_TRUE(in.ok());
  }
  EXPECT_EQ(encodeRecord(read_result), result_bytes);
}

TEST_F(PdnNoiseRecords, VersionTwoIsRefusedAndRecordsStayAsTheyWere) {
  QByteArray settings_bytes = encodeRecord(filledSettings());
  // The version is the first four bytes of either record; everything behind it stays valid, so
  // only the version can cause the refusal.
  settings_bytes.replace(0, 4, int32Bytes(2));
  QByteArray result_bytes = encodeRecord(filledResult());
  result_bytes.replace(0, 4, int32Bytes(2));
  PdnNoiseSettings settings;
  PdnNoiseResult result;
  {
    SafeDataStream in(settings_bytes);
    settings.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    SafeDataStream in2(result_bytes);
    result.unserialize(in2);
    EXPECT_EQ(in2.status(), QDataStream::ReadCorruptData);
  }
  // The bytes held filled records, so a reader that stored fields before checking the version
  // would no longer match the defaults.
  EXPECT_EQ(encodeRecord(settings), encodeRecord(PdnNoiseSettings()));
  EXPECT_EQ(encodeRecord(result), encodeRecord(PdnNoiseResult()));
  EXPECT_TRUE(
      logged("Core::PdnNoiseSettings::unserialize(): Datastream version mismatch: Found "
             "version 2, expected >=1, <=1."));
  EXPECT_TRUE(logged("Core::PdnNoiseResult::unserialize(): Datastream version mismatch"));
}

TEST_F(PdnNoiseRecords, TravelInsideVariants) {
  registerCoreMetaTypes();
  // The names are registered without their namespace and must lead to the same type id as the C++
  // type.
  EXPECT_EQ(QMetaType::type("PdnNoiseSettings"), qMetaTypeId<PdnNoiseSettings>());
  EXPECT_EQ(QMetaType::type("PdnNoiseResult"), qMetaTypeId<PdnNoiseResult>());
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_6);
    out << QVariant::fromValue(filledSettings()) << QVariant::fromValue(filledResult());
  }
  QDataStream in(bytes);
  // Both ends must set the same stream version, because the layout of a QVariant depends on it.
  in.setVersion(QDataStream::Qt_4_6);
  QVariant settings, result;
  in >> settings >> result;
  ASSERT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(encodeRecord(settings.value<PdnNoiseSettings>()), encodeRecord(filledSettings()));
  EXPECT_EQ(encodeRecord(result.value<PdnNoiseResult>()), encodeRecord(filledResult()));
}

}  // namespace
