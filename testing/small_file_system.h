#pragma once
// Running a step on a file system that really fills up: a forked child process gets a mount
// namespace of its own (and a user namespace when it is not root) with a small tmpfs on a
// private folder, so a write past its size fails with ENOSPC as on a full disk. Unlike a file
// size limit, every file on it counts, and the folder's other files stay readable.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

namespace orim_test {

// Result of runOnSmallFileSystem when this system lets no process mount a tmpfs.
constexpr int kNoSmallFileSystem = 98;

namespace small_file_system_detail {

inline bool writeText(const char* path, const QByteArray& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0)
    return false;
  const bool ok = ::write(fd, text.constData(), text.size()) == text.size();
  ::close(fd);
  return ok;
}

// Own mount namespace; as another user than root a user namespace too, mapping the user to
// itself so that the files it makes keep their owner.
inline bool enterPrivateMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0)
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return false;
  return writeText("/proc/self/setgroups", "deny") &&
         writeText("/proc/self/uid_map",
                   QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") &&
         writeText("/proc/self/gid_map",
                   QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1");
}

}  // namespace small_file_system_detail

// Fills the file system of folder with a file of its own until at most `left` bytes stay
// free (rounded to whole pages); false when that file cannot be made.
inline bool fillFileSystem(const QString& folder, int left) {
  const QByteArray path = (folder + QStringLiteral("/filler")).toLocal8Bit();
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0)
    return false;
  const QByteArray block(4096, 'f');
  off_t size = 0;
  for (ssize_t count = 0; (count = ::write(fd, block.constData(), block.size())) > 0;)
    size += count;
  const bool ok = ::ftruncate(fd, size > left ? size - left : 0) == 0;
  ::close(fd);
  return ok;
}

// Runs `body` with the path of an empty folder that holds a file system of `bytes` bytes (a
// multiple of the page size), in a child process, and returns its result (the child's exit
// code): kNoSmallFileSystem when no such file system can be made here, -1 when the child did
// not exit.
inline int runOnSmallFileSystem(int bytes, const std::function<int(const QString&)>& body) {
  QTemporaryDir folder;
  if (!folder.isValid())
    return -1;
  const QByteArray path = folder.path().toLocal8Bit();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (!small_file_system_detail::enterPrivateMounts() ||
        ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0)
      ::_exit(kNoSmallFileSystem);
    ::_exit(body(QString::fromLocal8Bit(path)));
  }
  if (pid < 0)
    return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orim_test
