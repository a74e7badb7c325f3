#pragma once
// Answers the modal questions of the code under test (file choosers, message boxes, colour,
// font and input dialogs, opening URLs) from a queue that the test fills, and records every
// question asked. While it lives it is the installed ModalQuestions; a question without a
// queued answer, an answer of the wrong kind and an answer left unused fail the test.

#include "libraries/support_widgets/modal_questions.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <vector>

namespace orim_test {

enum class QuestionKind {
  SaveFile,
  OpenFile,
  OpenFiles,
  Directory,
  MessageBox,
  Color,
  Font,
  Text,
  Item,
  Int,
  Double,
  OpenUrl,
};

const char* questionKindName(QuestionKind kind);

// One question as the code asked it.
struct Question {
  QuestionKind kind = QuestionKind::MessageBox;
  QWidget* parent = nullptr;
  QString title;            // caption or window title
  QString text;             // message text or input label
  QString start;            // proposed path, start text or URL
  QString filter;           // file dialogs: the filters joined with ";;"
  QString selected_filter;  // file dialogs: the preselected filter
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::NoButton;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  QStringList items;  // item input
  QVariant initial;   // colour, font, number input: the start value
};

// The user's answer to one question.
struct Answer {
  QuestionKind kind = QuestionKind::MessageBox;
  bool accepted = false;
  QStringList paths;
  QString selected_filter;  // empty: the filter the dialog preselected
  QMessageBox::StandardButton button = QMessageBox::NoButton;
  QVariant value;  // colour, font, text, item or number

  static Answer saveFile(const QString& path, const QString& filter = QString());
  static Answer openFile(const QString& path, const QString& filter = QString());
  static Answer openFiles(const QStringList& paths, const QString& filter = QString());
  static Answer directory(const QString& path);
  static Answer press(QMessageBox::StandardButton button);
  static Answer color(const QColor& color);
  static Answer font(const QFont& font);
  static Answer text(const QString& text);
  static Answer item(const QString& item);
  static Answer number(double value);  // for getInt and getDouble
  static Answer url(bool opened = true);
  // The user cancels a question of the kind (for a message box: Escape, NoButton here).
  static Answer cancel(QuestionKind kind);
};

class AnsweredQuestions : public ModalQuestions {
 public:
  AnsweredQuestions();
  ~AnsweredQuestions() override;
  AnsweredQuestions(const AnsweredQuestions&) = delete;
  AnsweredQuestions& operator=(const AnsweredQuestions&) = delete;

  AnsweredQuestions& answer(const Answer& answer);
  const std::vector<Question>& asked() const { return asked_; }
  int pending() const { return static_cast<int>(answers_.size()); }

  QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QString* selected_filter,
                          QFileDialog::Options options) override;
  QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QString* selected_filter,
                          QFileDialog::Options options) override;
  QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, QString* selected_filter,
                               QFileDialog::Options options) override;
  QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                               QFileDialog::Options options) override;
  QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, QWidget* parent,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton default_button) override;
  QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                  QColorDialog::ColorDialogOptions options) override;
  QFont getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& title,
                QFontDialog::FontDialogOptions options) override;
  QString getText(QWidget* parent, const QString& title, const QString& label,
                  QLineEdit::EchoMode echo, const QString& text, bool* ok) override;
  QString getItem(QWidget* parent, const QString& title, const QString& label,
                  const QStringList& items, int current, bool editable, bool* ok) override;
  int getInt(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
             int maximum, int step, bool* ok) override;
  double getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                   double minimum, double maximum, int decimals, bool* ok) override;
  bool openUrl(const QUrl& url) override;

 private:
  // Records the question and hands out the next answer (a cancel when none fits).
  Answer next(const Question& question);
  QString fileAnswer(const Question& question, QString* selected_filter, QStringList* all);

  std::deque<Answer> answers_;
  std::vector<Question> asked_;
  ModalQuestions* previous_;
};

}  // namespace orim_test
