/*
 * Connects an ide end and a solver end over a local connection and checks what arrives twice: as
 * parsed messages and as the raw parcel bytes. Each test starts the link and opens a session from
 * the ide end before the solver end sends anything. Delivery runs through the event loop, so a
 * test first waits for a recording list to reach its expected length and only then looks at the
 * entries.
 */
#include "common/comm/data_chunk.h"
#include "common/comm/tests/loopback_link.h"

#include "testing/event_loop.h"

#include <gtest/gtest.h>

namespace {

TEST(Loopback, EveryKindArrivesBothWays) {
  Loopback link;
  ASSERT_TRUE(link.start());

  const qulonglong sid = link.ide.sendBeginSession();
  ASSERT_NE(sid, 0u);
  ASSERT_TRUE(link.ide.sendDataAuto(QString::fromUtf8("\xc2\xb5m"), 1));
  ASSERT_TRUE(link.ide.sendScript("status = true;\n"));
  // The session start is a message of its own, so one session, one value and one script make
  // three.
  ASSERT_TRUE(waitUntil([&] { return link.at_solver.size() == 3; }));
  EXPECT_EQ(link.solver.getActiveSid(), sid);
  EXPECT_EQ(link.at_solver[0]->getType(), LocalMessage::BeginSession);
  auto chunk = link.at_solver[1].dynamicCast<DataChunkMessage>();
  ASSERT_TRUE(chunk);
  QString text;
  DataChunkMessage::getData(*chunk, text);
  EXPECT_EQ(text, QString::fromUtf8("\xc2\xb5m"));
  auto script = link.at_solver[2].dynamicCast<ScriptMessage>();
  ASSERT_TRUE(script);
  // sendScript wraps the text before sending, so the peer sees the wrapped form and not the
  // argument.
  EXPECT_EQ(script->getScript(), LocalMessageComm::wrapScript("status = true;\n"));
  ASSERT_EQ(link.raw_at_solver.size(), 3);
  BeginSessionMessage begin(sid);
  EXPECT_EQ(link.raw_at_solver[0], begin.toParcel());
  // A created chunk's parcel begins with the 8-byte size header, which the receiving end strips;
  // the other messages serialise without it and compare whole.
  EXPECT_EQ(link.raw_at_solver[1],
            DataChunkMessage::create(QString::fromUtf8("\xc2\xb5m"), 1)->toParcel().mid(8));
  ScriptMessage sent_script(LocalMessageComm::wrapScript("status = true;\n"));
  EXPECT_EQ(link.raw_at_solver[2], sent_script.toParcel());

  ASSERT_TRUE(link.solver.sendOutput(MessageLevel::Important, "line"));
  ASSERT_TRUE(link.solver.sendProgress(ProgressState::Value, 0.75, false, "%p%"));
  ASSERT_TRUE(link.solver.sendDataAuto(true, -1));
  ASSERT_TRUE(link.solver.sendEndSession());
  // The sending end drops its session id within the call, so this needs no wait, unlike the ide's
  // id below.
  EXPECT_EQ(link.solver.getActiveSid(), 0u);
  ASSERT_TRUE(waitUntil([&] { return link.at_ide.size() == 4; }));
  EXPECT_EQ(link.ide.getActiveSid(), 0u);
  EXPECT_EQ(link.ide_endings, QList<bool>{true});

  // Byte-exact: what arrived is what each message serialises to.
  OutputMessage output(MessageLevel::Important, "line");
  EXPECT_EQ(link.raw_at_ide[0], output.toParcel());
  ProgressMessage progress(ProgressState::Value, 0.75, false, "%p%");
  EXPECT_EQ(link.raw_at_ide[1], progress.toParcel());
  EXPECT_EQ(link.raw_at_ide[2], DataChunkMessage::create(true, -1)->toParcel().mid(8));
  EndSessionMessage end;
  EXPECT_EQ(link.raw_at_ide[3], end.toParcel());
  auto status = link.at_ide[2].dynamicCast<DataChunkMessage>();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->getDataId(), -1);
  bool ok = false;
  DataChunkMessage::getData(*status, ok);
  EXPECT_TRUE(ok);
}

TEST(Loopback, LargeParcelReassemblesAcrossReads) {
  Loopback link;
  ASSERT_TRUE(link.start());
  ASSERT_NE(link.ide.sendBeginSession(), 0u);
  // The solver end has a session id only after it has handled the begin message, and the sends
  // below start from that end.
  ASSERT_TRUE(waitUntil([&] { return link.solver.getActiveSid() != 0; }));
  QList<double> big;
  big.reserve(20 * 1024 * 1024 / 8);
  // 20 MiB make 2621440 doubles; multiples of 0.5 in this range are exact, so plain equality is a
  // fair comparison later.
  for (int i = 0; i < 20 * 1024 * 1024 / 8; ++i) big.append(i * 0.5);
  ASSERT_TRUE(link.solver.sendDataAuto(big, 3));
  ASSERT_TRUE(link.solver.sendOutput(MessageLevel::Info, "after"));
  ASSERT_TRUE(waitUntil([&] { return link.at_ide.size() == 2; }, 60000));
  auto chunk = link.at_ide[0].dynamicCast<DataChunkMessage>();
  ASSERT_TRUE(chunk);
  QList<double> back;
  DataChunkMessage::getData(*chunk, back);
  EXPECT_EQ(back.size(), big.size());
  EXPECT_TRUE(back == big);
  EXPECT_EQ(link.at_ide[1]->getType(), LocalMessage::Output);
}

TEST(Loopback, LostConnectionEndsBothSessionsAndTheServerTakesTheNextClient) {
  Loopback link;
  ASSERT_TRUE(link.start());
  ASSERT_NE(link.ide.sendBeginSession(), 0u);
  ASSERT_TRUE(waitUntil([&] { return link.solver.getActiveSid() != 0; }));
  QList<bool> solver_endings;
  QObject::connect(&link.solver, &LocalMessageComm::sessionEnded,
                   [&](qulonglong, bool ok) { solver_endings << ok; });
  link.client.reset();  // the solver goes away
  // The solver's ending is announced during the reset itself; the ide end learns of the loss
  // through its socket and has to be waited for.
  EXPECT_EQ(solver_endings, QList<bool>{false});
  ASSERT_TRUE(waitUntil([&] { return !link.ide_endings.isEmpty(); }));
  EXPECT_EQ(link.ide_endings, QList<bool>{false});
  EXPECT_FALSE(link.server->isConnected());

  // A restarted solver is served by the same server worker from a clean state.
  LocalClientController again;
  LocalMessageComm solver2;
  QList<LocalMessagePtr> got;
  solver2.setSocketController(&again);
  QObject::connect(&solver2, &LocalMessageComm::messageReceived,
                   [&](LocalMessagePtr m) { got << m; });
  emit again.workerConnectToServer(link.name);
  // Both ends must report the connection before a session is begun on it.
  ASSERT_TRUE(waitUntil([&] { return link.server->isConnected() && again.isConnected(); }));
  const qulonglong sid = link.ide.sendBeginSession();
  ASSERT_NE(sid, 0u);
  ASSERT_TRUE(link.ide.sendScript(""));
  // The begin message and the script make two: an empty script still arrives as a message.
  ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(solver2.getActiveSid(), sid);
  EXPECT_EQ(got[1]->getType(), LocalMessage::Script);
}

}  // namespace
