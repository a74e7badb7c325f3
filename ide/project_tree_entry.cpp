/*
 * Supplies what a tree row shows and does, with one entry class for projects and one for tasks. An
 * entry is a QObject child of the object it wraps and is destroyed with it. Menus are built for
 * each request, but their actions are made once per window and shared by later menus. Those
 * actions call host slots that take no arguments, so the row's project or task must be active
 * before its menu opens. Activation goes through the tree's window to the project list, whose
 * signals then update the tree.
 */
#include "ide/project_tree_entry.h"

#include "ide/project_list.h"
#include "ide/project_tree.h"
#include "ide/project_tree_host.h"
#include "ide/public/project_type.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/unique_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QVariant>

namespace {

using HostSlot = void (ProjectTreeHost::*)();

// One entry of a context menu: the window property that keeps the action, its text
// (translated in the entry's class), its theme icon and the window command it triggers.
struct MenuAction {
  // Must be unique within a window: two commands with the same property would share the first
  // one's action.
  const char* property;
  // Kept untranslated, since the tables are static; the translation is looked up when the action
  // is made.
  const char* text;
  const char* icon;
  // A pointer to member, so the host can be looked up at the moment of the click.
  HostSlot slot;
};

QIcon ideIcon(const char* name) {
  return createMultiIcon(QStringLiteral("ide_icons:"), QString::fromLatin1(name));
}

// The live action kept in the window's property, or null.
QAction* keptAction(QMainWindow* window, const char* property) {
  // An unset property converts to a null pointer, and a deleted action reads as null too; in both
  // cases windowAction makes a new one.
  return window->property(property).value<QActionQPtr>().data();
}

// The action kept in the window's property; made, connected and kept when there is none
// alive. The window owns it, so every later menu shows the same object.
QAction* windowAction(QMainWindow* window, const char* property, const QIcon& icon,
                      const QString& text, HostSlot slot) {
  // For an action that is still alive, the icon, text and slot passed in are ignored.
  QAction* action = keptAction(window, property);
  if (action != nullptr)
    return action;
  action = new QAction(icon, text, window);
  // The window is also the connection's context, so the lambda is dropped with it and never runs
  // on a dead pointer.
  QObject::connect(action, &QAction::triggered, window, [window, slot] {
    if (ProjectTreeHost* host = ProjectTreeHost::of(window))
      (host->*slot)();
  });
  window->setProperty(property, QVariant::fromValue(QActionQPtr(action)));
  return action;
}

// The context must be the name of the class whose table marked the text with QT_TR_NOOP; under
// another name the lookup fails and the source text is shown.
QAction* addWindowAction(QMenu* menu, QMainWindow* window, const MenuAction& spec,
                         const char* context) {
  QAction* action = windowAction(window, spec.property, ideIcon(spec.icon),
                                 QCoreApplication::translate(context, spec.text), spec.slot);
  // Adding an action does not hand it to the menu, so it outlives the menu and can be used in the
  // next.
  menu->addAction(action);
  return action;
}

// Null when the tree or its host is gone; an activation then does nothing.
QSharedPointer<ProjectList> projectListOf(const QPointer<ProjectTree>& tree) {
  if (!tree)
    return {};
  ProjectTreeHost* host = ProjectTreeHost::of(tree->window());
  return host != nullptr ? host->getProjectList() : QSharedPointer<ProjectList>();
}

bool showIds() {
  const QString key = QStringLiteral("common/interface_show_ids");
  // A setting that was never stored counts as off.
  return AppSettings::valueExists(key) && AppSettings::getValue(key).toBool();
}

}  // namespace

ProjectTreeEntry::ProjectTreeEntry(QPointer<ProjectTree> tree, QObject* wrapped_parent)
    : QObject(wrapped_parent), tree_(std::move(tree)) {
  // The parent is what deletes the entry; without one, nothing here would.
  PELZO_SOFT_ASSERT(wrapped_parent);
}

ProjectTreeEntry::~ProjectTreeEntry() = default;

// --- Project ----------------------------------------------------------------------------

ProjectTreeEntryProject::ProjectTreeEntryProject(QPointer<ProjectTree> tree, Project* project)
    : ProjectTreeEntry(std::move(tree), project), project_(project) {}

