#pragma once
// Appending to the output pane, a read-only plain-text edit that keeps at most its maximum
// block count of paragraphs. A full pane drops its oldest paragraphs a tenth of the maximum
// at a time, not one per message: dropping the top paragraph on every message lays out and
// repaints the pane each time and makes every message past the limit cost about twice what
// the first ones did. Messages do not scroll the pane one by one either; it is repainted
// once per turn of the event loop. A user who scrolled up keeps looking at the same
// paragraph while older ones drop out above it.

class QPlainTextEdit;
class QString;

void appendToOutputPane(QPlainTextEdit* pane, const QString& html);
