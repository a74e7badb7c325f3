#pragma once
// The open projects of the workbench and the one active project and task. Every change of
// the active pair goes through here, and the per-project signals come out again as list-wide
// ones that carry their project, so that views connect once. GUI thread only.

#include "ide/public/project.h"
#include "ide/public/task_base.h"

#include <QList>
#include <QObject>
#include <QString>

class ProjectList : public QObject {
  Q_OBJECT
 public:
  ProjectList();
  ~ProjectList() override;

  // The new index, or -1 for a null project, one without a file, or one already open (the
  // same object or the same project file).
  int add(ProjectPtr project);
  // False when the project is not open. Removing the active project also makes no project
  // active, so the list never keeps one it no longer holds.
  bool remove(ProjectPtr project);
  ProjectPtr getProjectByFile(const QString& file) const;
  bool isModified() const;
  QList<ProjectPtr> getModifiedProjects() const;

  // The project's own active task comes with it; null makes no project active.
  void setActiveProject(ProjectPtr project);
  // Makes the task and its project active; null clears the active project's task.
  void setActiveTask(TaskBasePtr task);

  const QList<ProjectPtr>& projects() const { return projects_; }
  const ProjectPtr& activeProject() const { return active_project_; }
  TaskBasePtr activeTask() const;

 signals:
  void projectAdded(ProjectPtr project, int project_index);
  void projectRemoved(ProjectPtr project, int project_index);
  void taskAdded(ProjectPtr project, TaskBasePtr task);
  void taskMarkedRemoved(ProjectPtr project, TaskBasePtr task);
  void taskRemoved(ProjectPtr project, TaskBasePtr task);
  void modifiedChanged(bool modified);
  void activeTaskChanged(ProjectPtr old_project, TaskBasePtr old_task, ProjectPtr new_project,
                         TaskBasePtr new_task);
  void projectNameChanged(ProjectPtr project);
  void projectFileLocationChanged(ProjectPtr project);

 private slots:
  void onTaskAdd(TaskBasePtr task);
  void onTaskMarkedRemoved(TaskBasePtr task);
  void onTaskRemove(TaskBasePtr task);
  void onProjectModifiedChange(bool modified);
  void onProjectNameChange();
  void onProjectFileLocationChange();

 private:
  // The open project that sent the current signal, or null.
  ProjectPtr senderProject() const;

  QList<ProjectPtr> projects_;
  ProjectPtr active_project_;
};
