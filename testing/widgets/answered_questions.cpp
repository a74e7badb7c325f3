/*
 * Answers modal questions from a queue filled beforehand, so that no dialog has to wait for a
 * user. Each getter packs its arguments into a Question and passes it to next(), which records it
 * and takes the front answer; the getter then turns that answer into its return value and output
 * parameters. Answers must be queued in the order in which the questions will come. A missing,
 * mismatched or leftover answer is reported as a test failure. An instance receives the questions
 * from its construction until its destruction, when the previous handler returns.
 */
#include "testing/widgets/answered_questions.h"

#include <gtest/gtest.h>

namespace orim_test {

const char* questionKindName(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::SaveFile:
      return "save file";
    case QuestionKind::OpenFile:
      return "open file";
    case QuestionKind::OpenFiles:
      return "open files";
    case QuestionKind::Directory:
      return "directory";
    case QuestionKind::MessageBox:
      return "message box";
    case QuestionKind::Color:
      return "colour";
    case QuestionKind::Font:
      return "font";
    case QuestionKind::Text:
      return "text";
    case QuestionKind::Item:
      return "item";
    case QuestionKind::Int:
      return "integer";
    case QuestionKind::Double:
      return "number";
    case QuestionKind::OpenUrl:
      return "open URL";
  }
  // Reached only by a value outside the enumerators above, since each case returns.
  return "?";
}

namespace {

Answer acceptedAnswer(QuestionKind kind, const QVariant& value) {
  Answer answer;
  answer.kind = kind;
  answer.accepted = true;
  answer.value = value;
  return answer;
}

// A single path is stored as a list too, so fileAnswer can treat every file and folder question
// alike. The value stays empty.
Answer files(QuestionKind kind, const QStringList& paths, const QString& filter) {
  Answer answer = acceptedAnswer(kind, QVariant());
  answer.paths = paths;
  answer.selected_filter = filter;
  return answer;
}

// getInt and getDouble take the same answers.
bool kindsMatch(QuestionKind asked, QuestionKind answered) {
  // Answer::number marks its answer as Double, so an Int question would fail a plain comparison of
  // kinds.
  const auto numeric = [](QuestionKind k) {
    return k == QuestionKind::Int || k == QuestionKind::Double;
  };
  return asked == answered || (numeric(asked) && numeric(answered));
}

}  // namespace

// An empty filter means that the caller's selected filter is left as it is.
Answer Answer::saveFile(const QString& path, const QString& filter) {
  return files(QuestionKind::SaveFile, {path}, filter);
}
Answer Answer::openFile(const QString& path, const QString& filter) {
  return files(QuestionKind::OpenFile, {path}, filter);
}
Answer Answer::openFiles(const QStringList& paths, const QString& filter) {
  return files(QuestionKind::OpenFiles, paths, filter);
}
Answer Answer::directory(const QString& path) {
  return files(QuestionKind::Directory, {path}, QString());
}
Answer Answer::press(QMessageBox::StandardButton button) {
  Answer answer = acceptedAnswer(QuestionKind::MessageBox, QVariant());
  answer.button = button;
  return answer;
}
Answer Answer::color(const QColor& color) {
  return acceptedAnswer(QuestionKind::Color, color);
}
Answer Answer::font(const QFont& font) {
  return acceptedAnswer(QuestionKind::Font, font);
}
Answer Answer::text(const QString& text) {
  return acceptedAnswer(QuestionKind::Text, text);
}
Answer Answer::item(const QString& item) {
  return acceptedAnswer(QuestionKind::Item, item);
}
Answer Answer::number(double value) {
  return acceptedAnswer(QuestionKind::Double, value);
}
// The accepted flag itself is the result here: with opened false, openUrl returns false without a
// test failure.
Answer Answer::url(bool opened) {
  Answer answer = acceptedAnswer(QuestionKind::OpenUrl, QVariant());
  answer.accepted = opened;
  return answer;
}
// Leaves accepted at its default, which has to be false for this to count as a refusal.
Answer Answer::cancel(QuestionKind kind) {
  Answer answer;
  answer.kind = kind;
  return answer;
}

// Keeps the handler that was installed before, so instances can nest as long as they are destroyed
// in reverse order.
AnsweredQuestions::AnsweredQuestions() : previous_(installModalQuestions(this)) {}

