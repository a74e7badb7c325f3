#pragma once
// Exporting a model's IMLCRun files from both material pages: the input deck the outside field
// solver is given for the smooth or rough model, and the W-element table it wrote, each saved
// to a file the user chooses.

#include <QByteArray>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

enum class MaterialModelFile { ImpDeck, TabTable };

// Asks for the file in the "Export to File" dialog, proposing `proposed_name`, with the filter
// of the kind ("IMLCRun IMP Input Files" (*.imp) or "IMLCRun TAB W-Element Files" (*.tab)) and
// then "All Files", the dialog's folder kept under <settings_prefix>/import_export. Nothing
// more after a cancel; otherwise the bytes `bytes` makes are written under the wait cursor, and
// a failure is shown in the critical box "Error Saving File" with `error_buttons`.
void exportMaterialModelFile(QWidget* parent, const QString& settings_prefix,
                             MaterialModelFile kind, const QString& proposed_name,
                             const std::function<QByteArray()>& bytes,
                             QMessageBox::StandardButtons error_buttons);
