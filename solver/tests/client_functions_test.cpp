// The client data functions and the per-type data functions inside one
// process: a stand-in solver application holds the received chunks and the
// channel, whose far end plays the workbench.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/safe_data_stream.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"
#include "solver/script_client_functions.h"
#include "solver/solver_application.h"
#include "testing/event_loop.h"

#include <QScriptEngine>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The smallest wrapper the registration template is used with here: getData, setData and clear
// around one shared pointer. clear() drops only this object's reference, and a null data_ is the
// state that sends refuse as "holds nothing". data_ is public so that tests can compare and change
// the record directly.
class TestCausalityWrapper : public ScriptObject {
  Q_OBJECT
 public:
  QSharedPointer<Core::CausalityInfo> getData() const { return data_; }
  void setData(const QSharedPointer<Core::CausalityInfo>& data) { data_ = data; }
  void clear() override { data_.reset(); }
  QSharedPointer<Core::CausalityInfo> data_;
};

// A second wrapper type, needed to show that an object of the wrong record type is refused. Its
// pointer can also be null straight after a read, when the chunk carried a null network.
class TestNetworkWrapper : public ScriptObject {
  Q_OBJECT
 public:
  PortNetworkPtr getData() const { return data_; }
  void setData(const PortNetworkPtr& data) { data_ = data; }
  void clear() override { data_.reset(); }
  PortNetworkPtr data_;
};

// A chunk as the solver files it after receiving it.
template <class T>
QSharedPointer<DataChunkMessage> receivedChunk(const T& value, qint32 data_id) {
  // The parcel of a data chunk starts with an 8-byte size that createFromData does not take, hence
  // mid(8). Going through the bytes makes the tests read a decoded message and not the one just
  // created.
  const QByteArray parcel = DataChunkMessage::create(value, data_id)->toParcel();
  return LocalMessage::createFromData(parcel.mid(8)).dynamicCast<DataChunkMessage>();
}

// Serves chunks from a table that the tests fill by hand. An id that is not in the table yields a
// null pointer, which the script functions report as "No such data ID".
class FakeSolver : public SolverApplicationInterface {
 public:
  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override { return comm; }
  QSharedPointer<DataChunkMessage> getReceivedData(int data_id) const override {
    return table.value(data_id);
  }
  ProcessJobHandle getProcessJobObject() const override { return {}; }
  PluginList getPlugins() const override { return {}; }

  QSharedPointer<LocalMessageComm> comm{new LocalMessageComm};
  ReceivedDataTable table;
};

// Tests put chunks into solver_.table, evaluate script text with run(), and look in sent_ for what
// reached the workbench end. The channel stays unconnected until a test calls connectWorkbench(),
// so sends fail before that point.
class ClientFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port networks are re-created through the record registry.
    registerCoreMetaTypes();
    // Kept so that TearDown can restore it; otherwise the global would still point at solver_
    // after the fixture is destroyed.
    previous_ = solverApplicationInstance;
    solverApplicationInstance = &solver_;
    setupScriptClientFunctions(&engine_);
    registerScriptDataType<TestCausalityWrapper, Core::CausalityInfo>(&engine_, "CausalityInfo");
    registerScriptDataType<TestNetworkWrapper, Core::PortNetwork>(&engine_, "PortNetwork");
  }
  void TearDown() override { solverApplicationInstance = previous_; }

  // Connects the solver's channel to a workbench end and begins a session.
  void connectWorkbench() {
    const QString name = uniqueServerName();
    bool listening = false;
    // Connected before the start is requested, so the notification cannot be missed.
    QObject::connect(&server_, &LocalServerController::startedListening, [&] { listening = true; });
    emit server_.workerStartListening(name);
    ASSERT_TRUE(waitUntil([&] { return listening; }));
    ide_.setSocketController(&server_);
    solver_.comm->setSocketController(&client_);
    QObject::connect(&ide_, &LocalMessageComm::messageReceived, [this](LocalMessagePtr m) {
      if (m->getType() == LocalMessage::DataChunk)
        sent_ << m.staticCast<DataChunkMessage>();
    });
    emit client_.workerConnectToServer(name);
    ASSERT_TRUE(waitUntil([&] { return server_.isConnected() && client_.isConnected(); }));
    // The workbench end begins the session and the solver's end follows when the message arrives,
    // hence the wait on solver_.comm. Zero would mean that no session was begun.
    ASSERT_NE(ide_.sendBeginSession(), 0u);
    ASSERT_TRUE(waitUntil([&] { return solver_.comm->hasActiveSession(); }));
  }

  // The count is the total since the fixture was built, not the number of new chunks:
  // waitForSent(2) returns the second chunk ever sent. On a timeout it returns null, so callers
  // assert on the result before using it.
  QSharedPointer<DataChunkMessage> waitForSent(int count) {
    EXPECT_TRUE(waitUntil([&] { return sent_.size() >= count; }));
    return sent_.size() >= count ? sent_[count - 1] : nullptr;
  }

  // The script's result, or "error: <message>" when it threw.
  QString run(const QString& script) {
    // One engine serves the whole test, so a variable declared by one script is still there for
    // the next. After a throw, evaluate() returns the thrown value, whose message property is
    // read; the exception is then cleared so that the next run does not report it again.
    const QScriptValue result = engine_.evaluate(script);
    if (engine_.hasUncaughtException()) {
      const QString message = result.property("message").toString();
      engine_.clearExceptions();
      return "error: " + message;
    }
    return result.toString();
  }

  // The application object has to exist before the engine.
  struct AppFirst {
    // Members are constructed in the order of their declaration, so this one has to stay above
    // engine_.
    AppFirst() { testApp(); }
  } app_first_;
  FakeSolver solver_;
  SolverApplicationInterface* previous_ = nullptr;
  QScriptEngine engine_;
  LocalServerController server_;
  LocalClientController client_;
  LocalMessageComm ide_;
  QList<QSharedPointer<DataChunkMessage>> sent_;
};

