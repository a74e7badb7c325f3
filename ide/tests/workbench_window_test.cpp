// The workbench in this process, driven as a user would: its window form,
// the solver self-test in the waiting state, Stop and a killed solver, a
// foreign solver, system suspends, quitting with the stored window state and
// the debug information file.

#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "ide/ide_application.h"
#include "ide/ide_window.h"
#include "ide/public/task_base.h"
#include "ide/solver_runner.h"
#include "ide/solver_test_job.h"
#include "ide/tests/empty_task.h"
#include "ide/tests/label_tool.h"
#include "ide/tests/workbench_test.h"
#include "ide/tool_list.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/theme_icons.h"
#include "testing/event_loop.h"
#include "testing/process_state.h"
#include "testing/widgets/answered_questions.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

#include <signal.h>
#include <unistd.h>

namespace {

// Starts the workbench with its default command line before the test body, so application_ and
// window_ are set there. The solver connects later, once events run: a test that needs it first
// waits for solverConnected().
class WorkbenchWindow : public ide_test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    // A failed ASSERT in the base SetUp() returns from that function alone. Without this check the
    // workbench would start although the folders or the environment variables of the test were not
    // in place.
    if (!HasFatalFailure())
      startWorkbench();
  }

  // The server is null while the solver system is down, for example right after a suspend or at
  // the start of a restart. The waits poll this in those phases, so the null test has to come
  // first.
  bool solverConnected() const {
    return application_->localServer() != nullptr && application_->localServer()->isConnected();
  }
  QString pane() const { return window_->form().output_dock_text_edit->toPlainText(); }

  // How the pane shows the first paragraph that holds the text.
  struct Look {
    // These defaults are also the answer for a text that is not in the pane. A test that expects a
    // plain look therefore has to know by another check that the text is there.
    bool found = false;
    bool bold = false;
    QString color;  // "" without a colour of its own
  };
  // Walks the paragraphs from the top and judges the first match by its first fragment, so a
  // change of style further along the paragraph does not show. The text searched for is written
  // with ordinary blanks.
  Look look(const QString& text) const {
    const QTextDocument* document = window_->form().output_dock_text_edit->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      // The pane keeps blanks as no-break spaces.
      const QString shown = block.text().replace(QChar(0xA0), QLatin1Char(' '));
      // An empty paragraph has no fragment to take a format from, and its begin() is already at
      // the end. Searching for an empty text would otherwise reach fragment() with such an
      // iterator.
      if (!shown.contains(text) || block.begin().atEnd())
        continue;
      const QTextCharFormat format = block.begin().fragment().charFormat();
      Look result;
      result.found = true;
      result.bold = format.fontWeight() >= QFont::Bold;
      // A format without a foreground still hands out a default brush, and that brush has a
      // colour. Asking for the property keeps "no colour set" ("") apart from an explicit black
      // ("#000000").
      if (format.hasProperty(QTextFormat::ForegroundBrush))
        result.color = format.foreground().color().name(QColor::HexRgb).toUpper();
      return result;
    }
    return Look();
  }
  // The enabled state of every action of the window.
  QMap<QString, bool> actionStates() const {
    QMap<QString, bool> states;
    // Actions without an object name would share the empty key and overwrite each other, so they
    // are left out. The map is meant for comparison: one taken before a job and one taken after it
    // are equal if each named action is back in its old state.
    for (QAction* action : window_->findChildren<QAction*>())
      if (!action->objectName().isEmpty())
        states.insert(action->objectName(), action->isEnabled());
    return states;
  }
};

TEST_F(WorkbenchWindow, Form) {
  // "[*]" is Qt's placeholder for the mark of a modified window. windowTitle() returns it as it
  // was set, while the title bar does not show it.
  EXPECT_EQ(window_->windowTitle(), "Calvorin[*]");
  const IdeWindow::Form& f = window_->form();
  // The "&" in a text marks the mnemonic and is part of what text() returns. The object names
  // matter beyond this test: actionStates() uses them as keys, and the waiting state test compares
  // the enabled File actions by them.
  const struct {
    QAction* action;
    const char* name;
    const char* text;
    const char* tool_tip;
  } actions[] = {
      {f.action_open_project, "action_open_project", "&Open Project...", "Open project (Ctrl+O)"},
      {f.action_new_project, "action_new_project", "&New Project...", "New project... (Ctrl+N)"},
      {f.action_save_project, "action_save_project", "&Save Current Project",
       "Save current project (Ctrl+S)"},
      {f.action_close_current_ptw, "action_close_current_ptw", "&Close Current Tool",
       "Close current project or tool (Ctrl+F4)"},
      {f.action_run_solver_test, "action_run_solver_test", "Run Solver Test", "Run solver test"},
      {f.action_stop_execution, "action_stop_execution", "Stop C&urrent Operation",
       "Stop Current Operation (Esc)"},
      {f.action_tool_export_results, "action_tool_export_results", "E&xport Results...",
       "Export Results"},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.action->objectName(), a.name);
    EXPECT_EQ(a.action->text(), a.text);
    EXPECT_EQ(a.action->toolTip(), a.tool_tip);
  }
  EXPECT_EQ(f.action_show_menu_bar->shortcut(), QKeySequence("Ctrl+M"));
  QStringList menus;
  // A hidden menu keeps its action in the menu bar, so the hidden ones have to be skipped to get
  // the titles the user sees.
  for (QAction* action : f.menu_bar->actions())
    if (action->isVisible())
      menus << action->text();
  // No plugin filled the Options menu: it is hidden, Preferences stays in File.
  EXPECT_EQ(menus, QStringList({"&File", "&View", "Ru&n", "&Tool", "He&lp"}));
  EXPECT_TRUE(f.menu_file->actions().contains(f.action_show_preferences));
  EXPECT_EQ(f.pt_dock->features(), QDockWidget::NoDockWidgetFeatures);
  // DockWidgetClosable is absent here, so the dock's title bar has no close button. Its visibility
  // is switched by an action of the window, as the quitting test does.
  EXPECT_EQ(f.output_dock->features(),
            QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  EXPECT_FALSE(f.stop_execution_button->isEnabled());
  EXPECT_EQ(f.stop_execution_button->toolTip(), "Stop current operation");
  EXPECT_TRUE(pane().contains("Calvorin started.")) << pane().toStdString();

  // The window starts 10 pixels inside the available area and takes nine tenths of it, rounded
  // down: 1920 x 1040 gives 1728 x 936, and a height of 799 gives 719. Height decides about
  // maximizing, with the limit between 799 and 800; the last row is 1000 wide and still not
  // maximized. That row also shows that the area's own origin counts: 100 + 10 and 50 + 10.
  const struct {
    QRect available;
    QRect expected;
    bool maximized;
  } placements[] = {
      {{0, 0, 1920, 1040}, {10, 10, 1728, 936}, false},
      {{0, 0, 1280, 799}, {10, 10, 1152, 719}, true},
      {{0, 0, 1280, 800}, {10, 10, 1152, 720}, false},
      {{100, 50, 1000, 900}, {110, 60, 900, 810}, false},
  };
  for (const auto& p : placements) {
    const IdeWindow::Placement placement = IdeWindow::defaultPlacement(p.available);
    EXPECT_EQ(placement.geometry, p.expected);
    EXPECT_EQ(placement.maximized, p.maximized);
  }
}

