/*
 * Loads the solver choice and the executable path from the settings into the widgets, keeps the OK
 * button in step with them, and writes them back on accept. Clicks on the radio buttons go through
 * updateWidgets, which also refreshes validity, while edits of the path refresh validity alone. OK
 * only needs a path that is not empty; whether it names an executable file is checked in accept,
 * which keeps the dialog open if it does not.
 */
#include "plugins/common_material_characterization/material_characterization_preferences_dialog.h"

#include "ui_material_characterization_preferences_dialog.h"

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/theme_icons.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Appended to the tool's settings prefix, so each prefix has a remembered folder of its own.
const char kDialogPathKey[] = "/import_export/dialog_path";

}  // namespace

MaterialCharacterizationPreferencesDialog::MaterialCharacterizationPreferencesDialog(
    const QString& settings_prefix, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      ui_(new Ui::MaterialCharacterizationPreferencesDialog()),
      settings_prefix_(settings_prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->imlcrun_binary_browse_button, QStringLiteral("document-open"));
  // buttonClicked reports user clicks only. Checking a radio button from code does not emit it,
  // which is why the constructor calls updateWidgets itself after loading the settings.
  connect(ui_->xsectional_buttongroup,
          QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &MaterialCharacterizationPreferencesDialog::updateWidgets);
  connect(ui_->imlcrun_binary_browse_button, &QAbstractButton::clicked, this,
          &MaterialCharacterizationPreferencesDialog::onImlcrunBinaryBrowseClicked);
  // textChanged also fires for setText, so a path put in by the browse button updates OK without a
  // further call.
  connect(ui_->imlcrun_binary_lineedit, &QLineEdit::textChanged, this,
          &MaterialCharacterizationPreferencesDialog::updateValid);

  const bool use_imlcrun = materialCharacterizationBoolSetting(ImlcSettings::kUseImlcrun, false);
  ui_->xsectional_built_in_solver_radio->setChecked(!use_imlcrun);
  ui_->xsectional_imlcrun_radio->setChecked(use_imlcrun);
  const QString binary_key = QString::fromLatin1(ImlcSettings::kBinary);
  ui_->imlcrun_binary_lineedit->setText(AppSettings::valueExists(binary_key)
                                            ? AppSettings::getValue(binary_key).toString()
                                            : QString());
  updateWidgets();
  resize(minimumSizeHint());
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
MaterialCharacterizationPreferencesDialog::~MaterialCharacterizationPreferencesDialog() = default;

bool MaterialCharacterizationPreferencesDialog::isValid() const {
  return !ui_->xsectional_imlcrun_radio->isChecked() ||
         !ui_->imlcrun_binary_lineedit->text().isEmpty();
}

// Only the path controls are disabled for the built-in solver; their text stays.
void MaterialCharacterizationPreferencesDialog::updateWidgets() {
  ui_->imlcrun_container_widget->setEnabled(ui_->xsectional_imlcrun_radio->isChecked());
  updateValid();
}

void MaterialCharacterizationPreferencesDialog::updateValid() {
  ui_->dialog_button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

void MaterialCharacterizationPreferencesDialog::onImlcrunBinaryBrowseClicked() {
  // Falls back to the documents folder until a folder has been stored, and to an empty string if
  // the system names none.
  const QString folder_key = settings_prefix_ + QLatin1String(kDialogPathKey);
  const QString start =
      AppSettings::valueExists(folder_key)
          ? AppSettings::getValue(folder_key).toString()
          : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  // Linux executables carry no extension.
  const QString executables = tr("Executable files") + QStringLiteral(" (*)");
  const QString filters =
      executables + QStringLiteral(";;") + tr("All Files") + QStringLiteral(" (*)");
  QString selected = executables;
  const QString chosen = modalQuestions().getOpenFileName(
      this, tr("Browse IMLCRun Executable"), start, filters, &selected, QFileDialog::Options());
  if (chosen.isEmpty())
    return;
  // Stored at once rather than in accept, so it outlasts a cancelled dialog.
  AppSettings::setValue(folder_key, QFileInfo(chosen).absolutePath());
  ui_->imlcrun_binary_lineedit->setText(QDir::toNativeSeparators(chosen));
}

void MaterialCharacterizationPreferencesDialog::accept() {
  // The disabled button does not stop code from calling accept() directly, so validity is tested
  // again.
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  // The path is examined only when IMLCRun is chosen; a stale path must not keep the user from
  // switching to the built-in solver.
  if (ui_->xsectional_imlcrun_radio->isChecked()) {
    // The solver starts the path as it resolves it: a relative one from the program's folder.
    const QString path = ui_->imlcrun_binary_lineedit->text();
    // With the program in /opt/app, "tools/imlcrun" is checked as /opt/app/tools/imlcrun, whatever
    // the current working directory is.
    const QFileInfo binary(
        QFileInfo(path).isRelative() ? applicationDirectory() + QLatin1Char('/') + path : path);
    // isFile is needed as well, since a directory usually counts as executable.
    if (!binary.isFile() || !binary.isExecutable()) {
      modalQuestions().warning(
          this, tr("Invalid IMLCRun Executable"),
          tr("\"%1\" is not an executable file. Choose the IMLCRun executable, or the built-in "
             "solver.")
              .arg(QDir::toNativeSeparators(binary.absoluteFilePath())),
          QMessageBox::Ok, QMessageBox::Ok);
      // Leaves before anything is stored, with the dialog open for a correction.
      return;
    }
  }
  AppSettings::setValue(QString::fromLatin1(ImlcSettings::kUseImlcrun),
                        ui_->xsectional_imlcrun_radio->isChecked());
  // Stored as typed: a relative path stays relative and is not replaced by the resolved one.
  AppSettings::setValue(QString::fromLatin1(ImlcSettings::kBinary),
                        ui_->imlcrun_binary_lineedit->text());
  // Comes last, so that whoever learns of the acceptance already finds the new settings.
  QDialog::accept();
}