TEST_F(ClientFunctions, ReadsDecodeTheChunkAsTheAskedType) {
  solver_.table.insert(1, receivedChunk(qint32(0x7f000102), 1));
  // The byte is 0xc8: -56 when read as signed, 200 when read as unsigned.
  solver_.table.insert(2, receivedChunk(qint8(-56), 2));
  solver_.table.insert(3, receivedChunk(QList<double>{0.5, -2.0}, 3));
  solver_.table.insert(4, receivedChunk(QString::fromUtf8("\xc2\xb5m"), 4));
  solver_.table.insert(5, receivedChunk(QVariant(QStringList{"a", "b"}), 5));
  // Data ids are converted the way a script converts numbers, so 1.9 and '1' both find chunk 1.
  // The sum of two reads is 4261413380, beyond the range of qint32, which shows that the script
  // adds plain numbers without wrapping.
  const struct {
    const char* script;
    QString expected;
  } cases[] = {
      {"getDataInt32(1)", QString::number(0x7f000102)},
      {"getDataInt32(1) + getDataInt32(1.9)", QString::number(2LL * 0x7f000102)},
      {"getDataInt32('1')", QString::number(0x7f000102)},
      // A chunk is read only as its own type (or its sign partner), with
      // every value byte used.
      {"getDataInt8(1)", "error: Error receiving a message with ID 1."},
      {"getDataUInt32(1)", QString::number(0x7f000102)},
      {"getDataInt8(2)", "-56"},
      {"getDataUInt8(2)", "200"},
      {"getDataDoubleArray(3).join(',')", "0.5,-2"},
      {"getDataString(4)", QString::fromUtf8("\xc2\xb5m")},
      {"getDataVariant(5).join('+')", "a+b"},
      {"getDataDouble(2)", "error: Error receiving a message with ID 2."},
      {"getDataInt32Array(1)", "error: Error receiving a message with ID 1."},
      {"getDataInt32(7)", "error: No such data ID: 7"},
      {"getDataInt32(1, 2)", "error: Invalid number of arguments, exactly 1 arguments required."},
      {"getDataBool()", "error: Invalid number of arguments, exactly 1 arguments required."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), c.expected);
  }
}

