// IMLCRun ends with the process that runs it when that process holds a job object, and the
// processes IMLCRun starts end with IMLCRun.

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/tests/imlc_test_support.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"
#include "testing/process_state.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace {

using imlc_test::ImlcTest;

// Whether the process runs; a zombie that nobody reaps has ended.
bool alive(qint64 pid) {
  return orim_test::processRuns(pid);
}

// The processes the fake's spawn mode started in `folder`, once it has written them.
QList<qint64> spawnedProcesses(const QString& folder) {
  QFile log(folder + "/" + fake_imlcrun::kSpawnedLog);
  QList<qint64> spawned;
  if (log.open(QIODevice::ReadOnly))
    for (const QByteArray& line : log.readAll().split('\n'))
      if (!line.isEmpty())
        spawned << line.toLongLong();
  return spawned;
}

bool allEnded(const QList<qint64>& pids, int wait_ms) {
  QElapsedTimer clock;
  clock.start();
  const auto any_alive = [&pids] {
    return std::any_of(pids.begin(), pids.end(), [](qint64 pid) { return alive(pid); });
  };
  while (any_alive() && clock.elapsed() < wait_ms) QThread::msleep(10);
  return !any_alive();
}

TEST_F(ImlcTest, KillingTheRunningProcessEndsIMLCRun) {
  write("work/smooth.imp", fake_imlcrun::sampleDeck());
  for (const bool with_job : {true, false}) {
    SCOPED_TRACE(with_job ? "with the job object" : "without a job object");
    const int calls_before = imlc_test::fakeCalls(path("work")).size();
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FAKE_IMLCRUN_MODE", "sleep");
    environment.insert("FAKE_IMLCRUN_SLEEP_S", "20");
    probe.setProcessEnvironment(environment);
    QStringList args = {path("settings"), FAKE_IMLCRUN_BINARY, path("work/smooth.imp")};
    if (!with_job)
      args << "--no-job";
    probe.start(IMLC_RUN_PROBE, args);
    ASSERT_TRUE(probe.waitForStarted(5000));

    QElapsedTimer clock;
    clock.start();
    while (imlc_test::fakeCalls(path("work")).size() == calls_before && clock.elapsed() < 10000)
      QThread::msleep(20);
    const QList<imlc_test::FakeCall> calls = imlc_test::fakeCalls(path("work"));
    ASSERT_EQ(calls.size(), calls_before + 1);
    const qint64 fake = calls.last().pid;
    ASSERT_TRUE(alive(fake));

    probe.kill();
    ASSERT_TRUE(probe.waitForFinished(5000));
    clock.restart();
    while (alive(fake) && clock.elapsed() < 1000) QThread::msleep(10);
    EXPECT_EQ(alive(fake), !with_job);
    if (alive(fake))
      ::kill(pid_t(fake), SIGKILL);
  }
}

// A process started in a process group of its own, as the workbench starts its solver.
class GroupLeader : public QProcess {
 protected:
  void setupChildProcess() override { ::setpgid(0, 0); }
};

// Whatever IMLCRun starts ends with the run: what it leaves behind when it ends, and all of it
// when the process running it is killed, a process that left IMLCRun's process group and lost
// its parent included; also when that process is killed with its whole process group, as the
// workbench ends its solver.
TEST_F(ImlcTest, ProcessesStartedByIMLCRunEndWithTheRun) {
  write("work/smooth.imp", fake_imlcrun::sampleDeck());
  setMode("spawn");
  qputenv("FAKE_IMLCRUN_SLEEP_S", "0");
  const PortNetworkPtr result = Core::materialCharacterizationRunImlcOnFile(
      path("work/smooth.imp"), true, "smooth_imlc.s4p", createProcessJobObject(false));
  qunsetenv("FAKE_IMLCRUN_SLEEP_S");
  setMode(nullptr);
  EXPECT_EQ(result->getMatrix().getNumPorts(), 4u);
  QList<qint64> spawned = spawnedProcesses(path("work"));
  ASSERT_EQ(spawned.size(), 2);
  EXPECT_TRUE(allEnded(spawned, 0)) << "left behind by a run that ended";
  for (const qint64 pid : spawned) ::kill(pid_t(pid), SIGKILL);

  for (const bool whole_group : {false, true}) {
    SCOPED_TRACE(whole_group ? "killed with its process group" : "killed");
    QFile::remove(path("work/") + fake_imlcrun::kSpawnedLog);
    GroupLeader probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("FAKE_IMLCRUN_MODE", "spawn");
    environment.insert("FAKE_IMLCRUN_SLEEP_S", "20");
    probe.setProcessEnvironment(environment);
    probe.start(IMLC_RUN_PROBE, {path("settings"), FAKE_IMLCRUN_BINARY, path("work/smooth.imp")});
    ASSERT_TRUE(probe.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    while (spawnedProcesses(path("work")).size() < 2 && clock.elapsed() < 10000)
      QThread::msleep(20);
    spawned = spawnedProcesses(path("work"));
    ASSERT_EQ(spawned.size(), 2);
    spawned << imlc_test::fakeCalls(path("work")).last().pid;
    EXPECT_TRUE(std::all_of(spawned.begin(), spawned.end(), alive));

    if (whole_group)
      ::kill(-pid_t(probe.processId()), SIGKILL);
    else
      probe.kill();
    ASSERT_TRUE(probe.waitForFinished(5000));
    EXPECT_TRUE(allEnded(spawned, 2000)) << "left behind by a killed run";
    for (const qint64 pid : spawned) ::kill(pid_t(pid), SIGKILL);
  }
}

}  // namespace
