// The solver in IDE-client mode, end to end: the test plays the workbench on
// a local server and starts the real orim with "--from-ide=<name>".

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/startup/core_meta_types.h"
#include "testing/solver_client_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One readable line per message that reached the workbench.
QString describe(const LocalMessagePtr& message) {
  switch (message->getType()) {
    case LocalMessage::Progress: {
      auto p = message.staticCast<ProgressMessage>();
      return QStringLiteral("progress %1 %2 %3 '%4'")
          .arg(int(p->getState()))
          .arg(p->getProgress())
          .arg(p->getTextDisplayed() ? "shown" : "hidden")
          .arg(p->getText());
    }
    case LocalMessage::Output: {
      auto o = message.staticCast<OutputMessage>();
      return QStringLiteral("output %1 %2").arg(int(o->getLevel())).arg(o->getText());
    }
    case LocalMessage::EndSession:
      return QStringLiteral("end");
    case LocalMessage::DataChunk: {
      auto chunk = message.staticCast<DataChunkMessage>();
      QString value = QString::fromLatin1(chunk->getTypeName());
      const QByteArray type = chunk->getTypeName();
      if (type == "int") {
        qint32 v = 0;
        DataChunkMessage::getData(*chunk, v);
        value = QString::number(v);
      } else if (type == "bool") {
        bool v = false;
        DataChunkMessage::getData(*chunk, v);
        value = v ? "true" : "false";
      } else if (type == "double") {
        double v = 0;
        DataChunkMessage::getData(*chunk, v);
        value = QString::number(v);
      } else if (type == "class QString") {
        QString v;
        DataChunkMessage::getData(*chunk, v);
        value = "'" + v + "'";
      }
      return QStringLiteral("chunk %1 %2").arg(chunk->getDataId()).arg(value);
    }
    default:
      return QStringLiteral("kind %1").arg(message->getType());
  }
}

class Workbench : public orim_test::SolverClientTest {
 protected:
  // The message as it stands on the wire, so that several can go out in one write.
  static QByteArray framed(LocalMessage& message) {
    const bool with_size = message.includesSizeHeader();
    QByteArray parcel = message.toParcel();
    if (with_size)
      return parcel;
    QByteArray header(8, '\0');
    qToBigEndian<qint64>(parcel.size(), header.data());
    return header + parcel;
  }
  void sendRaw(LocalMessage& message) {
    server_->sendParcel(message.toParcel(), message.includesSizeHeader());
  }
  template <class T>
  void sendRawChunk(const T& value, qint32 data_id) {
    server_->sendParcel(DataChunkMessage::create(value, data_id)->toParcel(), true);
  }

  // Waits for the given number of EndSession messages; the lines received.
  QStringList waitForEnds(int ends, int timeout_ms = 30000) {
    const auto count = [this] {
      int n = 0;
      for (const LocalMessagePtr& m : received_) n += m->getType() == LocalMessage::EndSession;
      return n;
    };
    EXPECT_TRUE(waitUntil([&] { return count() >= ends; }, timeout_ms))
        << solverStreams().toStdString();
    QStringList lines;
    for (const LocalMessagePtr& m : received_) lines << describe(m);
    received_.clear();
    return lines;
  }
};

const QString kReset = "progress 0 0 shown ''";

