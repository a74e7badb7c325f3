// The main window's form built in code: actions, menus, tool bars, the sidebar
// with its tool pages, the tool tabs, the output and history docks, their
// texts and their icons.

#include "ide/ide_window.h"

#include "libraries/support_widgets/content_width_guard.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/theme_icons.h"

#include <QAction>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The window is the action's parent, so the action lives as long as the window does. The object
// name is the identifier that name-based lookups use, such as findChild and connectSlotsByName.
// The icon is a file name in the 22 px resource folder. Without one the action shows text only, as
// action_show_updates does. setupActionIcons() later replaces the icons set here.
QAction* makeAction(QMainWindow* window, const char* name, const char* icon = nullptr) {
  auto* action = new QAction(window);
  action->setObjectName(QString::fromLatin1(name));
  if (icon != nullptr)
    action->setIcon(QIcon(QStringLiteral(":/ide_icons/22/%1").arg(QLatin1String(icon))));
  return action;
}

// Returns the pointer with its own type, so a widget or layout can be created, named and stored in
// its Form field in one expression. T must derive from QObject.
template <class T>
T* named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// A sidebar page with a bold heading above a scroll area of tool buttons.
QWidget* toolPage(QStackedWidget* stack, const char* page_name, const char* label_name,
                  const char* area_name, const char* widget_name, QLabel** label,
                  QScrollArea** area, QWidget** area_widget, QVBoxLayout** area_layout) {
  // Each of the out pointers is written without a check, so callers must pass valid addresses even
  // for results they do not keep. The content widget is made without a parent because
  // QScrollArea::setWidget() takes it over. Its layout is installed before that call, as Qt
  // requires for the content to show.
  QWidget* page = named(new QWidget(stack), page_name);
  auto* layout = new QVBoxLayout(page);
  *label = named(new QLabel(page), label_name);
  (*label)->setStyleSheet(QStringLiteral("font-weight: bold;"));
  (*label)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  (*label)->setIndent(4);
  layout->addWidget(*label);
  *area = named(new QScrollArea(page), area_name);
  (*area)->setFrameShape(QFrame::Box);
  (*area)->setWidgetResizable(true);
  (*area)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  *area_widget = named(new QWidget(), widget_name);
  *area_layout = new QVBoxLayout(*area_widget);
  (*area_layout)->setSpacing(0);
  (*area_layout)->setContentsMargins(6, 6, 6, 6);
  (*area)->setWidget(*area_widget);
  // The sidebar widens to its longest tool name rather than scroll sideways.
  ContentWidthGuard::keepContentWidth(*area);
  layout->addWidget(*area);
  // Having the stack as parent does not make the widget a page; this call does. It appends, so the
  // order of the toolPage() calls fixes the page indexes.
  stack->addWidget(page);
  return page;
}

}  // namespace

