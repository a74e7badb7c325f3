/*
 * Takes flock locks on the file's own descriptor and records the granted mode in mode_, so that
 * asking again for the same mode needs no system call.
 */
#include "platform/qt_locked_file.h"

#include <cerrno>

#include <sys/file.h>

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString& name) : QFile(name) {}

QtLockedFile::~QtLockedFile() {
  unlock();
}

bool QtLockedFile::lock(LockMode mode, bool block) {
  if (!isOpen() || mode == NoLock)
    return false;
  if (mode == mode_)
    return true;
  const int operation = (mode == WriteLock ? LOCK_EX : LOCK_SH) | (block ? 0 : LOCK_NB);
  int result;
  // A signal can interrupt a blocking wait; the request is then repeated, not reported as refused.
  do {
    result = ::flock(handle(), operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0)
    return false;
  mode_ = mode;
  return true;
}

bool QtLockedFile::unlock() {
  if (!isOpen() || mode_ == NoLock)
    return mode_ == NoLock;
  if (::flock(handle(), LOCK_UN) != 0)
    return false;
  mode_ = NoLock;
  return true;
}
