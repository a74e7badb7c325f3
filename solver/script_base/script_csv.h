#pragma once
// The program's own CSV form for numbers: comma-separated numbers, one row
// per line, one vector per column, no quoting, no header.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

using DoubleColumns = QList<QVector<double> >;

// Reads CSV bytes into columns. columnCount -1 grows the table to the widest
// line (cells that a line does not have are NaN, in earlier rows as in later
// ones); a positive count reads that many fields of each line. minimumEntries
// above 0 refuses shorter lines. Returns the error text, empty on success.
QString parseDoubleColumnsCsv(const QByteArray& data, int columnCount, int minimumEntries,
                              const QByteArray& separators, DoubleColumns& columns);

// One non-blank line of the above; lineIndex counts from 0.
QString parseDoubleColumnsCsvLine(const QByteArray& line, int minimumEntries,
                                  const QByteArray& separators, int& columnCount, bool grow,
                                  int lineIndex, int reserveSize, DoubleColumns& columns);

// One line per row of the longest column, cells joined by ",", each number in
// its shortest round-trip form, missing cells empty; a final line end follows.
QByteArray serializeDoubleColumnsToCsv(const QByteArray& header, const DoubleColumns& columns,
                                       const QByteArray& lineEnd);

// Serializes with "\n" and saves; returns the error text, empty on success.
QString writeDoubleColumnsCsvFile(const QString& file, const QByteArray& header,
                                  const DoubleColumns& columns);
