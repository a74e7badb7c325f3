#include "solver/script_base/script_csv.h"

#include <QCoreApplication>
#include <limits>

#include "libraries/support/text_helpers.h"

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptCsv", text);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Values a table read in grow mode may hold (1 GiB of doubles).
constexpr qint64 kMaxGrownCells = qint64(1) << 27;

}  // namespace

QString parseDoubleColumnsCsvLine(const QByteArray& line, int minimumEntries,
                                  const QByteArray& separators, int& columnCount, bool grow,
                                  int lineIndex, int reserveSize, DoubleColumns& columns) {
  QList<QByteArray> fields;
  int start = 0;
  for (int i = 0; i < line.size(); ++i) {
    if (separators.contains(line[i])) {
      fields.append(line.mid(start, i - start));
      start = i + 1;
    }
  }
  fields.append(line.mid(start));
  const int lineNumber = lineIndex + 1;

  if (minimumEntries > 0 && fields.size() < minimumEntries)
    return tr("Line %1 of CSV has less entries (%2) than allowed minimum (%3).")
        .arg(lineNumber)
        .arg(fields.size())
        .arg(minimumEntries);

  if (grow && fields.size() > columns.size()) {
    const int rowsSoFar = columns.isEmpty() ? 0 : columns.first().size();
    // Every column holds a value for every line, so one wide line in a long
    // file asks for columns times lines values: a small file could demand
    // more memory than any machine has.
    const qint64 cells = qint64(fields.size()) * qMax(reserveSize, rowsSoFar);
    if (cells > kMaxGrownCells)
      return tr("Line %1 of CSV has too many entries (%2) for a table of %3 lines.")
          .arg(lineNumber)
          .arg(fields.size())
          .arg(qMax(reserveSize, rowsSoFar));
    while (columns.size() < fields.size()) {
      QVector<double> column;
      column.reserve(qMax(reserveSize, rowsSoFar));
      // Rows read before this column appeared have no value there: NaN, not 0,
      // so that missing data never looks like a measured zero.
      column.fill(kNaN, rowsSoFar);
      columns.append(column);
    }
    columnCount = fields.size();
  }

  for (int i = 0; i < columns.size(); ++i) {
    double value = kNaN;
    if (i < fields.size()) {
      const QByteArray field = fields[i].trimmed().toLower();
      if (!field.isEmpty()) {
        bool ok = false;
        value = field.toDouble(&ok);
        if (!ok)
          return tr("Line %1, column %2 of CSV contains invalid value.").arg(lineNumber).arg(i + 1);
      }
    }
    columns[i].append(value);
  }
  return QString();
}

QString parseDoubleColumnsCsv(const QByteArray& data, int columnCount, int minimumEntries,
                              const QByteArray& separators, DoubleColumns& columns) {
  if (columnCount == 0 || columnCount < -1)
    return tr("Internal error");
  const bool grow = columnCount == -1;
  const int lineCount = data.count('\n') + 1;
  const int reserveSize = lineCount - 1;
  columns.clear();
  const int initialColumns = grow ? 1 : columnCount;
  for (int i = 0; i < initialColumns; ++i) {
    QVector<double> column;
    column.reserve(reserveSize);
    columns.append(column);
  }

  int count = initialColumns;
  int lineIndex = 0;
  int start = 0;
  while (start <= data.size()) {
    int end = data.indexOf('\n', start);
    if (end < 0)
      end = data.size();
    const QByteArray line = data.mid(start, end - start).trimmed();
    if (!line.isEmpty()) {
      const QString error = parseDoubleColumnsCsvLine(line, minimumEntries, separators, count, grow,
                                                      lineIndex, reserveSize, columns);
      if (!error.isEmpty())
        return error;
    }
    ++lineIndex;
    start = end + 1;
  }
  if (columns.first().isEmpty())
    return tr("No data found in CSV");
  return QString();
}

QByteArray serializeDoubleColumnsToCsv(const QByteArray& header, const DoubleColumns& columns,
                                       const QByteArray& lineEnd) {
  int rows = 0;
  for (const auto& column : columns) rows = qMax(rows, column.size());
  QByteArray out;
  if (!header.isEmpty()) {
    out += header;
    out += lineEnd;
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns.size(); ++c) {
      if (c > 0)
        out += ',';
      if (r < columns[c].size())
        out += numberToRoundTripString(columns[c][r]).toLatin1();
    }
    out += lineEnd;
  }
  // Lines are joined by the line end and one more follows, so even an empty
  // table gives a single line end.
  if (rows == 0 && header.isEmpty())
    out += lineEnd;
  return out;
}

QString writeDoubleColumnsCsvFile(const QString& file, const QByteArray& header,
                                  const DoubleColumns& columns) {
  const QByteArray data = serializeDoubleColumnsToCsv(header, columns, "\n");
  return saveDataToFile(file, data.constData(), data.size());
}
