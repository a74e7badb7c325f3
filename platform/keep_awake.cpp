#include "platform/keep_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace {

// Set after the first failure: a bus that is missing or a login manager that
// does not answer stays so for the life of the process, and every script run
// would otherwise wait for the same failure again.
std::atomic<bool> inhibitor_unavailable{false};

// A login manager that hangs must not hold a script back for long.
constexpr int kInhibitTimeoutMs = 5000;

void giveUp(const QString& reason) {
  if (!inhibitor_unavailable.exchange(true))
    qInfo("The system may sleep while scripts run: %s", qUtf8Printable(reason));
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
  const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, kInhibitTimeoutMs);
  if (!reply.isValid()) {
    giveUp(QStringLiteral("the login manager refused a sleep inhibitor lock (%1).")
               .arg(reply.error().message()));
    return;
  }
  if (!reply.value().isValid()) {
    giveUp(QStringLiteral("the login manager sent no sleep inhibitor lock."));
    return;
  }
  lock_ = reply.value();
}

KeepSystemAwake::~KeepSystemAwake() {
  // The last copy of the descriptor goes with it: the lock ends.
  lock_ = QDBusUnixFileDescriptor();
}
