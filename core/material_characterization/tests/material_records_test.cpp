// The four records of the material methods: binary sizes and layouts, round trips, refusals of
// bad streams and the meta-type registration.
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "testing/stream_test_support.h"

#include <QDataStream>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Core::CalculationSource;
using Core::EulFextResult;
using Core::EulFextSettings;
using Core::MaterialCharacterizationMode;
using Core::MaterialCharacterizationResult;
using Core::MaterialCharacterizationSettings;

QByteArray encoded(const DataStreamEncodable& record) {
  return writeToBytes([&](SafeDataStream& s) { record.encode(s); });
}

QByteArray lengthBytes(double value, LengthUnit unit) {
  return writeToBytes([&](SafeDataStream& s) { s << LengthValue{value, unit}; });
}

Core::Mesh::RlgcData smallRlgc() {
  Core::Mesh::RlgcData data;
  data.portCount = 2;
  data.freq = {1e9, 2e9};
  data.rl = {{{{2.5e-7, 1.0}}}, {{{2.4e-7, 1.4}}}};
  data.gc = {{{{1.0e-10, 1e-4}}}, {{{1.0e-10, 2e-4}}}};
  return data;
}

EulFextSettings filledEulSettings() {
  EulFextSettings s;
  s.thruIsDifferential_ = false;
  s.thruCalcSource_ = CalculationSource::DutAndFixtures;
  s.thruPortOrder_ = Core::PortNetwork::PortOrderSequential;
  s.thruDutLength_ = {254.0, LengthMm};
  s.coreHeight_ = {0.1, LengthMm};
  s.copperConductivity_ = 5.8e7;
  s.eulIsDifferential_ = false;
  s.eulCalcSource_ = CalculationSource::DutAndFixtures;
  s.eulPortOrder_ = Core::PortNetwork::PortOrderSequential;
  s.eulRiseTime_ = {0.05, TimeNs};
  return s;
}

EulFextResult filledEulResult(bool with_level) {
  EulFextResult r;
  r.dkPrepregVector_ = {3.9, 3.8};
  r.dkCoreVector_ = {4.1, 4.0};
  r.dfVector_ = {0.01, 0.011};
  r.dkPrepregAt1GHz_ = 3.85;
  r.dkCoreAt1GHz_ = 4.05;
  r.dfAt1GHz_ = 0.0105;
  if (with_level)
    r.roughnessLevel_ = 2.5;
  r.fextTimeNs_ = {0.0, 0.1, 0.2};
  r.measuredFextMv_ = {0.0, 1.0, 2.0};
  r.simulatedFextMv_ = {0.0, 1.1, 2.1};
  r.smoothTabData_ = "smooth table";
  r.roughTabData_ = "rough";
  return r;
}

MaterialCharacterizationSettings filledMcSettings() {
  MaterialCharacterizationSettings s;
  s.algorithm_ = Core::MaterialCharacterizationAlgorithm::TwoTermDjordjevic;
  s.mode_ = MaterialCharacterizationMode::Single;
  s.calcSource_ = CalculationSource::DutAndFixtures;
  s.fixtureAutocorrection_ = true;
  s.portOrder_ = Core::PortNetwork::PortOrderSequential;
  s.truncationFreq_ = {30e3, FrequencyMHz};
  s.traceShortWidth_ = {7.5, LengthMil};
  s.copperConductivity_ = 5.8e7;
  return s;
}

MaterialCharacterizationResult filledMcResult(int points, bool with_level, bool with_rlgc) {
  MaterialCharacterizationResult r;
  for (int i = 0; i < points; ++i) {
    r.dkVector_.append(3.9 + 0.001 * i);
    r.dfVector_.append(0.01 - 1e-5 * i);
  }
  r.dk_ = 3.9;
  r.df_ = 0.01;
  r.suggestedCutFreq_ = {35.0, FrequencyGHz};
  if (with_level)
    r.roughnessLevel_ = 5.0;
  if (with_rlgc)
    r.smoothRlgcData_ = smallRlgc();
  return r;
}

template <class T>
T decoded(const QByteArray& bytes, T start, QDataStream::Status* status = nullptr) {
  SafeDataStream in(bytes);
  start.unserialize(in);
  if (status != nullptr)
    *status = in.status();
  return start;
}

