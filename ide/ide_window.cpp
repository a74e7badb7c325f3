// The main window itself: its construction, its placement on screen, the Help
// entries, the view toggles and the quit sequence that stores what the next
// start restores. The form is built in ide_window_layout.cpp, the rest of the
// window's concerns stand in the other ide_window_*.cpp files.

#include "ide/ide_window.h"

#include "common/comm/local_message_comm.h"
#include "common/plugins/ide_plugin_interface.h"
#include "ide/about_dialog.h"
#include "ide/ide_application.h"
#include "ide/output_pane.h"
#include "ide/project_controller.h"
#include "ide/project_list.h"
#include "ide/project_tree.h"
#include "ide/public/task_base.h"
#include "ide/solver_runner.h"
#include "ide/solver_test_job.h"
#include "ide/updates_dialog.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/extended_tab_bar.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMargins>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUndoView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The tool tip followed by " (shortcut)", or the shortcut alone.
template <class T>
void appendShortcut(T* target, const QKeySequence& shortcut) {
  if (shortcut.isEmpty())
    return;
  const QString text = shortcut.toString(QKeySequence::NativeText);
  const QString tip = target->toolTip();
  target->setToolTip(tip.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(tip, text));
}

const char kGeometryKey[] = "ide/ide_window/geometry";
const char kWindowStateKey[] = "ide/ide_window/window_state";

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
      connect(runner, &ClientRunner::warningHappened, this, &IdeWindow::onSolverProcessWarning);
      connect(runner, &ClientRunner::noticeHappened, this, &IdeWindow::onSolverProcessNotice);
    }
  }

  loadRecentProjects();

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

void IdeWindow::onShowUpdatesActionTriggered() {
  UpdatesDialog dialog(this);
  dialog.exec();
}

void IdeWindow::onShowAboutActionTriggered() {
  AboutDialog dialog(this);
  dialog.exec();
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

  storeRecentProjects();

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

void IdeWindow::closeEvent(QCloseEvent* event) {
  if (onQuitActionTriggered())
    event->accept();
  else
    event->ignore();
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
