// Mutated data chunks and parcels, seeded: reading them as any type gives the
// value or LocalMessageError, never a crash, a hang or a huge allocation. Every
// record that can travel over the channel takes part.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message.h"
#include "common/comm/tests/comm_test_values.h"
#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_common.h"
#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_meta_types.h"
#include "core/cat/cat_next_fext.h"
#include "core/eye_analysis/eye_analysis_records.h"
#include "core/gating/gating_meta_types.h"
#include "core/gating/gating_settings.h"
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "core/pcr/pcr.h"
#include "core/pcr/pcr_meta_types.h"
#include "core/records/fitting_records.h"
#include "core/records/pdn_noise.h"
#include "core/sfd/fixture_characterization_records.h"
#include "core/sfd/sfd_meta_types.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "core/snp_to_smp/snp_to_smp.h"
#include "core/snp_to_smp/snp_to_smp_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "core/time_to_snp/time_to_snp_meta_types.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"
#include "testing/log_capture.h"
#include "testing/usb_cable/usb_cable_results.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// One record type of the channel: its chunk name, a parcel of a sample with
// some content and the reader of a chunk as this type.
struct RecordType {
  QString name;
  QByteArray parcel;
  // Decodes into a value of its own and drops it: what counts is whether the decoding returns,
  // throws or hangs.
  std::function<void(const DataChunkMessage&)> read;
};

template <class T>
RecordType recordType(const T& sample) {
  // The parcel is encoded here and the reader captures nothing, so the sample may be a temporary.
  // Each call of the reader starts from a new T, so nothing read from an earlier chunk can hide
  // what this one does.
  return {QString::fromLatin1(T::kChunkTypeName), DataChunkMessage::create(sample, 9)->toParcel(),
          [](const DataChunkMessage& chunk) {
            T value;
            DataChunkMessage::getData(chunk, value);
          }};
}

// Filled lists and a nested network put element bytes and inner counts into the parcel, so
// mutations reach the decoding that lies behind a list's length. reciprocity_info_ stays as
// constructed, which puts an unfilled part next to two filled ones.
Core::PcrCheckInfo pcrCheckInfo() {
  Core::PcrCheckInfo info;
  Core::PcrComponentInfo component;
  component.time_ = {0.0, 1e-12, 2e-12};
  component.original_response_ = {0.1f, 0.2f, 0.3f};
  component.model_response_ = {0.1f, 0.25f, 0.3f};
  component.quality_estimation_ = {1.5, 1};
  // The same component goes in at (0, 1) here and at (1, 0) below, so the two parts differ in
  // position though not in content.
  info.passivity_info_.setComponentInfo(0, 1, component);
  info.causality_info_.setComponentInfo(1, 0, component);
  info.passivity_info_.model_pn_ = makeTestNetwork();
  info.passivity_info_.norms_ = {0.9, 1.1, 1.0};
  info.passivity_info_.non_passive_starts_ = {2e9};
  info.passivity_info_.non_passive_ends_ = {3e9};
  return info;
}

Core::TdrTdtResult tdrTdtResult() {
  Core::TdrTdtResult result;
  result.time_ = {0.0, 1e-12, 2e-12};
  result.tdr11_ = {0.0, 0.5, 1.0};
  result.source1_waveform_ = {0.0, 0.5, 1.0};
  result.amplitudes_ = {1.0, -1.0};
  result.setTdtData(2, {0.0, 0.1, 0.2});
  return result;
}

// Time and both waveforms have three samples each, so the lengths agree until a mutation changes
// one of them.
Core::TimeToSnpSettings timeToSnpSettings() {
  Core::TimeToSnpSettings settings;
  settings.setTime({0.0, 1e-11, 2e-11});
  settings.setTdr({0.0, 0.25, 0.25});
  settings.setTdt({0.0, 0.0, 0.25});
  return settings;
}

Core::SnpToSmpSettings snpToSmpSettings() {
  Core::SnpToSmpSettings settings;
  settings.setMethod(SnpToSmp::Asymmetric);
  // One entry holds a network and the other a null pointer, so both the present and the absent
  // form of a network are in the parcel.
  settings.setInput12x4Pns(
      {{SnpToSmp::IL_RX0, makeTestNetwork()}, {SnpToSmp::IL_TX0, PortNetworkPtr()}});
  return settings;
}