QPointer<QObject> ProjectTreeEntryProject::getWrappedObject() const {
  return project_.data();
}

// Each call makes new entries that live as long as their tasks, so call it only to build rows.
QList<ProjectTreeEntryQPtr> ProjectTreeEntryProject::getChildren() {
  QList<ProjectTreeEntryQPtr> children;
  if (!project_)
    return children;
  for (const TaskBasePtr& task : project_->getTasks())
    children << new ProjectTreeEntryTask(tree_, task.data());
  return children;
}

ProjectTreeEntryQPtr ProjectTreeEntryProject::createChild(int index) {
  if (!project_)
    return nullptr;
  const QList<TaskBasePtr> tasks = project_->getTasks();
  // With three tasks, 0 to 2 are valid; anything else gives null, and the tree adds no row.
  if (index < 0 || index >= tasks.size())
    return nullptr;
  return new ProjectTreeEntryTask(tree_, tasks[index].data());
}

QString ProjectTreeEntryProject::getText() const {
  return project_ ? project_->getName() : QString();
}

QIcon ProjectTreeEntryProject::getIcon() const {
  return ideIcon("inode-directory");
}

// Joins name and path, as in "Demo: /work/demo", so it has to be set again when either changes.
QString ProjectTreeEntryProject::getToolTip() const {
  if (!project_)
    return QString();
  return project_->getName() + QStringLiteral(": ") +
         QDir::toNativeSeparators(project_->getProjectFile());
}

QSharedPointer<QMenu> ProjectTreeEntryProject::createContextMenu(QPointer<QMainWindow> window) {
  QSharedPointer<QMenu> menu(new QMenu());
  QMenu* new_task_menu = menu->addMenu(tr("&New Task"));
  if (!window)
    return menu;

  // An entry whose project is gone offers no task types, which leaves the submenu empty.
  const QList<TaskBasePtr> task_types =
      project_ ? ProjectType::get(project_->getProjectType().id_).getTaskTypes()
               : QList<TaskBasePtr>();
  for (const TaskBasePtr& prototype : task_types) {
    const QString type = prototype->getTaskType();
    // One kept action per task type: the type "fold" is stored under "action_new_task_fold".
    const QByteArray property = QByteArrayLiteral("action_new_task_") + type.toUtf8();
    // Has to be asked before windowAction, after which an action exists in either case.
    const bool made = keptAction(window, property.constData()) == nullptr;
    QAction* action = windowAction(window, property.constData(), prototype->getTypeIcon(),
                                   prototype->getTypeDisplayName(true, true),
                                   &ProjectTreeHost::onNewTaskActionTriggered);
    // All types share one slot, so the action carries its type as data. Once set, it stays with
    // the kept action.
    if (made)
      action->setData(type);
    new_task_menu->addAction(action);
  }

  // The order here is the order in the menu.
  static const MenuAction kActions[] = {
      {"action_rename_project", QT_TR_NOOP("&Rename Project..."), "document-rename",
       &ProjectTreeHost::onRenameProjectActionTriggered},
      {"action_save_project", QT_TR_NOOP("&Save Project"), "document-save",
       &ProjectTreeHost::onSaveProjectActionTriggered},
      {"action_save_project_as", QT_TR_NOOP("Save Project &As..."), "document-save-as",
       &ProjectTreeHost::onSaveProjectAsActionTriggered},
      {"action_close_project", QT_TR_NOOP("&Close Project"), "document-close",
       &ProjectTreeHost::onCloseCurrentPtwActionTriggered},
      {"action_calculate_all_project_tasks", QT_TR_NOOP("Calculate &All Tasks"), "system-run",
       &ProjectTreeHost::onCalculateAllProjectTasksActionTriggered},
      {"action_open_project_dir", QT_TR_NOOP("&Open Project Directory"), "view-list-details",
       &ProjectTreeHost::onOpenProjectDirectoryActionTriggered},
      {"action_show_project_properties", QT_TR_NOOP("&Project Properties"), "document-properties",
       &ProjectTreeHost::onShowProjectPropertiesActionTriggered},
  };
  for (const MenuAction& spec : kActions) {
    QAction* action = addWindowAction(menu.data(), window, spec, "ProjectTreeEntryProject");
    // The actions are shared between menus, so both outcomes must be set each time; otherwise the
    // state left by the last project would show. Saving needs unsaved changes, calculating needs
    // at least one task.
    if (spec.slot == &ProjectTreeHost::onSaveProjectActionTriggered)
      action->setEnabled(project_ && project_->isModified());
    else if (spec.slot == &ProjectTreeHost::onCalculateAllProjectTasksActionTriggered)
      action->setEnabled(project_ && !project_->getTasks().isEmpty());
  }
  return menu;
}

