/*
 * Keeps the open projects in the order they were added and sends their signals on as its own,
 * adding the project where receivers need it. Those slots find the project through sender(), so
 * they work only when called by a signal of a listed project. The active task is not stored here
 * but asked of the active project, so a project that becomes active again brings its own task
 * back. State changes before the signal that reports it, so receivers already read the new state.
 */
#include "ide/project_list.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/unique_names.h"

namespace {

QString taskText(const TaskBasePtr& task) {
  const quint64 id = task->getId();
  // Id 0 leaves the brackets empty: a task named Fold is then logged as "Fold []".
  return task->getName() + QStringLiteral(" [") + (id != 0 ? formatInstanceId(id) : QString()) +
         QStringLiteral("]");
}

}  // namespace

ProjectList::ProjectList() = default;

ProjectList::~ProjectList() = default;

int ProjectList::add(ProjectPtr project) {
  if (!PELZO_SOFT_ASSERT(project))
    return -1;
  const QString file = project->getProjectFile();
  if (!PELZO_SOFT_ASSERT(!file.isEmpty()))
    return -1;
  if (getProjectByFile(file) || projects_.contains(project))
    return -1;

  projects_.append(project);
  Project* p = project.data();
  connect(p, &Project::modifiedChanged, this, &ProjectList::onProjectModifiedChange);
  // A project that arrives modified has no change left to report, so its state is announced for
  // it.
  if (project->isModified())
    emit modifiedChanged(true);
  // Taken before projectAdded goes out, so a slot that changes the list does not alter the result;
  // a third project gets 3 - 1 = 2.
  const int index = projects_.size() - 1;
  emit projectAdded(project, index);
  // Tasks the project brought along do not pass through taskAdded; receivers of projectAdded read
  // them from the project.
  connect(p, &Project::taskAdded, this, &ProjectList::onTaskAdd);
  connect(p, &Project::taskMarkedRemoved, this, &ProjectList::onTaskMarkedRemoved);
  connect(p, &Project::taskRemoved, this, &ProjectList::onTaskRemove);
  connect(p, &Project::nameChanged, this, &ProjectList::onProjectNameChange);
  connect(p, &Project::projectFileLocationChanged, this, &ProjectList::onProjectFileLocationChange);
  return index;
}

bool ProjectList::remove(ProjectPtr project) {
  const int index = projects_.indexOf(project);
  if (index < 0)
    return false;
  // Receivers of projectRemoved get the index the project had, but find it gone from the list
  // already.
  projects_.removeAt(index);
  emit projectRemoved(project, index);
  if (active_project_ == project) {
    // The order matters: a null task is applied to the project that is still active. With the
    // project cleared first, this call would return early and the project would keep its active
    // task.
    setActiveTask(TaskBasePtr());
    setActiveProject(ProjectPtr());
  }
  // Without this, a project removed and then added again would deliver each signal twice.
  disconnect(project.data(), nullptr, this, nullptr);
  return true;
}

// The path is compared as an exact string, so pass it spelled as the project reports it.
ProjectPtr ProjectList::getProjectByFile(const QString& file) const {
  for (const ProjectPtr& project : projects_)
    if (project->getProjectFile() == file)
      return project;
  return ProjectPtr();
}

bool ProjectList::isModified() const {
  for (const ProjectPtr& project : projects_)
    if (project->isModified())
      return true;
  return false;
}

QList<ProjectPtr> ProjectList::getModifiedProjects() const {
  QList<ProjectPtr> modified;
  for (const ProjectPtr& project : projects_)
    if (project->isModified())
      modified << project;
  return modified;
}

TaskBasePtr ProjectList::activeTask() const {
  return active_project_ ? active_project_->getActiveTask() : TaskBasePtr();
}

void ProjectList::setActiveProject(ProjectPtr project) {
  if (project == active_project_)
    return;
  const ProjectPtr old_project = active_project_;
  const TaskBasePtr old_task = old_project ? old_project->getActiveTask() : TaskBasePtr();
  active_project_ = project;
  const TaskBasePtr new_task = project ? project->getActiveTask() : TaskBasePtr();
  emit activeTaskChanged(old_project, old_task, project, new_task);
}

void ProjectList::setActiveTask(TaskBasePtr task) {
  const ProjectPtr new_project = task ? ProjectPtr(task->getProject()) : active_project_;
  const ProjectPtr old_project = active_project_;
  const TaskBasePtr old_task = old_project ? old_project->getActiveTask() : TaskBasePtr();
  if (new_project == old_project && task == old_task)
    return;
  // The old project keeps its own active task: going from P1/T1 to P2/T2 leaves T1 set in P1, and
  // setActiveProject(P1) later returns to it.
  active_project_ = new_project;
  if (new_project)
    new_project->setActiveTask(task);
  emit activeTaskChanged(old_project, old_task, new_project, task);
}

ProjectPtr ProjectList::senderProject() const {
  // sender() is null outside a signal delivery, and a project already taken off the list matches
  // nothing; the calling slots then drop the signal.
  const QObject* sent_by = sender();
  for (const ProjectPtr& project : projects_)
    if (project.data() == sent_by)
      return project;
  return ProjectPtr();
}

void ProjectList::onTaskAdd(TaskBasePtr task) {
  const ProjectPtr project = senderProject();
  if (!project)
    return;
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Added task ") +
          taskText(task) + QStringLiteral(" for project ") + project->getName() + '.');
  emit taskAdded(project, task);
}

void ProjectList::onTaskMarkedRemoved(TaskBasePtr task) {
  const ProjectPtr project = senderProject();
  if (!project)
    return;
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Task ") + taskText(task) +
          QStringLiteral(" marked as removed for project ") + project->getName() + '.');
  emit taskMarkedRemoved(project, task);
}

void ProjectList::onTaskRemove(TaskBasePtr task) {
  const ProjectPtr project = senderProject();
  if (!project)
    return;
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Removed task ") +
          taskText(task) + QStringLiteral(" for project ") + project->getName() + '.');
  emit taskRemoved(project, task);
}

void ProjectList::onProjectModifiedChange(bool modified) {
  // One project turning unmodified does not make the list so: false from one while another is
  // still modified goes out as true.
  emit modifiedChanged(modified || isModified());
}

void ProjectList::onProjectNameChange() {
  if (const ProjectPtr project = senderProject())
    emit projectNameChanged(project);
}

void ProjectList::onProjectFileLocationChange() {
  if (const ProjectPtr project = senderProject())
    emit projectFileLocationChanged(project);
}
