#include "libraries/support/regular_file.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("RegularFile", text);
}

QString systemError(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

QString readRegularFile(const QString& path, QByteArray& out, qint64 max_bytes, bool* open_failed) {
  if (open_failed != nullptr)
    *open_failed = false;
  // Non-blocking: opening a FIFO for reading must not wait for a writer.
  const Descriptor fd(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (open_failed != nullptr)
      *open_failed = true;
    return systemError(errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return systemError(errno);
  if (!S_ISREG(info.st_mode))
    return tr("Not a regular file.");
  if (info.st_size > max_bytes)
    return tr("The file is larger than %1 bytes.").arg(max_bytes);
  QByteArray bytes;
  bytes.resize(int(info.st_size));
  qint64 done = 0;
  while (done < info.st_size) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, size_t(info.st_size - done));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return systemError(errno);
    }
    if (got == 0)
      break;  // the file shrank meanwhile
    done += got;
  }
  bytes.resize(int(done));
  out = std::move(bytes);
  return QString();
}

QString nonRegularFileKind(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
    return QString();
  if (S_ISDIR(info.st_mode))
    return tr("a folder");
  if (S_ISFIFO(info.st_mode))
    return tr("a FIFO (named pipe)");
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
    return tr("a device");
  if (S_ISSOCK(info.st_mode))
    return tr("a socket");
  return tr("no regular file");
}

QString truncateRegularFile(const QString& path) {
  // Told apart before opening too: a FIFO without a reader cannot even be
  // opened for writing without blocking, and its error would say less.
  struct stat before {};
  if (::stat(QFile::encodeName(path).constData(), &before) == 0 && !S_ISREG(before.st_mode))
    return tr("Not a regular file.");
  const Descriptor fd(::open(QFile::encodeName(path).constData(),
                             O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0)
    return systemError(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return systemError(errno);
  if (!S_ISREG(info.st_mode))
    return tr("Not a regular file.");
  if (info.st_nlink > 1)
    return tr("The file has more than one name (hard link).");
  if (::ftruncate(fd.get(), 0) != 0)
    return systemError(errno);
  return QString();
}
