#include <QDataStream>
#include <map>

#include "libraries/support/common_types.h"
#include "solver/script_base/tests/script_fixture.h"

namespace {

class FakeChannel : public ScriptDataChannel {
 public:
  std::optional<QByteArray> receivedPayload(int dataId) override {
    auto it = received.find(dataId);
    if (it == received.end())
      return std::nullopt;
    return it->second;
  }
  bool sendPayload(const QByteArray& typeName, const QByteArray& payload, int dataId) override {
    if (!accepting)
      return false;
    sent[dataId] = {typeName, payload};
    return true;
  }
  std::map<int, QByteArray> received;
  std::map<int, std::pair<QByteArray, QByteArray> > sent;
  bool accepting = true;
};

QByteArray bigEndian(quint64 value) {
  QByteArray bytes(8, 0);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (56 - 8 * i)) & 0xff);
  return bytes;
}

}  // namespace

class BoxedTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    setScriptDataChannel(&channel_);
  }
  void TearDown() override { setScriptDataChannel(nullptr); }
  FakeChannel channel_;
};

TEST_F(BoxedTest, ValuesPassThroughScriptsBitExact) {
  const quint64 patterns[] = {0,
                              1,
                              (Q_UINT64_C(1) << 53) + 1,
                              Q_UINT64_C(0x7fffffffffffffff),
                              Q_UINT64_C(0x8000000000000000),
                              Q_UINT64_C(0xffffffffffffffff)};
  for (quint64 pattern : patterns) {
    channel_.received[1] = bigEndian(pattern);
    eval(
        "var s = getDataBoxedInt64(1); var u = getDataBoxedUInt64(1);"
        "var again = getDataBoxedInt64(1);"
        "sendDataBoxedInt64(s, 2); sendDataBoxedUInt64(u, 3)");
    EXPECT_EQ(qscriptvalue_cast<BoxedInt64>(eval("s")).value, static_cast<qint64>(pattern));
    EXPECT_EQ(qscriptvalue_cast<BoxedUInt64>(eval("u")).value, pattern);
    EXPECT_EQ(qscriptvalue_cast<BoxedInt64>(eval("again")).value, static_cast<qint64>(pattern));
    EXPECT_EQ(channel_.sent[2], std::make_pair(QByteArray("BoxedInt64"), bigEndian(pattern)));
    EXPECT_EQ(channel_.sent[3], std::make_pair(QByteArray("BoxedUInt64"), bigEndian(pattern)));
  }
}

TEST_F(BoxedTest, ListsOfBoxedValues) {
  channel_.received[1] = bigEndian(Q_UINT64_C(9007199254740993));
  channel_.received[2] = bigEndian(7);
  const auto list = qscriptvalue_cast<QList<BoxedInt64> >(
      eval("[getDataBoxedInt64(1), 5, getDataBoxedInt64(2)]"));
  EXPECT_EQ(list, (QList<BoxedInt64>{BoxedInt64{Q_INT64_C(9007199254740993)}, BoxedInt64{0},
                                     BoxedInt64{7}}));
  engine_->globalObject().setProperty(
      "l", engine_->toScriptValue(QList<BoxedUInt64>{BoxedUInt64{~Q_UINT64_C(0)}}));
  eval("sendDataBoxedUInt64(l[0], 4)");
  EXPECT_EQ(channel_.sent[4].second, bigEndian(~Q_UINT64_C(0)));
}

TEST_F(BoxedTest, RefusalsAreScriptErrors) {
  channel_.received[1] = bigEndian(5);
  channel_.received[2] = QByteArray(4, 'x');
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
  EXPECT_TRUE(channel_.sent.empty());

  channel_.accepting = false;
  EXPECT_EQ(errorOf("sendDataBoxedInt64(getDataBoxedInt64(1), 6)"),
            "sendDataBoxedInt64: Error sending message with data ID 6.");
}

TEST_F(ScriptFixture, BoxedFunctionsWithoutChannel) {
  EXPECT_EQ(errorOf("getDataBoxedInt64(1)"), "getDataBoxedInt64: No such data ID: 1");
  engine_->globalObject().setProperty("b", engine_->toScriptValue(BoxedInt64{1}));
  EXPECT_EQ(errorOf("sendDataBoxedInt64(b, 1)"),
            "sendDataBoxedInt64: Error sending message with data ID 1.");
}
