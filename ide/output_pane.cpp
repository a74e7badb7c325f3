#include "ide/output_pane.h"

#include "ide/output_paragraph.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPoint>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Removes the oldest paragraphs so that one more fits with a tenth of the maximum to spare.
// keep_view keeps the paragraph at the top of the view where it is.
void dropOldestParagraphs(QPlainTextEdit* pane, bool keep_view) {
  QTextDocument* document = pane->document();
  const int maximum = document->maximumBlockCount();
  if (maximum <= 0 || document->blockCount() < maximum)
    return;
  const int drop = document->blockCount() - maximum + std::max(1, maximum / 10);
  QScrollBar* bar = pane->verticalScrollBar();
  keep_view = keep_view && pane->isVisible();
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

QString shortenedOutputMessage(const QString& text) {
  int cut = text.size() > OutputPane::kMaximumMessageCharacters
                ? OutputPane::kMaximumMessageCharacters
                : -1;
  const int searched = cut < 0 ? text.size() : cut;
  int lines = 1;
  bool at_feed = false;
  for (int feed = text.indexOf(QLatin1Char('\n')); feed >= 0 && feed < searched;
       feed = text.indexOf(QLatin1Char('\n'), feed + 1)) {
    if (++lines > OutputPane::kMaximumMessageLines) {
      cut = feed;
      at_feed = true;
      break;
    }
  }
  if (cut < 0)
    return text;
  // Never half of a surrogate pair.
  if (text.at(cut - 1).isHighSurrogate())
    --cut;
  // Cut at a line feed, the rest starts after it; a last line feed ends a line, not begins one.
  const QStringRef rest = text.midRef(at_feed ? cut + 1 : cut);
  const int more_lines =
      at_feed ? rest.count(QLatin1Char('\n')) + (rest.endsWith(QLatin1Char('\n')) ? 0 : 1) : 0;
  const QString note =
      more_lines > 0
          ? OutputPane::tr("[Message cut: %L1 more characters in %L2 more lines are not shown.]")
                .arg(rest.size())
                .arg(more_lines)
          : OutputPane::tr("[Message cut: %L1 more characters are not shown.]").arg(rest.size());
  return text.left(cut) + QLatin1Char('\n') + note;
}

OutputPane::OutputPane(QPlainTextEdit* pane) : QObject(pane), pane_(pane) {
  pass_timer_.setSingleShot(true);
  pass_timer_.setInterval(0);
  connect(&pass_timer_, &QTimer::timeout, this, &OutputPane::onPass);

  // Only a move the pane did not make itself tells whether the user left the end. The
  // pane's own relayout (after it was hidden, or resized) moves the bar with its signals
  // blocked and leaves the view above the end; a following pane goes back to it afterwards.
  pane_->installEventFilter(this);
  QScrollBar* bar = pane_->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    if (!scrolling_)
      follow_end_ = value >= bar->maximum();
  });
  connect(bar, &QScrollBar::rangeChanged, this, [this] {
    if (!follow_end_ || scroll_queued_)
      return;
    scroll_queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          scroll_queued_ = false;
          if (follow_end_)
            scrollToEnd();
        },
        Qt::QueuedConnection);
  });
}

bool OutputPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pane_)
    return false;
  QScrollBar* bar = pane_->verticalScrollBar();
  if (event->type() == QEvent::Hide) {
    hidden_at_ = bar->value();
  } else if (event->type() == QEvent::Show) {
    // Shown again, the pane scrolls to its text cursor by itself once it is laid out; the
    // view goes back to the end, or to where the user left it.
    scrolling_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, bar] {
          bar->setValue(follow_end_ ? bar->maximum() : hidden_at_);
          scrolling_ = false;
        },
        Qt::QueuedConnection);
  }
  return false;
}

void OutputPane::append(MessageLevel::Type level, const QString& text) {
  Message message{level, shortenedOutputMessage(text)};
  if (!pass_timer_.isActive())
    pass_timer_.start();
  if (!pending_.empty() || budget_messages_ <= 0 || budget_characters_ <= 0) {
    queue(std::move(message));
    return;
  }
  --budget_messages_;
  budget_characters_ -= message.text.size();
  appendNow(message);
}

void OutputPane::clear() {
  pending_.clear();
  pending_characters_ = 0;
  left_out_ = 0;
  pane_->clear();
  follow_end_ = true;
}

void OutputPane::queue(Message message) {
  pending_characters_ += message.text.size();
  pending_.push_back(std::move(message));
  const auto dropFront = [this] {
    pending_characters_ -= pending_.front().text.size();
    pending_.pop_front();
  };
  // Older waiting messages than the pane could keep would only drop out of it again.
  const int maximum = pane_->document()->maximumBlockCount();
  while (maximum > 0 && pending_.size() > static_cast<size_t>(maximum)) dropFront();
  while (pending_.size() > 1 && pending_characters_ > kPendingCharacters) {
    dropFront();
    ++left_out_;
  }
}

void OutputPane::appendNow(const Message& message) {
  QWidget* viewport = pane_->viewport();
  const bool updates = viewport->updatesEnabled();
  viewport->setUpdatesEnabled(false);
  QScrollBar* bar = pane_->verticalScrollBar();
  scrolling_ = true;
  dropOldestParagraphs(pane_, !follow_end_);
  // The pane scrolls to the end by itself when its bar stands at the maximum, also a bar that
  // a hidden pane has not brought up to date: a user who scrolled away stays where he was.
  const int kept = bar->value();
  pane_->appendHtml(outputParagraphHtml(message.level, message.text));
  if (!follow_end_ && bar->value() != kept)
    bar->setValue(kept);
  scrolling_ = false;
  if (follow_end_)
    scrollToEnd();
  // Enabling updates again asks for one repaint of the whole pane.
  viewport->setUpdatesEnabled(updates);
}

void OutputPane::onPass() {
  budget_messages_ = kBatchMessages;
  budget_characters_ = kBatchCharacters;
  if (pending_.empty())
    return;
  if (left_out_ > 0) {
    appendNow({MessageLevel::Warning,
               tr("%L1 messages are not shown here: they arrived faster than the pane could "
                  "show them.")
                   .arg(left_out_)});
    left_out_ = 0;
  }
  while (!pending_.empty() && budget_messages_ > 0 && budget_characters_ > 0) {
    const Message message = std::move(pending_.front());
    pending_.pop_front();
    pending_characters_ -= message.text.size();
    --budget_messages_;
    budget_characters_ -= message.text.size();
    appendNow(message);
  }
  // The next pass gives a new budget, and takes in what still waits.
  pass_timer_.start();
}

void OutputPane::scrollToEnd() {
  QScrollBar* bar = pane_->verticalScrollBar();
  scrolling_ = true;
  bar->setValue(bar->maximum());
  scrolling_ = false;
}
