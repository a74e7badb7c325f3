/*
 * Drives one LocalMessageComm through a recording controller instead of a socket. Incoming
 * payloads are injected with deliver(), outgoing ones are collected in the controller's sent list,
 * and the fixture writes the channel's signals into one list of texts, so a test can check their
 * order as well as their content. The tests cover how sessions begin, end and get lost, which
 * sends need a session, how scripts are wrapped, and what attaching or detaching a controller
 * does.
 */
#include "common/comm/local_message_comm.h"
#include "common/comm/data_chunk.h"

#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/recording_controller.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

using orim_test::LogCapture;

using FakeController = orim_test::RecordingController;

// The kind is the first big-endian 32-bit field of a payload, so the payload needs at least four
// bytes.
qint32 typeOf(const QByteArray& payload) {
  return qFromBigEndian<qint32>(payload.constData());
}

// Some messages put their 8-byte size into the parcel themselves and others leave it out; both
// come out here as the bare payload that deliver() expects. Taking an rvalue lets a test pass a
// temporary message.
QByteArray payloadOf(LocalMessage&& message) {
  QByteArray parcel = message.toParcel();
  return message.includesSizeHeader() ? parcel.mid(8) : parcel;
}

// The active session id is written into the ended event while the signal is being handled, which
// shows that the channel still holds the old session at that moment.
struct ChannelFixture : ::testing::Test {
  LocalMessageComm comm;
  FakeController controller;
  QStringList events;

  void SetUp() override {
    testApp();
    QObject::connect(&comm, &LocalMessageComm::sessionBegun,
                     [this](qulonglong sid) { events << QString("begun %1").arg(sid); });
    QObject::connect(&comm, &LocalMessageComm::sessionEnded, [this](qulonglong sid, bool ok) {
      events << QString("ended %1 %2 (active %3)").arg(sid).arg(ok).arg(comm.getActiveSid());
    });
    QObject::connect(&comm, &LocalMessageComm::messageReceived, [this](LocalMessagePtr m) {
      events << QString("message %1").arg(m->getType());
    });
    // The controller is attached before it reports the connection, so the channel gets to hear of
    // it.
    comm.setSocketController(&controller);
    emit controller.connected();
  }
};

TEST_F(ChannelFixture, SessionStateTable) {
  LogCapture log;
  const QByteArray begin_a = payloadOf(BeginSessionMessage(11));
  const QByteArray begin_b = payloadOf(BeginSessionMessage(22));
  const QByteArray end = payloadOf(EndSessionMessage());
  struct Step {
    const char* what;
    std::function<void()> act;
    // 0 means that no session is active. ~0ULL marks the row whose id is known only once it has
    // run.
    qulonglong sid_after;
    QStringList expected;
  };
  qulonglong sent_sid = 0;
  // Each row starts from the state the previous one left, so their order matters. Session 22
  // replaces 11 without an ended event. An EndSession outside a session is passed on as a message
  // and nothing more, and a BeginSession that arrives after the connection is lost starts no
  // session.
  const std::vector<Step> steps = {
      {"received EndSession without session", [&] { controller.deliver(end); }, 0, {"message 7"}},
      {"received BeginSession",
       [&] { controller.deliver(begin_a); },
       11,
       {"begun 11", "message 1"}},
      {"BeginSession replaces the active one",
       [&] { controller.deliver(begin_b); },
       22,
       {"begun 22", "message 1"}},
      {"received EndSession",
       [&] { controller.deliver(end); },
       0,
       {"ended 22 1 (active 22)", "message 7"}},
      {"sendBeginSession", [&] { sent_sid = comm.sendBeginSession(); }, ~0ULL, {}},
      {"sendEndSession", [&] { EXPECT_TRUE(comm.sendEndSession()); }, 0, {}},
      {"session lost",
       [&] {
         // Losing the connection ends the session with ok = 0, where a received EndSession gives
         // 1.
         controller.deliver(begin_a);
         emit controller.disconnected();
       },
       0,
       {"begun 11", "message 1", "ended 11 0 (active 11)"}},
      {"loss without session", [&] { emit controller.disconnected(); }, 0, {}},
      {"BeginSession while not connected", [&] { controller.deliver(begin_a); }, 0, {"message 1"}},
  };
  for (const Step& step : steps) {
    events.clear();
    step.act();
    // The new id is checked against what sendBeginSession() returned, as the table cannot contain
    // it. Starting a session locally gives the begun event but no message event.
    if (step.sid_after == ~0ULL) {
      EXPECT_NE(sent_sid, 0u);
      EXPECT_EQ(comm.getActiveSid(), sent_sid);
      EXPECT_EQ(events, QStringList{QString("begun %1").arg(sent_sid)});
      continue;
    }
    EXPECT_EQ(comm.getActiveSid(), step.sid_after) << step.what;
    // This text also needs the id from the earlier row, so it is built here and the row's own
    // empty list is not used.
    if (QString(step.what) == "sendEndSession")
      EXPECT_EQ(events, QStringList{QString("ended %1 1 (active %1)").arg(sent_sid)});
    else
      EXPECT_EQ(events, step.expected) << step.what;
  }
  EXPECT_TRUE(
      log.contains("LocalMessageComm::endSession(): Called while there is no active session."));
  EXPECT_TRUE(log.contains(
      "LocalMessageComm::onSocketDisconnect(): Socket disconnected, ending sessions (if any)."));
}

