#include "ide/ide_window.h"

#include "common/comm/local_message_comm.h"
#include "common/plugins/ide_plugin_interface.h"
#include "ide/about_dialog.h"
#include "ide/duplicate_task_dialog.h"
#include "ide/ide_application.h"
#include "ide/output_pane.h"
#include "ide/output_paragraph.h"
#include "ide/preferences_dialog.h"
#include "ide/project_controller.h"
#include "ide/project_list.h"
#include "ide/project_tree.h"
#include "ide/public/task_base.h"
#include "ide/solver_runner.h"
#include "ide/solver_test_job.h"
#include "ide/tool_list.h"
#include "ide/updates_dialog.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/content_width_guard.h"
#include "libraries/support_widgets/extended_tab_bar.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMap>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUndoView>
#include <QUrl>
#include <QVBoxLayout>

#include <new>

namespace {

QAction* makeAction(QMainWindow* window, const char* name, const char* icon = nullptr) {
  auto* action = new QAction(window);
  action->setObjectName(QString::fromLatin1(name));
  if (icon != nullptr)
    action->setIcon(QIcon(QStringLiteral(":/ide_icons/22/%1").arg(QLatin1String(icon))));
  return action;
}

template <class T>
T* named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// The tool tip followed by " (shortcut)", or the shortcut alone.
template <class T>
void appendShortcut(T* target, const QKeySequence& shortcut) {
  if (shortcut.isEmpty())
    return;
  const QString text = shortcut.toString(QKeySequence::NativeText);
  const QString tip = target->toolTip();
  target->setToolTip(tip.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(tip, text));
}

// A sidebar page with a bold heading above a scroll area of tool buttons.
QWidget* toolPage(QStackedWidget* stack, const char* page_name, const char* label_name,
                  const char* area_name, const char* widget_name, QLabel** label,
                  QScrollArea** area, QWidget** area_widget, QVBoxLayout** area_layout) {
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
  stack->addWidget(page);
  return page;
}

const char kGeometryKey[] = "ide/ide_window/geometry";
const char kRecentNamesKey[] = "ide/recent_project_names";
const char kRecentFilesKey[] = "ide/recent_project_files";
const int kRecentProjectCount = 12;
const char kWindowStateKey[] = "ide/ide_window/window_state";

// Runs a slot's body that shows what the solver sent; a line or progress
// step that does not fit in memory is dropped with a log line, and the
// window, the job and the connection go on.
template <class F>
void dropOnOutOfMemory(const char* what, F&& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    try {
      logError(QStringLiteral("Out of memory while showing %1, it is dropped.")
                   .arg(QLatin1String(what)));
    } catch (const std::bad_alloc&) {
    }
  }
}

// The absolute path of an entry under a search-path prefix such as "doc": in
// the first folder of the prefix that holds it, else in the first folder
// (where it is missing).
QString searchPathEntry(const char* prefix, const QString& relative) {
  const QStringList folders = QDir::searchPaths(QString::fromLatin1(prefix));
  for (const QString& folder : folders) {
    const QString candidate = QDir(folder).absoluteFilePath(relative);
    if (QFileInfo::exists(candidate))
      return candidate;
  }
  return folders.isEmpty() ? QString() : QDir(folders.first()).absoluteFilePath(relative);
}

QString usersManualFile() {
  return searchPathEntry("doc", QStringLiteral("users_manual/users_manual.pdf"));
}

QString usersManualFolder() {
  return searchPathEntry("doc", QStringLiteral("users_manual/"));
}

}  // namespace

