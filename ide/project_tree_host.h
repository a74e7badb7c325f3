#pragma once
// What the project tree, its entries and the project dialogs need of the window that shows
// them: the list of open projects, the tree view, the undo view and its dock, and the
// window's project and task commands that the context menus trigger. Each command acts on
// the list's active project and task. The main window is one host; tests use a small
// window of their own.

#include <QSharedPointer>

class ProjectList;
class QDockWidget;
class QMainWindow;
class QTreeView;
class QUndoView;

class ProjectTreeHost {
 public:
  virtual ~ProjectTreeHost() = default;

  // The host behind a window; null when the window is gone or hosts no projects.
  static ProjectTreeHost* of(QMainWindow* window);

  virtual QSharedPointer<ProjectList> getProjectList() = 0;
  // The view on the Projects tab: custom context menu, no edit triggers, header hidden and
  // its last section not stretched.
  virtual QTreeView* getProjectTreeView() = 0;
  virtual QUndoView* getUndoView() = 0;
  virtual QDockWidget* getUndoDockWidget() = 0;

  // Project menu.
  virtual void onRenameProjectActionTriggered() = 0;
  virtual void onSaveProjectActionTriggered() = 0;
  virtual void onSaveProjectAsActionTriggered() = 0;
  virtual void onCloseCurrentPtwActionTriggered() = 0;
  virtual void onCalculateAllProjectTasksActionTriggered() = 0;
  virtual void onOpenProjectDirectoryActionTriggered() = 0;
  virtual void onShowProjectPropertiesActionTriggered() = 0;
  // Reads the task type id from the data of the QAction that sent the signal.
  virtual void onNewTaskActionTriggered() = 0;
  // Task menu.
  virtual void onOpenTaskDirectoryActionTriggered() = 0;
  virtual void onRenameTaskActionTriggered() = 0;
  virtual void onDuplicateTaskActionTriggered() = 0;
  virtual void onDeleteTaskActionTriggered() = 0;
};
