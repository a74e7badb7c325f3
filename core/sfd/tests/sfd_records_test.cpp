// The fixture records: binary sizes and round trips, refused and cut streams,
// the variant registration, the mixed-mode block names and the type names.
#include "core/sfd/fixture_characterization_records.h"
#include "core/sfd/sfd_meta_types.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"
#include "testing/stream_test_support.h"
#include "testing/synthetic_networks.h"

#include <QDataStream>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace Core;

// The tests compare records by these bytes, so equality here means equal streamed content, not
// equal members.
QByteArray encoded(const DataStreamEncodable& record) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  record.encode(stream);
  return bytes;
}

PortNetworkPtr network(int ports, const QString& name) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::numberedMatrix(ports, 3), true);
  pn->setName(name);
  return pn;
}

// The µ lies outside ASCII: one byte in Latin-1, two in UTF-8. A size worked out in one encoding
// for a name written in another would differ from the bytes written.
SmartFixture filledFixture() {
  SmartFixture fixture;
  fixture.fixture_type_ = SmartFixture1xOpen;
  fixture.name_ = QStringLiteral("Vorrichtung µ links");
  fixture.tdr_method_ = false;
  fixture.block_ = network(2, QStringLiteral("left.s2p"));
  fixture.source_2x_block_ = network(2, QStringLiteral("2x.s2p"));
  fixture.extracted_ = true;
  return fixture;
}

// A filled and a default fixture stand side by side, so list elements of different length follow
// each other in the stream. Port 3 has fixture index -1, which points at neither of the two
// fixtures.
SmartFixtureDeembeddingSettings filledSettings() {
  SmartFixtureDeembeddingSettings settings;
  settings.sequential_port_order_ = true;
  settings.fixtures_ = {filledFixture(), SmartFixture()};
  settings.port_infos_ = {{0, 0, false}, {1, 1, true}, {3, -1, false}};
  settings.auto_correction_ = true;
  settings.error_bound_.enabled_ = true;
  settings.error_bound_.error_source_fixtures_ = {0, 1};
  settings.error_bound_.error_components_ = {{0, 0}, {1, 0}, {3, 2}};
  settings.error_bound_.tier2_reflection_error_ = -1.0;
  settings.error_bound_.frequency_drift_mhz_ = 2.5;
  return settings;
}

// The profiles under keys 1 and 2 differ in length, and key 2 has an empty first fixture profile,
// so a count that is mixed up or skipped would shift what is read after it.
FixtureCharacterizationResult filledResult() {
  FixtureCharacterizationResult result;
  result.time_axis_ = {0.0, 1e-12, 2e-12};
  result.frequencies_ = {1e9, 2e9, 3e9};
  result.setInputTdrProfile(1, {50.0, 51.0});
  result.setInputTdrProfile(2, {25.0});
  result.setFixtureTdrProfiles(1, {{50.0, 0.0}}, {{49.0, 0.0}, {48.0, 0.0}});
  result.setFixtureTdrProfiles(2, {}, {{24.0, 0.0}});
  result.setQualityMetrics(2, {0.1, 0.2, 0.3}, {0.4});
  result.left_fixture_ = orim_test::numberedMatrix(2, 3);
  result.right_fixture_ = orim_test::numberedMatrix(2, 3);
  return result;
}

class SfdRecordsTest : public ::testing::Test {
 protected:
  // gtest calls this once, before the suite's first test. The first result has to be kept here,
  // because a later registerSfdMetaTypes() call returns false and a test could no longer tell
  // whether the first one succeeded.
  static void SetUpTestSuite() {
    registerCoreMetaTypes();
    first_registration_ = registerSfdMetaTypes();
  }
  static bool first_registration_;
  bool logged(const std::string& text) const { return log_.contains(text); }
  orim_test::LogCapture log_;
};

bool SfdRecordsTest::first_registration_ = false;

