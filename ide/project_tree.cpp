/*
 * Mirrors the project list in a two-level item model and turns input on the view into changes of
 * the active pair. Clicks, the context menu and a resting drag go through
 * onProjectTreeEntryActivated, where the row's entry asks the list for the change. The list
 * answers with activeTaskChanged, and onActiveTaskChange then updates fonts, tasks, undo history
 * and focus, so a change made elsewhere in the program has the same effect. Project rows must stay
 * in the order of the list, because they are removed by index; other lookups go by the wrapped
 * object.
 */
#include "ide/project_tree.h"

#include "ide/project_list.h"
#include "ide/project_tree_entry.h"
#include "ide/project_tree_host.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/modal_questions.h"

#include <QAbstractItemDelegate>
#include <QDockWidget>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUndoView>

namespace {

// The row's entry lives in this role as a guarded pointer.
const int kEntryRole = Qt::UserRole + 1;

ProjectTreeEntry* entryOf(const QStandardItem* item) {
  // A row without an entry and a row whose entry has been destroyed both give null here, so
  // callers need a single check.
  return item != nullptr ? item->data(kEntryRole).value<ProjectTreeEntryQPtr>().data() : nullptr;
}

ProjectTreeEntry* entryOf(const QModelIndex& index) {
  return index.isValid() ? index.data(kEntryRole).value<ProjectTreeEntryQPtr>().data() : nullptr;
}

void setBold(QStandardItem* item, bool bold) {
  // font() returns a copy, so the changed font has to be set back on the item.
  QFont font = item->font();
  font.setBold(bold);
  item->setFont(font);
}

QString nameOr(const ProjectPtr& project) {
  return project ? project->getName() : QStringLiteral("[empty]");
}

QString nameOr(const TaskBasePtr& task) {
  return task ? task->getName() : QStringLiteral("[empty]");
}

}  // namespace

// Rows come only from signals, so the tree has to exist before the first project is added. If the
// host, the list or the view is missing, the object stays unconnected and shows nothing.
ProjectTree::ProjectTree(QPointer<QMainWindow> window) : window_(std::move(window)) {
  ProjectTreeHost* const window_host = host();
  if (!PELZO_SOFT_ASSERT(window_host))
    return;
  const QSharedPointer<ProjectList> list = window_host->getProjectList();
  QTreeView* const tree_view = window_host->getProjectTreeView();
  if (!PELZO_SOFT_ASSERT(list) || !PELZO_SOFT_ASSERT(tree_view))
    return;

  connect(list.data(), &ProjectList::projectAdded, this, &ProjectTree::onProjectAdd);
  connect(list.data(), &ProjectList::projectRemoved, this, &ProjectTree::onProjectRemove);
  connect(list.data(), &ProjectList::taskAdded, this, &ProjectTree::onTaskAdd);
  connect(list.data(), &ProjectList::taskMarkedRemoved, this, &ProjectTree::onTaskMarkedRemoved);

  model_.setColumnCount(1);
  tree_view->setModel(&model_);
  tree_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Raises small icons only: a style value of 16 becomes 24, while 32 is left as the style has it.
  if (tree_view->style()->pixelMetric(QStyle::PM_ListViewIconSize) < 24)
    tree_view->setIconSize(QSize(24, 24));

  // Drags arrive at the viewport; the view itself sees those sent to it directly.
  tree_view->setAcceptDrops(true);
  tree_view->viewport()->setAcceptDrops(true);
  tree_view->installEventFilter(this);
  tree_view->viewport()->installEventFilter(this);

  // Single shot, and started again for each new row under the drag: 300 ms over one row and then a
  // move to the next activates only the second, 400 ms after the drag reached it.
  row_activator_timer_.setSingleShot(true);
  row_activator_timer_.setInterval(400);
  connect(&row_activator_timer_, &QTimer::timeout, this, &ProjectTree::onRowActivatorTimeout);

  // The view sends this only while its context menu policy is Qt::CustomContextMenu, which is not
  // set here.
  connect(tree_view, &QWidget::customContextMenuRequested, this,
          &ProjectTree::onProjectTreeContextMenuRequested);
  connect(tree_view, &QAbstractItemView::activated, this,
          &ProjectTree::onProjectTreeEntryActivated);
  // One click can raise both signals, depending on the platform's activation style. The second
  // call changes nothing, since the pair is already active.
  connect(tree_view, &QAbstractItemView::clicked, this, &ProjectTree::onProjectTreeEntryActivated);
  connect(list.data(), &ProjectList::activeTaskChanged, this, &ProjectTree::onActiveTaskChange);
  // Queued, so that the editor has written the new text into the row first.
  connect(tree_view->itemDelegate(), &QAbstractItemDelegate::commitData, this,
          &ProjectTree::onTreeEditorCommit, Qt::QueuedConnection);
  connect(list.data(), &ProjectList::projectNameChanged, this, &ProjectTree::updateProjectTreeItem);
  connect(list.data(), &ProjectList::projectFileLocationChanged, this,
          &ProjectTree::updateProjectTreeItem);
}

