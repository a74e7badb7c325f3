/*
 * Does the work behind the script globals: messages, argument checks, CSV input and output, file
 * operations and the command-line arguments. throwScriptError only records the error and C++
 * execution goes on, so each failing path has to return by itself and callers have to test the
 * result of a check. Numeric tables stay lists of columns all the way, while the text table is
 * turned into rows before a script gets it. The command-line arguments live on the engine's global
 * object and are read anew at each call.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScriptValue>
#include <QThread>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/application/application_identity.h"
#include "libraries/support/csv.h"
#include "libraries/support/regular_file.h"
#include "libraries/support/text_helpers.h"
#include "solver/public/script_conversions.h"
#include "solver/script_base/script_csv.h"
#include "solver/script_base/script_ops_p.h"

namespace ScriptBaseDetail {

namespace {

// Free functions have no QObject::tr. The context name "ScriptBase" is part of the lookup key: if
// it changes, existing translations are no longer found and the source text appears.
QString tr(const char* text) {
  return QCoreApplication::translate("ScriptBase", text);
}

QString native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace

void publishMessage(MessageLevel::Type level, const QString& message) {
  emitMessageOutput(level, message);
}

QString appVersionText() {
  return QStringLiteral("%1 (%2)")
      .arg(QString::fromLatin1(ApplicationIdentity::kApplicationVersion))
      .arg(tr("64-bit"));
}

void sleepForArgument(QScriptContext* context) {
  const QScriptValue argument = context->argument(0);
  const double msec = argument.toNumber();
  // Written as a negated comparison to catch NaN as well, which a missing argument or a text like
  // "abc" gives: msec < 0 would be false for it. The upper bound is the largest 32-bit value;
  // beyond it toUInt32 wraps round, so 4294967296 would sleep 0 ms.
  if (!(msec >= 0) || msec > 4294967295.0) {
    throwScriptError(context, tr("Invalid sleep time: %1").arg(argument.toString()));
    return;
  }
  // The fraction is cut off, so 1.9 sleeps 1 ms. The calling thread is blocked meanwhile.
  QThread::msleep(argument.toUInt32());
}

bool doubleVectorArgument(QScriptContext* context, int index, QVector<double>* out) {
  const QScriptValue value = context->argument(index);
  const QVariant variant = value.toVariant();
  // The type must match exactly: variant.value() on another type would quietly give an empty or
  // converted vector. On refusal *out keeps its old content.
  if (value.isVariant() && variant.userType() == qMetaTypeId<QVector<double> >()) {
    *out = variant.value<QVector<double> >();
    return true;
  }
  throwScriptError(context, tr("Argument %1 is not a vector of numbers.").arg(index + 1));
  return false;
}

bool doubleArrayArgument(QScriptContext* context, int index, QList<double>* out) {
  const QScriptValue value = context->argument(index);
  // Only the array itself is checked here; its elements are left to the cast.
  if (!value.isArray()) {
    throwScriptError(context, tr("Argument %1 is not an array of numbers.").arg(index + 1));
    return false;
  }
  *out = qscriptvalue_cast<QList<double> >(value);
  return true;
}

bool doubleVectorArrayArgument(QScriptContext* context, int index, QList<QVector<double> >* out) {
  const QScriptValue value = context->argument(index);
  if (!value.isArray()) {
    throwScriptError(context,
                     tr("Argument %1 is not an array of vectors of numbers.").arg(index + 1));
    return false;
  }
  // An empty array is accepted and gives an empty list. No memory is reserved from the length,
  // since a script can set it to any number; a hole in the array is not a vector and stops the
  // loop with an error.
  const quint32 count = value.property(QStringLiteral("length")).toUInt32();
  out->clear();
  for (quint32 i = 0; i < count; ++i) {
    const QScriptValue element = value.property(i);
    const QVariant variant = element.toVariant();
    if (!element.isVariant() || variant.userType() != qMetaTypeId<QVector<double> >()) {
      // The element is counted from 0 as in the script, the argument from 1: a wrong third element
      // of the second argument reads "Element 2 of argument 2".
      throwScriptError(
          context,
          tr("Element %1 of argument %2 is not a vector of numbers.").arg(i).arg(index + 1));
      // Drops the vectors already taken over, so that the caller gets the whole array or nothing.
      out->clear();
      return false;
    }
    out->append(variant.value<QVector<double> >());
  }
  return true;
}

// Accepts "1", "0" and the two words in any letter case; " true" with a space and the empty text
// are refused. The false returned after an error looks like a parsed false, so only the pending
// script error tells them apart.
bool parseBoolean(QScriptContext* context, const QString& value) {
  if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (value == QLatin1String("0") ||
      value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  throwScriptError(context, tr("Invalid value supplied for boolean: \"%1\"").arg(value));
  return false;
}

namespace {

// Reads a numeric CSV file; false after raising the script error.
bool loadDoubleColumns(QScriptContext* context, const QString& file, int columnCount,
                       int minimumEntries, DoubleColumns& columns) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    throwScriptError(context, tr("Cannot open file \"%1\": ").arg(native(file)) + in.errorString());
    return false;
  }
  const QByteArray data = in.readAll();
  // readAll returns what it got before a failure, so without this test half a file would be parsed
  // as if it were complete.
  if (in.error() != QFileDevice::NoError) {
    throwScriptError(context, tr("Cannot read file \"%1\": ").arg(native(file)) + in.errorString());
    return false;
  }
  const QString error = parseDoubleColumnsCsv(data, columnCount, minimumEntries, ",", columns);
  if (!error.isEmpty()) {
    // The two-argument form of arg() fills both places in one pass, so a "%2" within the file name
    // is not taken for a placeholder.
    throwScriptError(context, tr("Cannot read CSV data from \"%1\": %2").arg(native(file), error));
    columns.clear();
    return false;
  }
  return true;
}

}  // namespace

QVector<double> loadDoubleVectorFromCsvFile(QScriptContext* context, const QString& file) {
  DoubleColumns columns;
  // Reads one field of each line and demands at least one. first() below needs a column to exist,
  // so it relies on a successful parse with a count of 1 leaving one, even for a file without
  // lines.
  if (!loadDoubleColumns(context, file, 1, 1, columns))
    return {};
  return columns.first();
}

QList<QVector<double> > loadDoubleVectorArrayFromCsvFile(QScriptContext* context,
                                                         const QString& file) {
  DoubleColumns columns;
  // The table grows to the widest line and short lines are allowed: the lines "1,2" and "3" give
  // the columns {1, 3} and {2, NaN}.
  if (!loadDoubleColumns(context, file, -1, -1, columns))
    return {};
  return columns;
}

void saveDoubleColumnsToCsvFile(QScriptContext* context, const QString& file,
                                const QList<QVector<double> >& columns) {
  const QString error = writeDoubleColumnsCsvFile(file, QByteArray(), columns);
  if (!error.isEmpty())
    throwScriptError(context, tr("Cannot save CSV data to \"%1\": %2").arg(native(file), error));
}

// Columns of unequal length are padded with empty cells: {1, 2} and {3} give the lines "1,3" and
// "2,".
QString exportDoubleColumnsToCsvString(const QList<QVector<double> >& columns) {
  const QByteArray text = serializeDoubleColumnsToCsv(QByteArray(), columns, "\n");
  return QString::fromUtf8(text.constData(), text.size());
}

QList<QList<QString> > loadString2DArrayFromCsvFile(QScriptContext* context, const QString& file) {
  QByteArray data;
  // The leading :: picks the global function; the one of the same name in this namespace takes a
  // script context. Parsing runs only after a successful read, and both failures share the message
  // below.
  QString error = ::readFileContents(file, data);
  CsvTable table;
  if (error.isEmpty())
    error = ::parseCsv(data, table);
  if (!error.isEmpty()) {
    throwScriptError(context, tr("Cannot read CSV data from \"%1\": %2").arg(native(file), error));
    return {};
  }
  int rows = 0;
  // The table is a list of columns, so the longest column sets the number of rows.
  for (const auto& column : table) rows = qMax(rows, column.size());
  // The rows come out padded to the widest one: one wide line in a long file
  // would ask for rows times columns texts. The same bound as the parser's.
  const quint64 max_cells = std::max<quint64>(quint64(1) << 22, 2 * (quint64(data.size()) + 1));
  // Multiplied in 64 bits, as the product of two ints could overflow. A file of 1,000,000 bytes
  // gets the floor of 4,194,304 cells, because 2 * 1,000,001 is less; 3,000 rows by 2,000 columns
  // would be 6,000,000 cells and are refused.
  if (quint64(rows) * quint64(table.size()) > max_cells) {
    throwScriptError(context, tr("Cannot read CSV data from \"%1\": %2")
                                  .arg(native(file), tr("The table of %1 rows and %2 columns is "
                                                        "too large.")
                                                         .arg(rows)
                                                         .arg(table.size())));
    return {};
  }
  QList<QList<QString> > result;
  result.reserve(rows);
  // Turns columns into rows: row r collects cell r of each column. A column that ends earlier adds
  // an empty text, so all rows have the same length.
  for (int r = 0; r < rows; ++r) {
    QList<QString> row;
    row.reserve(table.size());
    for (const auto& column : table) {
      QString text;
      if (r < column.size()) {
        const QVariant& cell = column[r];
        // A cell held as a number is written anew from its value, so its spelling may differ from
        // the one in the file.
        if (cell.userType() == QMetaType::Double)
          text = ::numberToRoundTripString(cell.toDouble());
        else if (cell.isValid()) {
          // With the explicit size: a zero byte does not end the cell.
          const QByteArray bytes = cell.toByteArray();
          text = QString::fromUtf8(bytes.constData(), bytes.size());
        }
      }
      row.append(text);
    }
    result.append(row);
  }
  return result;
}

// A directory that does not exist gives an empty list and no error. The filters passed to
// entryList replace the AllEntries of the constructor, while the name filter and the
// case-insensitive sorting by name stay in force. The entries are bare names without the path.
QStringList listDirectory(const QString& path, QDir::Filters filters, const QString& nameFilter) {
  QDir dir(path, nameFilter, QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
  if (!dir.exists())
    return {};
  return dir.entryList(filters);
}

QString absolutePath(const QString& path) {
  // Gives the folder part only: "/tmp/a.txt" and "/tmp/a" both give "/tmp", even if the latter is
  // a directory, while "/tmp/a/" gives "/tmp/a".
  return QFileInfo(path).absolutePath();
}
QString absoluteFilePath(const QString& path) {
  return QFileInfo(path).absoluteFilePath();
}
QString pathFilename(const QString& path) {
  // Empty for a path that ends in a slash: "/tmp/a/" has no last part, "/tmp/a" gives "a".
  return QFileInfo(path).fileName();
}
bool pathIsAbsolute(const QString& path) {
  return QDir::isAbsolutePath(path);
}

QString readFileContents(QScriptContext* context, const QString& file) {
  QByteArray data;
  bool open_failed = false;
  // open_failed only chooses between the two messages; a non-empty error text is what marks the
  // failure.
  const QString error = readRegularFile(file, data, kRegularFileReadLimit, &open_failed);
  if (!error.isEmpty()) {
    throwScriptError(
        context, (open_failed ? tr("Cannot open file \"%1\": ") : tr("Cannot read file \"%1\": "))
                         .arg(native(file)) +
                     error);
    return QString();
  }
  // With the explicit size: a zero byte does not end the text.
  return QString::fromUtf8(data.constData(), data.size());
}

void clearFileContents(QScriptContext* context, const QString& file) {
  const QString error = truncateRegularFile(file);
  if (!error.isEmpty())
    throwScriptError(context,
                     tr("Cannot clear file contents for \"%1\": ").arg(native(file)) + error);
}

// Appends the text as UTF-8 and creates a missing file, with mode 0666 less the umask. Success is
// reported only after the data has been synced to the device.
void appendToFile(QScriptContext* context, const QString& file, const QString& contents) {
  // Unbuffered: every count is what the system took, so a short write on a
  // full disk shows here and not in a flush whose failure could be missed.
  // Opened without blocking and kept only as a regular file: a FIFO in the
  // file's place would otherwise wait for a reader for ever.
  const int fd = ::open(QFile::encodeName(file).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  struct stat info {};
  // The order matters: fstat needs a valid descriptor and st_mode a successful fstat. A FIFO
  // without a reader already fails in open; one with a reader gets this far and is turned away by
  // S_ISREG.
  const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!regular) {
    // errno is read before any other system call can change it, and only if open failed.
    const QString reason =
        fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : tr("Not a regular file.");
    if (fd >= 0)
      ::close(fd);
    throwScriptError(context,
                     tr("Cannot open file \"%1\" for writing: ").arg(native(file)) + reason);
    return;
  }
  // Once this open succeeds, AutoCloseHandle makes the QFile close fd on each way out. Until then
  // the function has to close it itself.
  QFile out;
  if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throwScriptError(
        context, tr("Cannot open file \"%1\" for writing: ").arg(native(file)) + out.errorString());
    return;
  }
  // Has to be taken before the first write: it is the length a failed append goes back to.
  const qint64 before = out.size();
  const QByteArray bytes = contents.toUtf8();
  qint64 written = 0;
  int write_errno = 0;
  // A write may take only part of the bytes: if 6 of 10 are taken, the next round starts at offset
  // 6 with 4 left. Empty contents skip the loop, yet the file is still created and synced.
  while (written < bytes.size()) {
    // Cleared so that an old value is not reported as the reason; EIO stands in when the write
    // fails without setting errno.
    errno = 0;
    const qint64 count = out.write(bytes.constData() + written, bytes.size() - written);
    if (count <= 0) {
      write_errno = errno != 0 ? errno : EIO;
      break;
    }
    written += count;
  }
  // Some errors show only when the data goes to the device. After a failed write this is skipped,
  // which keeps the first error; saving it in a variable also keeps it through the resize below.
  if (write_errno == 0 && ::fsync(out.handle()) != 0)
    write_errno = errno;
  if (write_errno != 0) {
    // A failed append takes back the part it wrote: the file stays as it was.
    out.resize(before);
    throwScriptError(context, tr("Cannot write to file \"%1\": ").arg(native(file)) +
                                  QString::fromLocal8Bit(std::strerror(write_errno)));
  }
}

bool fileExists(const QString& file) {
  // Symbolic links are followed, here and in directoryExists: a link counts as what it points to,
  // and a broken link as neither.
  return QFileInfo(file).isFile();
}
bool directoryExists(const QString& path) {
  return QFileInfo(path).isDir();
}

void copyFile(QScriptContext* context, const QString& source, const QString& destination,
              bool overwrite) {
  QString target = destination;
  // For a directory as destination the source's name is added: "/tmp/a.txt" copied to "/out" goes
  // to "/out/a.txt". The overwrite rules then apply to that file.
  if (QFileInfo(target).isDir()) {
    if (!native(target).endsWith(QDir::separator()))
      target += QLatin1Char('/');
    target += QFileInfo(source).fileName();
  }
  // A missing source or a folder would otherwise cost the destination.
  if (!QFileInfo(source).isFile()) {
    throwScriptError(context,
                     tr("Cannot copy file \"%1\" to \"%2\": ").arg(native(source), native(target)) +
                         tr("The source is not a file."));
    return;
  }
  if (overwrite && QFileInfo(target).isFile()) {
    // Removing the "destination" would delete the source itself; the file
    // already is what the copy would make of it.
    const QString canonical_source = QFileInfo(source).canonicalFilePath();
    // Canonical paths have links and ".." resolved, so two spellings of one file compare equal. An
    // empty result means the path could not be resolved and proves nothing, hence the first test.
    if (!canonical_source.isEmpty() && canonical_source == QFileInfo(target).canonicalFilePath())
      return;
    // Copied beside the destination first, which is replaced only once the
    // copy is whole.
    const QString temporary = target + QStringLiteral(".orim-copy");
    // QFile::copy does not overwrite, so a copy left over from an interrupted run would make the
    // next one fail.
    QFile::remove(temporary);
    QFile in(source);
    if (!in.copy(temporary)) {
      throwScriptError(
          context, tr("Cannot copy file \"%1\" to \"%2\": ").arg(native(source), native(target)) +
                       in.errorString());
      return;
    }
    QFile existing(target);
    // QFile::rename does not replace an existing file either, so the target has to go first. If it
    // cannot be removed, it stays as it is and the temporary copy is deleted.
    if (!existing.remove()) {
      QFile::remove(temporary);
      throwScriptError(
          context,
          tr("Cannot remove destination file \"%1\" while overwriting: ").arg(native(target)) +
              existing.errorString());
      return;
    }
    QFile copied(temporary);
    if (!copied.rename(target))
      throwScriptError(
          context, tr("Cannot copy file \"%1\" to \"%2\": ").arg(native(source), native(target)) +
                       copied.errorString());
    return;
  }
  // Also reached when the target exists and overwrite is false: QFile::copy then refuses, and the
  // script gets that as an error.
  QFile in(source);
  if (!in.copy(target))
    throwScriptError(context,
                     tr("Cannot copy file \"%1\" to \"%2\": ").arg(native(source), native(target)) +
                         in.errorString());
}

// A missing file is an error here, while deleteEmptyDirectory accepts a missing directory.
void deleteFile(QScriptContext* context, const QString& file) {
  QFile target(file);
  if (!target.remove())
    throwScriptError(context,
                     tr("Cannot remove file \"%1\": ").arg(native(file)) + target.errorString());
}

void createDirectory(QScriptContext* context, const QString& path) {
  // mkpath creates missing parents too and succeeds if the directory already exists.
  if (!QDir().mkpath(path))
    throwScriptError(context, tr("Cannot create directory \"%1\".").arg(native(path)));
}

void deleteEmptyDirectory(QScriptContext* context, const QString& path) {
  const QFileInfo info(path);
  // exists() follows links and is false for a broken one; the isSymLink test keeps such a link
  // from passing as absent, so it ends in the error below. rmdir itself refuses a directory that
  // still has entries.
  if (!info.exists() && !info.isSymLink())
    return;
  if (!info.isDir() || !QDir().rmdir(path))
    throwScriptError(context, tr("Cannot delete directory \"%1\".").arg(native(path)));
}

QStringList cliArguments(QScriptEngine* engine) {
  const QScriptValue value = engine->globalObject().property(QStringLiteral("_cli_arguments"));
  QStringList result;
  // A script can reassign the global, so its form is checked at each call. An array and the two
  // variant list types are read; anything else counts as no arguments.
  if (value.isArray()) {
    const quint32 count = value.property(QStringLiteral("length")).toUInt32();
    // Comes before the loop because a script can set an array's length to billions without adding
    // elements.
    if (!ScriptConversion::arrayLengthIsPresent(value, count))
      return result;
    for (quint32 i = 0; i < count; ++i) result.append(value.property(i).toString());
  } else if (value.isVariant()) {
    const QVariant variant = value.toVariant();
    if (variant.userType() == QMetaType::QStringList)
      result = variant.toStringList();
    else if (variant.userType() == qMetaTypeId<QList<QString> >())
      result = variant.value<QList<QString> >();
  }
  return result;
}

QString cliArgument(QScriptContext* context, QScriptEngine* engine, int position) {
  const QStringList arguments = cliArguments(engine);
  // Positions run from 1: with three arguments 1 to 3 are valid, and 0 or 4 raise the error.
  if (position < 1 || position > arguments.size()) {
    throwScriptError(context, tr("Argument out of range"));
    return QString();
  }
  return arguments.at(position - 1);
}

// Replaces the global as a whole, in the array form that cliArguments reads first. The elements
// are stored as strings, so an argument 7 is "7" to the script.
void setCliArgumentsGlobal(QScriptEngine* engine, const QStringList& arguments) {
  QScriptValue array = engine->newArray(static_cast<uint>(arguments.size()));
  for (int i = 0; i < arguments.size(); ++i)
    array.setProperty(static_cast<quint32>(i), QScriptValue(arguments.at(i)));
  engine->globalObject().setProperty(QStringLiteral("_cli_arguments"), array);
}

}  // namespace ScriptBaseDetail
