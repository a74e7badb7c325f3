/*
 * Builds a main window out of live Qt widgets that serves as host to both a tool list and a
 * project tree, so that either can be driven without the full workbench. The constructor makes the
 * widgets first, then the project list and last the tree, because the tree is handed the window
 * and through it the host getters. Those getters give out the same objects for the window's whole
 * life. Requests that come back from the code under test change nothing here: they end up in a
 * string list, a list of tab numbers and a counter, which tests read afterwards.
 */
#pragma once
// The small main window of the workbench tests: what the tool list needs (a tab widget and
// the four group pages) and what the project views need (the project list, the tree view
// set up as the workbench's form sets it up, the undo view in its dock, and the project
// tree made right after the list). The window's project and task commands only record
// their calls in `commands`.

#include "ide/project_list.h"
#include "ide/project_tree.h"
#include "ide/project_tree_host.h"
#include "ide/public/tests/stub_window.h"
#include "ide/tool_list_host.h"
#include "testing/tool_list_test_window.h"

#include <QAction>
#include <QDockWidget>
#include <QFrame>
#include <QHeaderView>
#include <QMainWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QStringList>
#include <QTabWidget>
#include <QTreeView>
#include <QUndoView>
#include <QVBoxLayout>

namespace ide_test {

class TestWindow : public QMainWindow,
                   public project_test::StubWindowInterface<ToolListHost>,
                   public ProjectTreeHost {
 public:
  TestWindow() {
    auto* splitter = new QSplitter(this);
    tree_view_ = new QTreeView(splitter);
    tree_view_->setObjectName(QStringLiteral("projects_treeview"));
    tree_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_view_->setHeaderHidden(true);
    tree_view_->header()->setStretchLastSection(false);
    tabs_ = new QTabWidget(splitter);
    setCentralWidget(splitter);
    areas_ = orim_test::makeToolGroupAreas(this);

    undo_dock_ = new QDockWidget(this);
    undo_dock_->setObjectName(QStringLiteral("undo_dock_widget"));
    // Without DockWidgetClosable the title bar offers no close button, so the dock is shown and
    // hidden by code alone.
    undo_dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* container = new QFrame(undo_dock_);
    container->setObjectName(QStringLiteral("undo_history_container"));
    undo_view_ = new QUndoView(container);
    (new QVBoxLayout(container))->addWidget(undo_view_);
    undo_dock_->setWidget(container);
    addDockWidget(Qt::LeftDockWidgetArea, undo_dock_);

    // getProjectList() returns null until this line has run, so the list has to exist before the
    // tree is made. The view and dock pointers have no initial value either, which is why the
    // widgets are set up further above.
    list_ = QSharedPointer<ProjectList>::create();
    tree_ = QSharedPointer<ProjectTree>::create(QPointer<QMainWindow>(this));
    undo_view_->setGroup(nullptr);
    undo_dock_->hide();
    resize(480, 320);
  }

  // ToolListHost.
  QPointer<QMainWindow> getWindowPointer() override { return this; }
  QTabWidget* toolTabWidget() override { return tabs_; }
  void setCurrentProjectToolTab(int tab) override { sidebar_tabs << tab; }
  void onUpdateGuiItemsVisibility() override { ++visibility_updates; }

  // ProjectTreeHost.
  QSharedPointer<ProjectList> getProjectList() override { return list_; }
  QTreeView* getProjectTreeView() override { return tree_view_; }
  QUndoView* getUndoView() override { return undo_view_; }
  QDockWidget* getUndoDockWidget() override { return undo_dock_; }
  void onRenameProjectActionTriggered() override { commands << "rename project"; }
  void onSaveProjectActionTriggered() override { commands << "save project"; }
  void onSaveProjectAsActionTriggered() override { commands << "save project as"; }
  void onCloseCurrentPtwActionTriggered() override { commands << "close project"; }
  void onCalculateAllProjectTasksActionTriggered() override { commands << "calculate all"; }
  void onOpenProjectDirectoryActionTriggered() override { commands << "open project dir"; }
  void onShowProjectPropertiesActionTriggered() override { commands << "project properties"; }
  void onNewTaskActionTriggered() override {
    // sender() is the object whose signal is being handled, and null when the method is called
    // directly. An action whose data is "x" is recorded as "new task x", a direct call as "new
    // task ?".
    auto* action = qobject_cast<QAction*>(sender());
    commands << "new task " + (action != nullptr ? action->data().toString() : "?");
  }
  void onOpenTaskDirectoryActionTriggered() override { commands << "open task dir"; }
  void onRenameTaskActionTriggered() override { commands << "rename task"; }
  void onDuplicateTaskActionTriggered() override { commands << "duplicate task"; }
  void onDeleteTaskActionTriggered() override { commands << "delete task"; }

  ProjectList& list() { return *list_; }
  ProjectTree& tree() { return *tree_; }
  QTreeView* view() { return tree_view_; }
  QDockWidget* undoDock() { return undo_dock_; }
  QUndoView* undoView() { return undo_view_; }

  // Keyed by tool group. An entry turns null once its scroll area is deleted.
  QHash<int, QPointer<QScrollArea>> areas_;
  QTabWidget* tabs_;
  // Tab numbers in the order they were asked for, so last() is the latest request.
  QList<int> sidebar_tabs;
  int visibility_updates = 0;
  QStringList commands;

 private:
  QTreeView* tree_view_;
  QUndoView* undo_view_;
  QDockWidget* undo_dock_;
  QSharedPointer<ProjectList> list_;
  // Declared after list_, so the window lets go of the tree first. Both members go before the
  // QMainWindow base deletes the child widgets.
  QSharedPointer<ProjectTree> tree_;
};

}  // namespace ide_test