// A NaN with a payload (top 16 bits set, as the engine tags its own values)
// reaches the script as an ordinary NaN in every value form.
TEST_F(ClientFunctions, NaNsWithAPayloadReachTheScriptAsPlainNaN) {
  double tagged = 0;
  const quint64 bits[] = {Q_UINT64_C(0xffff000000000001), Q_UINT64_C(0xfffe000000000001)};
  for (quint64 pattern : bits) {
    SCOPED_TRACE(pattern);
    // Copies the bits as they are; an assignment would convert the integer to an ordinary large
    // number instead of a NaN.
    std::memcpy(&tagged, &pattern, sizeof tagged);
    solver_.table.insert(1, receivedChunk(tagged, 1));
    solver_.table.insert(2, receivedChunk(QList<double>{tagged, 1.0}, 2));
    solver_.table.insert(3, receivedChunk(QVariant(tagged), 3));
    solver_.table.insert(4, receivedChunk(QVariant(QVariantList{QVariant(tagged)}), 4));
    EXPECT_EQ(run("isNaN(getDataDouble(1))"), "true");
    EXPECT_EQ(run("var a = getDataDoubleArray(2); isNaN(a[0]) + ',' + a[1]"), "true,1");
    EXPECT_EQ(run("isNaN(getDataVariant(3))"), "true");
    EXPECT_EQ(run("isNaN(getDataVariant(4)[0])"), "true");
  }
}

// Variant chunks hold plain values only, nested to a bounded depth.
TEST_F(ClientFunctions, VariantsOfOtherTypesOrTooDeepAreScriptErrors) {
  // Puts the chunk together by hand, so that the value bytes can be ones that no normal send would
  // produce. The header is the same for each chunk; the scripts find them by their key in the
  // table.
  const auto variantChunk = [](const QByteArray& value) {
    QByteArray payload = QByteArray::fromHex("00000002 00000001");
    {
      SafeDataStream stream(&payload, QIODevice::WriteOnly | QIODevice::Append);
      stream << QByteArray("class QVariant");
    }
    return LocalMessage::createFromData(payload + value).dynamicCast<DataChunkMessage>();
  };
  // A bitmap (type 73 of the stream form) needs a GUI to be read at all.
  solver_.table.insert(1, variantChunk(QByteArray::fromHex("00000049 00 00000000")));
  QByteArray deep;
  // Each round adds one list that holds a single element, the next level; the line after the loop
  // supplies the innermost int, 7. At 50000 levels the read has to be refused, as following them
  // all by recursion could exhaust the stack.
  for (int i = 0; i < 50000; ++i) deep += QByteArray::fromHex("00000009 00 00000001");
  deep += QByteArray::fromHex("00000002 00 00000007");
  solver_.table.insert(2, variantChunk(deep));
  QByteArray nested;
  for (int i = 0; i < 10; ++i) nested += QByteArray::fromHex("00000009 00 00000001");
  nested += QByteArray::fromHex("00000002 00 00000007");
  solver_.table.insert(3, variantChunk(nested));
  EXPECT_EQ(run("getDataVariant(1)"), "error: Error receiving a message with ID 1.");
  EXPECT_EQ(run("getDataVariant(2)"), "error: Error receiving a message with ID 2.");
  // Ten list levels were written, so ten indexes lead to the 7: nesting within the bound is read
  // in full.
  EXPECT_EQ(run("getDataVariant(3)[0][0][0][0][0][0][0][0][0][0]"), "7");
}

TEST_F(ClientFunctions, SendsCarryTheConvertedValueAndRefuseOtherKinds) {
  // Without a session nothing can be sent.
  EXPECT_EQ(run("sendDataInt32(1, 3)"), "error: Error sending message with data ID 3.");
  connectWorkbench();
  // 200 does not fit a signed byte; it is sent as the single byte 0xc8, which getDataInt8 would
  // read back as -56.
  EXPECT_EQ(run("sendDataInt8(200, 1)"), "undefined");
  auto chunk = waitForSent(1);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->getDataId(), 1);
  EXPECT_EQ(chunk->getValueData(), QByteArray("\xc8", 1));

  // 4294967295 is the largest quint32, so the value must not pass through a signed int on the way.
  // A data id of -1 is accepted as well.
  EXPECT_EQ(run("sendDataUInt32Array([1, 4294967295], -1)"), "undefined");
  chunk = waitForSent(2);
  ASSERT_TRUE(chunk);
  QList<quint32> numbers;
  DataChunkMessage::getData(*chunk, numbers);
  EXPECT_EQ(numbers, (QList<quint32>{1u, 4294967295u}));
  EXPECT_EQ(chunk->getDataId(), -1);

  // Values are checked more strictly than data ids: the string '7' is refused as a value, although
  // a read accepts '1' as an id. A single wrong element refuses the whole array.
  const struct {
    const char* script;
    const char* expected;
  } refused[] = {
      {"sendDataInt32('7', 1)", "error: Argument 1 is not a number."},
      {"sendDataDouble(undefined, 1)", "error: Argument 1 is not a number."},
      {"sendDataDoubleArray(3, 1)", "error: Argument 1 is not an array of numbers."},
      {"sendDataInt32Array([1, 'x'], 1)", "error: Argument 1 is not an array of numbers."},
      {"sendDataBool(true)", "error: Invalid number of arguments, exactly 2 arguments required."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), c.expected);
  }
  // Absence cannot be waited for, so a chunk sent by mistake gets 50 ms to arrive. The count must
  // still be the two chunks sent above.
  spinFor(50);
  EXPECT_EQ(sent_.size(), 2);
}

