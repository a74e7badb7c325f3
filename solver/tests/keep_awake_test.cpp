// The solver keeps the system awake while a script runs: it holds a sleep inhibitor lock of the
// login manager for the run, and for the run only. The system bus is a private one, with a
// stand-in login manager on it or without; the solver is the built orim.

#include "common/comm/local_message_comm.h"
#include "testing/event_loop.h"
#include "testing/fake_login_manager.h"
#include "testing/solver_client_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orim_test::FakeLoginManager;

// The Inhibit call the solver makes, as the stand-in records it.
const QString kSleepLock = "sleep|Calvorin|A script is running.|block";
// Runs until the test creates the file "go" in the solver's folder.
const char kWaitingScript[] = "while (!Fs.fileExists('go')) System.msleep(10);\nstatus = true;\n";

class KeepAwake : public orim_test::SolverClientTest {
 protected:
  // `bus`: none at all, a bus without a login manager, or both.
  enum class Bus { None, WithoutLoginManager, WithLoginManager };

  void startSolver(Bus bus) {
    testApp();
    if (bus == Bus::None) {
      solver_environment_.insert("DBUS_SYSTEM_BUS_ADDRESS",
                                 "unix:path=" + QDir(folder_.path()).filePath("no_bus"));
    } else {
      login_manager_ = std::make_unique<FakeLoginManager>(bus == Bus::WithLoginManager);
      if (!login_manager_->isRunning())
        GTEST_SKIP() << "no dbus-daemon to stand in for the system bus";
      solver_environment_.insert("DBUS_SYSTEM_BUS_ADDRESS", login_manager_->address());
    }
    // The log file shows what the solver said about the lock.
    solver_environment_.insert("PELZO_FIRST_INSTANCE", "1");
    SolverClientTest::SetUp();
  }

  void SetUp() override {}

  // Sends one job and waits for its end; true when it ended.
  bool runJob(const QString& script) {
    received_.clear();
    if (comm_.sendBeginSession() == 0u || !comm_.sendScript(script))
      return false;
    return waitForEnd();
  }
  bool waitForEnd() {
    const bool ended = waitUntil([this] {
      for (const LocalMessagePtr& m : received_)
        if (m->getType() == LocalMessage::EndSession)
          return true;
      return false;
    });
    EXPECT_TRUE(ended) << solverStreams().toStdString();
    return ended;
  }

  bool heldLocksBecome(int count) {
    return waitUntil([&] { return login_manager_->heldLocks() == count; }, 30000);
  }

  QString logText() {
    QFile log(QDir(folder_.path()).filePath("log_solver.txt"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }

  void go() {
    QFile flag(QDir(folder_.path()).filePath("go"));
    ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
  }

  void runsWithoutALock(Bus bus);

  std::unique_ptr<FakeLoginManager> login_manager_;
};

TEST_F(KeepAwake, TheLockIsHeldWhileAJobRunsAndReleasedOnEveryWayOut) {
  startSolver(Bus::WithLoginManager);
  if (IsSkipped() || HasFatalFailure())
    return;
  EXPECT_TRUE(login_manager_->calls().isEmpty()) << "asked before any script ran";

  received_.clear();
  ASSERT_NE(comm_.sendBeginSession(), 0u);
  ASSERT_TRUE(comm_.sendScript(kWaitingScript));
  ASSERT_TRUE(heldLocksBecome(1)) << solverStreams().toStdString();
  EXPECT_EQ(login_manager_->calls(), QStringList({kSleepLock}));
  go();
  ASSERT_TRUE(waitForEnd());
  EXPECT_TRUE(heldLocksBecome(0)) << "held after the job";

  // A script error, a failing status and a syntax error release it all the same, and each
  // run takes a lock of its own.
  const char* failing[] = {"throw new Error('broken');\n", "1 + 2;\n", "var = ;\n"};
  int runs = 1;
  for (const char* script : failing) {
    SCOPED_TRACE(script);
    ASSERT_TRUE(runJob(script));
    EXPECT_EQ(login_manager_->calls().size(), ++runs);
    EXPECT_TRUE(heldLocksBecome(0));
  }
  EXPECT_FALSE(logText().contains("The system may sleep")) << logText().toStdString();
  // The solver itself is still there: the locks were closed, not ended with the process.
  EXPECT_EQ(solver_.state(), QProcess::Running);
}

// A script run from the command line holds the lock as well.
TEST_F(KeepAwake, ACommandLineScriptHoldsTheLockWhileItRuns) {
  startSolver(Bus::WithLoginManager);
  if (IsSkipped() || HasFatalFailure())
    return;
  const QString script = QDir(folder_.path()).filePath("wait.js");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kWaitingScript);
  }
  QProcess cli;
  cli.setProcessEnvironment(solver_.processEnvironment());
  cli.setWorkingDirectory(folder_.path());
  cli.start(ORIM_BINARY, {"--solver", "-g", script});
  ASSERT_TRUE(heldLocksBecome(1));
  EXPECT_EQ(login_manager_->calls(), QStringList({kSleepLock}));
  go();
  ASSERT_TRUE(cli.waitForFinished(30000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  EXPECT_TRUE(heldLocksBecome(0));
}

// A login manager that answers late holds no script back and is asked again by the next run;
// the lock it hands out after the run is closed at once.
TEST_F(KeepAwake, ALateAnswerHoldsNoScriptBack) {
  startSolver(Bus::WithLoginManager);
  if (IsSkipped() || HasFatalFailure())
    return;
  login_manager_->setHoldingAnswers(true);
  ASSERT_TRUE(runJob("status = true;\n"));
  EXPECT_EQ(login_manager_->calls().size(), 1);
  login_manager_->setHoldingAnswers(false);
  login_manager_->answerHeldCalls();
  EXPECT_TRUE(heldLocksBecome(0)) << "the late lock is held after its run";

  ASSERT_TRUE(runJob("status = true;\n"));
  EXPECT_EQ(login_manager_->calls().size(), 2) << "the late answer stopped the asking";
  EXPECT_TRUE(heldLocksBecome(0));
  EXPECT_FALSE(logText().contains("The system may sleep")) << logText().toStdString();
}

// Without a system bus, or without a login manager on it, the scripts run as ever; the solver
// says so once in its log.
void KeepAwake::runsWithoutALock(Bus bus) {
  startSolver(bus);
  if (IsSkipped() || HasFatalFailure())
    return;
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(runJob("sendDataInt32(5, 2);\nstatus = true;\n"));
    EXPECT_EQ(received_.size(), 4) << solverStreams().toStdString();
  }
  const QString log = logText();
  EXPECT_EQ(log.count("The system may sleep while scripts run: "), 1) << log.toStdString();
  EXPECT_TRUE(
      log.contains(bus == Bus::None ? "there is no system bus." : "the login manager refused"))
      << log.toStdString();
}

TEST_F(KeepAwake, WithoutASystemBusScriptsRunAndTheLogSaysSoOnce) {
  runsWithoutALock(Bus::None);
}

TEST_F(KeepAwake, WithoutALoginManagerScriptsRunAndTheLogSaysSoOnce) {
  runsWithoutALock(Bus::WithoutLoginManager);
}

}  // namespace
