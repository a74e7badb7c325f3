/*
 * Gathers report rows and turns them into CSV text, regrouping the row-ordered cells into columns
 * because the shared CSV writer takes its data by column.
 */
#include "plugins/common_deltal/delta_l_report_table.h"

#include "libraries/support/csv.h"

#include <vector>

void deltaLAppendTableRow(DeltaLReportTable& table, const QVector<QVariant>& row) {
  table.append(row);
}

QByteArray deltaLTableToCsvText(const DeltaLReportTable& table) {
  const int columns = table.isEmpty() ? 0 : table.first().size();
  std::vector<std::vector<QVariant>> data(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    data[c].reserve(static_cast<size_t>(table.size()));
    // QVector::value gives an invalid QVariant past a row's end, so a short row needs no bounds
    // check.
    for (const QVector<QVariant>& row : table) data[c].push_back(row.value(c));
  }
  return serializeTableToCsv(data, QByteArrayLiteral("\n"));
}
