// The workbench as a process: its solver system, restarts, the single
// instance and the second instance.

#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// An unreadable file gives an empty string instead of a failure, so a log that does not exist yet
// simply counts as holding no match and the caller goes on polling.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Signal 0 delivers nothing and only checks that the pid exists. A zombie passes that check, so
// the state after the closing parenthesis of the command name in /proc is examined too. The test
// for a positive pid matters because kill() with 0 addresses the caller's whole process group and
// would succeed.
bool processAlive(qint64 pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0 &&
         !readText(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

// Runs ORIM_BINARY as real child processes and observes them from outside, through the logs in
// their working folders, the settings file, exit codes and /proc. Each workbench needs a folder of
// its own, since the folder is what tells one log from another.
class WorkbenchProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp();
    ASSERT_TRUE(shared_.isValid());
    QDir(shared_.path()).mkpath("config");
    QDir(shared_.path()).mkpath("runtime");
    // The XDG base directory specification demands that the runtime folder be accessible to its
    // owner only.
    QFile::setPermissions(QDir(shared_.path()).filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    // The test body has returned by now, so its local folders are already removed, while shared_
    // lasts until the fixture is destroyed. Waiting after the kill reaps the child before that
    // happens.
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
  }

  // A workbench in its own working folder; all of them share the user's
  // runtime and configuration folders.
  QProcess* startWorkbench(const QString& folder, const QStringList& arguments = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the shell that runs the tests would otherwise reach the workbench and
    // could blur the check of this variable in SecondInstances.
    environment.remove("PELZO_FIRST_INSTANCE");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QDir(shared_.path()).filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", QDir(shared_.path()).filePath("runtime"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder);
    process->start(QStringLiteral(ORIM_BINARY), arguments);
    // ASSERT_TRUE needs a void function, hence EXPECT_TRUE: after a failed start the caller still
    // gets a valid pointer, to a process that is not running.
    EXPECT_TRUE(process->waitForStarted(10000));
    // The vector owns the process. Callers keep the raw pointer, which stays valid when the vector
    // grows because only the unique_ptr moves.
    processes_.push_back(std::move(process));
    return processes_.back().get();
  }

  static QString file(const QString& folder, const char* name) {
    return readText(QDir(folder).filePath(QString::fromLatin1(name)));
  }
  static bool waitFor(const QString& folder, const char* name, const QString& text, int count = 1,
                      int timeout_ms = 60000) {
    // Counts over the whole log, not over what was added since the last call. To wait for a
    // repeated event, pass the total: 2 for the second connection.
    return waitUntil([&] { return file(folder, name).count(text) >= count; }, timeout_ms);
  }
  // The solver's pid line comes from the workbench's main thread when it sees
  // the process run, the connection's line from the socket worker: on a
  // loaded machine the solver can connect first, so tests that want the pid
  // wait for its line.
  static bool waitForSolverStarts(const QString& folder, const char* name, int count = 1) {
    return waitFor(folder, name, "Client process started, pid: ", count);
  }
  // The pids come in log order, so a log naming 412 and then 530 gives {412, 530}: the first
  // solver and its replacement. Callers read them with value(), which yields 0 for a missing
  // entry, and processAlive() rejects 0.
  static QList<qint64> solverPids(const QString& log) {
    QList<qint64> pids;
    QRegularExpressionMatchIterator it =
        QRegularExpression("Client process started, pid: (\\d+)").globalMatch(log);
    while (it.hasNext()) pids << it.next().captured(1).toLongLong();
    return pids;
  }

  // Declared before processes_ and therefore destroyed after it, so the folder outlasts the
  // process objects that use it.
  QTemporaryDir shared_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(WorkbenchProcess, StartsItsSolverRestartsItAndTakesItAlong) {
  QTemporaryDir folder;
  QProcess* workbench = startWorkbench(folder.path());
  const QString accepted = "Local server accepted connection from client.";
  ASSERT_TRUE(waitFor(folder.path(), "log_ide.txt", accepted))
      << file(folder.path(), "log_ide.txt").toStdString();
  ASSERT_TRUE(waitForSolverStarts(folder.path(), "log_ide.txt"))
      << file(folder.path(), "log_ide.txt").toStdString();

  const QString log = file(folder.path(), "log_ide.txt");
  // The program finds its style sheet below the source tree.
  EXPECT_FALSE(log.contains("Could not open stylesheet")) << log.toStdString();
  // The server's status lines carry no function prefix; the solver starts once it listens.
  const QString listening = "Local server started listening, executing solver.";
  // indexOf() gives -1 for a missing text, which would pass the order check below on its own.
  ASSERT_GE(log.indexOf(listening), 0) << log.toStdString();
  EXPECT_LT(log.indexOf(listening), log.indexOf(accepted));
  for (const QString& status : {listening, accepted})
    EXPECT_TRUE(log.contains("[ide] " + status)) << status.toStdString();
  // The captured id must return in the solver's command line: 3f09a1b2c3d4e5f6 here means
  // --from-ide=orim-3f09a1b2c3d4e5f6 there.
  const QRegularExpressionMatch instance =
      QRegularExpression("IDE instance ([0-9a-f]{16}), first\\.").match(log);
  ASSERT_TRUE(instance.hasMatch()) << log.toStdString();
  EXPECT_NE(instance.captured(1), QString(16, '0'));
  EXPECT_TRUE(log.contains(QStringLiteral("Starting process: %1 --solver --from-ide=orim-%2 "
                                          "--verbose")
                               .arg(ORIM_BINARY, instance.captured(1))))
      << log.toStdString();

  // A killed solver is reported and replaced by a new one that connects.
  const qint64 first_solver = solverPids(log).value(0);
  // Has to be fatal: with a pid of 0 the kill below would hit the test's own process group.
  ASSERT_TRUE(processAlive(first_solver));
  ::kill(static_cast<pid_t>(first_solver), SIGKILL);
  ASSERT_TRUE(waitFor(folder.path(), "log_ide.txt", accepted, 2))
      << file(folder.path(), "log_ide.txt").toStdString();
  ASSERT_TRUE(waitForSolverStarts(folder.path(), "log_ide.txt", 2))
      << file(folder.path(), "log_ide.txt").toStdString();
  const QString after = file(folder.path(), "log_ide.txt");
  // The 9 is the number of SIGKILL, the signal sent above.
  EXPECT_TRUE(after.contains("Client process stopped (crashed), exit code: 9."));
  EXPECT_TRUE(after.contains("Restarting client process."));
  // Exactly one, for the killed solver; its replacement is still connected.
  EXPECT_EQ(after.count("[ide] Local server disconnected from client."), 1) << after.toStdString();
  const qint64 second_solver = solverPids(after).value(1);
  ASSERT_NE(second_solver, 0);
  EXPECT_NE(second_solver, first_solver);

  // The solver does not outlive a killed workbench.
  ::kill(static_cast<pid_t>(workbench->processId()), SIGKILL);
  // SIGKILL leaves the workbench no chance to stop its solver. The solver is not a child of this
  // test, so its end can only be seen through its pid.
  workbench->waitForFinished(30000);
  EXPECT_TRUE(waitUntil([&] { return !processAlive(second_solver); }, 30000));
}

TEST_F(WorkbenchProcess, SecondInstances) {
  QTemporaryDir first_folder;
  startWorkbench(first_folder.path());
  // The first workbench must be up before others start, or they could compete for being first.
  ASSERT_TRUE(waitFor(first_folder.path(), "log_ide.txt", "accepted connection from client"));

  // Forwarding from another folder: the running instance gets the absolute
  // file with its blank escaped, the arguments two blanks apart.
  QTemporaryDir other;
  QDir(other.path()).mkpath("my dir");
  QFile project(QDir(other.path()).filePath("my dir/p.siproj"));
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  project.write(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoProject>\n"
      "<project version=\"1\" name=\"Forwarded\" type=\"si\"/>\n");
  project.close();
  // The relative path is resolved against the working folder that startWorkbench() sets, here
  // other.
  QProcess* forwarding = startWorkbench(other.path(), {"--single-instance", "my dir/p.siproj"});
  ASSERT_TRUE(forwarding->waitForFinished(30000));
  EXPECT_EQ(forwarding->exitCode(), 2);
  EXPECT_TRUE(
      file(other.path(), "stderr_ide.txt").contains("Activating an already running instance."));
  const QString expected =
      QStringLiteral(
          "Message from another instance: \"%1  --single-instance  %2/my\\ dir/p.siproj\".")
          .arg(ORIM_BINARY, other.path());
  EXPECT_TRUE(waitFor(first_folder.path(), "log_ide.txt", expected))
      << file(first_folder.path(), "log_ide.txt").toStdString();
  // The running workbench opens the forwarded project, though it has no task types.
  EXPECT_TRUE(waitFor(first_folder.path(), "log_ide.txt",
                      QStringLiteral("Loading project: \"%1/my dir/p.siproj\".").arg(other.path())))
      << file(first_folder.path(), "log_ide.txt").toStdString();

  // A plain second workbench only pings the first and starts as not first.
  QTemporaryDir second_folder;
  startWorkbench(second_folder.path());
  // A workbench that is not first logs to stderr_ide.txt, so waiting on log_ide.txt here would run
  // into the timeout.
  ASSERT_TRUE(waitFor(second_folder.path(), "stderr_ide.txt", "accepted connection from client"))
      << file(second_folder.path(), "stderr_ide.txt").toStdString();
  ASSERT_TRUE(waitForSolverStarts(second_folder.path(), "stderr_ide.txt"))
      << file(second_folder.path(), "stderr_ide.txt").toStdString();
  const QString second_log = file(second_folder.path(), "stderr_ide.txt");
  EXPECT_TRUE(
      QRegularExpression("IDE instance [0-9a-f]{16}, not first\\.").match(second_log).hasMatch());
  EXPECT_FALSE(QFile::exists(QDir(second_folder.path()).filePath("log_ide.txt")));
  const qint64 solver = solverPids(second_log).value(0);
  // Read from the solver, not the workbench, which shows that the variable is handed down. The
  // entries are separated by NUL bytes, and splitting there compares whole entries instead of
  // substrings.
  QFile environment_file(QStringLiteral("/proc/%1/environ").arg(solver));
  ASSERT_TRUE(environment_file.open(QIODevice::ReadOnly)) << solver;
  const QByteArray environ = environment_file.readAll();
  EXPECT_TRUE(environ.split('\0').contains("PELZO_FIRST_INSTANCE=0")) << solver;
  // Both reached the first instance: the forwarded arguments and the ping.
  EXPECT_EQ(file(first_folder.path(), "log_ide.txt").count("Message from another instance"), 2);
}

TEST_F(WorkbenchProcess, StartupReportAndDefaultsThatKeepStoredValues) {
  // A value the user set survives the first-start defaults.
  const QString settings_file = QDir(shared_.path()).filePath("config/Ostrevo/Calvorin.ini");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(settings_file).path()));
  QFile stored(settings_file);
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
  stored.write("[ide]\ninterface_autosave_period_min=42\n");
  stored.close();

  QTemporaryDir folder;
  startWorkbench(folder.path());
  ASSERT_TRUE(waitFor(folder.path(), "log_ide.txt", "Entering main loop."))
      << file(folder.path(), "log_ide.txt").toStdString();
  const QString log = file(folder.path(), "log_ide.txt");
  // Entries that end in a blank check the label only, as their values depend on the machine.
  const QString lines[] = {
      QStringLiteral("[ide] IdeApplication::run(): IDE starting..."),
      QStringLiteral("[ide] Current directory is \"%1\".").arg(QDir(folder.path()).path()),
      "[ide] CPU architecture: ",
      "[ide] OS kernel: linux ",
      "[ide] Pretty product name: ",
      "[ide] Product type / version: ",
      "[ide] OS release: ",
      "[ide] OpenMP dynamic: ",
      "[ide] OpenMP number of processors: ",
      "[ide] OpenMP nested: ",
      "[ide] Application style: ",
      "[ide] Entering main loop.",
  };
  for (const QString& line : lines) EXPECT_TRUE(log.contains(line)) << line.toStdString();
  EXPECT_FALSE(log.contains("Windows version"));

  // The defaults may reach the disk after the main loop is entered, so the file is polled for one
  // of them first.
  ASSERT_TRUE(
      waitUntil([&] { return readText(settings_file).contains("solver_debug_mode"); }, 60000))
      << readText(settings_file).toStdString();
  const QString settings = readText(settings_file);
  // The 42 was stored by the test, while the false values were not: existing keys are kept and
  // missing ones filled in.
  for (const char* entry :
       {"interface_autosave_period_min=42", "interface_autosave_projects_periodically=false",
        "interface_show_ids=false", "solver_debug_mode=false"})
    EXPECT_TRUE(settings.contains(QLatin1String(entry))) << entry << "\n" << settings.toStdString();
}

}  // namespace
