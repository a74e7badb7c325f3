#pragma once
// What the project controller needs of the window that hosts it: the parent of its boxes and
// dialogs, the window interface the projects get, the sidebar's Projects tab, the recent
// projects, the waiting state and the inline rename of a task in the project tree. The main
// window is one; tests host a controller in a small window of their own.

#include "ide/public/task_base.h"

#include <QString>

class IdeWindowInterface;
class QWidget;

class ProjectControllerHost {
 public:
  virtual ~ProjectControllerHost() = default;

  virtual QWidget* projectDialogParent() = 0;
  virtual IdeWindowInterface* projectWindowInterface() = 0;
  // Shows the sidebar tab with the id (1 is Projects).
  virtual void setCurrentProjectToolTab(int tab) = 0;
  // Puts the pair at the head of the recent projects, dropping an entry of the same file.
  virtual void addRecentProject(const QString& name, const QString& file) = 0;
  virtual void removeRecentProject(const QString& file) = 0;
  // True while a solver job runs.
  virtual bool isWaiting() const = 0;
  // Opens the project tree's inline editor on the task (null: nothing).
  virtual void startRenamingTask(const TaskBasePtr& task) = 0;
};
