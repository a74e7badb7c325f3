#pragma once
// Keeps the window's project tree view in step with the project list: one row per open
// project and, under it, one per task not marked removed. The active project and task are
// bold, expanded and scrolled to; clicking a row makes its project or task active, a right
// click opens the row's menu on the pair it made active, the in-place rename of the active
// task is committed here, and a drag resting on a row for 400 ms makes it active. The rows
// hold guarded pointers to their entries, so a row whose entry died does nothing.

#include "ide/public/project.h"
#include "ide/public/task_base.h"

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>

class ProjectList;
class ProjectTreeEntry;
class ProjectTreeHost;
class QMainWindow;
class QStandardItem;
class QTreeView;

class ProjectTree : public QObject {
  Q_OBJECT
 public:
  // The window must be a ProjectTreeHost whose list exists already.
  explicit ProjectTree(QPointer<QMainWindow> window);
  ~ProjectTree() override;

  void setProjectNodeExpanded(ProjectPtr project, bool expanded);
  // False for a project without a row.
  bool getProjectNodeExpanded(ProjectPtr project);
  // Opens the in-place editor on the task's row.
  void startRenamingTask(TaskBasePtr task);

  QStandardItemModel* model() { return &model_; }
  QPointer<QMainWindow> window() const { return window_; }

  // The first child of the parent whose live entry wraps the object; null when none.
  static QStandardItem* findChildItem(QStandardItem* parent, QObject* object);

  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void onProjectAdd(ProjectPtr project, int project_index);
  void onProjectRemove(ProjectPtr project, int project_index);
  void onTaskAdd(ProjectPtr project, TaskBasePtr task);
  void onTaskMarkedRemoved(ProjectPtr project, TaskBasePtr task);
  void onProjectTreeContextMenuRequested(QPoint point);
  void onProjectTreeEntryActivated(QModelIndex item_index);
  void onActiveTaskChange(ProjectPtr old_project, TaskBasePtr old_task, ProjectPtr new_project,
                          TaskBasePtr new_task);
  void updateProjectTreeItem(ProjectPtr project);
  void onTreeEditorCommit();
  void onRowActivatorTimeout();

 private:
  ProjectTreeHost* host() const;
  QTreeView* view() const;
  QStandardItem* projectItem(const ProjectPtr& project);
  QStandardItem* taskItem(QStandardItem* project_item, const TaskBasePtr& task);
  void appendEntry(QStandardItem* parent, ProjectTreeEntry* entry);

  QStandardItemModel model_;
  QPointer<QMainWindow> window_;
  // Guarded, so that a row removed under the drag is never made current.
  QPersistentModelIndex row_activator_index_;
  QTimer row_activator_timer_;
};
