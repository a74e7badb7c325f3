/*
 * Runs ClientRunner against real child processes: shell commands and a missing program to check
 * restarts, back-off, giving up and the start time-out, then an echo partner that talks to a
 * LocalServerController. TestRunner supplies the command line and counts the hooks the base class
 * calls, RunnerEvents records the signals, and EchoHarness joins runner, server and
 * LocalMessageComm for the last test. Process and socket news arrives through Qt events, so the
 * tests wait with waitUntil() and spinFor() before they check it.
 */
#include "common/comm/client_runner.h"
#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"

#include "common/comm/tests/comm_test_values.h"
#include "core/startup/core_meta_types.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orim_test::LogCapture;

class TestRunner : public ClientRunner {
 public:
  QString program;
  // By default the server name is the only argument, which is how the echo partner learns where to
  // connect; the shell tests replace this.
  std::function<QStringList(const QString&)> arguments = [](const QString& name) {
    return QStringList{name};
  };
  int setups = 0;
  // Grows by one for each start, failed ones included, so its size is the number of attempts.
  QStringList started_for;

 protected:
  void setupProcess(QProcess*) override { ++setups; }
  void startProcess(QProcess* process, const QString& server_name) override {
    started_for << server_name;
    // Program and arguments are read anew at each start, so a test can change them between two
    // runs.
    process->start(program, arguments(server_name));
  }
};

// The lambdas hold this and have no context object, so the connections last as long as the runner.
// Stop the runner before this object goes out of scope, and do not copy it.
struct RunnerEvents {
  QStringList errors;
  QList<int> exits;
  QList<qint64> pids;
  explicit RunnerEvents(ClientRunner& runner) {
    QObject::connect(&runner, &ClientRunner::errorHappened,
                     [this](const QString& e) { errors << e; });
    QObject::connect(&runner, &ClientRunner::processExited, [this](int code) { exits << code; });
    QObject::connect(&runner, &ClientRunner::processStarted, [this](qint64 pid) { pids << pid; });
  }
};

TEST(ClientRunner, RestartsAPartnerThatExitsAndStopEndsIt) {
  testApp();
  LogCapture log;
  TestRunner runner;
  runner.program = "/bin/sh";
  runner.arguments = [](const QString&) { return QStringList{"-c", "exit 0"}; };
  // The last argument is how many quick stops in a row are accepted; the next test gives up after
  // 3. With 100 the three exits awaited here stay far from that.
  runner.setRestartPolicy(10, 40, 10000, 100);
  runner.setServerName("orim-x");
  RunnerEvents events(runner);
  ASSERT_TRUE(runner.run());
  ASSERT_TRUE(waitUntil([&] { return events.exits.size() >= 3; }));
  // Several starts but one setup: setupProcess() belongs to the process object, not to each start.
  EXPECT_EQ(runner.setups, 1);
  EXPECT_EQ(events.exits.front(), 0);
  EXPECT_EQ(runner.started_for.front(), "orim-x");
  EXPECT_TRUE(log.contains("Client process stopped (normally), exit code: 0."));
  EXPECT_TRUE(log.contains("Restarting client process."));

  // A long-running partner: a second run is refused, stop kills without restart.
  runner.stop();
  // exec replaces the shell with sleep, so the kill hits the sleeping process itself and leaves no
  // child of the shell behind.
  runner.arguments = [](const QString&) { return QStringList{"-c", "exec sleep 30"}; };
  ASSERT_TRUE(runner.run());
  ASSERT_TRUE(waitUntil([&] { return runner.process()->state() == QProcess::Running; }));
  EXPECT_FALSE(runner.run());
  EXPECT_TRUE(log.contains("Client process is not in NotRunning mode, cannot start it."));
  const int exits = events.exits.size();
  runner.stop();
  EXPECT_TRUE(log.contains("Terminating client process."));
  // Longer than the 40 ms cap on the restart delay, so a restart or a late exit signal would show
  // up in the checks below.
  spinFor(100);
  EXPECT_EQ(events.exits.size(), exits);
  EXPECT_EQ(runner.process()->state(), QProcess::NotRunning);
}

