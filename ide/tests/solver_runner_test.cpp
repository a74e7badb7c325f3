// The solver process's command line and environment.

#include "ide/solver_runner.h"
#include "common/comm/data_chunk_core.h"
#include "ide/solver_test_job.h"
#include "libraries/support/app_settings.h"
#include "testing/event_loop.h"
#include "testing/process_state.h"
#include "testing/solver_session/solver_session_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class ExposedRunner : public SolverRunner {
 public:
  using SolverRunner::setupProcess;
  using SolverRunner::SolverRunner;
  using SolverRunner::startProcess;
};

using SolverRunnerTest = orim_test::SolverSessionTest;

const QString kProgramKey = "ide/solver_runner/solver_program";
const QString kArgumentsKey = "ide/solver_runner/solver_args";
const QString kDebugKey = "ide/solver_runner/solver_debug_mode";

// An executable shell script in the folder, its path.
QString writeScript(const QTemporaryDir& folder, const QString& name, const QString& text) {
  const QString path = QDir(folder.path()).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + text.toUtf8() + "\n");
  file.close();
  file.setPermissions(file.permissions() | QFile::ExeOwner);
  return path;
}

TEST_F(SolverRunnerTest, CommandLines) {
  const QString self = QCoreApplication::applicationFilePath();
  const QString server = "orim-0123456789abcdef";
  const QStringList standard = {"--solver", "--from-ide=" + server, "--verbose"};
  const struct {
    const char* name;
    QVariant program, arguments, debug;  // invalid: key absent
    QString expected_program;
    QStringList expected_arguments;
  } cases[] = {
      {"no solver keys", {}, {}, {}, self, standard},
      {"configured arguments first",
       {},
       QStringList({"--one", "two words"}),
       {},
       self,
       QStringList({"--one", "two words"}) + standard},
      {"debug mode last", {}, {}, true, self, standard + QStringList({"--debug"})},
      {"debug mode as stored text", {}, {}, "true", self, standard + QStringList({"--debug"})},
      {"debug mode off", {}, {}, false, self, standard},
      {"debug mode not a boolean", {}, {}, "sometimes", self, standard},
      {"empty program", "", {}, {}, self, standard},
      {"configured program", "/opt/other/orim", {}, {}, "/opt/other/orim", standard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QPair<QString, QVariant>> keys = {
        {kProgramKey, c.program}, {kArgumentsKey, c.arguments}, {kDebugKey, c.debug}};
    for (const auto& key : keys) {
      if (key.second.isValid())
        AppSettings::setValue(key.first, key.second);
      else
        AppSettings::remove(key.first);
    }
    const SolverRunner::CommandLine line = SolverRunner::commandLine(server);
    EXPECT_EQ(line.program, c.expected_program);
    EXPECT_EQ(line.arguments, c.expected_arguments);
  }
}

TEST_F(SolverRunnerTest, StartsTheProgramDirectlyAndLogsItsCommandLine) {
  // A shell would expand the variable; a direct start hands it over as it is.
  AppSettings::setValue(kProgramKey, "/bin/echo");
  AppSettings::setValue(kArgumentsKey, QStringList({"$HOME;", "a b"}));
  ExposedRunner runner(true);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  runner.startProcess(&process, "orim-00000000000000ab");
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.readAll(), "$HOME; a b --solver --from-ide=orim-00000000000000ab --verbose\n");
  EXPECT_TRUE(
      logText().contains("SolverRunner::startProcess(): Starting process: /bin/echo $HOME; "
                         "a b --solver --from-ide=orim-00000000000000ab --verbose"))
      << logText().toStdString();
}