TEST_F(ChannelFixture, SendRulesAndTheirWarnings) {
  LogCapture log;
  EXPECT_FALSE(comm.sendEndSession());
  EXPECT_FALSE(comm.sendProgress(ProgressState::Value, 0.5, true, "x"));
  EXPECT_FALSE(comm.sendScript("status = true;\n"));
  EXPECT_FALSE(comm.sendDataAuto(qint32(1), 1));
  EXPECT_TRUE(controller.sent.empty());
  EXPECT_TRUE(log.contains("Cannot end session, no session is active."));
  EXPECT_TRUE(log.contains("Cannot send progress message, no session active."));
  EXPECT_TRUE(log.contains("Cannot send script message, no session active."));
  EXPECT_TRUE(
      log.contains("LocalMessageComm::sendDataAuto(): Cannot send message, no session active."));

  // Output is the one kind sent here outside a session.
  EXPECT_TRUE(comm.sendOutput(MessageLevel::Info, "no session needed"));
  ASSERT_EQ(controller.sent.size(), 1u);
  EXPECT_EQ(typeOf(controller.sent[0]), 6);

  const qulonglong sid = comm.sendBeginSession();
  ASSERT_NE(sid, 0u);
  // A second begin returns 0 and keeps the first session.
  EXPECT_EQ(comm.sendBeginSession(), 0u);
  EXPECT_TRUE(log.contains(QString("Cannot start new session, session with SID %1 already active.")
                               .arg(sid)
                               .toStdString()));
  EXPECT_TRUE(comm.sendDataAuto(qint32(7), 1));
  EXPECT_TRUE(comm.sendScript("status = true;\n"));
  EXPECT_TRUE(comm.sendProgress(ProgressState::Value, 0.5, true, "%p%"));
  // One output, one begin, one chunk, one script and one progress message: the refused calls left
  // nothing in the list.
  ASSERT_EQ(controller.sent.size(), 5u);
  const std::vector<qint32> kinds = {6, 1, 2, 4, 5};
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(typeOf(controller.sent[i]), kinds[i]) << i;

  auto script = LocalMessage::createFromData(controller.sent[3]).dynamicCast<ScriptMessage>();
  ASSERT_TRUE(script);
  // The wrapper takes 120 characters and the script 15, its newline included.
  EXPECT_EQ(script->getScript().size(), 135);
  EXPECT_EQ(script->getScript(),
            "var status = false;\ntry {\nstatus = true;\n}\ncatch(ex) {\n\tOut.warning('Solver "
            "error: ' + ex.message, false);\n}\nsendDataBool(status, -1);\n");

  // Without the controller, and with one that is not connected.
  log.clear();
  emit controller.disconnected();
  EXPECT_FALSE(comm.sendOutput(MessageLevel::Info, "x"));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: socket_controller_->isConnected()"));
  comm.setSocketController(nullptr);
  EXPECT_FALSE(comm.sendOutput(MessageLevel::Info, "x"));
  // The space after the name tells this line from the previous assertion, where "->" follows.
  EXPECT_TRUE(log.contains("ASSERTION FAILED: socket_controller_ "));
  // A detached controller no longer reaches the channel.
  events.clear();
  controller.deliver(payloadOf(EndSessionMessage()));
  EXPECT_TRUE(events.isEmpty());
}

// A script that ends without a newline gets one. Otherwise the closing brace would land behind "//
// done" and become part of the comment. A script that is empty or already ends in a newline gets
// no extra line.
TEST(ScriptWrapping, ClosingTextNeverFollowsACommentLine) {
  EXPECT_EQ(LocalMessageComm::wrapScript(""),
            "var status = false;\ntry {\n}\ncatch(ex) {\n\tOut.warning('Solver error: ' + "
            "ex.message, false);\n}\nsendDataBool(status, -1);\n");
  EXPECT_TRUE(LocalMessageComm::wrapScript("status = true; // done")
                  .contains("status = true; // done\n}\ncatch(ex)"));
}

TEST_F(ChannelFixture, ReattachingKeepsOneConnectionOfEachKind) {
  // SetUp() has already attached this controller, so connections that piled up would report the
  // one message three times.
  comm.setSocketController(&controller);
  comm.setSocketController(&controller);
  controller.deliver(payloadOf(OutputMessage(MessageLevel::Info, "once")));
  EXPECT_EQ(events, QStringList{"message 6"});
}

}  // namespace
