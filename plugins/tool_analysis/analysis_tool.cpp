/*
 * Ties the Analysis panel to the plots and to the two background calculations. A request from the
 * panel drops the earlier results, creates a new job and hands it the prepared inputs and
 * settings; when the job reports its end, its results are copied and the plots redrawn for the
 * current mode. Frequency plots need no job and follow the panel's signals directly. The dock is
 * shared by all instances and exists only after setupWindow, while the page and panel belong to
 * one instance and exist only after run, so most entry points test for them first.
 */
#include "plugins/tool_analysis/analysis_tool.h"

#include "ide/public/ide_window_interface.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/shared_tool_dock.h"
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "plugins/tool_analysis/eye_analysis_calculate_eye_job.h"
#include "ui_analysis_tool.h"

#include <QDockWidget>
#include <QDropEvent>

#include <algorithm>
#include <exception>

namespace {

// The dock all instances share; once per main window.
std::unique_ptr<SharedToolDock> widgets_;

// A slot must not let an exception reach Qt: the user reads it in the output pane instead.
template <class F>
auto guarded(F&& body, decltype(body()) failed) -> decltype(body()) {
  // The failed value is returned only after an exception; otherwise the caller gets the body's own
  // result. Exceptions not derived from std::exception have no text to show, hence the fixed
  // message.
  try {
    return body();
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  } catch (...) {
    emitMessageOutput(MessageLevel::Error, QObject::tr("Unknown error."));
  }
  return failed;
}

// For bodies without a result: wraps them to return true so that the overload above does the
// catching. A return inside the body leaves the body only, not the calling method.
template <class F>
void guarded(F&& body) {
  guarded(
      [&] {
        body();
        return true;
      },
      false);
}

}  // namespace

AnalysisTool::AnalysisTool() = default;

// The plots are cleared while the results and the page's ui_ still exist. The panel is deleted by
// hand; if it is already gone, deleting null does nothing.
AnalysisTool::~AnalysisTool() {
  clearPlots();
  eye_results_.clear();
  eye_job_.reset();
  tdr_tdt_results_.clear();
  tdr_tdt_job_.reset();
  delete dock_widget_.data();
  ui_.reset();
}

void AnalysisTool::setupWindow(IdeWindowInterface* window) {
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_.reset(new SharedToolDock(window, tr("Analysis"), QStringLiteral("analysis_tool_dock")));
}

QDockWidget* AnalysisTool::sharedDock() {
  return widgets_ ? widgets_->dock() : nullptr;
}

QString AnalysisTool::getId() const {
  return QString::fromLatin1(kId);
}

QString AnalysisTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Analysis Tool", "full name") : tr("Analysis", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon AnalysisTool::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("kmag"));
}

void AnalysisTool::onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) {
  if (widgets_)
    widgets_->activate(dock_widget_, previous_tool, getId(), window ? window : getWindow());
}

void AnalysisTool::onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface*) {
  if (widgets_)
    widgets_->deactivate(dock_widget_, next_tool, getId());
}

// The shared dock counts as owned by whichever instance is asked. Without the null test, a null
// argument would match whenever the tool page is itself null.
bool AnalysisTool::ownsWidget(QPointer<QWidget> widget) const {
  if (!widget)
    return false;
  if (widgets_ && widget.data() == static_cast<QWidget*>(widgets_->dock()))
    return true;
  return widget == getToolWidget();
}

// Can run again: the old panel is deleted first, which also ends its connections. Qt calls slots
// in the order they were connected, and inputChanged relies on that.
QPointer<QWidget> AnalysisTool::run() {
  auto* widget = new QWidget();
  ui_.reset(new Ui::AnalysisWidget());
  ui_->setupUi(widget);
  applyDpiScaling(widget);
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);

  delete dock_widget_.data();
  dock_widget_ = new AnalysisDockWidget(getTypeId());
  connect(dock_widget_, &AnalysisDockWidget::modeChanged, this, &AnalysisTool::showPlots);
  // Both results go before the redraw of an input change.
  connect(dock_widget_, &AnalysisDockWidget::inputChanged, this, &AnalysisTool::clearResults);
  connect(dock_widget_, &AnalysisDockWidget::inputChanged, this, &AnalysisTool::showPlots);
  connect(dock_widget_->matrixWidget(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &AnalysisTool::showPlots);
  connect(dock_widget_, &AnalysisDockWidget::timeCalculationRequested, this,
          &AnalysisTool::onTimeCalculationRequested);
  connect(dock_widget_, &AnalysisDockWidget::eyeCalculationRequested, this,
          &AnalysisTool::onEyeCalculationRequested);

  // The first drawing comes after ui_ and the panel are made, because showPlots returns at once
  // without either.
  showPlots();
  setToolWidget(widget);
  return widget;
}

