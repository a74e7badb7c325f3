// Mutated data chunks and parcels, seeded: reading them as any type gives the
// value or LocalMessageError, never a crash, a hang or a huge allocation.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message.h"
#include "common/comm/tests/comm_test_values.h"
#include "core/startup/core_meta_types.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Reads the chunk as every type a job reads; a refusal is the one allowed
// failure.
void readAsEveryType(const DataChunkMessage& chunk) {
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
  attempt(PortNetworkPtr());
  attempt(QVector<Core::CausalityInfo>());
  attempt(Core::CausalityInfo());
  attempt(Core::PassivityInfo());
}

TEST(ChunkFuzz, MutatedChunksAreReadOrRefused) {
  registerCoreMetaTypes();
  orim_test::LogCapture log;  // the refusals log; that is not the subject
  std::mt19937 random(1218);
  const QList<QByteArray> parcels = {
      DataChunkMessage::create(qint32(7), 1)->toParcel(),
      DataChunkMessage::create(3.5, 2)->toParcel(),
      DataChunkMessage::create(QString("text"), 3)->toParcel(),
      DataChunkMessage::create(QList<double>{1.0, 2.0, 3.0}, 4)->toParcel(),
      DataChunkMessage::create(QVariant(QVariantList{1, "a", QVariantList{2.5}}), 5)->toParcel(),
      DataChunkMessage::create(makeTestNetwork(), 6)->toParcel(),
      DataChunkMessage::create(makeTestCausalityInfos(), 7)->toParcel(),
  };
  std::uniform_int_distribution<int> byte(0, 255);
  for (const QByteArray& parcel : parcels) {
    // Without the size field, as the socket hands payloads on.
    const QByteArray payload = parcel.mid(8);
    std::uniform_int_distribution<int> at(0, payload.size() - 1);
    for (int round = 0; round < 300; ++round) {
      QByteArray mutated = payload;
      const int changes = 1 + round % 4;
      for (int i = 0; i < changes; ++i) mutated[at(random)] = char(byte(random));
      if (round % 5 == 0)
        mutated.truncate(at(random));
      const LocalMessagePtr message = LocalMessage::createFromData(mutated);
      if (message && message->getType() == LocalMessage::DataChunk)
        readAsEveryType(*message.staticCast<DataChunkMessage>());
    }
  }
  SUCCEED();
}

}  // namespace
