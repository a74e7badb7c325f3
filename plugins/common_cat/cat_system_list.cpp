/*
 * Keeps a list of THRU/NEXT/FEXT systems as a two-level tree, with the item model as the only
 * store. A top row carries the system and its THRU network in the data of column 0, and its child
 * rows carry the aggressor networks. Systems enter through the add dialog or by loading folders,
 * and appendSystem() builds their rows. Lookups read the item data back, and a selected child
 * counts as its parent system wherever a system row is wanted.
 */
#include "plugins/common_cat/cat_system_list.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugins/common_cat/cat_add_port_network_system_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <set>

namespace {

// The same key as in the add dialog, so under one settings prefix the folder chooser and the
// Touchstone dialog share their remembered folder.
const char kDialogPathKey[] = "/import_export/dialog_path";

QString tr(const char* text) {
  return QCoreApplication::translate("CatSystemList", text);
}

void setNameCell(QStandardItem* item, const PortNetworkPtr& pn) {
  item->setText(pn ? pn->getName() : QString());
  item->setToolTip(pn ? QDir::toNativeSeparators(pn->getMatrixFile()) : QString());
}

// A child row has row kind 0 and a network but no system; top rows have row kind 1.
QStandardItem* childItem(const PortNetworkPtr& pn) {
  auto* item = new QStandardItem();
  item->setEditable(false);
  item->setData(QVariant::fromValue(pn), CatSystemList::kNetworkRole);
  item->setData(0, CatSystemList::kRowKindRole);
  setNameCell(item, pn);
  return item;
}

}  // namespace

// Only the pointers are stored, so model and view must outlive this object. At least one column is
// needed, because column 0 carries the data.
CatSystemList::CatSystemList(QStandardItemModel* model, QTreeView* view, int columns)
    : model_(model), view_(view), columns_(columns) {}

// Returns the new row's number, or -1 for a null system, which adds nothing.
int CatSystemList::appendSystem(const Core::CatPortNetworkSystemPtr& system) {
  if (!PELZO_SOFT_ASSERT(system))
    return -1;
  QList<QStandardItem*> items;
  for (int column = 0; column < columns_; ++column) {
    items.append(new QStandardItem());
    items.last()->setEditable(false);
  }
  QStandardItem* first = items.first();
  first->setData(QVariant::fromValue(system->thru_pn), kNetworkRole);
  first->setData(QVariant::fromValue(system), kSystemRole);
  first->setData(1, kRowKindRole);
  // NEXT children come before FEXT ones: with two NEXT and three FEXT networks, child rows 0 and 1
  // are NEXT and 2 to 4 are FEXT.
  for (const PortNetworkPtr& pn : system->next_pns) first->appendRow(childItem(pn));
  for (const PortNetworkPtr& pn : system->fext_pns) first->appendRow(childItem(pn));
  model_->appendRow(items);
  const int row = model_->rowCount() - 1;
  // The top row gets its text only here, after it is in the model, because updateNameCells() finds
  // the item by row number.
  updateNameCells(row);
  resizeTreeColumnsToContents(view_);
  return row;
}

// Reads the names and file paths again from the networks, so a call after a rename brings the row
// and its children up to date. A row that does not exist is ignored.
void CatSystemList::updateNameCells(int row) {
  QStandardItem* item = model_->item(row, 0);
  if (item == nullptr)
    return;
  setNameCell(item, item->data(kNetworkRole).value<PortNetworkPtr>());
  for (int child = 0; child < item->rowCount(); ++child) {
    QStandardItem* child_item = item->child(child, 0);
    setNameCell(child_item, child_item->data(kNetworkRole).value<PortNetworkPtr>());
  }
}

int CatSystemList::rowCount() const {
  return model_->rowCount();
}

// A row out of range gives a null system.
Core::CatPortNetworkSystemPtr CatSystemList::system(int row) const {
  const QStandardItem* item = model_->item(row, 0);
  return item ? item->data(kSystemRole).value<Core::CatPortNetworkSystemPtr>()
              : Core::CatPortNetworkSystemPtr();
}

QList<Core::CatPortNetworkSystemPtr> CatSystemList::systems() const {
  QList<Core::CatPortNetworkSystemPtr> list;
  for (int row = 0; row < model_->rowCount(); ++row) list.append(system(row));
  return list;
}

// Compares pointers, not contents: another system with the same networks is not found. The result
// is -1 if there is no match.
int CatSystemList::rowOf(const Core::CatPortNetworkSystemPtr& wanted) const {
  for (int row = 0; row < model_->rowCount(); ++row)
    if (system(row) == wanted)
      return row;
  return -1;
}

// The view has no selection model until it has a model. selectedRows() counts only rows selected
// across their full width.
bool CatSystemList::hasSelection() const {
  return view_->selectionModel() != nullptr && !view_->selectionModel()->selectedRows(0).isEmpty();
}

int CatSystemList::selectedSystemRow() const {
  if (!hasSelection())
    return -1;
  const QModelIndex index = view_->selectionModel()->selectedRows(0).first();
  // A child stands for its system: with a FEXT network of system 2 selected, the result is 2, not
  // the child's own position.
  return index.parent().isValid() ? index.parent().row() : index.row();
}