TEST(ClientRunner, BacksOffAndGivesUpOnAProgramThatCannotStart) {
  testApp();
  TestRunner runner;
  runner.program = "/nonexistent/orim-partner";
  runner.setRestartPolicy(20, 40, 10000, 3);
  RunnerEvents events(runner);
  QElapsedTimer clock;
  clock.start();
  // True although the program does not exist: QProcess reports a failed start through its error
  // signal, not to the caller.
  ASSERT_TRUE(runner.run());
  // Four failed starts give one error each and giving up adds the fifth.
  ASSERT_TRUE(waitUntil([&] { return events.errors.size() >= 5; }));
  // Well past the longest delay of 40 ms, so a fifth attempt would be counted.
  spinFor(150);
  // Four attempts (each an error and an exit), waits of 20, 40 and 40 ms, then
  // the give-up error and no more attempts.
  EXPECT_EQ(events.exits.size(), 4);
  EXPECT_EQ(runner.started_for.size(), 4);
  EXPECT_GE(clock.elapsed(), 100);
  ASSERT_EQ(events.errors.size(), 5);
  // A failed start reports its error after the exit, so the give-up line is
  // not necessarily the last one.
  EXPECT_EQ(
      events.errors.filter("stopped 4 times in a row shortly after its start, giving up.").size(),
      1)
      << events.errors.join("|").toStdString();
  EXPECT_TRUE(runner.hasError());
}

TEST(ClientRunner, StartTimeoutKillsThePartnerAndStopDisarmsIt) {
  testApp();
  TestRunner runner;
  runner.program = "/bin/sh";
  runner.arguments = [](const QString&) { return QStringList{"-c", "exec sleep 30"}; };
  runner.setStartTimeout(1);
  // A delay of 10 s keeps a restart out of this part of the test.
  runner.setRestartPolicy(10000, 10000, 10000, 5);
  RunnerEvents events(runner);
  // The process object reports Starting before it runs; with a 1 ms limit the
  // time-out may or may not win that race, so only its effects are checked.
  ASSERT_TRUE(runner.run());
  runner.stop();
  // Far past the 1 ms limit, so a timer left armed by stop() would have fired and added an error.
  spinFor(50);
  EXPECT_TRUE(events.errors.isEmpty());
  EXPECT_TRUE(events.exits.isEmpty());

  // When the time-out fires (here called as the timer would), the partner is
  // killed with the time-out error, its exit is reported and it starts again.
  TestRunner slow;
  slow.program = "/bin/sh";
  slow.arguments = [](const QString&) { return QStringList{"-c", "exec sleep 30"}; };
  slow.setRestartPolicy(10, 10, 10000, 5);
  RunnerEvents slow_events(slow);
  ASSERT_TRUE(slow.run());
  ASSERT_TRUE(waitUntil([&] { return slow.process()->state() == QProcess::Running; }));
  slow.onStartTimeout();
  EXPECT_EQ(slow_events.errors, QStringList{"Timed out while starting the client process."});
  // Checked without a wait: the kill and its exit signal have to be done by the time
  // onStartTimeout() returns.
  EXPECT_EQ(slow_events.exits.size(), 1);
  // The first run and the restart after the kill.
  ASSERT_TRUE(waitUntil([&] { return slow.started_for.size() == 2; }));
  slow.stop();
}

// The workbench side of a real job against a child process that echoes.
struct EchoHarness {
  // Declared first and so destroyed last: ide is given a raw pointer to it.
  std::unique_ptr<LocalServerController> server = std::make_unique<LocalServerController>();
  LocalMessageComm ide;
  TestRunner runner;
  QMap<qint32, QSharedPointer<DataChunkMessage>> results;
  QList<QPair<qulonglong, bool>> endings;
  int connects = 0;

  bool start() {
    testApp();
    registerCoreMetaTypes();
    bool listening = false;
    QObject::connect(server.get(), &LocalServerController::startedListening,
                     [&] { listening = true; });
    QObject::connect(server.get(), &LocalSocketController::connected, [this] { ++connects; });
    QObject::connect(&ide, &LocalMessageComm::messageReceived, [this](LocalMessagePtr m) {
      if (auto chunk = m.dynamicCast<DataChunkMessage>())
        results.insert(chunk->getDataId(), chunk);
    });
    QObject::connect(&ide, &LocalMessageComm::sessionEnded,
                     [this](qulonglong sid, bool ok) { endings << qMakePair(sid, ok); });
    // Connected before run(), so the server learns the process id of the first partner and of each
    // one started after it.
    QObject::connect(&runner, &ClientRunner::processStarted, server.get(),
                     &LocalServerController::setExpectedClientPid);
    const QString name = uniqueServerName();
    // Listening is requested by a signal and confirmed by another; the partner is started only
    // after that, since it needs a server to connect to.
    emit server->workerStartListening(name);
    if (!waitUntil([&] { return listening; }))
      return false;
    ide.setSocketController(server.get());
    runner.program = QStringLiteral(ECHO_PARTNER_PATH);
    runner.setRestartPolicy(50, 200, 60000, 5);
    runner.setServerName(name);
    return runner.run() && waitUntil([this] { return server->isConnected(); }, 60000);
  }
  template <class T>
  T result(qint32 id) {
    // A missing result comes back as T{}, for example 0, false or a null pointer, so compare with
    // values that differ from these.
    T value{};
    if (results.contains(id))
      DataChunkMessage::getData(*results[id], value);
    return value;
  }
};