// Creates every object of the form and stores the pointers in ui_, which is all null before. Meant
// to run once per window: a second run would build a second set of actions, docks and tool bars
// beside the first and redirect ui_ to it. Widgets made without a parent get one when they are
// added to a stack, scroll area or dock.
void IdeWindow::setupUi() {
  // A name given to the window before this call is kept.
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("IdeWindow"));
  resize(982, 652);
  Form& f = ui_;
  f.action_open_project = makeAction(this, "action_open_project", "document-open.png");
  f.action_save_project = makeAction(this, "action_save_project", "document-save.png");
  f.action_save_project_as = makeAction(this, "action_save_project_as", "document-save-as.png");
  f.action_new_project = makeAction(this, "action_new_project", "document-new.png");
  f.action_quit = makeAction(this, "action_quit", "application-exit.png");
  // On macOS, Qt moves entries into the application menu by their role. Setting the role
  // explicitly for Quit, About and Preferences keeps this independent of the translated text,
  // which Qt would otherwise use to guess it.
  f.action_quit->setMenuRole(QAction::QuitRole);
  f.action_close_current_ptw = makeAction(this, "action_close_current_ptw", "document-close.png");
  f.action_show_about = makeAction(this, "action_show_about", "help-about.png");
  f.action_show_about->setMenuRole(QAction::AboutRole);
  f.action_save_all_projects =
      makeAction(this, "action_save_all_projects", "document-save-all.png");
  f.action_open_recent = makeAction(this, "action_open_recent", "document-open.png");
  f.action_show_preferences = makeAction(this, "action_show_preferences", "configure.png");
  f.action_show_preferences->setMenuRole(QAction::PreferencesRole);
  f.action_run_solver_test = makeAction(this, "action_run_solver_test", "system-run.png");
  f.action_show_users_manual = makeAction(this, "action_show_users_manual", "help-contents.png");
  f.action_show_updates = makeAction(this, "action_show_updates");
  f.action_open_script_examples = makeAction(this, "action_open_script_examples");
  f.action_open_example_data = makeAction(this, "action_open_example_data");
  f.action_tool_import_settings =
      makeAction(this, "action_tool_import_settings", "document-import.png");
  f.action_tool_export_settings =
      makeAction(this, "action_tool_export_settings", "document-export.png");
  f.action_tool_restore_defaults =
      makeAction(this, "action_tool_restore_defaults", "document-revert.png");
  f.action_tool_configure = makeAction(this, "action_tool_configure", "configure.png");
  f.action_show_menu_bar = makeAction(this, "action_show_menu_bar");
  // The three show actions start checked, in line with a window whose menu bar and docks are not
  // hidden by this function. Nothing in this function has connected to them yet, so setting the
  // state triggers no slot of the window.
  f.action_show_menu_bar->setCheckable(true);
  f.action_show_menu_bar->setChecked(true);
  f.action_show_output_dock_window = makeAction(this, "action_show_output_dock_window");
  f.action_show_output_dock_window->setCheckable(true);
  f.action_show_output_dock_window->setChecked(true);
  f.action_show_projects_tools_dock_window =
      makeAction(this, "action_show_projects_tools_dock_window");
  f.action_show_projects_tools_dock_window->setCheckable(true);
  f.action_show_projects_tools_dock_window->setChecked(true);
  // Left uncheckable, unlike the three show actions: it has no on or off state of its own and
  // works as a plain command.
  f.action_toggle_all_gui_elements = makeAction(this, "action_toggle_all_gui_elements");
  f.action_stop_execution = makeAction(this, "action_stop_execution", "process-stop.png");
  f.action_tool_import_results =
      makeAction(this, "action_tool_import_results", "document-open-folder.png");
  f.action_tool_export_results =
      makeAction(this, "action_tool_export_results", "document-save-as.png");
  f.action_save_debug_info = makeAction(this, "action_save_debug_info");

  // Central area: project pages, tool tabs, custom area.
  f.window_central_widget = named(new QWidget(this), "window_central_widget");
  auto* central_layout = new QGridLayout(f.window_central_widget);
  central_layout->setContentsMargins(0, 0, 0, 0);
  // The order of the addWidget() calls below defines the index of each area: 0 for tasks, 1 for
  // tools, 2 for the custom area. The setCurrentIndex(1) near the end of this function relies on
  // it.
  f.plugin_area_stacked = named(new QStackedWidget(f.window_central_widget), "plugin_area_stacked");
  f.plugin_area_task = named(new QWidget(), "plugin_area_task");
  auto* task_layout = new QVBoxLayout(f.plugin_area_task);
  task_layout->setContentsMargins(2, 2, 2, 2);
  f.task_stacked_widget = named(new QStackedWidget(f.plugin_area_task), "task_stacked_widget");
  f.empty_task_page_widget = named(new QWidget(), "empty_task_page_widget");
  // Added first so that index 0, selected at the end of this function, is the empty page.
  f.task_stacked_widget->addWidget(f.empty_task_page_widget);
  task_layout->addWidget(f.task_stacked_widget);
  f.plugin_area_stacked->addWidget(f.plugin_area_task);
  f.plugin_area_tools = named(new QWidget(), "plugin_area_tools");
  auto* tools_layout = new QVBoxLayout(f.plugin_area_tools);
  tools_layout->setContentsMargins(2, 2, 2, 2);
  f.tools_tab_widget = named(new ExtendedTabWidget(f.plugin_area_tools), "tools_tab_widget");
  // The close button of a tab only emits tabCloseRequested; the tab goes away when a connected
  // slot removes it. Because tabs can also be dragged, the index of a tab is no lasting identifier
  // for its tool.
  f.tools_tab_widget->setTabsClosable(true);
  f.tools_tab_widget->setMovable(true);
  tools_layout->addWidget(f.tools_tab_widget);
  f.plugin_area_stacked->addWidget(f.plugin_area_tools);
  f.plugin_area_custom = named(new QWidget(), "plugin_area_custom");
  auto* custom_layout = new QVBoxLayout(f.plugin_area_custom);
  custom_layout->setContentsMargins(2, 2, 2, 2);
  f.custom_area_frame = named(new QFrame(f.plugin_area_custom), "custom_area_frame");
  f.custom_area_frame->setFrameShape(QFrame::Box);
  // The selector names the object, so only this frame turns white. A plain QFrame rule would also
  // reach child widgets derived from QFrame, such as labels. The rule stops matching if the object
  // name set above changes.
  f.custom_area_frame->setStyleSheet(
      QStringLiteral("QFrame#custom_area_frame {\n\tbackground-color: white;\n}\n"));
  f.custom_area_frame_layout =
      named(new QVBoxLayout(f.custom_area_frame), "custom_area_frame_layout");
  f.custom_area_frame_layout->setContentsMargins(0, 0, 0, 0);
  custom_layout->addWidget(f.custom_area_frame);
  f.plugin_area_stacked->addWidget(f.plugin_area_custom);
  central_layout->addWidget(f.plugin_area_stacked, 0, 0);
  setCentralWidget(f.window_central_widget);

  // Menus.
  f.menu_bar = named(new QMenuBar(this), "menu_bar");
  f.menu_file = named(new QMenu(f.menu_bar), "menu_file");
  f.menu_view = named(new QMenu(f.menu_bar), "menu_view");
  f.menu_options = named(new QMenu(f.menu_bar), "menu_options");
  f.menu_run = named(new QMenu(f.menu_bar), "menu_run");
  f.menu_tool = named(new QMenu(f.menu_bar), "menu_tool");
  f.menu_help = named(new QMenu(f.menu_bar), "menu_help");
  setMenuBar(f.menu_bar);
  // Being a child of the menu bar does not show a menu in it; adding its menuAction() does. The
  // order of this list is the order in the bar. The Options and Run menus get their titles in
  // retranslateUi() but no entries in this function.
  for (QMenu* menu :
       {f.menu_file, f.menu_view, f.menu_options, f.menu_run, f.menu_tool, f.menu_help})
    f.menu_bar->addAction(menu->menuAction());
  f.menu_file->addActions({f.action_new_project, f.action_open_project, f.action_open_recent,
                           f.action_save_project, f.action_save_project_as,
                           f.action_save_all_projects, f.action_close_current_ptw});
  f.menu_file->addSeparator();
  f.menu_file->addAction(f.action_stop_execution);
  f.menu_file->addSeparator();
  f.menu_file->addAction(f.action_show_preferences);
  f.menu_file->addSeparator();
  f.menu_file->addAction(f.action_quit);
  f.menu_view->addActions({f.action_show_output_dock_window,
                           f.action_show_projects_tools_dock_window,
                           f.action_toggle_all_gui_elements});
  f.menu_tool->addActions({f.action_tool_import_settings, f.action_tool_export_settings,
                           f.action_tool_restore_defaults});
  f.menu_tool->addSeparator();
  f.menu_tool->addAction(f.action_tool_configure);
  f.menu_tool->addSeparator();
  f.menu_tool->addActions({f.action_tool_import_results, f.action_tool_export_results});
  f.menu_help->addActions({f.action_show_users_manual, f.action_open_example_data,
                           f.action_open_script_examples, f.action_show_updates,
                           f.action_save_debug_info, f.action_show_about});

  // QMainWindow::saveState() and restoreState() recognise tool bars and docks by object name.
  // Renaming this bar, test_toolbar, pt_dock, output_dock or undo_dock_widget means that a state
  // stored earlier no longer applies to it.
  f.project_tool_bar = named(new QToolBar(this), "project_tool_bar");
  addToolBar(Qt::TopToolBarArea, f.project_tool_bar);
  f.project_tool_bar->addActions({f.action_new_project, f.action_open_project,
                                  f.action_save_project, f.action_save_all_projects});

  // Sidebar.
  f.pt_dock = named(new QDockWidget(this), "pt_dock");
  // The user can neither close, move nor float the sidebar. Qt also disables the
  // toggleViewAction() of a dock that is not closable, which matters to createPopupMenu(), where
  // disabled entries are left out.
  f.pt_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  f.dockWidgetContents = named(new QWidget(), "dockWidgetContents");
  auto* dock_grid = new QGridLayout(f.dockWidgetContents);
  dock_grid->setHorizontalSpacing(0);
  // Removes the margins on three sides and keeps the bottom one the style supplied. The old value
  // is read before the new margins are set: a style default of 9 on all sides becomes 0, 0, 0, 9.
  dock_grid->setContentsMargins(0, 0, 0, dock_grid->contentsMargins().bottom());
  auto* tab_box = new QVBoxLayout();
  tab_box->setSpacing(0);
  tab_box->setContentsMargins(0, 0, 0, 0);
  f.pt_dock_tabbar_application_button =
      named(new QPushButton(f.dockWidgetContents), "pt_dock_tabbar_application_button");
  f.pt_dock_tabbar_application_button->setIcon(
      QIcon(QStringLiteral(":/ide_icons/22/hamburger.png")));
  tab_box->addWidget(f.pt_dock_tabbar_application_button);
  f.pt_dock_tabbar_container = named(new QWidget(f.dockWidgetContents), "pt_dock_tabbar_container");
  QSizePolicy container_policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  container_policy.setVerticalStretch(1);
  f.pt_dock_tabbar_container->setSizePolicy(container_policy);
  f.pt_dock_tabbar_container_layout =
      named(new QVBoxLayout(f.pt_dock_tabbar_container), "pt_dock_tabbar_container_layout");
  f.pt_dock_tabbar_container_layout->setSpacing(0);
  f.pt_dock_tabbar_container_layout->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the container all height the button does not need, so the button stays at
  // the top of the strip.
  tab_box->addWidget(f.pt_dock_tabbar_container, 1);
  dock_grid->addLayout(tab_box, 0, 0);
  f.pt_dock_stacked_widget =
      named(new QStackedWidget(f.dockWidgetContents), "pt_dock_stacked_widget");
  // The empty page takes index 0, so the pages that follow get 1 for projects, 2 for analysis, 3
  // for applications, 4 for VNA control and 5 for de-embedding. These equal the tab numbers of
  // setCurrentProjectToolTab(); a page inserted in between would shift them.
  f.pt_empty_tab = named(new QWidget(), "pt_empty_tab");
  f.pt_dock_stacked_widget->addWidget(f.pt_empty_tab);
  f.pt_projects_tab = named(new QWidget(), "pt_projects_tab");
  auto* projects_outer = new QVBoxLayout(f.pt_projects_tab);
  projects_outer->setContentsMargins(0, 0, 0, 0);
  auto* projects_inner_widget = new QWidget(f.pt_projects_tab);
  auto* projects_inner = new QVBoxLayout(projects_inner_widget);
  projects_inner->setContentsMargins(1, 1, 1, 1);
  f.projects_treeview = named(new QTreeView(projects_inner_widget), "projects_treeview");
  // A right click emits customContextMenuRequested instead of opening a menu by itself.
  f.projects_treeview->setContextMenuPolicy(Qt::CustomContextMenu);
  // No click or key press starts editing an item. Code can still open an editor with edit(), which
  // does not depend on the triggers.
  f.projects_treeview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  f.projects_treeview->setHeaderHidden(true);
  // The header is hidden but still governs the column widths. Without stretching, the last column
  // keeps its own width instead of being pulled to the edge of the view.
  f.projects_treeview->header()->setStretchLastSection(false);
  projects_inner->addWidget(f.projects_treeview);
  projects_outer->addWidget(projects_inner_widget);
  f.pt_dock_stacked_widget->addWidget(f.pt_projects_tab);
  // toolPage() always writes the layout through its last argument, so the three later pages share
  // this throwaway variable. Their layouts remain reachable through layout() of the scroll area
  // widgets; only the analysis page's layout has a field in the form.
  QVBoxLayout* unused_layout = nullptr;
  f.pt_analysis_tab = toolPage(f.pt_dock_stacked_widget, "pt_analysis_tab", "run_analysis_label",
                               "analysis_scroll_area", "analysis_scroll_area_widget",
                               &f.run_analysis_label, &f.analysis_scroll_area,
                               &f.analysis_scroll_area_widget, &f.tools_scroll_area_layout);
  // toolPage() names the widgets it makes but not the layout.
  f.tools_scroll_area_layout->setObjectName(QStringLiteral("tools_scroll_area_layout"));
  f.pt_applications_tab = toolPage(
      f.pt_dock_stacked_widget, "pt_applications_tab", "run_application_label",
      "applications_scroll_area", "applications_scroll_area_widget", &f.run_application_label,
      &f.applications_scroll_area, &f.applications_scroll_area_widget, &unused_layout);
  f.pt_vna_control_tab = toolPage(
      f.pt_dock_stacked_widget, "pt_vna_control_tab", "run_vna_control_label",
      "vna_control_scroll_area", "vna_control_scroll_area_widget", &f.run_vna_control_label,
      &f.vna_control_scroll_area, &f.vna_control_scroll_area_widget, &unused_layout);
  f.pt_deembedding_tab = toolPage(
      f.pt_dock_stacked_widget, "pt_deembedding_tab", "run_deembedding_label",
      "deembedding_scroll_area", "deembedding_scroll_area_widget", &f.run_deembedding_label,
      &f.deembedding_scroll_area, &f.deembedding_scroll_area_widget, &unused_layout);
  dock_grid->addWidget(f.pt_dock_stacked_widget, 0, 1);
  auto* progress_box = new QHBoxLayout();
  progress_box->setContentsMargins(0, 0, 0, 0);
  f.execution_progressbar = named(new QProgressBar(f.dockWidgetContents), "execution_progressbar");
  f.execution_progressbar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  f.execution_progressbar->setTextVisible(false);
  progress_box->addWidget(f.execution_progressbar, 1);
  f.stop_execution_button = named(new QPushButton(f.dockWidgetContents), "stop_execution_button");
  f.stop_execution_button->setIcon(QIcon(QStringLiteral(":/ide_icons/22/process-stop.png")));
  progress_box->addWidget(f.stop_execution_button);
  dock_grid->addLayout(progress_box, 1, 1);
  // Row 0 and column 1 take all spare space. The tab strip in cell (0, 0) keeps its own width, the
  // pages in (0, 1) grow, and the progress row in (1, 1) keeps its own height below the pages,
  // with nothing under the strip.
  dock_grid->setRowStretch(0, 1);
  dock_grid->setColumnStretch(1, 1);
  // QDockWidget needs the content's layout to exist before setWidget(), or the content may stay
  // invisible. The other two docks below are filled in the same order.
  f.pt_dock->setWidget(f.dockWidgetContents);
  addDockWidget(Qt::LeftDockWidgetArea, f.pt_dock);

  f.test_toolbar = named(new QToolBar(this), "test_toolbar");
  addToolBar(Qt::TopToolBarArea, f.test_toolbar);
  f.test_toolbar->addAction(f.action_run_solver_test);

  // Output pane.
  f.output_dock = named(new QDockWidget(this), "output_dock");
  // DockWidgetClosable is left out, so the title bar offers no close button, while moving and
  // floating stay possible.
  f.output_dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  f.dockWidgetContents_2 = named(new QWidget(), "dockWidgetContents_2");
  auto* output_layout = new QVBoxLayout(f.dockWidgetContents_2);
  output_layout->setContentsMargins(0, 0, 0, 0);
  f.output_dock_text_edit =
      named(new QPlainTextEdit(f.dockWidgetContents_2), "output_dock_text_edit");
  f.output_dock_text_edit->setReadOnly(true);
  // Tab moves the focus on instead of being handled by the text, which keeps the pane from
  // trapping keyboard users.
  f.output_dock_text_edit->setTabChangesFocus(true);
  // Bounds the memory of long runs: beyond 5000 lines the oldest are dropped, so after 5200
  // appended lines the first 200 are gone. The text here is therefore no complete record of a
  // session.
  f.output_dock_text_edit->setMaximumBlockCount(5000);
  output_layout->addWidget(f.output_dock_text_edit);
  f.output_dock->setWidget(f.dockWidgetContents_2);
  addDockWidget(Qt::BottomDockWidgetArea, f.output_dock);

  // Task history.
  f.undo_dock_widget = named(new QDockWidget(this), "undo_dock_widget");
  f.undo_dock_widget->setFeatures(QDockWidget::DockWidgetMovable |
                                  QDockWidget::DockWidgetFloatable);
  f.dockWidgetContents_3 = named(new QWidget(), "dockWidgetContents_3");
  auto* undo_layout = new QVBoxLayout(f.dockWidgetContents_3);
  undo_layout->setContentsMargins(0, 0, 0, 0);
  f.undo_history_container = named(new QFrame(f.dockWidgetContents_3), "undo_history_container");
  f.undo_history_container->setFrameShape(QFrame::StyledPanel);
  // The frame holds no view yet. Its layout is kept in the form so that one can be added later,
  // filling the frame without margins.
  f.undo_history_container_layout =
      named(new QVBoxLayout(f.undo_history_container), "undo_history_container_layout");
  f.undo_history_container_layout->setContentsMargins(0, 0, 0, 0);
  undo_layout->addWidget(f.undo_history_container);
  f.undo_dock_widget->setWidget(f.dockWidgetContents_3);
  // It shares the left area with the sidebar and is added after it, so it is placed below the
  // sidebar until a restored state or the user moves it.
  addDockWidget(Qt::LeftDockWidgetArea, f.undo_dock_widget);

  // Each call puts its second widget right behind its first, so the calls must run from the front
  // of the chain to its end. To insert a widget, split one pair into two calls at the same place.
  setTabOrder(f.pt_dock_tabbar_application_button, f.projects_treeview);
  setTabOrder(f.projects_treeview, f.tools_tab_widget);
  setTabOrder(f.tools_tab_widget, f.vna_control_scroll_area);
  setTabOrder(f.vna_control_scroll_area, f.deembedding_scroll_area);
  setTabOrder(f.deembedding_scroll_area, f.analysis_scroll_area);
  setTabOrder(f.analysis_scroll_area, f.applications_scroll_area);
  setTabOrder(f.applications_scroll_area, f.stop_execution_button);
  setTabOrder(f.stop_execution_button, f.output_dock_text_edit);

  // Must come after all creation above, because it dereferences the form's pointers.
  retranslateUi();
  f.plugin_area_stacked->setCurrentIndex(1);
  f.task_stacked_widget->setCurrentIndex(0);
  // There are no tabs yet, so no tool is current.
  f.tools_tab_widget->setCurrentIndex(-1);
  // Page 0 is the empty page, matching the initial 0 of current_sidebar_tab_.
  f.pt_dock_stacked_widget->setCurrentIndex(0);
  // Looks through the window's children for objects matching slots called on_, object name,
  // underscore, signal, so it can only work after everything is named. The slots this class
  // declares, such as onQuitActionTriggered, do not have that form and need an explicit connect.
  QMetaObject::connectSlotsByName(this);
}

