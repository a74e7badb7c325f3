/*
 * Ties the dock, the page and the solver job of one Delta-L tool together, with the traits
 * choosing between two and three traces. run() builds the dock and the page and connects the
 * dock's request to calculateDeltaLResult(), which starts a job; when that job finishes, its
 * networks are copied into the page and shown. The dock window around the dock widget is shared by
 * the tools with the same id and is created by setupWindow(), and activation puts this tool's own
 * dock widget to use in it.
 */
#include "plugins/common_deltal_23l/deltal_23l_tool.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/shared_tool_dock.h"
#include "plugins/common_deltal/deltal_preferences_dialog.h"
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "plugins/common_deltal_23l/deltal_23l_jobs.h"
#include "plugins/common_deltal_23l/deltal_23l_main_widget.h"
#include "ui_deltal_23l_tool_page.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QFrame>

#include <map>
#include <string>

namespace {

// The shared dock window of each tool type.
std::map<std::string, std::unique_ptr<SharedToolDock>>& sharedDocks() {
  // Keys are strings, so ids are compared by their text and not by pointer. The map is built on
  // first use and shared by all tool instances.
  static std::map<std::string, std::unique_ptr<SharedToolDock>> docks;
  return docks;
}

// Uses find() because operator[] would insert an empty entry for an unknown id. The result is null
// until setupWindow() has run for that id, and callers test for it.
SharedToolDock* sharedToolDock(const DeltaL23LToolTraits& traits) {
  const auto it = sharedDocks().find(traits.id);
  return it == sharedDocks().end() ? nullptr : it->second.get();
}

}  // namespace

DeltaL23LTool::DeltaL23LTool(const DeltaL23LToolTraits& traits) : traits_(traits) {}

// The job goes first, so it cannot report into widgets that are being deleted. The page may
// already have taken the main widget with it; the QPointer is then null and the delete does
// nothing.
DeltaL23LTool::~DeltaL23LTool() {
  job_.reset();
  delete main_widget_.data();
  delete dock_.data();
  ui_.reset();
}

// Meant to run once per id: the assertion expects an empty slot, which operator[] has just
// created.
void DeltaL23LTool::setupWindow(const DeltaL23LToolTraits& traits, IdeWindowInterface* window) {
  std::unique_ptr<SharedToolDock>& widgets_ = sharedDocks()[traits.id];
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_.reset(
      new SharedToolDock(window, QCoreApplication::translate(traits.context, traits.title),
                         QString::fromLatin1(traits.dock_object_name), traits.dock_first_height));
}

QDockWidget* DeltaL23LTool::sharedDock(const DeltaL23LToolTraits& traits) {
  SharedToolDock* dock = sharedToolDock(traits);
  return dock ? dock->dock() : nullptr;
}

QString DeltaL23LTool::getId() const {
  return QString::fromLatin1(traits_.id);
}

// The last argument tells two translations of the same title apart; without a translation both
// forms give the title as written in the traits.
QString DeltaL23LTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = QCoreApplication::translate(traits_.context, traits_.title,
                                              full ? "full name" : "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon DeltaL23LTool::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("draw-triangle3"));
}

QStringList DeltaL23LTool::getCategories() const {
  return {tr("PCB Characterization"), tr("Delta-L+")};
}

int DeltaL23LTool::getToolGroup() const {
  return 1;  // Applications
}

void DeltaL23LTool::onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) {
  if (SharedToolDock* dock = sharedToolDock(traits_))
    dock->activate(dock_, previous_tool, getId(), window ? window : getWindow());
}

void DeltaL23LTool::onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface*) {
  if (SharedToolDock* dock = sharedToolDock(traits_))
    dock->deactivate(dock_, next_tool, getId());
}

// The shared dock window counts as owned by every tool with this id, not just the active one.
bool DeltaL23LTool::ownsWidget(QPointer<QWidget> widget) const {
  if (!widget)
    return false;
  if (QDockWidget* dock = sharedDock(traits_))
    if (widget.data() == static_cast<QWidget*>(dock))
      return true;
  return widget == getToolWidget();
}

QPointer<QWidget> DeltaL23LTool::run() {
  auto* page = new QWidget();
  ui_.reset(new Ui::DeltaL23LToolPage());
  ui_->setupUi(page);
  page->setObjectName(QString::fromLatin1(traits_.page_object_name));
  applyDpiScaling(page);
  page->setAcceptDrops(true);
  page->installEventFilter(this);
  // A repeated run() replaces the earlier widgets; on the first one both pointers are null. The
  // new dock has to exist before the main widget, whose constructor connects to its signals.
  delete main_widget_.data();
  delete dock_.data();
  dock_ = new DeltaL23LDockWidget(traits_.three_traces, getId());
  main_widget_ = new DeltaL23LMainWidget(dock_, traits_.three_traces, getId());
  ui_->main_widget_container_layout->addWidget(main_widget_);
  connect(dock_.data(), &DeltaL23LDockWidget::calculationRequested, this,
          &DeltaL23LTool::calculateDeltaLResult);
  main_widget_->showInput();
  main_widget_->showResult();
  setToolWidget(page);
  return page;
}