TEST_F(WorkbenchWindow, SelfTestForeignSolverAndSuspends) {
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();

  // Another process of this user dialling the server is refused; the
  // workbench's own solver keeps serving.
  QProcess foreign;
  // Keeps the foreign process out of the folder where this workbench writes the log_ide.txt that
  // log() reads.
  foreign.setWorkingDirectory(folder_.path() + "/tmp");
  // The foreign process gets the server name of this very workbench, so the name cannot tell it
  // from the runner's own solver. The log line expected below identifies it by its process id.
  foreign.start(QStringLiteral(ORIM_BINARY),
                {"--solver", "-g", "--from-ide=orim-" + application_->getInstanceId()});
  ASSERT_TRUE(foreign.waitForStarted(10000));
  const qint64 foreign_pid = foreign.processId();

  window_->form().action_run_solver_test->trigger();
  // The waiting state begins inside trigger(), so it can be checked without running the event
  // loop.
  EXPECT_TRUE(window_->isWaiting());
  EXPECT_TRUE(window_->form().stop_execution_button->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return pane().contains("Data test succeeded."); }, 60000))
      << pane().toStdString() << log().toStdString();
  EXPECT_TRUE(pane().contains("Received data: 0 (Data ID: 1)"));
  // The debug log keeps the lines of every thread, the socket workers' too.
  const QByteArray debug_log = application_->getDebugLog();
  EXPECT_TRUE(debug_log.contains("Local server accepted connection from client."));
  EXPECT_TRUE(debug_log.contains("LocalServerWorker::startListening()"));
  // The success message appears in the pane before the waiting state is over, so its end needs a
  // wait of its own.
  EXPECT_TRUE(waitUntil([&] { return !window_->isWaiting(); }));
  EXPECT_TRUE(
      log().contains(QStringLiteral("Refusing a connection from process %1").arg(foreign_pid)))
      << log().toStdString();
  foreign.kill();
  foreign.waitForFinished(5000);

  // Two suspends stop the solver once; the resume starts it again.
  application_->onPowerStateChanged(true);
  application_->onPowerStateChanged(true);
  EXPECT_EQ(log().count("System suspend detected."), 1);
  // Both checks hold as soon as the call returns, with no waiting. The server is gone, while the
  // runner and its QProcess object stay and can still be asked for their state.
  EXPECT_EQ(application_->localServer(), nullptr);
  EXPECT_EQ(application_->solverRunner()->process()->state(), QProcess::NotRunning);
  // No job ran: nothing to tell the user.
  EXPECT_FALSE(pane().contains("System suspending")) << pane().toStdString();
  application_->onPowerStateChanged(false);
  EXPECT_EQ(log().count("System resume detected."), 1);
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();
  // A resume without a suspend does nothing.
  LocalServerController* server = application_->localServer();
  application_->onPowerStateChanged(false);
  EXPECT_EQ(log().count("System resume detected."), 1);
  // An unchanged pointer shows that the resume left the running server in place instead of
  // building a new one.
  EXPECT_EQ(application_->localServer(), server);
}

}  // namespace

namespace {

// A tool that offers and counts its Export Results action.
class GroupTool : public ide_test::LabelTool {
 public:
  using LabelTool::LabelTool;
  // With this single action supported, a test can check both sides: the window enables Export
  // Results and leaves the other tool actions disabled.
  bool supportsAction(ToolActionType action) const override { return action == ExportResults; }
  void handleActionExportResults() override { ++exports; }

  // Static, because the window creates the tool from its registration and the test has no object
  // of its own to ask. Nothing resets the count, so the expected value of 1 relies on a single
  // trigger in the whole test process.
  static int exports;
};
int GroupTool::exports = 0;

// Handed to registerTaskType() by address, so it has to stay a plain function without arguments.
// The id given to the task is the same one it is registered under.
TaskBasePtr makeTestTask() {
  return TaskBasePtr(new ide_test::EmptyTask("test_task"));
}

// The number selects the page of the sidebar, not its position: group 0 is Analysis and group 3
// De-Embedding, yet with further groups present Analysis is not the first tab.
void registerGroupTool(const char* id, const char* title, int group) {
  ide_test::registerLabelTool<GroupTool>(id, title, group);
}

// The texts come with their mnemonic marks, so expected values have to be written like
// "A&nalysis".
QStringList tabTexts(QTabBar* bar) {
  QStringList texts;
  for (int i = 0; i < bar->count(); ++i) texts << bar->tabText(i);
  return texts;
}

}  // namespace