void AnalysisTool::saveUiState(QString prefix) {
  if (dock_widget_)
    dock_widget_->saveUiState(prefix.isEmpty() ? getTypeId() : prefix);
}

void AnalysisTool::restoreUiState(QString prefix) {
  guarded([&] {
    if (dock_widget_)
      dock_widget_->restoreUiState(prefix.isEmpty() ? getTypeId() : prefix);
  });
}

bool AnalysisTool::eventFilter(QObject* watched, QEvent* event) {
  if (isToolPageDrop(*this, watched, event))
    return takeToolPageDrop(*this, event);
  return ToolBase::eventFilter(watched, event);
}

// The checker is built inside the lambda, when it is asked for, so it reflects the input list of
// that moment.
bool AnalysisTool::acceptDrop(QDropEvent* event, bool perform) {
  if (!event || !dock_widget_)
    return false;
  return acceptUncheckedBlockDrop(
      event->mimeData(), perform, getToolWidget(), NetworkDropTakes::All,
      [this] { return dock_widget_->createPortNetworkChecker(); },
      [this](const QList<PortNetworkPtr>& networks) { dock_widget_->addPortNetworks(networks); });
}

// Returns whether the job started. After a successful start the redraw is left to
// onTimeCalculationJobFinished; any other outcome, an exception included, redraws here.
bool AnalysisTool::onTimeCalculationRequested() {
  const bool started = guarded(
      [&] {
        tdr_tdt_results_.clear();
        tdr_tdt_job_.reset(new TdrTdtJob());
        // Connected before createScript, so that a job ending during that call is still heard.
        connect(tdr_tdt_job_.get(), &SolverJob::jobFinished, this,
                &AnalysisTool::onTimeCalculationJobFinished);
        if (!dock_widget_)
          return false;
        const QList<PortNetworkPtr> inputs = dock_widget_->getInputPortNetworks();
        return tdr_tdt_job_->createScript(inputs.toVector(), dock_widget_->getTdrTdtSettings());
      },
      false);
  // The earlier profiles went with the request: a run that does not start leaves none shown.
  if (!started)
    showPlots();
  return started;
}

void AnalysisTool::onTimeCalculationJobFinished(bool all_ok) {
  guarded([&] {
    // A refused or failed run has no profiles (the request cleared them): the plots are
    // redrawn either way, so that the earlier run's go too.
    if (all_ok && tdr_tdt_job_ && tdr_tdt_job_->script_status_)
      tdr_tdt_results_ = tdr_tdt_job_->results_;
    showPlots();
  });
}

bool AnalysisTool::onEyeCalculationRequested() {
  const bool started = guarded(
      [&] {
        eye_results_.clear();
        eye_job_.reset(new EyeAnalysisCalculateEyeJob());
        connect(eye_job_.get(), &SolverJob::jobFinished, this,
                &AnalysisTool::onEyeCalculationJobFinished);
        if (!dock_widget_)
          return false;
        // An eye of a pairing without transmission is closed for no reason the user can see.
        const QStringList problems = dock_widget_->eyePortOrderProblems();
        for (const QString& problem : problems) emitMessageOutput(MessageLevel::Error, problem);
        if (!problems.isEmpty())
          return false;
        const QList<PortNetworkPtr> inputs = dock_widget_->getInputPortNetworks();
        // The temporary settings pointer lives until the full expression ends, so the dereferenced
        // record stays valid throughout the call.
        return eye_job_->createScript(inputs.toVector(), *dock_widget_->getEyeAnalysisSettings());
      },
      false);
  // A refused eye (a port order without transmission) leaves no earlier eye shown.
  if (!started)
    showPlots();
  return started;
}

void AnalysisTool::onEyeCalculationJobFinished(bool all_ok) {
  guarded([&] {
    if (all_ok && eye_job_ && eye_job_->script_status_)
      eye_results_ = eye_job_->results_;
    showPlots();
  });
}

// Does not redraw: on an input change showPlots runs next, being connected after it.
void AnalysisTool::clearResults() {
  tdr_tdt_results_.clear();
  eye_results_.clear();
}

// Draws for the mode selected now, not for the job that just ended: an eye finished while the time
// page is open is kept and appears on the switch to eye mode.
void AnalysisTool::showPlots() {
  guarded([&] {
    if (!dock_widget_ || !ui_)
      return;
    switch (dock_widget_->getMode()) {
      case AnalysisDockWidget::FreqDomain:
        showFrequencyPlots();
        break;
      case AnalysisDockWidget::TimeDomain:
        showTimePlots();
        break;
      case AnalysisDockWidget::EyeDiagram:
        showEyePlots();
        break;
    }
    // Comes last because it works on the plots that the chosen branch has just built.
    plot_maximizer_.addMaximizeButtons(plots_, ui_->plots_container_layout);
  });
}

void AnalysisTool::updateWidgetStates() {}
