// The TDR/TDT records: binary forms, the effective transmission channels and
// the curves derived from a result.
#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <QByteArray>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Gives a record's binary form as a byte array. The inner block ends the stream's life before the
// array is returned, so nothing is still attached to it when the caller measures or cuts the
// bytes.
template <class R>
QByteArray encoded(const R& record) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    record.encode(stream);
  }
  return bytes;
}

// Reads into a default-constructed record, so a field the reader doesn't set keeps its default.
// The record comes back even when reading failed; a caller that expects trouble must pass status
// and check it.
template <class R>
R decoded(const QByteArray& bytes, QDataStream::Status* status = nullptr) {
  R record;
  SafeDataStream stream(bytes);
  record.unserialize(stream);
  if (status != nullptr)
    *status = stream.status();
  return record;
}

// Pins the stored layout: 214 bytes for a default record, with encodedSize() agreeing with what
// encode() really writes. A field added or widened breaks this, a reminder that stored records
// change with it.
TEST(TdrTdtSettings, DefaultsTake214BytesAndReadBackEqual) {
  const Core::TdrTdtSettings defaults;
  const QByteArray bytes = encoded(defaults);
  EXPECT_EQ(bytes.size(), 214);
  EXPECT_EQ(defaults.encodedSize(), 214);
  QDataStream::Status status;
  EXPECT_TRUE(decoded<Core::TdrTdtSettings>(bytes, &status) == defaults);
  EXPECT_EQ(status, QDataStream::Ok);

  Core::TdrTdtSettings changed;
  // Channel 3 is left out on purpose: the map need not hold all four channels. The map and the
  // channel list vary in length, so encodedSize() has to follow the contents, and the list order
  // 4, 2 has to survive.
  changed.channel_ports_ = {{1, 3}, {2, 1}, {4, 2}};
  changed.simulation_type_ = 1;
  changed.port_order_ = 0;
  changed.source2_delay_ = {12.5, TimePs};
  changed.tdt_enabled_channels_ = {4, 2};
  changed.amplitude_ = {250.0, 1};
  changed.fitting_options_.num_poles_ = 40;
  changed.ideal_tx_line_length_ = {0.5, TimeNs};
  const QByteArray changed_bytes = encoded(changed);
  EXPECT_EQ(changed_bytes.size(), changed.encodedSize());
  EXPECT_TRUE(decoded<Core::TdrTdtSettings>(changed_bytes) == changed);
  // The channel map travels from the highest channel down: 4 first.
  EXPECT_EQ(changed_bytes.mid(12, 8), QByteArray::fromHex("0000000400000002"));
}

TEST(TdrTdtSettings, AnotherVersionIsRefusedAsCorrupt) {
  QByteArray bytes = encoded(Core::TdrTdtSettings());
  // The version is a big-endian 32-bit integer at the head of the stream, so byte 3 is its lowest
  // byte and this turns version 1 into version 2.
  bytes[3] = 2;
  orim_test::LogCapture log;
  Core::TdrTdtSettings target;
  target.simulation_type_ = 1;
  QDataStream::Status status;
  target = decoded<Core::TdrTdtSettings>(bytes, &status);
  EXPECT_EQ(status, QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      log.contains("Core::TdrTdtSettings::unserialize(): Datastream version mismatch: "
                   "Found version 2, expected >=1, <=1."))
      << log.text();
}

