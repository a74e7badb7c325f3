#include "platform/qt_locked_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether a child process gets a write lock on the file without waiting.
bool childCanLock(const QString& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    QtLockedFile file(path);
    _exit(file.open(QIODevice::ReadOnly) && file.lock(QtLockedFile::WriteLock, false) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(QtLockedFile, LocksPerOpenFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("project.lock");
  QtLockedFile first(path);
  EXPECT_FALSE(first.lock(QtLockedFile::WriteLock, false));  // not open
  ASSERT_TRUE(first.open(QIODevice::WriteOnly));
  ASSERT_TRUE(first.lock(QtLockedFile::WriteLock, false));
  EXPECT_TRUE(first.isLocked());

  // A second open file of the same process is refused, read-only too, as is
  // another process.
  QtLockedFile second(path);
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_FALSE(second.lock(QtLockedFile::WriteLock, false));
  EXPECT_FALSE(second.lock(QtLockedFile::ReadLock, false));
  EXPECT_FALSE(childCanLock(path));

  // Unlocking, or destroying the holder, frees it.
  EXPECT_TRUE(first.unlock());
  EXPECT_TRUE(second.lock(QtLockedFile::ReadLock, false));
  {
    QtLockedFile third(path);
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    EXPECT_TRUE(third.lock(QtLockedFile::ReadLock, false));  // shared locks coexist
  }
  EXPECT_TRUE(second.unlock());
  EXPECT_TRUE(childCanLock(path));
}

}  // namespace
