#pragma once
// The settings-file steps both material pages share: the import and export dialogs, which
// remember one folder per page under <prefix>/import_export/dialog_path, and running a load or
// save under the wait cursor with its error in a box.

#include <QString>

#include <functional>

class QWidget;

// Asks for the file to import (XML files preselected) in the remembered folder, the documents
// folder at first, and remembers the chosen file's folder. Empty when cancelled.
QString askMaterialSettingsFileToImport(QWidget* parent, const QString& settings_prefix);
// Asks for the file to export to, proposing default_name. Empty when cancelled.
QString askMaterialSettingsFileToExport(QWidget* parent, const QString& settings_prefix,
                                        const QString& default_name);
// Runs the step (its error text, empty on success) under the wait cursor; an error is shown
// titled "Error Loading File" or "Error Saving File". True on success.
bool runMaterialSettingsFileStep(QWidget* parent, bool loading,
                                 const std::function<QString()>& step);
