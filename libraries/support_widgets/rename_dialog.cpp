/*
 * Edits a name in a line edit and keeps the OK button in step with it. Each text change runs
 * checkName, which records on the edit whether the name is free and colours the warning, and then
 * updateValid, which enables OK from isValid. accept checks isValid once more before it stores the
 * name, and askForName wraps the whole run and returns the stored name.
 */
#include "libraries/support_widgets/rename_dialog.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "ui_rename_dialog.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Dynamic property on the line edit, true while the name is free; checkName writes it and isValid
// reads it.
const char kNameDoesNotExist[] = "name_does_not_exist";

}  // namespace

RenameDialog::RenameDialog(QWidget* parent, const QString& title, const QString& current_name,
                           const QString& pattern, const QSet<QString>& taken_names,
                           Qt::WindowFlags flags)
    : QDialog(parent, flags),
      ui_(new Ui::RenameDialog),
      current_name_(current_name),
      taken_names_(taken_names) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  if (!title.isEmpty())
    setWindowTitle(title);
  ui_->new_name_line_edit->setText(current_name);
  ui_->new_name_line_edit->selectAll();
  if (!pattern.isEmpty()) {
    // The edit is the validator's parent and deletes it along with itself.
    ui_->new_name_line_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(pattern), ui_->new_name_line_edit));
  }
  // checkName sets the property that updateValid reads, so it must run first.
  connect(ui_->new_name_line_edit, &QLineEdit::textChanged, this, &RenameDialog::checkName);
  // Qt calls the slots of one signal in the order of their connection.
  connect(ui_->new_name_line_edit, &QLineEdit::textChanged, this, &RenameDialog::updateValid);
  // The opening text was set before the connects, so neither slot has run yet. Without these calls
  // the property would be unset, read as false, and OK would not reflect the opening name.
  checkName();
  updateValid();
  resize(minimumSizeHint());
}

RenameDialog::~RenameDialog() {
  delete ui_;
}

QString RenameDialog::askForName(QWidget* parent, const QString& title, const QString& current_name,
                                 const QString& pattern, const QSet<QString>& taken_names) {
  RenameDialog dialog(parent, title, current_name, pattern, taken_names);
  if (dialog.exec() != QDialog::Accepted)
    return QString();
  return dialog.newName();
}

QString RenameDialog::askForName(QWidget* parent, const QString& title, const QString& current_name,
                                 const QString& pattern) {
  return askForName(parent, title, current_name, pattern, QSet<QString>());
}

bool RenameDialog::isValid() const {
  // A pattern's validator lets a name be typed through states it refuses as a whole (a
  // project name ending in a blank, say); such a name must not be accepted.
  return !ui_->new_name_line_edit->text().trimmed().isEmpty() &&
         ui_->new_name_line_edit->hasAcceptableInput() &&
         ui_->new_name_line_edit->property(kNameDoesNotExist).toBool();
}

void RenameDialog::accept() {
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  // Stored only here, so newName stays empty until a name is accepted. The text is taken as typed,
  // without trimming.
  new_name_ = ui_->new_name_line_edit->text();
  QDialog::accept();
}

void RenameDialog::checkName() {
  const QString text = ui_->new_name_line_edit->text();
  // Blank text counts as free so that no warning appears for it; isValid refuses it by its own
  // test. Names are compared exactly, including case: with "Net" taken, "net" is free.
  const bool free =
      text.trimmed().isEmpty() || text == current_name_ || !taken_names_.contains(text);
  ui_->name_error_label->setStyleSheet(free ? QStringLiteral("color: transparent;")
                                            : QStringLiteral("color: rgb(206, 42, 42);"));
  ui_->new_name_line_edit->setProperty(kNameDoesNotExist, free);
}

void RenameDialog::updateValid() {
  ui_->dialog_button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}