// Sets texts only and creates nothing, so it can be repeated once setupUi() has built the form. A
// repeated call overwrites titles and labels changed in the meantime.
void IdeWindow::retranslateUi() {
  Form& f = ui_;
  // tr() is the static function of IdeWindow, so the lambda needs no capture and the texts are
  // looked up in that class's context. Without a tip, Qt derives the tool tip from the label,
  // dropping the ampersand and the dots: "&Check for Updates..." gives "Check for Updates".
  const auto text = [](QAction* action, const char* label, const char* tip = nullptr) {
    action->setText(tr(label));
    if (tip != nullptr)
      action->setToolTip(tr(tip));
  };
  // The ampersand marks the access key, which has to be unique within a menu. That explains the
  // odd positions: in the File menu, Save has S and Save As has A, Open has O and Open Recent has
  // R, and Preferences uses L because P belongs to Save All Projects. Check the whole menu before
  // changing one.
  text(f.action_open_project, "&Open Project...", "Open project");
  text(f.action_save_project, "&Save Current Project", "Save current project");
  text(f.action_save_project_as, "Save Current Project &As...", "Save current project as...");
  text(f.action_new_project, "&New Project...", "New project...");
  text(f.action_quit, "&Quit");
  text(f.action_close_current_ptw, "&Close Current Tool", "Close current project or tool");
  text(f.action_show_about, "&About Calvorin...");
  text(f.action_save_all_projects, "Save All &Projects", "Save all projects");
  text(f.action_open_recent, "Open &Recent Project", "Open recent project");
  text(f.action_show_preferences, "App&lication Preferences");
  text(f.action_run_solver_test, "Run Solver Test", "Run solver test");
  text(f.action_show_users_manual, "&User's Manual");
  text(f.action_show_updates, "&Check for Updates...");
  text(f.action_open_script_examples, "&Script Examples");
  text(f.action_open_example_data, "&Example Data");
  text(f.action_tool_import_settings, "&Import Tool Settings...");
  text(f.action_tool_export_settings, "&Export Tool Settings...");
  text(f.action_tool_restore_defaults, "&Restore Tool Defaults...");
  text(f.action_tool_configure, "&Configure Current Tool");
  text(f.action_show_menu_bar, "&Show Menu Bar");
  // The shortcut passes through tr() as well, so a translation can choose another key.
  f.action_show_menu_bar->setShortcut(QKeySequence(tr("Ctrl+M")));
  text(f.action_show_output_dock_window, "Show &Output Dock Window");
  text(f.action_show_projects_tools_dock_window, "Show Sidebar");
  text(f.action_toggle_all_gui_elements, "Toggle &All");
  text(f.action_stop_execution, "Stop C&urrent Operation");
  text(f.action_tool_import_results, "I&mport Results...");
  text(f.action_tool_export_results, "E&xport Results...");
  text(f.action_save_debug_info, "Save &Debug Information...");
  f.menu_file->setTitle(tr("&File"));
  f.menu_view->setTitle(tr("&View"));
  f.menu_options->setTitle(tr("Options"));
  f.menu_run->setTitle(tr("Ru&n"));
  f.menu_tool->setTitle(tr("&Tool"));
  f.menu_help->setTitle(tr("He&lp"));
  f.project_tool_bar->setWindowTitle(tr("Project Toolbar"));
  f.test_toolbar->setWindowTitle(tr("Test Toolbar"));
  f.pt_dock->setWindowTitle(QStringLiteral("Sidebar"));
  f.pt_dock_tabbar_application_button->setToolTip(tr("Application menu"));
  // The empty text leaves the button with its icon alone; the tool tip says what it does.
  f.pt_dock_tabbar_application_button->setText(QString());
  f.run_analysis_label->setText(tr("Run Analysis"));
  f.run_application_label->setText(tr("Run Application"));
  f.run_vna_control_label->setText(tr("Control VNA From PC"));
  f.run_deembedding_label->setText(tr("Run De-Embedding Tool"));
  f.execution_progressbar->setToolTip(tr("Calculation progress"));
  f.stop_execution_button->setToolTip(tr("Stop current operation"));
  f.stop_execution_button->setText(QString());
  f.output_dock->setWindowTitle(tr("Output"));
  f.undo_dock_widget->setWindowTitle(tr("Task History"));
}