TEST_F(SfdRecordsTest, SizesEqualTheBytesWrittenAndRecordsReadBackEqual) {
  struct Case {
    const char* name;
    // The table's lambdas return std::cref because returning the record itself would deduce a
    // value type, and the reference handed out by this std::function would then refer to a
    // destroyed copy.
    std::function<const DataStreamEncodable&()> record;
    std::function<DataStreamEncodable*()> fresh;
    qint64 size;  // -1: only compared with the bytes written
  };
  // These are static so that the captureless lambdas below can name them.
  static const SmartFixture default_fixture;
  static const SmartTotalStructurePortInfo default_info;
  static const SmartFixtureErrorBound default_bound;
  static const SmartFixtureDeembeddingSettings default_settings;
  static const FixtureCharacterizationSettings default_characterization;
  static const SmartFixture fixture = filledFixture();
  static const SmartFixtureDeembeddingSettings settings = filledSettings();
  static const FixtureCharacterizationResult result = filledResult();
  // The pinned sizes add up by nesting: the 85 bytes of default settings are the 63 of a default
  // error bound plus 22, which fits a 4-byte version, two flags and two empty lists with an 8-byte
  // count each.
  const Case cases[] = {
      {"default fixture", [] { return std::cref(default_fixture); },
       [] { return new SmartFixture; }, 21},
      {"default port info", [] { return std::cref(default_info); },
       [] { return new SmartTotalStructurePortInfo; }, 13},
      {"default error bound", [] { return std::cref(default_bound); },
       [] { return new SmartFixtureErrorBound; }, 63},
      {"default settings", [] { return std::cref(default_settings); },
       [] { return new SmartFixtureDeembeddingSettings; }, 85},
      {"default characterisation settings", [] { return std::cref(default_characterization); },
       [] { return new FixtureCharacterizationSettings; }, 86},
      {"fixture with two networks and a non-ASCII name", [] { return std::cref(fixture); },
       [] { return new SmartFixture; }, -1},
      {"filled settings", [] { return std::cref(settings); },
       [] { return new SmartFixtureDeembeddingSettings; }, -1},
      {"result with profiles under keys 1 and 2", [] { return std::cref(result); },
       [] { return new FixtureCharacterizationResult; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = encoded(c.record());
    EXPECT_EQ(c.record().encodedSize(), bytes.size());
    // Comparing encodedSize() with encode() misses a change made to both alike. The fixed number
    // catches it, since such a change also alters the stored format.
    if (c.size >= 0) {
      EXPECT_EQ(bytes.size(), c.size);
    }
    std::unique_ptr<DataStreamEncodable> read(c.fresh());
    SafeDataStream in(bytes);
    read->unserialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    // Encoding again covers the streamed fields only. A member that is never streamed, such as
    // estimate_impedance_, can differ here without a failure.
    EXPECT_EQ(encoded(*read), bytes);
  }
  FixtureCharacterizationResult read;
  SafeDataStream in(encoded(result));
  read.unserialize(in);
  EXPECT_EQ(read, result);
  EXPECT_TRUE(read.getInputTdrProfile().empty());  // keys 1 and 2 only

  // The input profiles follow version and time axis (4 + 8 + 3 * 8): count 2, then key 2.
  const QByteArray bytes = encoded(result);
  SafeDataStream keys(bytes.mid(36));
  qint64 count = 0;
  qint32 first_key = 0;
  keys >> count >> first_key;
  EXPECT_EQ(count, 2);
  // Key 2 is written ahead of key 1 although it was set second. The order is part of the stored
  // bytes, so a change to it can fail here while the round trip above still passes.
  EXPECT_EQ(first_key, 2);
}

TEST_F(SfdRecordsTest, RefusedAndCutStreamsLeaveTheRecordsAsTheyWere) {
  // Version 2, then a whole port info behind it.
  QByteArray bytes = writeToBytes([](SafeDataStream& s) { *s.stream_ << qint32(2); });
  // This port info is valid in itself, with 4 and 1 where info below holds 7 and 2. If the second
  // read ignored the failed status left by the first, those values would arrive in info.
  bytes += encoded(SmartTotalStructurePortInfo(4, 1, true));
  SafeDataStream in(bytes);
  SmartFixture fixture = filledFixture();
  SmartTotalStructurePortInfo info(7, 2, false);
  fixture.unserialize(in);
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_TRUE(
      logged("Core::SmartFixture::unserialize(): Datastream version mismatch: Found "
             "version 2, expected >=1, <=1."));
  EXPECT_EQ(encoded(fixture), encoded(filledFixture()));
  info.unserialize(in);
  EXPECT_TRUE(
      logged("Core::SmartTotalStructurePortInfo::unserialize(): Datastream status is "
             "not OK."));
  EXPECT_EQ(info.port_, 7);
  EXPECT_EQ(info.fixture_index_, 2);

  // A fixture cut inside its block keeps its type.
  const QByteArray whole = encoded(filledFixture());
  SmartFixture cut;
  // The stream carries SmartFixture1xOpen. Starting from another type makes it visible if
  // unserialize() assigns the type before the rest of the fixture has been read.
  cut.fixture_type_ = SmartFixturePaired1xShort;
  SafeDataStream cut_in(whole.left(whole.size() / 2));
  cut.unserialize(cut_in);
  EXPECT_FALSE(cut_in.ok());
  EXPECT_EQ(cut.fixture_type_, SmartFixturePaired1xShort);

  // Characterisation settings cut inside the port mapping keep both options, take the rest.
  FixtureCharacterizationSettings written;
  written.response_source_ = 5;
  written.reserved_option_ = 9;
  written.ideal_line_ = false;
  const QByteArray settings_bytes = encoded(written);
  FixtureCharacterizationSettings target;
  target.estimate_impedance_ = true;
  SafeDataStream settings_in(settings_bytes.left(settings_bytes.size() - 6));
  target.unserialize(settings_in);
  EXPECT_FALSE(settings_in.ok());
  // The stream holds 5 and 9, the target its defaults 0 and 1, so unserialize() may hand over
  // these options only after the port mapping has been read. ideal_line_ is not held back in this
  // way and has the streamed false even though the read fails.
  EXPECT_EQ(target.response_source_, 0);
  EXPECT_EQ(target.reserved_option_, 1);
  EXPECT_FALSE(target.ideal_line_);
  EXPECT_TRUE(target.estimate_impedance_);  // never streamed
}

TEST_F(SfdRecordsTest, ImpossibleCountsAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    quint64 count;
  };
  // 2^31 is one more than a 32-bit signed int can hold, so it must not be narrowed to a container
  // size. 1000 would fit, but no byte follows the count, so it has to fail on the remaining length
  // instead.
  const Case cases[] = {{"2^31", quint64(1) << 31}, {"more than the bytes left", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A result: version, empty time axis, then the map count.
    const QByteArray result_bytes = writeToBytes([&c](SafeDataStream& s) {
      *s.stream_ << qint32(1) << qint64(0) << static_cast<qint64>(c.count);
    });
    // Starts with two input profiles, so the empty map checked below shows that a refused count
    // clears the old entries instead of keeping them.
    FixtureCharacterizationResult result = filledResult();
    SafeDataStream result_in(result_bytes);
    EXPECT_NO_THROW(result.unserialize(result_in));
    EXPECT_EQ(result_in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(result.input_tdr_profiles_.empty());

    // Settings: version, port order, then the fixture count.
    const QByteArray settings_bytes = writeToBytes([&c](SafeDataStream& s) {
      *s.stream_ << qint32(1) << false << static_cast<qint64>(c.count);
    });
    SmartFixtureDeembeddingSettings settings;
    SafeDataStream settings_in(settings_bytes);
    EXPECT_NO_THROW(settings.unserialize(settings_in));
    EXPECT_EQ(settings_in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(settings.fixtures_.isEmpty());
  }
}

TEST_F(SfdRecordsTest, SettingsTravelInVariants) {
  // Nothing else in this program registers them: the suite's call was the first.
  EXPECT_TRUE(first_registration_);
  EXPECT_FALSE(registerSfdMetaTypes());
  // A variant of a custom type is streamed with its type name, so both spellings have to lead to
  // the same type id.
  EXPECT_EQ(QMetaType::type("SmartFixtureDeembeddingSettings"),
            QMetaType::type("Core::SmartFixtureDeembeddingSettings"));
  const SmartFixtureDeembeddingSettings settings = filledSettings();
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QVariant::fromValue(settings);
  }
  QVariant variant;
  QDataStream in(bytes);
  in >> variant;
  ASSERT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(encoded(SmartFixtureDeembeddingSettings(variant)), encoded(settings));

  // A variant that holds another type gives default settings, byte for byte, instead of failing.
  const SmartFixtureDeembeddingSettings from_text(QVariant(QStringLiteral("settings")));
  EXPECT_EQ(encoded(from_text), encoded(SmartFixtureDeembeddingSettings()));
}

TEST(SfdNames, DifferentialBlocksAndTypeNames) {
  struct Case {
    const char* name;
    int ports;
    QString network_name;
    QString expected;  // empty: no block
    bool mixed_mode;
  };
  // Only the last suffix is cut and the folder goes: "a/b/fix.rev.s4p" becomes "fix.rev" and then
  // "fix.rev_diff". An odd port count still gives a renamed block, but its port definition is not
  // hybrid.
  const Case cases[] = {
      {"Touchstone suffix", 4, "Total.S4P", "Total_diff", true},
      {"no suffix", 4, "Total", "Total_diff", true},
      {"folder and two dots", 4, "a/b/fix.rev.s4p", "fix.rev_diff", true},
      {"2-port", 2, "thru.s2p", "", false},
      {"odd port count", 5, "odd", "odd_diff", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortNetworkPtr source = network(c.ports, c.network_name);
    const PortNetworkPtr block = makeDifferentialBlock(source);
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(block.isNull());
      continue;
    }
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(block->getName(), c.expected);
    EXPECT_EQ(block->getMatrix().getPortDefinitionType() == PortDefinitionHybrid, c.mixed_mode);
    // The source is passed as a pointer, so a block built by editing it in place would rename and
    // convert the caller's network as well.
    EXPECT_EQ(source->getName(), c.network_name);
    EXPECT_EQ(source->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  }
  EXPECT_TRUE(makeDifferentialBlock(PortNetworkPtr()).isNull());

  EXPECT_TRUE(getSmartFixtureTypeName(6).isEmpty());
  EXPECT_TRUE(getSmartFixtureTypeName(-1).isEmpty());
  QStringList names;
  for (qint32 type : getAllSmartFixtureTypes()) names << getSmartFixtureTypeName(type);
  EXPECT_EQ(names, QStringList({"2x Thru", "1x Short", "1x Open", "1x Short_Open",
                                "Paired 1x Short", "Paired 1x Open"}));
}

}  // namespace