IdeWindow::IdeWindow() : QMainWindow(nullptr) {
  setupUi();
  output_pane_ = new OutputPane(ui_.output_dock_text_edit);
  setupActionIcons();
  applyDpiScaling(this);

  setWindowTitle(QStringLiteral("Calvorin[*]"));
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

  const QList<QPair<QAction*, QKeySequence::StandardKey>> shortcuts = {
      {ui_.action_new_project, QKeySequence::New},
      {ui_.action_open_project, QKeySequence::Open},
      {ui_.action_save_project, QKeySequence::Save},
      {ui_.action_save_project_as, QKeySequence::SaveAs},
      {ui_.action_close_current_ptw, QKeySequence::Close},
      {ui_.action_stop_execution, QKeySequence::Cancel},
      {ui_.action_show_preferences, QKeySequence::Preferences},
      {ui_.action_quit, QKeySequence::Quit},
      {ui_.action_toggle_all_gui_elements, QKeySequence::FullScreen},
      {ui_.action_show_users_manual, QKeySequence::HelpContents},
  };
  for (const auto& entry : shortcuts) {
    entry.first->setShortcuts(entry.second);
    appendShortcut(entry.first, entry.first->shortcut());
  }
  appendShortcut(ui_.stop_execution_button, ui_.stop_execution_button->shortcut());

  connect(ui_.action_quit, &QAction::triggered, this, &IdeWindow::onQuitActionTriggered);
  connect(ui_.action_show_output_dock_window, &QAction::toggled, this,
          &IdeWindow::onUpdateGuiItemsVisibility);
  connect(ui_.action_show_projects_tools_dock_window, &QAction::toggled, this,
          &IdeWindow::onUpdateGuiItemsVisibility);
  connect(ui_.action_run_solver_test, &QAction::triggered, this,
          &IdeWindow::onRunSolverTestActionTriggered);
  connect(ui_.action_close_current_ptw, &QAction::triggered, this,
          &IdeWindow::onCloseCurrentPtwActionTriggered);
  connect(ui_.action_toggle_all_gui_elements, &QAction::triggered, this,
          &IdeWindow::onToggleAllGuiElementsToggled);
  connect(ui_.action_show_preferences, &QAction::triggered, this,
          &IdeWindow::onShowPreferencesActionTriggered);
  connect(ui_.action_show_updates, &QAction::triggered, this,
          &IdeWindow::onShowUpdatesActionTriggered);
  connect(ui_.action_show_about, &QAction::triggered, this, &IdeWindow::onShowAboutActionTriggered);
  connect(ui_.action_new_project, &QAction::triggered, this,
          &IdeWindow::onNewProjectActionTriggered);
  connect(ui_.action_open_project, &QAction::triggered, this,
          &IdeWindow::onOpenProjectActionTriggered);
  connect(ui_.action_save_project, &QAction::triggered, this,
          &IdeWindow::onSaveProjectActionTriggered);
  connect(ui_.action_save_project_as, &QAction::triggered, this,
          &IdeWindow::onSaveProjectAsActionTriggered);
  connect(ui_.action_save_all_projects, &QAction::triggered, this,
          &IdeWindow::onSaveAllProjectsActionTriggered);
  connect(ui_.action_show_users_manual, &QAction::triggered, this,
          &IdeWindow::onShowUsersManualActionTriggered);
  connect(ui_.action_open_example_data, &QAction::triggered, this,
          &IdeWindow::onOpenExampleDataActionTriggered);
  connect(ui_.action_open_script_examples, &QAction::triggered, this,
          &IdeWindow::onOpenScriptExamplesActionTriggered);
  connect(ui_.action_save_debug_info, &QAction::triggered, this,
          &IdeWindow::onSaveDebugInfoActionTriggered);
  const QList<QAction*> tool_actions = {
      ui_.action_tool_import_settings,  ui_.action_tool_export_settings,
      ui_.action_tool_restore_defaults, ui_.action_tool_configure,
      ui_.action_tool_import_results,   ui_.action_tool_export_results};
  for (int i = 0; i < tool_actions.size(); ++i)
    connect(tool_actions[i], &QAction::triggered, this,
            [this, i] { onToolActionTriggered(static_cast<ToolBase::ToolActionType>(i)); });

  const QString app_dir = QCoreApplication::applicationDirPath();
  ui_.action_show_users_manual->setVisible(QFileInfo(usersManualFile()).isFile());
  ui_.action_open_example_data->setVisible(QDir(app_dir + "/example_data").exists());
  ui_.action_open_script_examples->setVisible(QDir(app_dir + "/script_examples").exists());
  ui_.action_show_updates->setVisible(true);

  IdeApplication* application = IdeApplication::instance();
  if (application != nullptr) {
    for (const QPointer<QObject>& plugin : application->loadedPlugins()) {
      auto* ide_plugin = qobject_cast<IdePluginInterface*>(plugin.data());
      if (ide_plugin == nullptr)
        continue;
      logInfo(QStringLiteral("Setting up UI for plugin ") + ide_plugin->getName() + '.');
      ide_plugin->setupWindow(this);
    }
  }
  if (ui_.menu_options->actions().isEmpty()) {
    ui_.menu_options->menuAction()->setVisible(false);
  } else {
    ui_.menu_file->removeAction(ui_.action_show_preferences);
    ui_.menu_options->addAction(ui_.action_show_preferences);
  }

  ui_.execution_progressbar->reset();
  ui_.stop_execution_button->setEnabled(false);
  ui_.action_stop_execution->setEnabled(false);
  ui_.test_toolbar->hide();
  ui_.test_toolbar->deleteLater();
  ui_.test_toolbar = nullptr;

  ui_.undo_history_container_layout->setContentsMargins(0, 0, 0, 0);
  undo_view_ = new QUndoView(ui_.undo_history_container);
  undo_view_->setFrameShape(QFrame::NoFrame);
  ui_.undo_history_container_layout->addWidget(undo_view_);

  // The tree connects to the list when it is made, before the window does: on a change of
  // the active pair the tree reacts first.
  project_list_ = QSharedPointer<ProjectList>::create();
  project_tree_ = QSharedPointer<ProjectTree>::create(QPointer<QMainWindow>(this));
  projects_ = std::make_unique<ProjectController>(this, project_list_);
  connect(projects_.get(), &ProjectController::windowActivationRequested, this,
          &IdeWindow::windowActivationRequested);
  connect(project_list_.data(), &ProjectList::modifiedChanged, this,
          &IdeWindow::onProjectsModified);
  connect(project_list_.data(), &ProjectList::activeTaskChanged, this,
          &IdeWindow::onActiveTaskChange);
  onProjectsModified(false);
  onActiveTaskChange(ProjectPtr(), TaskBasePtr(), ProjectPtr(), TaskBasePtr());

  // Automatic, not direct: a message from another thread must reach the pane
  // on the GUI thread.
  connect(&MessageOutputRegisterer::instance(),
          SIGNAL(messageReceived(MessageLevel::Type, QString)), this,
          SLOT(onPrintOutputMessage(MessageLevel::Type, QString)));
  connect(&ProgressValueRegisterer::instance(),
          SIGNAL(progressSet(ProgressState::Type, double, bool, QString)), this,
          SLOT(onSetProgressValue(ProgressState::Type, double, bool, QString)));

  restorePlacement(IdeApplication::instance() == nullptr ||
                   IdeApplication::instance()->isFirstInstance());

  for (const QPointer<QWidget>& widget : plugin_widgets_)
    if (widget)
      widget->hide();
  undo_view_->setGroup(nullptr);
  ui_.undo_dock_widget->hide();

  ui_.output_dock_text_edit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui_.output_dock_text_edit, &QPlainTextEdit::customContextMenuRequested, this,
          &IdeWindow::onOutputDockTextEditContextMenuRequested);

  emitMessageOutput(MessageLevel::Info, tr("%1 started.").arg(QCoreApplication::applicationName()));
  reportSettingsProblem();

  if (application != nullptr) {
    const QSharedPointer<LocalMessageComm> comm = application->getLocalMessageComm();
    if (comm) {
      connect(comm.data(), &LocalMessageComm::messageReceived, this,
              &IdeWindow::onLocalMessageReceived);
      connect(comm.data(), &LocalMessageComm::sessionBegun, this, &IdeWindow::onSolverSessionBegin);
      connect(comm.data(), &LocalMessageComm::sessionEnded, this, &IdeWindow::onSolverSessionEnd);
    }
    if (SolverRunner* runner = application->solverRunner()) {
      connect(runner, &ClientRunner::errorHappened, this, &IdeWindow::onSolverProcessError);
      connect(runner, &ClientRunner::processExited, this, &IdeWindow::onSolverProcessExit);
    }
  }

  // Absent at the first start: an empty list, not a missing-key report in the log.
  const auto stored_list = [](const char* key) {
    const QString name = QString::fromLatin1(key);
    return AppSettings::valueExists(name) ? AppSettings::getValue(name).toStringList()
                                          : QStringList();
  };
  const QStringList names = stored_list(kRecentNamesKey);
  const QStringList files = stored_list(kRecentFilesKey);
  for (int i = 0; i < std::min(names.size(), files.size()); ++i)
    recent_projects_.append({names[i], files[i]});
  updateRecentProjectsMenu(true);

  setupToolList();
  ui_.pt_dock_stacked_widget->setCurrentWidget(ui_.pt_empty_tab);
  QTimer::singleShot(50, this, &IdeWindow::reloadToolList);
}

IdeWindow::~IdeWindow() {
  logDump(QStringLiteral("IdeWindow deleting..."));
}

IdeWindow::Placement IdeWindow::defaultPlacement(const QRect& available) {
  Placement placement;
  placement.geometry = QRect(
      available.topLeft() + QPoint(10, 10),
      QSize(static_cast<int>(available.width() * 0.9), static_cast<int>(available.height() * 0.9)));
  placement.maximized = available.height() < 800;
  return placement;
}

QList<QPointer<QMainWindow>>& IdeWindow::mainWindows() {
  static QList<QPointer<QMainWindow>> windows;
  return windows;
}

void IdeWindow::pruneWindowList() {
  QList<QPointer<QMainWindow>>& windows = mainWindows();
  for (int i = windows.size() - 1; i >= 0; --i)
    if (!windows[i])
      windows.removeAt(i);
}

void IdeWindow::restorePlacement(bool first) {
  if (AppSettings::valueExists(QString::fromLatin1(kGeometryKey))) {
    restoreGeometry(AppSettings::getValue(QString::fromLatin1(kGeometryKey)).toByteArray());
    if (!isMaximized() && !first)
      move(pos() + QPoint(30, 30));
    // A placement stored at another scale or on a larger screen would leave the output pane
    // and Stop out of reach. Before the window is shown its frame is not known: leave room
    // for a title bar.
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (screen == nullptr)
      screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && !isMaximized() && !isFullScreen()) {
      QMargins frame(geometry().left() - frameGeometry().left(),
                     geometry().top() - frameGeometry().top(),
                     frameGeometry().right() - geometry().right(),
                     frameGeometry().bottom() - geometry().bottom());
      if (frame.isNull())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
      const QRect fitted = fittedGeometry(geometry(), screen->availableGeometry(), frame);
      if (fitted != geometry())
        setGeometry(fitted);
    }
  } else {
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (screen == nullptr)
      screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const Placement placement = defaultPlacement(screen->availableGeometry());
      move(placement.geometry.topLeft());
      resize(placement.geometry.size());
      if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    }
  }
  if (AppSettings::valueExists(QString::fromLatin1(kWindowStateKey))) {
    restoreState(AppSettings::getValue(QString::fromLatin1(kWindowStateKey)).toByteArray(), 0);
  } else {
    const double factor = std::max(QApplication::desktop()->logicalDpiX(), 96) / 96.0;
    resizeDocks({ui_.pt_dock}, {static_cast<int>(factor * 290)}, Qt::Horizontal);
    resizeDocks({ui_.output_dock}, {static_cast<int>(factor * 100)}, Qt::Vertical);
  }
}