AnsweredQuestions::~AnsweredQuestions() {
  installModalQuestions(previous_);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty queue.
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " answer(s) left unused, the next one to a "
                                << questionKindName(answers_.front().kind) << " question";
}

// Returns the object itself so that calls can be chained; the answers are used first in, first
// out.
AnsweredQuestions& AnsweredQuestions::answer(const Answer& answer) {
  answers_.push_back(answer);
  return *this;
}

Answer AnsweredQuestions::next(const Question& question) {
  // Recorded before any check, so asked_ also holds the questions that had no fitting answer.
  asked_.push_back(question);
  if (answers_.empty()) {
    // The failure is not fatal: the code under test carries on as if the user had cancelled.
    ADD_FAILURE() << "unexpected " << questionKindName(question.kind) << " question \""
                  << question.title.toStdString() << "\": " << question.text.toStdString();
    return Answer::cancel(question.kind);
  }
  // Copied, because pop_front destroys the element that a reference would name.
  const Answer answer = answers_.front();
  answers_.pop_front();
  // A mismatched answer is already used up. With a text and an item answer queued, an item
  // question takes the text answer and is cancelled, and the item answer waits for the next
  // question.
  if (!kindsMatch(question.kind, answer.kind)) {
    ADD_FAILURE() << "a " << questionKindName(answer.kind) << " answer to a "
                  << questionKindName(question.kind) << " question \""
                  << question.title.toStdString() << "\"";
    return Answer::cancel(question.kind);
  }
  return answer;
}

// Shared end of the file and folder getters. On a cancel it returns an empty string and leaves
// both output parameters untouched.
QString AnsweredQuestions::fileAnswer(const Question& question, QString* selected_filter,
                                      QStringList* all) {
  const Answer answer = next(question);
  if (!answer.accepted)
    return QString();
  if (selected_filter != nullptr && !answer.selected_filter.isEmpty())
    *selected_filter = answer.selected_filter;
  if (all != nullptr)
    *all = answer.paths;
  // value(0) gives an empty string when an accepted answer has no paths, where at(0) would be out
  // of range.
  return answer.paths.value(0);
}

QString AnsweredQuestions::getSaveFileName(QWidget* parent, const QString& caption,
                                           const QString& dir, const QString& filter,
                                           QString* selected_filter, QFileDialog::Options) {
  Question q;
  q.kind = QuestionKind::SaveFile;
  q.parent = parent;
  q.title = caption;
  q.start = dir;
  q.filter = filter;
  // Read before fileAnswer runs, which may overwrite the caller's string; the record keeps the
  // filter that was preselected.
  q.selected_filter = selected_filter != nullptr ? *selected_filter : QString();
  return fileAnswer(q, selected_filter, nullptr);
}

// Differs from getSaveFileName only in the kind, which is enough for next() to turn down a queued
// save answer.
QString AnsweredQuestions::getOpenFileName(QWidget* parent, const QString& caption,
                                           const QString& dir, const QString& filter,
                                           QString* selected_filter, QFileDialog::Options) {
  Question q;
  q.kind = QuestionKind::OpenFile;
  q.parent = parent;
  q.title = caption;
  q.start = dir;
  q.filter = filter;
  q.selected_filter = selected_filter != nullptr ? *selected_filter : QString();
  return fileAnswer(q, selected_filter, nullptr);
}

QStringList AnsweredQuestions::getOpenFileNames(QWidget* parent, const QString& caption,
                                                const QString& dir, const QString& filter,
                                                QString* selected_filter, QFileDialog::Options) {
  Question q;
  q.kind = QuestionKind::OpenFiles;
  q.parent = parent;
  q.title = caption;
  q.start = dir;
  q.filter = filter;
  q.selected_filter = selected_filter != nullptr ? *selected_filter : QString();
  QStringList paths;
  // The returned first path is not needed, since the whole list arrives through paths. It stays
  // empty after a cancel.
  fileAnswer(q, selected_filter, &paths);
  return paths;
}

QString AnsweredQuestions::getExistingDirectory(QWidget* parent, const QString& caption,
                                                const QString& dir, QFileDialog::Options) {
  Question q;
  q.kind = QuestionKind::Directory;
  q.parent = parent;
  q.title = caption;
  q.start = dir;
  // A folder question has neither a filter nor a list to hand back, hence the two null pointers.
  return fileAnswer(q, nullptr, nullptr);
}

