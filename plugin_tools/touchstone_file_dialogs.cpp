/*
 * Lets the user pick Touchstone files, turns them into checked networks, and exports a network in
 * the mode the user selects. Opening goes from the remembered folder and a filter built from the
 * checker to loadTouchstoneFiles, which gathers failures by path and shows them in one box at the
 * end. Exporting derives the mode from the position of the chosen filter, so the filter list and
 * that choice must change together. Parents are held as QPointer because a widget can be deleted
 * while events are processed.
 */
#include "plugin_tools/touchstone_file_dialogs.h"

#include "core/records/data_stream_encodable.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/port_network_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace {

// Free functions have no tr() of their own, so the translation context is fixed here. Without a
// matching translation Qt returns the text unchanged.
QString tr(const char* text) {
  return QCoreApplication::translate("TouchstoneFileDialogs", text);
}

// Called at the moment a dialog opens, so a parent deleted in the meantime becomes null and the
// dialog opens without one.
QWidget* boxParent(const QPointer<QWidget>& parent) {
  return parent.isNull() ? nullptr : parent.data();
}

// A new network of the registered type, or null when the name is not registered as one.
PortNetworkPtr createNetwork(const QString& type_name) {
  const EncodableFactory factory = findEncodableFactory(type_name);
  // Holds the object until the cast has succeeded, so an object of another type is freed on the
  // early return.
  std::unique_ptr<DataStreamEncodable> object(factory != nullptr ? factory() : nullptr);
  auto* pn = dynamic_cast<Core::PortNetwork*>(object.get());
  if (pn == nullptr)
    return PortNetworkPtr();
  // Ownership moves to the shared pointer; without the release both pointers would delete the
  // network.
  object.release();
  return PortNetworkPtr(pn);
}

// Climbs from the path to the first folder that exists: with only /a present, /a/b/c gives /a. An
// empty path stays empty, and the result is also empty when not even the topmost folder exists.
QString nearestExistingFolder(const QString& path) {
  if (path.isEmpty())
    return path;
  // Cleaning removes a trailing slash; otherwise the first step up from "gone/" would only drop
  // the slash.
  QFileInfo info(QDir::cleanPath(path));
  while (!info.isDir()) {
    const QString above = info.path();
    // The root is its own parent, so without this test the loop would never end.
    if (above == info.filePath())
      return QString();
    info = QFileInfo(above);
  }
  return info.filePath();
}
}  // namespace

QString openDialogStartFolder(const QString& settings_key) {
  QString start;
  if (AppSettings::valueExists(settings_key)) {
    start = AppSettings::getValue(settings_key).toString();
  } else {
    const QStringList documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
      start = documents.first();
  }
  // A folder that does not exist (no Documents folder yet, a remembered folder since removed)
  // would make the dialog show its parent with the folder's name typed in as the file name;
  // start in the nearest folder that exists instead.
  return nearestExistingFolder(start);
}

// Shows one box for all failures, or none when the map is empty. QMap iterates by key, so the
// files appear sorted by path whatever order they were loaded in, and a path listed twice appears
// once with its last error.
void showFileLoadFailures(const QPointer<QWidget>& parent, const QMap<QString, QString>& failures,
                          bool some_loaded) {
  if (failures.isEmpty())
    return;
  QString details;
  for (auto it = failures.cbegin(); it != failures.cend(); ++it)
    details += QStringLiteral("\n") + QDir::toNativeSeparators(it.key()) +
               QStringLiteral(":\n    ") + it.value();
  if (!some_loaded)
    modalQuestions().critical(boxParent(parent), tr("Error Opening Files"),
                              tr("Could not load the files:") + details, QMessageBox::Close);
  else
    modalQuestions().warning(boxParent(parent), tr("Error Opening Some Files"),
                             tr("Could not load some of the files:") + details, QMessageBox::Close);
}

