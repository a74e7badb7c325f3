/*
 * Draws the errors between two networks as a two-column grid of plots, one per element picked in
 * the input panel. run() builds the page and this instance's panel and connects the panel's
 * signals to showPlots(), which rebuilds the whole grid from the panel's current state. The panel
 * is shown through a dock held at file level, so setupWindow() has to come before activation for
 * it to appear. A network dropped on the page enters through the panel as Input 1.
 */
#include "plugins/tool_parameter_comparison/parameter_comparison_tool.h"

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
#include "plugins/tool_parameter_comparison/parameter_comparison_dock_widget.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_report.h"
#include "ui_parameter_comparison_dock_widget.h"
#include "ui_parameter_comparison_tool.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QGridLayout>
#include <QSize>

#include <exception>

namespace {

// Null until setupWindow() has run, which is why the instance methods and sharedDock() test it
// before use.
std::unique_ptr<SharedToolDock> widgets_;

}  // namespace

ParameterComparisonTool::ParameterComparisonTool() = default;

ParameterComparisonTool::~ParameterComparisonTool() {
  plots_.clear();
  // The QPointer turns null by itself when the panel was already destroyed elsewhere, and deleting
  // null does nothing.
  delete dock_widget_.data();
  ui_.reset();
}

void ParameterComparisonTool::setupWindow(IdeWindowInterface* window) {
  PELZO_SOFT_ASSERT(!widgets_);
  // A second call would destroy the SharedToolDock that running instances still rely on.
  widgets_.reset(new SharedToolDock(window, tr("SNP Comparison"),
                                    QStringLiteral("parameter_comparison_tool_dock")));
}

QDockWidget* ParameterComparisonTool::sharedDock() {
  return widgets_ ? widgets_->dock() : nullptr;
}

QString ParameterComparisonTool::getId() const {
  return QString::fromLatin1(kId);
}

QString ParameterComparisonTool::getTitle(bool full, bool escape_ampersands) const {
  QString title =
      full ? tr("SNP Comparison Tool", "full name") : tr("SNP Comparison", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon ParameterComparisonTool::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"),
                         QStringLiteral("office-chart-line-percentage"));
}

void ParameterComparisonTool::onToolActivated(ToolBaseWeakPtr previous_tool,
                                              IdeWindowInterface* window) {
  if (widgets_)
    widgets_->activate(dock_widget_, previous_tool, getId(), window ? window : getWindow());
}

void ParameterComparisonTool::onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface*) {
  if (widgets_)
    widgets_->deactivate(dock_widget_, next_tool, getId());
}

bool ParameterComparisonTool::ownsWidget(QPointer<QWidget> widget) const {
  if (!widget)
    return false;
  // The shared dock counts as owned by each instance, whichever panel it shows at the moment.
  if (widgets_ && widget.data() == static_cast<QWidget*>(widgets_->dock()))
    return true;
  return widget == getToolWidget();
}

