// IMLCRun ends with the process that runs it when that process holds a job object.

#include "core/material_characterization/tests/imlc_test_support.h"
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using imlc_test::ImlcTest;

// Whether the process runs; a zombie that nobody reaps has ended.
bool alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return false;
  const QByteArray text = stat.readAll();
  const int end_of_name = text.lastIndexOf(')');
  const char state =
      end_of_name >= 0 && end_of_name + 2 < text.size() ? text[end_of_name + 2] : '?';
  return state != 'Z' && state != 'X';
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

}  // namespace
