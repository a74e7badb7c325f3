#pragma once
// The entries behind the rows of the project tree: one object per project or task that
// answers its row's text, icon, tool tip, child rows and context menu, and what a click on
// the row does. An entry is a child of what it wraps and dies with it; the menu actions are
// made once and kept by the window, so every menu of a kind shows the same action objects.

#include "ide/public/project.h"
#include "ide/public/task_base.h"

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class ProjectTree;
class QMainWindow;

class ProjectTreeEntry;
using ProjectTreeEntryQPtr = QPointer<ProjectTreeEntry>;
using QActionQPtr = QPointer<QAction>;

class ProjectTreeEntry : public QObject {
  Q_OBJECT
 public:
  // The parent is what the entry wraps; a null parent is reported and the entry is made
  // without one.
  ProjectTreeEntry(QPointer<ProjectTree> tree, QObject* wrapped_parent);
  ~ProjectTreeEntry() override;

  // The wrapped project or task; null once it is gone.
  virtual QPointer<QObject> getWrappedObject() const = 0;
  // New entries for the child rows, in order.
  virtual QList<ProjectTreeEntryQPtr> getChildren() = 0;
  // A new entry for the child row at the index; null when there is none.
  virtual ProjectTreeEntryQPtr createChild(int index) = 0;
  virtual QString getText() const = 0;
  virtual QIcon getIcon() const = 0;
  virtual QString getToolTip() const = 0;
  // A new menu without parent; its actions belong to the window.
  virtual QSharedPointer<QMenu> createContextMenu(QPointer<QMainWindow> window) = 0;
  // A click or activation of the row, with the active pair of that moment.
  virtual void itemActivated(ProjectPtr active_project, TaskBasePtr active_task) = 0;

 protected:
  QPointer<ProjectTree> tree_;
};

class ProjectTreeEntryProject : public ProjectTreeEntry {
  Q_OBJECT
 public:
  ProjectTreeEntryProject(QPointer<ProjectTree> tree, Project* project);

  QPointer<QObject> getWrappedObject() const override;
  QList<ProjectTreeEntryQPtr> getChildren() override;
  ProjectTreeEntryQPtr createChild(int index) override;
  QString getText() const override;
  QIcon getIcon() const override;
  QString getToolTip() const override;
  QSharedPointer<QMenu> createContextMenu(QPointer<QMainWindow> window) override;
  void itemActivated(ProjectPtr active_project, TaskBasePtr active_task) override;

 private:
  ProjectQPtr project_;
};

class ProjectTreeEntryTask : public ProjectTreeEntry {
  Q_OBJECT
 public:
  ProjectTreeEntryTask(QPointer<ProjectTree> tree, TaskBase* task);

  QPointer<QObject> getWrappedObject() const override;
  QList<ProjectTreeEntryQPtr> getChildren() override;
  ProjectTreeEntryQPtr createChild(int index) override;
  QString getText() const override;
  QIcon getIcon() const override;
  QString getToolTip() const override;
  QSharedPointer<QMenu> createContextMenu(QPointer<QMainWindow> window) override;
  void itemActivated(ProjectPtr active_project, TaskBasePtr active_task) override;

 private:
  QPointer<TaskBase> task_;
};
