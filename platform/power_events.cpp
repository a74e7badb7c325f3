/*
 * Subscribes once, at construction, to the login manager's sleep signal and passes each notice to
 * the stored handler.
 */
#include "platform/power_events.h"

#include <QDBusConnection>

#include <utility>

PowerEventWatcher::PowerEventWatcher(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected())
    return;
  // Qt looks the slot up by its text at run time, so a renamed slot still compiles but leaves
  // connected_ false.
  connected_ = bus.connect(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void PowerEventWatcher::onPrepareForSleep(bool suspending) {
  if (handler_)
    handler_(suspending);
}
