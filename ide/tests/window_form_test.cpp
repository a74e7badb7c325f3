// The main window without a workbench application: its form as the user meets it (actions,
// menus, docks and pages), the sidebar's switching between the project, tool and custom
// areas, and the sidebar, Run and Tool menus for the tool types there are.

#include "ide/ide_application.h"
#include "ide/ide_window.h"
#include "ide/project_list.h"
#include "ide/public/project.h"
#include "ide/public/project_type.h"
#include "ide/public/task_base.h"
#include "ide/public/tool_registry.h"
#include "ide/tests/empty_task.h"
#include "ide/tests/label_tool.h"
#include "ide/tool_list.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowFormTest : public orim_test::WidgetTest {
 protected:
  // Each case starts from no tool or task type, whatever the other cases of the program
  // registered, and leaves none behind.
  void SetUp() override {
    // The test settings come first, as the keys are removed from them below.
    orim_test::initTestSettings();
    ToolRegistry::global().clear();
    TaskBase::clearTaskTypes();
    // These keys may hold the tab and the dock state of an earlier case; a new window would start
    // from them instead of the defaults that the cases expect.
    for (const char* key : {"ide/ide_window/pt_active_tab", "ide/show_output_dock_window",
                            "ide/show_projects_tools_dock_window"})
      AppSettings::remove(QString::fromLatin1(key));
  }
  void TearDown() override {
    // The window goes first, so that no window with tools or projects is left when their types are
    // removed.
    window_.reset();
    ToolRegistry::global().clear();
    TaskBase::clearTaskTypes();
  }

  // Called by each case itself, as some register their tool types before the window exists and one
  // does so afterwards. The sidebar tabs come later, with reloadToolList().
  void makeWindow() {
    window_ = std::make_unique<IdeWindow>();
    // Points into the window, so it is valid just as long as this window and is taken anew with
    // each one.
    form_ = &window_->form();
  }

  // Lists object names rather than texts, so a reworded entry does not disturb the checks of the
  // order. Menus and tool bars both work, since actions() belongs to QWidget.
  static QStringList entries(QWidget* menu_or_bar) {
    QStringList names;
    for (QAction* action : menu_or_bar->actions())
      names << (action->isSeparator() ? QStringLiteral("---") : action->objectName());
    return names;
  }
  QStringList sidebarTabs() const {
    QStringList texts;
    for (int i = 0; i < window_->sidebarTabBar()->count(); ++i)
      texts << window_->sidebarTabBar()->tabText(i);
    return texts;
  }

  std::unique_ptr<IdeWindow> window_;
  const IdeWindow::Form* form_ = nullptr;
};

// The tool tip expected for an action with a standard shortcut. Where the platform binds Ctrl+O to
// Open, "Open project" becomes "Open project (Ctrl+O)"; an empty tip becomes the bare shortcut.
QString withShortcut(const char* tip, QKeySequence::StandardKey key) {
  const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
  // Some platforms have no binding for some standard keys, and the tip then stays as it is.
  if (shortcut.isEmpty())
    return QString::fromLatin1(tip);
  return *tip == 0 ? shortcut : QStringLiteral("%1 (%2)").arg(QLatin1String(tip), shortcut);
}

