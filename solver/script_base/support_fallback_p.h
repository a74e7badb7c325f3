#pragma once
// Text and file helpers used by the CSV functions until the support library
// offers them.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

namespace ScriptBaseDetail {

// The fewest of 15, 16 or 17 significant digits that read back as the same double.
QString numberToRoundTripString(double value);
// Creates missing parent folders, replaces the file; error text or empty.
QString saveTextToFile(const QString& file, const QByteArray& data);
// Whole file; error text ("Cannot open file: %1", "Cannot read file: %1") or empty.
QString readFileContents(const QString& file, QByteArray& data);
// General CSV (quoted cells, doubled quotes, CR/LF/CRLF line ends) into
// table[column][row] cells: null (empty), double (unquoted number) or QByteArray.
QString parseCsv(const QByteArray& data, QVector<QVector<QVariant> >& table);

}  // namespace ScriptBaseDetail