QRect IdeWindow::fittedGeometry(const QRect& geometry, const QRect& available,
                                const QMargins& frame) {
  const QRect area = available.marginsRemoved(frame);
  QRect fitted(geometry.topLeft(), geometry.size().boundedTo(area.size()));
  if (fitted.right() > area.right())
    fitted.moveRight(area.right());
  if (fitted.bottom() > area.bottom())
    fitted.moveBottom(area.bottom());
  if (fitted.left() < area.left())
    fitted.moveLeft(area.left());
  if (fitted.top() < area.top())
    fitted.moveTop(area.top());
  return fitted;
}

void IdeWindow::setupUi() {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("IdeWindow"));
  resize(982, 652);
  Form& f = ui_;
  f.action_open_project = makeAction(this, "action_open_project", "document-open.png");
  f.action_save_project = makeAction(this, "action_save_project", "document-save.png");
  f.action_save_project_as = makeAction(this, "action_save_project_as", "document-save-as.png");
  f.action_new_project = makeAction(this, "action_new_project", "document-new.png");
  f.action_quit = makeAction(this, "action_quit", "application-exit.png");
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
  f.action_show_menu_bar->setCheckable(true);
  f.action_show_menu_bar->setChecked(true);
  f.action_show_output_dock_window = makeAction(this, "action_show_output_dock_window");
  f.action_show_output_dock_window->setCheckable(true);
  f.action_show_output_dock_window->setChecked(true);
  f.action_show_projects_tools_dock_window =
      makeAction(this, "action_show_projects_tools_dock_window");
  f.action_show_projects_tools_dock_window->setCheckable(true);
  f.action_show_projects_tools_dock_window->setChecked(true);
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
  f.plugin_area_stacked = named(new QStackedWidget(f.window_central_widget), "plugin_area_stacked");
  f.plugin_area_task = named(new QWidget(), "plugin_area_task");
  auto* task_layout = new QVBoxLayout(f.plugin_area_task);
  task_layout->setContentsMargins(2, 2, 2, 2);
  f.task_stacked_widget = named(new QStackedWidget(f.plugin_area_task), "task_stacked_widget");
  f.empty_task_page_widget = named(new QWidget(), "empty_task_page_widget");
  f.task_stacked_widget->addWidget(f.empty_task_page_widget);
  task_layout->addWidget(f.task_stacked_widget);
  f.plugin_area_stacked->addWidget(f.plugin_area_task);
  f.plugin_area_tools = named(new QWidget(), "plugin_area_tools");
  auto* tools_layout = new QVBoxLayout(f.plugin_area_tools);
  tools_layout->setContentsMargins(2, 2, 2, 2);
  f.tools_tab_widget = named(new ExtendedTabWidget(f.plugin_area_tools), "tools_tab_widget");
  f.tools_tab_widget->setTabsClosable(true);
  f.tools_tab_widget->setMovable(true);
  tools_layout->addWidget(f.tools_tab_widget);
  f.plugin_area_stacked->addWidget(f.plugin_area_tools);
  f.plugin_area_custom = named(new QWidget(), "plugin_area_custom");
  auto* custom_layout = new QVBoxLayout(f.plugin_area_custom);
  custom_layout->setContentsMargins(2, 2, 2, 2);
  f.custom_area_frame = named(new QFrame(f.plugin_area_custom), "custom_area_frame");
  f.custom_area_frame->setFrameShape(QFrame::Box);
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

  f.project_tool_bar = named(new QToolBar(this), "project_tool_bar");
  addToolBar(Qt::TopToolBarArea, f.project_tool_bar);
  f.project_tool_bar->addActions({f.action_new_project, f.action_open_project,
                                  f.action_save_project, f.action_save_all_projects});

  // Sidebar.
  f.pt_dock = named(new QDockWidget(this), "pt_dock");
  f.pt_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  f.dockWidgetContents = named(new QWidget(), "dockWidgetContents");
  auto* dock_grid = new QGridLayout(f.dockWidgetContents);
  dock_grid->setHorizontalSpacing(0);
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
  tab_box->addWidget(f.pt_dock_tabbar_container, 1);
  dock_grid->addLayout(tab_box, 0, 0);
  f.pt_dock_stacked_widget =
      named(new QStackedWidget(f.dockWidgetContents), "pt_dock_stacked_widget");
  f.pt_empty_tab = named(new QWidget(), "pt_empty_tab");
  f.pt_dock_stacked_widget->addWidget(f.pt_empty_tab);
  f.pt_projects_tab = named(new QWidget(), "pt_projects_tab");
  auto* projects_outer = new QVBoxLayout(f.pt_projects_tab);
  projects_outer->setContentsMargins(0, 0, 0, 0);
  auto* projects_inner_widget = new QWidget(f.pt_projects_tab);
  auto* projects_inner = new QVBoxLayout(projects_inner_widget);
  projects_inner->setContentsMargins(1, 1, 1, 1);
  f.projects_treeview = named(new QTreeView(projects_inner_widget), "projects_treeview");
  f.projects_treeview->setContextMenuPolicy(Qt::CustomContextMenu);
  f.projects_treeview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  f.projects_treeview->setHeaderHidden(true);
  f.projects_treeview->header()->setStretchLastSection(false);
  projects_inner->addWidget(f.projects_treeview);
  projects_outer->addWidget(projects_inner_widget);
  f.pt_dock_stacked_widget->addWidget(f.pt_projects_tab);
  QVBoxLayout* unused_layout = nullptr;
  f.pt_analysis_tab = toolPage(f.pt_dock_stacked_widget, "pt_analysis_tab", "run_analysis_label",
                               "analysis_scroll_area", "analysis_scroll_area_widget",
                               &f.run_analysis_label, &f.analysis_scroll_area,
                               &f.analysis_scroll_area_widget, &f.tools_scroll_area_layout);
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
  dock_grid->setRowStretch(0, 1);
  dock_grid->setColumnStretch(1, 1);
  f.pt_dock->setWidget(f.dockWidgetContents);
  addDockWidget(Qt::LeftDockWidgetArea, f.pt_dock);

  f.test_toolbar = named(new QToolBar(this), "test_toolbar");
  addToolBar(Qt::TopToolBarArea, f.test_toolbar);
  f.test_toolbar->addAction(f.action_run_solver_test);

  // Output pane.
  f.output_dock = named(new QDockWidget(this), "output_dock");
  f.output_dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  f.dockWidgetContents_2 = named(new QWidget(), "dockWidgetContents_2");
  auto* output_layout = new QVBoxLayout(f.dockWidgetContents_2);
  output_layout->setContentsMargins(0, 0, 0, 0);
  f.output_dock_text_edit =
      named(new QPlainTextEdit(f.dockWidgetContents_2), "output_dock_text_edit");
  f.output_dock_text_edit->setReadOnly(true);
  f.output_dock_text_edit->setTabChangesFocus(true);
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
  f.undo_history_container_layout =
      named(new QVBoxLayout(f.undo_history_container), "undo_history_container_layout");
  f.undo_history_container_layout->setContentsMargins(0, 0, 0, 0);
  undo_layout->addWidget(f.undo_history_container);
  f.undo_dock_widget->setWidget(f.dockWidgetContents_3);
  addDockWidget(Qt::LeftDockWidgetArea, f.undo_dock_widget);

  setTabOrder(f.pt_dock_tabbar_application_button, f.projects_treeview);
  setTabOrder(f.projects_treeview, f.tools_tab_widget);
  setTabOrder(f.tools_tab_widget, f.vna_control_scroll_area);
  setTabOrder(f.vna_control_scroll_area, f.deembedding_scroll_area);
  setTabOrder(f.deembedding_scroll_area, f.analysis_scroll_area);
  setTabOrder(f.analysis_scroll_area, f.applications_scroll_area);
  setTabOrder(f.applications_scroll_area, f.stop_execution_button);
  setTabOrder(f.stop_execution_button, f.output_dock_text_edit);

  retranslateUi();
  f.plugin_area_stacked->setCurrentIndex(1);
  f.task_stacked_widget->setCurrentIndex(0);
  f.tools_tab_widget->setCurrentIndex(-1);
  f.pt_dock_stacked_widget->setCurrentIndex(0);
  QMetaObject::connectSlotsByName(this);
}

