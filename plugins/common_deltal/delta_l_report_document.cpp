/*
 * Writes a title and cell tables into a text document through the caller's cursor, with optional
 * callbacks that choose the bold cells and rewrite cell text.
 */
#include "plugins/common_deltal/delta_l_report_document.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

constexpr int kBoldWeight = 75;

QString cellText(const QVariant& cell) {
  // Doubles get three decimals, so 1.5 prints as "1.500"; an invalid cell becomes empty text.
  if (cell.userType() == QMetaType::Double)
    return QString::number(cell.toDouble(), 'f', 3);
  return cell.toString();
}

}  // namespace

void deltaLInsertReportTitle(QTextDocument& document, QTextCursor& cursor, const QString& title,
                             int pointSize) {
  QTextCharFormat format;
  QFont font = document.defaultFont();
  font.setPointSize(pointSize);
  font.setBold(true);
  format.setFont(font);
  cursor.insertText(title + QStringLiteral("\n\n"), format);
}

QTextTable* deltaLInsertReportTable(QTextCursor& cursor, const DeltaLReportTable& table,
                                    const QTextTableFormat& format,
                                    const std::function<bool(int, int)>& bold,
                                    const std::function<QString(int, int, const QString&)>& text) {
  // At least one row and column, because Qt makes no table from zero and cellAt() below needs one.
  // The first row sets the width: longer rows are cut, shorter ones filled with empty cells.
  const int rows = std::max(table.size(), 1);
  const int columns = std::max(table.isEmpty() ? 0 : table.first().size(), 1);
  QTextTable* text_table = cursor.insertTable(rows, columns, format);
  // Each cell starts from this plain format, so bold does not carry over to the next one.
  const QTextCharFormat base = text_table->cellAt(0, 0).format();
  for (int r = 0; r < table.size(); ++r) {
    for (int c = 0; c < columns; ++c) {
      QTextCharFormat cell_format = base;
      if (bold && bold(r, c))
        cell_format.setFontWeight(kBoldWeight);
      QString cell = cellText(table[r].value(c));
      if (text)
        cell = text(r, c, cell);
      cursor = text_table->cellAt(r, c).firstCursorPosition();
      cursor.insertText(cell, cell_format);
    }
  }
  // Leaves the table for the end of the document, where the caller's cursor stays for the next
  // insert.
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QStringLiteral("\n\n\n"));
  return text_table;
}