// A solver program that runs the solver as its child (a script that logs or sets something
// first, without exec): the child's connection is refused, as any process's but the runner's
// own is, and at that first refusal the runner says why and starts nothing more. A script that
// execs the solver is the solver's process and connects.
TEST_F(SolverRunnerTest, ASolverProgramThatDoesNotExecTheSolverIsRefusedOnceAndNotRestarted) {
  // The fixture names the built solver as the program.
  const QString orim = AppSettings::getValue(kProgramKey).toString();
  const QString wrapper = writeScript(folder_, "wrapper.sh", "'" + orim + "' \"$@\"");
  AppSettings::setValue(kProgramKey, wrapper);
  startSolverSystem();
  QStringList errors;
  QObject::connect(runner_.get(), &ClientRunner::errorHappened,
                   [&](const QString& error) { errors << error; });
  ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 60000))
      << logText().toStdString() << solverFiles().toStdString();
  // Longer than the first restart's wait.
  spinFor(1500);
  ASSERT_EQ(errors.size(), 1) << errors.join('|').toStdString();
  EXPECT_TRUE(
      errors[0].startsWith(QStringLiteral("The solver program \"%1\" (process ").arg(wrapper)))
      << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains(
      "connected in its place and was refused. The solver program must exec the solver (in a "
      "script: exec orim \"$@\"), or be it; it is not started again."))
      << errors[0].toStdString();
  EXPECT_TRUE(runner_->hasError());
  EXPECT_EQ(logText().count("Starting process: "), 1) << logText().toStdString();
  EXPECT_EQ(logText().count("Refusing a connection from process"), 1);
  EXPECT_EQ(runner_->process()->state(), QProcess::NotRunning);
  EXPECT_FALSE(server_->isConnected());

  AppSettings::setValue(kProgramKey,
                        writeScript(folder_, "exec_wrapper.sh", "exec '" + orim + "' \"$@\""));
  EXPECT_TRUE(startSolver());
}

// Solver programs that never become a connected solver: each is named with what it did within
// seconds, one that ends before it connected is given up on after three starts, and one that
// runs on is left running.
TEST_F(SolverRunnerTest, ASolverProgramThatDoesNotConnectIsNamedWithWhatItDid) {
  const QString orim = AppSettings::getValue(kProgramKey).toString();
  const struct {
    const char* name;
    QString script;
    QString how;  // how it ended; "" when it runs on
  } cases[] = {
      {"exits 0 at once", "exit 0", "exited with status 0"},
      {"exits 3 at once", "exit 3", "exited with status 3"},
      {"killed at once", "kill -9 $$", "crashed"},
      {"never connects", "exec sleep 600", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString program =
        writeScript(folder_, QString::fromLatin1(c.name).replace(' ', '_'), c.script);
    AppSettings::setValue(kProgramKey, program);
    startSolverSystem();
    runner_->setConnectPolicy(1000, 3);
    QStringList errors, warnings;
    QList<qint64> pids;
    QObject::connect(runner_.get(), &ClientRunner::errorHappened,
                     [&](const QString& text) { errors << text; });
    QObject::connect(runner_.get(), &ClientRunner::warningHappened,
                     [&](const QString& text) { warnings << text; });
    QObject::connect(runner_.get(), &ClientRunner::processStarted,
                     [&](qint64 pid) { pids << pid; });
    QElapsedTimer clock;
    clock.start();
    if (c.how.isEmpty()) {
      ASSERT_TRUE(waitUntil([&] { return !warnings.isEmpty(); }, 20000));
      spinFor(500);
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_EQ(warnings[0],
                QStringLiteral("The solver program \"%1\" (process %2) has not connected to the "
                               "workbench after 1 s. It keeps running, and nothing can be "
                               "calculated until it connects. A solver program must be the "
                               "solver, or exec it with the arguments it is given (in a script: "
                               "exec orim \"$@\").")
                    .arg(program)
                    .arg(pids.value(0)));
      EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
      EXPECT_EQ(runner_->process()->state(), QProcess::Running);
      EXPECT_EQ(pids.size(), 1);
    } else {
      ASSERT_TRUE(waitUntil(
          [&] {
            return runner_->process()->state() == QProcess::NotRunning && pids.size() >= 3 &&
                   runner_->hasError() && errors.last().contains("giving up.");
          },
          20000))
          << errors.join('|').toStdString();
      // Three starts within seconds (waits of 0.5 and 1 s), then none.
      EXPECT_LT(clock.elapsed(), 10000);
      spinFor(1500);
      EXPECT_EQ(pids.size(), 3);
      // The first end is told at once (a crash after the process's own "Process crashed").
      const QString ends =
          QStringLiteral(" before connecting to the workbench. It is started again.");
      EXPECT_EQ(errors.filter(ends),
                QStringList{QStringLiteral("The solver program \"%1\" (process %2) %3")
                                .arg(program)
                                .arg(pids.value(0))
                                .arg(c.how) +
                            ends})
          << errors.join('|').toStdString();
      EXPECT_EQ(errors.last(),
                QStringLiteral("The client process stopped 3 times in a row shortly after its "
                               "start, giving up. The solver program \"%1\" (process %2) %3 "
                               "before connecting to the workbench. A solver program must be the "
                               "solver, or exec it with the arguments it is given (in a script: "
                               "exec orim \"$@\").")
                    .arg(program)
                    .arg(pids.value(2))
                    .arg(c.how));
    }
    runner_->stop();
    runner_.reset();
    comm()->setSocketController(nullptr);
    server_.reset();
  }
  // A program that connects late is warned about, then said to have connected after all.
  AppSettings::setValue(kProgramKey,
                        writeScript(folder_, "late.sh", "sleep 2\nexec '" + orim + "' \"$@\""));
  startSolverSystem();
  runner_->setConnectPolicy(500, 3);
  QStringList warnings, notices;
  QObject::connect(runner_.get(), &ClientRunner::warningHappened,
                   [&](const QString& text) { warnings << text; });
  QObject::connect(runner_.get(), &ClientRunner::noticeHappened,
                   [&](const QString& text) { notices << text; });
  ASSERT_TRUE(waitConnected());
  ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 5000));
  EXPECT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings.value(0).contains("has not connected to the workbench after 0.5 s."))
      << warnings.value(0).toStdString();
  EXPECT_TRUE(notices[0].contains("\" (process ") &&
              notices[0].contains(") connected to the workbench after "))
      << notices[0].toStdString();
  EXPECT_FALSE(runner_->hasError());
}

