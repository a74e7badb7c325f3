// Values sent while they are encoded: the peer must receive exactly the
// parcel that encoding the value whole gives, and nothing may break the
// connection's framing when the encoder misbehaves.

#include "common/comm/data_chunk_core.h"
#include "common/comm/tests/loopback_link.h"
#include "core/pcr/pcr.h"
#include "core/startup/core_meta_types.h"

#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// A check shaped as the calculation leaves it (compact form): one time axis,
// one measured response per element shared by the three checks, the
// reciprocal model of (r, c) the measured response of (c, r).
Core::PcrCheckInfo smallCheck(int n, int samples) {
  Core::PcrCheckInfo check;
  QVector<double> time(samples);
  for (int i = 0; i < samples; ++i) time[i] = (i - samples / 2) * 1.5625e-12;
  QVector<QVector<float>> measured(n * n);
  for (int e = 0; e < n * n; ++e) {
    measured[e].resize(samples);
    for (int i = 0; i < samples; ++i) measured[e][i] = float(std::sin(0.01 * i * (e + 1)));
  }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      Core::PcrComponentInfo base;
      base.time_ = time;
      base.original_response_ = measured[r * n + c];
      Core::PcrComponentInfo p = base, ca = base, re = base;
      p.quality_estimation_ = {0.001 * (r + 1), 2};
      ca.percentage_ = 90.0 + c;
      p.model_response_ = ca.model_response_ = QVector<float>(samples, 0.25f * float(r + c));
      re.model_response_ = measured[c * n + r];
      check.passivity_info_.setComponentInfo(r, c, p);
      check.causality_info_.setComponentInfo(r, c, ca);
      check.reciprocity_info_.setComponentInfo(r, c, re);
    }
  check.passivity_info_.norms_ = {0.9, 1.01};
  auto network = PortNetworkPtr::create();
  network->setName("model.s2p");
  network->setMatrix(orim_test::randomPassive(n, 3, 5), true);
  check.passivity_info_.model_pn_ = network;
  return check;
}

// A record that can miscount its size or fail half-way through its encoding.
class FaultyRecord : public DataStreamRawEncodable {
 public:
  static constexpr char kChunkTypeName[] = "class FaultyRecord";
  static constexpr bool kSentWhileEncoded = true;

  SafeDataStream& encode(SafeDataStream& stream) const override {
    *stream.stream_ << qint32(1);
    stream.writeCount(values.size());
    for (int i = 0; i < values.size(); ++i) {
      if (throw_at == i)
        throw std::runtime_error("encoding failed");
      stream << values[i];
    }
    return stream;
  }
  SafeDataStream& unserialize(SafeDataStream& stream) override {
    qint32 version = 0;
    stream >> version >> values;
    return stream;
  }
  qint64 encodedSize() const override {
    return claimed >= 0 ? claimed : 12 + 8 * qint64(values.size()) + size_error;
  }

  QVector<double> values;
  qint64 size_error = 0;
  qint64 claimed = -1;
  int throw_at = -1;
};

// A link whose solver end sends in pieces of 64 bytes and may hold only 256
// bytes unwritten, so that a small value comes in many pieces and the sender
// waits for the socket worker between them.
struct PiecewiseLink : Loopback {
  bool startSession() {
    if (!start())
      return false;
    solver.setStreamPieceSize(64);
    client->setSendQueueLimit(256);
    if (ide.sendBeginSession() == 0)
      return false;
    return waitUntil([this] { return solver.getActiveSid() != 0; });
  }
};

// The check's result is the record that reaches a gigabyte.
static_assert(DataChunkDetail::Streamed<Core::PcrCheckInfo>::value,
              "a check's record is sent while it is encoded");