ProjectTree::~ProjectTree() = default;

// Looked up at each use instead of being kept, so every caller has to handle null.
ProjectTreeHost* ProjectTree::host() const {
  return ProjectTreeHost::of(window_.data());
}

QTreeView* ProjectTree::view() const {
  ProjectTreeHost* const window_host = host();
  return window_host != nullptr ? window_host->getProjectTreeView() : nullptr;
}

// A null parent is accepted, so that a task can be looked up under the result of projectItem
// without a check in between.
QStandardItem* ProjectTree::findChildItem(QStandardItem* parent, QObject* object) {
  if (parent == nullptr)
    return nullptr;
  for (int row = 0; row < parent->rowCount(); ++row) {
    QStandardItem* child = parent->child(row);
    ProjectTreeEntry* entry = entryOf(child);
    if (entry != nullptr && entry->getWrappedObject().data() == object)
      return child;
  }
  return nullptr;
}

QStandardItem* ProjectTree::projectItem(const ProjectPtr& project) {
  // The null check matters: a null pointer could otherwise match an entry whose wrapped object is
  // gone.
  return project ? findChildItem(model_.invisibleRootItem(), project.data()) : nullptr;
}

QStandardItem* ProjectTree::taskItem(QStandardItem* project_item, const TaskBasePtr& task) {
  return task ? findChildItem(project_item, task.data()) : nullptr;
}

void ProjectTree::appendEntry(QStandardItem* parent, ProjectTreeEntry* entry) {
  // The item holds copies of the text and tooltip, so a later rename has to be written into the
  // row, as updateProjectTreeItem does for projects.
  auto* item = new QStandardItem(entry->getIcon(), entry->getText());
  item->setToolTip(entry->getToolTip());
  item->setData(QVariant::fromValue(ProjectTreeEntryQPtr(entry)), kEntryRole);
  // Replaces the default flags, which include dragging and dropping, so rows can be neither
  // dragged nor dropped on.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
  item->setFont(QFont());
  // The model takes ownership of the item; the entry belongs to the object it wraps and is not
  // deleted with the row.
  parent->appendRow(item);
  for (const ProjectTreeEntryQPtr& child : entry->getChildren())
    if (child)
      appendEntry(item, child);
}

void ProjectTree::onProjectAdd(ProjectPtr project, int project_index) {
  (void)project_index;  // the list appends, and so do we
  if (!project)
    return;
  // Also adds a row for each task the project already has, through the entry's children.
  appendEntry(model_.invisibleRootItem(), new ProjectTreeEntryProject(this, project.data()));
}

void ProjectTree::onProjectRemove(ProjectPtr project, int project_index) {
  (void)project;
  // Row and list index agree because both sides only append and remove. With three projects,
  // removing index 1 moves the last from 2 to 1 in both. The task rows go with their parent.
  if (project_index >= 0 && project_index < model_.rowCount())
    model_.removeRow(project_index);
}

void ProjectTree::onTaskAdd(ProjectPtr project, TaskBasePtr task) {
  QStandardItem* project_row = projectItem(project);
  ProjectTreeEntry* project_entry = entryOf(project_row);
  if (project_entry == nullptr || !task)
    return;
  // An index into the project's tasks, not a row number: it only tells createChild which task to
  // wrap. The project must therefore hold the task before it reports it.
  const int position = project->getTasks().indexOf(task);
  if (position < 0)
    return;
  if (const ProjectTreeEntryQPtr entry = project_entry->createChild(position))
    appendEntry(project_row, entry);
}

void ProjectTree::onTaskMarkedRemoved(ProjectPtr project, TaskBasePtr task) {
  QStandardItem* project_row = projectItem(project);
  // The row goes as soon as the task is marked; the later taskRemoved is not connected. A task row
  // is found only under a project row, so project_row is not null inside.
  if (QStandardItem* task_row = taskItem(project_row, task))
    project_row->removeRow(task_row->row());
}

