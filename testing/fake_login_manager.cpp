/*
 * Starts a private dbus-daemon, reads the address it prints, and registers a Service that hands
 * out pipe writing ends as locks. Inhibit runs on thread_ while the test reads the records from
 * its own thread, so the service keeps its state behind one mutex. The address is stored last, so
 * isRunning() turns true only after each earlier step succeeded.
 */
#include "testing/fake_login_manager.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace orim_test {

namespace {

const char kConnectionName[] = "orim_test_fake_login_manager";

}  // namespace

class FakeLoginManager::Service : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  ~Service() override {
    for (const int fd : read_ends_) ::close(fd);
  }

  QStringList calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

  // A lock is open while some process holds its writing end.
  int heldLocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int held = 0;
    for (const int fd : read_ends_) {
      pollfd entry{fd, POLLIN, 0};
      // Nothing is ever written to the pipe, so a poll result of 0 means a writing end is still
      // open. Once the last one closes, poll reports the hang-up and returns 1.
      if (::poll(&entry, 1, 0) == 0)
        ++held;
    }
    return held;
  }

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    {
      // The lock ends with this inner block, because newLock() takes the same non-recursive mutex
      // and would deadlock under it.
      std::lock_guard<std::mutex> lock(mutex_);
      calls_ << QStringList{what, who, why, mode}.join('|');
      if (holding_) {
        // A delayed reply makes Qt send nothing for the value returned here, so the empty
        // descriptor never reaches the caller. The stored message is what the later reply is made
        // from.
        setDelayedReply(true);
        held_.append(message());
        return QDBusUnixFileDescriptor();
      }
    }
    return newLock();
  }

 public:
  // Setting this back to false only affects later calls; those already held wait for
  // answerHeldCalls().
  void setHoldingAnswers(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = hold;
  }

  void answerHeldCalls() {
    QList<QDBusMessage> held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Swapping under the mutex empties the list, so each call is answered once, and leaves the
      // mutex free for newLock() below.
      held.swap(held_);
    }
    QDBusConnection bus(kConnectionName);
    for (const QDBusMessage& call : held)
      bus.send(call.createReply(QVariant::fromValue(newLock())));
  }

 private:
  // The descriptor object holds its own copy until the reply is sent.
  QDBusUnixFileDescriptor newLock() {
    int ends[2];
    // O_CLOEXEC keeps both ends out of programs this process starts; an inherited writing end
    // would make the lock look held after its real holder let go.
    if (::pipe2(ends, O_CLOEXEC) != 0)
      return QDBusUnixFileDescriptor();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      read_ends_.push_back(ends[0]);
    }
    // The descriptor object duplicates ends[1], so the original is closed right after; left open,
    // it would keep this lock counted as held.
    const QDBusUnixFileDescriptor lock_end(ends[1]);
    ::close(ends[1]);
    return lock_end;
  }

  mutable std::mutex mutex_;
  QStringList calls_;
  std::vector<int> read_ends_;
  bool holding_ = false;
  QList<QDBusMessage> held_;
};

FakeLoginManager::FakeLoginManager(bool with_manager) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (program.isEmpty())
    return;
  daemon_.start(program, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  if (!daemon_.waitForStarted(10000))
    return;
  QElapsedTimer clock;
  clock.start();
  QByteArray line;
  // The address may arrive in pieces, so output is gathered until a full line is there or 10
  // seconds have passed.
  while (!line.contains('\n') && clock.elapsed() < 10000) {
    daemon_.waitForReadyRead(100);
    line += daemon_.readAllStandardOutput();
  }
  const QString address = QString::fromUtf8(line).trimmed();
  if (address.isEmpty())
    return;
  if (with_manager) {
    QDBusConnection bus = QDBusConnection::connectToBus(address, kConnectionName);
    service_ = new Service();
    // On its own thread the service can answer while the test's thread is blocked, for example in
    // waitForHeldLocks().
    service_->moveToThread(&thread_);
    thread_.start();
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.login1")) ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/login1"), service_,
                            QDBusConnection::ExportAllSlots))
      return;
  }
  address_ = address;
}

FakeLoginManager::~FakeLoginManager() {
  if (service_ != nullptr) {
    // The object leaves the bus before its thread stops and it is deleted, so no call can reach a
    // dead service.
    QDBusConnection(kConnectionName).unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(kConnectionName);
  }
  thread_.quit();
  thread_.wait();
  delete service_;
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000))
      daemon_.kill();
    daemon_.waitForFinished(5000);
  }
}

QStringList FakeLoginManager::calls() const {
  return service_ != nullptr ? service_->calls() : QStringList();
}

int FakeLoginManager::heldLocks() const {
  return service_ != nullptr ? service_->heldLocks() : 0;
}

void FakeLoginManager::setHoldingAnswers(bool hold) {
  if (service_ != nullptr)
    service_->setHoldingAnswers(hold);
}

void FakeLoginManager::answerHeldCalls() {
  if (service_ != nullptr)
    service_->answerHeldCalls();
}

bool FakeLoginManager::waitForHeldLocks(int count, int ms) const {
  QElapsedTimer clock;
  clock.start();
  while (heldLocks() != count && clock.elapsed() < ms) QThread::msleep(10);
  // Counts once more after the loop, which ends on a timeout as well as on a match.
  return heldLocks() == count;
}

}  // namespace orim_test

#include "fake_login_manager.moc"