// A channel counts as a receiver when it is enabled, has a nonzero port and is not driven as a
// source. Differential mode (type 1) needs both receivers: with channel 4 unattached the list is
// empty, not just {2}.
TEST(TdrTdtSettings, TransmissionChannelsLeaveOutSourcesAndUnattachedChannels) {
  struct Case {
    const char* name;
    QMap<qint32, qint32> ports;
    qint32 type;
    QVector<qint32> expected;
  };
  const Case cases[] = {
      {"defaults", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0, {}},
      {"single-ended, 1 and 2 attached", {{1, 1}, {2, 2}, {3, 0}, {4, 0}}, 0, {2}},
      {"differential, 2 and 4 attached", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 1, {2, 4}},
      {"differential, only 2 attached", {{1, 1}, {2, 2}, {3, 3}, {4, 0}}, 1, {}},
  };
  for (const Case& c : cases) {
    Core::TdrTdtSettings settings;
    settings.setChannelPorts(c.ports);
    settings.simulation_type_ = c.type;
    EXPECT_EQ(settings.getTdtChannels(), c.expected) << c.name;
  }
  Core::TdrTdtSettings reordered;
  reordered.setChannelPorts({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  // The result keeps the order of the enabled list, not channel order. Channel 1 drops out as a
  // source, and 3 because it is not enabled.
  reordered.tdt_enabled_channels_ = {4, 2, 1};
  EXPECT_EQ(reordered.getTdtChannels(), (QVector<qint32>{4, 2}));
}

// The unequal amplitudes 1 and -0.5 and the mostly different samples make a swapped series, source
// or sign show up in the derived curves.
Core::TdrTdtResult sampleResult() {
  Core::TdrTdtResult r;
  r.time_ = {0.0, 2e-12, 4e-12};
  r.tdr11_ = {0.1, 0.5, 0.6};
  r.tdr12_ = {0.0, 0.1, 0.2};
  r.tdr21_ = {0.05, 0.1, 0.3};
  r.tdr22_ = {0.2, 0.4, 0.5};
  r.source1_waveform_ = {0.0, 1.0};
  r.tdt_ = {{1, {0.1, 0.2, 0.3}}, {2, {0.0, 0.1, 0.1}}, {3, {0.3, 0.3, 0.3}}, {4, {0.2, 0.1, 0}}};
  r.amplitudes_ = {1.0, -0.5};
  return r;
}

TEST(TdrTdtResult, RoundTripsWithItsReportedSize) {
  Core::TdrTdtResult result = sampleResult();
  result.reference_impedance_ = 75.0;
  const QByteArray bytes = encoded(result);
  EXPECT_EQ(bytes.size(), result.encodedSize());
  EXPECT_EQ(Core::TdrTdtResult().encodedSize(), 84);
  QDataStream::Status status;
  const Core::TdrTdtResult back = decoded<Core::TdrTdtResult>(bytes, &status);
  EXPECT_TRUE(back == result);
  EXPECT_EQ(back.reference_impedance_, 75.0);
  EXPECT_EQ(status, QDataStream::Ok);

  // A version 1 stream carries no reference: its matrices were at 50 ohm.
  QByteArray old_bytes = bytes.left(bytes.size() - 8);
  // Dropping the last 8 bytes removes the reference impedance, a double at the end of the record;
  // the version byte must go down with it, or the reader would still look for that value.
  old_bytes[3] = 1;
  const Core::TdrTdtResult old = decoded<Core::TdrTdtResult>(old_bytes, &status);
  EXPECT_EQ(status, QDataStream::Ok);
  EXPECT_EQ(old.reference_impedance_, 50.0);
  EXPECT_EQ(old.amplitudes_, result.amplitudes_);
  // tdr21_ travels before tdr12_: the first value after time_ and tdr11_.
  const QByteArray tdr21 = bytes.mid(4 + 32 + 32 + 8, 8);
  // The offset skips the 4-byte version, then time_ and tdr11_ at 32 bytes each (an 8-byte prefix
  // and three doubles), then the 8-byte prefix of tdr21_ itself.
  double first = 0.0;
  QDataStream(tdr21) >> first;
  EXPECT_EQ(first, 0.05);
}

TEST(TdrTdtResult, DerivedCurvesApplyTheSourceAmplitudes) {
  const Core::TdrTdtResult r = sampleResult();
  // Source 1: A1 tdr11 + A2 tdr12; source 2: A2 tdr22 + A1 tdr21.
  EXPECT_EQ(r.getTdrSeData(1), (QVector<double>{0.1, 0.5 - 0.05, 0.6 - 0.1}));
  EXPECT_EQ(r.getTdrSeData(2), (QVector<double>{-0.1 + 0.05, -0.2 + 0.1, -0.25 + 0.3}));
  // Differential is source 1's curve minus source 2's: 0.45 - (-0.1) = 0.55 at sample 1.
  EXPECT_NEAR(r.getTdrDiffData()[1], 0.5 - 0.05 - (0.1 - 0.2), 1e-15);
  // Common mode is half the sum with the second amplitude's sign turned, here +0.5 in place of
  // -0.5: 0.5 x (0.6 + 0.1 + 0.25 + 0.3) = 0.625.
  EXPECT_NEAR(r.getTdrCommData()[2], 0.5 * (0.6 + 0.1 + 0.25 + 0.3), 1e-15);
  // Transmissions 1 and 4 scale with the first amplitude, 2 and 3 with the second. Sample 0 is
  // (0.1 - 0.5 x 0) - (0.2 - 0.5 x 0.3) = 0.05.
  EXPECT_NEAR(r.getTdtDiffData()[0], 0.1 - 0.0 - (0.2 - 0.15), 1e-15);
  EXPECT_NEAR(r.getTdtCommData()[1], 0.5 * (0.1 + 0.15 + 0.2 + 0.05), 1e-15);
  EXPECT_NEAR(r.getTime(TimeNs)[1], 0.002, 1e-18);
  EXPECT_EQ(r.getTime(TimeS), r.time_);
  // Reflection of 0.5 at unit amplitude is 0; 50 ohm matched.
  EXPECT_NEAR(r.getTdrSeReflection(1)[1], -0.1, 1e-15);
  // The voltage 0.1 on a unit step is a reflection of 2 x 0.1 - 1 = -0.8, which gives about 5.6
  // ohm at the default 50 ohm reference.
  EXPECT_NEAR(r.getTdrSeImpedance(1, false)[0], 50.0 * (1 - 0.8) / (1 + 0.8), 1e-12);
}

// A source number other than 1 or 2 yields an empty curve and a logged condition, not an
// exception, so callers must be ready for empty vectors.
TEST(TdrTdtResult, MissingSeriesAndBadSourcesGiveEmptyCurves) {
  Core::TdrTdtResult single;
  single.tdr11_ = {0.5, 0.5};
  single.tdt_ = {{2, {0.1, 0.2}}};
  single.amplitudes_ = {1.0, -1.0};
  orim_test::LogCapture log;
  EXPECT_TRUE(single.getTdrSeData(3).isEmpty());
  EXPECT_TRUE(log.contains("source_no == 1 || source_no == 2")) << log.text();
  EXPECT_TRUE(single.getTdrSeImpedance(0, false).isEmpty());
  EXPECT_TRUE(single.getTdrSeReflection(3).isEmpty());
  // Without tdr12_ the single-ended curve is still formed from tdr11_ alone, while the
  // differential and common curves below stay empty.
  EXPECT_EQ(single.getTdrSeData(1), (QVector<double>{0.5, 0.5}));
  EXPECT_TRUE(single.getTdrDiffData().isEmpty());
  EXPECT_TRUE(single.getTdrCommImpedance().isEmpty());
  EXPECT_TRUE(single.getTdtDiffData().isEmpty());
  EXPECT_TRUE(single.hasTdtData(2));
  EXPECT_FALSE(single.hasTdtData(3));

  // Four series of different lengths combine over the shortest.
  Core::TdrTdtResult uneven = sampleResult();
  uneven.tdr12_.resize(2);
  uneven.tdt_[3].resize(1);
  EXPECT_EQ(uneven.getTdrDiffData().size(), 2);
  EXPECT_EQ(uneven.getTdtCommData().size(), 1);
}

TEST(TdrTdtResult, ProfilesAreFormedAgainstTheStoredReference) {
  // A step of 0.55 at unit amplitude is a reflection of 0.1, 11/9 of the
  // reference; the differential pair reads twice that, its common mode half.
  struct Case {
    double reference;
  };
  for (const Case c : {Case{25.0}, Case{50.0}, Case{75.0}, Case{100.0}}) {
    Core::TdrTdtResult r;
    r.tdr11_ = {0.55};
    r.tdr12_ = {0.0};
    r.tdr21_ = {0.0};
    r.tdr22_ = {0.55};
    r.amplitudes_ = {1.0, -1.0};
    r.reference_impedance_ = c.reference;
    const double factor = 1.1 / 0.9;
    EXPECT_NEAR(r.getTdrSeImpedance(1, false)[0], factor * c.reference, 1e-12) << c.reference;
    // Differential: 0.55 + 0.55 on a step of 2; common: 0.5 x (0.55 + 0.55) on a step of 1.
    EXPECT_NEAR(r.getTdrDiffImpedance()[0], 2.0 * factor * c.reference, 1e-12) << c.reference;
    // The amplitudes are 1 and -1, so a plain sum of the two voltages would cancel to 0. Turning
    // the second sign first gives 0.55, again a reflection of 0.1; at 25 ohm the pair reads about
    // 61.1 ohm differential and 15.3 ohm common.
    EXPECT_NEAR(r.getTdrCommImpedance()[0], 0.5 * factor * c.reference, 1e-12) << c.reference;
  }
}

TEST(TdrTdtResult, ZeroAmplitudeAndTheImpedanceStop) {
  // The reflection divides by the amplitude, so a zero amplitude is a case of its own: it reads as
  // no reflection, hence the reference impedance, whatever tdr11_ holds.
  Core::TdrTdtResult zero;
  zero.tdr11_ = {0.2, 0.7};
  zero.amplitudes_ = {0.0, 0.0};
  EXPECT_EQ(zero.getTdrSeReflection(1), (QVector<double>{0.0, 0.0}));
  EXPECT_EQ(zero.getTdrSeImpedance(1, false), (QVector<double>{50.0, 50.0}));

  // Differential voltage v11 at amplitudes 1, 1: Z = 100 (1+e)/(1-e) with
  // e = v - 1, so 100, 150, 233 and 400 ohm: the profile ends before sample 3.
  Core::TdrTdtResult open;
  open.tdr11_ = {1.0, 1.2, 1.4, 1.6};
  // The zero series are needed: the differential curve is empty unless all four are present.
  open.tdr12_ = {0, 0, 0, 0};
  open.tdr21_ = {0, 0, 0, 0};
  open.tdr22_ = {0, 0, 0, 0};
  open.amplitudes_ = {1.0, -1.0};
  const QVector<double> z = open.getTdrDiffImpedance();
  // The cut-off lies above 233 ohm and no higher than 400. An impedance profile can thus be
  // shorter than the time axis, and code that pairs the two must go by the shorter one.
  ASSERT_EQ(z.size(), 3);
  EXPECT_NEAR(z[0], 100.0, 1e-12);
  EXPECT_NEAR(z[1], 150.0, 1e-9);
  EXPECT_NEAR(z[2], 100.0 * 1.4 / 0.6, 1e-9);
}

// The first call's result is ignored because an earlier caller in the same process may have
// registered the types already; only the second call is certain to return false.
TEST(TdrTdtMetaTypes, RegisterOnceAndStreamInsideVariants) {
  Core::registerTdrTdtMetaTypes();
  EXPECT_FALSE(Core::registerTdrTdtMetaTypes());
  const int id = QMetaType::type("TdrTdtSettings");
  ASSERT_NE(id, QMetaType::UnknownType);
  EXPECT_EQ(id, QMetaType::type("Core::TdrTdtSettings"));
  EXPECT_NE(QMetaType::type("TdrTdtResult"), QMetaType::UnknownType);

  Core::TdrTdtSettings settings;
  settings.period_ = {20.0, TimeNs};
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A variant holding a custom type is streamed with its type name and read back by looking that
    // name up, so this works only after the registration above.
    out << QVariant::fromValue(settings);
  }
  QVariant back;
  QDataStream in(bytes);
  in >> back;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  EXPECT_TRUE(back.value<Core::TdrTdtSettings>() == settings);
}

}  // namespace
