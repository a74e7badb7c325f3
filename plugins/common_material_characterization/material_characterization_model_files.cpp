/*
 * Asks for a target path first and only then produces and writes the model file, so a cancelled
 * dialog costs no work.
 */
#include "plugins/common_material_characterization/material_characterization_model_files.h"

#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/widget_helpers.h"

#include <QCoreApplication>

namespace {

// Free functions have no QObject::tr, so the translation context is named here.
QString tr(const char* text) {
  return QCoreApplication::translate("MaterialModelFiles", text);
}

}  // namespace

void exportMaterialModelFile(QWidget* parent, const QString& settings_prefix,
                             MaterialModelFile kind, const QString& proposed_name,
                             const std::function<QByteArray()>& bytes,
                             QMessageBox::StandardButtons error_buttons) {
  const bool deck = kind == MaterialModelFile::ImpDeck;
  const QString filter = deck ? tr("IMLCRun IMP Input Files") + QStringLiteral(" (*.imp)")
                              : tr("IMLCRun TAB W-Element Files") + QStringLiteral(" (*.tab)");
  // Filters and extensions pair up by position: the first filter goes with .imp or .tab, and "All
  // Files" with an empty extension.
  const QString path =
      showSaveDialog(parent, tr("Export to File"), proposed_name,
                     settings_prefix + QStringLiteral("/import_export"),
                     {filter, tr("All Files") + QStringLiteral(" (*)")},
                     {deck ? QStringLiteral(".imp") : QStringLiteral(".tab"), QString()});
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  const QByteArray data = bytes();
  const QString error = saveDataToFile(path, data.constData(), data.size());
  // Restored before the error box opens, or the user would face the box under a wait cursor.
  cursor.restore();
  if (!error.isEmpty())
    modalQuestions().critical(parent, tr("Error Saving File"), error, error_buttons);
}