// A solver program that starts the solver in the background and leaves: the runner names it
// and what it did, and gives up within seconds, whether its first end or the solver's refused
// connection comes first.
TEST_F(SolverRunnerTest, ASolverProgramThatLeavesTheSolverInTheBackgroundIsGivenUpOn) {
  const QString orim = AppSettings::getValue(kProgramKey).toString();
  const QString program = writeScript(folder_, "background.sh", "'" + orim + "' \"$@\" &");
  AppSettings::setValue(kProgramKey, program);
  startSolverSystem();
  QStringList errors;
  QObject::connect(runner_.get(), &ClientRunner::errorHappened,
                   [&](const QString& text) { errors << text; });
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(waitUntil(
      [&] {
        return !errors.isEmpty() && (errors.last().contains("giving up.") ||
                                     errors.last().contains("not started again"));
      },
      30000))
      << errors.join('|').toStdString();
  EXPECT_LT(clock.elapsed(), 15000);
  spinFor(2500);
  EXPECT_LE(logText().count("Starting process: "), 3);
  for (const QString& error : errors)
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("The solver program \"%1\" (process ").arg(program)) ||
        error.contains(
            QStringLiteral(" giving up. The solver program \"%1\" (process ").arg(program)))
        << error.toStdString();
  EXPECT_EQ(runner_->process()->state(), QProcess::NotRunning);
  EXPECT_FALSE(server_->isConnected());
}

// The pids a script appended to the file, one a line.
QList<qint64> readPids(const QString& path) {
  QFile file(path);
  QList<qint64> pids;
  if (file.open(QIODevice::ReadOnly))
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.trimmed().isEmpty())
        pids << line.trimmed().toLongLong();
  return pids;
}

