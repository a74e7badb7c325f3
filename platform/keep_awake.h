#pragma once
// Keeps the system from sleeping while a script runs.
//
// The login manager (logind) keeps the system awake while someone holds one
// of its sleep inhibitor locks: Inhibit("sleep", who, why, "block") on the
// system bus hands out a file descriptor, and the lock lasts until every copy
// of it is closed. The guard takes such a lock when it is made and closes it
// when it goes, so the lock ends on every way out of the guarded scope, and
// with the process at the latest. Without a system bus or a login manager
// that answers, the guard does nothing: the first such failure is logged
// (qInfo) and the process asks no more.

#include <QDBusUnixFileDescriptor>

class KeepSystemAwake {
 public:
  KeepSystemAwake();
  ~KeepSystemAwake();
  KeepSystemAwake(const KeepSystemAwake&) = delete;
  KeepSystemAwake& operator=(const KeepSystemAwake&) = delete;

  // True while the guard holds a lock of the login manager.
  bool holdsLock() const { return lock_.isValid(); }

 private:
  QDBusUnixFileDescriptor lock_;
};
