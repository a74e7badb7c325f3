/*
 * Runs one save from proposed name to final path, with the settings store as its memory between
 * calls. It first builds the proposal from the remembered folder and filter, then shows the
 * chooser through modalQuestions, and finally completes the extension. The settings are written
 * last, after every point where the user can back out, so an abandoned save leaves them as they
 * were.
 */
#include "libraries/support_widgets/save_dialog.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/modal_questions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("showSaveDialog", text);
}

bool endsWithAnyExtension(const QString& path, const QStringList& extensions) {
  for (const QString& extension : extensions) {
    // An empty extension is skipped because every path ends with the empty string. Case is
    // ignored, so "PLOT.CSV" already has ".csv".
    if (!extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive))
      return true;
  }
  return false;
}

}  // namespace

QString showSaveDialog(QWidget* parent, const QString& caption, const QString& proposed_name,
                       const QString& settings_prefix, const QStringList& filters,
                       const QStringList& extensions, int* selected_filter) {
  if (!PELZO_SOFT_ASSERT(filters.size() == extensions.size() && filters.size() > 1)) {
    // The steps below index both lists by the chosen filter; go on only where that is safe.
    if (filters.isEmpty() || filters.size() != extensions.size())
      return QString();
  }
  const QString path_key = settings_prefix + "/dialog_path";
  const QString filter_key = settings_prefix + "/dialog_save_selected_filter";

  QString proposed = proposed_name;
  // In a name that is not an absolute path, separators are taken as part of the name: "in/out"
  // becomes "in-out" and does not point into a folder "in".
  if (!QDir::isAbsolutePath(proposed)) {
    proposed.replace('/', '-');
    proposed.replace('\\', '-');
  }
  if (!proposed.contains(QDir::separator()) && !proposed.contains('/')) {
    QString folder;
    if (AppSettings::valueExists(path_key)) {
      folder = AppSettings::getValue(path_key).toString();
    } else {
      const QStringList documents =
          QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
      folder = documents.isEmpty() ? QString() : documents.first();
    }
    proposed = folder + QDir::separator() + proposed;
  }

  int preselected = 0;
  if (AppSettings::valueExists(filter_key)) {
    bool ok = false;
    const int stored = AppSettings::getValue(filter_key).toInt(&ok);
    // The stored position may come from a call with a longer list, so one out of range falls back
    // to the first filter.
    if (ok && stored >= 0 && stored < filters.size())
      preselected = stored;
  }

  QString chosen_filter = filters.at(preselected);
  QString path = modalQuestions().getSaveFileName(parent, caption, proposed, filters.join(";;"),
                                                  &chosen_filter, QFileDialog::Options());
  if (path.isEmpty())
    return QString();

  // The chooser reports the filter as text; text that matches no entry counts as the first filter.
  int position = filters.indexOf(chosen_filter);
  if (position < 0)
    position = 0;

  // Any listed extension will do, not just the chosen filter's. With ".csv" and ".txt" and the
  // first filter chosen, "a.txt" stays as it is and "a" becomes "a.csv".
  if (!endsWithAnyExtension(path, extensions)) {
    path += extensions.at(position).isEmpty() ? extensions.first() : extensions.at(position);
    // The chooser saw only the name without the extension, so the completed path needs its own
    // question about replacing.
    if (QFileInfo::exists(path)) {
      const QMessageBox::StandardButton answer = modalQuestions().question(
          parent, caption,
          tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
      if (answer != QMessageBox::Yes)
        return QString();
    }
  }

  AppSettings::setValue(path_key, QFileInfo(path).absolutePath());
  AppSettings::setValue(filter_key, position);
  if (selected_filter != nullptr)
    *selected_filter = position;
  return path;
}