QMessageBox::StandardButton AnsweredQuestions::messageBox(
    QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button) {
  Question q;
  q.kind = QuestionKind::MessageBox;
  q.parent = parent;
  q.title = title;
  q.text = text;
  q.icon = icon;
  q.buttons = buttons;
  q.default_button = default_button;
  const Answer answer = next(q);
  // Reports the button but still returns it: Ok for a box with Yes and No adds a failure, then the
  // caller receives Ok. NoButton has no bit to test and is exempt.
  if (answer.accepted && answer.button != QMessageBox::NoButton && !(buttons & answer.button))
    ADD_FAILURE() << "the answer presses a button that the box \"" << title.toStdString()
                  << "\" does not offer";
  // A cancel gives NoButton, whatever the default button is.
  return answer.accepted ? answer.button : QMessageBox::NoButton;
}

QColor AnsweredQuestions::getColor(const QColor& initial, QWidget* parent, const QString& title,
                                   QColorDialog::ColorDialogOptions) {
  Question q;
  q.kind = QuestionKind::Color;
  q.parent = parent;
  q.title = title;
  q.initial = initial;
  const Answer answer = next(q);
  // An invalid colour stands for a cancel, as with QColorDialog, so callers can test isValid().
  return answer.accepted ? answer.value.value<QColor>() : QColor();
}

QFont AnsweredQuestions::getFont(bool* ok, const QFont& initial, QWidget* parent,
                                 const QString& title, QFontDialog::FontDialogOptions) {
  Question q;
  q.kind = QuestionKind::Font;
  q.parent = parent;
  q.title = title;
  q.initial = initial;
  const Answer answer = next(q);
  if (ok != nullptr)
    *ok = answer.accepted;
  // A cancel hands back the initial font, so only ok tells it from accepting that same font.
  return answer.accepted ? answer.value.value<QFont>() : initial;
}

QString AnsweredQuestions::getText(QWidget* parent, const QString& title, const QString& label,
                                   QLineEdit::EchoMode, const QString& text, bool* ok) {
  Question q;
  q.kind = QuestionKind::Text;
  q.parent = parent;
  q.title = title;
  // The prompt goes into text, as for a message box; the preset content of the field goes into
  // start.
  q.text = label;
  q.start = text;
  const Answer answer = next(q);
  if (ok != nullptr)
    *ok = answer.accepted;
  return answer.accepted ? answer.value.toString() : QString();
}

QString AnsweredQuestions::getItem(QWidget* parent, const QString& title, const QString& label,
                                   const QStringList& items, int current, bool, bool* ok) {
  Question q;
  q.kind = QuestionKind::Item;
  q.parent = parent;
  q.title = title;
  q.text = label;
  q.items = items;
  // Holds the index of the preselected entry, not its text.
  q.initial = current;
  const Answer answer = next(q);
  if (ok != nullptr)
    *ok = answer.accepted;
  // A cancel returns the preselected entry, or an empty string if current is outside the list. An
  // accepted text is not compared with items.
  return answer.accepted ? answer.value.toString() : items.value(current);
}

// The limits and the step are neither recorded nor applied: an answer of 500 comes back as 500
// whatever the maximum. A cancel returns the preset value.
int AnsweredQuestions::getInt(QWidget* parent, const QString& title, const QString& label,
                              int value, int, int, int, bool* ok) {
  Question q;
  q.kind = QuestionKind::Int;
  q.parent = parent;
  q.title = title;
  q.text = label;
  q.initial = value;
  const Answer answer = next(q);
  if (ok != nullptr)
    *ok = answer.accepted;
  return answer.accepted ? answer.value.toInt() : value;
}

double AnsweredQuestions::getDouble(QWidget* parent, const QString& title, const QString& label,
                                    double value, double, double, int, bool* ok) {
  Question q;
  q.kind = QuestionKind::Double;
  q.parent = parent;
  q.title = title;
  q.text = label;
  q.initial = value;
  const Answer answer = next(q);
  if (ok != nullptr)
    *ok = answer.accepted;
  // As in getInt, a cancel falls back to the preset value, so ok is what tells the two outcomes
  // apart.
  return answer.accepted ? answer.value.toDouble() : value;
}

// Opens nothing; the address is only recorded in start, where a test can look it up among the
// questions asked.
bool AnsweredQuestions::openUrl(const QUrl& url) {
  Question q;
  q.kind = QuestionKind::OpenUrl;
  q.start = url.toString();
  return next(q).accepted;
}

}  // namespace orim_test
