// The main window's project commands: the project and task actions handed to
// the project controller, the project tree's state, and the recent projects
// menu with the list stored between starts.

#include "ide/ide_window.h"

#include "ide/duplicate_task_dialog.h"
#include "ide/ide_application.h"
#include "ide/project_controller.h"
#include "ide/project_list.h"
#include "ide/project_tree.h"
#include "ide/public/task_base.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/modal_questions.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QUndoView>
#include <QUrl>

namespace {

// The recent projects are stored as two parallel lists: the same index in both gives the name and
// the file of one project.
const char kRecentNamesKey[] = "ide/recent_project_names";
const char kRecentFilesKey[] = "ide/recent_project_files";
// Limits the list and also fixes how many menu actions are created, so indexes below it are valid
// in recent_actions_.
const int kRecentProjectCount = 12;

}  // namespace

// Appends to the list in memory without clearing it, so a second call would add the stored entries
// again.
void IdeWindow::loadRecentProjects() {
  // Absent at the first start: an empty list, not a missing-key report in the log.
  const auto stored_list = [](const char* key) {
    const QString name = QString::fromLatin1(key);
    return AppSettings::valueExists(name) ? AppSettings::getValue(name).toStringList()
                                          : QStringList();
  };
  const QStringList names = stored_list(kRecentNamesKey);
  const QStringList files = stored_list(kRecentFilesKey);
  // Stops at the shorter list, so that stored lists of different length cannot be read past their
  // end: 5 names and 4 files give 4 entries.
  for (int i = 0; i < std::min(names.size(), files.size()); ++i)
    recent_projects_.append({names[i], files[i]});
  // At loading, files that have since disappeared are dropped, and the menu is built for the first
  // time if it does not exist yet.
  updateRecentProjectsMenu(true);
}

// Splits the pairs in list order, which is what lets loadRecentProjects join them again by index.
void IdeWindow::storeRecentProjects() const {
  QStringList names, files;
  for (const auto& entry : recent_projects_) {
    names << entry.first;
    files << entry.second;
  }
  AppSettings::setValue(QString::fromLatin1(kRecentNamesKey), names);
  AppSettings::setValue(QString::fromLatin1(kRecentFilesKey), files);
}

void IdeWindow::addRecentProject(const QString& name, const QString& file) {
  // Removing first keeps a file from appearing twice: a project opened again moves from its old
  // place to the top, and takes the name given now.
  removeRecentProject(file);
  recent_projects_.prepend({name, file});
  // No check for missing files here, so adding a project does not touch the disk for the others.
  // The new list reaches the settings only through storeRecentProjects.
  updateRecentProjectsMenu(false);
}

// Changes the list alone; the menu shows the old entries until updateRecentProjectsMenu runs, as
// it does in addRecentProject.
void IdeWindow::removeRecentProject(const QString& file) {
  for (int i = 0; i < recent_projects_.size(); ++i) {
    // Paths are compared as plain strings, so the same file written in two ways counts as two
    // entries.
    if (recent_projects_[i].second == file) {
      recent_projects_.removeAt(i);
      return;
    }
  }
}

