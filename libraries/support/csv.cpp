/*
 * Parses CSV bytes into a table of columns and writes tables back as CSV text. parseCsv runs
 * tokenizeCsv, a state machine that goes over the bytes once and hands each field to setCsvCell,
 * which chooses the cell's type. Both serializers quote their texts with csvQuoteField, which puts
 * an apostrophe before text that looks like a formula. Parsing leaves that apostrophe in the cell;
 * csvTextWithoutFormulaGuard removes it, using the same test as the writer, so the two must change
 * together.
 */
#include "libraries/support/csv.h"

#include "libraries/support/errors.h"
#include "libraries/support/regular_file.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace {

std::string positionMessage(quint64 row, quint64 column) {
  return "CSV parse error at row " + std::to_string(row + 1) + ", column " +
         std::to_string(column + 1);
}

// The C locale, created once and never installed, so parsing numbers does not depend on (or
// change) the process locale.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Keeps the first enclosure of a pair and skips the second: a""b becomes a"b, and four in a row
// become two. A single one is kept as it is.
QByteArray undoubleQuotes(std::string_view token, char enclosure) {
  QByteArray result;
  result.reserve(static_cast<int>(token.size()));
  for (size_t i = 0; i < token.size(); ++i) {
    result.append(token[i]);
    if (token[i] == enclosure && i + 1 < token.size() && token[i + 1] == enclosure)
      ++i;
  }
  return result;
}

