#pragma once
// The main window of the workbench: its form (menus, tool bars, the sidebar
// with its tool pages, the tool tabs, the output pane and progress bar), the
// interface through which plugins add to it, the solver's output and
// progress, the waiting state of a running job, the Help entries and the
// quit sequence that stores what the next start restores.

#include "common/comm/local_message.h"
#include "ide/project_controller_host.h"
#include "ide/project_tree_host.h"
#include "ide/public/project.h"
#include "ide/public/task_base.h"
#include "ide/public/tool_base.h"
#include "ide/tool_list_host.h"
#include "ide/waiting_state.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_state.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ExtendedTabBar;
class ExtendedTabWidget;
class OutputPane;
class QDockWidget;
class QFrame;
class QLabel;
class QMenuBar;
class PreferencesDialog;
class ProjectController;
class ProjectList;
class ProjectTree;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolBar;
class QTreeView;
class QUndoView;
class QVBoxLayout;
class SolverTestJob;
class ToolList;

class IdeWindow : public QMainWindow,
                  public ToolListHost,
                  public ProjectTreeHost,
                  public ProjectControllerHost {
  Q_OBJECT
  Q_INTERFACES(IdeWindowInterface)
 public:
  // The objects of the form, by their object names.
  struct Form {
    QAction *action_open_project, *action_save_project, *action_save_project_as,
        *action_new_project, *action_quit, *action_close_current_ptw, *action_show_about,
        *action_save_all_projects, *action_open_recent, *action_show_preferences,
        *action_run_solver_test, *action_show_users_manual, *action_show_updates,
        *action_open_script_examples, *action_open_example_data, *action_tool_import_settings,
        *action_tool_export_settings, *action_tool_restore_defaults, *action_tool_configure,
        *action_show_menu_bar, *action_show_output_dock_window,
        *action_show_projects_tools_dock_window, *action_toggle_all_gui_elements,
        *action_stop_execution, *action_tool_import_results, *action_tool_export_results,
        *action_save_debug_info;
    QWidget* window_central_widget;
    QStackedWidget* plugin_area_stacked;
    QWidget *plugin_area_task, *plugin_area_tools, *plugin_area_custom;
    QStackedWidget* task_stacked_widget;
    QWidget* empty_task_page_widget;
    ExtendedTabWidget* tools_tab_widget;
    QFrame* custom_area_frame;
    QVBoxLayout* custom_area_frame_layout;
    QMenuBar* menu_bar;
    QMenu *menu_file, *menu_view, *menu_options, *menu_run, *menu_tool, *menu_help;
    QToolBar* project_tool_bar;
    QDockWidget* pt_dock;
    QWidget* dockWidgetContents;
    QPushButton* pt_dock_tabbar_application_button;
    QWidget* pt_dock_tabbar_container;
    QVBoxLayout* pt_dock_tabbar_container_layout;
    QStackedWidget* pt_dock_stacked_widget;
    QWidget *pt_empty_tab, *pt_projects_tab, *pt_analysis_tab, *pt_applications_tab,
        *pt_vna_control_tab, *pt_deembedding_tab;
    QTreeView* projects_treeview;
    QLabel *run_analysis_label, *run_application_label, *run_vna_control_label,
        *run_deembedding_label;
    QScrollArea *analysis_scroll_area, *applications_scroll_area, *vna_control_scroll_area,
        *deembedding_scroll_area;
    QWidget *analysis_scroll_area_widget, *applications_scroll_area_widget,
        *vna_control_scroll_area_widget, *deembedding_scroll_area_widget;
    QVBoxLayout* tools_scroll_area_layout;
    QProgressBar* execution_progressbar;
    QPushButton* stop_execution_button;
    QToolBar* test_toolbar;
    QDockWidget* output_dock;
    QWidget* dockWidgetContents_2;
    QPlainTextEdit* output_dock_text_edit;
    QDockWidget* undo_dock_widget;
    QWidget* dockWidgetContents_3;
    QFrame* undo_history_container;
    QVBoxLayout* undo_history_container_layout;
  };

  IdeWindow();
  ~IdeWindow() override;

  const Form& form() const { return ui_; }
  bool isWaiting() const override { return waiting_state_.isActive(); }
  ToolList* toolList() const { return tool_list_.data(); }
  // The job of the solver self-test; null before its first run.
  SolverTestJob* solverTestJob() const { return solver_test_job_.get(); }
  QTabBar* sidebarTabBar() const;
  int currentSidebarTab() const { return current_sidebar_tab_; }

  // Shows the sidebar page of the tab (1 projects, 2 to 5 the tool groups
  // Analysis, Applications, VNA Control, De-Embedding) and the matching
  // central area, keeping the active tool of the area that was left.
  void setCurrentProjectToolTab(int tab) override;
  QTabWidget* toolTabWidget() override;

  // Recently used projects, most recent first, at most 12; entries are the
  // same when their file paths are equal texts.
  void addRecentProject(const QString& name, const QString& file) override;
  void removeRecentProject(const QString& file) override;
  void updateRecentProjectsMenu(bool remove_missing_files);
  const QList<QPair<QString, QString>>& recentProjects() const { return recent_projects_; }
  QMenu* recentProjectsMenu() const { return recent_menu_.data(); }
  // The theme icons of the actions and buttons; tool tabs get 24 px icons.
  void setupActionIcons();
  // The tool bars and docks that can be shown; disabled entries are left out.
  QMenu* createPopupMenu() override;
  // Opens the folder that holds the file in the desktop's file manager, or
  // says in the output pane why not.
  void openContainingDirectory(const QString& file);

  // The main windows of the process; entries that are gone are dropped by
  // pruneWindowList().
  static QList<QPointer<QMainWindow>>& mainWindows();
  static void pruneWindowList();
  // The stored placement, moved 30 px right and down in a second instance
  // so that it does not cover the first; the first-start placement without
  // a stored one. A stored placement is fitted into the available area of
  // its screen.
  void restorePlacement(bool first_instance);
  // The rectangle of that size and position nearest to it that fits into
  // available with the frame's margins around it, smaller where it must be.
  static QRect fittedGeometry(const QRect& geometry, const QRect& available, const QMargins& frame);

  // First-start placement in an available area: 10 px inside it at 90 % of
  // its size, maximised when the area is less than 800 px high.
  struct Placement {
    QRect geometry;
    bool maximized = false;
  };
  static Placement defaultPlacement(const QRect& available);

  // The proposed name of the debug information file at that local time:
  // "orim_debug_log_2021-03-05_140709".
  static QString debugInfoFileName(const QDateTime& when);

  // IdeWindowInterface.
  QPointer<QMainWindow> getWindowPointer() override { return this; }
  void addPluginMenu(QMenu* menu, QString append_to) override;
  void insertPluginMenu(QMenu* menu, QString before) override;
  void addPluginMenuAction(QAction* action, QString append_to) override;
  void insertPluginMenuAction(QAction* action, QString before) override;
  void addPluginDockWidget(Qt::DockWidgetArea area, QDockWidget* dock,
                           Qt::Orientation orientation) override;
  void resizePluginDockWidget(QDockWidget* dock, int height) override;
  void addPluginToolBar(Qt::ToolBarArea area, QToolBar* tool_bar) override;
  void addPluginCentralWidget(QWidget* w) override;
  void setCurrentCentralWidget(QWidget* w) override;
  void addPreferencesTab(QWeakPointer<PreferencesTab> tab) override;
  void setWindowCallback(std::function<void(QVBoxLayout*)> callback) override;
  ToolListInterface* getToolList() override;
  void setProjectNodeExpanded(QString project_file, bool expanded) override;
  bool getProjectNodeExpanded(QString project_file) override;
  void beginWaitingState(QObject* receiver, const char* slot) override;
  void endWaitingState() override;

  // ProjectTreeHost.
  QSharedPointer<ProjectList> getProjectList() override;
  QTreeView* getProjectTreeView() override;
  QUndoView* getUndoView() override;
  QDockWidget* getUndoDockWidget() override;
  ProjectTree* projectTree() const { return project_tree_.data(); }

  // Opening, saving and closing projects (the project controller's, with the window's boxes).
  ProjectController* projects() const { return projects_.get(); }
  ProjectPtr loadProject(const QString& file, bool interactive);
  bool saveProjectIfModified(ProjectPtr project, bool auto_save);
  bool saveProjectAs(ProjectPtr project);
  QString saveProjectFile(ProjectPtr project, const QString& new_file, bool lock,
                          bool fail_without_lock, bool save_session);
  bool closeProject(ProjectPtr project, bool no_prompt);

  // ProjectControllerHost.
  QWidget* projectDialogParent() override { return this; }
  IdeWindowInterface* projectWindowInterface() override { return this; }
  void startRenamingTask(const TaskBasePtr& task) override;

 signals:
  void windowActivationRequested();

 public slots:
  void onApplicationMessageReceived(const QString& message);
  void onLocalMessageReceived(LocalMessagePtr msg);
  void onPrintOutputMessage(MessageLevel::Type type, QString msg);
  void onSetProgressValue(ProgressState::Type state, double progress, bool text_displayed,
                          QString text);
  void onSolverSessionBegin(qulonglong sid);
  void onSolverSessionEnd(qulonglong sid, bool all_ok);
  void onSolverProcessError(QString msg);
  void onSolverProcessExit(int exit_code);
  // A solver process that runs but has not connected, and one that connected after all.
  void onSolverProcessWarning(QString msg);
  void onSolverProcessNotice(QString msg);
  void onStopExecutionButtonClicked();
  void onOutputDockClearAllTriggered();
  void onOutputDockTextEditContextMenuRequested(QPoint pointer_pos);
  void onRunSolverTestActionTriggered();
  // Asks about unsaved projects and runs the quit sequence; false when the
  // user kept the window.
  bool onQuitActionTriggered();
  void onShowUsersManualActionTriggered();
  void onOpenExampleDataActionTriggered();
  void onOpenScriptExamplesActionTriggered();
  void onSaveDebugInfoActionTriggered();
  void onUpdateGuiItemsVisibility() override;
  void setupToolList();
  void reloadToolList();
  void onProjectsDockTabSwitch();
  void onActiveToolOrTaskChanged();
  void onRunMenuActionTriggered();
  void onToolActionTriggered(ToolBase::ToolActionType action);
  void onActionOpenRecentFileTriggered();
  void openRecentProject();
  void onCloseCurrentPtwActionTriggered() override;
  void onToggleAllGuiElementsToggled();
  void onShowPreferencesActionTriggered();
  void onShowUpdatesActionTriggered();
  void onShowAboutActionTriggered();
  void startAutoSaveTimer();
  void onPreferencesDialogAccepted();
  void onAutoSaveTimerTriggered();
  // Reopens the projects of the last quit and opens those of the command line.
  void queueLoadStartupProjects();
  void loadStartupProjects();
  void onNewProjectActionTriggered();
  void onOpenProjectActionTriggered();
  void onSaveAllProjectsActionTriggered();
  void onProjectsModified(bool modified);
  void onActiveTaskChange(ProjectPtr old_project, TaskBasePtr old_task, ProjectPtr new_project,
                          TaskBasePtr new_task);
  // The project and task commands; each acts on the list's active project and task.
  void onRenameProjectActionTriggered() override;
  void onSaveProjectActionTriggered() override;
  void onSaveProjectAsActionTriggered() override;
  void onCalculateAllProjectTasksActionTriggered() override;
  void onOpenProjectDirectoryActionTriggered() override;
  void onShowProjectPropertiesActionTriggered() override;
  void onNewTaskActionTriggered() override;
  void onOpenTaskDirectoryActionTriggered() override;
  void onRenameTaskActionTriggered() override;
  void onDuplicateTaskActionTriggered() override;
  void onDeleteTaskActionTriggered() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void setupUi();
  void retranslateUi();
  // Enters (true) or leaves (false) the waiting state; enters nest, and a
  // leave without an enter does nothing.
  void setWaitingState(bool waiting);
  // The question about the open projects' unsaved changes before quitting;
  // false when the user keeps the window. Without modified projects it asks
  // nothing.
  bool confirmQuitWithOpenProjects();
  // Stores the projects, the recent list, the placement, the docks and the
  // sidebar tab, releases the tools and ends the event loop.
  void quit();
  // Tells the user, the first time it is found, that the settings cannot be saved and why.
  void reportSettingsProblem();
  // Reads the recent projects stored by the last run and fills their menu.
  void loadRecentProjects();
  // Stores the recent projects for the next start.
  void storeRecentProjects() const;

  Form ui_{};
  OutputPane* output_pane_ = nullptr;
  QString progress_text_;
  QList<QPointer<QWidget>> plugin_widgets_;
  QList<QWeakPointer<PreferencesTab>> preference_tabs_;
  std::function<void(QVBoxLayout*)> custom_area_callback_;
  QPointer<QUndoView> undo_view_;
  QPointer<ExtendedTabBar> sidebar_tab_bar_;
  WaitingState waiting_state_;
  // The stop controls' connections of each beginWaitingState not yet ended,
  // innermost last, and those of the running solver session: every end
  // removes only its own, so Stop keeps reaching the job.
  QList<QPair<QMetaObject::Connection, QMetaObject::Connection>> plugin_stop_connections_;
  QMetaObject::Connection session_stop_button_, session_stop_action_;
  bool session_waiting_ = false;
  std::unique_ptr<SolverTestJob> solver_test_job_;
  QSharedPointer<ToolList> tool_list_;
  // The list is made first: the tree connects to it when it is made.
  QSharedPointer<ProjectList> project_list_;
  QSharedPointer<ProjectTree> project_tree_;
  std::unique_ptr<ProjectController> projects_;
  int current_sidebar_tab_ = 0;
  bool projects_enabled_ = false;
  QPointer<QWidget> sidebar_title_bar_;
  // Made on first use and kept for the process, so the pages stay set up.
  QPointer<PreferencesDialog> preferences_dialog_;
  QList<QPair<QString, QString>> recent_projects_;  // (name, file)
  QPointer<QMenu> recent_menu_;
  QList<QAction*> recent_actions_;
  QString recent_file_to_open_;
};
