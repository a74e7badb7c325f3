#pragma once
// The one table type of every Delta-L report: rows of QVariant cells, row 0
// the header (whose length is the number of CSV columns), texts and doubles
// as cells, an invalid QVariant for an empty cell.

#include <QByteArray>
#include <QVariant>
#include <QVector>

using DeltaLReportTable = QVector<QVector<QVariant>>;

void deltaLAppendTableRow(DeltaLReportTable& table, const QVector<QVariant>& row);

// One line per row, as many fields as the header has (shorter rows end in
// empty fields, longer ones lose their extra cells): texts quoted with their
// quotes doubled, numbers in their shortest exact form, lines ended by "\n".
// No rows give "\n". UTF-8.
QByteArray deltaLTableToCsvText(const DeltaLReportTable& table);