Core::SnpToSmpResult snpToSmpResult() {
  Core::SnpToSmpResult result;
  result.setOutput16(makeTestNetwork());
  return result;
}

Core::TimeToSnpResult timeToSnpResult() {
  Core::TimeToSnpResult result;
  result.setFreqDomainPn(makeTestNetwork());
  return result;
}

Core::EulFextResult eulFextResult() {
  Core::EulFextResult result;
  result.dfVector_ = {0.01, 0.011};
  result.roughnessLevel_ = 2.0;
  result.fextTimeNs_ = {0.0, 0.1};
  result.smoothTabData_ = "table";
  return result;
}

Core::MaterialCharacterizationResult materialCharacterizationResult() {
  Core::MaterialCharacterizationResult result;
  result.dkVector_ = {3.9, 3.91};
  result.roughnessLevel_ = 5.0;
  // A record inside the record: its port count and frequency list are mutated along with the
  // fields of the outer result.
  Core::Mesh::RlgcData rlgc;
  rlgc.portCount = 2;
  rlgc.freq = {1e9};
  rlgc.rl = {{{{2.5e-7, 1.0}}}};
  rlgc.gc = {{{{1e-10, 1e-4}}}};
  result.smoothRlgcData_ = rlgc;
  return result;
}

Core::CatComResult comResult() {
  Core::CatComResult result;
  result.addRow("COM (dB)", "3.5");
  result.addRow("levels", "2");
  result.setFittedInsertionLoss({{0.5, -0.1}, {0.4, -0.2}});
  return result;
}

// Carries a network on its own and another one in a list, so a mutation can hit the list's count
// as well as either network.
Core::CatPortNetworkSystem portNetworkSystem() {
  Core::CatPortNetworkSystem system;
  system.thru_pn = makeTestNetwork();
  system.next_pns = {makeTestNetwork()};
  return system;
}

Core::FixtureCharacterizationResult fixtureCharacterizationResult() {
  Core::FixtureCharacterizationResult result;
  result.time_axis_ = {0.0, 1e-12};
  result.setInputTdrProfile(0, {50.0, 51.0});
  result.setFixtureTdrProfiles(1, {{50.0, 0.0}}, {{49.0, 0.0}});
  result.setQualityMetrics(0, {0.1}, {0.2});
  return result;
}

// Each of the three lists gets one element, and the fixture's element contains a whole network, so
// nested content is there to be damaged.
Core::SmartFixtureDeembeddingSettings deembeddingSettings() {
  Core::SmartFixtureDeembeddingSettings settings;
  Core::SmartFixture fixture;
  fixture.name_ = QStringLiteral("left");
  fixture.block_ = makeTestNetwork();
  settings.fixtures_ = {fixture};
  settings.port_infos_ = {{0, 0, false}};
  settings.error_bound_.error_components_ = {{1, 0}};
  return settings;
}

// Every record type with its own chunk name; the last three are the
// channel's hand-written forms.
QList<RecordType> channelRecordTypes() {
  // The parts of pcrCheckInfo() take part on their own and again within the whole record. Entries
  // that use first() need makeTestCausalityInfos() to return at least one element. The order of
  // this list also decides which random numbers each parcel gets in the mutation test.
  QList<RecordType> types = {
      recordType(Core::FittingOptions()),
      recordType(Core::ParameterMatrixFittingParameters()),
      recordType(makeTestCausalityInfos().first()),
      recordType(Core::PdnNoiseSettings()),
      recordType(Core::PdnNoiseResult()),
      recordType(Core::PcrSettings()),
      recordType(pcrCheckInfo().passivity_info_),
      recordType(pcrCheckInfo().causality_info_),
      recordType(pcrCheckInfo().reciprocity_info_),
      recordType(pcrCheckInfo()),
      recordType(Core::EyeAnalysisSettings()),
      recordType(Core::EyeAnalysisResult()),
      recordType(Core::TdrTdtSettings()),
      recordType(tdrTdtResult()),
      recordType(Core::CatNextFextModeSettings()),
      recordType(Core::CatNextFextResult()),
      recordType(Core::CatComSettings()),
      recordType(portNetworkSystem()),
      recordType(comResult()),
      recordType(Core::CatILRLCriterionSettings()),
      recordType(Core::CatILRLResult()),
      recordType(Core::GatingSettings()),
      recordType(Core::UsbCableSettings()),
      recordType(orim_test::filledUsbCableResult(3)),
      recordType(timeToSnpSettings()),
      recordType(timeToSnpResult()),
      recordType(snpToSmpSettings()),
      recordType(snpToSmpResult()),
      recordType(Core::FixtureCharacterizationSettings()),
      recordType(fixtureCharacterizationResult()),
      recordType(deembeddingSettings()),
      recordType(Core::EulFextSettings()),
      recordType(eulFextResult()),
      recordType(Core::MaterialCharacterizationSettings()),
      recordType(materialCharacterizationResult()),
  };
  types.append({"PortNetworkPtr", DataChunkMessage::create(makeTestNetwork(), 9)->toParcel(),
                [](const DataChunkMessage& chunk) {
                  PortNetworkPtr value;
                  DataChunkMessage::getData(chunk, value);
                }});
  // recordType() needs T::kChunkTypeName, which a QVector has no place for, so the name and the
  // reader are written out.
  types.append({"QVector<CausalityInfo>",
                DataChunkMessage::create(makeTestCausalityInfos(), 9)->toParcel(),
                [](const DataChunkMessage& chunk) {
                  QVector<Core::CausalityInfo> value;
                  DataChunkMessage::getData(chunk, value);
                }});
  types.append({"PassivityInfo", DataChunkMessage::create(Core::PassivityInfo(), 9)->toParcel(),
                [](const DataChunkMessage& chunk) {
                  Core::PassivityInfo value;
                  DataChunkMessage::getData(chunk, value);
                }});
  return types;
}