// What a solver program starts runs in the solver's process group and ends with it: when the
// runner stops it (the Stop button, a restart, a suspend and the workbench's close all stop it)
// and when the program ends by itself. Only what moved itself out of the group (setsid) stays.
TEST_F(SolverRunnerTest, WhatASolverProgramStartsEndsWithIt) {
  const QString orim = AppSettings::getValue(kProgramKey).toString();
  const QString marker = QDir(folder_.path()).filePath("started");
  const QString note = " & echo $! >> '" + marker + "'";
  const QString solver = "exec '" + orim + "' \"$@\"";
  const struct {
    const char* name;
    QString script;
    bool connects;  // else it ends by itself, or never connects and is stopped
    bool stays;
  } cases[] = {
      {"a wrapper that waits on its child", "sleep 600" + note + "\nwait", false, false},
      {"a child beside the solver", "sleep 600" + note + "\n" + solver, true, false},
      {"an orphan of a subshell", "(sleep 600" + note + ")\n" + solver, true, false},
      {"left behind by a program that exits", "(sleep 600" + note + ")\nexit 3", false, false},
      {"a session of its own", "(setsid sleep 600" + note + ")\n" + solver, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(marker);
    AppSettings::setValue(kProgramKey, writeScript(folder_, "program.sh", c.script));
    startSolverSystem();
    const bool exits = c.script.endsWith("exit 3");
    if (c.connects) {
      ASSERT_TRUE(waitConnected()) << logText().toStdString();
    } else if (exits) {
      // Ends at once, three times, and is given up on.
      ASSERT_TRUE(waitUntil(
          [&] {
            return runner_->hasError() && readPids(marker).size() >= 3 &&
                   runner_->process()->state() == QProcess::NotRunning;
          },
          20000));
    } else {
      ASSERT_TRUE(waitUntil([&] { return !readPids(marker).isEmpty(); }, 20000));
    }
    const QList<qint64> started = readPids(marker);
    ASSERT_FALSE(started.isEmpty());
    if (!exits) {
      for (const qint64 pid : started) EXPECT_TRUE(orim_test::processRuns(pid));
      runner_->stop();
    }
    const auto none_runs = [&] {
      return std::none_of(started.begin(), started.end(), orim_test::processRuns);
    };
    if (c.stays) {
      spinFor(300);
      for (const qint64 pid : started) {
        EXPECT_TRUE(orim_test::processRuns(pid));
        ::kill(pid_t(pid), SIGKILL);
      }
    } else {
      EXPECT_TRUE(waitUntil(none_runs, 5000));
    }
    runner_.reset();
    comm()->setSocketController(nullptr);
    server_.reset();
  }
}

// A job that has the solver add two numbers: whether a solver calculates, in a moment.
class SumJob : public SolverJob {
 public:
  bool start() {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    comm->sendDataAuto(qint32(3), 1);
    return comm->sendScript("sendDataInt32(getDataInt32(1) + 4, 1);\nstatus = true;\n");
  }
  qint32 sum = 0;

 protected:
  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto m = msg.staticCast<DataChunkMessage>();
    if (m->getDataId() == -1)
      stopListening();
    else
      DataChunkMessage::getData(*m, sum);
  }
};