void IdeWindow::retranslateUi() {
  Form& f = ui_;
  const auto text = [](QAction* action, const char* label, const char* tip = nullptr) {
    action->setText(tr(label));
    if (tip != nullptr)
      action->setToolTip(tr(tip));
  };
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

// --- Interface for plugins -------------------------------------------------

namespace {

// An object of the menu bar found by its name, with the menu bar or menu that shows it.
struct MenuBarEntry {
  QObject* object = nullptr;
  QWidget* holder = nullptr;
};

void searchShownEntries(QWidget* holder, const QString& name, MenuBarEntry& found,
                        QList<QWidget*>& seen) {
  if (seen.contains(holder))
    return;
  seen << holder;
  for (QAction* action : holder->actions()) {
    if (!action->objectName().isEmpty() && action->objectName() == name) {
      found = {action, holder};
      return;
    }
    if (QMenu* menu = action->menu()) {
      if (menu->objectName() == name) {
        found = {menu, holder};
        return;
      }
      searchShownEntries(menu, name, found, seen);
      if (found.object != nullptr)
        return;
    }
  }
}

// The first entry of that name: what the menu bar shows, in menu order and into submenus
// (the form's actions belong to the window, a plugin's menus to their plugin), else any
// other descendant of the menu bar.
MenuBarEntry findMenuBarEntry(QMenuBar* bar, const QString& name) {
  MenuBarEntry found;
  if (name.isEmpty())
    return found;
  QList<QWidget*> seen;
  searchShownEntries(bar, name, found, seen);
  if (found.object == nullptr) {
    found.object = bar->findChild<QObject*>(name);
    if (found.object != nullptr)
      found.holder = qobject_cast<QWidget*>(found.object->parent());
  }
  return found;
}

}  // namespace

void IdeWindow::addPluginMenu(QMenu* menu, QString append_to) {
  if (!PELZO_SOFT_ASSERT(menu))
    return;
  if (append_to.isEmpty()) {
    menu->menuAction()->setEnabled(false);
    ui_.menu_bar->insertMenu(ui_.menu_help->menuAction(), menu);
    return;
  }
  auto* target = qobject_cast<QMenu*>(findMenuBarEntry(ui_.menu_bar, append_to).object);
  if (target == nullptr) {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Menu append to \"%1\" requested, no such object.").arg(append_to));
    return;
  }
  menu->menuAction()->setEnabled(false);
  target->addMenu(menu);
}

void IdeWindow::insertPluginMenu(QMenu* menu, QString before) {
  if (!PELZO_SOFT_ASSERT(menu && menu->menuAction() && !before.isEmpty()))
    return;
  const MenuBarEntry place = findMenuBarEntry(ui_.menu_bar, before);
  auto* action = qobject_cast<QAction*>(place.object);
  if (action == nullptr) {
    logWarning(
        QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
        QStringLiteral("Menu insertion before \"%1\" requested, no such object.").arg(before));
    return;
  }
  if (place.holder == ui_.menu_bar) {
    ui_.menu_bar->insertMenu(action, menu);
  } else if (auto* holder_menu = qobject_cast<QMenu*>(place.holder)) {
    holder_menu->insertMenu(action, menu);
  } else {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Menu insertion before \"%1\" requested, object exists but it's not "
                              "QAction or QMenuBar.")
                   .arg(before));
    return;
  }
  menu->menuAction()->setEnabled(false);
}

void IdeWindow::addPluginMenuAction(QAction* action, QString append_to) {
  if (!PELZO_SOFT_ASSERT(action && !append_to.isEmpty()))
    return;
  auto* target = qobject_cast<QMenu*>(findMenuBarEntry(ui_.menu_bar, append_to).object);
  if (target == nullptr) {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Action append to \"%1\" requested, no such object.").arg(append_to));
    return;
  }
  target->addAction(action);
  action->setVisible(false);
}

void IdeWindow::insertPluginMenuAction(QAction* action, QString before) {
  if (!PELZO_SOFT_ASSERT(action && action->parent() && !before.isEmpty()))
    return;
  auto* place = qobject_cast<QAction*>(findMenuBarEntry(ui_.menu_bar, before).object);
  if (place == nullptr) {
    logWarning(
        QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
        QStringLiteral("Action insertion before \"%1\" requested, no such object.").arg(before));
    return;
  }
  // The plugin makes its action with the target menu as parent.
  auto* menu = qobject_cast<QMenu*>(action->parent());
  if (menu == nullptr) {
    logWarning(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Action insertion before \"%1\" requested, object exists but it's "
                              "not QAction.")
                   .arg(before));
    return;
  }
  menu->insertAction(place, action);
  action->setVisible(false);
}

void IdeWindow::addPluginDockWidget(Qt::DockWidgetArea area, QDockWidget* dock,
                                    Qt::Orientation orientation) {
  if (!PELZO_SOFT_ASSERT(dock))
    return;
  addDockWidget(area, dock, orientation);
  plugin_widgets_ << dock;
}

void IdeWindow::resizePluginDockWidget(QDockWidget* dock, int height) {
  resizeDocks({dock}, {std::min(height, this->height() / 2)}, Qt::Vertical);
}

void IdeWindow::addPluginToolBar(Qt::ToolBarArea area, QToolBar* tool_bar) {
  if (!PELZO_SOFT_ASSERT(tool_bar))
    return;
  tool_bar->setEnabled(false);
  addToolBar(area, tool_bar);
  plugin_widgets_ << tool_bar;
}

void IdeWindow::addPluginCentralWidget(QWidget* w) {
  if (!PELZO_SOFT_ASSERT(w))
    return;
  ui_.task_stacked_widget->addWidget(w);
}

void IdeWindow::setCurrentCentralWidget(QWidget* w) {
  ui_.task_stacked_widget->setCurrentWidget(w != nullptr ? w : ui_.empty_task_page_widget);
}

void IdeWindow::addPreferencesTab(QWeakPointer<PreferencesTab> tab) {
  preference_tabs_ << tab;
}

void IdeWindow::onShowPreferencesActionTriggered() {
  if (preferences_dialog_.isNull())
    preferences_dialog_ = new PreferencesDialog(preference_tabs_, projects_enabled_, this);
  else
    preferences_dialog_->setParent(this, preferences_dialog_->windowFlags());
  connect(preferences_dialog_, &QDialog::accepted, this, &IdeWindow::onPreferencesDialogAccepted,
          Qt::UniqueConnection);
  preferences_dialog_->loadValues();
  preferences_dialog_->show();
  preferences_dialog_->raise();
}