TEST_F(ClientFunctions, ProgressIsPublishedOncePerWholePercent) {
  // The progress state is global to the process, so it is put into a known state first; otherwise
  // an earlier test could decide whether the first call below publishes.
  setGlobalProgress(ProgressState::Stopped, 0, true, QString(), false);
  QList<QString> published;
  const auto connection = QObject::connect(
      &ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
      [&](ProgressState::Type state, double progress, bool shown, QString text) {
        published
            << QStringLiteral("%1 %2 %3 %4").arg(int(state)).arg(progress).arg(shown).arg(text);
      });
  // 0.5 is published as 50 percent. The repeat and 0.504 are still 50 percent, so they return true
  // without publishing; 0.51 is published. Omitted or undefined arguments fall back to progress 0,
  // shown, and the text "%p%", which gives the third line expected below.
  EXPECT_EQ(run("setProgress(Progress.Value, 0.5)"), "true");
  EXPECT_EQ(run("setProgress(Progress.Value, 0.5)"), "true");
  EXPECT_EQ(run("setProgress(Progress.Value, 0.504)"), "true");
  EXPECT_EQ(run("setProgress(Progress.Value, 0.51, false, 'x')"), "true");
  EXPECT_EQ(run("setProgress(Progress.Value)"), "true");
  EXPECT_EQ(run("setProgress(Progress.GlobalText, undefined, undefined, 'Step')"), "true");
  EXPECT_EQ(run("setProgress()"), "error: Invalid number of arguments.");
  EXPECT_EQ(run("setProgress(1, 0, true, '', 5)"), "error: Invalid number of arguments.");
  // No whole percentage: refused rather than published.
  const struct {
    const char* argument;
    const char* shown;
  } bad_progress[] = {
      {"'half'", "half"}, {"NaN", "NaN"}, {"Infinity", "Infinity"}, {"-1e300", "-1e+300"}};
  for (const auto& bad : bad_progress)
    EXPECT_EQ(run(QStringLiteral("setProgress(Progress.Value, %1)").arg(bad.argument)),
              QStringLiteral("error: Invalid progress value: %1").arg(bad.shown));
  // The lambda refers to the local list, so it must be disconnected from the shared registerer
  // before the test returns.
  QObject::disconnect(connection);
  EXPECT_EQ(published, QList<QString>({"1 0.5 1 %p%", "1 0.51 0 x", "1 0 1 %p%", "3 0 1 Step"}));
  EXPECT_EQ(run("[Progress.Unknown, Progress.Value, Progress.Stopped, Progress.GlobalText]"),
            "0,1,2,3");
}

