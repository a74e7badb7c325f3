/*
 * Holds the pointer to the installed questions and the standard implementation that answers while
 * none is installed. modalQuestions chooses between the two on each call; installModalQuestions
 * swaps the pointer and hands back the old one. The standard answers forward to Qt's static
 * functions, except for the message box and the chooser of several files, which are built here.
 * That chooser passes its selection through withTypedFiles before returning it.
 */
#include "libraries/support_widgets/modal_questions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// Names typed into Qt's own file dialog ("a.s4p" "b.s2p") that its name filter hides are left
// out of its selection while a shown file is selected: they vanished without a word.
// They are added here, when they are files, so that the caller's checks can refuse them in
// words.
QStringList withTypedFiles(const QFileDialog& dialog, QStringList files) {
  // The edit is looked up by its object name; in a dialog without such a child the selection is
  // returned unchanged.
  const QLineEdit* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (edit == nullptr)
    return files;
  const QString text = edit->text();
  QStringList names;
  if (text.contains(QLatin1Char('"'))) {
    // Quoted names alternate with the blanks between them.
    const QStringList parts = text.split(QLatin1Char('"'));
    // Splitting "a.s4p" "b.s2p" at the quotes gives an empty part, a.s4p, a blank, b.s2p and an
    // empty part, so the names sit at the odd positions 1 and 3.
    for (int i = 1; i < parts.size(); i += 2) names << parts[i];
  } else {
    // Text without quotes is one name, and blanks inside it belong to that name.
    names << text.trimmed();
  }
  const QDir folder = dialog.directory();
  for (const QString& name : names) {
    if (name.isEmpty())
      continue;
    // A relative name is resolved against the folder the dialog shows; an absolute one keeps its
    // own path.
    const QFileInfo info(folder, name);
    const QString path = info.absoluteFilePath();
    bool listed = false;
    // Comparing QFileInfo objects instead of strings matches a file even when its path is spelled
    // differently. Since added paths join the same list, a name typed twice is added once.
    for (const QString& file : files) listed = listed || QFileInfo(file) == info;
    if (info.isFile() && !listed)
      files << path;
  }
  return files;
}

class StandardDialogs : public ModalQuestions {
 public:
  QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QString* selected_filter,
                          QFileDialog::Options options) override {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selected_filter, options);
  }
  QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter, QString* selected_filter,
                          QFileDialog::Options options) override {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selected_filter, options);
  }
  QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter, QString* selected_filter,
                               QFileDialog::Options options) override {
    // The dialog is built here because withTypedFiles has to read its name edit after it closes,
    // which the static function gives no access to.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOptions(options);
    if (selected_filter != nullptr && !selected_filter->isEmpty())
      dialog.selectNameFilter(*selected_filter);
    // On cancel the caller's filter keeps the value it came with.
    if (dialog.exec() != QDialog::Accepted)
      return {};
    if (selected_filter != nullptr)
      *selected_filter = dialog.selectedNameFilter();
    return withTypedFiles(dialog, dialog.selectedFiles());
  }
  QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                               QFileDialog::Options options) override {
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
  }
  QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, QWidget* parent,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton default_button) override {
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton matches no button of the box, so the call then changes nothing and Qt picks the
    // default itself.
    box.setDefaultButton(default_button);
    return static_cast<QMessageBox::StandardButton>(box.exec());
  }
  QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                  QColorDialog::ColorDialogOptions options) override {
    return QColorDialog::getColor(initial, parent, title, options);
  }
  QFont getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& title,
                QFontDialog::FontDialogOptions options) override {
    return QFontDialog::getFont(ok, initial, parent, title, options);
  }
  QString getText(QWidget* parent, const QString& title, const QString& label,
                  QLineEdit::EchoMode echo, const QString& text, bool* ok) override {
    return QInputDialog::getText(parent, title, label, echo, text, ok);
  }
  QString getItem(QWidget* parent, const QString& title, const QString& label,
                  const QStringList& items, int current, bool editable, bool* ok) override {
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
  }
  int getInt(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
             int maximum, int step, bool* ok) override {
    return QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, ok);
  }
  double getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                   double minimum, double maximum, int decimals, bool* ok) override {
    return QInputDialog::getDouble(parent, title, label, value, minimum, maximum, decimals, ok);
  }
  bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// Null stands for the standard dialogs. The pointer does not own its target, so an installed
// object must outlive its installation.
ModalQuestions* installed = nullptr;

}  // namespace

ModalQuestions& modalQuestions() {
  static StandardDialogs standard;
  // The choice is made anew on each call: a reference kept across an install still leads to the
  // earlier questions.
  return installed != nullptr ? *installed : standard;
}

ModalQuestions* installModalQuestions(ModalQuestions* questions) {
  // Handing back the previous pointer lets installations nest: installing A returns null,
  // installing B returns A, and installing A again ends B's turn.
  ModalQuestions* previous = installed;
  installed = questions;
  return previous;
}
