#include "libraries/support/regular_file.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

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

// Files below this size are read in one piece: a thread costs more than it saves.
constexpr qint64 kParallelReadBytes = qint64(16) << 20;

// Reads `size` bytes at `offset` into `to`; the count read (short at the end of the file), or
// -1 with the error in `error`.
qint64 readAt(int fd, char* to, qint64 offset, qint64 size, int& error) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, to + done, size_t(size - done), off_t(offset + done));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      return -1;
    }
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

}  // namespace

QString readRegularFile(const QString& path, QByteArray& out, qint64 max_bytes, bool* open_failed,
                        int threads) {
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
  const qint64 size = info.st_size;
  const qint64 pieces =
      size < kParallelReadBytes ? 1 : std::min<qint64>(std::max(threads, 1), size >> 20);
  const qint64 piece = (size + pieces - 1) / std::max<qint64>(pieces, 1);
  std::vector<qint64> got(size_t(pieces), 0);
  std::vector<int> errors(size_t(pieces), 0);
  const auto readPiece = [&](qint64 i) {
    const qint64 offset = i * piece;
    const qint64 count = std::max<qint64>(0, std::min(piece, size - offset));
    got[size_t(i)] = readAt(fd.get(), bytes.data() + offset, offset, count, errors[size_t(i)]);
  };
  std::vector<std::thread> helpers;
  for (qint64 i = 1; i < pieces; ++i) helpers.emplace_back(readPiece, i);
  readPiece(0);
  for (std::thread& helper : helpers) helper.join();
  qint64 done = 0;
  for (qint64 i = 0; i < pieces; ++i) {
    if (got[size_t(i)] < 0)
      return systemError(errors[size_t(i)]);
    done = i * piece + got[size_t(i)];
    if (got[size_t(i)] < std::min(piece, size - i * piece))
      break;  // the file shrank meanwhile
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