TEST(ClientRunner, PartnerEchoesEveryValueTypeAndIsRestartedWhenKilled) {
  EchoHarness harness;
  ASSERT_TRUE(harness.start());

  const PortNetworkPtr network = makeTestNetwork();
  const QVector<Core::CausalityInfo> infos = makeTestCausalityInfos();
  // 1e-300 lies below the range of float and would come back as 0 if the values passed through
  // single precision.
  const QList<double> doubles{1.5, -2.25, 1e-300};
  const qulonglong sid = harness.ide.sendBeginSession();
  ASSERT_NE(sid, 0u);
  EXPECT_TRUE(harness.ide.sendDataAuto(qint32(7), 1));
  // The literal is split because a hex escape takes all hex digits that follow; joined, the e
  // would become part of the last escape.
  EXPECT_TRUE(harness.ide.sendDataAuto(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                         "e"),
                                       2));
  EXPECT_TRUE(harness.ide.sendDataAuto(doubles, 3));
  EXPECT_TRUE(harness.ide.sendDataAuto(QVariant::fromValue(makeTestSweeper()), 4));
  EXPECT_TRUE(harness.ide.sendDataAuto(network, 5));
  EXPECT_TRUE(harness.ide.sendDataAuto(infos, 6));
  EXPECT_TRUE(harness.ide.sendScript("status = true;\n"));
  ASSERT_TRUE(waitUntil([&] { return !harness.endings.isEmpty(); }, 60000));
  EXPECT_EQ(harness.endings.first(), qMakePair(sid, true));
  // Six echoes, each under its own id plus 100, and the script's status under -1.
  EXPECT_EQ(harness.results.size(), 7);

  EXPECT_EQ(harness.result<qint32>(101), 7);
  EXPECT_EQ(harness.result<QString>(102), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                            "e"));
  EXPECT_EQ(harness.result<QList<double>>(103), doubles);
  EXPECT_EQ(harness.result<QVariant>(104).value<FrequencySweeper>(), makeTestSweeper());
  const PortNetworkPtr network_back = harness.result<PortNetworkPtr>(105);
  ASSERT_FALSE(network_back.isNull());
  // The echo is a separate object, so the encoded bytes are compared instead of the pointers.
  EXPECT_EQ(encodedNetwork(network_back), encodedNetwork(network));
  EXPECT_EQ(harness.result<QVector<Core::CausalityInfo>>(106), infos);
  EXPECT_TRUE(harness.result<bool>(-1));

  // Killing the partner during a session ends it with failure; the runner
  // starts a new partner, which the same server accepts.
  RunnerEvents events(harness.runner);
  const qulonglong second = harness.ide.sendBeginSession();
  ASSERT_NE(second, 0u);
  // Read before the kill, because QProcess returns 0 once the process is gone.
  const qint64 first_pid = harness.runner.process()->processId();
  harness.runner.process()->kill();
  ASSERT_TRUE(waitUntil([&] { return harness.endings.size() == 2; }, 60000));
  EXPECT_EQ(harness.endings.last(), qMakePair(second, false));
  ASSERT_TRUE(waitUntil([&] { return harness.connects == 2; }, 60000));
  // events was created after the first start, so it holds the exit of the killed partner and the
  // id of the new one only.
  ASSERT_EQ(events.exits.size(), 1);
  ASSERT_FALSE(events.pids.isEmpty());
  EXPECT_NE(events.pids.last(), first_pid);

  const qulonglong third = harness.ide.sendBeginSession();
  // Without this, a lost echo would read as the 7 left under 101 by the first session; now it
  // reads as 0.
  harness.results.clear();
  EXPECT_TRUE(harness.ide.sendDataAuto(qint32(-3), 1));
  // An empty script is enough for the partner to echo the data and end the session with success.
  EXPECT_TRUE(harness.ide.sendScript(""));
  ASSERT_TRUE(waitUntil([&] { return harness.endings.size() == 3; }, 60000));
  EXPECT_EQ(harness.endings.last(), qMakePair(third, true));
  EXPECT_EQ(harness.result<qint32>(101), -3);
  harness.runner.stop();
}

}  // namespace