// Needs the form built by setupUi(), since the pointers in ui_ are null before and are used
// unchecked.
void IdeWindow::setupActionIcons() {
  const struct {
    // The table covers the same actions that get an icon in setupUi(), with names lacking the .png
    // ending. An action given an icon there but not listed here would keep its single 22 px image.
    QAction* action;
    const char* icon;
  } actions[] = {
      {ui_.action_new_project, "document-new"},
      {ui_.action_open_project, "document-open"},
      {ui_.action_open_recent, "document-open"},
      {ui_.action_save_project, "document-save"},
      {ui_.action_save_project_as, "document-save-as"},
      {ui_.action_save_all_projects, "document-save-all"},
      {ui_.action_close_current_ptw, "document-close"},
      {ui_.action_quit, "application-exit"},
      {ui_.action_stop_execution, "process-stop"},
      {ui_.action_show_preferences, "configure"},
      {ui_.action_tool_import_settings, "document-import"},
      {ui_.action_tool_export_settings, "document-export"},
      {ui_.action_tool_restore_defaults, "document-revert"},
      {ui_.action_tool_configure, "configure"},
      {ui_.action_tool_import_results, "document-open-folder"},
      {ui_.action_tool_export_results, "document-save-as"},
      {ui_.action_show_about, "help-about"},
      {ui_.action_show_users_manual, "help-contents"},
      {ui_.action_run_solver_test, "system-run"},
  };
  for (const auto& entry : actions)
    entry.action->setIcon(
        createMultiIcon(QStringLiteral("ide_icons:"), QString::fromLatin1(entry.icon)));
  setButtonIcon(ui_.stop_execution_button, QStringLiteral("process-stop"));
  setButtonIcon(ui_.pt_dock_tabbar_application_button, QStringLiteral("hamburger"));
  // Only the width decides whether the size changes, and the height is never reduced: 16 by 16
  // becomes 24 by 24, 20 by 32 becomes 24 by 32, and 32 by 16 stays as it is.
  const QSize size = ui_.tools_tab_widget->iconSize();
  if (size.width() < 24)
    ui_.tools_tab_widget->setIconSize(QSize(24, std::max(size.height(), 24)));
}
