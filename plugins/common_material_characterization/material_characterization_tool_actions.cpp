/*
 * Connects the stored choice of outside field solver with the user. The start-up check reads that
 * choice, warns when its binary can't be found and hands over to the Configure step, which runs
 * the preferences dialog and, once it is accepted, restarts the solver system. Two independent
 * message boxes complete the set. No state is kept between calls: the choice lives in AppSettings.
 */
#include "plugins/common_material_characterization/material_characterization_tool_actions.h"

#include "core/material_characterization/material_characterization_common.h"
#include "ide/public/ide_application_interface.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support_widgets/modal_questions.h"
#include "plugins/common_material_characterization/material_characterization_preferences_dialog.h"

#include <QCoreApplication>
#include <QFileInfo>

void checkImlcrunBinaryAtStartup(const QString& settings_prefix, QWidget* parent) {
  if (!materialCharacterizationBoolSetting(ImlcSettings::kUseImlcrun, false))
    return;
  const QString key = QString::fromLatin1(ImlcSettings::kBinary);
  const QString binary =
      AppSettings::valueExists(key) ? AppSettings::getValue(key).toString() : QString();
  // A relative path names a file beside the executable, as the runner reads it.
  QString resolved = binary;
  // QFileInfo alone would resolve a relative path against the current directory. A stored
  // "tools/IMLCRun" is therefore looked for under the program's folder, wherever the program was
  // started from.
  if (!binary.isEmpty() && QFileInfo(binary).isRelative())
    resolved = applicationDirectory() + QStringLiteral("/") + binary;
  // This tests only that a file is there, not that it may be executed.
  if (!binary.isEmpty() && QFileInfo(resolved).isFile())
    return;
  modalQuestions().warning(
      parent, QCoreApplication::translate("MaterialCharacterizationTools", "IMLCRun Not Specified"),
      QCoreApplication::translate(
          "MaterialCharacterizationTools",
          "IMLCRun binary is invalid or not specified. Please specify it in the following dialog."),
      QMessageBox::Open, QMessageBox::Open);
  // The result is ignored: after a cancel the setting stays as it was, and the next check warns
  // again.
  configureMaterialCharacterization(settings_prefix, parent);
}

bool configureMaterialCharacterization(const QString& settings_prefix, QWidget* parent) {
  MaterialCharacterizationPreferencesDialog dialog(settings_prefix, parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The sync has to come before the restart, or the new solver could still read the previous
  // choice.
  AppSettings::sync();
  if (IdeApplicationInterface* application = IdeApplicationInterface::instance())
    application->restartSolverSystem();
  return true;
}

bool confirmMaterialRestoreDefaults(QWidget* parent) {
  const QMessageBox::StandardButton answer = modalQuestions().question(
      parent, QCoreApplication::translate("MaterialCharacterizationTools", "Restore Defaults"),
      QCoreApplication::translate("MaterialCharacterizationTools",
                                  "Do you wish to restore defaults?"),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
  // Any answer but Yes counts as a refusal, so nothing is restored by dismissing the box.
  return answer == QMessageBox::Yes;
}

void showMaterialSetMatrixError(QWidget* parent, const QString& error) {
  if (!error.isEmpty())
    modalQuestions().critical(parent,
                              QCoreApplication::translate("QObject", "Error Setting Matrix"), error,
                              QMessageBox::Close);
}