TEST_F(WindowFormTest, ActionsMenusAndDocksOfTheForm) {
  makeWindow();
  const IdeWindow::Form& f = *form_;
  // Marks the rows without a shortcut. Comparisons go through this marker, so it is never turned
  // into an expected key sequence.
  const QKeySequence::StandardKey none = QKeySequence::UnknownKey;
  // One row for each action checked in full. An empty tip without a key leaves the tool tip
  // unchecked, while an empty tip with a key would expect the shortcut alone.
  const struct {
    QAction* action;
    const char* name;
    const char* text;
    // Before the shortcut is appended; without one of its own an action's tool tip is its
    // text without "&".
    const char* tip;
    QKeySequence::StandardKey key;
  } actions[] = {
      {f.action_open_project, "action_open_project", "&Open Project...", "Open project",
       QKeySequence::Open},
      {f.action_save_project, "action_save_project", "&Save Current Project",
       "Save current project", QKeySequence::Save},
      {f.action_save_project_as, "action_save_project_as", "Save Current Project &As...",
       "Save current project as...", QKeySequence::SaveAs},
      {f.action_new_project, "action_new_project", "&New Project...", "New project...",
       QKeySequence::New},
      {f.action_quit, "action_quit", "&Quit", "Quit", QKeySequence::Quit},
      {f.action_close_current_ptw, "action_close_current_ptw", "&Close Current Tool",
       "Close current project or tool", QKeySequence::Close},
      {f.action_save_all_projects, "action_save_all_projects", "Save All &Projects",
       "Save all projects", none},
      {f.action_open_recent, "action_open_recent", "Open &Recent Project", "Open recent project",
       none},
      {f.action_show_preferences, "action_show_preferences", "App&lication Preferences",
       "Application Preferences", QKeySequence::Preferences},
      {f.action_run_solver_test, "action_run_solver_test", "Run Solver Test", "Run solver test",
       none},
      {f.action_show_users_manual, "action_show_users_manual", "&User's Manual", "User's Manual",
       QKeySequence::HelpContents},
      {f.action_show_updates, "action_show_updates", "&Check for Updates...", "", none},
      {f.action_open_script_examples, "action_open_script_examples", "&Script Examples", "", none},
      {f.action_open_example_data, "action_open_example_data", "&Example Data", "", none},
      {f.action_tool_import_settings, "action_tool_import_settings", "&Import Tool Settings...", "",
       none},
      {f.action_tool_export_settings, "action_tool_export_settings", "&Export Tool Settings...", "",
       none},
      {f.action_tool_restore_defaults, "action_tool_restore_defaults", "&Restore Tool Defaults...",
       "", none},
      {f.action_tool_configure, "action_tool_configure", "&Configure Current Tool", "", none},
      {f.action_show_output_dock_window, "action_show_output_dock_window",
       "Show &Output Dock Window", "", none},
      {f.action_toggle_all_gui_elements, "action_toggle_all_gui_elements", "Toggle &All",
       "Toggle All", QKeySequence::FullScreen},
      {f.action_stop_execution, "action_stop_execution", "Stop C&urrent Operation",
       "Stop Current Operation", QKeySequence::Cancel},
      {f.action_tool_import_results, "action_tool_import_results", "I&mport Results...", "", none},
      {f.action_tool_export_results, "action_tool_export_results", "E&xport Results...", "", none},
      {f.action_save_debug_info, "action_save_debug_info", "Save &Debug Information...", "", none},
  };
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    // A null action ends the test here, before the next lines would dereference it.
    ASSERT_TRUE(a.action);
    EXPECT_EQ(a.action->objectName(), a.name);
    EXPECT_EQ(a.action->text(), a.text);
    // The expected shortcut comes from the running platform's own bindings, so the table holds on
    // each of them.
    EXPECT_EQ(a.action->shortcut(), a.key == none ? QKeySequence() : QKeySequence(a.key));
    // An action without a tool tip of its own shows its text (Qt's default) unless a
    // shortcut gave it one.
    const QString tip = a.key == none ? QString::fromLatin1(a.tip) : withShortcut(a.tip, a.key);
    if (!tip.isEmpty()) {
      EXPECT_EQ(a.action->toolTip(), tip);
    }
  }
  // On macOS these roles decide which entries move into the application menu.
  EXPECT_EQ(f.action_quit->menuRole(), QAction::QuitRole);
  EXPECT_EQ(f.action_show_about->menuRole(), QAction::AboutRole);
  EXPECT_EQ(f.action_show_preferences->menuRole(), QAction::PreferencesRole);
  // All three view switches start checked, but the one for the menu bar is not among the View
  // menu's entries below.
  for (QAction* view : {f.action_show_menu_bar, f.action_show_output_dock_window,
                        f.action_show_projects_tools_dock_window}) {
    EXPECT_TRUE(view->isCheckable() && view->isChecked()) << view->objectName().toStdString();
  }
  EXPECT_EQ(f.action_show_menu_bar->shortcut(), QKeySequence("Ctrl+M"));

  // The order counts as well as the content, and a separator in the wrong place fails too.
  EXPECT_EQ(
      entries(f.menu_file),
      QStringList({"action_new_project", "action_open_project", "action_open_recent",
                   "action_save_project", "action_save_project_as", "action_save_all_projects",
                   "action_close_current_ptw", "---", "action_stop_execution", "---",
                   "action_show_preferences", "---", "action_quit"}));
  EXPECT_EQ(entries(f.menu_view),
            QStringList({"action_show_output_dock_window", "action_show_projects_tools_dock_window",
                         "action_toggle_all_gui_elements"}));
  EXPECT_EQ(entries(f.menu_tool),
            QStringList({"action_tool_import_settings", "action_tool_export_settings",
                         "action_tool_restore_defaults", "---", "action_tool_configure", "---",
                         "action_tool_import_results", "action_tool_export_results"}));
  EXPECT_EQ(entries(f.menu_help),
            QStringList({"action_show_users_manual", "action_open_example_data",
                         "action_open_script_examples", "action_show_updates",
                         "action_save_debug_info", "action_show_about"}));
  // The titles are read from the bar, so a hidden menu would be listed too.
  QStringList titles;
  for (QAction* menu : f.menu_bar->actions()) titles << menu->text();
  EXPECT_EQ(titles, QStringList({"&File", "&View", "Options", "Ru&n", "&Tool", "He&lp"}));
  EXPECT_EQ(entries(f.project_tool_bar),
            QStringList({"action_new_project", "action_open_project", "action_save_project",
                         "action_save_all_projects"}));
  EXPECT_EQ(f.project_tool_bar->windowTitle(), "Project Toolbar");
  // The solver self-test stays in no tool bar.
  EXPECT_EQ(f.test_toolbar, nullptr);
  // A tool bar given to deleteLater() is still a child of the window until its deletion event is
  // handled. Without this line the search below could find one that is already on its way out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QToolBar* bar : window_->findChildren<QToolBar*>())
    EXPECT_FALSE(bar->actions().contains(f.action_run_solver_test));

  // The sidebar cannot be closed, moved or floated; output and history are not closable.
  const struct {
    QDockWidget* dock;
    const char* title;
    QDockWidget::DockWidgetFeatures features;
    Qt::DockWidgetArea area;
  } docks[] = {
      {f.pt_dock, nullptr, QDockWidget::NoDockWidgetFeatures, Qt::LeftDockWidgetArea},
      {f.output_dock, "Output", QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable,
       Qt::BottomDockWidgetArea},
      {f.undo_dock_widget, "Task History",
       QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable, Qt::LeftDockWidgetArea},
  };
  for (const auto& d : docks) {
    SCOPED_TRACE(d.dock->objectName().toStdString());
    EXPECT_EQ(d.dock->features(), d.features);
    EXPECT_EQ(window_->dockWidgetArea(d.dock), d.area);
    // The sidebar's title follows the tool types there are (a case below).
    if (d.title != nullptr) {
      EXPECT_EQ(d.dock->windowTitle(), d.title);
    }
  }
  EXPECT_EQ(f.pt_dock_tabbar_application_button->toolTip(), "Application menu");
  EXPECT_TRUE(f.pt_dock_tabbar_application_button->text().isEmpty());
  EXPECT_EQ(f.execution_progressbar->toolTip(), "Calculation progress");
  EXPECT_FALSE(f.execution_progressbar->isTextVisible());
  EXPECT_TRUE(f.output_dock_text_edit->isReadOnly());
  // Beyond 5000 lines the text edit drops the oldest, which bounds the memory of a long session.
  EXPECT_EQ(f.output_dock_text_edit->maximumBlockCount(), 5000);
  // With this policy the text edit emits a signal instead of showing its standard menu.
  EXPECT_EQ(f.output_dock_text_edit->contextMenuPolicy(), Qt::CustomContextMenu);

  // Central pages and sidebar pages in their order, each tool page under its heading.
  EXPECT_EQ(f.plugin_area_stacked->widget(0), f.plugin_area_task);
  EXPECT_EQ(f.plugin_area_stacked->widget(1), f.plugin_area_tools);
  EXPECT_EQ(f.plugin_area_stacked->widget(2), f.plugin_area_custom);
  EXPECT_TRUE(f.tools_tab_widget->tabsClosable() && f.tools_tab_widget->isMovable());
  // In stack order, which is also the order of the tool groups: group 0 is analysis, 1
  // applications, 2 VNA control and 3 de-embedding.
  const struct {
    QWidget* page;
    QLabel* label;
    const char* heading;
  } pages[] = {
      {f.pt_analysis_tab, f.run_analysis_label, "Run Analysis"},
      {f.pt_applications_tab, f.run_application_label, "Run Application"},
      {f.pt_vna_control_tab, f.run_vna_control_label, "Control VNA From PC"},
      {f.pt_deembedding_tab, f.run_deembedding_label, "Run De-Embedding Tool"},
  };
  EXPECT_EQ(f.pt_dock_stacked_widget->widget(0), f.pt_empty_tab);
  EXPECT_EQ(f.pt_dock_stacked_widget->widget(1), f.pt_projects_tab);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(pages[i].heading);
    // The empty page and the projects page come first, so a group's page is its number plus 2: VNA
    // control, group 2, is page 4. The other cases use these numbers as sidebar tabs.
    EXPECT_EQ(f.pt_dock_stacked_widget->widget(i + 2), pages[i].page);
    EXPECT_EQ(pages[i].label->text(), pages[i].heading);
    EXPECT_EQ(pages[i].label->styleSheet(), "font-weight: bold;");
  }
  // Before reloadToolList() has run there are no tabs, and the empty page stays in front.
  EXPECT_EQ(f.pt_dock_stacked_widget->currentWidget(), f.pt_empty_tab);

  // Without a stored dock layout the sidebar is 290 px wide and the output pane 100 px high
  // at 96 DPI.
  window_->show();
  QCoreApplication::processEvents();
  // Sizes grow with the screen's DPI but never shrink below those at 96. At 144 DPI the factor is
  // 1.5, which gives 435 and 150 pixels.
  const double factor = std::max(window_->logicalDpiX(), 96) / 96.0;
  EXPECT_EQ(f.pt_dock->width(), static_cast<int>(factor * 290));
  EXPECT_EQ(f.output_dock->height(), static_cast<int>(factor * 100));
}