void IdeWindow::onShowUpdatesActionTriggered() {
  UpdatesDialog dialog(this);
  dialog.exec();
}

void IdeWindow::onShowAboutActionTriggered() {
  AboutDialog dialog(this);
  dialog.exec();
}

void IdeWindow::startAutoSaveTimer() {
  projects_->applyAutoSaveSettings();
}

void IdeWindow::onPreferencesDialogAccepted() {
  projects_->applyAutoSaveSettings();
}

void IdeWindow::onAutoSaveTimerTriggered() {
  projects_->autoSaveModifiedProjects();
}

void IdeWindow::setWindowCallback(std::function<void(QVBoxLayout*)> callback) {
  custom_area_callback_ = std::move(callback);
}

void IdeWindow::beginWaitingState(QObject* receiver, const char* slot) {
  plugin_stop_connections_.append(
      qMakePair(connect(ui_.stop_execution_button, SIGNAL(clicked(bool)), receiver, slot),
                connect(ui_.action_stop_execution, SIGNAL(triggered(bool)), receiver, slot)));
  setWaitingState(true);
}

void IdeWindow::endWaitingState() {
  // An end without its begin would cut another caller's stop or leave its
  // waiting state early.
  if (plugin_stop_connections_.isEmpty())
    return;
  const auto connections = plugin_stop_connections_.takeLast();
  disconnect(connections.first);
  disconnect(connections.second);
  setWaitingState(false);
}

void IdeWindow::setWaitingState(bool waiting) {
  if (waiting) {
    if (!waiting_state_.enter())
      return;
    logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Entering waiting state."));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    pruneWindowList();
    WaitingState::setOtherWindowsEnabled(mainWindows(), this, false);
    waiting_state_.hideModalWindows();
    ui_.stop_execution_button->setEnabled(true);
    ui_.action_stop_execution->setEnabled(true);

    QList<QPointer<QWidget>> widgets = {ui_.plugin_area_task,
                                        ui_.project_tool_bar,
                                        ui_.pt_dock_stacked_widget,
                                        sidebar_tab_bar_.data(),
                                        ui_.undo_dock_widget,
                                        ui_.tools_tab_widget->tabBar(),
                                        ui_.tools_tab_widget->findChild<QStackedWidget*>()};
    widgets << plugin_widgets_;
    QList<QAction*> actions;
    for (QAction* action : ui_.menu_bar->actions())
      if (action->isVisible() && action != ui_.menu_file->menuAction())
        actions << action;
    for (QAction* action : ui_.menu_file->actions())
      if (action != ui_.action_quit && action != ui_.action_stop_execution)
        actions << action;
    waiting_state_.disable(actions, widgets);
    return;
  }
  if (!waiting_state_.leave())
    return;
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Leaving waiting state."));
  pruneWindowList();
  WaitingState::setOtherWindowsEnabled(mainWindows(), this, true);
  waiting_state_.showHiddenWindows();
  ui_.stop_execution_button->setEnabled(false);
  ui_.action_stop_execution->setEnabled(false);
  waiting_state_.restore();
  setGlobalProgress(ProgressState::Stopped, 0, true, QString(), false);
  setGlobalProgress(ProgressState::GlobalText, 0, false, QString(), false);
  QApplication::restoreOverrideCursor();
}

// --- Solver output and progress -------------------------------------------

void IdeWindow::onApplicationMessageReceived(const QString& message) {
  // A ping only tells that another workbench started: nothing opens and the
  // window stays where it is. Forwarded project files open and raise it.
  logInfo(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
          QStringLiteral("Message from another instance: \"%1\".").arg(message));
  projects_->onApplicationMessage(message);
}

void IdeWindow::onLocalMessageReceived(LocalMessagePtr msg) {
  dropOnOutOfMemory("a solver message", [&] {
    const qint32 type = msg->getType();
    if (type == LocalMessage::Progress) {
      const auto p = msg.staticCast<ProgressMessage>();
      setGlobalProgress(p->getState(), p->getProgress(), p->getTextDisplayed(), p->getText(), true);
    } else if (type == LocalMessage::Output) {
      const auto o = msg.staticCast<OutputMessage>();
      emitMessageOutput(o->getLevel(), o->getText());
    } else if (type >= 0 && type <= 6 && type != LocalMessage::DataChunk) {
      logError(QStringLiteral("Received message of invalid type: %1").arg(type));
    }
  });
}

void IdeWindow::onPrintOutputMessage(MessageLevel::Type type, QString msg) {
  dropOnOutOfMemory("a message in the output pane", [&] { output_pane_->append(type, msg); });
}

void IdeWindow::onSetProgressValue(ProgressState::Type state, double progress, bool text_displayed,
                                   QString text) {
  QProgressBar* bar = ui_.execution_progressbar;
  QString label = progress_text_;
  switch (state) {
    case ProgressState::Unknown:
      bar->setRange(0, 0);
      break;
    case ProgressState::Value: {
      bar->setRange(0, 1000);
      if (!text_displayed)
        label = progress_text_;
      else if (!progress_text_.isEmpty())
        label = QStringLiteral("%1: %2").arg(progress_text_, text);
      else
        label = text;
      const int value = static_cast<int>(progress * 1000);
      bar->setValue(value);
      logDump(QStringLiteral("Setting progress value to %1, global text: \"%2\".")
                  .arg(value)
                  .arg(progress_text_));
      break;
    }
    case ProgressState::Stopped:
      bar->setRange(0, 1000);
      bar->reset();
      break;
    case ProgressState::GlobalText:
      progress_text_ = text;
      logDump(QStringLiteral("Setting global progress text: \"%1\".").arg(progress_text_));
      break;
    default:
      break;
  }
  const bool busy = bar->minimum() == 0 && bar->maximum() == 0;
  if (!label.isEmpty() && !busy) {
    bar->setFormat(label);
    bar->setTextVisible(true);
  } else {
    bar->setTextVisible(false);
  }
}

void IdeWindow::onSolverSessionBegin(qulonglong) {
  if (session_waiting_)
    return;
  session_waiting_ = true;
  session_stop_button_ = connect(ui_.stop_execution_button, &QPushButton::clicked, this,
                                 &IdeWindow::onStopExecutionButtonClicked);
  session_stop_action_ = connect(ui_.action_stop_execution, &QAction::triggered, this,
                                 &IdeWindow::onStopExecutionButtonClicked);
  setWaitingState(true);
}

void IdeWindow::onSolverSessionEnd(qulonglong, bool) {
  // Only the session's own enter is left: a plugin's waiting state stays.
  if (!session_waiting_)
    return;
  session_waiting_ = false;
  disconnect(session_stop_button_);
  disconnect(session_stop_action_);
  setWaitingState(false);
}

void IdeWindow::onSolverProcessError(QString msg) {
  emitMessageOutput(MessageLevel::Error, tr("Solver process terminated: ") + msg + '.');
}

void IdeWindow::onSolverProcessExit(int exit_code) {
  if (exit_code != 0)
    emitMessageOutput(MessageLevel::Error,
                      tr("Solver process exited with error level %1.").arg(exit_code));
}

void IdeWindow::onStopExecutionButtonClicked() {
  emitMessageOutput(MessageLevel::Warning, tr("Calculation aborted."));
  if (IdeApplicationInterface* application = IdeApplicationInterface::instance())
    application->restartSolverSystem();
}

void IdeWindow::onOutputDockClearAllTriggered() {
  output_pane_->clear();
}

