#pragma once
// The input list of the compliance tools that work on THRU/NEXT/FEXT systems: one top-level
// row per system (its THRU's name in column 0, the tool's own result cells beside it) with one
// child row per aggressor, NEXT before FEXT, and the tool's result of the system. It also loads
// the systems of chosen or dropped folders, with progress and one warning for all load errors,
// and removes systems by any of their rows.

#include "core/cat/cat_common.h"
#include "core/port_network/port_network.h"

#include <QList>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDropEvent;
class QMimeData;
class QTreeView;
class QWidget;

class CatSystemList {
 public:
  // The data of a row's column-0 item.
  enum Role : int {
    kNetworkRole = Qt::UserRole + 1,  // PortNetworkPtr: the THRU, or a child's aggressor
    kSystemRole = Qt::UserRole + 2,   // CatPortNetworkSystemPtr (system rows)
    kResultRole = Qt::UserRole + 3,   // the tool's result pointer (system rows)
    kRowKindRole = Qt::UserRole + 4,  // 1 a system row, 0 an aggressor child
  };

  // The list shows `model` in `view`, each system row `columns` cells wide.
  CatSystemList(QStandardItemModel* model, QTreeView* view, int columns);

  // Appends a system row with its children and returns its row; -1 for a null system.
  int appendSystem(const Core::CatPortNetworkSystemPtr& system);
  // Rewrites the names and tool tips of a system row and its children.
  void updateNameCells(int row);
  int rowCount() const;
  Core::CatPortNetworkSystemPtr system(int row) const;
  QList<Core::CatPortNetworkSystemPtr> systems() const;
  // The first row that holds the system; -1 for none.
  int rowOf(const Core::CatPortNetworkSystemPtr& system) const;

  // The result of type Result stored on a system row; null for none or no such row.
  template <class Result>
  QSharedPointer<Result> result(int row) const {
    const QStandardItem* item = model_->item(row, 0);
    return item ? item->data(kResultRole).value<QSharedPointer<Result>>()
                : QSharedPointer<Result>();
  }
  // Drops the result of every row.
  template <class Result>
  void clearResults() {
    for (int row = 0; row < model_->rowCount(); ++row)
      model_->item(row, 0)->setData(QVariant::fromValue(QSharedPointer<Result>()), kResultRole);
  }
  // Stores results[i], computed for systems[i], on the row that still holds that system; a
  // system removed since gets nothing.
  template <class Result>
  void storeResults(const QList<Core::CatPortNetworkSystemPtr>& systems,
                    const QList<QSharedPointer<Result>>& results) {
    for (int i = 0; i < results.size() && i < systems.size(); ++i) {
      const int row = rowOf(systems[i]);
      if (row >= 0)
        model_->item(row, 0)->setData(QVariant::fromValue(results[i]), kResultRole);
    }
  }

  // The system row of the first selected row (a child counts for its parent); -1 without one.
  int selectedSystemRow() const;
  // The network of the first selected row: a system's THRU, or a child's aggressor.
  PortNetworkPtr selectedNetwork() const;
  bool hasSelection() const;
  // Removes every system one of whose rows is selected.
  void removeSelectedSystems();
  void clear();

  // Asks for one system with the add dialog (its folders stored under `settings_prefix`) and
  // hands it to `add`; the last row then becomes current and is scrolled to. False when the
  // user cancels.
  bool addSystemFromDialog(const QString& settings_prefix, QWidget* parent,
                           const std::function<void(const Core::CatPortNetworkSystemPtr&)>& add);
  // Asks for a folder (starting at the one stored under `settings_prefix` +
  // "/import_export/dialog_path"), stores it and loads its systems. A cancel or a file-system
  // root changes nothing. Returns the number of systems appended.
  int chooseFolderAndLoad(QWidget* parent, const QString& settings_prefix);
  // Loads the systems of every folder; when any file failed, nothing is appended and one
  // warning lists the errors. Returns the number appended; the first of them becomes current.
  int loadSystemsFromDirectories(const QStringList& folders, QWidget* parent);
  // The existing local folders among the dragged URLs, in order.
  static QStringList droppedFolders(const QMimeData* data);
  // Drag-enter (perform false) and drop (true) of folders: whether the drag carries at least
  // one; a drop hands them to `load`.
  static bool acceptFolderDrop(QDropEvent* event, bool perform,
                               const std::function<void(const QStringList&)>& load);

 private:
  QStandardItemModel* model_;
  QTreeView* view_;
  int columns_;
};