void registerEveryRecord() {
  registerCoreMetaTypes();
  Core::registerPcrMetaTypes();
  Core::registerTdrTdtMetaTypes();
  Core::registerCatMetaTypes();
  registerGatingMetaTypes();
  registerTimeToSnpMetaTypes();
  registerSnpToSmpMetaTypes();
  registerSfdMetaTypes();
  registerMaterialCharacterizationMetaTypes();
}

// Reads the chunk as every type a job reads; a refusal is the one allowed
// failure.
void readAsEveryType(const DataChunkMessage& chunk, const QList<RecordType>& records) {
  // Taken by value: the argument picks the type to decode and serves as the target. Only
  // LocalMessageError is swallowed, so std::bad_alloc from a huge count, or another exception,
  // passes through and fails the test.
  const auto attempt = [&chunk](auto value) {
    try {
      DataChunkMessage::getData(chunk, value);
    } catch (const LocalMessageError&) {
    }
  };
  attempt(qint32());
  attempt(qint8());
  attempt(double());
  attempt(bool());
  attempt(QString());
  attempt(QList<double>());
  attempt(QList<qint32>());
  attempt(QVariant());
  attempt(BoxedInt64());
  // The chunk is offered to readers of other types than the one it was written as, so a mismatch
  // of types is tried together with the damaged bytes.
  for (const RecordType& record : records) {
    try {
      record.read(chunk);
    } catch (const LocalMessageError&) {
    }
  }
}