// Goes from two tool groups to all of them. The registrations are not undone at the end, which is
// why a tool id should not be used again in another test; the quitting test registers
// "quit_alpha".
TEST_F(WorkbenchWindow, SidebarRunMenuAndToolActionsFollowTheTools) {
  const IdeWindow::Form& f = window_->form();
  registerGroupTool("test_delta", "Delta", 3);
  registerGroupTool("test_alpha", "Alpha", 0);
  registerGroupTool("test_beta", "Beta", 0);
  // The workbench was started in SetUp(), before these tools were registered, so the window has to
  // be told to read the list again.
  window_->reloadToolList();
  // Groups without a tool get no tab, and the order does not follow the registration: Delta was
  // registered first and its group comes last.
  EXPECT_EQ(tabTexts(window_->sidebarTabBar()), QStringList({"A&nalysis", "&De-Embedding"}));
  QStringList run_menu;
  for (QAction* action : f.menu_run->actions()) run_menu << action->text();
  // Group headings are actions of the menu too. Index 0 is the heading "Analysis", so the trigger
  // at index 1 below starts Alpha.
  EXPECT_EQ(run_menu, QStringList({"Analysis", "Alpha", "Beta", "De-embedding", "Delta"}));
  EXPECT_TRUE(f.analysis_scroll_area->findChild<QPushButton*>("tool_button_test_alpha"));
  EXPECT_TRUE(f.deembedding_scroll_area->findChild<QPushButton*>("tool_button_test_delta"));

  // The Run menu opens a tab of the tool on its group's page.
  f.menu_run->actions()[1]->trigger();
  ASSERT_EQ(f.tools_tab_widget->count(), 1);
  EXPECT_EQ(f.tools_tab_widget->tabText(0), "Alpha");
  // This is a fixed number of the page and not an index into the tab bar, which has just two tabs
  // at this point, 0 and 1. In the same numbering 1 is Projects, as used further down.
  EXPECT_EQ(window_->currentSidebarTab(), 2);
  const ToolBasePtr alpha = window_->toolList()->getActiveTool().toStrongRef();
  // The tool list hands out a weak reference. Holding a strong one to the end keeps the tool alive
  // past the closing of its tab, so the null active tool expected there means that the list let go
  // of it, not merely that the object was destroyed.
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->getId(), "test_alpha");

  // Only the tool's one action is on offer, and it reaches the tool.
  EXPECT_TRUE(f.menu_tool->isEnabled());
  const QList<QAction*> tool_actions = {
      f.action_tool_import_settings, f.action_tool_export_settings, f.action_tool_restore_defaults,
      f.action_tool_configure,       f.action_tool_import_results,  f.action_tool_export_results};
  // Each action's state has to equal the answer to "is it Export Results?", so one line checks the
  // enabled one and the five disabled ones.
  for (QAction* action : tool_actions)
    EXPECT_EQ(action->isEnabled(), action == f.action_tool_export_results)
        << action->objectName().toStdString();
  f.action_tool_export_results->trigger();
  EXPECT_EQ(GroupTool::exports, 1);

  // All four groups and a task type: the sidebar's fixed order.
  registerGroupTool("test_gamma", "Gamma", 1);
  registerGroupTool("test_vna", "VNA", 2);
  TaskBase::registerTaskType("test_task", &makeTestTask);
  // Alpha's tab is open during this second reload. The checks below find the same tool object
  // active again, so a reload must not recreate open tools.
  window_->reloadToolList();
  EXPECT_EQ(
      tabTexts(window_->sidebarTabBar()),
      QStringList({"Pro&jects", "&VNA Control", "A&nalysis", "&De-Embedding", "A&pplications"}));

  // Tool, Projects, tool: the tool that was active comes back.
  window_->setCurrentProjectToolTab(2);
  EXPECT_EQ(window_->toolList()->getActiveTool().toStrongRef(), alpha);
  window_->setCurrentProjectToolTab(1);
  // The Projects page has no active tool even though Alpha's tab still exists. The Tool menu goes
  // by the active tool and is disabled with it.
  EXPECT_FALSE(window_->toolList()->getActiveTool());
  EXPECT_FALSE(f.menu_tool->isEnabled());
  EXPECT_EQ(f.plugin_area_stacked->currentWidget(), f.plugin_area_task);
  window_->setCurrentProjectToolTab(2);
  EXPECT_EQ(window_->toolList()->getActiveTool().toStrongRef(), alpha);
  EXPECT_EQ(f.plugin_area_stacked->currentWidget(), f.plugin_area_tools);

  // Closing the current tool leaves none.
  f.action_close_current_ptw->trigger();
  EXPECT_EQ(f.tools_tab_widget->count(), 0);
  EXPECT_FALSE(window_->toolList()->getActiveTool());
  EXPECT_EQ(window_->toolList()->getRunningToolCount(), 0);
}

TEST_F(WorkbenchWindow, WaitingStateLeavesOnlyQuitAndStopAndRestoresTheRest) {
  const IdeWindow::Form& f = window_->form();
  // One action is set disabled and another enabled before the waiting state. Restoring must bring
  // back both values; enabling everything at the end would fail on Save Project.
  f.action_save_project->setEnabled(false);
  f.action_show_preferences->setEnabled(true);
  f.output_dock_text_edit->appendPlainText("before");
  QDialog dialog(window_);
  // An application-modal dialog blocks input to the other windows, and with it the Stop button.
  // The waiting state is therefore expected to hide it and to show it again afterwards at its old
  // position.
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.move(200, 150);
  dialog.show();

  // The slot that clears the output pane stands in for a job's stop handler: its effect is visible
  // at once. The text "before" has to be in the pane first, or an empty pane would prove nothing.
  window_->beginWaitingState(window_, SLOT(onOutputDockClearAllTriggered()));
  EXPECT_TRUE(window_->isWaiting());
  EXPECT_TRUE(dialog.isHidden());
  EXPECT_TRUE(f.menu_file->menuAction()->isEnabled());
  EXPECT_FALSE(f.menu_view->menuAction()->isEnabled());
  EXPECT_TRUE(f.action_quit->isEnabled());
  EXPECT_TRUE(f.action_stop_execution->isEnabled());
  EXPECT_FALSE(f.action_show_preferences->isEnabled());
  EXPECT_FALSE(f.pt_dock_stacked_widget->isEnabled());
  EXPECT_TRUE(f.output_dock_text_edit->isEnabled());
  // The stop button reaches the receiver.
  f.stop_execution_button->click();
  EXPECT_TRUE(pane().isEmpty());

  window_->endWaitingState();
  EXPECT_FALSE(window_->isWaiting());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.pos(), QPoint(200, 150));
  EXPECT_FALSE(f.action_save_project->isEnabled());
  EXPECT_TRUE(f.action_show_preferences->isEnabled());
  EXPECT_TRUE(f.menu_view->menuAction()->isEnabled());
  EXPECT_TRUE(f.pt_dock_stacked_widget->isEnabled());
  EXPECT_FALSE(f.stop_execution_button->isEnabled());
  EXPECT_FALSE(f.execution_progressbar->isTextVisible());
  f.output_dock_text_edit->appendPlainText("after");
  // The button is disabled again, and click() on a disabled button does nothing, so "after" has to
  // survive.
  f.stop_execution_button->click();
  EXPECT_FALSE(pane().isEmpty());
}