void DeltaL23LTool::saveUiState(QString prefix) {
  if (dock_)
    deltaL23LSaveDockState(*dock_, prefix.isEmpty() ? getId() : prefix);
}

void DeltaL23LTool::restoreUiState(QString prefix) {
  if (dock_)
    deltaL23LRestoreDockState(*dock_, prefix.isEmpty() ? getId() : prefix);
}

bool DeltaL23LTool::eventFilter(QObject* watched, QEvent* event) {
  if (isToolPageDrop(*this, watched, event))
    return takeToolPageDrop(*this, event);
  return ToolBase::eventFilter(watched, event);
}

// A drop anywhere on the page sets trace 1, after the checker for that trace has been consulted.
bool DeltaL23LTool::acceptDrop(QDropEvent* event, bool perform) {
  if (!event || !dock_)
    return false;
  return acceptUncheckedBlockDrop(
      event->mimeData(), perform, getToolWidget(), NetworkDropTakes::One,
      [this] { return dock_->createTraceChecker(1); },
      [this](const QList<PortNetworkPtr>& networks) {
        dock_->setTraceNetwork(1, networks.first());
      });
}

bool DeltaL23LTool::supportsAction(ToolActionType action) const {
  return action == Configure;
}

bool DeltaL23LTool::calculateDeltaLResult() {
  if (!dock_)
    return false;
  // Dropping the previous job first keeps a late finish of it from being taken for the new one.
  // The results on the page stay until the new job succeeds.
  job_.reset();
  const PortNetworkPtr trace1 = dock_->getTrace1Input().getPreparedNetwork(false);
  const PortNetworkPtr trace2 = dock_->getTrace2Input().getPreparedNetwork(false);
  if (traits_.three_traces) {
    auto* job = new CalculateDeltaL3LJob();
    job_.reset(job);
    connect(job, &SolverJob::jobFinished, this, &DeltaL23LTool::onCalculateDeltaLJobFinished);
    return job->execute(trace1, trace2, dock_->getTrace3Input().getPreparedNetwork(false));
  }
  auto* job = new CalculateDeltaL2LJob();
  job_.reset(job);
  connect(job, &SolverJob::jobFinished, this, &DeltaL23LTool::onCalculateDeltaLJobFinished);
  return job->execute(trace1, trace2);
}

// The two job types store their results differently, so the cast picks the right reading; a
// two-trace job's single network becomes a list of one, which the page treats as one pair. On a
// failed run or a false status the method returns early and the page keeps what it showed.
void DeltaL23LTool::onCalculateDeltaLJobFinished(bool all_ok) {
  if (!all_ok || !main_widget_)
    return;
  if (auto* job = dynamic_cast<CalculateDeltaL3LJob*>(job_.get())) {
    if (!job->status_)
      return;
    main_widget_->result_pns_ = DeltaLResultList(job->results_.begin(), job->results_.end());
    main_widget_->time_pns_ =
        DeltaLResultList(job->time_domain_traces_.begin(), job->time_domain_traces_.end());
  } else if (auto* job = dynamic_cast<CalculateDeltaL2LJob*>(job_.get())) {
    if (!job->status_)
      return;
    main_widget_->result_pns_ = DeltaLResultList{job->result_};
    main_widget_->time_pns_ =
        DeltaLResultList(job->time_domain_traces_.begin(), job->time_domain_traces_.end());
  } else {
    return;
  }
  main_widget_->showResult();
  // The output's last word is this run's: an earlier refusal must not seem to stand, nor a run
  // whose results give no loss per inch (the errors above say why) seem to have succeeded.
  if (!main_widget_->lossFormed())
    emitMessageOutput(MessageLevel::Error,
                      tr("Calculation failed: no loss per inch could be formed from the results, "
                         "see the errors above."));
  else if (!main_widget_->lossFitted())
    emitMessageOutput(MessageLevel::Warning,
                      tr("Calculation complete: the loss per inch could not be fitted, see the "
                         "errors above."));
  else
    emitMessageOutput(MessageLevel::Important, tr("Calculation complete."));
}

void DeltaL23LTool::handleActionConfigure() {
  DeltaLPreferencesDialog dialog(getId(), getToolWidget());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The report points are read again while the tables and plots are rebuilt, so accepted
  // preferences take effect without another solver run.
  if (main_widget_)
    main_widget_->showResult();
}
