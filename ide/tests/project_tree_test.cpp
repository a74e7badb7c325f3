// The project tree on a real tree view in the test window: rows and their bold active pair,
// clicks, right clicks and their menus, the in-place rename, the undo dock, drags resting
// on rows, and the entries' menus, actions and tool tips.

#include "ide/project_tree.h"
#include "ide/project_tree_entry.h"
#include "ide/tests/project_view_test_support.h"
#include "libraries/support_widgets/unique_names.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using ide_test::ProjectViewTest;

// Drives a project tree inside a shown test window and checks what the user would see after
// clicks, right clicks, in-place edits, drags and changes to the list. A test opens saved projects
// through the base class, adds tasks, then acts either on the list or by sending events to the
// view's viewport. Results are read back through the helpers: rows() turns the model into text,
// activePair() asks the list, and row() leads to the entry that builds menus and tool tips. The
// window, its list and the temporary directory belong to the fixture object, so no rows or active
// pair carry over between tests. Opening a project or adding a task activates nothing; a test that
// needs an active pair sets it first.
class ProjectTreeTest : public ProjectViewTest {
 protected:
  void SetUp() override {
    // The view has to be on screen and laid out before the tests run, because they take click
    // positions from visualRect() and look for the popup that is open.
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QStandardItemModel* model() { return window_.tree().model(); }
  QStandardItem* row(const ProjectPtr& project) {
    return ProjectTree::findChildItem(model()->invisibleRootItem(), project.data());
  }
  QStandardItem* row(const ProjectPtr& project, const TaskBasePtr& task) {
    return ProjectTree::findChildItem(row(project), task.data());
  }
  // The item's data holds a guarded pointer to the entry, so this returns null once the entry has
  // been destroyed.
  ProjectTreeEntry* entry(QStandardItem* item) {
    return item->data(Qt::UserRole + 1).value<ProjectTreeEntryQPtr>().data();
  }
  // The point is in viewport coordinates, which is why events go to the viewport and not to the
  // view. A row under a collapsed project has no visible rectangle, so a test must have its
  // project expanded before asking for its centre.
  QPoint centre(QStandardItem* item) { return window_.view()->visualRect(item->index()).center(); }

  // The rows as "name" with "*" for bold, children indented.
  QStringList rows() {
    QStringList lines;
    // This reads the model and not the view, so tasks of collapsed projects are listed too. P
    // active with T1 beside T2 gives "P*", "  T1*", "  T2".
    for (int p = 0; p < model()->rowCount(); ++p) {
      QStandardItem* project = model()->item(p);
      lines << project->text() + (project->font().bold() ? "*" : "");
      for (int t = 0; t < project->rowCount(); ++t)
        lines << "  " + project->child(t)->text() + (project->child(t)->font().bold() ? "*" : "");
    }
    return lines;
  }

  // A missing project or task reads "none", so the result is never empty; the drag test relies on
  // that to tell that a mark has been taken.
  QString activePair() {
    const ProjectPtr project = window_.list().activeProject();
    const TaskBasePtr task = window_.list().activeTask();
    return (project ? project->getName() : "none") + " " + (task ? task->getName() : "none");
  }

  // Right-clicks the viewport point; the texts of the menu that opened, or "no menu".
  QStringList rightClick(const QPoint& point) {
    QStringList shown = {"no menu"};
    // The timer is set before the event is sent, so it also fires if the menu runs a loop of its
    // own and holds up sendEvent(); closing the menu then ends that loop. If sendEvent() returns
    // at once, processEvents() below gives the timer its turn while the captured list still
    // exists.
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // Clearing happens only when a menu is found, so a menu without actions gives an empty
        // list and stays distinct from "no menu".
        shown.clear();
        for (QAction* action : menu->actions()) shown << action->text();
        menu->close();
      }
    });
    QWidget* viewport = window_.view()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    QApplication::processEvents();
    return shown;
  }

  // Disabled actions get the prefix "(off) ", so one comparison covers order, wording and enabled
  // state.
  static QStringList texts(QMenu* menu) {
    QStringList result;
    for (QAction* action : menu->actions())
      result << (action->isEnabled() ? "" : "(off) ") + action->text();
    return result;
  }
};