void IdeWindow::onOutputDockTextEditContextMenuRequested(QPoint pointer_pos) {
  std::unique_ptr<QMenu> menu(ui_.output_dock_text_edit->createStandardContextMenu());
  QPlainTextEdit* pane = ui_.output_dock_text_edit;
  connect(menu->addAction(tr("Clear &All")), &QAction::triggered, output_pane_, &OutputPane::clear);
  menu->exec(pane->mapToGlobal(pointer_pos));
}

void IdeWindow::onRunSolverTestActionTriggered() {
  if (!solver_test_job_)
    solver_test_job_ = std::make_unique<SolverTestJob>();
  solver_test_job_->start();
}

bool IdeWindow::onQuitActionTriggered() {
  if (!confirmQuitWithOpenProjects())
    return false;
  quit();
  return true;
}

bool IdeWindow::confirmQuitWithOpenProjects() {
  // Save All, Discard or Cancel for the modified projects; without modified
  // projects quitting asks nothing.
  return projects_->confirmQuit();
}

void IdeWindow::quit() {
  // The active and the open projects' files, each project closed without a
  // question.
  projects_->closeAllProjectsForQuit();

  QStringList names, files;
  for (const auto& entry : recent_projects_) {
    names << entry.first;
    files << entry.second;
  }
  AppSettings::setValue(QString::fromLatin1(kRecentNamesKey), names);
  AppSettings::setValue(QString::fromLatin1(kRecentFilesKey), files);

  // The tools, their tabs and widgets go with the list's last reference.
  tool_list_.reset();

  AppSettings::setValue(QString::fromLatin1(kGeometryKey), saveGeometry());
  AppSettings::setValue(QString::fromLatin1(kWindowStateKey), saveState(0));
  AppSettings::setValue(QStringLiteral("ide/show_output_dock_window"),
                        ui_.action_show_output_dock_window->isChecked());
  AppSettings::setValue(QStringLiteral("ide/show_projects_tools_dock_window"),
                        ui_.action_show_projects_tools_dock_window->isChecked());
  AppSettings::setValue(QStringLiteral("ide/ide_window/pt_active_tab"), current_sidebar_tab_);
  AppSettings::sync();
  reportSettingsProblem();
  logDump(QStringLiteral("IdeApplication::quit(): Trying to exit the main loop..."));
  QCoreApplication::exit(0);
}

void IdeWindow::reportSettingsProblem() {
  // Once per run: the store keeps working in memory, so every later save would only repeat it.
  static bool told = false;
  const QString problem = AppSettings::saveProblem();
  if (told || problem.isEmpty())
    return;
  told = true;
  logError(problem);
  emitMessageOutput(MessageLevel::Warning,
                    tr("%1 Preferences, the window placement and tool settings changed in this "
                       "session are kept only until the workbench ends.")
                        .arg(problem));
}

void IdeWindow::onShowUsersManualActionTriggered() {
  // A missing file counts as a failure: the desktop's opener would only
  // report it later, outside the workbench.
  const QString manual = usersManualFile();
  if (QFileInfo(manual).isFile() && modalQuestions().openUrl(QUrl::fromLocalFile(manual)))
    return;
  const QString folder = usersManualFolder();
  if (QFileInfo(folder).isDir() && modalQuestions().openUrl(QUrl::fromLocalFile(folder)))
    return;
  emitMessageOutput(MessageLevel::Warning, tr("Cannot open user's manual."));
}

void IdeWindow::onOpenExampleDataActionTriggered() {
  modalQuestions().openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/example_data")));
}

void IdeWindow::onOpenScriptExamplesActionTriggered() {
  modalQuestions().openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/script_examples")));
}

QString IdeWindow::debugInfoFileName(const QDateTime& when) {
  return tr("%1_debug_log_%2", "filename")
      .arg(QStringLiteral("orim"), when.toString(QStringLiteral("yyyy-MM-dd_hhmmss")));
}

void IdeWindow::onSaveDebugInfoActionTriggered() {
  const QString file = showSaveDialog(
      this, tr("Save Debug Information"), debugInfoFileName(QDateTime::currentDateTime()),
      QStringLiteral("ide/import_export"),
      {tr("Text Files") + QStringLiteral(" (*.txt)"), tr("All Files") + QStringLiteral(" (*)")},
      {QStringLiteral(".txt"), QString()});
  if (file.isEmpty())
    return;
  QString error;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IdeApplicationInterface* application = IdeApplicationInterface::instance();
    const QByteArray log = application != nullptr ? application->getDebugLog() : QByteArray();
    error = saveDataToFile(file, log.constData(), log.size());
    QApplication::restoreOverrideCursor();
  }
  if (!error.isEmpty()) {
    modalQuestions().critical(this, tr("Error Saving File"), error, QMessageBox::Close);
    return;
  }
  emitMessageOutput(MessageLevel::Important,
                    tr("Saved debug information to \"%1\".").arg(QDir::toNativeSeparators(file)));
}

void IdeWindow::onUpdateGuiItemsVisibility() {
  ui_.pt_dock->setVisible(ui_.action_show_projects_tools_dock_window->isChecked());
  ui_.output_dock->setVisible(ui_.action_show_output_dock_window->isChecked());
  if (!sidebar_title_bar_) {
    sidebar_title_bar_ = new QWidget(ui_.pt_dock);
    ui_.pt_dock->setTitleBarWidget(sidebar_title_bar_);
  }
  ui_.pt_dock_tabbar_application_button->hide();
  if (sidebar_tab_bar_)
    sidebar_tab_bar_->setStyleSheet(QString());
}

void IdeWindow::onToggleAllGuiElementsToggled() {
  const bool any = ui_.action_show_output_dock_window->isChecked() ||
                   ui_.action_show_projects_tools_dock_window->isChecked();
  ui_.action_show_output_dock_window->setChecked(!any);
  ui_.action_show_projects_tools_dock_window->setChecked(!any);
}

// --- Tool list and sidebar --------------------------------------------------

namespace {

enum class AreaKind { None, Project, Tool, Custom };

AreaKind areaKind(int tab) {
  switch (tab) {
    case 1:
      return AreaKind::Project;
    case 2:
    case 3:
    case 5:
      return AreaKind::Tool;
    case 4:
      return AreaKind::Custom;
    default:
      return AreaKind::None;
  }
}

// What was active when its area was left; a deleted one counts as absent.
ToolBaseWeakPtr& lastActiveTool() {
  static ToolBaseWeakPtr tool;
  return tool;
}
QPointer<Project>& lastActiveProject() {
  static QPointer<Project> project;
  return project;
}

}  // namespace

ToolListInterface* IdeWindow::getToolList() {
  return tool_list_.data();
}

QTabBar* IdeWindow::sidebarTabBar() const {
  return sidebar_tab_bar_.data();
}

