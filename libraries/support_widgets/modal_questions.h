#pragma once
// The one way production code asks the user a modal question: file choosers, message boxes,
// colour, font and text-input dialogs, and handing a URL to the desktop. Code calls
// modalQuestions(); the default answers with the standard Qt dialogs. A test installs its own
// answers (testing/widgets/answered_questions.h) so that no dialog ever blocks a run.

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class ModalQuestions {
 public:
  virtual ~ModalQuestions() = default;

  // File choosers, with the arguments and results of the QFileDialog functions of the same
  // names: an empty path (list) when the user cancels.
  virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter, QString* selected_filter,
                                  QFileDialog::Options options) = 0;
  virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter, QString* selected_filter,
                                  QFileDialog::Options options) = 0;
  virtual QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter, QString* selected_filter,
                                       QFileDialog::Options options) = 0;
  virtual QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                       QFileDialog::Options options) = 0;

  // A message box of the icon's kind; returns the button pressed (Escape gives the escape
  // button, as QMessageBox decides).
  virtual QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, QWidget* parent,
                                                 const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton default_button) = 0;

  // An invalid colour when cancelled.
  virtual QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                          QColorDialog::ColorDialogOptions options) = 0;
  virtual QFont getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& title,
                        QFontDialog::FontDialogOptions options) = 0;

  // Text, item, integer and number input; *ok tells whether the user confirmed.
  virtual QString getText(QWidget* parent, const QString& title, const QString& label,
                          QLineEdit::EchoMode echo, const QString& text, bool* ok) = 0;
  virtual QString getItem(QWidget* parent, const QString& title, const QString& label,
                          const QStringList& items, int current, bool editable, bool* ok) = 0;
  virtual int getInt(QWidget* parent, const QString& title, const QString& label, int value,
                     int minimum, int maximum, int step, bool* ok) = 0;
  virtual double getDouble(QWidget* parent, const QString& title, const QString& label,
                           double value, double minimum, double maximum, int decimals,
                           bool* ok) = 0;

  // Opens the URL with the desktop's handler (file manager, browser, mail); false on failure.
  virtual bool openUrl(const QUrl& url) = 0;

  // Short forms of messageBox.
  QMessageBox::StandardButton question(
      QWidget* parent, const QString& title, const QString& text,
      QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
      QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    return messageBox(QMessageBox::Question, parent, title, text, buttons, default_button);
  }
  QMessageBox::StandardButton information(
      QWidget* parent, const QString& title, const QString& text,
      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
      QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    return messageBox(QMessageBox::Information, parent, title, text, buttons, default_button);
  }
  QMessageBox::StandardButton warning(
      QWidget* parent, const QString& title, const QString& text,
      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
      QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    return messageBox(QMessageBox::Warning, parent, title, text, buttons, default_button);
  }
  QMessageBox::StandardButton critical(
      QWidget* parent, const QString& title, const QString& text,
      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
      QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
    return messageBox(QMessageBox::Critical, parent, title, text, buttons, default_button);
  }
};

// The questions in force: the installed ones, else the standard dialogs.
ModalQuestions& modalQuestions();
// Installs the questions (null: the standard dialogs again) and returns the previous ones.
// The caller keeps ownership. GUI thread only.
ModalQuestions* installModalQuestions(ModalQuestions* questions);