// A tool of a group whose title is its id.
void registerPlainTool(const char* id, int group) {
  ide_test::registerLabelTool(id, id, group);
}

TEST_F(WindowFormTest, SidebarSwitchesAreasAndBringsBackWhatWasActive) {
  // Groups 0, 3 and 2 give the tabs 2, 5 and 4. The application tab 3 has no tool here but is
  // still switched to further down.
  registerPlainTool("analysis_tool", 0);
  registerPlainTool("deembedding_tool", 3);
  registerPlainTool("vna_tool", 2);
  makeWindow();
  const IdeWindow::Form& f = *form_;
  window_->reloadToolList();
  QList<QVBoxLayout*> custom_calls;
  // Stands in for the plugin that fills the custom area; each call adds the layout it was given,
  // so the length of the list is the number of calls.
  window_->setWindowCallback([&custom_calls](QVBoxLayout* layout) { custom_calls << layout; });

  // run() hands out a weak reference. The strong one taken here keeps the tool alive to the end of
  // the case, for the comparisons and for closing it.
  const ToolBasePtr analysis = window_->toolList()->run("analysis_tool").toStrongRef();
  ASSERT_TRUE(analysis);
  EXPECT_EQ(window_->currentSidebarTab(), 2);

  // Between two tool groups the active tool is not put aside: De-Embedding gets the one
  // stored when the tool area was last left (none yet).
  window_->setCurrentProjectToolTab(5);
  EXPECT_FALSE(window_->toolList()->getActiveTool());
  EXPECT_EQ(f.plugin_area_stacked->currentWidget(), f.plugin_area_tools);
  EXPECT_EQ(f.action_close_current_ptw->text(), "&Close Current Tool");
  // Going back does not recover the analysis tool either, so the next step makes it active again
  // by hand.
  window_->setCurrentProjectToolTab(2);
  EXPECT_FALSE(window_->toolList()->getActiveTool());
  window_->toolList()->setActiveTool(analysis);

  // The VNA page is a custom area: no close entry, the plugin's callback on every entry.
  window_->setCurrentProjectToolTab(4);
  EXPECT_EQ(f.plugin_area_stacked->currentWidget(), f.plugin_area_custom);
  EXPECT_FALSE(f.action_close_current_ptw->isVisible());
  EXPECT_EQ(custom_calls, QList<QVBoxLayout*>({f.custom_area_frame_layout}));
  EXPECT_FALSE(window_->toolList()->getActiveTool());
  EXPECT_FALSE(f.menu_tool->isEnabled());
  // Again while current: nothing, not even the update of the tool actions.
  f.menu_tool->setEnabled(true);
  window_->setCurrentProjectToolTab(4);
  EXPECT_EQ(custom_calls.size(), 1);
  EXPECT_TRUE(f.menu_tool->isEnabled());
  // Returning to the tool area restores the tool that was put aside, the same object as before.
  window_->setCurrentProjectToolTab(2);
  EXPECT_EQ(window_->toolList()->getActiveTool().toStrongRef(), analysis);
  EXPECT_TRUE(f.action_close_current_ptw->isVisible());
  window_->setCurrentProjectToolTab(4);
  // Leaving and coming back counts as a new entry, so the callback runs a second time.
  EXPECT_EQ(custom_calls.size(), 2);

  // A closed tool does not come back.
  window_->setCurrentProjectToolTab(2);
  window_->setCurrentProjectToolTab(4);
  // The test still holds a strong reference, so the object lives on. It must be forgotten because
  // it was closed, not because a weak reference ran out.
  window_->toolList()->closeTool(analysis);
  window_->setCurrentProjectToolTab(3);
  EXPECT_FALSE(window_->toolList()->getActiveTool());

  // Tab 0 has no area: reported, the project tool bar off, the old area left.
  window_->toolList()->run("analysis_tool");
  ASSERT_TRUE(window_->toolList()->getActiveTool());
  // The capture has to exist before the switch that reports. The failed assertion is just logged,
  // so the case can go on to check the state behind it.
  orim_test::LogCapture capture;
  window_->setCurrentProjectToolTab(0);
  EXPECT_TRUE(capture.contains("ASSERTION FAILED: 0")) << capture.text();
  EXPECT_EQ(window_->currentSidebarTab(), 0);
  EXPECT_FALSE(f.project_tool_bar->isEnabled());
  EXPECT_FALSE(window_->toolList()->getActiveTool());
}

