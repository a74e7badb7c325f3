#include "platform/keep_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>

namespace {

// Set after the first failure: a bus that is missing or a login manager that
// refuses stays so for the life of the process, and every script run would
// otherwise meet the same failure again.
std::atomic<bool> inhibitor_unavailable{false};

// How long the bus waits for the login manager's answer before it gives the
// call up; the script does not wait for it.
constexpr int kInhibitTimeoutMs = 25000;
// How long a script waits for the answer before it starts: a login manager
// that answers at once has the lock in place before the script's first line.
constexpr int kAnswerWaitMs = 200;

void giveUp(const QString& reason) {
  if (!inhibitor_unavailable.exchange(true))
    qInfo("The system may sleep while scripts run: %s", qUtf8Printable(reason));
}

// Gives up asking when the answer is a refusal; false then.
bool judgeAnswer(const QDBusPendingCall& call) {
  const QDBusPendingReply<QDBusUnixFileDescriptor> reply(call);
  if (reply.isError()) {
    giveUp(QStringLiteral("the login manager refused a sleep inhibitor lock (%1).")
               .arg(reply.error().message()));
    return false;
  }
  if (!reply.value().isValid()) {
    giveUp(QStringLiteral("the login manager sent no sleep inhibitor lock."));
    return false;
  }
  return true;
}

}  // namespace

KeepSystemAwake::KeepSystemAwake() {
  if (inhibitor_unavailable.load())
    return;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    giveUp(QStringLiteral("there is no system bus."));
    return;
  }
  if (!(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
    giveUp(QStringLiteral("the system bus passes no file descriptors."));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  const QString who = QCoreApplication::applicationName();
  call << QStringLiteral("sleep") << (who.isEmpty() ? QStringLiteral("orim") : who)
       << QStringLiteral("A script is running.") << QStringLiteral("block");
  call_.emplace(bus.asyncCall(call, kInhibitTimeoutMs));
  // The bus's own thread receives the answer; this one only looks.
  const QDeadlineTimer deadline(kAnswerWaitMs);
  while (!call_->isFinished() && !deadline.hasExpired()) QThread::msleep(1);
  if (call_->isFinished() && !judgeAnswer(*call_))
    call_.reset();
}

bool KeepSystemAwake::holdsLock() const {
  if (!call_ || !call_->isFinished())
    return false;
  const QDBusPendingReply<QDBusUnixFileDescriptor> reply(*call_);
  return reply.isValid() && reply.value().isValid();
}

KeepSystemAwake::~KeepSystemAwake() {
  if (!call_)
    return;
  if (call_->isFinished()) {
    // A refusal that came while the script ran still stops the asking. The
    // last copy of the descriptor goes with the answer: the lock ends.
    judgeAnswer(*call_);
    return;
  }
  // An answer still on its way is judged when it arrives (a refusal or a
  // login manager that never answers stops the asking) and dropped at once,
  // with the lock it brings.
  auto* watcher = new QDBusPendingCallWatcher(*call_, QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [](QDBusPendingCallWatcher* finished) {
                     judgeAnswer(*finished);
                     finished->deleteLater();
                   });
}
