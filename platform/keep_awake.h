#pragma once
// Keeps the system from sleeping while a script runs.
//
// The login manager (logind) keeps the system awake while someone holds one
// of its sleep inhibitor locks: Inhibit("sleep", who, why, "block") on the
// system bus hands out a file descriptor, and the lock lasts until every copy
// of it is closed. The guard asks for such a lock when it is made and closes
// it when it goes, so the lock ends on every way out of the guarded scope,
// and with the process at the latest.
//
// A login manager answers within milliseconds; one that takes seconds does
// not hold the script back by as much: the guard waits a moment for the
// answer, then lets the script run and takes the lock whenever it arrives. A
// lock that arrives after the guard went is closed as soon as the event loop
// sees it. Without a system bus or a login manager that answers, the guard
// does nothing: the first such failure is logged (qInfo) and the process
// asks no more.

#include <QDBusPendingCall>

#include <optional>

class KeepSystemAwake {
 public:
  KeepSystemAwake();
  ~KeepSystemAwake();
  KeepSystemAwake(const KeepSystemAwake&) = delete;
  KeepSystemAwake& operator=(const KeepSystemAwake&) = delete;

  // True while the guard holds a lock of the login manager (from when the
  // answer arrived).
  bool holdsLock() const;

 private:
  // The Inhibit call; its answer holds the lock's descriptor.
  std::optional<QDBusPendingCall> call_;
};
