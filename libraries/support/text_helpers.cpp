#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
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

namespace {

// The definition: Qt's 'g' text of 15, 16 or 17 digits, the first that reads back.
QString qtRoundTripText(double value) {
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

// Significant digits of a decimal text (sign, point and exponent left out).
int significantDigits(const char* begin, const char* end) {
  const char* first = nullptr;
  const char* last = nullptr;
  for (const char* c = begin; c != end && *c != 'e'; ++c)
    if (*c >= '1' && *c <= '9') {
      if (!first)
        first = c;
      last = c;
    }
  if (!first)
    return 0;
  int digits = 0;
  for (const char* c = first; c <= last; ++c)
    if (*c >= '0' && *c <= '9')
      ++digits;
  return digits;
}

}  // namespace

void appendRoundTripNumber(QByteArray& out, double value) {
  // Writers put millions of numbers into files: the standard library's
  // conversions give the same text without Qt's strings. %.Ng (what
  // to_chars' general form with a precision is) matches Qt's 'g' except at
  // an exact tie, which Qt rounds away from zero; and the shortest
  // round-trip text tells which of 15, 16, 17 digits is the first to read
  // back. Ties, zeros and non-finite values take Qt's own path.
  if (!std::isfinite(value) || value == 0.0) {
    out += qtRoundTripText(value).toLatin1();
    return;
  }
  char shortest[40];
  // Scientific: the plain form of a large integer would show all its digits.
  const std::to_chars_result s =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
  const int digits = std::max(15, significantDigits(shortest, s.ptr));
  char next[48];
  const std::to_chars_result n =
      std::to_chars(next, next + sizeof next, value, std::chars_format::scientific, digits);
  const char* exponent = static_cast<const char*>(std::memchr(next, 'e', n.ptr - next));
  if (s.ec != std::errc() || n.ec != std::errc() || digits > 17 || !exponent ||
      exponent[-1] == '5') {
    out += qtRoundTripText(value).toLatin1();
    return;
  }
  char text[40];
  const std::to_chars_result t =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  out.append(text, static_cast<int>(t.ptr - text));
}

QString numberToRoundTripString(double value) {
  QByteArray text;
  appendRoundTripNumber(text, value);
  return QString::fromLatin1(text);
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
