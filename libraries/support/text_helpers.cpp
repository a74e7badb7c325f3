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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes of a save after which their writeback is started.
constexpr qint64 kSaveWritebackBytes = qint64(8) << 20;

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
  return saveProducedDataToFile(
      file_name, [&](const SaveWriter& write) { write(data, size); }, create_folders);
}

QString saveProducedDataToFile(const QString& file_name,
                               const std::function<void(const SaveWriter&)>& produce,
                               bool create_folders) {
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
  QString error;
  qint64 total = 0;
  qint64 unsynced = 0;
  const SaveWriter write = [&](const char* piece, qint64 size) {
    qint64 written = 0;
    while (error.isEmpty() && written < size) {
      errno = 0;
      const qint64 count = file.write(piece + written, size - written);
      if (count <= 0) {
        // A write the system cut short sets no error of the file's own.
        const int write_errno = errno;
        error = file.error() != QFileDevice::NoError || write_errno == 0
                    ? file.errorString()
                    : QString::fromLocal8Bit(std::strerror(write_errno));
        return;
      }
      written += count;
    }
    total += written;
    unsynced += written;
    // Pages written so far start on their way to the disk while the rest is still being
    // made, so that the closing fsync waits only for the last of them.
    if (error.isEmpty() && unsynced >= kSaveWritebackBytes) {
      ::sync_file_range(file.handle(), total - unsynced, unsynced, SYNC_FILE_RANGE_WRITE);
      unsynced = 0;
    }
  };
  try {
    produce(write);
  } catch (...) {
    file.cancelWriting();
    throw;
  }
  if (!error.isEmpty()) {
    file.cancelWriting();
    return saveError(error);
  }
  // Space the file system only claims on the way to the disk fails here.
  if (::fsync(file.handle()) != 0) {
    const QString fsync_error = QString::fromLocal8Bit(std::strerror(errno));
    file.cancelWriting();
    return saveError(fsync_error);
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

// Whether the exact decimal value of a finite, non-zero `value` may end in a
// 5 at its 16th, 17th or 18th significant digit: only then can rounding to
// 15, 16 or 17 digits meet a tie. value = m 2^e with m odd: for e < 0 its
// digits are those of m 5^-e, about log10(m) - 0.69897 e of them; for e >= 0
// it is an integer, of at least 16 digits for a tie. Powers of two, whose
// rounding interval is lopsided, count too, and subnormals, whose spacing is
// coarser than 15 digits. Conservative by more than a digit either side.
bool mayMeetDecimalTie(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  if (biased == 0 || m == 0)
    return true;
  m |= std::uint64_t(1) << 52;
  const int zeros = __builtin_ctzll(m);
  const int exponent = biased - 1075 + zeros;
  if (exponent >= 0)
    return std::fabs(value) >= 1e15;
  // log2 of the odd part, rounded down: its log10 lies within 0.302 above.
  const int log2_m = 63 - __builtin_clzll(m >> zeros);
  const double digits = 0.30103 * log2_m - 0.69897 * exponent;
  return digits > 13.5 && digits < 19.0;
}

}  // namespace

char* writeQtRoundTripNumber(char* out, double value) {
  // Writers put millions of numbers into files: the standard library's
  // shortest round-trip conversion gives the same text without Qt's strings.
  // With D shortest digits, the first of Qt's 15, 16, 17 digit texts that
  // reads back has max(15, D) digits, and is the shortest text padded: a
  // decimal that close to the value is its correct rounding, and among equal
  // lengths to_chars takes the nearest, as rounding does, except at an exact
  // tie (which Qt rounds away from zero). Ties, zeros and non-finite values
  // take Qt's own path.
  const auto qt_text = [out](double v) {
    const QByteArray text = qtRoundTripText(v).toLatin1();
    const int size = std::min(static_cast<int>(kRoundTripNumberMaxChars), text.size());
    std::memcpy(out, text.constData(), static_cast<size_t>(size));
    return out + size;
  };
  if (!std::isfinite(value) || value == 0.0 || mayMeetDecimalTie(value))
    return qt_text(value);
  char shortest[40];
  const std::to_chars_result s =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
  if (s.ec != std::errc())
    return qt_text(value);
  // "-d.ddde-XX": sign, digits, decimal exponent.
  const char* c = shortest;
  const bool negative = *c == '-';
  if (negative)
    ++c;
  char digits[20];
  int count = 0;
  for (; c != s.ptr && *c != 'e'; ++c)
    if (*c != '.' && count < 20)
      digits[count++] = *c;
  int exponent = 0;
  std::from_chars(c + 1 + (c[1] == '+'), s.ptr, exponent);
  const int precision = std::max(15, count);

  char* t = out;
  if (negative)
    *t++ = '-';
  if (exponent < -4 || exponent >= precision) {
    *t++ = digits[0];
    if (count > 1) {
      *t++ = '.';
      t = std::copy(digits + 1, digits + count, t);
    }
    *t++ = 'e';
    *t++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10)
      *t++ = '0';
    t = std::to_chars(t, t + 4, magnitude).ptr;
  } else if (exponent < 0) {
    *t++ = '0';
    *t++ = '.';
    t = std::fill_n(t, -exponent - 1, '0');
    t = std::copy(digits, digits + count, t);
  } else {
    const int whole = exponent + 1;
    if (count <= whole) {
      t = std::copy(digits, digits + count, t);
      t = std::fill_n(t, whole - count, '0');
    } else {
      t = std::copy(digits, digits + whole, t);
      *t++ = '.';
      t = std::copy(digits + whole, digits + count, t);
    }
  }
  return t;
}

void appendRoundTripNumber(QByteArray& out, double value) {
  char text[kRoundTripNumberMaxChars];
  out.append(text, static_cast<int>(writeQtRoundTripNumber(text, value) - text));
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