QPointer<QWidget> ParameterComparisonTool::run() {
  auto* page = new QWidget();
  // The form is no QObject and has no parent to delete it, so ui_ owns it; the widgets it points
  // to belong to the page.
  ui_.reset(new Ui::ParameterComparisonWidget());
  ui_->setupUi(page);
  applyDpiScaling(page);
  page->setAcceptDrops(true);
  // Drag and drop events of the page reach acceptDrop() only by way of eventFilter().
  page->installEventFilter(this);
  delete dock_widget_.data();
  dock_widget_ = new ParameterComparisonDockWidget(getTypeId());
  connect(dock_widget_, &ParameterComparisonDockWidget::inputChanged, this,
          &ParameterComparisonTool::showPlots);
  connect(dock_widget_->matrixWidget(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &ParameterComparisonTool::showPlots);
  // No signal has come from the new panel yet, so the first pass is made by hand.
  showPlots();
  setToolWidget(page);
  return page;
}

void ParameterComparisonTool::saveUiState(QString prefix) {
  if (dock_widget_)
    dock_widget_->saveUiState(prefix.isEmpty() ? getTypeId() : prefix);
}

void ParameterComparisonTool::restoreUiState(QString prefix) {
  if (dock_widget_)
    dock_widget_->restoreUiState(prefix.isEmpty() ? getTypeId() : prefix);
}

bool ParameterComparisonTool::eventFilter(QObject* watched, QEvent* event) {
  if (isToolPageDrop(*this, watched, event))
    return takeToolPageDrop(*this, event);
  return ToolBase::eventFilter(watched, event);
}

bool ParameterComparisonTool::acceptDrop(QDropEvent* event, bool perform) {
  // Before run() there is no panel to take the network.
  if (!event || !dock_widget_)
    return false;
  return acceptUncheckedBlockDrop(
      event->mimeData(), perform, getToolWidget(), NetworkDropTakes::One,
      [this] { return dock_widget_->createPortNetworkChecker(1); },
      [this](const QList<PortNetworkPtr>& networks) {
        dock_widget_->setInputPn(1, networks.first());
      });
}

void ParameterComparisonTool::showPlots() {
  if (!ui_ || !dock_widget_)
    return;
  // The grid is emptied before the inputs are looked at, so an incomplete pair leaves no outdated
  // plots on the page.
  QGridLayout* layout = ui_->plots_container_layout;
  clearPlotGrid(layout);
  plots_.clear();

  const PortNetworkPtr a = dock_widget_->getInputPn1();
  const PortNetworkPtr b = dock_widget_->getInputPn2();
  const QList<PortNetworkMatrixWidget::Component> elements =
      dock_widget_->matrixWidget()->getCheckedComponents(-1);
  const bool relative = dock_widget_->ui()->show_relative_error_checkbox->isChecked();
  const bool absolute = dock_widget_->ui()->show_absolute_error_checkbox->isChecked();
  // Returning here keeps shown_pair_words_: switching both errors off and one on again repeats no
  // message.
  if (!a || !b || elements.isEmpty() || !(relative || absolute))
    return;
  // Once per pair of inputs, not at every redraw: a pair that cannot be compared is refused
  // once instead of once per element.
  const QString refusal = comparisonRefusal(a, b);
  const QString form = comparisonFormNote(a, b);
  const QString coverage = comparisonCoverageNote(a, b);
  // The joined texts stand for the pair. A pair with nothing to report gives two line breaks,
  // which differs from the initial empty text, but then there is nothing to emit either.
  const QString said = QStringList({refusal, form, coverage}).join(QLatin1Char('\n'));
  const bool new_pair = said != shown_pair_words_;
  shown_pair_words_ = said;
  if (!refusal.isEmpty()) {
    if (new_pair)
      emitMessageOutput(MessageLevel::Error, refusal);
    return;
  }
  if (new_pair && !form.isEmpty())
    emitMessageOutput(MessageLevel::Info, form);
  if (new_pair && !coverage.isEmpty())
    emitMessageOutput(MessageLevel::Warning, coverage);
  // Counts the plots placed, not the elements tried: a failed element leaves no hole. Position 4
  // goes to row 2, column 0.
  int position = 0;
  for (const PortNetworkMatrixWidget::Component& element : elements) {
    QSharedPointer<PlotWidget> plot(
        new PlotWidget(getTypeId() + QStringLiteral("/comparison_plot_%1").arg(position)));
    plot->setFlags(PlotWidget::kFlagCurves);
    try {
      // Two neighbouring bools, absolute before relative: swapping them compiles and draws the
      // wrong curves.
      computeComparisonErrors(plot, a, b, element.row, element.column, absolute, relative);
    } catch (const std::exception& e) {
      // This element cannot be compared; the others still are.
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
      continue;
    }
    plot->getWidget()->setSizeAtLeast(QSize(300, 300));
    layout->addWidget(plot->getWidget(), position / 2, position % 2);
    plots_.append(plot);
    ++position;
  }
  plot_maximizer_.addMaximizeButtons(plots_, layout);
}