bool isBlank(unsigned char c) {
  return c == ' ' || c == '\t';
}
bool isLineEnd(unsigned char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

CsvParseError::CsvParseError(quint64 row, quint64 column)
    : std::runtime_error(positionMessage(row, column)), row_(row), column_(column) {}

// Does not reset errno on the normal path, so a caller that wants to detect ERANGE must set it to
// 0 first, as setCsvCell does.
double strtodCLocale(const char* text, char** end) {
  if (text == nullptr || *text == '\0') {
    errno = EINVAL;
    if (end != nullptr)
      *end = const_cast<char*>(text);
    return 0.0;
  }
  const char* p = text;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  // The C locale's blanks are already passed, so this is true only for a byte that the process
  // locale alone counts as a blank. Such text is refused.
  if (std::isspace(static_cast<unsigned char>(*p))) {
    errno = EINVAL;
    if (end != nullptr)
      *end = const_cast<char*>(p);
    return 0.0;
  }
  char* consumed = nullptr;
  const double value = strtod_l(text, &consumed, cLocale());
  if (end != nullptr)
    *end = consumed == p ? const_cast<char*>(text) : consumed;
  return value;
}

bool trimString(std::string& text, const char* characters) {
  const size_t first = text.find_first_not_of(characters);
  // Nothing but trimmed characters, or an empty text; only the former counts as a change.
  if (first == std::string::npos) {
    const bool changed = !text.empty();
    text.clear();
    return changed;
  }
  const size_t last = text.find_last_not_of(characters);
  if (first == 0 && last + 1 == text.size())
    return false;
  text = text.substr(first, last + 1 - first);
  return true;
}

void setCsvCell(CsvTable& table, quint64 row, quint64 column, std::string_view token, int kind,
                char enclosure) {
  // QVector indexes with int.
  if (row >= 0x7fffffffu || column >= 0x7fffffffu)
    throw CsvParseError(row, column);
  if (static_cast<quint64>(table.size()) < column + 1)
    table.resize(static_cast<int>(column + 1));
  // Only this column grows, so columns may differ in length. Rows skipped since its last cell
  // become null cells.
  QVector<QVariant>& cells = table[static_cast<int>(column)];
  if (static_cast<quint64>(cells.size()) < row + 1)
    cells.resize(static_cast<int>(row + 1));
  // Stays a null variant for CsvCellEmpty.
  QVariant cell;
  if (kind == CsvCellQuoted) {
    cell = undoubleQuotes(token, enclosure);
  } else if (kind == CsvCellUnquoted) {
    // The trimmed, lower-case copy serves only the number test. A field that is no number is
    // stored from the original token, so " 12 " becomes 12.0 while " Abc " keeps its blanks and
    // capitals.
    std::string text(token);
    trimString(text, " \t\r\n");
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool is_number = false;
    double number = 0.0;
    // trimString leaves vertical tabs and form feeds, which strtod would skip; a field starting
    // with one stays text.
    if (!text.empty() && !std::isspace(static_cast<unsigned char>(text[0]))) {
      errno = 0;
      char* end = nullptr;
      number = strtodCLocale(text.c_str(), &end);
      // The whole text must be used up and be in range: "12abc" and "1e999" both stay bytes.
      is_number = end == text.c_str() + text.size() && errno == 0;
    }
    if (is_number)
      cell = number;
    else
      cell = undoubleQuotes(token, enclosure);
  }
  cells[static_cast<int>(row)] = cell;
}

// A field's token is a window on data, given by token_start and token_length, and is stored when
// its end is seen. Rows and columns count from 0 even if the table already holds cells, which are
// then overwritten where the new data reaches.
void tokenizeCsv(std::string_view data, CsvTable& table, char delimiter, char enclosure) {
  enum State { FieldStart, LeadingBlanks, Unquoted, Quoted, AfterQuote };
  // Null padding of ragged rows is the only growth not paid for by input bytes; cap it.
  const quint64 max_cells = std::max<quint64>(quint64(1) << 22, 2 * (data.size() + 1));
  quint64 cells = 0;
  for (const auto& column : table) cells += static_cast<quint64>(column.size());

  State state = FieldStart;
  quint64 r = 0, c = 0;
  size_t token_start = 0, token_length = 0;
  const size_t n = data.size();

  auto store = [&](int kind) {
    // Only the growth of this column is counted, and the check comes before setCsvCell allocates
    // anything.
    quint64 have = c < static_cast<quint64>(table.size())
                       ? static_cast<quint64>(table[static_cast<int>(c)].size())
                       : 0;
    if (have < r + 1) {
      cells += r + 1 - have;
      if (cells > max_cells)
        throw CsvParseError(r, c);
    }
    setCsvCell(table, r, c, data.substr(token_start, token_length), kind, enclosure);
  };
  auto nextRow = [&] {
    ++r;
    c = 0;
    token_length = 0;
    state = FieldStart;
  };
  auto nextColumn = [&] {
    ++c;
    token_length = 0;
    state = FieldStart;
  };

  size_t i = 0;
  for (;;) {
    if (i >= n) {
      switch (state) {
        case FieldStart:
          // At column 0 nothing is pending, so a final line end adds no row. After a delimiter the
          // field is real: "a," gives two cells, the second null.
          if (c > 0)
            store(CsvCellEmpty);
          return;
        case LeadingBlanks:
        case Unquoted:
          store(CsvCellUnquoted);
          return;
        case Quoted:
          // The input ended inside a quoted field.
          throw CsvParseError(r, c);
        case AfterQuote:
          // The cell was already stored at its closing enclosure.
          return;
      }
    }
    const unsigned char byte = static_cast<unsigned char>(data[i]);
    // A CR directly followed by LF is one line end.
    const size_t line_end_length = byte == '\r' && i + 1 < n && data[i + 1] == '\n' ? 2 : 1;
    const bool next_is_quote = i + 1 < n && data[i + 1] == enclosure;
    // The delimiter is tested before blanks, so a tab or blank can be the delimiter.
    const bool is_delimiter = byte == static_cast<unsigned char>(delimiter);
    const bool is_quote = byte == static_cast<unsigned char>(enclosure);
    switch (state) {
      case FieldStart:
        if (is_delimiter) {
          store(CsvCellEmpty);
          nextColumn();
        } else if (isBlank(byte)) {
          // The blanks belong to the token for now. They stay if an unquoted field follows and are
          // dropped if an enclosure does, since the token then starts anew.
          token_start = i;
          token_length = 1;
          state = LeadingBlanks;
        } else if (isLineEnd(byte)) {
          // A blank line therefore still takes a row, with a null cell in column 0.
          store(CsvCellEmpty);
          nextRow();
          i += line_end_length;
          // Line ends advance i themselves by one or two bytes, so the common increment is
          // skipped.
          continue;
        } else if (is_quote) {
          token_start = i + 1;
          token_length = 0;
          state = Quoted;
        } else {
          token_start = i;
          token_length = 1;
          state = Unquoted;
        }
        break;
      case LeadingBlanks:
        if (is_delimiter) {
          // A field of blanks alone goes in as unquoted and ends up as a byte array of those
          // blanks, not as null.
          store(CsvCellUnquoted);
          nextColumn();
        } else if (isBlank(byte)) {
          ++token_length;
        } else if (isLineEnd(byte)) {
          store(CsvCellUnquoted);
          nextRow();
          i += line_end_length;
          continue;
        } else if (is_quote) {
          token_start = i + 1;
          token_length = 0;
          state = Quoted;
        } else {
          ++token_length;
          state = Unquoted;
        }
        break;
      case Unquoted:
        if (is_delimiter) {
          store(CsvCellUnquoted);
          nextColumn();
        } else if (isLineEnd(byte)) {
          store(CsvCellUnquoted);
          nextRow();
          i += line_end_length;
          continue;
        } else if (is_quote) {
          // Inside an unquoted field an enclosure is accepted only as a pair: a""b is valid, a"b
          // is an error.
          if (!next_is_quote)
            throw CsvParseError(r, c);
          token_length += 2;
          i += 2;
          continue;
        } else {
          ++token_length;
        }
        break;
      case Quoted:
        if (is_quote) {
          // Both bytes of the pair are passed at once, so the second is not taken for the closing
          // one. For """" this gives one double quote: open, pair, close.
          if (next_is_quote) {
            token_length += 2;
            i += 2;
            continue;
          }
          // Stored here rather than at the delimiter, so AfterQuote only moves on. An empty quoted
          // field becomes an empty byte array, which differs from the null of an empty field.
          store(CsvCellQuoted);
          state = AfterQuote;
        } else {
          ++token_length;
        }
        break;
      case AfterQuote:
        if (is_delimiter) {
          nextColumn();
        } else if (isBlank(byte)) {
          // ignored
        } else if (isLineEnd(byte)) {
          nextRow();
          i += line_end_length;
          continue;
        } else {
          throw CsvParseError(r, c);
        }
        break;
    }
    ++i;
  }
}

QString parseCsv(const QByteArray& data, CsvTable& output, char delimiter, char enclosure) {
  // Parsed into a local table, so output is replaced only after the whole input was accepted.
  CsvTable table;
  try {
    tokenizeCsv(std::string_view(data.constData(), static_cast<size_t>(data.size())), table,
                delimiter, enclosure);
  } catch (const CsvParseError& error) {
    return QCoreApplication::translate("QObject", "CSV parse error at row %1, column %2")
        .arg(error.row() + 1)
        .arg(error.column() + 1);
  }
  output = std::move(table);
  return QString();
}

namespace {

bool startsLikeFormula(const QString& text) {
  // A lone sign has nothing to evaluate; reports use "-" for "no value".
  if (text.size() < 2)
    return false;
  const QChar first = text.front();
  return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
         first == QLatin1Char('@');
}

// Accepts no unit, list, inf or nan, so each text it matches is also matched by isNumberText.
// needsFormulaGuard relies on this.
bool isPlainDecimal(const QString& text) {
  static const QRegularExpression plain_decimal(
      QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
  return plain_decimal.match(text).hasMatch();
}

// Signed numbers as the reports write them: decimals, inf and nan, each with an optional unit
// of letters ("GHz", "dB/in", "%", "\u03a9"), alone or as a list separated by semicolons (tap
// lists). A unit holds no digit, bracket, quote or operator, so no cell reference or call can
// hide in it.
bool isNumberText(const QString& text) {
  // Both %1 places receive the same number pattern. "-1.000 GHz" and "-0.5;0.25;" match; "-2+3"
  // does not, as a plus sign can neither follow a number as a unit nor separate a list.
  static const QRegularExpression number_list(
      QStringLiteral("^(?:%1)(?:\\s*;\\s*(?:%1))*\\s*;?\\s*$")
          .arg(QStringLiteral("[+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|"
                              "inf(?:inity)?|nan)(?:\\s*[\\p{L}%\\x{00b0}/]+)?")),
      QRegularExpression::CaseInsensitiveOption);
  return number_list.match(text).hasMatch();
}

}  // namespace

bool csvTextIsFormula(const QString& text) {
  return startsLikeFormula(text) && !isNumberText(text);
}

namespace {

// A formula behind any number of apostrophes: a text that already begins with the guard gets
// one more, so that reading back drops exactly the one the writer added. Behind apostrophes
// the narrower number rule of earlier versions holds (only plain decimals were left
// unguarded), so that the files they wrote read back as they were written.
bool needsFormulaGuard(const QString& text, int* apostrophes) {
  int k = 0;
  while (k < text.size() && text[k] == QLatin1Char('\'')) ++k;
  *apostrophes = k;
  const QString rest = text.mid(k);
  // "=A1" is written as '=A1 and '=A1 as ''=A1. A text guarded here is no plain decimal either, so
  // with its apostrophe it passes the test below and the reader recognises it.
  if (k == 0)
    return csvTextIsFormula(rest);
  return startsLikeFormula(rest) && !isPlainDecimal(rest);
}

}  // namespace

QString csvTextWithoutFormulaGuard(const QString& text) {
  int apostrophes = 0;
  // Without an apostrophe there is nothing to drop: a bare "=A1" from another program must keep
  // its first character.
  if (needsFormulaGuard(text, &apostrophes) && apostrophes > 0)
    return text.mid(1);
  return text;
}

QByteArray csvQuoteField(const QString& text) {
  int apostrophes = 0;
  // The guard goes in before the quotes are doubled and the field is enclosed, so it lies inside
  // them: =a"b becomes "'=a""b".
  QString quoted = needsFormulaGuard(text, &apostrophes) ? QLatin1Char('\'') + text : text;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return ('"' + quoted + '"').toUtf8();
}

QByteArray serializeTableToCsv(const std::vector<std::vector<QVariant>>& columns,
                               const QByteArray& line_end) {
  size_t rows = 0;
  for (const auto& column : columns) rows = std::max(rows, column.size());
  QByteArray result;
  for (size_t k = 0; k < rows; ++k) {
    for (size_t j = 0; j < columns.size(); ++j) {
      if (j > 0)
        result += ',';
      // The comma is already written, so a missing or null cell still keeps its place in the row.
      if (k >= columns[j].size())
        continue;
      const QVariant& cell = columns[j][k];
      if (!cell.isValid())
        continue;
      if (cell.type() == QVariant::String) {
        result += csvQuoteField(cell.toString());
      } else if (cell.type() == QVariant::ByteArray) {
        result += csvQuoteField(QString::fromUtf8(cell.toByteArray()));
      } else if (cell.canConvert<double>()) {
        bool ok = false;
        double value = cell.toDouble(&ok);
        // A convertible type whose value does not convert is written as 0, not left empty.
        if (!ok)
          value = 0.0;
        appendRoundTripNumber(result, value);
      }
    }
    result += line_end;
  }
  if (rows == 0)
    result += line_end;
  return result;
}

QByteArray serializeNumberColumnsToCsv(const QVector<QString>& headers,
                                       const QVector<QVector<double>>& numbers,
                                       const QByteArray& line_end) {
  // The loops index both vectors by the same column number.
  PELZO_HARD_ASSERT(headers.size() == numbers.size());
  const int columns = headers.size();
  int rows = 0;
  for (const QVector<double>& column : numbers) rows = std::max(rows, column.size());
  QByteArray result;
  if (columns == 0) {
    result += line_end;
    return result;
  }
  for (int j = 0; j < columns; ++j) {
    if (j > 0)
      result += ',';
    result += csvQuoteField(headers[j]);
  }
  result += line_end;
  // Each row's worst case is reserved before it is written, in place.
  const qint64 row_room =
      qint64(columns) * (kRoundTripNumberMaxChars + 1) + qint64(line_end.size());
  // Bytes actually written; result.size() is the larger, reserved length until the final resize.
  qint64 size = result.size();
  for (int k = 0; k < rows; ++k) {
    // Grows to at least double, so resizes stay rare as rows are added.
    if (result.size() < size + row_room)
      result.resize(static_cast<int>(std::max<qint64>(2 * result.size(), size + row_room)));
    // Taken anew for each row, because the resize above may have moved the buffer.
    char* const begin = result.data();
    char* out = begin + size;
    for (int j = 0; j < columns; ++j) {
      if (j > 0)
        *out++ = ',';
      const QVector<double>& column = numbers[j];
      if (k < column.size())
        out = writeQtRoundTripNumber(out, column[k]);
    }
    out = std::copy(line_end.constBegin(), line_end.constEnd(), out);
    size = out - begin;
  }
  // Cuts off the reserved bytes that no row used.
  result.resize(static_cast<int>(size));
  return result;
}

QString readFileContents(const QString& file_name, QByteArray& output) {
  QByteArray bytes;
  bool open_failed = false;
  // An empty error text means success; open_failed only selects which message wraps it.
  const QString error = readRegularFile(file_name, bytes, kRegularFileReadLimit, &open_failed);
  if (!error.isEmpty())
    return QCoreApplication::translate(
               "QObject", open_failed ? "Cannot open file: %1" : "Cannot read file: %1")
        .arg(error);
  output = std::move(bytes);
  return QString();
}
