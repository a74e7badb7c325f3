#pragma once
// A project: a named document of one project type that owns its tasks in
// order, lives in a directory of its own with its project file, session
// file and lock, and knows whether it has changes to save.
//
// A change that an undo stack records is saved when the stack is clean;
// any other change (a rename, a removal, a new project) sets a
// non-revertably-modified flag on the project or the task. The project is
// modified while a flag is set or a task's undo stack is not clean; a
// successful save clears everything. Files return an error text for the
// user, empty on success.

#include "ide/public/project_type.h"
#include "ide/public/task_base.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedData>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUndoGroup>

#include <memory>

class IdeWindowInterface;
class ProjectPropertyBase;
class QtLockedFile;
class QXmlStreamReader;

class Project;
using ProjectPtr = QExplicitlySharedDataPointer<Project>;
// Follows the project object's lifetime; lives in QVariants (combo box entries).
using ProjectQPtr = QPointer<Project>;

class Project : public QObject, public QSharedData {
  Q_OBJECT
 public:
  ~Project() override;

  // A new, modified project of the type; name and file are the caller's.
  static ProjectPtr createEmpty(const ProjectType& type);
  // Always a project; `error` empty on success, `failed_tasks` the texts of
  // the tasks that did not load (the project is then read-only).
  static ProjectPtr createFromFile(const QString& path, bool take_lock, bool gui_mode,
                                   QString& error, QStringList& failed_tasks);

  const QString& getName() const { return name_; }
  void setName(const QString& name);
  const QString& getProjectFile() const { return project_file_; }
  const ProjectType& getProjectType() const { return project_type_; }
  bool getGuiMode() const { return gui_mode_; }
  void setGuiMode(bool gui_mode) { gui_mode_ = gui_mode; }
  bool isReadOnly() const { return read_only_; }
  bool isLockFailed() const { return lock_failed_; }
  QUndoGroup* getUndoGroup() { return &undo_group_; }
  const TaskBasePtr& getActiveTask() const { return active_task_; }
  void setActiveTask(const TaskBasePtr& task) { active_task_ = task; }
  void setWindowInterface(IdeWindowInterface* window) { window_ = window; }
  IdeWindowInterface* getWindowInterface() const { return window_; }

  // The tasks not marked removed, in order.
  QList<TaskBasePtr> getTasks() const;
  // Every task, those marked removed included.
  const QList<TaskBasePtr>& getAllTasks() const { return tasks_; }
  TaskBasePtr getTaskByName(const QString& name) const;
  // Appends the task and sets it up; its own flag is cleared, so adding
  // alone does not modify the project.
  void addTask(const TaskBasePtr& task);
  bool markTaskRemoved(const TaskBasePtr& task);
  bool removeTask(const TaskBasePtr& task);

  bool isModified() const;
  // Before a run of all tasks: no task is running.
  void setCurrentTaskIndex(int index) { current_task_index_ = index; }
  int getCurrentTaskIndex() const { return current_task_index_; }

  // Project file (save over the own file, or to a path; load; lock).
  QString save(bool take_lock, bool lock_required);
  QString saveToFile(const QString& path, bool take_lock, bool lock_required);
  QByteArray saveToUtf8();
  QString loadFromFile(const QString& path, bool take_lock, QStringList& failed_tasks);
  QString loadProjectFromUtf8(const QByteArray& bytes, QStringList& failed_tasks);
  bool lock(const QString& path);

  // Session file "session.orim" beside the project file.
  QString saveSession();
  QString loadSession();
  QString loadSessionNoGui();
  QString getSessionFile() const;

 signals:
  void taskAdded(TaskBasePtr task);
  void taskMarkedRemoved(TaskBasePtr task);
  void taskRemoved(TaskBasePtr task);
  void modifiedChanged(bool modified);
  void nameChanged(QString new_name);
  void projectFileLocationChanged(QString new_file);

 public slots:
  void setNonRevertablyModified(bool modified);
  void setNonRevertablyModified();
  void onTaskNonRevertablyModifiedChanged(bool modified);
  void onUndoGroupCleanStateChanged();
  // Runs the tasks one after another: the caller sets the index to -1 and
  // calls with true; each task's taskExecutionFinished brings the next call.
  void executeNextTask(bool all_ok);

 private:
  Project();
  void detachUndoStack(const TaskBasePtr& task);

  QString project_file_;
  bool read_only_ = false;
  QString name_;
  std::unique_ptr<QtLockedFile> lock_;
  bool lock_failed_ = false;
  QUndoGroup undo_group_;
  bool non_revertably_modified_ = false;
  ProjectType project_type_;
  QList<TaskBasePtr> tasks_;
  TaskBasePtr active_task_;
  int current_task_index_ = 0;
  QHash<QString, QSharedPointer<ProjectPropertyBase>> properties_;
  bool gui_mode_ = true;
  IdeWindowInterface* window_ = nullptr;
};
