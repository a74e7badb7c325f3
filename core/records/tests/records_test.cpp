/*
 * Checks how the core records are written to and read from binary streams, and how wrapped
 * exceptions report their causes. Most record tests encode a value, compare the byte count with
 * the expected size and decode it again, then overwrite the leading four version bytes and expect
 * ReadCorruptData. A single record keeps its fields when it is refused, while a list or a byte
 * string comes back empty. The meta type test does the same round trip through QVariant, which
 * works by registered type name and so needs registerCoreMetaTypes() first.
 */
#include "core/records/causality_info.h"
#include "core/records/data_stream_encodable.h"
#include "core/records/fitting_records.h"
#include "core/records/frequency_sweeper.h"
#include "core/records/parameter_matrix_stream.h"
#include "core/records/passivity_info.h"
#include "core/records/pdn_noise.h"
#include "core/records/wrapper_message_error.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/byte_string.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "testing/stream_test_support.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

using Core::CausalityInfo;

CausalityInfo filledCausalityInfo() {
  // The arrays have different lengths on purpose, so that each must carry its own count; swapping
  // two of the fields would also show up in the comparison.
  CausalityInfo info;
  info.time_ = {0.0, 1e-12, 2e-12};
  info.freq_ = {1e9, 2e9};
  info.re_ = {0.5, 0.25};
  info.im_ = {-0.5, 0.125};
  info.causal_re_ = {0.49, 0.24};
  info.causal_im_ = {-0.51, 0.126};
  info.time_response_ = {1.0, 2.0, 3.0};
  info.causal_time_response_ = {1.5};
  info.causal_ = true;
  info.reference_time_ = 0.0;
  info.non_causality_ = 3e-7;
  return info;
}

class RecordStreams : public LogCapture {};

TEST_F(RecordStreams, CausalityInfoRoundTripsWithExactSize) {
  // The default record covers empty arrays, the filled one covers arrays with content.
  for (const CausalityInfo& info : {CausalityInfo(), filledCausalityInfo()}) {
    const QByteArray bytes = writeToBytes([&](SafeDataStream& s) { info.encode(s); });
    EXPECT_EQ(bytes.size(), info.encodedSize());
    EXPECT_EQ(bytes.left(4), int32Bytes(5));
    CausalityInfo read;
    SafeDataStream in(bytes);
    read.unserialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(read, info);
  }
  // 85 bytes are the 4-byte version, eight empty arrays with 8 bytes each, one byte for the flag
  // and two 8-byte doubles.
  EXPECT_EQ(CausalityInfo().encodedSize(), 85);
}

TEST_F(RecordStreams, CausalityInfoWithNanIsUnequalEvenToItself) {
  CausalityInfo info;
  info.reference_time_ = std::numeric_limits<double>::quiet_NaN();
  // NaN never equals NaN, so the comparison must not take a shortcut for identical objects. It
  // follows that a round trip of a record with NaN cannot be checked with ==.
  EXPECT_FALSE(info == info);
  EXPECT_FALSE(info == CausalityInfo());
}

TEST_F(RecordStreams, CausalityInfoRefusesOtherVersionsAndKeepsFields) {
  const CausalityInfo original = filledCausalityInfo();
  // A negative version is printed as the unsigned number it is on the wire.
  for (const qint32 version : {4, 6, -1}) {
    // The bytes hold a default record while the target holds a filled one, so even a partial read
    // would change the target.
    QByteArray bytes = writeToBytes([](SafeDataStream& s) { CausalityInfo().encode(s); });
    bytes.replace(0, 4, int32Bytes(version));
    CausalityInfo read = original;
    SafeDataStream in(bytes);
    read.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_EQ(read, original);
    EXPECT_TRUE(
        logged("Core::CausalityInfo::unserialize(): Datastream version mismatch: Found "
               "version " +
               std::to_string(quint32(version)) + ", expected >=5, <=5."));
  }
}