TEST(StreamedChunk, PeerReceivesTheParcelOfTheWholeEncoding) {
  registerCoreMetaTypes();  // the model network is read through the encodable registry
  Core::PcrCheckInfo partial = smallCheck(2, 40);
  partial.causality_info_.component_infos_.remove(PortIndexPair(1, 0));
  struct Case {
    const char* name;
    Core::PcrCheckInfo check;
  };
  const Case cases[] = {
      {"a check in the compact form", smallCheck(2, 40)},
      {"a check in the full form", partial},
      {"an empty check", Core::PcrCheckInfo()},
  };
  ASSERT_TRUE(cases[0].check.hasCompactForm());
  ASSERT_FALSE(cases[1].check.hasCompactForm());

  PiecewiseLink link;
  ASSERT_TRUE(link.startSession());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(link.solver.sendDataAuto(cases[i].check, i)) << cases[i].name;
    // A message sent after the pieces follows them whole.
    ASSERT_TRUE(link.solver.sendOutput(MessageLevel::Info, QString::fromUtf8(cases[i].name)));
  }
  ASSERT_TRUE(waitUntil([&] { return link.raw_at_ide.size() == 6; }));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    Core::PcrCheckInfo whole = cases[i].check;
    EXPECT_EQ(link.raw_at_ide[2 * i], DataChunkMessage::create(whole, i)->toParcel().mid(8));
    auto chunk = link.at_ide[2 * i].dynamicCast<DataChunkMessage>();
    ASSERT_TRUE(chunk);
    Core::PcrCheckInfo read;
    DataChunkMessage::getData(*chunk, read);
    EXPECT_EQ(read.getOriginalResponse(Core::PcrCheckReciprocity, 0, 1),
              cases[i].check.getOriginalResponse(Core::PcrCheckReciprocity, 0, 1));
    OutputMessage output(MessageLevel::Info, QString::fromUtf8(cases[i].name));
    EXPECT_EQ(link.raw_at_ide[2 * i + 1], output.toParcel());
  }
}

TEST(StreamedChunk, MiscountedValueKeepsTheFramingAndDoesNotRead) {
  PiecewiseLink link;
  ASSERT_TRUE(link.startSession());
  const qint64 errors[] = {+5, -5};
  for (qint64 error : errors) {
    SCOPED_TRACE(error);
    link.at_ide.clear();
    FaultyRecord record;
    record.values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    record.size_error = error;
    orim_test::LogCapture log;
    // The bytes went out, but not the value announced: a failed send.
    EXPECT_FALSE(link.solver.sendDataAuto(record, 4));
    EXPECT_TRUE(log.contains("came out at 108 bytes instead of the announced")) << log.text();
    ASSERT_TRUE(link.solver.sendOutput(MessageLevel::Info, "next"));
    ASSERT_TRUE(waitUntil([&] { return link.at_ide.size() == 2; }));
    auto chunk = link.at_ide[0].dynamicCast<DataChunkMessage>();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->getValueData().size(), 108 + error);
    FaultyRecord read;
    EXPECT_THROW(DataChunkMessage::getData(*chunk, read), LocalMessageError);
    EXPECT_EQ(link.at_ide[1]->getType(), LocalMessage::Output);
  }
}

TEST(StreamedChunk, ValueTooLargeForAParcelIsRefusedBeforeAnyByte) {
  PiecewiseLink link;
  ASSERT_TRUE(link.startSession());
  FaultyRecord record;
  record.claimed = qint64(3) << 30;
  orim_test::LogCapture log;
  EXPECT_FALSE(link.solver.sendDataAuto(record, 4));
  EXPECT_TRUE(log.contains("is larger than a parcel may be (2147483647 bytes), it is not sent."))
      << log.text();
  ASSERT_TRUE(link.solver.sendOutput(MessageLevel::Info, "next"));
  ASSERT_TRUE(waitUntil([&] { return !link.at_ide.isEmpty(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(link.at_ide.size(), 1);
  EXPECT_EQ(link.at_ide[0]->getType(), LocalMessage::Output);
}

TEST(StreamedChunk, EncodingThatFailsAfterSomePiecesEndsTheConnection) {
  PiecewiseLink link;
  ASSERT_TRUE(link.startSession());
  FaultyRecord record;
  for (int i = 0; i < 100; ++i) record.values << i;
  record.throw_at = 50;  // 454 bytes in: seven pieces are on their way
  EXPECT_THROW(link.solver.sendDataAuto(record, 4), std::runtime_error);
  // The peer never takes the next message as the rest of the parcel: the
  // session ends as a failure on both sides.
  ASSERT_TRUE(
      waitUntil([&] { return !link.ide_endings.isEmpty() && link.solver.getActiveSid() == 0; }));
  EXPECT_EQ(link.ide_endings, QList<bool>{false});
  EXPECT_TRUE(link.at_ide.isEmpty());

  // Failing before the first piece leaves the connection alone.
  PiecewiseLink second;
  ASSERT_TRUE(second.startSession());
  FaultyRecord early;
  early.values = {1, 2, 3};
  early.throw_at = 0;
  second.solver.setStreamPieceSize(1 << 20);
  EXPECT_THROW(second.solver.sendDataAuto(early, 4), std::runtime_error);
  ASSERT_TRUE(second.solver.sendOutput(MessageLevel::Info, "still here"));
  ASSERT_TRUE(waitUntil([&] { return !second.at_ide.isEmpty(); }));
  EXPECT_EQ(second.at_ide[0]->getType(), LocalMessage::Output);
  EXPECT_TRUE(second.ide_endings.isEmpty());
}

}  // namespace
