// The stand-in for IMLCRun; see fake_imlcrun.h.

#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"
#include "testing/fake_imlcrun/fake_imlcrun_model.h"

#include "libraries/sparameters/touchstone_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Failure to open the log is ignored, so logging never changes the outcome of a run. The file
// closes on return, which puts the entry in it before crash mode can abort.
void logCall(int argc, char** argv) {
  QFile log(QString::fromLatin1(fake_imlcrun::kCallLog));
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
    return;
  QByteArray entry = "cwd=" + QFile::encodeName(QDir::currentPath()) + "\n";
  for (int i = 1; i < argc; ++i)
    entry += QByteArray("arg=") + QByteArray(argv[i]) + QByteArray("\n");
  entry += "pid=" + QByteArray::number(qint64(::getpid())) + "\n--\n";
  log.write(entry);
}

// Starts the two processes of the spawn mode and returns their ids.
QList<qint64> spawnProcesses() {
  QList<qint64> spawned;
  // This child stays in the caller's process group. It leaves through _exit(), so it does not
  // flush or clean up state copied from the parent.
  const pid_t in_group = ::fork();
  if (in_group == 0) {
    ::sleep(60);
    ::_exit(0);
  }
  spawned << in_group;
  // A new session of its own, whose child is orphaned at once.
  int ids[2];
  // The orphan is a grandchild, whose id only the process in between learns from fork(); the pipe
  // brings it back here.
  if (::pipe(ids) != 0)
    return spawned;
  const pid_t leaving = ::fork();
  if (leaving == 0) {
    ::setsid();
    const pid_t orphan = ::fork();
    if (orphan == 0) {
      ::sleep(60);
      ::_exit(0);
    }
    const bool written = ::write(ids[1], &orphan, sizeof(orphan)) == sizeof(orphan);
    ::_exit(written ? 0 : 1);
  }
  pid_t orphan = 0;
  // Blocks until the id arrives; waitpid() then reaps the process in between.
  if (::read(ids[0], &orphan, sizeof(orphan)) == sizeof(orphan))
    spawned << orphan;
  ::waitpid(leaving, nullptr, 0);
  return spawned;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // write() may only buffer the bytes, so flush() is needed to notice an error such as a full
  // disk.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  logCall(argc, argv);
  const QByteArray mode = qgetenv("FAKE_IMLCRUN_MODE");
  if (mode == "crash")
    std::abort();
  if (mode == "spawn") {
    QByteArray ids;
    for (const qint64 pid : spawnProcesses()) ids += QByteArray::number(pid) + "\n";
    // Written before the sleep below, so a test can read the ids while this process is still
    // running.
    writeFile(QString::fromLatin1(fake_imlcrun::kSpawnedLog), ids);
  }
  if (mode == "sleep" || mode == "spawn") {
    bool ok = false;
    // ok is false when the variable is unset or not a number, which selects the 30 seconds.
    const int seconds = qEnvironmentVariableIntValue("FAKE_IMLCRUN_SLEEP_S", &ok);
    ::sleep(ok ? unsigned(seconds) : 30u);
  }
  // Checked after the modes above, so crash, spawn and sleep act whatever the arguments are.
  if (argc != 4 || QByteArray(argv[2]) != "-f") {
    std::fprintf(stderr, "usage: %s <deck.imp> -f <result.s4p>\n", argv[0]);
    return 2;
  }

  QFile deck_file(QFile::decodeName(argv[1]));
  if (!deck_file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "fake IMLCRun: cannot open deck %s\n", argv[1]);
    return 2;
  }
  fake_imlcrun::Deck deck;
  const QString error = fake_imlcrun::parseDeck(deck_file.readAll(), deck);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "fake IMLCRun: %s\n", qPrintable(error));
    return 2;
  }

  if (mode == "bursts") {
    for (int i = 1; i <= 3; ++i) {
      std::printf("%s %d of 3\n", fake_imlcrun::kBurstLine, i);
      // Output to a pipe is block buffered; without the flush the three lines would arrive
      // together at exit.
      std::fflush(stdout);
      ::usleep(600 * 1000);
    }
  }
  if (mode != "nofile") {
    const QString result = QFile::decodeName(argv[3]);
    const QFileInfo info(result);
    // completeBaseName() removes only the last suffix, so a.b.s4p gets a.b.tab.
    const QString table = info.path() + "/" + info.completeBaseName() + ".tab";
    if (!writeFile(result, writeTouchstone(fake_imlcrun::coupledStripline(deck))) ||
        !writeFile(table, QByteArray(fake_imlcrun::kTabText))) {
      std::fprintf(stderr, "fake IMLCRun: cannot write %s\n", argv[3]);
      return 2;
    }
  }
  return mode == "exit3" ? 3 : 0;
}