TEST_F(WindowFormTest, TheProjectsTabBringsBackTheProjectThatWasActive) {
  // An empty task is enough, since the case looks at which project is active and not at what the
  // project calculates.
  TaskBase::registerTaskType("form_test_task",
                             [] { return TaskBasePtr(new ide_test::EmptyTask("form_test_task")); });
  registerBuiltinProjectTypes();
  registerPlainTool("analysis_tool", 0);
  makeWindow();
  const IdeWindow::Form& f = *form_;
  window_->reloadToolList();
  QTemporaryDir folder;
  const QSharedPointer<ProjectList> list = window_->getProjectList();
  QList<ProjectPtr> projects;
  for (const char* name : {"A", "B"}) {
    ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
    project->setName(name);
    // The text that saveToFile() returns must be empty, so a failed save shows its message in the
    // test output. Each project gets a file of its own in the temporary folder.
    ASSERT_EQ(
        project->saveToFile(folder.filePath(QString::fromLatin1(name) + ".siproj"), false, false),
        QString());
    // add() answers with a number, and a negative one would mean that the project is not in the
    // list.
    ASSERT_GE(list->add(project), 0);
    // Keeps A at index 0 and B at index 1 for the comparisons, also after B has been removed from
    // the list.
    projects << project;
  }

  window_->setCurrentProjectToolTab(1);
  EXPECT_TRUE(f.project_tool_bar->isEnabled());
  EXPECT_EQ(f.plugin_area_stacked->currentWidget(), f.plugin_area_task);
  EXPECT_EQ(f.action_close_current_ptw->text(), "&Close Current Project");
  // B is made active on purpose: a fallback to the first project of the list would give A and be
  // noticed.
  list->setActiveProject(projects[1]);
  // Leaving the project area puts B aside, clears the active project and turns the project tool
  // bar off.
  window_->setCurrentProjectToolTab(2);
  EXPECT_FALSE(list->activeProject());
  EXPECT_FALSE(f.project_tool_bar->isEnabled());
  window_->setCurrentProjectToolTab(1);
  EXPECT_EQ(list->activeProject(), projects[1]);

  // One made active while a tool tab was shown (a project opened at start) stays active.
  window_->setCurrentProjectToolTab(2);
  list->setActiveProject(projects[0]);
  window_->setCurrentProjectToolTab(1);
  EXPECT_EQ(list->activeProject(), projects[0]);

  // A project closed while another area was shown does not come back.
  list->setActiveProject(projects[1]);
  // B is put aside once more and then removed. The return must neither revive it, although the
  // test still holds it, nor pick A, which is still in the list.
  window_->setCurrentProjectToolTab(2);
  ASSERT_TRUE(list->remove(projects[1]));
  window_->setCurrentProjectToolTab(1);
  EXPECT_FALSE(list->activeProject());
}