TEST_F(WorkbenchWindow, SolverTestRunsInTheWaitingStateWithOutputAndProgress) {
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();
  const IdeWindow::Form& f = window_->form();
  // Taken after the solver has connected and before the job starts, so that the comparison at the
  // end covers just what the waiting state changes.
  const QMap<QString, bool> before = actionStates();

  // What the progress bar showed at one signal. A maximum of 0 is how a QProgressBar is put into
  // its busy display, and the text is kept as "" while the bar hides it.
  struct Bar {
    bool busy;
    int value;
    QString text;
  };
  QList<Bar> bars;
  QProgressBar* bar = f.execution_progressbar;
  // After the window's own connection, so each entry is what the bar shows.
  const QMetaObject::Connection watch = QObject::connect(
      &ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet, [&] {
        // Runs on each progress signal and copies the bar's state at that moment. Polling the bar
        // from the test could miss a step that lasts only briefly.
        bars.append(
            {bar->maximum() == 0, bar->value(), bar->isTextVisible() ? bar->format() : QString()});
      });

  f.action_run_solver_test->trigger();
  ASSERT_TRUE(window_->isWaiting());
  QStringList file_enabled;
  for (QAction* action : f.menu_file->actions())
    if (action->isEnabled())
      file_enabled << action->objectName();
  // Save Project, Open Project and the rest of the File menu have to be disabled, so the exact
  // list is compared. An action newly left enabled during a job fails here.
  EXPECT_EQ(file_enabled, QStringList({"action_stop_execution", "action_quit"}));
  EXPECT_TRUE(f.menu_file->menuAction()->isEnabled());
  for (QAction* action : f.menu_bar->actions()) {
    if (action->isVisible() && action != f.menu_file->menuAction()) {
      EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
  }
  // An ASSERT, because the next line uses the cursor pointer.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

  ASSERT_TRUE(waitUntil([&] { return !window_->isWaiting(); }, 60000))
      << pane().toStdString() << log().toStdString();
  // The connection has no receiver object that would end it, and its lambda refers to local
  // variables of this test, so it has to be cut before they go away.
  QObject::disconnect(watch);
  EXPECT_TRUE(pane().contains("Data test succeeded.")) << pane().toStdString();
  EXPECT_TRUE(look("5000111000").found) << pane().toStdString();
  EXPECT_FALSE(pane().contains("QVariant")) << pane().toStdString();
  const Look received = look("Received data: 0 (Data ID: 1)");
  EXPECT_TRUE(received.found);
  EXPECT_TRUE(received.bold);
  EXPECT_EQ(received.color, "#0000FF");
  const Look succeeded = look("Data test succeeded.");
  EXPECT_FALSE(succeeded.bold);
  EXPECT_EQ(succeeded.color, "");

  // Busy first, then the five steps with their texts.
  int busy_at = -1;
  QList<int> values;
  QStringList texts;
  for (int i = 0; i < bars.size(); ++i) {
    // Busy counts only if no step was seen before it, which makes busy_at a check of the order as
    // well. Entries that are neither busy nor above 0, such as a reset of the bar, are passed
    // over.
    if (bars[i].busy && busy_at < 0 && values.isEmpty())
      busy_at = i;
    if (!bars[i].busy && bars[i].value > 0) {
      values << bars[i].value;
      texts << bars[i].text;
    }
  }
  EXPECT_GE(busy_at, 0);
  // Five steps on a scale of 1000 give 1000 / 5 = 200 for each. Comparing the whole list also
  // catches a step that is missing, repeated or out of order.
  EXPECT_EQ(values, QList<int>({200, 400, 600, 800, 1000}));
  EXPECT_EQ(texts, QStringList({"1 of 5", "2 of 5", "3 of 5", "4 of 5", "5 of 5"}));

  EXPECT_EQ(actionStates(), before);
  EXPECT_FALSE(bar->isTextVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WorkbenchWindow, AKilledSolverIsReportedInRed) {
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();
  // Read before the kill, since process() later describes the restarted solver. The old id is
  // needed both for the signal and for telling the two solvers apart.
  const qint64 pid = application_->solverRunner()->process()->processId();
  window_->form().action_run_solver_test->trigger();
  ASSERT_TRUE(window_->isWaiting());
  // Lets the event loop run so that the job is under way when the solver dies.
  spinFor(300);
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  // The number 9 is SIGKILL, the signal sent above. The wait covers the message and the end of the
  // waiting state together, as the checks below need both.
  ASSERT_TRUE(waitUntil(
      [&] {
        return pane().contains("Solver process exited with error level 9.") &&
               !window_->isWaiting();
      },
      30000))
      << pane().toStdString();
  for (const char* text : {"Solver process terminated: Process crashed.",
                           "Solver process exited with error level 9."}) {
    SCOPED_TRACE(text);
    const Look line = look(text);
    EXPECT_TRUE(line.found) << pane().toStdString();
    EXPECT_TRUE(line.bold);
    EXPECT_EQ(line.color, "#C00000");
  }
  EXPECT_FALSE(window_->form().stop_execution_button->isEnabled());
  // A connected solver alone would not be enough here; the different process id shows that it is a
  // new one.
  ASSERT_TRUE(waitUntil(
      [&] {
        return solverConnected() && application_->solverRunner()->process()->processId() != pid;
      },
      60000));
}

TEST_F(WorkbenchWindow, QuittingStoresTheWindowAndANewWindowRestoresIt) {
  registerGroupTool("quit_alpha", "Alpha", 0);
  window_->reloadToolList();
  const IdeWindow::Form& f = window_->form();
  // The screen is lower than 800 pixels, where the default placement is maximized. The window has
  // to be in its normal state for the geometry set below to be the one that is stored.
  window_->setWindowState(Qt::WindowNoState);
  // Inside the offscreen screen (800 x 600), so the restored placement needs no fitting.
  window_->setGeometry(60, 50, 600, 420);
  spinFor(50);
  window_->move(90, 70);
  f.action_show_output_dock_window->setChecked(false);
  window_->setCurrentProjectToolTab(2);
  const QPoint position = window_->pos();
  EXPECT_TRUE(f.output_dock->isHidden());

  // Closing runs the quit sequence, which ends the event loop.
  bool closed = false;
  // The timer fires once exec() is running. Closing before that would ask to end an event loop
  // that has not started.
  QTimer::singleShot(0, window_, [&] { closed = window_->close(); });
  // A quit sequence that never ends would hang the test; this ends the loop with 7, and the
  // comparison with 0 then fails.
  QTimer::singleShot(30000, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(closed);
  window_ = nullptr;  // the quit clean-up deleted it

  // An invalid QVariant means that the key must exist but its value is not compared; the geometry
  // and the window state are binary data. The other values are compared as strings, so false and 2
  // match whether the settings return them typed or as text.
  const struct {
    const char* key;
    QVariant value;
  } keys[] = {
      {"ide/active_project_path", QString()},      {"ide/open_projects", QStringList()},
      {"ide/recent_project_names", QStringList()}, {"ide/recent_project_files", QStringList()},
      {"ide/ide_window/geometry", QVariant()},     {"ide/ide_window/window_state", QVariant()},
      {"ide/show_output_dock_window", false},      {"ide/show_projects_tools_dock_window", true},
      {"ide/ide_window/pt_active_tab", 2},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    ASSERT_TRUE(AppSettings::valueExists(k.key));
    if (k.value.isValid()) {
      EXPECT_EQ(AppSettings::getValue(k.key).toString(), k.value.toString());
    }
  }
  // The string comparison above cannot vouch for a list: QVariant turns a list of two or more
  // entries into an empty string too. Hence the check of the list itself.
  EXPECT_TRUE(AppSettings::getValue("ide/open_projects").toStringList().isEmpty());
  EXPECT_FALSE(AppSettings::getValue("ide/ide_window/geometry").toByteArray().isEmpty());
  EXPECT_FALSE(AppSettings::getValue("ide/ide_window/window_state").toByteArray().isEmpty());

  // A second window in the same process, built after the first is gone. It can know the position,
  // the hidden dock and the active page only through the stored settings.
  IdeWindow next;
  next.show();
  next.reloadToolList();
  EXPECT_EQ(next.pos(), position);
  EXPECT_FALSE(next.form().action_show_output_dock_window->isChecked());
  EXPECT_TRUE(next.form().output_dock->isHidden());
  EXPECT_FALSE(next.form().pt_dock->isHidden());
  EXPECT_EQ(next.currentSidebarTab(), 2);
}

TEST_F(WorkbenchWindow, SaveDebugInformationWritesTheLog) {
  orim_test::AnsweredQuestions answers;
  // The fixture makes no "out" folder and neither does this test, so the path leads into a folder
  // that does not exist yet.
  const QString file = QDir(folder_.path()).filePath("out/debug.txt");
  // The answer has to be registered before the trigger, which asks for the file name and has
  // written the file by the time it returns.
  answers.answer(orim_test::Answer::saveFile(file));
  window_->form().action_save_debug_info->trigger();
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_TRUE(bytes.contains("IDE starting...")) << bytes.toStdString();
  // The log goes on growing after the file was written, so the file has to be a beginning of the
  // log and cannot be compared for equality.
  EXPECT_TRUE(application_->getDebugLog().startsWith(bytes));
  EXPECT_TRUE(pane().contains(
      QString("Saved debug information to \"%1\".").arg(QDir::toNativeSeparators(file))))
      << pane().toStdString();
  EXPECT_TRUE(look("Saved debug information").bold);
}

TEST_F(WorkbenchWindow, ASuspendDuringAJobEndsItAndARestartNeedsNoRunningSolver) {
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();
  window_->form().action_run_solver_test->trigger();
  ASSERT_TRUE(window_->isWaiting());
  application_->onPowerStateChanged(true);
  EXPECT_TRUE(pane().contains("System suspending, stopping all calculations."))
      << pane().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !window_->isWaiting(); }, 30000));
  // The job has to end without its result: a suspend counts as an abort and not as a wait for the
  // solver to finish.
  EXPECT_FALSE(pane().contains("Data test succeeded."));
  application_->onPowerStateChanged(false);
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();

  // A restart while no solver runs brings up a server and a solver all the same.
  const qint64 stopped = application_->solverRunner()->process()->processId();
  // The process id was read before this call, because a QProcess reports 0 once its process has
  // ended.
  application_->solverRunner()->stop();
  ASSERT_EQ(application_->solverRunner()->process()->state(), QProcess::NotRunning);
  application_->restartSolverSystem();
  // restartSolverSystem() returns with the old server already gone and the new one still to come
  // from the event loop. Code that calls it must not use localServer() right afterwards.
  EXPECT_EQ(application_->localServer(), nullptr);
  ASSERT_TRUE(waitUntil(
      [&] {
        return solverConnected() && application_->solverRunner()->process()->processId() != stopped;
      },
      60000))
      << log().toStdString();
}