void ProjectTree::updateProjectTreeItem(ProjectPtr project) {
  QStandardItem* row = projectItem(project);
  if (row == nullptr)
    return;
  // Serves both the name and the file location signal, since the tooltip shows the two together.
  row->setText(project->getName());
  if (ProjectTreeEntry* entry = entryOf(row))
    row->setToolTip(entry->getToolTip());
}

void ProjectTree::onProjectTreeEntryActivated(QModelIndex item_index) {
  // Null for a click on empty space, which leaves the active pair as it is.
  ProjectTreeEntry* entry = entryOf(item_index);
  ProjectTreeHost* const window_host = host();
  if (entry == nullptr || window_host == nullptr)
    return;
  const QSharedPointer<ProjectList> list = window_host->getProjectList();
  if (!list)
    return;
  // The list's signal is delivered directly, so onActiveTaskChange has already run when this
  // returns.
  entry->itemActivated(list->activeProject(), list->activeTask());
}

void ProjectTree::onProjectTreeContextMenuRequested(QPoint point) {
  QTreeView* const tree_view = view();
  if (tree_view == nullptr)
    return;
  // The row under the cursor becomes the active pair first: the menu's commands act on it.
  const QModelIndex index = tree_view->indexAt(point);
  onProjectTreeEntryActivated(index);
  ProjectTreeEntry* entry = entryOf(index);
  if (entry == nullptr)
    return;
  const QSharedPointer<QMenu> menu = entry->createContextMenu(window_);
  // The point is in viewport coordinates, as indexAt needs it too, hence the mapping from the
  // viewport and not from the view.
  if (menu && !menu->actions().isEmpty())
    menu->exec(tree_view->viewport()->mapToGlobal(point));
}

void ProjectTree::onActiveTaskChange(ProjectPtr old_project, TaskBasePtr old_task,
                                     ProjectPtr new_project, TaskBasePtr new_task) {
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
          QStringLiteral("Detected active change from (") + nameOr(old_project) +
          QStringLiteral(", ") + nameOr(old_task) + QStringLiteral(") to (") + nameOr(new_project) +
          QStringLiteral(", ") + nameOr(new_task) + QStringLiteral(")."));

  // Rows may be missing: when the active project is closed, its row is removed before this signal
  // comes. The fonts are then skipped, but the old task is still deactivated below.
  QStandardItem* old_project_row = projectItem(old_project);
  QStandardItem* new_project_row = projectItem(new_project);
  QStandardItem* old_task_row = taskItem(old_project_row, old_task);
  QStandardItem* new_task_row = taskItem(new_project_row, new_task);
  if (new_project_row != nullptr)
    setBold(new_project_row, true);
  if (new_task_row != nullptr)
    setBold(new_task_row, true);
  // The comparison keeps a shared row bold: moving from task A to B in one project clears A only,
  // and the project row stays as it is.
  if (old_project_row != nullptr && old_project_row != new_project_row)
    setBold(old_project_row, false);
  if (old_task_row != nullptr && old_task_row != new_task_row)
    setBold(old_task_row, false);

  // The old task must be handled before the new one. When both are in the same project they share
  // an undo group, and clearing it last would leave the new task without an active undo stack.
  if (old_task) {
    old_task->deactivate(new_task);
    if (old_project)
      old_project->getUndoGroup()->setActiveStack(nullptr);
  }
  if (new_task) {
    new_task->activate(old_task);
    if (new_project)
      new_project->getUndoGroup()->setActiveStack(new_task->getUndoStack().data());
  }
  ProjectTreeHost* const window_host = host();
  if (window_host != nullptr) {
    // Without a task that has an undo stack, the view gets no group and its dock is hidden.
    const bool history = new_task && new_project && new_task->hasUndoStack();
    if (QUndoView* undo_view = window_host->getUndoView())
      undo_view->setGroup(history ? new_project->getUndoGroup() : nullptr);
    if (QDockWidget* dock = window_host->getUndoDockWidget())
      dock->setVisible(history);
  }

  QTreeView* const tree_view = view();
  if (tree_view == nullptr)
    return;
  if (new_project_row != nullptr)
    tree_view->expand(new_project_row->index());
  // A project without an active task gets the focus on its own row.
  QStandardItem* focus_row = new_task_row != nullptr ? new_task_row : new_project_row;
  if (focus_row != nullptr) {
    tree_view->scrollTo(focus_row->index(), QAbstractItemView::EnsureVisible);
    // Setting the current index raises neither clicked nor activated, so this does not lead back
    // into the list.
    tree_view->setCurrentIndex(focus_row->index());
  }
}

