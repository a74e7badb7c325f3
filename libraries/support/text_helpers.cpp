#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

namespace {

QString saveError(const QString& reason) {
  return QCoreApplication::translate("QObject", "Cannot save to file: ") + reason;
}

}  // namespace

QString saveDataToFile(const QString& file_name, const char* data, qint64 size,
                       bool create_folders) {
  if (size < 0)
    size = data != nullptr ? static_cast<qint64>(std::strlen(data)) : 0;
  if (data == nullptr)
    size = 0;
  // A failure here shows when the file is opened.
  if (create_folders)
    QDir().mkpath(QFileInfo(file_name).absolutePath());
  // Written to a temporary file beside it and renamed over the old one only
  // when every byte is on disk: a full disk keeps the previous file whole.
  // Unbuffered, so that every count below is a count of bytes the system
  // took: a buffered QSaveFile can lose a failed final flush and rename a
  // cut-off file over the old one.
  QSaveFile file(file_name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return saveError(file.errorString());
  qint64 written = 0;
  while (written < size) {
    errno = 0;
    const qint64 count = file.write(data + written, size - written);
    if (count <= 0) {
      // A write the system cut short sets no error of the file's own.
      const int write_errno = errno;
      const QString error = file.error() != QFileDevice::NoError || write_errno == 0
                                ? file.errorString()
                                : QString::fromLocal8Bit(std::strerror(write_errno));
      file.cancelWriting();
      return saveError(error);
    }
    written += count;
  }
  // Space the file system only claims on the way to the disk fails here.
  if (::fsync(file.handle()) != 0) {
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    file.cancelWriting();
    return saveError(error);
  }
  if (!file.commit())
    return saveError(file.errorString());
  return QString();
}

QString numberToRoundTripString(double value) {
  QString text;
  for (int digits = 15; digits <= 17; ++digits) {
    text = QString::number(value, 'g', digits);
    bool ok = false;
    const double back = text.toDouble(&ok);
    if (ok && back == value)
      break;
  }
  return text;
}

QString colorToHexString(const QColor& color) {
  QString text = color.name();
  if (color.alpha() != 255)
    text += QString("%1").arg(color.alpha(), 2, 16, QLatin1Char('0'));
  return text;
}

QColor colorFromRgbaString(const QString& text) {
  if (text.size() != 9)
    return QColor(text);
  QColor color(text.left(7));
  bool ok = false;
  const int alpha = text.mid(7, 2).toInt(&ok, 16);
  color.setAlpha(ok ? alpha : 0);
  return color;
}

QList<QByteArray> splitByAnyOf(const QByteArray& data, const QByteArray& separators) {
  QList<QByteArray> parts;
  int start = 0;
  for (int i = 0; i < data.size(); ++i) {
    if (separators.contains(data[i])) {
      parts.append(data.mid(start, i - start));
      start = i + 1;
    }
  }
  parts.append(data.mid(start));
  return parts;
}