TEST_F(RecordStreams, ReaderOnBadStreamLogsAndReadsNothing) {
  SafeDataStream in{QByteArray()};
  // The status is set before the reader starts, so the log shows the status message and not a
  // version mismatch: the status is tested first.
  in.setStatus(QDataStream::ReadPastEnd);
  CausalityInfo read = filledCausalityInfo();
  read.unserialize(in);
  EXPECT_EQ(read, filledCausalityInfo());
  EXPECT_TRUE(logged("Core::CausalityInfo::unserialize(): Datastream status is not OK."));
}

TEST_F(RecordStreams, CausalityListRoundTripsAndRefusesImpossibleCounts) {
  const QVector<CausalityInfo> infos = {filledCausalityInfo(), CausalityInfo()};
  const QByteArray bytes = writeToBytes([&](SafeDataStream& s) { s << infos; });
  EXPECT_EQ(bytes.size(), Core::encodedSizeOfCausalityInfoList(infos));
  {
    QVector<CausalityInfo> read;
    SafeDataStream in(bytes);
    in >> read;
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(read, infos);
  }
  // 2^31 records, and a count far beyond the bytes that follow it: both are
  // refused before anything is allocated.
  for (const qint64 count : {qint64(1) << 31, qint64(1000)}) {
    // The count goes to the underlying stream directly, to put down a number that does not match
    // the records behind it. For 1000 the claim would need at least 1000 * 85 bytes, but only one
    // record of 85 bytes follows.
    const QByteArray claim = writeToBytes([&](SafeDataStream& s) {
      *s.stream_ << count;
      CausalityInfo().encode(s);
    });
    // The target starts with two entries, so the empty result below proves that a refused count
    // clears the list.
    QVector<CausalityInfo> read = infos;
    SafeDataStream in(claim);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(read.isEmpty());
  }
}

TEST_F(RecordStreams, PassivityInfoRoundTripsAndChecksVersion) {
  Core::PassivityInfo info;
  info.sigma_max_ = {0.9, 1.01, 0.98};
  info.violation_starts_ = {2e9};
  info.violation_ends_ = {2.5e9};
  info.passive_ = false;
  const QByteArray bytes = writeToBytes([&](SafeDataStream& s) { s << info; });
  EXPECT_EQ(bytes.size(), info.encodedSize());
  Core::PassivityInfo read;
  {
    SafeDataStream in(bytes);
    in >> read;
    EXPECT_TRUE(in.ok());
  }
  EXPECT_EQ(read, info);

  QByteArray wrong = bytes;
  wrong.replace(0, 4, int32Bytes(2));
  Core::PassivityInfo kept;
  SafeDataStream in(wrong);
  in >> kept;
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(kept, Core::PassivityInfo());
  EXPECT_TRUE(
      logged(">>(): Datastream version mismatch: Found version 2, "
             "expected >=1, <=1."));
}

TEST_F(RecordStreams, FrequencySweeperRoundTripsAndKeepsTargetOnWrongVersion) {
  FrequencySweeper sweeper;
  sweeper.sweep_type_ = 1;
  sweeper.start_ = 0.01;
  sweeper.stop_ = 40.0;
  sweeper.step_ = 0.01;
  sweeper.points_per_decade_ = 50;
  sweeper.freq_unit_ = 3;
  const QByteArray bytes = writeToBytes([&](SafeDataStream& s) { s << sweeper; });
  // The 40 bytes are the version, the sweep type, three doubles for start, stop and step, the
  // points per decade and the frequency unit.
  EXPECT_EQ(bytes.size(), 4 + 4 + 3 * 8 + 4 + 4);
  FrequencySweeper read;
  {
    SafeDataStream in(bytes);
    in >> read;
  }
  EXPECT_EQ(read, sweeper);

  QByteArray wrong = bytes;
  wrong.replace(0, 4, int32Bytes(2));
  FrequencySweeper kept;
  SafeDataStream in(wrong);
  in >> kept;
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(kept, FrequencySweeper());
}

