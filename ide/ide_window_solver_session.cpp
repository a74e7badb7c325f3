// The main window during a solver session: the waiting state of a running job
// and its stop button, the solver's output and progress, the output pane's
// menu, and the solver test.

#include "ide/ide_window.h"

#include "ide/ide_application.h"
#include "ide/output_pane.h"
#include "ide/project_controller.h"
#include "ide/public/solver_job.h"
#include "ide/solver_test_job.h"
#include "libraries/support/errors.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support_widgets/extended_tab_bar.h"
#include "libraries/support_widgets/extended_tab_widget.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <new>

namespace {

// Runs a slot's body that shows what the solver sent; a line or progress
// step that does not fit in memory is dropped with a log line, and the
// window, the job and the connection go on.
template <class F>
void dropOnOutOfMemory(const char* what, F&& body) {
  // Runs the body at once, so lambdas may capture the caller's locals by reference. Exceptions
  // other than std::bad_alloc pass through to the caller.
  try {
    body();
  } catch (const std::bad_alloc&) {
    // Building the log line needs memory too; if that fails as well, the message is lost silently
    // rather than letting the exception leave the slot.
    try {
      logError(QStringLiteral("Out of memory while showing %1, it is dropped.")
                   .arg(QLatin1String(what)));
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace

// Connects the stop button and the stop action to the receiver's slot, which must be given in the
// SLOT() form. Both connections are kept as one pair, so that endWaitingState can remove exactly
// these.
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
  // The pairs form a stack: an end removes the stop connections of the latest begin still open, so
  // nested callers should end in reverse order.
  const auto connections = plugin_stop_connections_.takeLast();
  disconnect(connections.first);
  disconnect(connections.second);
  setWaitingState(false);
}

// Session and plugins share this switch. The work is done only when enter() or leave() returns
// true; otherwise the window stays as it is. Each call with true needs one with false.
void IdeWindow::setWaitingState(bool waiting) {
  if (waiting) {
    if (!waiting_state_.enter())
      return;
    logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Entering waiting state."));
    // Qt keeps override cursors on a stack, so this one needs exactly one restoreOverrideCursor(),
    // made at the end of the leaving branch.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    pruneWindowList();
    WaitingState::setOtherWindowsEnabled(mainWindows(), this, false);
    waiting_state_.hideModalWindows();
    ui_.stop_execution_button->setEnabled(true);
    ui_.action_stop_execution->setEnabled(true);

    // The guarded pointers turn null if a widget is destroyed during the wait, for example a dock
    // whose plugin goes away.
    QList<QPointer<QWidget>> widgets = {ui_.plugin_area_task,
                                        ui_.project_tool_bar,
                                        ui_.pt_dock_stacked_widget,
                                        sidebar_tab_bar_.data(),
                                        ui_.undo_dock_widget,
                                        ui_.tools_tab_widget->tabBar(),
                                        ui_.tools_tab_widget->findChild<QStackedWidget*>()};
    widgets << plugin_widgets_;
    QList<QAction*> actions;
    // The File menu itself stays enabled, because a disabled menu would also put Quit and Stop out
    // of reach. Its other entries are disabled one by one below.
    for (QAction* action : ui_.menu_bar->actions())
      if (action->isVisible() && action != ui_.menu_file->menuAction())
        actions << action;
    for (QAction* action : ui_.menu_file->actions())
      if (action != ui_.action_quit && action != ui_.action_stop_execution)
        actions << action;
    // Actions and widgets go through waiting_state_ so that restore() can bring them back on
    // leaving. onProjectsModified uses the same object to change what is brought back.
    waiting_state_.disable(actions, widgets);
    return;
  }
  if (!waiting_state_.leave())
    return;
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Leaving waiting state."));
  pruneWindowList();
  WaitingState::setOtherWindowsEnabled(mainWindows(), this, true);
  waiting_state_.showHiddenWindows();
  // The two stop controls are switched directly, opposite to the rest: enabled while waiting and
  // disabled otherwise.
  ui_.stop_execution_button->setEnabled(false);
  ui_.action_stop_execution->setEnabled(false);
  waiting_state_.restore();
  // Resets the bar, and the next call sets the global progress text to empty so that it does not
  // carry over into a later job.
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
  // Whether it is a ping or a list of files is decided in the controller; here the message is just
  // logged and passed on.
  projects_->onApplicationMessage(message);
}

void IdeWindow::onLocalMessageReceived(LocalMessagePtr msg) {
  dropOnOutOfMemory("a solver message", [&] {
    const qint32 type = msg->getType();
    if (type == LocalMessage::Progress) {
      // The static cast checks nothing at run time, so it relies on the type test just before it.
      const auto p = msg.staticCast<ProgressMessage>();
      setGlobalProgress(p->getState(), p->getProgress(), p->getTextDisplayed(), p->getText(), true);
    } else if (type == LocalMessage::Output) {
      const auto o = msg.staticCast<OutputMessage>();
      emitMessageOutput(o->getLevel(), o->getText());
    } else if (type >= 0 && type <= 6 && type != LocalMessage::DataChunk) {
      // Reached by types from 0 to 6 without a branch of their own. DataChunk and numbers outside
      // that range are passed over without a log line.
      logError(QStringLiteral("Received message of invalid type: %1").arg(type));
    }
  });
}

void IdeWindow::onPrintOutputMessage(MessageLevel::Type type, QString msg) {
  dropOnOutOfMemory("a message in the output pane", [&] { output_pane_->append(type, msg); });
}

// Shows one progress step. The state decides how the bar's range, value and label change;
// progress_text_ is the global text, kept between calls and put in front of the text of single
// steps.
void IdeWindow::onSetProgressValue(ProgressState::Type state, double progress, bool text_displayed,
                                   QString text) {
  QProgressBar* bar = ui_.execution_progressbar;
  QString label = progress_text_;
  switch (state) {
    case ProgressState::Unknown:
      // An equal minimum and maximum of 0 makes Qt show a moving busy indicator instead of a
      // percentage.
      bar->setRange(0, 0);
      break;
    case ProgressState::Value: {
      // Sets the range again each time, since an Unknown step may have left the bar in its busy
      // form.
      bar->setRange(0, 1000);
      if (!text_displayed)
        label = progress_text_;
      else if (!progress_text_.isEmpty())
        label = QStringLiteral("%1: %2").arg(progress_text_, text);
      else
        label = text;
      // Progress is a fraction of 1, scaled to the range and cut off, not rounded: 0.5 gives 500
      // and 0.1239 gives 123.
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
  // Asks the bar and not the state, because a GlobalText step leaves the range alone and may
  // arrive while the bar is still busy.
  const bool busy = bar->minimum() == 0 && bar->maximum() == 0;
  if (!label.isEmpty() && !busy) {
    bar->setFormat(label);
    bar->setTextVisible(true);
  } else {
    bar->setTextVisible(false);
  }
}

void IdeWindow::onSolverSessionBegin(qulonglong) {
  // A repeated begin would connect the stop controls twice and enter the waiting state once more
  // than the end leaves it.
  if (session_waiting_)
    return;
  session_waiting_ = true;
  // The connections are stored so that the end of the session cuts these two and leaves those made
  // by beginWaitingState in place.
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
  // The process object's errors end without a full stop, the runner's own with one.
  if (!msg.endsWith(QLatin1Char('.')))
    msg += QLatin1Char('.');
  emitMessageOutput(MessageLevel::Error, tr("Solver process terminated: ") + msg);
}

void IdeWindow::onSolverProcessExit(int exit_code) {
  // An exit code of 0 is the normal end and prints nothing.
  if (exit_code != 0)
    emitMessageOutput(MessageLevel::Error,
                      tr("Solver process exited with error level %1.").arg(exit_code));
}

void IdeWindow::onSolverProcessWarning(QString msg) {
  emitMessageOutput(MessageLevel::Warning, msg);
}

void IdeWindow::onSolverProcessNotice(QString msg) {
  emitMessageOutput(MessageLevel::Info, msg);
}

void IdeWindow::onStopExecutionButtonClicked() {
  // Noted before the restart, so that the note is already there for whatever the restart sets off.
  // Without an application object nothing is restarted, but the note is still made.
  SolverJob::noteStopByUser();
  if (IdeApplicationInterface* application = IdeApplicationInterface::instance())
    application->restartSolverSystem();
}

void IdeWindow::onOutputDockClearAllTriggered() {
  output_pane_->clear();
}

void IdeWindow::onOutputDockTextEditContextMenuRequested(QPoint pointer_pos) {
  // Qt leaves the standard menu to the caller, so the unique pointer deletes it, along with the
  // added entry, once exec() has returned.
  std::unique_ptr<QMenu> menu(ui_.output_dock_text_edit->createStandardContextMenu());
  QPlainTextEdit* pane = ui_.output_dock_text_edit;
  connect(menu->addAction(tr("Clear &All")), &QAction::triggered, output_pane_, &OutputPane::clear);
  // The position arrives in the pane's own coordinates, while exec() expects screen coordinates.
  menu->exec(pane->mapToGlobal(pointer_pos));
}

void IdeWindow::onRunSolverTestActionTriggered() {
  // The job is created at the first run and kept in the member, so it outlives this slot and later
  // runs start the same object.
  if (!solver_test_job_)
    solver_test_job_ = std::make_unique<SolverTestJob>();
  solver_test_job_->start();
}