// Gets no index and takes the edited row to be that of the active task. The connection is to the
// delegate the view had at construction, so replacing the delegate later would cut this off.
void ProjectTree::onTreeEditorCommit() {
  ProjectTreeHost* const window_host = host();
  const QSharedPointer<ProjectList> list =
      window_host != nullptr ? window_host->getProjectList() : QSharedPointer<ProjectList>();
  if (!list)
    return;
  const ProjectPtr project = list->activeProject();
  const TaskBasePtr task = list->activeTask();
  if (!project || !task)
    return;
  QStandardItem* row = taskItem(projectItem(project), task);
  if (row == nullptr)
    return;

  // Blanks only give the old name back; otherwise the text is kept as typed.
  const QString text = row->text();
  if (text.trimmed().isEmpty()) {
    row->setText(task->getName());
  } else {
    const TaskBasePtr other = project->getTaskByName(text);
    // Finding the task itself is no clash, so committing an unchanged name passes.
    if (other && other != task) {
      modalQuestions().critical(window_.data(), tr("Task Already Exists"),
                                tr("Task with this title already exists."), QMessageBox::Ok);
      row->setText(task->getName());
    } else {
      task->setName(text);
    }
  }
  // Refreshed after each outcome, because the tooltip contains the task's name.
  if (ProjectTreeEntry* entry = entryOf(row))
    row->setToolTip(entry->getToolTip());
}

// The commit is applied to the active task, so the task given here should be the active one.
// Without a view or a row nothing happens.
void ProjectTree::startRenamingTask(TaskBasePtr task) {
  if (!task)
    return;
  QTreeView* const tree_view = view();
  QStandardItem* row = taskItem(projectItem(ProjectPtr(task->getProject())), task);
  if (tree_view != nullptr && row != nullptr)
    tree_view->edit(row->index());
}

void ProjectTree::setProjectNodeExpanded(ProjectPtr project, bool expanded) {
  if (!PELZO_SOFT_ASSERT(project))
    return;
  QStandardItem* project_item = projectItem(project);
  if (!PELZO_SOFT_ASSERT(project_item))
    return;
  if (QTreeView* tree_view = view())
    tree_view->setExpanded(project_item->index(), expanded);
}

bool ProjectTree::getProjectNodeExpanded(ProjectPtr project) {
  if (!PELZO_SOFT_ASSERT(project))
    return false;
  QStandardItem* project_item = projectItem(project);
  if (!PELZO_SOFT_ASSERT(project_item))
    return false;
  QTreeView* tree_view = view();
  return tree_view != nullptr && tree_view->isExpanded(project_item->index());
}

bool ProjectTree::eventFilter(QObject* watched, QEvent* event) {
  QTreeView* const tree_view = view();
  if (tree_view == nullptr || (watched != tree_view && watched != tree_view->viewport()))
    return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
      // Accepted, so that move events follow.
      event->accept();
      return true;
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      QPoint pos = move->pos();
      // indexAt expects viewport coordinates. If the viewport starts 20 pixels below the top of
      // the view, y = 50 in the view becomes 30.
      if (watched == tree_view)
        pos = tree_view->viewport()->mapFrom(tree_view, pos);
      const QModelIndex index = tree_view->indexAt(pos);
      // Only a change of row restarts the wait; restarting on each move would keep a slightly
      // moving drag from ever activating its row.
      if (index != row_activator_index_) {
        row_activator_index_ = index;
        if (index.isValid())
          row_activator_timer_.start();
        else
          row_activator_timer_.stop();
      }
      // The tree activates rows under a drag but never takes the drop.
      move->ignore();
      return true;
    }
    case QEvent::DragLeave:
      row_activator_timer_.stop();
      // Forgotten, so that a drag coming back to the same row counts as a change and starts the
      // timer again.
      row_activator_index_ = QPersistentModelIndex();
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}

void ProjectTree::onRowActivatorTimeout() {
  if (!row_activator_index_.isValid())
    return;
  const QModelIndex index = row_activator_index_;
  // Needed when the row is already the active one: the list then sends no signal, and only this
  // line moves the current row there.
  if (QTreeView* tree_view = view())
    tree_view->setCurrentIndex(index);
  onProjectTreeEntryActivated(index);
}