// For a top row this gives the THRU network, which is stored there under the same role as a
// child's network. With several rows selected, only the first is used.
PortNetworkPtr CatSystemList::selectedNetwork() const {
  if (!hasSelection())
    return PortNetworkPtr();
  return view_->selectionModel()
      ->selectedRows(0)
      .first()
      .data(kNetworkRole)
      .value<PortNetworkPtr>();
}

void CatSystemList::removeSelectedSystems() {
  if (view_->selectionModel() == nullptr)
    return;
  // The set drops repeats and runs from the highest row down, so removals do not shift the rows
  // still to go. With system 3, system 1 and two children of system 1 selected, it holds 3 and 1.
  // A selected child alone removes its whole system.
  std::set<int, std::greater<int>> rows;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows(0))
    rows.insert(index.parent().isValid() ? index.parent().row() : index.row());
  for (int row : rows) model_->removeRow(row);
}

void CatSystemList::clear() {
  model_->removeRows(0, model_->rowCount());
}

bool CatSystemList::addSystemFromDialog(
    const QString& settings_prefix, QWidget* parent,
    const std::function<void(const Core::CatPortNetworkSystemPtr&)>& add) {
  CatAddPortNetworkSystemDialog dialog(settings_prefix, parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const Core::CatPortNetworkSystemPtr system = dialog.getPortNetworkSystem();
  if (!PELZO_SOFT_ASSERT(system))
    return false;
  // The callback has to append the system to this list, because the last row is then taken as the
  // new one and selected.
  add(system);
  const QModelIndex last = model_->index(model_->rowCount() - 1, 0);
  view_->setCurrentIndex(last);
  view_->scrollTo(last);
  return true;
}

int CatSystemList::chooseFolderAndLoad(QWidget* parent, const QString& settings_prefix) {
  const QString key = settings_prefix + kDialogPathKey;
  QString start;
  if (AppSettings::valueExists(key))
    start = AppSettings::getValue(key).toString();
  else
    start = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  const QString folder = modalQuestions().getExistingDirectory(parent, tr("Browse Input Directory"),
                                                               start, QFileDialog::ShowDirsOnly);
  // Cancelling or picking a file system root loads nothing and leaves the remembered folder as it
  // was.
  if (folder.isEmpty() || QDir(folder).isRoot())
    return 0;
  // Stored before loading, so the folder is remembered even if its systems fail to load.
  AppSettings::setValue(key, folder);
  return loadSystemsFromDirectories({folder}, parent);
}

// All or nothing: an error in any folder means no system is added, not even from folders that
// loaded well, and the result is 0.
int CatSystemList::loadSystemsFromDirectories(const QStringList& folders, QWidget* parent) {
  if (folders.isEmpty())
    return 0;
  QStringList errors;
  QList<Core::CatPortNetworkSystemPtr> loaded;
  for (const QString& folder : folders) {
    // The guard lives for one folder only, so it has ended before the warning box can open.
    OverrideCursorGuard cursor;
    loaded += Core::catLoadSystemsFromDirectory(folder, errors, [](int done, int total) {
      // Progress is a fraction, such as 3 of 4 giving 0.75. A total of zero counts as 0.0 and
      // avoids the division.
      setGlobalProgress(ProgressState::Value, total > 0 ? double(done) / total : 0.0, true,
                        QStringLiteral("%p%"));
    });
  }
  setGlobalProgress(ProgressState::Stopped, 0.0, true, QStringLiteral("%p%"));
  if (!errors.isEmpty()) {
    modalQuestions().warning(
        parent, tr("Couldn't Add Some Matrices"),
        tr("Errors occurred while loading directories:\n") + errors.join(QStringLiteral("\n")),
        QMessageBox::Close);
    return 0;
  }
  for (const Core::CatPortNetworkSystemPtr& system : loaded) appendSystem(system);
  if (!loaded.isEmpty()) {
    // The new rows are the last ones: with two systems loaded and five rows now, the first new row
    // is 5 - 2 = 3.
    const QModelIndex first = model_->index(model_->rowCount() - loaded.size(), 0);
    view_->setCurrentIndex(first);
    view_->scrollTo(first);
  }
  return loaded.size();
}

QStringList CatSystemList::droppedFolders(const QMimeData* data) {
  QStringList folders;
  if (data == nullptr || !data->hasUrls())
    return folders;
  // A URL that is not a local file gives an empty path and is skipped, as are plain files.
  for (const QUrl& url : data->urls()) {
    const QString path = url.toLocalFile();
    if (!path.isEmpty() && QFileInfo(path).isDir())
      folders.append(path);
  }
  return folders;
}

// With perform false it only tests whether the drop holds a folder, which suits a drag still in
// progress; with true it also loads. The event itself is not marked accepted here, so the caller
// must act on the result.
bool CatSystemList::acceptFolderDrop(QDropEvent* event, bool perform,
                                     const std::function<void(const QStringList&)>& load) {
  if (event == nullptr)
    return false;
  const QStringList folders = droppedFolders(event->mimeData());
  if (folders.isEmpty())
    return false;
  if (perform)
    load(folders);
  return true;
}