void IdeWindow::setupToolList() {
  tool_list_.reset(new ToolList(this));
  tool_list_->setGroupScrollAreas({{0, ui_.analysis_scroll_area},
                                   {1, ui_.applications_scroll_area},
                                   {2, ui_.vna_control_scroll_area},
                                   {3, ui_.deembedding_scroll_area}});
  ui_.tools_tab_widget->setTabRenameEnabled(true);
  connect(ui_.tools_tab_widget, &QTabWidget::currentChanged, tool_list_.data(),
          &ToolList::onCurrentTabChanged);
  connect(ui_.tools_tab_widget, &QTabWidget::tabCloseRequested, tool_list_.data(),
          &ToolList::onTabCloseRequested);
  connect(tool_list_.data(), &ToolList::activeToolChanged, this,
          &IdeWindow::onActiveToolOrTaskChanged);

  sidebar_tab_bar_ = new ExtendedTabBar(ui_.pt_dock_tabbar_container);
  sidebar_tab_bar_->setAutoHide(true);
  sidebar_tab_bar_->setShape(QTabBar::RoundedWest);
  sidebar_tab_bar_->setDrawBase(true);
  sidebar_tab_bar_->setDocumentMode(true);
  sidebar_tab_bar_->setExpanding(false);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHorizontalStretch(0);
  policy.setVerticalStretch(1);
  policy.setHeightForWidth(sidebar_tab_bar_->sizePolicy().hasHeightForWidth());
  sidebar_tab_bar_->setSizePolicy(policy);
  ui_.pt_dock_tabbar_container_layout->addWidget(sidebar_tab_bar_);
  connect(sidebar_tab_bar_, &QTabBar::currentChanged, this, &IdeWindow::onProjectsDockTabSwitch);

  const auto flag = [](const char* key) {
    const QString name = QString::fromLatin1(key);
    return !AppSettings::valueExists(name) || AppSettings::getValue(name).toBool();
  };
  ui_.action_show_output_dock_window->setChecked(flag("ide/show_output_dock_window"));
  ui_.action_show_projects_tools_dock_window->setChecked(
      flag("ide/show_projects_tools_dock_window"));
  onUpdateGuiItemsVisibility();
}

void IdeWindow::reloadToolList() {
  // After the quit sequence released the tools there is nothing to list.
  if (!tool_list_)
    return;
  tool_list_->rebuildToolButtons();
  projects_enabled_ = !TaskBase::createAllTasks().isEmpty();
  int counts[4];
  bool any_tool = false;
  for (int group = 0; group < 4; ++group) {
    counts[group] = tool_list_->getToolCount(group);
    any_tool = any_tool || counts[group] > 0;
  }
  QStringList title;
  if (projects_enabled_)
    title << tr("Projects");
  if (any_tool)
    title << tr("Tools");
  ui_.pt_dock->setWindowTitle(title.join(QStringLiteral(", ")));
  ui_.action_show_projects_tools_dock_window->setText(
      tr("Show %1").arg(ui_.pt_dock->windowTitle()));

  // Rebuilding the tabs is not a switch by the user.
  const QSignalBlocker blocker(sidebar_tab_bar_);
  while (sidebar_tab_bar_->count() > 0) sidebar_tab_bar_->removeTab(0);
  const struct {
    QString text;
    int tab;
    bool shown;
  } tabs[] = {
      {tr("Pro&jects"), 1, projects_enabled_}, {tr("&VNA Control"), 4, counts[2] > 0},
      {tr("A&nalysis"), 2, counts[0] > 0},     {tr("&De-Embedding"), 5, counts[3] > 0},
      {tr("A&pplications"), 3, counts[1] > 0},
  };
  for (const auto& tab : tabs) {
    if (!tab.shown)
      continue;
    const int index = sidebar_tab_bar_->addTab(tab.text);
    sidebar_tab_bar_->setTabData(index, tab.tab);
  }
  const QString stored_key = QStringLiteral("ide/ide_window/pt_active_tab");
  const int stored =
      AppSettings::valueExists(stored_key) ? AppSettings::getValue(stored_key).toInt() : 0;
  if (stored >= 1 && stored <= 5)
    setCurrentProjectToolTab(stored);
  else if (sidebar_tab_bar_->count() > 0)
    sidebar_tab_bar_->setCurrentIndex(0);

  for (QAction* action :
       {ui_.action_new_project, ui_.action_open_project, ui_.action_open_recent,
        ui_.action_save_project, ui_.action_save_all_projects, ui_.action_save_project_as}) {
    action->setEnabled(projects_enabled_);
    action->setVisible(projects_enabled_);
  }
  ui_.project_tool_bar->setEnabled(projects_enabled_);
  ui_.project_tool_bar->setVisible(projects_enabled_);

  ui_.menu_run->clear();
  QMap<int, QMap<QString, ToolBasePtr>> by_group;
  for (const ToolBasePtr& tool : ToolBase::createAllTools())
    by_group[tool->getToolGroup()].insert(tool->getTitle(true, true), tool);
  const QStringList sections = {tr("Analysis"), tr("Applications"), tr("VNA Control"),
                                tr("De-embedding")};
  for (auto group = by_group.constBegin(); group != by_group.constEnd(); ++group) {
    ui_.menu_run->addSection(sections.value(group.key()));
    for (const ToolBasePtr& tool : group.value()) {
      QAction* action = ui_.menu_run->addAction(tool->getIcon(), tool->getTitle(true, true));
      action->setData(tool->getId());
      connect(action, &QAction::triggered, this, &IdeWindow::onRunMenuActionTriggered);
    }
  }
  ui_.menu_run->menuAction()->setVisible(any_tool);
  ui_.menu_tool->menuAction()->setVisible(any_tool);

  onProjectsDockTabSwitch();
}

void IdeWindow::onProjectsDockTabSwitch() {
  const int index = sidebar_tab_bar_ ? sidebar_tab_bar_->currentIndex() : -1;
  const int tab = index >= 0 ? sidebar_tab_bar_->tabData(index).toInt() : 0;
  if (tab == 0) {
    ui_.pt_dock_stacked_widget->setCurrentWidget(ui_.pt_empty_tab);
    return;
  }
  if (tab >= 1 && tab <= 5)
    ui_.pt_dock_stacked_widget->setCurrentIndex(tab);
  setCurrentProjectToolTab(tab);
}

void IdeWindow::setCurrentProjectToolTab(int tab) {
  if (tab == current_sidebar_tab_)
    return;
  const AreaKind old_kind = areaKind(current_sidebar_tab_);
  current_sidebar_tab_ = tab;
  const AreaKind new_kind = areaKind(tab);
  ui_.project_tool_bar->setEnabled(new_kind == AreaKind::Project);
  if (sidebar_tab_bar_) {
    for (int i = 0; i < sidebar_tab_bar_->count(); ++i)
      if (sidebar_tab_bar_->tabData(i).toInt() == tab)
        sidebar_tab_bar_->setCurrentIndex(i);
  }
  if (old_kind != new_kind && old_kind == AreaKind::Tool && tool_list_) {
    if (const ToolBasePtr active = tool_list_->getActiveTool().toStrongRef()) {
      lastActiveTool() = active;
      tool_list_->setActiveTool(ToolBaseWeakPtr());
    }
  }
  if (old_kind != new_kind && old_kind == AreaKind::Project && project_list_) {
    if (const ProjectPtr active = project_list_->activeProject()) {
      lastActiveProject() = active.data();
      project_list_->setActiveProject(ProjectPtr());
    }
  }
  switch (new_kind) {
    case AreaKind::Project: {
      ui_.plugin_area_stacked->setCurrentWidget(ui_.plugin_area_task);
      ui_.action_close_current_ptw->setVisible(true);
      ui_.action_close_current_ptw->setText(
          QCoreApplication::translate("", "&Close Current Project"));
      // A project made active while another area was shown (opened at start or forwarded by
      // a second instance) stays; otherwise the one put aside comes back, when it is still
      // open: the list never holds a closed one.
      const ProjectPtr last(lastActiveProject().data());
      if (project_list_ && !project_list_->activeProject())
        project_list_->setActiveProject(
            last && project_list_->projects().contains(last) ? last : ProjectPtr());
      break;
    }
    case AreaKind::Tool:
      ui_.plugin_area_stacked->setCurrentWidget(ui_.plugin_area_tools);
      ui_.action_close_current_ptw->setVisible(true);
      ui_.action_close_current_ptw->setText(QCoreApplication::translate("", "&Close Current Tool"));
      if (tool_list_) {
        const ToolBasePtr last = lastActiveTool().toStrongRef();
        tool_list_->setActiveTool(last && tool_list_->toolIsRunning(last) ? ToolBaseWeakPtr(last)
                                                                          : ToolBaseWeakPtr());
      }
      break;
    case AreaKind::Custom:
      ui_.plugin_area_stacked->setCurrentWidget(ui_.plugin_area_custom);
      ui_.action_close_current_ptw->setVisible(false);
      if (custom_area_callback_)
        custom_area_callback_(ui_.custom_area_frame_layout);
      break;
    case AreaKind::None:
      PELZO_SOFT_ASSERT(0);
      break;
  }
  onActiveToolOrTaskChanged();
}

