/*
 * Checks that 64-bit integers travel through scripts as boxed objects without losing bits, from a
 * received chunk to the bytes sent back, and that their text form is exact. BoxedTest puts a fake
 * solver and a recording socket controller behind the script functions: receive() plants an
 * incoming chunk, a script moves it, and sentChunk() decodes what the controller recorded. The
 * tests built on ScriptFixture alone do without this channel.
 */
#include <QDataStream>
#include <QHash>
#include <QStringList>
#include <limits>
#include <vector>

#include "common/comm/data_chunk.h"
#include "common/comm/local_socket_worker.h"
#include "solver/public/solver_interface.h"

#include "libraries/support/common_types.h"
#include "libraries/support/log.h"
#include "solver/script_base/tests/script_fixture.h"
#include "testing/recording_controller.h"
#include "testing/script_engine/fake_solver.h"

namespace {

using orim_test::FakeSolver;
using orim_test::RecordingController;

// Most significant byte first: index 0 takes the shift by 56, index 7 the shift by 0, so 7 becomes
// seven zero bytes and 07.
QByteArray bigEndian(quint64 value) {
  QByteArray bytes(8, 0);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (56 - 8 * i)) & 0xff);
  return bytes;
}

// A received chunk as the workbench would send it: type, id, type name, value.
QSharedPointer<DataChunkMessage> receivedChunk(int dataId, const QByteArray& typeName,
                                               const QByteArray& value) {
  QByteArray payload;
  QDataStream stream(&payload, QIODevice::WriteOnly);
  stream << qint32(LocalMessage::DataChunk) << qint32(dataId) << qint64(typeName.size());
  // Appended raw, since streaming a QByteArray would put a 32-bit length before the bytes; the
  // name's length is already written above as 64 bits.
  payload += typeName + value;
  return LocalMessage::createFromData(payload).staticCast<DataChunkMessage>();
}

}  // namespace

class BoxedTest : public ScriptFixture {
 protected:
  // Order matters: the controller must be attached before connected() is emitted, and the session
  // must have begun before a test sends, because the channel refuses to send once no session is
  // active.
  void SetUp() override {
    ScriptFixture::SetUp();
    solver_.comm->setSocketController(&controller_);
    emit controller_.connected();
    BeginSessionMessage begin(77);
    const QByteArray parcel = begin.toParcel();
    // Drops the 8-byte size header when the parcel has one, so deliver() gets the bare payload.
    controller_.deliver(begin.includesSizeHeader() ? parcel.mid(8) : parcel);
    ASSERT_NE(solver_.comm->getActiveSid(), 0u);
    solverApplicationInstance = &solver_;
  }
  // The global and the channel point at members of this fixture, so both are cleared before those
  // are destroyed.
  void TearDown() override {
    solverApplicationInstance = nullptr;
    solver_.comm->setSocketController(nullptr);
  }

  // Type name and value bytes of the chunk sent under the id.
  std::pair<QByteArray, QByteArray> sentChunk(int dataId) const {
    // The first match wins, so a test that reuses an id must clear sent between rounds.
    for (const QByteArray& payload : controller_.sent) {
      const LocalMessagePtr message = LocalMessage::createFromData(payload);
      if (message && message->getType() == LocalMessage::DataChunk) {
        const auto chunk = message.staticCast<DataChunkMessage>();
        if (chunk->getDataId() == dataId)
          return {chunk->getTypeName(), QByteArray(chunk->getValueData())};
      }
    }
    // A name no chunk carries, so a missing message shows up as a failed comparison.
    return {"<none>", {}};
  }

  // Replaces the chunk under that id. The name is the signed type's even where a test reads the
  // chunk as unsigned.
  void receive(int dataId, const QByteArray& value) {
    solver_.received[dataId] = receivedChunk(dataId, "class BoxedInt64", value);
  }

  RecordingController controller_;
  FakeSolver solver_;
};

TEST_F(BoxedTest, ValuesPassThroughScriptsBitExact) {
  // The edges of both types: 2^53 + 1 is the first integer a double cannot hold,
  // 0x8000000000000000 is the lowest signed value, and all ones reads as -1 signed but
  // 18446744073709551615 unsigned.
  const quint64 patterns[] = {0,
                              1,
                              (Q_UINT64_C(1) << 53) + 1,
                              Q_UINT64_C(0x7fffffffffffffff),
                              Q_UINT64_C(0x8000000000000000),
                              Q_UINT64_C(0xffffffffffffffff)};
  for (quint64 pattern : patterns) {
    receive(1, bigEndian(pattern));
    // Reading id 1 three times shows that a read does not use up the chunk.
    eval(
        "var s = getDataBoxedInt64(1); var u = getDataBoxedUInt64(1);"
        "var again = getDataBoxedInt64(1);"
        "sendDataBoxedInt64(s, 2); sendDataBoxedUInt64(u, 3)");
    EXPECT_EQ(qscriptvalue_cast<BoxedInt64>(eval("s")).value, static_cast<qint64>(pattern));
    EXPECT_EQ(qscriptvalue_cast<BoxedUInt64>(eval("u")).value, pattern);
    EXPECT_EQ(qscriptvalue_cast<BoxedInt64>(eval("again")).value, static_cast<qint64>(pattern));
    EXPECT_EQ(sentChunk(2), std::make_pair(QByteArray("class BoxedInt64"), bigEndian(pattern)));
    EXPECT_EQ(sentChunk(3), std::make_pair(QByteArray("class BoxedUInt64"), bigEndian(pattern)));
    controller_.sent.clear();
  }
}