// A solver program that gives the solver a session of its own (exec setsid orim "$@", with
// or without -w): the solver is the process the runner started, it runs a job, and the
// program's own start moves it out of the runner's group without a fork. What the solver's
// session holds stays its own when the runner stops the solver; what the program started in
// the runner's group before (a helper) ends with it.
TEST_F(SolverRunnerTest, ASolverProgramThatExecsSetsidRunsTheSolverInASessionOfItsOwn) {
  const QString orim = AppSettings::getValue(kProgramKey).toString();
  const QString marker = QDir(folder_.path()).filePath("started");
  // Each program first starts a helper in the runner's group.
  const QString helper = "sleep 600 & echo $! >> '" + marker + "'\n";
  const struct {
    const char* name;
    QString script;
    bool session_helper;  // the solver's session holds a sleep of its own
  } cases[] = {
      {"exec setsid", helper + "exec setsid '" + orim + "' \"$@\"", false},
      {"exec setsid -w", helper + "exec setsid -w '" + orim + "' \"$@\"", false},
      {"a session with a sleep of its own",
       helper + "exec setsid sh -c 'sleep 600 & echo $! >> \"$0\"; exec \"$@\"' '" + marker +
           "' '" + orim + "' \"$@\"",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(marker);
    AppSettings::setValue(kProgramKey, writeScript(folder_, "session.sh", c.script));
    ASSERT_TRUE(startSolver()) << logText().toStdString();
    const qint64 solver = runner_->process()->processId();
    EXPECT_EQ(::getsid(pid_t(solver)), pid_t(solver));
    SumJob job;
    orim_test::JobResult result(job);
    ASSERT_TRUE(job.start());
    ASSERT_TRUE(result.wait());
    EXPECT_TRUE(result.all_ok()) << user_messages_.join('\n').toStdString();
    EXPECT_EQ(job.sum, 7);
    EXPECT_FALSE(runner_->hasError()) << runner_->errorMessage().toStdString();

    const QList<qint64> started = readPids(marker);
    ASSERT_EQ(started.size(), c.session_helper ? 2 : 1);
    runner_->stop();
    EXPECT_TRUE(waitUntil([&] { return !orim_test::processRuns(started[0]); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !orim_test::processRuns(solver); }, 5000));
    if (c.session_helper) {
      EXPECT_EQ(::getsid(pid_t(started[1])), pid_t(solver));
      spinFor(300);
      EXPECT_TRUE(orim_test::processRuns(started[1]));
      ::kill(pid_t(started[1]), SIGKILL);
    }
    runner_.reset();
    comm()->setSocketController(nullptr);
    server_.reset();
  }
}

// A solver program that forks and ends (setsid --fork; a start in the background) is told
// with what it left running, not asked to exec what it already execs. The copy here is a
// sleep rather than the solver: a forked solver ends as soon as it sees its parent gone, and
// may be gone before the end of the program is handled. It is named as it stands then:
// setsid until its exec, then sleep.
TEST_F(SolverRunnerTest, ASolverProgramThatForksTheSolverAndEndsIsToldWhatItLeftRunning) {
  const QString program = writeScript(folder_, "forking.sh", "exec setsid --fork sleep 10");
  AppSettings::setValue(kProgramKey, program);
  startSolverSystem();
  QStringList errors;
  QObject::connect(runner_.get(), &ClientRunner::errorHappened,
                   [&](const QString& text) { errors << text; });
  ASSERT_TRUE(
      waitUntil([&] { return !errors.isEmpty() && errors.last().contains("giving up."); }, 30000))
      << errors.join('|').toStdString();
  const QRegularExpression told(
      "^The client process stopped 3 times in a row shortly after its start, giving up\\. The "
      "solver program \"[^\"]*forking.sh\" \\(process (\\d+)\\) exited with status 0 before "
      "connecting to the workbench, leaving process (\\d+) \\(\"(setsid|sleep)\"\\), which it "
      "started, running: it forked, and its first process ended\\. The solver must run in the "
      "process that the workbench starts, so a solver program must exec it rather than start it "
      "in another \\(setsid --fork, a start in the background\\): in a script, exec orim "
      "\"\\$@\", or exec setsid orim \"\\$@\" to give it a session of its own\\.$");
  const QRegularExpressionMatch match = told.match(errors.last());
  ASSERT_TRUE(match.hasMatch()) << errors.last().toStdString();
  EXPECT_NE(match.captured(1), match.captured(2));
  EXPECT_FALSE(server_->isConnected());
  ::kill(pid_t(match.captured(2).toLongLong()), SIGKILL);
}

// A solver program that connects and then ends by itself (a solver of another version, one
// that fails at its start): each end is told at once with how it ended and when the program
// starts again, the waits grow, and the runner gives up with the count of the ends that led to
// it. So does a program that never connects and each time ends later than a quick failure.
TEST_F(SolverRunnerTest, ASolverThatConnectsAndEndsIsToldEachTime) {
  const QString program = QStringLiteral(ENDING_SOLVER_BINARY);
  AppSettings::setValue(kProgramKey, program);
  const struct {
    const char* status;
    const char* how;
  } cases[] = {{"0", "exited with status 0"}, {"3", "exited with status 3"}, {"kill", "crashed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    qputenv("ENDING_SOLVER_STATUS", c.status);
    qputenv("ENDING_SOLVER_STAY_MS", "300");
    startSolverSystem();
    // Waits of 0.1, 0.2 and 0.4 s; the fourth quick end gives up.
    runner_->setRestartPolicy(100, 400, 10000, 3);
    QStringList errors;
    QList<qint64> pids;
    QObject::connect(runner_.get(), &ClientRunner::errorHappened,
                     [&](const QString& text) { errors << text; });
    QObject::connect(runner_.get(), &ClientRunner::processStarted,
                     [&](qint64 pid) { pids << pid; });
    ASSERT_TRUE(
        waitUntil([&] { return !errors.isEmpty() && errors.last().contains("giving up"); }, 30000))
        << errors.join('|').toStdString();
    spinFor(600);
    ASSERT_EQ(pids.size(), 4);
    // A crash is told by the process object first ("Process crashed").
    const QStringList told = errors.filter(" after it connected to the workbench.");
    ASSERT_EQ(told.size(), 3) << errors.join('|').toStdString();
    const char* const waits[] = {"0.1", "0.2", "0.4"};
    for (int i = 0; i < 3; ++i) {
      const QString start = QStringLiteral("The solver program \"%1\" (process %2) %3, ")
                                .arg(program)
                                .arg(pids[i])
                                .arg(c.how);
      EXPECT_TRUE(told[i].startsWith(start)) << told[i].toStdString();
      EXPECT_TRUE(told[i].endsWith(QStringLiteral(" s after it connected to the workbench. It is "
                                                  "started again in %1 s.")
                                       .arg(waits[i])))
          << told[i].toStdString();
    }
    EXPECT_EQ(errors.last(),
              QStringLiteral("The client process stopped 4 times in a row shortly after its "
                             "start, giving up. The solver program \"%1\" stopped within 10 s of "
                             "each start; the last time it %2.")
                  .arg(program, c.how));
    runner_.reset();
    comm()->setSocketController(nullptr);
    server_.reset();
  }
  qunsetenv("ENDING_SOLVER_STATUS");
  qunsetenv("ENDING_SOLVER_STAY_MS");

  // Ends before connecting, each later than a quick failure: counted all the same.
  const QString late = writeScript(folder_, "late_end.sh", "sleep 0.6\nexit 0");
  AppSettings::setValue(kProgramKey, late);
  startSolverSystem();
  runner_->setRestartPolicy(100, 400, 300, 10);
  ASSERT_TRUE(waitUntil(
      [&] { return runner_->hasError() && runner_->errorMessage().contains("giving up"); }, 30000));
  EXPECT_TRUE(runner_->errorMessage().startsWith(
      "The client process stopped 3 times in a row before it connected, giving up. The solver "
      "program \"" +
      late + "\" (process "))
      << runner_->errorMessage().toStdString();
}

// The workbench's solver under a data limit (ulimit -d, here set by a solver program that execs
// the solver under it): it starts, and a job is told what a script run needs, not a crash.
TEST_F(SolverRunnerTest, ASolverUnderADataLimitSaysWhatAScriptRunNeeds) {
  if (QStandardPaths::findExecutable("prlimit").isEmpty())
    GTEST_SKIP() << "prlimit is not installed";
  const QString orim = AppSettings::getValue(kProgramKey).toString();
  AppSettings::setValue(
      kProgramKey,
      writeScript(folder_, "limited.sh", "exec prlimit --data=1073741824 '" + orim + "' \"$@\""));
  ASSERT_TRUE(startSolver());
  SolverTestJob job;
  orim_test::JobResult result(job);
  ASSERT_TRUE(job.start());
  ASSERT_TRUE(result.wait());
  const QString said = user_messages_.join('\n') + outputs_.join('\n');
  EXPECT_TRUE(said.contains("Solver process ran out of memory. Every script run needs "))
      << said.toStdString();
  EXPECT_TRUE(said.contains("the data-segment limit (ulimit -d) is 1024 MiB"))
      << said.toStdString();
  EXPECT_TRUE(server_->isConnected());
}

TEST_F(SolverRunnerTest, Environment) {
  qputenv("ORIM_RUNNER_TEST_VARIABLE", "kept");
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first);
    ExposedRunner runner(first);
    QProcess process;
    runner.setupProcess(&process);
    const QProcessEnvironment environment = process.processEnvironment();
    EXPECT_EQ(environment.value("PELZO_APPLICATION_PATH"), QCoreApplication::applicationFilePath());
    EXPECT_EQ(environment.value("PELZO_FIRST_INSTANCE"), first ? "1" : "0");
    EXPECT_EQ(environment.value("ORIM_RUNNER_TEST_VARIABLE"), "kept");
  }
  qunsetenv("ORIM_RUNNER_TEST_VARIABLE");
}

}  // namespace
