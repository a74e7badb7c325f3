#pragma once
// Small numeric tables from CSV text: one row per non-empty line, cells cut at any byte of a
// separator set, no quoting, every non-empty cell a number (empty or missing cells are NaN).

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Core {

using CatCsvTable = QVector<QVector<double>>;

// `columns` >= 1, or -1 for as many as the widest line has. Returns "" on success, otherwise
// the reason; the table then keeps the rows read before the failing line.
QString catCsvLoadTable(const QByteArray& contents, int columns, CatCsvTable& table,
                        const QByteArray& separators);
// One trimmed, non-empty line into the table; with grow_columns more cells add columns.
QString catCsvValidateNumbers(const QByteArray& line, const QByteArray& separators, int& columns,
                              bool grow_columns, int line_index, CatCsvTable& table);

// The most values a growing table may hold.
constexpr qint64 kCatCsvMaxValues = qint64(1) << 27;
// The longest line read (line feed excluded): a table of numbers has no use for more, and a
// file of one endless line is refused in words.
constexpr int kCatCsvMaxLineLength = 1 << 20;

}  // namespace Core