TEST_F(ProjectTreeTest, ActivePairIsBoldAndFollowsClicksAndListChanges) {
  ProjectPtr p = openProject("P");
  TaskBasePtr t1 = addTask(p, "T1");
  TaskBasePtr t2 = addTask(p, "T2");
  ProjectPtr q = openProject("Q");
  TaskBasePtr u1 = addTask(q, "U1");
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "  T2", "Q", "  U1"}));
  // The exact comparison also shows that rows carry neither the drag nor the drop flag.
  EXPECT_EQ(model()->item(0)->flags(),
            Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);

  window_.list().setActiveTask(t1);
  EXPECT_EQ(rows(), QStringList({"P*", "  T1*", "  T2", "Q", "  U1"}));
  // Activation from the list also opens the project's node and moves the view's current row to the
  // task.
  EXPECT_TRUE(window_.view()->isExpanded(row(p)->index()));
  EXPECT_EQ(window_.view()->currentIndex(), row(p, t1)->index());

  // A click on a row makes its task active; clicking the active row again changes nothing.
  int changes = 0;
  // Counting starts after T1 was made active. The first click on T2 counts one; the second click
  // on T2 and the click on P, whose active task is already T2, add nothing, so the total is 1.
  QObject::connect(&window_.list(), &ProjectList::activeTaskChanged, [&] { ++changes; });
  QTest::mouseClick(window_.view()->viewport(), Qt::LeftButton, {}, centre(row(p, t2)));
  EXPECT_EQ(rows(), QStringList({"P*", "  T1", "  T2*", "Q", "  U1"}));
  QTest::mouseClick(window_.view()->viewport(), Qt::LeftButton, {}, centre(row(p, t2)));
  QTest::mouseClick(window_.view()->viewport(), Qt::LeftButton, {}, centre(row(p)));
  EXPECT_EQ(changes, 1);

  window_.list().setActiveTask(u1);
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "  T2", "Q*", "  U1*"}));
  // Activating a project without naming a task brings back the task last active in it: T2 from the
  // click, not T1, which was set first.
  window_.list().setActiveProject(p);
  EXPECT_EQ(rows(), QStringList({"P*", "  T1", "  T2*", "Q", "  U1"}));
  window_.list().setActiveProject(ProjectPtr());
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "  T2", "Q", "  U1"}));

  // Later tasks, removals and renames reach their rows.
  TaskBasePtr t3 = addTask(p, "T3");
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "  T2", "  T3", "Q", "  U1"}));
  // Marking a task as removed is enough to take its row away; the project does not have to be
  // saved first.
  ASSERT_TRUE(p->markTaskRemoved(t2));
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "  T3", "Q", "  U1"}));
  q->setName("Q renamed");
  EXPECT_EQ(row(q)->text(), "Q renamed");
  EXPECT_EQ(row(q)->toolTip(), "Q renamed: " + QDir::toNativeSeparators(q->getProjectFile()));
  ASSERT_TRUE(window_.list().remove(p));
  EXPECT_EQ(rows(), QStringList({"Q renamed", "  U1"}));
}

TEST_F(ProjectTreeTest, RightClickActivatesTheRowAndOpensItsMenu) {
  ProjectPtr p = openProject("P");
  TaskBasePtr t1 = addTask(p, "T1");
  ProjectPtr q = openProject("Q");
  TaskBasePtr u1 = addTask(q, "U1");
  window_.list().setActiveTask(t1);
  // U1 needs a visible row to be clicked, so Q is opened by hand; P is closed to show that its own
  // row can still be right-clicked.
  window_.view()->expand(row(q)->index());
  window_.view()->collapse(row(p)->index());

  EXPECT_EQ(rightClick(centre(row(q, u1))), QStringList({"&Open Task Directory", "&Rename Task",
                                                         "D&uplicate Task", "&Delete Task"}));
  EXPECT_EQ(activePair(), "Q U1");
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "Q*", "  U1*"}));
  EXPECT_TRUE(window_.view()->isExpanded(row(q)->index()));

  // Only the first three entries are compared here; the full project menu is checked in its own
  // test. Activating P by its row brings back T1.
  EXPECT_EQ(rightClick(centre(row(p))).mid(0, 3),
            QStringList({"&New Task", "&Rename Project...", "&Save Project"}));
  EXPECT_EQ(activePair(), "P T1");

  // Below the last row: nothing is activated and no menu opens.
  const QPoint empty(5, window_.view()->viewport()->height() - 3);
  // Makes sure the window is tall enough for the point to lie below the rows; otherwise the click
  // would hit a row and test something else.
  ASSERT_FALSE(window_.view()->indexAt(empty).isValid());
  EXPECT_EQ(rightClick(empty), QStringList({"no menu"}));
  EXPECT_EQ(activePair(), "P T1");
}