TEST_F(WorkbenchWindow, SearchPathsAndTheIconTheme) {
  for (const char* prefix : {"doc", "app_icons", "app_images", "app_data", "script_examples",
                             "example_data", "ide_data", "ide_icons"})
    EXPECT_FALSE(QDir::searchPaths(QString::fromLatin1(prefix)).isEmpty()) << prefix;
  // The documentation has two folders (the branding's and the distribution's).
  EXPECT_GE(QDir::searchPaths("doc").size(), 2);

  // The icon theme is laid out as <size>/<name>.png in the sizes 16 to 64; a name the theme
  // lacks gives an empty icon.
  for (const char* size : {"16", "22", "32", "48", "64"})
    EXPECT_TRUE(QFile::exists(QStringLiteral("ide_icons:%1/application-exit.png").arg(size)))
        << size;
  // "charm" (Time to S-Parameters, taken from the theme's capitalised "Charm") is a tool icon:
  // without it the tool list shows a blank.
  for (const char* size : {"16", "22", "32", "48"})
    EXPECT_TRUE(QFile::exists(QStringLiteral("ide_icons:%1/charm.png").arg(size))) << size;
  // "draw-triangle3" (the Delta-L+ tools) is our own drawing, not the theme's grey triangle.
  EXPECT_TRUE(QFile::exists("ide_icons:scalable-custom/draw-triangle3.svg"));
  // With no PNG of this size, the icon drawn below has to come from the SVG.
  EXPECT_FALSE(QFile::exists("ide_icons:22/draw-triangle3.png"));
  const QIcon delta_l = createMultiIcon("ide_icons:", "draw-triangle3");
  ASSERT_FALSE(delta_l.isNull());
  const QImage drawn = delta_l.pixmap(22, 22).toImage();
  // The pixel lies in the middle column near the upper edge of the 22 x 22 picture. rgb() leaves
  // out the alpha value, so the comparison is about the colour alone.
  EXPECT_EQ(drawn.pixelColor(11, 2).rgb(), QColor("#1e6b40").rgb()) << "the board's green";
  const IdeWindow::Form& f = window_->form();
  EXPECT_FALSE(f.action_open_project->icon().isNull());
  EXPECT_FALSE(f.stop_execution_button->icon().isNull());
  EXPECT_TRUE(f.pt_dock_tabbar_application_button->icon().isNull());

  // The application icon comes from the same theme, in each size the theme has.
  for (const char* size : {"16", "22", "32", "48", "64", "128", "256"})
    EXPECT_TRUE(QFile::exists(QStringLiteral("app_icons:/%1/app_icon.png").arg(size))) << size;
  EXPECT_FALSE(QFile::exists(QStringLiteral("app_icons:/24/app_icon.png")));
  // The sizes checked above are 16, 22, 32, 48, 64, 128 and 256, which makes seven. Adding or
  // removing a size of the application icon means changing this number too.
  EXPECT_EQ(window_->windowIcon().availableSizes().size(), 7);
}