TEST_F(WindowFormTest, SidebarAndMenusFollowTheToolTypes) {
  // No tool type: no Run or Tool menu, an empty sidebar title.
  makeWindow();
  const IdeWindow::Form& f = *form_;
  window_->reloadToolList();
  EXPECT_FALSE(f.menu_run->menuAction()->isVisible());
  EXPECT_FALSE(f.menu_tool->menuAction()->isVisible());
  EXPECT_TRUE(f.pt_dock->windowTitle().isEmpty());
  // The entry's text is "Show " followed by the title of the dock, which is empty without tool
  // types.
  EXPECT_EQ(f.action_show_projects_tools_dock_window->text(), "Show ");
  EXPECT_FALSE(f.action_new_project->isVisible());
  EXPECT_FALSE(f.project_tool_bar->isVisible());

  // One group: its tab alone, and the bar hides itself.
  registerPlainTool("analysis_tool", 0);
  // From here on the window is on screen, as isVisible() on its tab bar and docks would otherwise
  // be false whatever the settings say.
  window_->show();
  window_->reloadToolList();
  EXPECT_EQ(sidebarTabs(), QStringList({"A&nalysis"}));
  EXPECT_FALSE(window_->sidebarTabBar()->isVisible());
  EXPECT_EQ(f.pt_dock->windowTitle(), "Tools");
  EXPECT_EQ(f.action_show_projects_tools_dock_window->text(), "Show Tools");
  EXPECT_TRUE(f.menu_run->menuAction()->isVisible());
  // Group 0 lands on tab 2, although it is the first and only tab in the bar: the number names the
  // page, not the position in the bar.
  EXPECT_EQ(window_->currentSidebarTab(), 2);
  EXPECT_EQ(f.pt_dock_stacked_widget->currentWidget(), f.pt_analysis_tab);

  // A stored tab is restored; one out of range selects the first tab.
  registerPlainTool("application_tool", 1);
  const struct {
    int stored;
    int tab;
  } stored_tabs[] = {{3, 3}, {7, 2}, {-1, 2}, {2, 2}};
  // With groups 0 and 1 the valid tabs are 2 and 3. So 3 and 2 are restored as stored, while 7 and
  // -1 fall back to 2, the first.
  for (const auto& c : stored_tabs) {
    SCOPED_TRACE(c.stored);
    // Starts from the other tab, so that an unchanged selection cannot pass for a restored one:
    // before the stored 3 the sidebar shows 2, before the rest it shows 3.
    window_->setCurrentProjectToolTab(c.stored == 3 ? 2 : 3);
    // Written after the switch, so that whatever the switch itself may store cannot replace the
    // value under test.
    AppSettings::setValue("ide/ide_window/pt_active_tab", c.stored);
    window_->reloadToolList();
    EXPECT_TRUE(window_->sidebarTabBar()->isVisible());
    EXPECT_EQ(window_->currentSidebarTab(), c.tab);
    EXPECT_EQ(f.pt_dock_stacked_widget->currentIndex(), c.tab);
  }

  // Toggle All: one dock shown hides both; pressed again it shows both.
  f.action_show_projects_tools_dock_window->setChecked(false);
  EXPECT_FALSE(f.pt_dock->isVisible());
  EXPECT_TRUE(f.output_dock->isVisible());
  // One visible dock is enough for the action to hide, so the sidebar that was already hidden is
  // not brought back by this step.
  f.action_toggle_all_gui_elements->trigger();
  EXPECT_FALSE(f.output_dock->isVisible());
  EXPECT_FALSE(f.pt_dock->isVisible());
  f.action_toggle_all_gui_elements->trigger();
  EXPECT_TRUE(f.output_dock->isVisible());
  EXPECT_TRUE(f.pt_dock->isVisible());
}

