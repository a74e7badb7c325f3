#include "core/cat/cat_csv_table.h"

#include "core/cat/cat_common_p.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Core {

namespace {

// The white space that QByteArray::trimmed removes.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// [begin, end) without its leading and trailing white space.
void trim(const char*& begin, const char*& end) {
  while (begin < end && isSpace(*begin)) ++begin;
  while (end > begin && isSpace(end[-1])) --end;
}

// The end of the cell that starts at `begin`: the next separator byte, or the line's end.
const char* cellEnd(const char* begin, const char* end, const QByteArray& separators) {
  const char* at = begin;
  while (at < end && !std::memchr(separators.constData(), *at, size_t(separators.size()))) ++at;
  return at;
}

int cellCount(const char* begin, const char* end, const QByteArray& separators) {
  int count = 1;
  for (const char* at = begin; at < end; ++at)
    if (std::memchr(separators.constData(), *at, size_t(separators.size())))
      ++count;
  return count;
}

}  // namespace

QString catCsvValidateNumbers(const QByteArray& line, const QByteArray& separators, int& columns,
                              bool grow_columns, int line_index, CatCsvTable& table) {
  // The cells are read in place: a line of millions of cells costs no list of them, and the
  // cells beyond the table's columns are never touched.
  const char* const line_end = line.constData() + line.size();
  if (grow_columns) {
    const int cells = cellCount(line.constData(), line_end, separators);
    if (cells > columns) {
      const qint64 rows = table.isEmpty() ? 0 : table[0].size();
      // One wide line after many short ones would ask for columns x lines values.
      if (qint64(cells) * (rows + 1) > kCatCsvMaxValues)
        return catTr("Line %1 of CSV contains too many values.").arg(line_index + 1);
      while (table.size() < cells) {
        QVector<double> column;
        column.reserve(table.isEmpty() ? 0 : table[0].capacity());
        column.fill(0.0, int(rows));
        table.append(column);
      }
      columns = cells;
    }
  }
  const char* cell = line.constData();
  bool past_last_cell = false;
  for (int c = 0; c < columns; ++c) {
    if (past_last_cell) {
      table[c].append(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    const char* begin = cell;
    const char* end = cellEnd(cell, line_end, separators);
    past_last_cell = end == line_end;
    if (!past_last_cell)
      cell = end + 1;
    trim(begin, end);
    if (begin == end) {
      table[c].append(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    bool ok = false;
    const double value = QByteArray(begin, int(end - begin)).toLower().toDouble(&ok);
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
  const bool grow = columns == -1;
  int count = grow ? 1 : columns;
  // Lines are views into `contents`: the text is never copied line by line.
  const char* const text = contents.constData();
  const char* const text_end = text + contents.size();
  const auto line_end = [&](const char* begin) {
    const void* feed = std::memchr(begin, '\n', size_t(text_end - begin));
    return feed ? static_cast<const char*>(feed) : text_end;
  };
  int lines = 0;
  int non_empty = 0;
  for (const char* begin = text;; ++lines) {
    const char* end = line_end(begin);
    const char* first = begin;
    const char* last = end;
    trim(first, last);
    if (first != last)
      ++non_empty;
    if (end == text_end) {
      ++lines;
      break;
    }
    begin = end + 1;
  }
  // Room for every line, but never more than the non-empty lines present.
  const int reserve = std::min(non_empty, std::max(lines - 1, 0));
  table.clear();
  table.resize(count);
  for (QVector<double>& column : table) column.reserve(reserve);
  const char* begin = text;
  for (int i = 0; i < lines; ++i) {
    const char* end = line_end(begin);
    const char* next = end == text_end ? text_end : end + 1;
    if (end - begin > kCatCsvMaxLineLength)
      return catTr("Line %1 of CSV is too long (more than %2 characters).")
          .arg(i + 1)
          .arg(kCatCsvMaxLineLength);
    trim(begin, end);
    if (begin != end) {
      const QString error = catCsvValidateNumbers(QByteArray::fromRawData(begin, int(end - begin)),
                                                  separators, count, grow, i, table);
      if (!error.isEmpty())
        return error;
    }
    begin = next;
  }
  if (table.isEmpty() || table[0].size() < 2)
    return catTr("No data found in CSV");
  return QString();
}

}  // namespace Core