TEST(ChunkFuzz, EveryRecordWithAChunkNameTakesPart) {
  // A record added later without a place in the fuzz shows here.
  QSet<QString> declared;
  // Matches the declaration as text: empty brackets, one space on each side of the equals sign,
  // then the literal. A chunk name declared in another layout would not be found, so keep to this
  // one in new records.
  const QRegularExpression declaration("kChunkTypeName\\[\\] = \"([^\"]+)\"");
  for (const char* folder : {"/core", "/common", "/plugins", "/libraries"}) {
    // The headers are read while the test runs, so the source tree has to be present at
    // ORIM_SOURCE_DIR on the machine that runs it.
    QDirIterator files(QStringLiteral(ORIM_SOURCE_DIR) + folder, {"*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      // QFile::fileName() returns the path given to the file, folders included, so the search for
      // the tests folder works on it.
      if (file.fileName().contains("/tests/") || !file.open(QIODevice::ReadOnly))
        continue;
      // A header may declare several records; the global match collects the name of each.
      auto found = declaration.globalMatch(QString::fromUtf8(file.readAll()));
      while (found.hasNext()) declared.insert(found.next().captured(1));
    }
  }
  QSet<QString> fuzzed;
  for (const RecordType& record : channelRecordTypes()) fuzzed.insert(record.name);
  // The check goes one way: a declared name must be fuzzed, while a fuzzed name without a
  // declaration, as a hand-written form may have, is accepted. EXPECT rather than ASSERT lists all
  // missing names in one run.
  for (const QString& name : declared)
    EXPECT_TRUE(fuzzed.contains(name)) << name.toStdString() << " is not fuzzed";
}

// The material records as a receiver gets them: every byte used, equal to what was sent.
TEST(ChunkFuzz, MaterialRecordsRoundTrip) {
  // An ASSERT inside the lambda leaves only the lambda, so the records after a failed one are
  // still tried.
  const auto travels = [](const auto& record) {
    using T = std::decay_t<decltype(record)>;
    const auto chunk = DataChunkMessage::create(record, 4);
    const LocalMessagePtr received = LocalMessage::createFromData(chunk->toParcel().mid(8));
    ASSERT_TRUE(received);
    T back;
    DataChunkMessage::getData(*received.staticCast<DataChunkMessage>(), back);
    EXPECT_TRUE(back == record) << T::kChunkTypeName;
  };
  travels(Core::EulFextSettings());
  travels(eulFextResult());
  travels(Core::MaterialCharacterizationSettings());
  travels(materialCharacterizationResult());
}

TEST(ChunkFuzz, MutatedChunksAreReadOrRefused) {
  // QVariant streams a user type through Qt's meta type system, so the registrations have to come
  // before the variant parcel is built below, and before chunks are read as QVariant.
  registerEveryRecord();
  orim_test::LogCapture log;  // the refusals log; that is not the subject
  // The fixed seed repeats the same damage from run to run with the same standard library. All
  // parcels draw from this one sequence, so adding or moving a parcel changes the mutations of
  // those after it.
  std::mt19937 random(1218);
  const QList<RecordType> records = channelRecordTypes();
  QList<QByteArray> parcels = {
      DataChunkMessage::create(qint32(7), 1)->toParcel(),
      DataChunkMessage::create(3.5, 2)->toParcel(),
      DataChunkMessage::create(QString("text"), 3)->toParcel(),
      DataChunkMessage::create(QList<double>{1.0, 2.0, 3.0}, 4)->toParcel(),
      DataChunkMessage::create(QVariant(QVariantList{1, "a", QVariantList{2.5}}), 5)->toParcel(),
      // The eye job sends its settings as a variant, read by their stream operators.
      DataChunkMessage::create(QVariant::fromValue(Core::EyeAnalysisSettings()), 6)->toParcel(),
  };
  for (const RecordType& record : records) parcels.append(record.parcel);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const QByteArray& parcel : parcels) {
    // Without the size field, as the socket hands payloads on.
    const QByteArray payload = parcel.mid(8);
    // The range needs a payload of at least one byte; for an empty one the upper end would be -1,
    // below the lower end.
    std::uniform_int_distribution<int> at(0, payload.size() - 1);
    QElapsedTimer clock;
    // One clock covers all 300 rounds of a parcel. A message that still parses as a data chunk is
    // read as 9 plain types and 38 records, so up to 300 * 47 = 14100 reads share the limit below.
    clock.start();
    for (int round = 0; round < 300; ++round) {
      QByteArray mutated = payload;
      // Gives 1, 2, 3, 4 and then 1 again. As 4 and 5 have no common factor, the cut in each fifth
      // round meets all four numbers: rounds 0, 5, 10 and 15 make 1, 2, 3 and 4 changes.
      const int changes = 1 + round % 4;
      // A position can be drawn twice and a byte can get its old value back, so the number of
      // changes is an upper limit.
      for (int i = 0; i < changes; ++i) mutated[at(random)] = char(byte(random));
      // Keeps between 0 and size - 1 bytes, so a cut payload is really shorter and may be empty.
      if (round % 5 == 0)
        mutated.truncate(at(random));
      // Stands outside any try block: damaged input has to come back as a null or valid message,
      // and an exception thrown here fails the test.
      const LocalMessagePtr message = LocalMessage::createFromData(mutated);
      // The damage may also turn the payload into a message of another type; parsing it was then
      // the whole trial, since the cast below holds only for data chunks.
      if (message && message->getType() == LocalMessage::DataChunk)
        readAsEveryType(*message.staticCast<DataChunkMessage>(), records);
    }
    // A decoder that trusts a count shows up as time long before memory runs out.
    EXPECT_LT(clock.elapsed(), 5000) << parcel.mid(8, 80).toStdString();
  }
}

}  // namespace