TEST_F(Workbench, JobReadsItsInputsAndSendsResultsThenTheSolverEndsWithTheSocket) {
  ASSERT_NE(comm_.sendBeginSession(), 0u);
  // A later chunk under the same id replaces the earlier one.
  ASSERT_TRUE(comm_.sendDataAuto(qint32(7), 1));
  ASSERT_TRUE(comm_.sendDataAuto(qint32(41), 1));
  ASSERT_TRUE(
      comm_.sendScript("var x = getDataInt32(1);\n"
                       "sendDataInt32(x + 1, 3);\n"
                       "setProgress(Progress.Value, 0.5);\n"
                       "status = true;\n"));
  EXPECT_EQ(waitForEnds(1), QStringList({kReset, "chunk 3 42", "progress 1 0.5 shown '%p%'",
                                         "chunk -1 true", "end"}));

  // Records and plain values of one job, read and sent back; wrong ids and
  // wrong kinds of value are refused with their texts.
  Core::CausalityInfo causality;
  causality.causal_ = true;
  causality.freq_ = {1e9, 2e9};
  causality.re_ = {0.5, 0.25};
  Core::PassivityInfo passivity;
  passivity.passive_ = true;
  passivity.sigma_max_ = {0.9, 0.95};
  ASSERT_NE(comm_.sendBeginSession(), 0u);
  ASSERT_TRUE(comm_.sendDataAuto(causality, 2));
  ASSERT_TRUE(comm_.sendDataAuto(passivity, 3));
  ASSERT_TRUE(comm_.sendDataAuto(2.5, 4));
  PortNetworkPtr network(new Core::PortNetwork);
  network->setName("line");
  ASSERT_TRUE(comm_.sendDataAuto(network, 9));
  QList<LocalMessagePtr> chunks;
  QObject::connect(&comm_, &LocalMessageComm::messageReceived, [&](LocalMessagePtr m) {
    if (m->getType() == LocalMessage::DataChunk)
      chunks << m;
  });
  ASSERT_TRUE(
      comm_.sendScript("var c = getDataCausalityInfo(2);\n"
                       "var p = getDataPassivityInfo(3);\n"
                       "sendDataCausalityInfo(c, 5);\n"
                       "sendDataPassivityInfo(p, 6);\n"
                       "sendDataPortNetwork(getDataPortNetwork(9), 10);\n"
                       "sendDataDouble(getDataDouble(4) * 2, 7);\n"
                       "var errors = [];\n"
                       "function attempt(f) { try { f(); errors.push('none'); } catch (e) { "
                       "errors.push(e.message); } }\n"
                       "attempt(function() { getDataCausalityInfo(19); });\n"
                       "attempt(function() { getDataPassivityInfo(2); });\n"
                       "attempt(function() { sendDataPassivityInfo(c, 1); });\n"
                       "attempt(function() { sendDataInt32('x', 1); });\n"
                       "attempt(function() { sendDataBoxedInt64(5, 1); });\n"
                       "attempt(function() { getDataInt32(); });\n"
                       "sendDataString(errors.join('|') + '|' + c.causal + '|' + p.passive, 8);\n"
                       "status = true;\n"));
  const QStringList lines = waitForEnds(1);
  EXPECT_EQ(lines.mid(lines.size() - 4),
            QStringList({"chunk 7 5",
                         "chunk 8 'No such data ID: 19|Error receiving a message with data ID 2.|"
                         "Argument 1 is not a PassivityInfo object.|Argument 1 is not a number.|"
                         "sendDataBoxedInt64: Argument 1 is not a BoxedInt64 value.|"
                         "Invalid number of arguments, exactly 1 arguments required.|"
                         "true|true'",
                         "chunk -1 true", "end"}))
      << lines.join("\n").toStdString();
  ASSERT_GE(chunks.size(), 3);
  Core::CausalityInfo causality_back;
  DataChunkMessage::getData(*chunks[0].staticCast<DataChunkMessage>(), causality_back);
  EXPECT_EQ(chunks[0].staticCast<DataChunkMessage>()->getDataId(), 5);
  EXPECT_TRUE(causality_back == causality);
  Core::PassivityInfo passivity_back;
  DataChunkMessage::getData(*chunks[1].staticCast<DataChunkMessage>(), passivity_back);
  EXPECT_TRUE(passivity_back == passivity);
  PortNetworkPtr network_back;
  DataChunkMessage::getData(*chunks[2].staticCast<DataChunkMessage>(), network_back);
  ASSERT_TRUE(network_back);
  EXPECT_EQ(network_back->getName(), "line");

  // The workbench goes: the solver ends normally.
  server_.reset();
  ASSERT_TRUE(solver_.waitForFinished(10000));
  EXPECT_EQ(solver_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(solver_.exitCode(), 0);
}

TEST_F(Workbench, FailingScriptsStillEndTheirSessions) {
  const struct {
    const char* script;
    bool wrapped;
    QStringList expected;
  } cases[] = {
      {"var y = getDataInt32(8);\nstatus = true;\n",
       true,
       {kReset, "output 2 Solver error: No such data ID: 8", "chunk -1 false", "end"}},
      {"throw new Error('broken');\n",
       true,
       {kReset, "output 2 Solver error: broken", "chunk -1 false", "end"}},
      // Not wrapped: the completion value is the status.
      {"1 + 2;\n", false, {kReset, "output 3 Script exited with status: 3", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_NE(comm_.sendBeginSession(), 0u);
    if (c.wrapped) {
      ASSERT_TRUE(comm_.sendScript(c.script));
    } else {
      ScriptMessage script(c.script);
      sendRaw(script);
    }
    EXPECT_EQ(waitForEnds(1), c.expected);
    // The workbench side follows the solver's EndSession.
    EXPECT_FALSE(comm_.hasActiveSession());
  }
  // A syntax error is reported before the run; the session ends all the same.
  ASSERT_NE(comm_.sendBeginSession(), 0u);
  ScriptMessage broken("var = ;\n");
  sendRaw(broken);
  const QStringList lines = waitForEnds(1);
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith("output 3 Script syntax error at line 1"))
      << lines[1].toStdString();
  EXPECT_EQ(lines.mid(lines.size() - 2),
            QStringList({"output 3 Script exited with status: 1", "end"}));
}

// Data and scripts outside a session are dropped: nobody would hear their
// end. The one proper job at the end shows that none of them ran.
TEST_F(Workbench, ScriptsAndDataOutsideASessionAreDropped) {
  const QString job = LocalMessageComm::wrapScript("sendDataInt32(5, 2);\nstatus = true;\n");
  ScriptMessage before(job);
  sendRaw(before);  // no session yet
  BeginSessionMessage zero(0);
  sendRaw(zero);
  sendRawChunk(qint32(1), 1);
  ScriptMessage after_zero(job);
  sendRaw(after_zero);
  // A BeginSession whose id is cut short.
  server_->sendParcel(QByteArray::fromHex("00000001 00000021"), false);
  ScriptMessage after_short(job);
  sendRaw(after_short);
  // A session the workbench itself has ended.
  BeginSessionMessage ended(31);
  sendRaw(ended);
  EndSessionMessage end;
  sendRaw(end);
  ScriptMessage after_end(job);
  sendRaw(after_end);

  BeginSessionMessage proper(32);
  sendRaw(proper);
  ScriptMessage last(LocalMessageComm::wrapScript("sendDataInt32(7, 2);\nstatus = true;\n"));
  sendRaw(last);
  EXPECT_EQ(waitForEnds(1), QStringList({kReset, "chunk 2 7", "chunk -1 true", "end"}));
}

TEST_F(Workbench, ScriptsArrivingDuringARunAreQueuedInOrderEachWithItsSession) {
  // Two jobs back to back, the second session with two scripts; the first
  // job sleeps. Which session and data a script gets follows from the order
  // of the messages alone, however they are cut into writes. The messages of
  // a first write are all handled before the first run starts; once that run
  // has begun, the rest follow one by one and arrive while it runs (or after
  // it, on a loaded machine: the outcome is the same).
  for (const int in_first_write : {0, 3, 5, 7}) {
    SCOPED_TRACE(in_first_write);
    const QList<LocalMessagePtr> messages = {
        LocalMessagePtr(new BeginSessionMessage(11)),
        DataChunkMessage::create(qint32(10), 1),
        LocalMessagePtr(new ScriptMessage(LocalMessageComm::wrapScript(
            "System.msleep(300);\nsendDataInt32(getDataInt32(1), 2);\nstatus = true;\n"))),
        LocalMessagePtr(new BeginSessionMessage(12)),
        DataChunkMessage::create(qint32(20), 1),
        LocalMessagePtr(new ScriptMessage(
            LocalMessageComm::wrapScript("sendDataInt32(getDataInt32(1), 2);\nstatus = true;\n"))),
        LocalMessagePtr(new ScriptMessage(LocalMessageComm::wrapScript(
            "sendDataInt32(getDataInt32(1) + 1, 2);\nstatus = true;\n"))),
    };
    QByteArray first_write;
    for (int i = 0; i < in_first_write; ++i) first_write += framed(*messages[i]);
    if (!first_write.isEmpty()) {
      server_->sendParcel(first_write, true);
      // The first job reports its start with its progress reset.
      if (in_first_write < messages.size()) {
        ASSERT_TRUE(waitUntil([this] { return !received_.isEmpty(); }, 30000));
      }
    }
    for (int i = in_first_write; i < messages.size(); ++i) sendRaw(*messages[i]);
    EXPECT_EQ(waitForEnds(3), QStringList({kReset, "chunk 2 10", "chunk -1 true", "end",  //
                                           kReset, "chunk 2 20", "chunk -1 true", "end",  //
                                           kReset, "chunk 2 21", "chunk -1 true", "end"}));

    // A script sent in the second session after its runs have ended still
    // belongs to it, with its data: the same as had it come before they ran.
    ScriptMessage late(
        LocalMessageComm::wrapScript("sendDataInt32(getDataInt32(1) + 2, 2);\nstatus = true;\n"));
    sendRaw(late);
    EXPECT_EQ(waitForEnds(1), QStringList({kReset, "chunk 2 22", "chunk -1 true", "end"}));
  }

  // A new session starts without the data of the earlier ones.
  BeginSessionMessage third(13);
  sendRaw(third);
  ScriptMessage later(LocalMessageComm::wrapScript("getDataInt32(1);\nstatus = true;\n"));
  sendRaw(later);
  EXPECT_EQ(waitForEnds(1), QStringList({kReset, "output 2 Solver error: No such data ID: 1",
                                         "chunk -1 false", "end"}));
}

}  // namespace
