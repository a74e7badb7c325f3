// The solver process's command line and environment.

#include "ide/solver_runner.h"
#include "ide/solver_test_job.h"
#include "libraries/support/app_settings.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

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