TEST_F(WorkbenchWindow, StoredPlacementShiftsForASecondInstance) {
  // saveGeometry() records the maximized state as well, so the window is made a normal one before
  // its placement is stored.
  window_->setWindowState(Qt::WindowNoState);
  window_->setGeometry(100, 80, 500, 350);
  AppSettings::setValue("ide/ide_window/geometry", window_->saveGeometry());
  const QPoint stored = window_->pos();
  // Moves the window away from the stored place, or the first restore could do nothing and still
  // pass.
  window_->move(0, 0);
  window_->restorePlacement(true);
  EXPECT_EQ(window_->pos(), stored);
  // With false the stored position is moved by 30 pixels each way, so (100, 80) becomes (130,
  // 110). A window of 500 x 350 still fits the 800 x 600 screen there, so fitting does not disturb
  // the sum.
  window_->restorePlacement(false);
  EXPECT_EQ(window_->pos(), stored + QPoint(30, 30));
}

TEST_F(WorkbenchWindow, StoredPlacementFitsTheAvailableArea) {
  // A placement stored at twice the scale of a 1600 x 1000 screen, and others past an edge.
  const QRect screen(0, 0, 1600, 1000);
  // Left 4, top 24, right 4, bottom 4. The geometry excludes this frame, so the frame has to fit
  // on the screen around it: 1600 - 8 = 1592 is the greatest width and 1000 - 28 = 972 the
  // greatest height. A window past the right and bottom keeps its size and moves to 1600 - 4 - 700
  // = 896 and 1000 - 4 - 500 = 496; one past the left and top moves to (4, 24).
  const QMargins frame(4, 24, 4, 4);
  const struct {
    const char* name;
    QRect stored, fitted;
  } cases[] = {
      {"scaled up", QRect(20, 10, 1964, 1304), QRect(4, 24, 1592, 972)},
      {"fits", QRect(100, 80, 700, 500), QRect(100, 80, 700, 500)},
      {"past the right and bottom", QRect(1200, 800, 700, 500), QRect(896, 496, 700, 500)},
      {"above and left", QRect(-300, -50, 700, 500), QRect(4, 24, 700, 500)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IdeWindow::fittedGeometry(c.stored, screen, frame), c.fitted) << c.name;

  // The window itself: a stored geometry larger than the screen comes back inside it.
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  window_->setWindowState(Qt::WindowNoState);
  // Twice the available size and shifted from the corner, so both the size and the position have
  // to be corrected on restoring.
  window_->setGeometry(QRect(available.topLeft() + QPoint(20, 30), available.size() * 2));
  AppSettings::setValue("ide/ide_window/geometry", window_->saveGeometry());
  window_->restorePlacement(true);
  EXPECT_TRUE(available.contains(window_->geometry()))
      << window_->geometry().width() << " x " << window_->geometry().height();
}

TEST_F(WorkbenchWindow, StopAbortsTheRunningJobAndANewSolverServes) {
  ASSERT_TRUE(waitUntil([&] { return solverConnected(); }, 60000)) << log().toStdString();
  const qint64 first_solver = application_->solverRunner()->process()->processId();
  window_->form().action_run_solver_test->trigger();
  ASSERT_TRUE(window_->isWaiting());
  // The job object is needed to connect to its signal, and the connection has to be made before
  // Stop so that the first jobFinished is seen.
  ASSERT_NE(window_->solverTestJob(), nullptr);
  // Collects each emission, so the comparison with a list of one false checks the result and also
  // that the job reports its end exactly once.
  QList<bool> finished;
  QObject::connect(window_->solverTestJob(), &SolverJob::jobFinished,
                   [&finished](bool all_ok) { finished << all_ok; });
  spinFor(500);
  window_->form().stop_execution_button->click();
  EXPECT_TRUE(pane().contains("Calculation aborted.")) << pane().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !window_->isWaiting(); }, 30000));
  // Time for a second jobFinished to arrive, if there were one, before the emissions are compared.
  spinFor(200);
  EXPECT_EQ(finished, QList<bool>({false}));
  EXPECT_TRUE(window_->solverTestJob()->stoppedByUser());
  EXPECT_FALSE(window_->form().stop_execution_button->isEnabled());
  ASSERT_TRUE(waitUntil(
      [&] {
        return solverConnected() &&
               application_->solverRunner()->process()->processId() != first_solver;
      },
      60000))
      << log().toStdString();
  // Has to stand before the next self-test: the pane keeps its text, and the wait below looks for
  // this same message.
  EXPECT_FALSE(pane().contains("Data test succeeded."));

  // The next self-test runs on the new solver.
  window_->form().action_run_solver_test->trigger();
  ASSERT_TRUE(waitUntil([&] { return pane().contains("Data test succeeded."); }, 60000))
      << pane().toStdString();
}