TEST_F(BoxedTest, ListsOfBoxedValues) {
  receive(1, bigEndian(Q_UINT64_C(9007199254740993)));
  receive(2, bigEndian(7));
  const auto list = qscriptvalue_cast<QList<BoxedInt64> >(
      eval("[getDataBoxedInt64(1), 5, getDataBoxedInt64(2)]"));
  // The plain 5 is no boxed value and reads as 0, but keeps its place so that 7 stays third.
  EXPECT_EQ(list, (QList<BoxedInt64>{BoxedInt64{Q_INT64_C(9007199254740993)}, BoxedInt64{0},
                                     BoxedInt64{7}}));
  engine_->globalObject().setProperty(
      "l", engine_->toScriptValue(QList<BoxedUInt64>{BoxedUInt64{~Q_UINT64_C(0)}}));
  eval("sendDataBoxedUInt64(l[0], 4)");
  EXPECT_EQ(sentChunk(4).second, bigEndian(~Q_UINT64_C(0)));
}

TEST_F(BoxedTest, RefusalsAreScriptErrors) {
  receive(1, bigEndian(5));
  // Four bytes where eight are needed: the id exists, so the error is about receiving, not a
  // missing id.
  receive(2, QByteArray(4, 'x'));
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"getDataBoxedInt64()",
       "getDataBoxedInt64: Invalid number of arguments, exactly 1 arguments required."},
      {"getDataBoxedUInt64(1, 2)",
       "getDataBoxedUInt64: Invalid number of arguments, exactly 1 arguments required."},
      {"getDataBoxedInt64(9)", "getDataBoxedInt64: No such data ID: 9"},
      {"getDataBoxedInt64(2)", "getDataBoxedInt64: Error receiving a message with ID 2."},
      {"sendDataBoxedInt64(getDataBoxedInt64(1))",
       "sendDataBoxedInt64: Invalid number of arguments, exactly 2 arguments required."},
      {"sendDataBoxedInt64(5, 3)", "sendDataBoxedInt64: Argument 1 is not a BoxedInt64 value."},
      {"sendDataBoxedInt64(getDataBoxedUInt64(1), 3)",
       "sendDataBoxedInt64: Argument 1 is not a BoxedInt64 value."},
      {"sendDataBoxedUInt64('7', 3)",
       "sendDataBoxedUInt64: Argument 1 is not a BoxedUInt64 value."},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.error) << c.call;
  EXPECT_TRUE(controller_.sent.empty());

  // The session has ended: the channel refuses to send.
  solver_.comm->sendEndSession();
  // The inner read still works because the chunk is stored in the fake solver; only the send
  // fails.
  EXPECT_EQ(errorOf("sendDataBoxedInt64(getDataBoxedInt64(1), 6)"),
            "sendDataBoxedInt64: Error sending message with data ID 6.");
}

TEST_F(ScriptFixture, BoxedFunctionsWithoutChannel) {
  EXPECT_EQ(errorOf("getDataBoxedInt64(1)"), "getDataBoxedInt64: No such data ID: 1");
  // With no chunk to read, the boxed argument has to come from C++.
  engine_->globalObject().setProperty("b", engine_->toScriptValue(BoxedInt64{1}));
  EXPECT_EQ(errorOf("sendDataBoxedInt64(b, 1)"),
            "sendDataBoxedInt64: Error sending message with data ID 1.");
}

// Wherever a script turns a boxed value into text it reads the exact decimal value, also past
// 2^53 where a script number would round; other values keep the engine's own forms.
TEST_F(ScriptFixture, BoxedValuesPrintAsTheirDecimalValue) {
  QScriptValue global = engine_->globalObject();
  global.setProperty("big", engine_->toScriptValue(BoxedInt64{Q_INT64_C(5000111000)}));
  global.setProperty("odd", engine_->toScriptValue(BoxedInt64{Q_INT64_C(9007199254740993)}));
  // -2^63 has no positive counterpart in 64 bits, so formatting by negating first would overflow.
  global.setProperty("low", engine_->toScriptValue(BoxedInt64{std::numeric_limits<qint64>::min()}));
  global.setProperty("umax", engine_->toScriptValue(BoxedUInt64{~Q_UINT64_C(0)}));
  global.setProperty("uzero", engine_->toScriptValue(BoxedUInt64{}));
  global.setProperty("list", engine_->toScriptValue(QList<BoxedInt64>{{-1}, {7}}));
  global.setProperty("vec", engine_->toScriptValue(QVector<double>{1.5}));

  QStringList printed;
  const QMetaObject::Connection connection = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [&](MessageLevel::Type, QString text) { printed << text; });
  struct Case {
    const char* script;
    const char* text;
  } cases[] = {
      {"Out.info(big)", "5000111000"},
      {"Out.important(odd)", "9007199254740993"},
      {"Out.warning(low, false)", "-9223372036854775808"},
      {"Out.error(umax)", "18446744073709551615"},
      {"info(uzero)", "0"},
      {"error(big, 0)", "5000111000"},
      {"Out.info('n = ' + big)", "n = 5000111000"},
      {"Out.info(String(umax) + typeof umax)", "18446744073709551615object"},
      {"Out.info(odd.toString())", "9007199254740993"},
      {"Out.info(list)", "-1,7"},
      {"Out.info(42)", "42"},
      {"Out.info({})", "[object Object]"},
      {"Out.info(vec)", "[object DoubleVector]"},
  };
  for (const Case& c : cases) {
    printed.clear();
    eval(c.script);
    EXPECT_EQ(printed.join(QLatin1Char('\n')).toStdString(), c.text) << c.script;
  }
  // The handler captures the local list by reference, and the emitter outlives this test.
  QObject::disconnect(connection);
}
