/*
 * Sends core values through data chunks and checks both their bytes and what is read back. The
 * good path goes from create() through roundTrip() to getData(). For the failures, valueBytes()
 * cuts the value out of a good chunk, the test alters or shortens it, and readReceivedValue()
 * wraps it again under the type name the reader expects, so the error comes from the value and not
 * from the name.
 */
#include "common/comm/data_chunk_core.h"

#include "common/comm/tests/comm_test_values.h"
#include "core/startup/core_meta_types.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

namespace {

using orim_test::LogCapture;

// The chunk as the receiver gets it.
QSharedPointer<DataChunkMessage> roundTrip(QSharedPointer<DataChunkMessage> chunk) {
  // createFromData() takes the payload alone, without the 8-byte size that toParcel() puts in
  // front.
  return LocalMessage::createFromData(chunk->toParcel().mid(8)).dynamicCast<DataChunkMessage>();
}

QByteArray valueBytes(QSharedPointer<DataChunkMessage> chunk) {
  // The headers are size, kind, data id and type name. Their length is taken before toParcel(),
  // which leaves the chunk's buffer empty.
  const int headers = chunk->getHeadersSize(true);
  return chunk->toParcel().mid(headers);
}

// The value bytes received as a chunk of T's own type name, then read as T.
template <class T>
void readReceivedValue(const QByteArray& value, T& out) {
  // Kind 2 is a data chunk; the 1 is its data id.
  QByteArray payload = QByteArray::fromHex("00000002 00000001");
  {
    // Append puts the name behind the eight bytes already there. The block closes the stream
    // before the value is added, raw and without a length of its own.
    SafeDataStream stream(&payload, QIODevice::WriteOnly | QIODevice::Append);
    stream << DataChunkType<T>::name(out);
  }
  payload += value;
  DataChunkMessage::getData(*LocalMessage::createFromData(payload).dynamicCast<DataChunkMessage>(),
                            out);
}

struct CoreChunks : ::testing::Test {
  // A QVariant can stream a type such as FrequencySweeper only after that type is registered.
  void SetUp() override { registerCoreMetaTypes(); }
};

TEST_F(CoreChunks, PortNetworkPointerForm) {
  PortNetworkPtr none;
  auto null_chunk = DataChunkMessage::create(none, 4);
  EXPECT_EQ(null_chunk->getTypeName(), QByteArray("class QSharedPointer<class Core::PortNetwork>"));
  // A null pointer is one zero byte with nothing after it.
  EXPECT_EQ(valueBytes(null_chunk), QByteArray(1, '\0'));
  PortNetworkPtr read_null;
  DataChunkMessage::getData(*roundTrip(DataChunkMessage::create(none, 4)), read_null);
  EXPECT_TRUE(read_null.isNull());

  const PortNetworkPtr network = makeTestNetwork();
  auto chunk = DataChunkMessage::create(network, 4);
  const QByteArray value = valueBytes(DataChunkMessage::create(network, 4));
  // Byte 0 says that a network follows, bytes 1 to 8 hold the length of an empty type name, and
  // bytes 9 to 12 hold version 1.
  EXPECT_EQ(value.left(13).toHex(' '),
            QByteArray::fromHex("01 0000000000000000 00000001").toHex(' '));
  EXPECT_EQ(value.size(), Core::encodedSizeOfEncodablePointer(network));

  PortNetworkPtr back;
  DataChunkMessage::getData(*roundTrip(chunk), back);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(encodedNetwork(back), encodedNetwork(network));
  EXPECT_EQ(back->getName(), "thru.s2p");
}

TEST_F(CoreChunks, UndecodableNetworksAreErrors) {
  LogCapture log;
  const QByteArray value = valueBytes(DataChunkMessage::create(makeTestNetwork(), 1));
  // An encodable type name nobody registered.
  QByteArray unknown = QByteArray::fromHex("01 0000000000000003") + "Foo" + value.mid(9);
  PortNetworkPtr network;
  EXPECT_THROW(readReceivedValue(unknown, network), LocalMessageError);
  EXPECT_TRUE(network.isNull());
  // A network cut short.
  EXPECT_THROW(readReceivedValue(value.left(value.size() / 2), network), LocalMessageError);
  // A version the network does not know.
  QByteArray wrong_version = value;
  // Low byte of the big-endian version: 1 flag byte, 8 length bytes and 3 higher version bytes
  // come before it.
  wrong_version[12] = 2;
  EXPECT_THROW(readReceivedValue(wrong_version, network), LocalMessageError);
  EXPECT_TRUE(log.contains("Datastream version mismatch: Found version 2"));
  // Another type's chunk, or a network with bytes after it.
  network = makeTestNetwork();
  // The first zero byte reads as a null pointer and three bytes are left over, which is an error.
  // The network the caller already holds must survive it.
  EXPECT_THROW(readReceivedValue(QByteArray::fromHex("00000007"), network), LocalMessageError);
  EXPECT_FALSE(network.isNull());
  EXPECT_THROW(readReceivedValue(value + '\0', network), LocalMessageError);
}

TEST_F(CoreChunks, RecordsListsAndVariantsRoundTrip) {
  const QVector<Core::CausalityInfo> infos = makeTestCausalityInfos();
  auto list_chunk = DataChunkMessage::create(infos, 2);
  EXPECT_EQ(list_chunk->getTypeName(), QByteArray("class QVector<class Core::CausalityInfo>"));
  QVector<Core::CausalityInfo> infos_back;
  DataChunkMessage::getData(*roundTrip(list_chunk), infos_back);
  EXPECT_EQ(infos_back, infos);

  auto record_chunk = DataChunkMessage::create(infos[0], 2);
  EXPECT_EQ(record_chunk->getTypeName(), QByteArray("class Core::CausalityInfo"));
  const QByteArray record_value = valueBytes(DataChunkMessage::create(infos[0], 2));
  EXPECT_EQ(record_value.size(), infos[0].encodedSize());
  Core::CausalityInfo info_back;
  DataChunkMessage::getData(*roundTrip(record_chunk), info_back);
  EXPECT_EQ(info_back, infos[0]);

  Core::PassivityInfo passivity;
  passivity.sigma_max_ = {1.0, 1.01};
  passivity.violation_starts_ = {2e9};
  passivity.violation_ends_ = {3e9};
  const QByteArray passivity_value = valueBytes(DataChunkMessage::create(passivity, 0));
  // Two sigma values, one start and one end make four doubles, so 32 bytes on top of a fixed 29,
  // 61 in all.
  EXPECT_EQ(passivity_value.size(), 29 + 8 * 4);
  Core::PassivityInfo passivity_back;
  DataChunkMessage::getData(*roundTrip(DataChunkMessage::create(passivity, 0)), passivity_back);
  EXPECT_EQ(passivity_back, passivity);

  const FrequencySweeper sweeper = makeTestSweeper();
  QVariant variant_back;
  DataChunkMessage::getData(*roundTrip(DataChunkMessage::create(QVariant::fromValue(sweeper), 5)),
                            variant_back);
  ASSERT_TRUE(variant_back.canConvert<FrequencySweeper>());
  EXPECT_EQ(variant_back.value<FrequencySweeper>(), sweeper);
}

TEST_F(CoreChunks, RecordAndListCountsAreChecked) {
  LogCapture log;
  QByteArray record = valueBytes(DataChunkMessage::create(makeTestCausalityInfos()[0], 0));
  // A record begins with its 4-byte big-endian version, so index 3 is the low byte.
  record[3] = 2;  // version 2
  Core::CausalityInfo info;
  EXPECT_THROW(readReceivedValue(record, info), LocalMessageError);
  EXPECT_TRUE(log.contains("Datastream version mismatch: Found version 2"));

  // A list that announces one record more than it holds.
  QByteArray list = valueBytes(DataChunkMessage::create(makeTestCausalityInfos(), 0));
  // The 8-byte count comes first and index 7 is its low byte. With two records present, 3 runs out
  // of bytes and 1 leaves a whole record unread; both must throw.
  list[7] = 3;
  QVector<Core::CausalityInfo> infos;
  EXPECT_THROW(readReceivedValue(list, infos), LocalMessageError);
  list[7] = 1;  // one record fewer than it holds
  EXPECT_THROW(readReceivedValue(list, infos), LocalMessageError);
}

}  // namespace
