#pragma once
// A file with an advisory lock of its own, as project directories use for
// "project.lock": flock on the open file, so the lock belongs to this open
// file and two QtLockedFile objects on one path exclude each other, in one
// process as in two. The lock needs no write access and ends when the file
// is unlocked, closed or destroyed, or when the process ends.

#include <QFile>
#include <QString>

class QtLockedFile : public QFile {
 public:
  enum LockMode { NoLock = 0, ReadLock = 1, WriteLock = 2 };

  QtLockedFile();
  explicit QtLockedFile(const QString& name);
  ~QtLockedFile() override;

  // A shared (read) or exclusive (write) lock on the open file; without
  // `block` a lock held elsewhere refuses at once. False when the file is not
  // open or the lock is refused. A held lock of the other mode is converted.
  bool lock(LockMode mode, bool block = true);
  bool unlock();
  bool isLocked() const { return mode_ != NoLock; }
  LockMode lockMode() const { return mode_; }

 private:
  LockMode mode_ = NoLock;
};
