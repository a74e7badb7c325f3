#pragma once
// How the Delta-L PDF reports lay out their parts: the title and the report
// tables (numbers with three decimals, bold cells where the report says).

#include "plugins/common_deltal/delta_l_report_table.h"

#include <QTextTableFormat>

#include <functional>

class QTextCursor;
class QTextDocument;
class QTextTable;

// A title (16 points) or heading (12 points) in the document's font, bold,
// then two line breaks.
void deltaLInsertReportTitle(QTextDocument& document, QTextCursor& cursor, const QString& title,
                             int pointSize = 16);

// The table at the cursor (rows x the header's columns), each cell in bold
// when bold(row, column) says so, its text a double with three decimals or
// the cell's text, passed through `text` when given; then the cursor goes
// to the document's end and three line breaks follow.
QTextTable* deltaLInsertReportTable(
    QTextCursor& cursor, const DeltaLReportTable& table, const QTextTableFormat& format,
    const std::function<bool(int, int)>& bold,
    const std::function<QString(int, int, const QString&)>& text = nullptr);
