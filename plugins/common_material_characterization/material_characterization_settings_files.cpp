/*
 * Asks for the settings file to import or export and runs the load or save step under a wait
 * cursor. Import and export share one remembered folder per settings prefix. A step reports
 * failure by returning a text that is not empty, which is then shown to the user and turned into
 * false for the caller.
 */
#include "plugins/common_material_characterization/material_characterization_settings_files.h"

#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/widget_helpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("MaterialCharacterizationSettingsFiles", text);
}

QString xmlFilter() {
  return tr("XML Files") + QStringLiteral(" (*.xml)");
}

QString allFilesFilter() {
  return tr("All Files") + QStringLiteral(" (*)");
}

}  // namespace

QString askMaterialSettingsFileToImport(QWidget* parent, const QString& settings_prefix) {
  const QString folder_key = settings_prefix + QStringLiteral("/import_export/dialog_path");
  QString folder;
  if (AppSettings::valueExists(folder_key))
    folder = AppSettings::getValue(folder_key).toString();
  // Covers both a missing key and a stored empty folder.
  if (folder.isEmpty())
    folder = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  // Preselects the XML filter; it comes from the same function as the filter list below, so the
  // two texts match.
  QString selected_filter = xmlFilter();
  const QString path = modalQuestions().getOpenFileName(
      parent, tr("Import from File"), folder, xmlFilter() + QStringLiteral(";;") + allFilesFilter(),
      &selected_filter, QFileDialog::Options());
  // A cancel gives an empty path, which must not overwrite the remembered folder.
  if (!path.isEmpty())
    AppSettings::setValue(folder_key, QFileInfo(path).absolutePath());
  return path;
}

// Returns the chosen path, with nothing written yet. The extensions pair with the filters by
// position, so "All Files" has an empty one.
QString askMaterialSettingsFileToExport(QWidget* parent, const QString& settings_prefix,
                                        const QString& default_name) {
  // The save dialog keeps its folder under <prefix>/import_export/dialog_path too.
  return showSaveDialog(parent, tr("Export to File"), default_name,
                        settings_prefix + QStringLiteral("/import_export"),
                        {xmlFilter(), allFilesFilter()}, {QStringLiteral(".xml"), QString()});
}

// `loading` only selects the title of the error box; the work is the same either way.
bool runMaterialSettingsFileStep(QWidget* parent, bool loading,
                                 const std::function<QString()>& step) {
  OverrideCursorGuard cursor;
  const QString error = step();
  // Restored before the box opens, so that the user does not answer it under the wait cursor.
  cursor.restore();
  if (error.isEmpty())
    return true;
  modalQuestions().critical(parent, loading ? tr("Error Loading File") : tr("Error Saving File"),
                            error);
  return false;
}