void ProjectTreeEntryProject::itemActivated(ProjectPtr active_project, TaskBasePtr active_task) {
  (void)active_task;
  if (!PELZO_SOFT_ASSERT(project_))
    return;
  // Clicking the active project's row leaves its active task alone.
  if (project_.data() == active_project.data())
    return;
  // The project's own active task becomes active along with it.
  if (const QSharedPointer<ProjectList> list = projectListOf(tree_))
    list->setActiveProject(ProjectPtr(project_.data()));
}

// --- Task -------------------------------------------------------------------------------

ProjectTreeEntryTask::ProjectTreeEntryTask(QPointer<ProjectTree> tree, TaskBase* task)
    : ProjectTreeEntry(std::move(tree), task), task_(task) {}

// This is what findChildItem compares to find the task's row.
QPointer<QObject> ProjectTreeEntryTask::getWrappedObject() const {
  return task_.data();
}

// Tasks are leaves, which ends the recursion in the tree's appendEntry.
QList<ProjectTreeEntryQPtr> ProjectTreeEntryTask::getChildren() {
  return {};
}

ProjectTreeEntryQPtr ProjectTreeEntryTask::createChild(int index) {
  (void)index;
  return nullptr;
}

QString ProjectTreeEntryTask::getText() const {
  return task_ ? task_->getName() : QString();
}

QIcon ProjectTreeEntryTask::getIcon() const {
  return task_ ? task_->getTypeIcon() : QIcon();
}

QString ProjectTreeEntryTask::getToolTip() const {
  if (!task_)
    return QString();
  QString tip = task_->getName();
  // With ids switched on, the tooltip gets a second line. The row stores the finished text, so a
  // changed setting shows once the tooltip is built again.
  if (showIds())
    tip += QLatin1Char('\n') + tr("Task ID: %1").arg(formatInstanceId(task_->getId()));
  return tip;
}

QSharedPointer<QMenu> ProjectTreeEntryTask::createContextMenu(QPointer<QMainWindow> window) {
  QSharedPointer<QMenu> menu(new QMenu());
  // Without a window there is nothing to keep the actions on; the tree does not open the empty
  // menu.
  if (!window)
    return menu;
  static const MenuAction kActions[] = {
      {"action_open_task_dir", QT_TR_NOOP("&Open Task Directory"), "view-list-details",
       &ProjectTreeHost::onOpenTaskDirectoryActionTriggered},
      {"action_rename_task", QT_TR_NOOP("&Rename Task"), "document-rename",
       &ProjectTreeHost::onRenameTaskActionTriggered},
      {"action_duplicate_task", QT_TR_NOOP("D&uplicate Task"), "edit-copy",
       &ProjectTreeHost::onDuplicateTaskActionTriggered},
      {"action_delete_task", QT_TR_NOOP("&Delete Task"), "edit-delete",
       &ProjectTreeHost::onDeleteTaskActionTriggered},
  };
  // No command here depends on the task's state, so none is enabled or disabled.
  for (const MenuAction& spec : kActions)
    addWindowAction(menu.data(), window, spec, "ProjectTreeEntryTask");
  return menu;
}

// The active pair is not needed, as setActiveTask does its own comparison. It also switches the
// project, so one click on a task in another project changes both.
void ProjectTreeEntryTask::itemActivated(ProjectPtr active_project, TaskBasePtr active_task) {
  (void)active_project;
  (void)active_task;
  if (!PELZO_SOFT_ASSERT(task_))
    return;
  if (const QSharedPointer<ProjectList> list = projectListOf(tree_))
    list->setActiveTask(TaskBasePtr(task_.data()));
}
