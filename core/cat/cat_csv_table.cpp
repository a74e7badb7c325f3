#include "core/cat/cat_csv_table.h"

#include "core/cat/cat_common_p.h"
#include "libraries/support/text_helpers.h"

#include <algorithm>
#include <limits>

namespace Core {

QString catCsvValidateNumbers(const QByteArray& line, const QByteArray& separators, int& columns,
                              bool grow_columns, int line_index, CatCsvTable& table) {
  const QList<QByteArray> cells = splitByAnyOf(line, separators);
  if (grow_columns && cells.size() > columns) {
    const qint64 rows = table.isEmpty() ? 0 : table[0].size();
    // One wide line after many short ones would ask for columns x lines values.
    if (qint64(cells.size()) * (rows + 1) > kCatCsvMaxValues)
      return catTr("Line %1 of CSV contains too many values.").arg(line_index + 1);
    while (table.size() < cells.size()) {
      QVector<double> column;
      column.reserve(table.isEmpty() ? 0 : table[0].capacity());
      column.fill(0.0, int(rows));
      table.append(column);
    }
    columns = cells.size();
  }
  for (int c = 0; c < columns; ++c) {
    if (c >= cells.size()) {
      table[c].append(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    const QByteArray cell = cells[c].trimmed().toLower();
    if (cell.isEmpty()) {
      table[c].append(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    bool ok = false;
    const double value = cell.toDouble(&ok);
    if (!ok)
      return catTr("Line %1, column %2 of CSV contains invalid value.")
          .arg(line_index + 1)
          .arg(c + 1);
    table[c].append(value);
  }
  return QString();
}

QString catCsvLoadTable(const QByteArray& contents, int columns, CatCsvTable& table,
                        const QByteArray& separators) {
  if (columns <= 0 && columns != -1)
    return catTr("Internal error");
  const QList<QByteArray> lines = contents.split('\n');
  const bool grow = columns == -1;
  int count = grow ? 1 : columns;
  int non_empty = 0;
  for (const QByteArray& line : lines)
    if (!line.trimmed().isEmpty())
      ++non_empty;
  // Room for every line, but never more than the non-empty lines present.
  const int reserve = std::min(non_empty, std::max(int(lines.size()) - 1, 0));
  table.clear();
  table.resize(count);
  for (QVector<double>& column : table) column.reserve(reserve);
  for (int i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty())
      continue;
    const QString error = catCsvValidateNumbers(line, separators, count, grow, i, table);
    if (!error.isEmpty())
      return error;
  }
  if (table.isEmpty() || table[0].size() < 2)
    return catTr("No data found in CSV");
  return QString();
}

}  // namespace Core
