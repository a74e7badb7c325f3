#pragma once
// A stand-in for the system bus with the login manager on it: a private
// dbus-daemon, and on it, served on a thread of its own, an object that
// answers org.freedesktop.login1.Manager.Inhibit as logind does (with the
// writing end of a pipe as the lock). The test keeps the reading end, so it
// sees when the last holder closed the lock. Point DBUS_SYSTEM_BUS_ADDRESS at
// address() before the process (or a process it starts) first uses the
// system bus.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

namespace orim_test {

class FakeLoginManager {
 public:
  // Starts the bus, and the login manager on it unless `with_manager` is false.
  explicit FakeLoginManager(bool with_manager = true);
  ~FakeLoginManager();
  FakeLoginManager(const FakeLoginManager&) = delete;
  FakeLoginManager& operator=(const FakeLoginManager&) = delete;

  // False when no bus could be started (no dbus-daemon): the test skips.
  bool isRunning() const { return !address_.isEmpty(); }
  QString address() const { return address_; }

  // The arguments of every Inhibit call so far ("what|who|why|mode").
  QStringList calls() const;
  // How many of the locks handed out are still open somewhere.
  int heldLocks() const;
  // While holding, Inhibit calls get no answer until answerHeldCalls(): a
  // login manager that answers late.
  void setHoldingAnswers(bool hold);
  // Answers the held calls, each with a new lock.
  void answerHeldCalls();
  // Waits up to `ms` for heldLocks() to become `count`.
  bool waitForHeldLocks(int count, int ms) const;

  class Service;

 private:
  QProcess daemon_;
  QString address_;
  QThread thread_;
  Service* service_ = nullptr;
};

}  // namespace orim_test