TEST_F(ProjectTreeTest, RenameInPlaceCommitsOrRestoresTheName) {
  ProjectPtr p = openProject("P");
  TaskBasePtr t1 = addTask(p, "T1");
  addTask(p, "T2");
  window_.list().setActiveTask(t1);

  struct Case {
    const char* typed;
    const char* name;
    bool refused;  // the box about a taken name
  };
  // The cases run in order on one task, each starting from the name the case before left. Empty
  // and blank input restore the name, T2 belongs to the other task and is refused, and the task's
  // own name is no duplicate. Spaces around other text are kept, so " Renamed " is stored with
  // both of them.
  const Case cases[] = {
      {"", "T1", false},
      {"   ", "T1", false},
      {"T2", "T1", true},
      {"T1", "T1", false},
      {" Renamed ", " Renamed ", false},
      {"Again", "Again", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case has its own recorder, and the answer must be waiting before Return is pressed.
    // Cases without a refusal queue none and expect no question at all.
    orim_test::AnsweredQuestions questions;
    if (c.refused)
      questions.answer(orim_test::Answer::press(QMessageBox::Ok));
    window_.tree().startRenamingTask(t1);
    // findChild() returns a single match, so an editor left from the case before could be picked
    // up by mistake. processEvents() does not carry out deferred deletes here, hence the explicit
    // sendPostedEvents() at the end of the loop.
    auto* editor = window_.view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromLatin1(c.typed));
    // The editor commits on the next turn of the loop, the tree one turn later.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(t1->getName(), c.name);
    EXPECT_EQ(row(p, t1)->text(), c.name);
    EXPECT_EQ(row(p, t1)->toolTip(), c.name);
    ASSERT_EQ(questions.asked().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
      EXPECT_EQ(questions.asked()[0].title, "Task Already Exists");
      EXPECT_EQ(questions.asked()[0].text, "Task with this title already exists.");
    }
    // The closed editor goes before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ProjectTreeTest, UndoDockShowsOnlyForTasksWithHistory) {
  ProjectPtr p = openProject("P");
  TaskBasePtr with_history = addTask(p, "History");
  TaskBasePtr plain = addTask(p, "Plain", "plain_task");
  static_cast<TestTask*>(with_history.data())->editContent("x");

  window_.list().setActiveTask(with_history);
  // isHidden() tells whether the dock itself was hidden, whatever the state of the widgets around
  // it.
  EXPECT_FALSE(window_.undoDock()->isHidden());
  EXPECT_EQ(window_.undoView()->group(), p->getUndoGroup());
  EXPECT_EQ(p->getUndoGroup()->activeStack(), with_history->getUndoStack().data());

  // The plain task reports no undo stack, so the dock goes away and the view lets go of the
  // project's group.
  window_.list().setActiveTask(plain);
  EXPECT_TRUE(window_.undoDock()->isHidden());
  EXPECT_EQ(window_.undoView()->group(), nullptr);

  // The dock is brought back first, so that the checks below show the effect of clearing the
  // active task and not what the plain task left behind.
  window_.list().setActiveTask(with_history);
  window_.list().setActiveTask(TaskBasePtr());
  EXPECT_TRUE(window_.undoDock()->isHidden());
  EXPECT_EQ(p->getUndoGroup()->activeStack(), nullptr);
}

TEST_F(ProjectTreeTest, DragRestingOnARowActivatesItAndTheDropIsRefused) {
  ProjectPtr p = openProject("P");
  TaskBasePtr t1 = addTask(p, "T1");
  ProjectPtr q = openProject("Q");
  TaskBasePtr u1 = addTask(q, "U1");
  window_.list().setActiveTask(t1);
  window_.view()->expand(row(q)->index());
  QWidget* viewport = window_.view()->viewport();
  QMimeData mime;
  mime.setText("dragged");

  // One helper sends both enter and move events and returns whether the tree accepted them. The
  // events only point to the mime data, which therefore has to outlive them.
  const auto drag = [&](QEvent::Type type, const QPoint& point) {
    QDragMoveEvent event(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier, type);
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
  };

  // Leaving before the time is up activates nothing.
  EXPECT_TRUE(drag(QEvent::DragEnter, centre(row(q))));
  // The enter is accepted so that the drag goes on being followed, while moves are refused because
  // nothing can be dropped here.
  EXPECT_FALSE(drag(QEvent::DragMove, centre(row(q))));
  QDragLeaveEvent leave;
  QApplication::sendEvent(viewport, &leave);
  // The wait is longer than the 400 ms of rest, so a timer still running after the leave would
  // have activated Q by now.
  QTest::qWait(500);
  EXPECT_EQ(activePair(), "P T1");

  // Resting on a row, moving within it, activates it after 400 ms: the move
  // does not start the time again. The test's own timers mark the moments;
  // timers that are due fire in the order of their deadlines, so a loaded
  // machine that runs them late changes nothing.
  drag(QEvent::DragEnter, centre(row(q, u1)));
  EXPECT_FALSE(drag(QEvent::DragMove, centre(row(q, u1))));
  QString after_200_ms;
  QString after_500_ms;
  // The timers below use this object as their context. It is declared after the strings they write
  // to and so destroyed before them, which cancels timers still pending if the test returns early.
  QObject marks;
  // The drag enters at 0 ms, the pair is read at 200 ms just before a move of 3 pixels, and read
  // again at 500 ms. Counted from the enter, activation falls at 400 ms and the second reading
  // sees Q U1. If the move started the time again, activation would fall at 600 ms and that
  // reading would still see P T1.
  QTimer::singleShot(200, Qt::PreciseTimer, &marks, [&] {
    after_200_ms = activePair();
    EXPECT_FALSE(drag(QEvent::DragMove, centre(row(q, u1)) + QPoint(3, 0)));
    QTimer::singleShot(300, Qt::PreciseTimer, &marks, [&] { after_500_ms = activePair(); });
  });
  // The 30 seconds are only an upper limit; the wait ends as soon as the second mark is taken.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !after_500_ms.isEmpty(); }, 30000));
  EXPECT_EQ(after_200_ms, "P T1");
  EXPECT_EQ(after_500_ms, "Q U1");
  EXPECT_EQ(activePair(), "Q U1");
  EXPECT_EQ(window_.view()->currentIndex(), row(q, u1)->index());

  QDropEvent drop(centre(row(q, u1)), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_EQ(rows(), QStringList({"P", "  T1", "Q*", "  U1*"}));
}

TEST_F(ProjectTreeTest, NodeExpansionForTheSessionFile) {
  ProjectPtr p = openProject("P");
  addTask(p, "T1");
  window_.tree().setProjectNodeExpanded(p, true);
  EXPECT_TRUE(window_.tree().getProjectNodeExpanded(p));
  window_.tree().setProjectNodeExpanded(p, false);
  EXPECT_FALSE(window_.tree().getProjectNodeExpanded(p));

  ProjectPtr closed = Project::createEmpty(ProjectType::get("si"));
  // A project that was never added to the list has no row: the answer is false, and the log names
  // the missing item. The capture must exist before the call.
  orim_test::LogCapture capture;
  EXPECT_FALSE(window_.tree().getProjectNodeExpanded(closed));
  EXPECT_TRUE(capture.contains("project_item")) << capture.text();
}

TEST_F(ProjectTreeTest, ProjectMenuActionsAreMadeOnceAndFollowTheProject) {
  ProjectPtr p = openProject("P");
  TaskBasePtr t1 = addTask(p, "T1");
  window_.list().setActiveTask(t1);
  ProjectTreeEntry* project_entry = entry(row(p));

  QSharedPointer<QMenu> menu = project_entry->createContextMenu(&window_);
  EXPECT_EQ(texts(menu.data()),
            QStringList({"&New Task", "&Rename Project...", "(off) &Save Project",
                         "Save Project &As...", "&Close Project", "Calculate &All Tasks",
                         "&Open Project Directory", "&Project Properties"}));
  QMenu* new_task = menu->actions()[0]->menu();
  ASSERT_NE(new_task, nullptr);
  EXPECT_EQ(texts(new_task), QStringList({"Plain task", "Test task"}));
  const QList<QAction*> first = menu->actions();
  const QList<QAction*> new_task_actions = new_task->actions();
  // The window keeps the action as a guarded pointer in a dynamic property, and the menu shows
  // that same object.
  EXPECT_EQ(window_.property("action_save_project").value<QActionQPtr>().data(), first[2]);
  // With the window as parent, the actions outlive any single menu, which is what allows the next
  // menu to use them again.
  EXPECT_EQ(first[2]->parent(), &window_);

  // Modified, and every task marked removed: the same actions with the two rules applied.
  p->markTaskRemoved(t1);
  p->setNonRevertablyModified(true);
  menu = project_entry->createContextMenu(&window_);
  // Comparing lists of actions compares pointers, so equality means the same objects and not just
  // equal texts. Entry 0 is left out because it stands for the submenu, whose own actions are
  // compared further down.
  EXPECT_EQ(menu->actions().mid(1), first.mid(1));
  EXPECT_EQ(texts(menu.data()).mid(2, 4),
            QStringList({"&Save Project", "Save Project &As...", "&Close Project",
                         "(off) Calculate &All Tasks"}));
  EXPECT_EQ(menu->actions()[0]->menu()->actions(), new_task_actions);

  // The actions call the window's commands; a new-task action carries its type.
  for (QAction* action : menu->actions().mid(1)) action->trigger();
  menu->actions()[0]->menu()->actions()[1]->trigger();
  EXPECT_EQ(window_.commands, QStringList({"rename project", "save project", "save project as",
                                           "close project", "calculate all", "open project dir",
                                           "project properties", "new task test_task"}));

  // A type without task types: the submenu is there and empty.
  ProjectPtr rack = openProject("R", "rack");
  menu = entry(row(rack))->createContextMenu(&window_);
  ASSERT_NE(menu->actions()[0]->menu(), nullptr);
  EXPECT_TRUE(menu->actions()[0]->menu()->actions().isEmpty());
}

TEST_F(ProjectTreeTest, TaskMenuAndToolTips) {
  ProjectPtr p = openProject("P");
  TaskBasePtr t1 = addTask(p, "T1");
  QSharedPointer<QMenu> menu = entry(row(p, t1))->createContextMenu(&window_);
  for (QAction* action : menu->actions()) action->trigger();
  EXPECT_EQ(window_.commands,
            QStringList({"open task dir", "rename task", "duplicate task", "delete task"}));
  // A second menu made while the first still exists shares its actions, so both lists hold the
  // same pointers.
  EXPECT_EQ(entry(row(p, t1))->createContextMenu(&window_)->actions(), menu->actions());

  EXPECT_EQ(entry(row(p))->getToolTip(), "P: " + QDir::toNativeSeparators(path("P.siproj")));
  EXPECT_EQ(entry(row(p, t1))->getToolTip(), "T1");
  // The entry reads the setting when asked, so the tool tip changes without the row being rebuilt.
  // The fixture removes this key before and after each test, so the value does not reach other
  // tests.
  AppSettings::setValue("common/interface_show_ids", true);
  EXPECT_EQ(entry(row(p, t1))->getToolTip(), "T1\nTask ID: " + formatInstanceId(t1->getId()));
  EXPECT_EQ(formatInstanceId(t1->getId()).size(), 16);

  // An entry outlives nothing: with its task gone the row is inert.
  QPointer<ProjectTreeEntry> task_entry = entry(row(p, t1));
  // Marking alone keeps the task in the project; saving drops it from there. The test's own t1
  // still holds the task, so it has to be reset before the entry can be expected to be gone.
  ASSERT_TRUE(p->markTaskRemoved(t1));
  ASSERT_EQ(p->save(false, false), QString());  // drops the task
  t1.reset();
  EXPECT_TRUE(task_entry.isNull());
}

}  // namespace