// Plugins and the application connect to the window by name: its slots and signal are
// part of its interface, and so are the application's.
TEST(SignalAndSlotTables, WindowAndApplicationOfferTheirSlotsByName) {
  const QMetaObject& window = IdeWindow::staticMetaObject;
  // Signatures are written in Qt's normalized form, without spaces and with a const reference
  // reduced to its type, so a `const QString&` parameter reads "QString". indexOfSlot() compares
  // this text, and another spelling would not be found.
  const char* const window_slots[] = {
      "setupToolList()",
      "reloadToolList()",
      "queueLoadStartupProjects()",
      "loadStartupProjects()",
      "startAutoSaveTimer()",
      "onAutoSaveTimerTriggered()",
      "onApplicationMessageReceived(QString)",
      "onLocalMessageReceived(LocalMessagePtr)",
      "onSolverSessionBegin(qulonglong)",
      "onSolverSessionEnd(qulonglong,bool)",
      "onSolverProcessError(QString)",
      "onSolverProcessExit(int)",
      "onOutputDockTextEditContextMenuRequested(QPoint)",
      "onOutputDockClearAllTriggered()",
      "onPrintOutputMessage(MessageLevel::Type,QString)",
      "onSetProgressValue(ProgressState::Type,double,bool,QString)",
      "onProjectsDockTabSwitch()",
      "onProjectsModified(bool)",
      "onActiveTaskChange(ProjectPtr,TaskBasePtr,ProjectPtr,TaskBasePtr)",
      "onActionOpenRecentFileTriggered()",
      "openRecentProject()",
      "onActiveToolOrTaskChanged()",
      "onNewProjectActionTriggered()",
      "onOpenProjectActionTriggered()",
      "onSaveProjectActionTriggered()",
      "onSaveProjectAsActionTriggered()",
      "onSaveAllProjectsActionTriggered()",
      "onCloseCurrentPtwActionTriggered()",
      "onQuitActionTriggered()",
      "onShowPreferencesActionTriggered()",
      "onPreferencesDialogAccepted()",
      "onUpdateGuiItemsVisibility()",
      "onToggleAllGuiElementsToggled()",
      "onRunMenuActionTriggered()",
      "onToolActionTriggered(ToolBase::ToolActionType)",
      "onShowUsersManualActionTriggered()",
      "onOpenExampleDataActionTriggered()",
      "onOpenScriptExamplesActionTriggered()",
      "onShowUpdatesActionTriggered()",
      "onShowAboutActionTriggered()",
      "onSaveDebugInfoActionTriggered()",
      "onStopExecutionButtonClicked()",
      "onRunSolverTestActionTriggered()",
      "onRenameProjectActionTriggered()",
      "onNewTaskActionTriggered()",
      "onCalculateAllProjectTasksActionTriggered()",
      "onOpenProjectDirectoryActionTriggered()",
      "onShowProjectPropertiesActionTriggered()",
      "onOpenTaskDirectoryActionTriggered()",
      "onRenameTaskActionTriggered()",
      "onDuplicateTaskActionTriggered()",
      "onDeleteTaskActionTriggered()"};
  for (const char* slot : window_slots) {
    SCOPED_TRACE(slot);
    const int index = window.indexOfSlot(slot);
    // An index of -1 means that there is no such slot, and method() must not be asked for it.
    ASSERT_GE(index, 0);
    // Other classes may also call these slots directly, so being found by name is not enough.
    EXPECT_EQ(window.method(index).access(), QMetaMethod::Public);
  }
  EXPECT_GE(window.indexOfSignal("windowActivationRequested()"), 0);

  const QMetaObject& application = IdeApplication::staticMetaObject;
  // Two of these slots are protected. A connection made by name does not check access, so they can
  // still be reached that way, and the table fixes the access of each.
  const struct {
    const char* slot;
    QMetaMethod::Access access;
  } application_slots[] = {{"startSolverSystem()", QMetaMethod::Public},
                           {"executeSolver()", QMetaMethod::Protected},
                           {"quitCleanup()", QMetaMethod::Protected}};
  for (const auto& entry : application_slots) {
    SCOPED_TRACE(entry.slot);
    const int index = application.indexOfSlot(entry.slot);
    ASSERT_GE(index, 0);
    EXPECT_EQ(application.method(index).access(), entry.access);
  }
  // methodOffset() skips what is inherited, such as the signals of Qt's own application class. The
  // loop therefore checks that IdeApplication declares no signal of its own, and names one that it
  // finds.
  for (int i = application.methodOffset(); i < application.methodCount(); ++i)
    EXPECT_NE(application.method(i).methodType(), QMetaMethod::Signal)
        << application.method(i).methodSignature().toStdString();
}

}  // namespace