TEST_F(ClientFunctions, RecordTypesMakeReadAndSendObjects) {
  Core::CausalityInfo record;
  record.causal_ = true;
  record.freq_ = {1.0, 2.0};
  solver_.table.insert(2, receivedChunk(record, 2));
  solver_.table.insert(3, receivedChunk(qint8(1), 3));
  // A null network can be sent as a chunk; reading it succeeds and gives a wrapper that holds
  // nothing, which a later case then fails to send.
  solver_.table.insert(4, receivedChunk(PortNetworkPtr(), 4));
  // The order of the cases matters, because they share the variables a and b. Both come from chunk
  // 2, as 2.9 and '2' each convert to id 2. a is cleared later on, while b must keep its record
  // for the last case and for the checks after the loop. That last case passes the argument checks
  // and fails only because there is no session yet.
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"CausalityInfo()", "error: The specified object can be called with \"new\" only."},
      {"typeof new CausalityInfo(1, 2)", "object"},
      {"var a = getDataCausalityInfo(2.9); var b = getDataCausalityInfo('2'); a === b", "false"},
      {"getDataCausalityInfo(7)", "error: No such data ID: 7"},
      {"getDataCausalityInfo(-1)", "error: No such data ID: -1"},
      {"getDataCausalityInfo()",
       "error: Invalid number of arguments, exactly 1 arguments required."},
      {"getDataCausalityInfo(3)", "error: Error receiving a message with data ID 3."},
      {"sendDataCausalityInfo(a)",
       "error: Invalid number of arguments, exactly 2 arguments required."},
      {"sendDataCausalityInfo(42, 1)", "error: Argument 1 is not a CausalityInfo object."},
      {"sendDataCausalityInfo(null, 1)", "error: Argument 1 is not a CausalityInfo object."},
      {"sendDataCausalityInfo(new PortNetwork(), 1)",
       "error: Argument 1 is not a CausalityInfo object."},
      {"sendDataPortNetwork('x', 'x')", "error: Argument 1 is not a PortNetwork object."},
      {"a.clear(); sendDataCausalityInfo(a, 1)",
       "error: Condition failed. Argument 1 is a CausalityInfo object that holds nothing, as after "
       "clear()."},
      // A null network arrives as an object without network.
      {"var n = getDataPortNetwork(4); sendDataPortNetwork(n, 1)",
       "error: Condition failed. Argument 1 is a PortNetwork object that holds nothing, as after "
       "clear()."},
      {"sendDataCausalityInfo(b, 1)", "error: Error sending message with data ID 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), c.expected);
  }
  // Each read is an object of its own around its own record.
  auto* first =
      qscriptvalue_cast<TestCausalityWrapper*>(engine_.evaluate("getDataCausalityInfo(2)"));
  auto* second = qscriptvalue_cast<TestCausalityWrapper*>(engine_.evaluate("b"));
  ASSERT_TRUE(first && second && first->data_ && second->data_);
  // Different pointers with equal contents: each read decodes the chunk anew, so clearing or
  // changing one object leaves the others as they were.
  EXPECT_NE(first->data_, second->data_);
  EXPECT_TRUE(*first->data_ == record);

  // Only now, since the last case above relies on there being no session.
  connectWorkbench();
  EXPECT_EQ(run("sendDataCausalityInfo(b, -1)"), "undefined");
  // Changed before the received chunk is examined. If the chunk still shared the record, causal_
  // would come back false and the comparison with record would fail.
  second->data_->causal_ = false;  // after the send: not in the chunk
  // An object made with new already holds a network, unlike the one read from the null chunk, so
  // it can be sent without being filled first.
  EXPECT_EQ(run("var net = new PortNetwork(); sendDataPortNetwork(net, 5)"), "undefined");
  const auto chunk = waitForSent(1);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->getDataId(), -1);
  Core::CausalityInfo back;
  DataChunkMessage::getData(*chunk, back);
  EXPECT_TRUE(back == record);
  const auto network_chunk = waitForSent(2);
  ASSERT_TRUE(network_chunk);
  EXPECT_EQ(network_chunk->getDataId(), 5);
  PortNetworkPtr network;
  DataChunkMessage::getData(*network_chunk, network);
  EXPECT_TRUE(network);
}

TEST_F(ClientFunctions, ArraysOfWrappersBecomeListsWithNullForOtherValues) {
  // The list keeps the length and positions of the script array: the number 5 and the wrapper of
  // the other type become null at indexes 1 and 2 and are not dropped. Code that takes such a list
  // has to check each entry.
  const QList<TestCausalityWrapper*> list = qscriptvalue_cast<QList<TestCausalityWrapper*>>(
      engine_.evaluate("[new CausalityInfo(), 5, new PortNetwork(), new CausalityInfo()]"));
  ASSERT_EQ(list.size(), 4);
  EXPECT_NE(list[0], nullptr);
  EXPECT_EQ(list[1], nullptr);
  EXPECT_EQ(list[2], nullptr);
  EXPECT_NE(list[3], nullptr);
  const QScriptValue back = engine_.toScriptValue(list);
  EXPECT_TRUE(back.isArray());
  EXPECT_EQ(back.property("length").toInt32(), 4);
  // On the way back a null pointer becomes the script's null, and the array keeps its four places.
  EXPECT_TRUE(back.property(1).isNull());
  // The same wrapper object comes back, not a copy of it.
  EXPECT_EQ(back.property(0).toQObject(), list[0]);
}

}  // namespace

#include "client_functions_test.moc"