TEST(MaterialRecords, DefaultSettingsLayouts) {
  const QByteArray eul = encoded(EulFextSettings());
  ASSERT_EQ(eul.size(), 198);
  EXPECT_EQ(eul.left(4), int32Bytes(1));
  EXPECT_EQ(eul.mid(13, 12), lengthBytes(10.0, LengthIn));   // THRU DUT length
  EXPECT_EQ(eul.mid(37, 12), lengthBytes(8.0, LengthMil));   // THRU short width
  EXPECT_EQ(eul.mid(133, 12), lengthBytes(2.0, LengthMil));  // trace thickness
  EXPECT_EQ(eul.mid(162, 12), lengthBytes(3.0, LengthIn));   // EUL length

  MaterialCharacterizationSettings mc;
  mc.traceShortWidth_ = {8.0, LengthMil};
  const QByteArray mc_bytes = encoded(mc);
  ASSERT_EQ(mc_bytes.size(), 127);
  EXPECT_EQ(mc_bytes.mid(47, 12), lengthBytes(8.0, LengthMil));   // short width first
  EXPECT_EQ(mc_bytes.mid(59, 12), lengthBytes(10.0, LengthMil));  // then the long width
  EXPECT_EQ(mc_bytes.mid(119, 8),
            writeToBytes([](SafeDataStream& s) { s << 4.7e7; }));  // conductivity last
}

