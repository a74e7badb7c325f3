#pragma once
// The output pane: a read-only plain-text edit that shows one paragraph per message and keeps
// at most its maximum block count of them.
//
// A job can print faster than the pane lays text out, so messages are appended in batches: one
// pass of the event loop appends at most kBatchMessages messages or kBatchCharacters
// characters, the rest waits for the next pass, and the window keeps answering in between.
// What waits is bounded too: only the newest maximum block count of messages could stay in
// the pane, older waiting ones are dropped as the pane would drop them, and past
// kPendingCharacters the oldest waiting messages are left out with a note that says how many.
// A single message longer than kMaximumMessageCharacters characters or kMaximumMessageLines
// lines is cut, with a note of how much is not shown.
//
// A full pane drops its oldest paragraphs a tenth of the maximum at a time, not one per
// message: dropping the top paragraph on every message lays out and repaints the pane each
// time. The pane follows the newest line unless the user scrolled away from the end, also
// while it is hidden and after it is shown again; a user who scrolled up keeps looking at the
// same paragraph while older ones drop out above it.

#include "libraries/support/log.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QPlainTextEdit;

class OutputPane : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaximumMessageCharacters = 100000;
  static constexpr int kMaximumMessageLines = 2000;
  static constexpr int kBatchMessages = 500;
  static constexpr int kBatchCharacters = 200000;
  static constexpr int kPendingCharacters = 4000000;

  // Works on pane, whose lifetime it shares.
  explicit OutputPane(QPlainTextEdit* pane);

  // Appends a message as the paragraph of its level (see output_paragraph.h).
  void append(MessageLevel::Type level, const QString& text);
  // Removes every paragraph, also the ones still waiting.
  void clear();

  // Messages that wait for a later pass of the event loop.
  int pendingCount() const { return static_cast<int>(pending_.size()); }
  // Whether new messages scroll the pane to its end.
  bool followsEnd() const { return follow_end_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Message {
    MessageLevel::Type level;
    QString text;
  };

  void queue(Message message);
  void appendNow(const Message& message);
  void onPass();
  void scrollToEnd();

  QPlainTextEdit* pane_;
  std::deque<Message> pending_;
  qint64 pending_characters_ = 0;
  int left_out_ = 0;
  // What this pass of the event loop may still append.
  int budget_messages_ = kBatchMessages;
  qint64 budget_characters_ = kBatchCharacters;
  QTimer pass_timer_;
  bool follow_end_ = true;
  bool scrolling_ = false;
  bool scroll_queued_ = false;
  // The bar's value when the pane was hidden.
  int hidden_at_ = 0;
};

// text itself when it is within the limits above, else its beginning and a note of what is
// cut.
QString shortenedOutputMessage(const QString& text);
