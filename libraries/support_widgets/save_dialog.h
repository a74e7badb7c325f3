#pragma once
// The save-file dialog of every export and save action. It proposes the file in the folder
// last used under the caller's settings prefix, preselects the filter chosen then, appends
// the chosen filter's extension and asks before it replaces a file. What it remembers lives
// in the settings store under "<prefix>/dialog_path" and "<prefix>/dialog_save_selected_filter".

#include <QString>
#include <QStringList>

class QWidget;

// filters and extensions pair up (".csv"; "" for a filter that takes every file) and need at
// least two entries. Returns the chosen path, or "" when the user cancels or declines to
// replace a file; then no setting changes. selected_filter, when given, receives the chosen
// filter's position.
QString showSaveDialog(QWidget* parent, const QString& caption, const QString& proposed_name,
                       const QString& settings_prefix, const QStringList& filters,
                       const QStringList& extensions, int* selected_filter = nullptr);