TEST(MaterialRecords, RoundTripsAndEncodedSizes) {
  struct Case {
    const char* name;
    std::function<bool()> check;
  };
  const auto round_trip = [](const auto& record) {
    using T = std::decay_t<decltype(record)>;
    const QByteArray bytes = encoded(record);
    QDataStream::Status status = QDataStream::Ok;
    const T back = decoded(bytes, T(), &status);
    return status == QDataStream::Ok && back == record && record.encodedSize() == bytes.size();
  };
  const Case cases[] = {
      {"default EUL settings", [&] { return round_trip(EulFextSettings()); }},
      {"filled EUL settings", [&] { return round_trip(filledEulSettings()); }},
      {"default EUL result", [&] { return round_trip(EulFextResult()); }},
      {"EUL result with level", [&] { return round_trip(filledEulResult(true)); }},
      {"EUL result without level", [&] { return round_trip(filledEulResult(false)); }},
      {"default MC settings", [&] { return round_trip(MaterialCharacterizationSettings()); }},
      {"filled MC settings", [&] { return round_trip(filledMcSettings()); }},
      {"default MC result", [&] { return round_trip(MaterialCharacterizationResult()); }},
      {"MC result, level, no RLGC", [&] { return round_trip(filledMcResult(100, true, false)); }},
      {"MC result, RLGC, no level", [&] { return round_trip(filledMcResult(3, false, true)); }},
      {"MC result, level and RLGC", [&] { return round_trip(filledMcResult(3, true, true)); }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.check()) << c.name;
  EXPECT_EQ(encoded(filledMcResult(100, true, false)).size(), 1658);
  EXPECT_EQ(encoded(EulFextResult()).size(), 93);  // 101 less the absent level
}

TEST(MaterialRecords, AbsentPartsClearWhatTheRecordHeld) {
  // A level-less, RLGC-less result read over a record that held both.
  const MaterialCharacterizationResult back =
      decoded(encoded(MaterialCharacterizationResult()), filledMcResult(2, true, true));
  EXPECT_FALSE(back.roughnessLevel_.has_value());
  EXPECT_FALSE(back.smoothRlgcData_.has_value());
  EXPECT_EQ(back.roughnessLevelOrZero(), 0.0);
  const EulFextResult eul = decoded(encoded(filledEulResult(false)), filledEulResult(true));
  EXPECT_FALSE(eul.roughnessLevel_.has_value());
}

class MaterialRecordStreams : public LogCapture {};

TEST_F(MaterialRecordStreams, OtherVersionsAndBadStreamsChangeNothing) {
  QByteArray bytes = encoded(EulFextSettings());
  bytes.replace(0, 4, int32Bytes(2));
  QDataStream::Status status = QDataStream::Ok;
  EXPECT_EQ(decoded(bytes, filledEulSettings(), &status), filledEulSettings());
  EXPECT_EQ(status, QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      logged("Core::EulFextSettings::unserialize(): Datastream version mismatch: Found version "
             "2, expected >=1, <=1."));

  QByteArray mc = encoded(filledMcResult(2, true, true));
  mc.replace(0, 4, int32Bytes(0));
  EXPECT_EQ(decoded(mc, MaterialCharacterizationResult(), &status),
            MaterialCharacterizationResult());
  EXPECT_EQ(status, QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      logged("Core::MaterialCharacterizationResult::unserialize(): Datastream version "
             "mismatch: Found version 0, expected >=1, <=1."));

  SafeDataStream bad(encoded(filledMcSettings()));
  bad.setStatus(QDataStream::ReadPastEnd);
  MaterialCharacterizationSettings untouched;
  untouched.unserialize(bad);
  EXPECT_EQ(untouched, MaterialCharacterizationSettings());
  EXPECT_TRUE(
      logged("Core::MaterialCharacterizationSettings::unserialize(): Datastream status "
             "is not OK."));
}

TEST_F(MaterialRecordStreams, ACutStreamKeepsTheEnumerations) {
  QDataStream::Status status = QDataStream::Ok;
  const EulFextSettings eul =
      decoded(encoded(filledEulSettings()).left(197), EulFextSettings(), &status);
  EXPECT_NE(status, QDataStream::Ok);
  EXPECT_EQ(eul.thruCalcSource_, CalculationSource::Dut);
  EXPECT_EQ(eul.eulCalcSource_, CalculationSource::Dut);
  EXPECT_EQ(eul.thruPortOrder_, Core::PortNetwork::PortOrderOddEven);
  EXPECT_EQ(eul.eulPortOrder_, Core::PortNetwork::PortOrderOddEven);
  EXPECT_FALSE(eul.thruIsDifferential_);  // read in place before the cut
  EXPECT_EQ(eul.thruDutLength_.unit, LengthMm);

  const MaterialCharacterizationSettings mc =
      decoded(encoded(filledMcSettings()).left(120), MaterialCharacterizationSettings(), &status);
  EXPECT_NE(status, QDataStream::Ok);
  EXPECT_EQ(mc.algorithm_, Core::MaterialCharacterizationAlgorithm::Standard);
  EXPECT_EQ(mc.mode_, MaterialCharacterizationMode::Dual);
  EXPECT_EQ(mc.calcSource_, CalculationSource::Dut);
  EXPECT_EQ(mc.portOrder_, Core::PortNetwork::PortOrderOddEven);
  EXPECT_TRUE(mc.fixtureAutocorrection_);
  EXPECT_EQ(mc.traceShortWidth_.value, 7.5);
}

TEST_F(MaterialRecordStreams, ImpossibleCountsAreRefusedBeforeAllocating) {
  // A Dk vector count far beyond the bytes left.
  QByteArray bytes =
      int32Bytes(1) + writeToBytes([](SafeDataStream& s) { *s.stream_ << (qint64(1) << 40); });
  QDataStream::Status status = QDataStream::Ok;
  decoded(bytes, MaterialCharacterizationResult(), &status);
  EXPECT_EQ(status, QDataStream::ReadCorruptData);
  QByteArray eul =
      int32Bytes(1) + writeToBytes([](SafeDataStream& s) { *s.stream_ << (qint64(1) << 40); });
  decoded(eul, EulFextResult(), &status);
  EXPECT_EQ(status, QDataStream::ReadCorruptData);
}

TEST(MaterialMetaTypes, RegisterOnceAndTravelAsVariants) {
  EXPECT_TRUE(registerMaterialCharacterizationMetaTypes());
  EXPECT_FALSE(registerMaterialCharacterizationMetaTypes());
  const auto travels = [](const auto& record, const char* short_name) {
    using T = std::decay_t<decltype(record)>;
    EXPECT_EQ(QMetaType::type(short_name), qMetaTypeId<T>()) << short_name;
    QByteArray bytes;
    {
      QDataStream out(&bytes, QIODevice::WriteOnly);
      out << QVariant::fromValue(record);
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    EXPECT_EQ(in.status(), QDataStream::Ok) << short_name;
    EXPECT_TRUE(back.value<T>() == record) << short_name;
  };
  travels(filledMcSettings(), "MaterialCharacterizationSettings");
  travels(filledMcResult(4, true, true), "MaterialCharacterizationResult");
  travels(filledEulSettings(), "EulFextSettings");
  travels(filledEulResult(true), "EulFextResult");
}

}  // namespace