TEST_F(RecordStreams, ByteStringsRoundTripAndRefuseBadCounts) {
  // The second text has multi-byte characters, a control byte and 0xff, which is not valid UTF-8;
  // the bytes must pass through without any text conversion. It has 9 bytes, so its encoded form
  // has 17.
  for (const std::string& text : {std::string(), std::string("R\xc3\xb6hre \x01\xff")}) {
    const QByteArray bytes = writeToBytes([&](SafeDataStream& s) { s << text; });
    EXPECT_EQ(bytes.size(), 8 + int(text.size()));
    std::string read = "previous";
    SafeDataStream in(bytes);
    in >> read;
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(read, text);
  }
  // All 64 bits set, and counts larger than what follows.
  for (const qint64 count : {qint64(-1), qint64(100), qint64(1) << 40}) {
    const QByteArray bytes =
        writeToBytes([&](SafeDataStream& s) { *s.stream_ << count << qint8('a') << qint8('b'); });
    // The old content must be gone after a refusal, which is why the target does not start empty.
    std::string read = "previous";
    SafeDataStream in(bytes);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(read.empty());
  }
}

TEST_F(RecordStreams, FittingRecordsHaveFixedFormsAndRefuseVersionTwo) {
  Core::FittingOptions options;
  EXPECT_EQ(options.num_poles_, 100);
  EXPECT_EQ(options.poles_step_, 20);
  EXPECT_EQ(options.max_passivity_iterations_, 500);
  options.num_poles_ = 12;
  options.max_error_ = 1e-3;
  options.enforce_passivity_ = true;
  const QByteArray option_bytes = writeToBytes([&](SafeDataStream& s) { options.encode(s); });
  EXPECT_EQ(option_bytes.size(), 42);
  EXPECT_EQ(options.encodedSize(), 42);

  Core::ParameterMatrixFittingParameters parameters;
  parameters.poles_ = {{-1.0, 2.0}, {-1.0, -2.0}};
  // Two poles with four matrix entries each, as for a two-port, give eight residues and four
  // constant terms.
  parameters.residues_.fill({0.5, -0.25}, 8);
  parameters.constant_terms_ = {0.1, 0.2, 0.3, 0.4};
  const QByteArray parameter_bytes = writeToBytes([&](SafeDataStream& s) { parameters.encode(s); });
  // The values take 2 * 16 bytes for the poles, 8 * 16 for the residues and 4 * 8 for the constant
  // terms, together 192. The other 28 bytes fit the version and three 8-byte counts.
  EXPECT_EQ(parameters.encodedSize(), 220);
  EXPECT_EQ(parameter_bytes.size(), 220);

  {
    Core::FittingOptions read;
    SafeDataStream in(option_bytes);
    read.unserialize(in);
    EXPECT_EQ(read, options);
    Core::ParameterMatrixFittingParameters read_parameters;
    SafeDataStream in2(parameter_bytes);
    read_parameters.unserialize(in2);
    EXPECT_TRUE(in2.ok());
    EXPECT_EQ(read_parameters, parameters);
  }

  QByteArray wrong_options = option_bytes;
  wrong_options.replace(0, 4, int32Bytes(2));
  QByteArray wrong_parameters = parameter_bytes;
  wrong_parameters.replace(0, 4, int32Bytes(2));
  Core::FittingOptions kept_options;
  Core::ParameterMatrixFittingParameters kept_parameters;
  {
    SafeDataStream in(wrong_options);
    kept_options.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    SafeDataStream in2(wrong_parameters);
    kept_parameters.unserialize(in2);
    EXPECT_EQ(in2.status(), QDataStream::ReadCorruptData);
  }
  // The refused bytes carried 12 poles and other changed options, so equality with the defaults
  // shows that nothing was taken over.
  EXPECT_EQ(kept_options, Core::FittingOptions());
  EXPECT_TRUE(kept_parameters.isEmpty());
  EXPECT_TRUE(
      logged("Core::FittingOptions::unserialize(): Datastream version mismatch: Found "
             "version 2, expected >=1, <=1."));
  EXPECT_TRUE(
      logged("Core::ParameterMatrixFittingParameters::unserialize(): Datastream "
             "version mismatch: Found version 2"));
}

