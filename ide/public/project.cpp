/*
 * Keeps a project's ordered task list and its modified state, and runs the tasks in turn. Adding a
 * task ties its undo stack to the project's undo group and its change signals to slots here;
 * removing it cuts those ties. The modified state is computed on demand from the project's flag
 * and the flags and undo stacks of the tasks, and the slots pass it on as modifiedChanged.
 */
#include "ide/public/project.h"

#include "ide/public/ide_window_interface.h"
#include "ide/public/project_property_base.h"
#include "libraries/support/log.h"
#include "platform/qt_locked_file.h"

#include <QCoreApplication>
#include <QUndoStack>

Project::Project() = default;

Project::~Project() {
  // Tasks are shared and may outlive the project, so their stacks leave the group while
  // undo_group_ still exists.
  for (const TaskBasePtr& task : tasks_) detachUndoStack(task);
}

ProjectPtr Project::createEmpty(const ProjectType& type) {
  ProjectPtr project(new Project());
  project->project_type_ = type;
  project->non_revertably_modified_ = true;
  return project;
}

ProjectPtr Project::createFromFile(const QString& path, bool take_lock, bool gui_mode,
                                   QString& error, QStringList& failed_tasks) {
  ProjectPtr project(new Project());
  project->setGuiMode(gui_mode);
  error = project->loadFromFile(path, take_lock, failed_tasks);
  return project;
}

void Project::setName(const QString& name) {
  if (name == name_)
    return;
  name_ = name;
  emit nameChanged(name_);
}

QList<TaskBasePtr> Project::getTasks() const {
  QList<TaskBasePtr> result;
  for (const TaskBasePtr& task : tasks_)
    if (!task->isMarkedRemoved())
      result.append(task);
  return result;
}

TaskBasePtr Project::getTaskByName(const QString& name) const {
  for (const TaskBasePtr& task : tasks_)
    if (!task->isMarkedRemoved() && task->getName() == name)
      return task;
  return TaskBasePtr();
}

void Project::detachUndoStack(const TaskBasePtr& task) {
  QUndoStack* stack = task->getUndoStack().data();
  undo_group_.removeStack(stack);
  disconnect(stack, &QUndoStack::cleanChanged, this, &Project::onUndoGroupCleanStateChanged);
}

void Project::addTask(const TaskBasePtr& task) {
  if (!task)
    return;
  Project* previous = task->getProject();
  if (previous != nullptr && previous != this)
    previous->detachUndoStack(task);
  task->setProject(this);
  // An id of 0 means none was given yet; a task that has one keeps it.
  if (task->getId() == 0)
    task->setId(TaskBase::newTaskId());
  QUndoStack* stack = task->getUndoStack().data();
  undo_group_.addStack(stack);
  connect(stack, &QUndoStack::cleanChanged, this, &Project::onUndoGroupCleanStateChanged,
          Qt::UniqueConnection);
  // A GUI-mode project whose window_ is still null takes the setupNoGui branch too.
  if (gui_mode_ && window_ != nullptr)
    task->setupGui(window_);
  else
    task->setupNoGui();
  tasks_.append(task);
  // Cleared before the connection below, so that on a first add the reset does not come back as a
  // modifiedChanged.
  task->setNonRevertablyModified(false);
  connect(task.data(), &TaskBase::nonRevertablyModifiedChanged, this,
          &Project::onTaskNonRevertablyModifiedChanged, Qt::UniqueConnection);
  emit taskAdded(task);
}

bool Project::markTaskRemoved(const TaskBasePtr& task) {
  if (!task || !tasks_.contains(task))
    return false;
  // The task stays in tasks_ with its undo stack attached; getTasks and getTaskByName pass over it
  // until it is unmarked or a save takes it out.
  task->setMarkedRemoved(true);
  emit taskMarkedRemoved(task);
  if (active_task_ == task)
    active_task_.reset();
  return true;
}

bool Project::removeTask(const TaskBasePtr& task) {
  const int index = task ? tasks_.indexOf(task) : -1;
  if (index < 0)
    return false;
  // Held here: the list may have been the last holder.
  const TaskBasePtr removed = task;
  tasks_.removeAt(index);
  // Listeners find the task off the list, but it still has its project and may still be the active
  // task.
  emit taskRemoved(removed);
  if (active_task_ == removed)
    active_task_.reset();
  removed->setProject(nullptr);
  detachUndoStack(removed);
  disconnect(removed.data(), &TaskBase::nonRevertablyModifiedChanged, this,
             &Project::onTaskNonRevertablyModifiedChanged);
  return true;
}

bool Project::isModified() const {
  if (non_revertably_modified_)
    return true;
  for (const TaskBasePtr& task : tasks_) {
    if (task->isNonRevertablyModified())
      return true;
    if (task->hasUndoStack() && !task->getUndoStack()->isClean())
      return true;
  }
  return false;
}

void Project::setNonRevertablyModified(bool modified) {
  if (modified == non_revertably_modified_)
    return;
  non_revertably_modified_ = modified;
  // Clearing the flag need not mean unmodified: if one task's stack is not clean, true is sent.
  emit modifiedChanged(isModified());
}

void Project::setNonRevertablyModified() {
  setNonRevertablyModified(true);
}

void Project::onTaskNonRevertablyModifiedChanged(bool modified) {
  emit modifiedChanged(modified ? true : isModified());
}

void Project::onUndoGroupCleanStateChanged() {
  emit modifiedChanged(isModified());
}

// Starting from index -1 with true, the first block is skipped, the index becomes 0 and that task
// is executed. If execute returns true, the method returns and the finish signal re-enters with
// the index still 0; if false, the loop goes on at once. With three tasks, the index at last goes
// from 2 to 3, is reset to -1 and the run ends, as it does on a false all_ok.
void Project::executeNextTask(bool all_ok) {
  for (;;) {
    if (current_task_index_ >= 0 && current_task_index_ < tasks_.size()) {
      const TaskBasePtr& finished = tasks_[current_task_index_];
      // Without this, a later run of the same task on its own would advance the sequence.
      disconnect(finished.data(), &TaskBase::taskExecutionFinished, this,
                 &Project::executeNextTask);
      if (all_ok)
        emitMessageOutput(MessageLevel::Info, QCoreApplication::translate(
                                                  "Project", "\nFinished calculating task \"%1\"")
                                                  .arg(finished->getName()));
    }
    ++current_task_index_;
    if (!all_ok || current_task_index_ >= tasks_.size()) {
      current_task_index_ = -1;
      return;
    }
    const TaskBasePtr task = tasks_[current_task_index_];
    // Queued, so the next task starts from the event loop and not inside the finished task's emit.
    connect(task.data(), &TaskBase::taskExecutionFinished, this, &Project::executeNextTask,
            Qt::QueuedConnection);
    emitMessageOutput(
        MessageLevel::Info,
        QCoreApplication::translate("Project", "\nCalculating task \"%1\"\n").arg(task->getName()));
    if (task->execute())
      return;
  }
}
