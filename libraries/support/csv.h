#pragma once
// CSV reading and writing.
//
// The delimiter and the enclosure are the comma and the double quote unless the caller names
// others; only the named bytes act as such (a comma in a semicolon file is data). A parsed table is
// a vector of columns, each a vector of cells indexed by row (cell = table[column][row]); a column
// is as long as the last row that gave it a cell. A cell is
//   - a null QVariant: an empty field;
//   - a double: an unquoted field that reads as a number (blanks around it allowed);
//   - a QByteArray: any other field, raw bytes with every doubled enclosure reduced to one.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using CsvTable = QVector<QVector<QVariant>>;

// A syntax error at a 0-based record row and field column; what() counts from 1:
// "CSV parse error at row 1, column 2".
class CsvParseError : public std::runtime_error {
 public:
  CsvParseError(quint64 row, quint64 column);
  quint64 row() const { return row_; }
  quint64 column() const { return column_; }

 private:
  quint64 row_;
  quint64 column_;
};

// Parses the bytes. Returns "" and replaces output with the table, or returns the translated
// "CSV parse error at row %1, column %2" and leaves output as it was.
QString parseCsv(const QByteArray& data, CsvTable& output, char delimiter = ',',
                 char enclosure = '"');

// The tokenizer behind parseCsv; throws CsvParseError. Line ends are CR, LF or CR LF; a line
// end inside a quoted field belongs to the field. A table that would need far more cells than
// the data has bytes (a long row after many short ones) is refused as a parse error at the
// field that would grow it.
void tokenizeCsv(std::string_view data, CsvTable& table, char delimiter = ',',
                 char enclosure = '"');

// Cell kinds of setCsvCell.
enum CsvCellKind { CsvCellEmpty = 0, CsvCellQuoted = 1, CsvCellUnquoted = 2 };
// Stores one cell at table[column][row], growing the table with null cells.
void setCsvCell(CsvTable& table, quint64 row, quint64 column, std::string_view token, int kind,
                char enclosure = '"');

// strtod with the full stop as the only decimal point, whatever the process locale is
// (hexadecimal, inf, nan and ERANGE as strtod has them). A null or empty text gives 0 with
// errno EINVAL.
double strtodCLocale(const char* text, char** end);

// Removes every leading and trailing character found in characters; returns whether the text
// changed.
bool trimString(std::string& text, const char* characters);

// Whether a spreadsheet would evaluate the text as a formula: it begins with "=", "+", "-" or
// "@", has more after that character, and is not a number, with or without a unit of letters,
// nor a semicolon-separated list of such numbers ("-3.5", "+2", "-1e-09", "-inf", "-1.000 GHz",
// "-0.5;0.25;" and a lone "-" stay as they are; "=cmd|x", "@SUM(A1)", "-2+3" and "-1 2" do
// not).
bool csvTextIsFormula(const QString& text);

// The text a guarded cell stood for: of the apostrophes before a formula (csvQuoteField adds
// one) the first is dropped, any other text is returned as it is.
QString csvTextWithoutFormulaGuard(const QString& text);

// One quoted CSV field: every double quote doubled, the whole text in double quotes, UTF-8.
// A formula (csvTextIsFormula), also one behind apostrophes, gets one more leading apostrophe,
// so that a spreadsheet opening an exported table shows the text instead of running it.
QByteArray csvQuoteField(const QString& text);
inline QByteArray csvQuoteCell(const QString& text) {
  return csvQuoteField(text);
}

// Writes the columns row by row: texts and byte arrays (read as UTF-8) quoted, numbers and
// booleans as numberToRoundTripString, anything else and missing cells empty. Every line, the
// last one too, ends with line_end; no columns give a lone line end.
QByteArray serializeTableToCsv(const std::vector<std::vector<QVariant>>& columns,
                               const QByteArray& line_end);
// The same text for columns of a header and numbers: what serializeTableToCsv writes for
// columns[j] = {headers[j], numbers[j]...}, without a variant per cell. headers and numbers
// have one entry per column.
QByteArray serializeNumberColumnsToCsv(const QVector<QString>& headers,
                                       const QVector<QVector<double>>& numbers,
                                       const QByteArray& line_end);

// Reads the whole file into output. Returns "" on success, otherwise "Cannot open file: %1"
// or "Cannot read file: %1" (translated, %1 the file's error text) with output untouched.
QString readFileContents(const QString& file_name, QByteArray& output);