QString touchstoneOpenFilter(const PortNetworkChecker& checker) {
  QStringList patterns;
  if (!checker.allowedPortCounts().isEmpty()) {
    // A QSet has no fixed order, so sorting keeps the filter text stable: {4, 2} gives "*.s2p
    // *.s4p".
    QList<int> counts = checker.allowedPortCounts().values();
    std::sort(counts.begin(), counts.end());
    for (int count : counts) patterns << QStringLiteral("*.s%1p").arg(count);
  } else if (checker.options() & PortNetworkChecker::OddPorts) {
    patterns << "*.s*1p"
             << "*.s*3p"
             << "*.s*5p"
             << "*.s*7p"
             << "*.s*9p";
  } else if (checker.options() & PortNetworkChecker::EvenPorts) {
    // Wildcards cannot test for even numbers, but the last digit decides: 2, 12 and 102 ports all
    // match *.s*2p.
    patterns << "*.s*0p"
             << "*.s*2p"
             << "*.s*4p"
             << "*.s*6p"
             << "*.s*8p";
  } else {
    // The ? asks for at least one character between s and p. It also lets through names such as
    // c.snp, which the loader then refuses by its stricter suffix test.
    patterns << "*.s?*p";
  }
  const QStringList labels = {tr("TouchStone")};
  return tr("%1 Files").arg(labels.join(", ")) +
         QStringLiteral(" (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// Fills two parallel lists in which entry i of one belongs to entry i of the other. For 4 ports
// the order is plain, single-ended, mixed-mode, all files. The export relies on single-ended being
// at 1 and mixed-mode at 2, so a new filter must not be inserted before them.
void touchstoneExportFilters(int ports, QStringList* filters, QStringList* extensions) {
  const QString ext = ports >= 1 ? QStringLiteral(".s%1p").arg(ports) : QString();
  filters->clear();
  extensions->clear();
  *filters << tr("TouchStone Files") + QStringLiteral(" (*%1)").arg(ext);
  *extensions << ext;
  if (ports > 1) {
    *filters << tr("TouchStone [Force Single-Ended]") + QStringLiteral(" (*%1)").arg(ext);
    *extensions << ext;
  }
  if (ports == 4) {
    *filters << tr("TouchStone [Force Mixed-Mode]") + QStringLiteral(" (*%1)").arg(ext);
    *extensions << ext;
  }
  *filters << tr("All Files") + QStringLiteral(" (*)");
  *extensions << QString();
}

QList<PortNetworkPtr> showOpenTouchstoneFilesDialog(const QPointer<QWidget>& parent,
                                                    const QString& settings_key,
                                                    PortNetworkChecker checker, bool several_files,
                                                    const QString& type_name) {
  const QString start = openDialogStartFolder(settings_key);
  const QString touchstone = touchstoneOpenFilter(checker);
  const QString filters =
      touchstone + QStringLiteral(";;") + tr("All Files") + QStringLiteral(" (*)");
  // Must equal one of the entries in the filter list for the dialog to preselect it, hence the
  // reuse of the same string.
  QString selected = touchstone;
  QStringList paths;
  if (several_files) {
    paths = modalQuestions().getOpenFileNames(boxParent(parent), tr("Choose Files"), start, filters,
                                              &selected, QFileDialog::Options());
  } else {
    const QString path = modalQuestions().getOpenFileName(
        boxParent(parent), tr("Choose File"), start, filters, &selected, QFileDialog::Options());
    if (!path.isEmpty())
      paths << path;
  }
  if (paths.isEmpty())
    return {};
  // Stored before loading, so the folder is remembered even if none of the files can be used. A
  // cancelled dialog returns earlier and leaves the setting alone.
  AppSettings::setValue(settings_key, QFileInfo(paths.first()).absolutePath());
  return loadTouchstoneFiles(paths, parent, checker, type_name);
}

// Each file stands on its own: a failure is noted and the loop goes on. The checker is a copy used
// for the whole batch, so with SamePortCount the first accepted file sets the count for the later
// ones, while the caller's checker is untouched.
QList<PortNetworkPtr> loadTouchstoneFiles(const QStringList& paths, const QPointer<QWidget>& parent,
                                          PortNetworkChecker checker, const QString& type_name) {
  QList<PortNetworkPtr> loaded;
  if (paths.isEmpty())
    return loaded;
  const QString progress_text = QStringLiteral("%p%");
  QMap<QString, QString> failures;
  const int n = paths.size();
  for (int i = 0; i < n; ++i) {
    const QString& path = paths[i];
    // Dividing by n + 1 keeps the bar below 100 percent while the last file is still loading: for
    // three files it shows 25, 50 and 75.
    setGlobalProgress(ProgressState::Value, double(i + 1) / double(n + 1), true, progress_text);
    // Lets the progress display repaint during the loop. Other pending events run as well, so the
    // parent may be gone afterwards.
    QCoreApplication::processEvents();
    if (!hasTouchstoneExtension(path)) {
      failures[path] = tr("This file format is not supported.");
      continue;
    }
    const PortNetworkPtr pn = createNetwork(type_name);
    if (pn.isNull()) {
      failures[path] = tr("Unknown port network type \"%1\".").arg(type_name);
      continue;
    }
    QString error;
    {
      // The scope restores the cursor right after reading, before messages or boxes appear.
      OverrideCursorGuard cursor;
      error = pn->loadMatrixFromTouchstone(path);
    }
    // Checked only after a clean read, so the reader's own message is not replaced by a follow-up
    // such as a missing matrix.
    if (error.isEmpty())
      error = checker.check(pn);
    if (!error.isEmpty()) {
      failures[path] = error;
      continue;
    }
    loaded.append(pn);
    emitMessageOutput(MessageLevel::Info,
                      tr("Loaded file: \"%1\".").arg(QDir::toNativeSeparators(path)));
    emitMessageOutput(MessageLevel::Info, tr("Data loaded: %1").arg(pn->getDescription()));
  }
  // Progress is reset before the failure box, which would otherwise keep a half-filled bar on
  // screen until it is closed.
  setGlobalProgress(ProgressState::Stopped, 0.0, true, progress_text);
  showFileLoadFailures(parent, failures, !loaded.isEmpty());
  return loaded;
}

// Returns true only when the file was written; a null network, a cancelled dialog and a failed
// save all give false. The last of these also shows the error.
bool showSaveTouchstoneDialog(const PortNetworkPtr& pn, const QString& proposed_name,
                              const QPointer<QWidget>& parent, const QString& settings_prefix) {
  if (!PELZO_SOFT_ASSERT(pn))
    return false;
  const int ports = pn->getNumPorts();
  QString proposal = proposed_name;
  if (proposal.isEmpty()) {
    proposal = pn->getName();
    // The pair goes first; replacing \n and \r singly would turn one Windows line break into two
    // separators.
    proposal.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    proposal.replace(QLatin1Char('\n'), QStringLiteral(" - "));
    proposal.replace(QLatin1Char('\r'), QStringLiteral(" - "));
  }
  QStringList filters;
  QStringList extensions;
  touchstoneExportFilters(ports, &filters, &extensions);
  // Positions in the list built by touchstoneExportFilters, or -1 where the filter is not offered.
  const int single_ended_filter = ports > 1 ? 1 : -1;
  const int mixed_mode_filter = ports == 4 ? 2 : -1;
  int chosen = -1;
  const QString path = showSaveDialog(boxParent(parent), tr("Export to File"), proposal,
                                      settings_prefix, filters, extensions, &chosen);
  if (path.isEmpty())
    return false;
  int mode = Core::PortNetwork::ExportAsStored;
  // chosen may still be -1, which equals the position of an absent filter, so both branches first
  // make sure that the filter exists. For 1 port, position 1 is "All Files" and must export as
  // stored.
  if (ports > 1 && chosen == single_ended_filter)
    mode = Core::PortNetwork::ExportForceSingleEnded;
  else if (mixed_mode_filter >= 0 && chosen == mixed_mode_filter)
    mode = Core::PortNetwork::ExportForceMixedMode;
  QString error;
  {
    OverrideCursorGuard cursor;
    error = pn->saveMatrixToTouchstone(path, false, mode);
  }
  if (!error.isEmpty()) {
    modalQuestions().critical(boxParent(parent), tr("Error Saving File"), error,
                              QMessageBox::Close);
    return false;
  }
  return true;
}