TEST_F(WorkbenchWindow, TypeChecksAnswerForTheInterfaces) {
  QObject* application = application_.get();
  // qobject_cast to an interface works from the type information of the class and gives null if
  // the class does not declare the interface. Starting from a QObject pointer makes the cast go
  // that way, and the static_cast supplies the address it must arrive at.
  EXPECT_EQ(qobject_cast<IdeApplicationInterface*>(application),
            static_cast<IdeApplicationInterface*>(application_.get()));
  QObject* window = window_;
  EXPECT_EQ(qobject_cast<IdeWindowInterface*>(window), static_cast<IdeWindowInterface*>(window_));
}

namespace {

// A job whose script never ends by itself.
class EndlessJob : public SolverJob {
 public:
  // False if there is no session or the script could not be sent. The && keeps a null comm from
  // being used.
  bool start() {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    return comm && comm->sendScript(QStringLiteral("var i = 0;\nwhile (true) { ++i; }\n"));
  }

 protected:
  // Messages from the solver are ignored, so the job depends on being stopped from outside.
  void onMessageReceived(LocalMessagePtr) override {}
};

// The live processes whose command line names the server: this workbench's
// solvers and every fork of one of them.
QList<qint64> processesNaming(const QString& server) {
  QList<qint64> found;
  // Compared below with whole arguments and not as a part of the command line, so a server whose
  // name merely begins alike does not match.
  const QByteArray argument = ("--from-ide=" + server).toUtf8();
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool is_pid = false;
    const qint64 pid = entry.toLongLong(&is_pid);
    if (!is_pid)
      continue;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process can end between the listing of /proc and the opening of its files. Such a one no
    // longer counts as alive and is skipped.
    if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
      continue;
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    const QByteArray status = stat.readAll();
    // The stat line reads "pid (name) state ...", and the name may itself hold blanks and
    // parentheses, so the last ')' is the one that closes it. In "42 (a) b) S 1" it is at index 8,
    // and the state S is at 8 + 2 = 10.
    const int name_end = status.lastIndexOf(')');
    // State Z is a process that has ended and waits for its parent to collect it; it does not
    // count as left over. If the process vanished and nothing could be read, name_end is -1 and
    // the entry is dropped.
    if (arguments.contains(argument) && name_end > 0 && status.mid(name_end + 2, 1) != "Z")
      found << pid;
  }
  return found;
}

TEST_F(WorkbenchWindow, NoSolverOutlivesAStopAtAnyMomentOrTheWorkbench) {
  // Copied now, because the last check needs the name after the application has been destroyed.
  const QString server = "orim-" + application_->getInstanceId();
  // The pointer is taken once and used across the restarts, so it relies on the runner keeping the
  // same QProcess object. It must not be used after application_.reset() below.
  QProcess* const process = application_->solverRunner()->process();
  const auto connected = [&] { return solverConnected(); };
  // After a Stop the runner's process is not running until the new start: the first poll
  // that sees it run comes long before the new solver can have connected.
  const auto starting = [&] { return process->state() != QProcess::NotRunning; };
  // Stops by the means available at that moment: the button where it is enabled, otherwise a
  // direct restart, since click() on a disabled button would do nothing.
  const auto stop = [&] {
    if (window_->form().stop_execution_button->isEnabled())
      window_->form().stop_execution_button->click();
    else
      application_->restartSolverSystem();
  };
  // One job object serves all rounds: three of the four moments start it, which makes nine starts
  // in three rounds. A stopped job therefore has to be able to start again.
  EndlessJob job;
  const struct {
    const char* name;
    std::function<void()> run;
  } moments[] = {
      {"while the solver starts",
       [&] {
         application_->restartSolverSystem();
         // Returns as soon as the runner's process is no longer in the state NotRunning, so the
         // stop hits a solver that is still on its way to the server.
         ASSERT_TRUE(waitUntil(starting, 60000));
         stop();
       }},
      {"right after the job was sent",
       [&] {
         ASSERT_TRUE(waitUntil(connected, 60000)) << log().toStdString();
         ASSERT_TRUE(job.start());
         // No events are processed between sending and stopping, so the stop comes at the earliest
         // moment after start().
         stop();
       }},
      {"during the run",
       [&] {
         ASSERT_TRUE(waitUntil(connected, 60000)) << log().toStdString();
         ASSERT_TRUE(job.start());
         spinFor(300);
         stop();
       }},
      {"during the restart of a Stop",
       [&] {
         ASSERT_TRUE(waitUntil(connected, 60000)) << log().toStdString();
         ASSERT_TRUE(job.start());
         stop();
         ASSERT_TRUE(waitUntil(starting, 60000));
         // The first stop has already begun a restart; this one catches the new solver while it
         // starts.
         stop();
       }},
  };
  for (int round = 0; round < 3; ++round) {
    for (const auto& moment : moments) {
      SCOPED_TRACE(testing::Message() << moment.name << ", round " << round);
      moment.run();
      // An ASSERT inside a moment leaves only that lambda. Without this check the loop would go on
      // with a workbench in an unknown state.
      if (HasFatalFailure())
        return;
      // Settled: one solver serves, the one the runner started, and nothing else is left.
      ASSERT_TRUE(waitUntil(connected, 60000)) << log().toStdString();
      // The list must hold the runner's process and nothing else, so a leftover fork fails it as
      // much as a missing solver. It is polled because a stopped process may take a moment to
      // disappear, and the runner's id is read anew each time.
      EXPECT_TRUE(waitUntil(
          [&] { return processesNaming(server) == QList<qint64>({process->processId()}); }, 10000))
          << processesNaming(server).size() << " processes";
    }
  }
  // Destroys the workbench while a solver is connected. TearDown() resets the pointer again, which
  // does nothing on a null one.
  application_.reset();
  EXPECT_TRUE(waitUntil([&] { return processesNaming(server).isEmpty(); }, 10000))
      << processesNaming(server).size() << " processes left after the workbench";
}

}  // namespace

