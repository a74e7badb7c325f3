#include "ide/output_pane.h"

#include <QPlainTextEdit>
#include <QPoint>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Removes the oldest paragraphs so that one more fits with a tenth of the maximum to spare.
void dropOldestParagraphs(QPlainTextEdit* pane) {
  QTextDocument* document = pane->document();
  const int maximum = document->maximumBlockCount();
  if (maximum <= 0 || document->blockCount() < maximum)
    return;
  const int drop = document->blockCount() - maximum + std::max(1, maximum / 10);
  QScrollBar* bar = pane->verticalScrollBar();
  const bool keep_view = pane->isVisible() && bar->value() < bar->maximum();
  const int top = keep_view ? pane->cursorForPosition(QPoint(0, 0)).block().blockNumber() : 0;

  // Positions, not block moves, inside one edit block: the removed text is not laid out.
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  cursor.setPosition(0);
  cursor.setPosition(document->findBlockByNumber(drop).position(), QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.endEditBlock();

  if (keep_view)
    bar->setValue(top >= drop ? document->findBlockByNumber(top - drop).firstLineNumber() : 0);
}

}  // namespace

void appendToOutputPane(QPlainTextEdit* pane, const QString& html) {
  QWidget* viewport = pane->viewport();
  const bool updates = viewport->updatesEnabled();
  viewport->setUpdatesEnabled(false);
  dropOldestParagraphs(pane);
  pane->appendHtml(html);
  // Enabling updates again asks for one repaint of the whole pane.
  viewport->setUpdatesEnabled(updates);
}