// Brings list and menu into line: optionally drops missing files, cuts the list to its limit from
// the oldest end, then rewrites the fixed set of actions.
void IdeWindow::updateRecentProjectsMenu(bool remove_missing_files) {
  if (remove_missing_files) {
    // Runs backwards because removeAt shifts the later entries down; going forwards would skip the
    // one after each removal.
    for (int i = recent_projects_.size() - 1; i >= 0; --i)
      if (!QFileInfo::exists(recent_projects_[i].second))
        recent_projects_.removeAt(i);
  }
  while (recent_projects_.size() > kRecentProjectCount) recent_projects_.removeLast();
  // The menu and its actions are made once. Later calls change their text, data and visibility, so
  // the connections below are not repeated.
  if (!recent_menu_) {
    recent_menu_ = new QMenu(this);
    recent_menu_->setObjectName(QStringLiteral("recent_projects_menu"));
    recent_actions_.clear();
    for (int i = 0; i < kRecentProjectCount; ++i) {
      QAction* action = recent_menu_->addAction(QString());
      connect(action, &QAction::triggered, this, &IdeWindow::onActionOpenRecentFileTriggered);
      recent_actions_.append(action);
    }
    ui_.action_open_recent->setMenu(recent_menu_);
  }
  for (int i = 0; i < kRecentProjectCount; ++i) {
    QAction* action = recent_actions_[i];
    // Past the end of the list, value() returns a pair of empty strings instead of failing, and
    // the action for that row is hidden.
    const QPair<QString, QString> entry = recent_projects_.value(i);
    if (entry.second.isEmpty()) {
      action->setVisible(false);
      continue;
    }
    QString shown = QDir::toNativeSeparators(entry.second);
    // A path of 80 characters becomes its first 57 plus three dots, 60 in all; one of exactly 60
    // stays whole.
    if (shown.size() > 60)
      shown = shown.left(57) + QStringLiteral("...");
    QString name = entry.first;
    // Menus take a single ampersand as the mark of a shortcut key, so "R&D" must be written "R&&D"
    // to show as it is. The path is doubled after shortening, so the cut cannot split a pair and
    // the limit counts visible characters.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Numbers with one digit get a shortcut key: the first row reads "&1 name [path]", the tenth
    // "10 name [path]".
    const QString prefix = i + 1 < 10 ? QStringLiteral("&") : QString();
    // Name and path go into one arg() call, which fills both places at once. With separate calls,
    // a project named "Test %3" would have the path put into its name.
    action->setText(prefix + QStringLiteral("%1 %2 [%3]").arg(i + 1).arg(name, shown));
    // The full, unaltered path travels with the action, since the text shown may be shortened and
    // escaped. onActionOpenRecentFileTriggered reads it back.
    action->setData(entry.second);
    action->setVisible(true);
  }
  recent_menu_->setEnabled(!recent_projects_.isEmpty());
}

void IdeWindow::onActionOpenRecentFileTriggered() {
  setCurrentProjectToolTab(1);
  // sender() is set only while a signal is being delivered, so this slot has to be reached through
  // an action; a direct call ends at the assertion.
  auto* action = qobject_cast<QAction*>(sender());
  const QString file = action != nullptr ? action->data().toString() : QString();
  if (!PELZO_SOFT_ASSERT(!file.isEmpty()))
    return;
  // Kept in a member because the deferred call takes no argument, and because the action's data
  // may be rewritten when the menu is updated.
  recent_file_to_open_ = file;
  // The zero timer lets the menu's signal finish first; the project is opened from the event loop,
  // not from inside the action being handled.
  QTimer::singleShot(0, this, &IdeWindow::openRecentProject);
}

void IdeWindow::openRecentProject() {
  // Opened, the project moves to the top of the list under its current name.
  projects_->openRecentProject(recent_file_to_open_);
}

void IdeWindow::openContainingDirectory(const QString& file) {
  // The file itself need not exist any more; only its folder is checked.
  const QString folder = QFileInfo(file).absolutePath();
  if (!QDir(folder).exists()) {
    emitMessageOutput(MessageLevel::Warning, tr("Directory \"%1\" doesn't exist.").arg(folder));
    return;
  }
  if (!modalQuestions().openUrl(QUrl::fromLocalFile(folder)))
    emitMessageOutput(MessageLevel::Warning, tr("Cannot open file manager."));
}

// --- Projects -------------------------------------------------------------------------

QSharedPointer<ProjectList> IdeWindow::getProjectList() {
  return project_list_;
}

QTreeView* IdeWindow::getProjectTreeView() {
  return ui_.projects_treeview;
}

QUndoView* IdeWindow::getUndoView() {
  return undo_view_.data();
}

QDockWidget* IdeWindow::getUndoDockWidget() {
  return ui_.undo_dock_widget;
}

void IdeWindow::setProjectNodeExpanded(QString project_file, bool expanded) {
  // A file that belongs to no project in the list is ignored.
  if (const ProjectPtr project = project_list_->getProjectByFile(project_file))
    project_tree_->setProjectNodeExpanded(project, expanded);
}

bool IdeWindow::getProjectNodeExpanded(QString project_file) {
  const ProjectPtr project = project_list_->getProjectByFile(project_file);
  // An unknown project counts as collapsed.
  return project && project_tree_->getProjectNodeExpanded(project);
}

void IdeWindow::onProjectsModified(bool modified) {
  setWindowModified(modified);
  const ProjectPtr project = project_list_->activeProject();
  // The two actions follow different states: with a clean active project and another one modified,
  // saving all is enabled and saving the active one is not.
  const QList<QPair<QAction*, bool>> states = {
      {ui_.action_save_all_projects, modified},
      {ui_.action_save_project, project && project->isModified()}};
  // While waiting, the new state is what leaving the waiting state brings
  // back; until then saving stays blocked like every other command.
  for (const auto& state : states)
    if (!waiting_state_.setSavedEnabled(state.first, state.second))
      state.first->setEnabled(state.second);
}