// A solver program that never becomes a connected solver: the output pane names it and what it
// did within seconds, and one that ends before it connected is not started again and again.
class WorkbenchWithSolverProgram : public ide_test::WorkbenchTest {
 protected:
  // Writes the script as an executable file in the test's folder and starts the workbench with it
  // as solver program. The script gets the solver's command line, so one that is to hand over to a
  // real solver has to pass "$@" on.
  void startWith(const QString& script) {
    program_ = QDir(folder_.path()).filePath("solver.sh");
    QFile file(program_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    // startWorkbench() first sets the built orim as the program; the function passed here runs
    // after that and before the event loop, so the script's path is the one the runner reads.
    startWorkbench({QStringLiteral("orim")},
                   [&] { AppSettings::setValue("ide/solver_runner/solver_program", program_); });
  }
  QString pane() const {
    return window_->form().output_dock_text_edit->toPlainText().replace(QChar(0xA0), ' ');
  }
  QString program_;
};

TEST_F(WorkbenchWithSolverProgram, OneThatExitsAtOnceIsNamedAndGivenUpOn) {
  startWith("exit 0");
  const QString gave_up = QStringLiteral(
                              "Solver process terminated: The client process stopped 3 times in "
                              "a row shortly after its start, giving up. The solver program \"%1\"")
                              .arg(program_);
  ASSERT_TRUE(waitUntil([&] { return pane().contains(gave_up); }, 20000)) << pane().toStdString();
  EXPECT_TRUE(pane().contains(QStringLiteral("Solver process terminated: The solver program "
                                             "\"%1\" (process ")
                                  .arg(program_)));
  // The program runs three times, yet this wording is expected once. The last end is told by the
  // message about giving up.
  EXPECT_EQ(pane().count("exited with status 0 before connecting to the workbench. It is started "
                         "again."),
            1)
      << pane().toStdString();
  // Leaves time for a fourth start, which would then show in the log count below.
  spinFor(1500);
  EXPECT_EQ(log().count("Starting process: "), 3);
  EXPECT_EQ(application_->solverRunner()->process()->state(), QProcess::NotRunning);
}

TEST_F(WorkbenchWithSolverProgram, OneThatNeverConnectsIsNamedAndLeftRunning) {
  // With exec the shell becomes the sleep, so the runner's process id is that of the sleep itself
  // and no child process is involved.
  startWith("exec sleep 600");
  // The message is due after 10 s, so the limit has to be well above that.
  ASSERT_TRUE(waitUntil([&] { return pane().contains("has not connected"); }, 30000))
      << pane().toStdString();
  const qint64 pid = application_->solverRunner()->process()->processId();
  EXPECT_TRUE(pane().contains(QStringLiteral("The solver program \"%1\" (process %2) has not "
                                             "connected to the workbench after 10 s. It keeps "
                                             "running, and nothing can be calculated until it "
                                             "connects.")
                                  .arg(program_)
                                  .arg(pid)))
      << pane().toStdString();
  EXPECT_FALSE(pane().contains("Solver process terminated")) << pane().toStdString();
  EXPECT_EQ(application_->solverRunner()->process()->state(), QProcess::Running);
}

// A solver program that connects and ends by itself: the pane tells each end within seconds,
// with how it ended and when the program is started again.
TEST_F(WorkbenchWithSolverProgram, OneThatConnectsAndEndsIsToldEachTime) {
  // The macro is a string literal joined to its neighbours by the compiler. The single quotes keep
  // a path with blanks in one piece, and "$@" passes on the server name that the program has to
  // connect to.
  startWith("exec '" ENDING_SOLVER_BINARY "' \"$@\"");
  const QString told = QStringLiteral(
                           "Solver process terminated: The solver program \"%1\" "
                           "(process ")
                           .arg(program_);
  // Two ends are needed, because the delay before a new start is checked to grow from one to the
  // next.
  ASSERT_TRUE(waitUntil([&] { return pane().count(told) >= 2; }, 20000)) << pane().toStdString();
  const QStringList lines = pane().split('\n').filter(told);
  // The text after "status 0, " is the time since connecting, and its leading "0." means less than
  // one second. The delay is 0.5 s after the first end and 1 s after the second.
  EXPECT_TRUE(lines[0].contains(") exited with status 0, 0.") &&
              lines[0].endsWith(" s after it connected to the workbench. It is started again in "
                                "0.5 s."))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("It is started again in 1 s.")) << lines[1].toStdString();
}

// A solver program that gives the solver a session of its own connects as the solver itself
// (no fork), and the solver still ends with the workbench.
TEST_F(WorkbenchWithSolverProgram, OneThatExecsSetsidConnectsAndEndsWithTheWorkbench) {
  startWith("exec setsid '" ORIM_BINARY "' \"$@\"");
  ASSERT_TRUE(waitUntil(
      [&] {
        return application_->localServer() != nullptr && application_->localServer()->isConnected();
      },
      60000))
      << log().toStdString() << pane().toStdString();
  const qint64 solver = application_->solverRunner()->process()->processId();
  // A process whose session id equals its own process id leads that session. As the id is the one
  // the runner started, this also shows that no fork came between the runner and the solver.
  EXPECT_EQ(::getsid(pid_t(solver)), pid_t(solver));
  EXPECT_FALSE(pane().contains("Solver process terminated")) << pane().toStdString();
  // The process id was copied before, so it can still be checked after the runner is gone. Having
  // a session of its own must not let the solver escape the clean-up.
  application_.reset();
  EXPECT_TRUE(waitUntil([&] { return !orim_test::processRuns(solver); }, 5000));
}

// What the solver program starts beside the solver ends when the workbench closes.
TEST_F(WorkbenchWithSolverProgram, WhatTheSolverProgramStartsEndsWithTheWorkbench) {
  const QString marker = QDir(folder_.path()).filePath("started");
  // The sleep runs in the background and $! is its process id. The id is written before the exec,
  // so the file is complete by the time the solver has connected.
  startWith("sleep 600 & echo $! > '" + marker + "'\nexec '" ORIM_BINARY "' \"$@\"");
  ASSERT_TRUE(waitUntil(
      [&] {
        return application_->localServer() != nullptr && application_->localServer()->isConnected();
      },
      60000))
      << log().toStdString();
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const qint64 sleeper = file.readAll().trimmed().toLongLong();
  // toLongLong() gives 0 for text that is not a number, so an empty or damaged file stops the test
  // here.
  ASSERT_GT(sleeper, 0);
  // Shows that the process was running before the workbench closed; without it the last check
  // would also pass for one that had ended by itself.
  EXPECT_TRUE(orim_test::processRuns(sleeper));
  application_.reset();
  EXPECT_TRUE(waitUntil([&] { return !orim_test::processRuns(sleeper); }, 5000));
}