TEST(CoreMetaTypes, RegistrationRunsOnceAndStreamsVariantsByName) {
  // The result of the first call is not checked, because another test in the same process may
  // already have registered the types. The second call must return false in any case.
  registerCoreMetaTypes();
  EXPECT_FALSE(registerCoreMetaTypes());

  EXPECT_NE(findEncodableFactory(QString()), nullptr);
  EXPECT_EQ(findEncodableFactory(QStringLiteral("NoSuchRecord")), nullptr);

  Core::FittingOptions options;
  options.num_poles_ = 42;
  FrequencySweeper sweeper;
  sweeper.stop_ = 20.0;
  // Only the second of the two entries is changed, so the bytes of a default entry and of a
  // changed one are both covered.
  PelzoParameterMatrix::PortDefinitionMappings mappings(2);
  mappings[1].row = 1;
  mappings[1].col_type = CdsCommon;
  Core::PdnNoiseSettings noise_settings;
  noise_settings.first_text_ = QStringLiteral("rail");
  noise_settings.second_table_ = {{1.0, 2.0}, {}};
  Core::PdnNoiseResult noise_result;
  noise_result.text_ = QStringLiteral("result");
  noise_result.first_value_ = 3;
  const QVariantList values = {QVariant::fromValue(options), QVariant::fromValue(sweeper),
                               QVariant::fromValue(mappings), QVariant::fromValue(noise_settings),
                               QVariant::fromValue(noise_result)};
  // The names stand in the same order as the values above; the loop pairs them by index, so a new
  // record needs an entry in both lists.
  const char* const names[] = {"FittingOptions", "FrequencySweeper", "ParameterMatrixPDMappings",
                               "PdnNoiseSettings", "PdnNoiseResult"};
  for (int i = 0; i < values.size(); ++i) {
    // The short name must be known as an alias of the type held by the variant, although the
    // stream itself uses the type's full name.
    EXPECT_EQ(QMetaType::type(names[i]), values[i].userType()) << names[i];
    QByteArray bytes;
    {
      QDataStream out(&bytes, QIODevice::WriteOnly);
      out.setVersion(QDataStream::Qt_4_6);
      out << values[i];
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_6);
    QVariant read;
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok) << names[i];
    EXPECT_TRUE(in.atEnd()) << names[i];
    EXPECT_EQ(read.userType(), values[i].userType()) << names[i];
    // What was read writes the same bytes again.
    QByteArray again;
    {
      QDataStream out(&again, QIODevice::WriteOnly);
      out.setVersion(QDataStream::Qt_4_6);
      out << read;
    }
    EXPECT_EQ(again, bytes) << names[i];
  }
  // The variant holds the record's own form behind its registered name.
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_6);
    out << values[0];
  }
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_4_6);
  QVariant read;
  in >> read;
  EXPECT_EQ(read.value<Core::FittingOptions>(), options);
  EXPECT_EQ(QVariant(values[1]).value<FrequencySweeper>(), sweeper);
  // The total is 72 bytes: 4 for the type id, 1 for the null flag, 4 for the length of the name,
  // 21 for the name with its terminating zero, which sizeof counts too, and 42 for the record.
  EXPECT_EQ(bytes.size(), 4 + 1 + 4 + int(sizeof("Core::FittingOptions")) + 42);
}

TEST(WrapperMessageError, NestsTheHandledException) {
  try {
    try {
      throw std::runtime_error("inner cause");
    } catch (...) {
      // The call stands inside the catch block because the inner exception is picked up only while
      // it is being handled.
      throwWrapperMessageError(QStringLiteral("Outer step failed."), "Core::Thing::step",
                               "core/thing", 7);
    }
  } catch (const EWrapperMessageError& error) {
    // The message of the outer error stays on its own here; the cause is added only when
    // getExceptionMessages() walks the nested exceptions and joins their texts with a space.
    EXPECT_STREQ(error.what(), "Outer step failed.");
    EXPECT_EQ(error.function(), "Core::Thing::step");
    EXPECT_EQ(getExceptionMessages(error), "Outer step failed. inner cause");
    return;
  }
  // Control gets here only if no exception was raised, since the handler above returns.
  FAIL() << "no wrapper thrown";
}

}  // namespace