// Refreshes the save actions from the new project, which may be null; then both actions for a
// single project are disabled, while saving all still depends on the whole list.
void IdeWindow::onActiveTaskChange(ProjectPtr old_project, TaskBasePtr old_task,
                                   ProjectPtr new_project, TaskBasePtr new_task) {
  (void)old_project;
  (void)old_task;
  (void)new_task;
  ui_.action_save_project->setEnabled(new_project && new_project->isModified());
  ui_.action_save_project_as->setEnabled(bool(new_project));
  ui_.action_save_all_projects->setEnabled(project_list_->isModified());
  onActiveToolOrTaskChanged();
}

void IdeWindow::onRenameProjectActionTriggered() {
  projects_->renameActiveProject();
}

void IdeWindow::onSaveProjectActionTriggered() {
  projects_->saveActiveProject();
}

void IdeWindow::onSaveProjectAsActionTriggered() {
  projects_->saveActiveProjectAs();
}

void IdeWindow::onCalculateAllProjectTasksActionTriggered() {
  projects_->calculateAllActiveProjectTasks();
}

void IdeWindow::onOpenProjectDirectoryActionTriggered() {
  projects_->openActiveProjectDirectory();
}

void IdeWindow::onShowProjectPropertiesActionTriggered() {
  projects_->showActiveProjectProperties();
}

void IdeWindow::onNewTaskActionTriggered() {
  // The entry of the project's context menu carries the task type.
  if (auto* action = qobject_cast<QAction*>(sender()))
    projects_->newTask(action->data().toString());
}

void IdeWindow::onOpenTaskDirectoryActionTriggered() {
  projects_->openActiveTaskDirectory();
}

void IdeWindow::onRenameTaskActionTriggered() {
  const ProjectPtr project = project_list_->activeProject();
  if (!PELZO_SOFT_ASSERT(project))
    return;
  project_tree_->startRenamingTask(project->getActiveTask());
}

void IdeWindow::onDuplicateTaskActionTriggered() {
  const ProjectPtr project = project_list_->activeProject();
  if (!PELZO_SOFT_ASSERT(project))
    return;
  const TaskBasePtr task = project->getActiveTask();
  if (!PELZO_SOFT_ASSERT(task))
    return;
  // The dialog lives on the stack, and exec() returns when it is closed, so project and task are
  // held by the shared pointers above for that whole time.
  DuplicateTaskDialog dialog(project, task, QPointer<QMainWindow>(this), this);
  dialog.exec();
}

void IdeWindow::onDeleteTaskActionTriggered() {
  projects_->deleteActiveTask();
}

void IdeWindow::startRenamingTask(const TaskBasePtr& task) {
  project_tree_->startRenamingTask(task);
}

void IdeWindow::onNewProjectActionTriggered() {
  projects_->newProject();
}

void IdeWindow::onOpenProjectActionTriggered() {
  projects_->openProject();
}

void IdeWindow::onSaveAllProjectsActionTriggered() {
  projects_->saveAllProjects();
}

// Loads at once, before returning; nothing is deferred here.
void IdeWindow::queueLoadStartupProjects() {
  loadStartupProjects();
}

void IdeWindow::loadStartupProjects() {
  const IdeApplication* application = IdeApplication::instance();
  // Without an application object this counts as the first instance. The arguments are passed
  // whole, with the program name in front as Qt delivers them.
  projects_->loadStartupProjects(QCoreApplication::arguments(),
                                 application == nullptr || application->isFirstInstance());
}

// This function and the four after it forward to the project controller and return its result
// unchanged, so rules for loading, saving and closing belong there.
ProjectPtr IdeWindow::loadProject(const QString& file, bool interactive) {
  return projects_->loadProject(file, interactive);
}

bool IdeWindow::saveProjectIfModified(ProjectPtr project, bool auto_save) {
  return projects_->saveProjectIfModified(project, auto_save);
}

bool IdeWindow::saveProjectAs(ProjectPtr project) {
  return projects_->saveProjectAs(project);
}

QString IdeWindow::saveProjectFile(ProjectPtr project, const QString& new_file, bool lock,
                                   bool fail_without_lock, bool save_session) {
  return projects_->saveProjectFile(project, new_file, lock, fail_without_lock, save_session);
}

bool IdeWindow::closeProject(ProjectPtr project, bool no_prompt) {
  return projects_->closeProject(project, no_prompt);
}