void IdeWindow::onActiveToolOrTaskChanged() {
  const bool on_projects = current_sidebar_tab_ == 1;
  ui_.action_close_current_ptw->setEnabled(on_projects ? bool(project_list_->activeProject())
                                                       : ui_.tools_tab_widget->count() > 0);
  const ToolBasePtr tool = tool_list_ ? tool_list_->getActiveTool().toStrongRef() : ToolBasePtr();
  if (on_projects || !tool) {
    ui_.menu_tool->setEnabled(false);
    return;
  }
  const QList<QAction*> tool_actions = {
      ui_.action_tool_import_settings,  ui_.action_tool_export_settings,
      ui_.action_tool_restore_defaults, ui_.action_tool_configure,
      ui_.action_tool_import_results,   ui_.action_tool_export_results};
  for (int i = 0; i < tool_actions.size(); ++i)
    tool_actions[i]->setEnabled(tool->supportsAction(static_cast<ToolBase::ToolActionType>(i)));
  bool any = false;
  for (QAction* action : ui_.menu_tool->actions())
    any = any || (!action->isSeparator() && action->isEnabled());
  ui_.menu_tool->setEnabled(any);
}

void IdeWindow::onRunMenuActionTriggered() {
  auto* action = qobject_cast<QAction*>(sender());
  if (!PELZO_SOFT_ASSERT(action) || !tool_list_)
    return;
  tool_list_->run(action->data().toString());
}

void IdeWindow::onToolActionTriggered(ToolBase::ToolActionType action) {
  const ToolBasePtr tool = tool_list_ ? tool_list_->getActiveTool().toStrongRef() : ToolBasePtr();
  if (!PELZO_SOFT_ASSERT(tool))
    return;
  switch (action) {
    case ToolBase::ImportSettings:
      tool->handleActionImportSettings();
      break;
    case ToolBase::ExportSettings:
      tool->handleActionExportSettings();
      break;
    case ToolBase::RestoreDefaults:
      tool->handleActionRestoreDefaults();
      break;
    case ToolBase::Configure:
      tool->handleActionConfigure();
      break;
    case ToolBase::ImportResults:
      tool->handleActionImportResults();
      break;
    case ToolBase::ExportResults:
      tool->handleActionExportResults();
      break;
    default:
      break;
  }
}

void IdeWindow::onCloseCurrentPtwActionTriggered() {
  if (current_sidebar_tab_ == 1) {
    projects_->closeActiveProject();
    return;
  }
  if (tool_list_)
    tool_list_->closeTool(tool_list_->getActiveTool());
}

void IdeWindow::closeEvent(QCloseEvent* event) {
  if (onQuitActionTriggered())
    event->accept();
  else
    event->ignore();
}

QTabWidget* IdeWindow::toolTabWidget() {
  return ui_.tools_tab_widget;
}

// --- Recent projects, icons, dock menu ----------------------------------------

void IdeWindow::addRecentProject(const QString& name, const QString& file) {
  removeRecentProject(file);
  recent_projects_.prepend({name, file});
  updateRecentProjectsMenu(false);
}

void IdeWindow::removeRecentProject(const QString& file) {
  for (int i = 0; i < recent_projects_.size(); ++i) {
    if (recent_projects_[i].second == file) {
      recent_projects_.removeAt(i);
      return;
    }
  }
}

void IdeWindow::updateRecentProjectsMenu(bool remove_missing_files) {
  if (remove_missing_files) {
    for (int i = recent_projects_.size() - 1; i >= 0; --i)
      if (!QFileInfo::exists(recent_projects_[i].second))
        recent_projects_.removeAt(i);
  }
  while (recent_projects_.size() > kRecentProjectCount) recent_projects_.removeLast();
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
    const QPair<QString, QString> entry = recent_projects_.value(i);
    if (entry.second.isEmpty()) {
      action->setVisible(false);
      continue;
    }
    QString shown = QDir::toNativeSeparators(entry.second);
    if (shown.size() > 60)
      shown = shown.left(57) + QStringLiteral("...");
    QString name = entry.first;
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QString prefix = i + 1 < 10 ? QStringLiteral("&") : QString();
    action->setText(prefix + QStringLiteral("%1 %2 [%3]").arg(i + 1).arg(name, shown));
    action->setData(entry.second);
    action->setVisible(true);
  }
  recent_menu_->setEnabled(!recent_projects_.isEmpty());
}

void IdeWindow::onActionOpenRecentFileTriggered() {
  setCurrentProjectToolTab(1);
  auto* action = qobject_cast<QAction*>(sender());
  const QString file = action != nullptr ? action->data().toString() : QString();
  if (!PELZO_SOFT_ASSERT(!file.isEmpty()))
    return;
  recent_file_to_open_ = file;
  QTimer::singleShot(0, this, &IdeWindow::openRecentProject);
}

void IdeWindow::openRecentProject() {
  // Opened, the project moves to the top of the list under its current name.
  projects_->openRecentProject(recent_file_to_open_);
}

void IdeWindow::setupActionIcons() {
  const struct {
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
  const QSize size = ui_.tools_tab_widget->iconSize();
  if (size.width() < 24)
    ui_.tools_tab_widget->setIconSize(QSize(24, std::max(size.height(), 24)));
}

QMenu* IdeWindow::createPopupMenu() {
  QMenu* menu = QMainWindow::createPopupMenu();
  if (menu == nullptr)
    return nullptr;
  for (QAction* action : menu->actions())
    if (!action->isEnabled())
      menu->removeAction(action);
  return menu;
}

void IdeWindow::openContainingDirectory(const QString& file) {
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
  if (const ProjectPtr project = project_list_->getProjectByFile(project_file))
    project_tree_->setProjectNodeExpanded(project, expanded);
}

bool IdeWindow::getProjectNodeExpanded(QString project_file) {
  const ProjectPtr project = project_list_->getProjectByFile(project_file);
  return project && project_tree_->getProjectNodeExpanded(project);
}

void IdeWindow::onProjectsModified(bool modified) {
  setWindowModified(modified);
  const ProjectPtr project = project_list_->activeProject();
  const QList<QPair<QAction*, bool>> states = {
      {ui_.action_save_all_projects, modified},
      {ui_.action_save_project, project && project->isModified()}};
  // While waiting, the new state is what leaving the waiting state brings
  // back; until then saving stays blocked like every other command.
  for (const auto& state : states)
    if (!waiting_state_.setSavedEnabled(state.first, state.second))
      state.first->setEnabled(state.second);
}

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

void IdeWindow::queueLoadStartupProjects() {
  loadStartupProjects();
}

void IdeWindow::loadStartupProjects() {
  const IdeApplication* application = IdeApplication::instance();
  projects_->loadStartupProjects(QCoreApplication::arguments(),
                                 application == nullptr || application->isFirstInstance());
}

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
