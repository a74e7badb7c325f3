/*
 * Formats doubles as text, saves and loads whole files, and splits CSV bytes into typed cells. The
 * file helpers and the parser share one convention: an empty string means success, and loaded or
 * parsed data reaches the output argument only after everything has succeeded. The parser is a
 * state machine that walks the bytes once, remembers each cell as a start and a length, and hands
 * finished cells to setCell, which decides between null, number and text.
 */
#include "solver/script_base/support_fallback_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace ScriptBaseDetail {

// Tries 15, 16, then 17 digits: 0.1 passes at 15, while 0.1 + 0.2 reads back equal only as
// 0.30000000000000004. NaN never equals itself, so the loop runs out and the last text, nan, is
// returned.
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

QString saveTextToFile(const QString& file, const QByteArray& data) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile out(file);
  QString error;
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = out.errorString();
  } else if (out.write(data) != data.size() || out.error() != QFileDevice::NoError) {
    error = out.errorString();
  } else if (!out.flush()) {
    error = out.errorString();
  }
  // close() ignores errors of its own flush, hence the explicit flush above and the error text
  // taken before closing.
  out.close();
  if (error.isEmpty())
    return QString();
  return QCoreApplication::translate("Support", "Cannot save to file: ") + error;
}

QString readFileContents(const QString& file, QByteArray& data) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly))
    return QCoreApplication::translate("Support", "Cannot open file: %1").arg(in.errorString());
  QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError)
    return QCoreApplication::translate("Support", "Cannot read file: %1").arg(in.errorString());
  data = bytes;
  return QString();
}

namespace {

struct CsvError {
  int row;
  int column;
};

QByteArray unescapeQuotes(QByteArray token) {
  return token.replace("\"\"", "\"");
}

void setCell(QVector<QVector<QVariant> >& table, int row, int column, const QByteArray& token,
             int kind) {
  // Columns grow only as far as their last stored row, so lengths may differ: 1,2 followed by 3
  // leaves two cells in column 0 and one in column 1.
  if (table.size() < column + 1)
    table.resize(column + 1);
  QVector<QVariant>& cells = table[column];
  if (cells.size() < row + 1)
    cells.resize(row + 1);
  QVariant cell;
  if (kind == 1) {
    cell = unescapeQuotes(token);
  } else if (kind == 2) {
    QByteArray trimmed = token;
    int start = 0;
    int end = trimmed.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (start < end && blank(trimmed[start])) ++start;
    while (end > start && blank(trimmed[end - 1])) --end;
    trimmed = trimmed.mid(start, end - start).toLower();
    bool ok = false;
    const double number = trimmed.isEmpty() ? 0.0 : trimmed.toDouble(&ok);
    // An infinite result counts only when the cell spells inf, so a number too large for a double
    // stays text. Text keeps its surrounding blanks, as the trimmed copy serves the number test
    // alone.
    if (ok && !(std::isinf(number) && !trimmed.contains("inf")))
      cell = number;
    else
      cell = unescapeQuotes(token);
  }
  cells[row] = cell;
}

}  // namespace

QString parseCsv(const QByteArray& data, QVector<QVector<QVariant> >& output) {
  QVector<QVector<QVariant> > table;
  enum State { FieldStart, LeadingBlanks, Unquoted, Quoted, AfterQuote } state = FieldStart;
  int row = 0;
  int column = 0;
  int tokenStart = 0;
  int tokenLength = 0;
  const int n = data.size();
  try {
    int i = 0;
    auto nextRow = [&] {
      ++row;
      column = 0;
      tokenLength = 0;
      state = FieldStart;
    };
    auto nextColumn = [&] {
      ++column;
      tokenLength = 0;
      state = FieldStart;
    };
    auto store = [&](int kind) {
      setCell(table, row, column, data.mid(tokenStart, tokenLength), kind);
    };
    // A line end is CR, LF or CR LF; returns its length at i (0: none).
    auto lineEnd = [&](int at) {
      if (data[at] == '\n')
        return 1;
      if (data[at] == '\r')
        return (at + 1 < n && data[at + 1] == '\n') ? 2 : 1;
      return 0;
    };
    while (true) {
      if (i >= n) {
        switch (state) {
          case FieldStart:
            // After a final line end column is 0 and no row is added; after a trailing comma it is
            // 1 or more, and the empty last cell is stored as null.
            if (column > 0)
              store(0);
            break;
          case LeadingBlanks:
          case Unquoted:
            store(2);
            break;
          case Quoted:
            throw CsvError{row, column};
          case AfterQuote:
            break;
        }
        break;
      }
      const char c = data[i];
      const int le = lineEnd(i);
      switch (state) {
        case FieldStart:
          if (c == ' ' || c == '\t') {
            tokenStart = i;
            tokenLength = 1;
            state = LeadingBlanks;
          } else if (le > 0) {
            // A blank line still stores a null in column 0, so it keeps its row.
            store(0);
            nextRow();
            // The shared ++i below consumes one byte, so only the LF of a CR LF is skipped here.
            i += le - 1;
          } else if (c == '"') {
            tokenStart = i + 1;
            tokenLength = 0;
            state = Quoted;
          } else if (c == ',') {
            store(0);
            nextColumn();
          } else {
            tokenStart = i;
            tokenLength = 1;
            state = Unquoted;
          }
          break;
        case LeadingBlanks:
          if (c == ' ' || c == '\t') {
            ++tokenLength;
          } else if (le > 0) {
            store(2);
            nextRow();
            i += le - 1;
          } else if (c == '"') {
            // Restarting the token after the quote drops the blanks before it.
            tokenStart = i + 1;
            tokenLength = 0;
            state = Quoted;
          } else if (c == ',') {
            store(2);
            nextColumn();
          } else {
            ++tokenLength;
            state = Unquoted;
          }
          break;
        case Unquoted:
          if (le > 0) {
            store(2);
            nextRow();
            i += le - 1;
          } else if (c == '"') {
            if (i + 1 < n && data[i + 1] == '"') {
              tokenLength += 2;
              ++i;
            } else {
              throw CsvError{row, column};
            }
          } else if (c == ',') {
            store(2);
            nextColumn();
          } else {
            ++tokenLength;
          }
          break;
        case Quoted:
          if (c == '"') {
            if (i + 1 < n && data[i + 1] == '"') {
              // Both quotes stay in the raw token and setCell merges them later: "a""b" has a
              // token of length 4 and becomes a"b.
              tokenLength += 2;
              ++i;
            } else {
              store(1);
              state = AfterQuote;
            }
          } else {
            ++tokenLength;
          }
          break;
        case AfterQuote:
          // The cell was stored at its closing quote; only blanks may follow before a comma or
          // line end.
          if (c == ' ' || c == '\t') {
          } else if (le > 0) {
            nextRow();
            i += le - 1;
          } else if (c == ',') {
            nextColumn();
          } else {
            throw CsvError{row, column};
          }
          break;
      }
      ++i;
    }
  } catch (const CsvError& e) {
    return QCoreApplication::translate("Support", "CSV parse error at row %1, column %2")
        .arg(e.row + 1)
        .arg(e.column + 1);
  }
  output = std::move(table);
  return QString();
}

}  // namespace ScriptBaseDetail
