/*
 * Shows the networks held by the dock panel as curves and tables and has a solver job compute
 * their time-domain counterparts. The dock owns the input; its signals lead to showInput(),
 * showResult(), clearResult() and calculateTdr(). A calculation sends the networks of all DUTs as
 * one flat list, and onCalculateTdrJobFinished() cuts the answer back into one entry per DUT in
 * results_. The TDR plot, the tables, the report and the state of the save button all depend on
 * results_, so a change to it is followed by showResult().
 */
#include "plugins/tool_deltal_1l/deltal_1l_tool.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/shared_tool_dock.h"
#include "plugins/common_deltal/delta_l_1l_report.h"
#include "plugins/common_deltal/delta_l_1l_statistics.h"
#include "plugins/common_deltal/deltal_preferences.h"
#include "plugins/common_deltal/deltal_preferences_dialog.h"
#include "ui_deltal_1l_tool.h"

#include <QDockWidget>
#include <QFrame>

#include <cmath>
#include <exception>

namespace {

// One dock serves every tool instance. It is null until setupWindow() has run, so its users test
// it first.
std::unique_ptr<SharedToolDock> widgets_;

// Read anew on each call and not cached, so changed preferences take effect at the next table fill
// or report.
QVector<double> reportPointsGhz() {
  const std::vector<double> points = deltaLReadFreqPointsGhz();
  return QVector<double>(points.begin(), points.end());
}

// Numbers get three decimals, so 0.12345 becomes "0.123"; a NaN or infinite value gives an empty
// cell.
QString itemText(const QVariant& cell) {
  if (cell.type() == QVariant::Double)
    return std::isfinite(cell.toDouble()) ? QString::number(cell.toDouble(), 'f', 3) : QString();
  return cell.toString();
}

// Row 0 gives the column labels from entry 1 on; every further row a model
// row from entry 1 on with entry 0 as its label. The first row of every
// group of `group` rows is a title row over five columns with a bold item.
// The column labels are those of the report; the unit of the numbers goes to
// the tool tips of the labels and of every number.
void showTable(QStandardItemModel& model, QTableView* view, const DeltaLReportTable& table,
               int group, const QString& unit) {
  // Spans belong to the view and not to the model, so those of the last fill are dropped here
  // before new ones are set.
  view->clearSpans();
  if (table.isEmpty()) {
    model.setColumnCount(0);
    return;
  }
  const QVector<QVariant>& header = table.first();
  // Entry 0 of the header row sits above the row labels and gets no column: six entries make five
  // columns.
  model.setColumnCount(std::max(0, header.size() - 1));
  for (int c = 1; c < header.size(); ++c) {
    auto* item = new QStandardItem(itemText(header[c]));
    item->setToolTip(DeltaL1LTool::tr("%1 (%2)").arg(item->text(), unit));
    model.setHorizontalHeaderItem(c - 1, item);
  }
  for (int r = 1; r < table.size(); ++r) {
    QList<QStandardItem*> items;
    for (int c = 1; c < table[r].size(); ++c) {
      auto* item = new QStandardItem(itemText(table[r][c]));
      if (table[r][c].type() == QVariant::Double)
        item->setToolTip(DeltaL1LTool::tr("%1 %2").arg(item->text(), unit));
      items.append(item);
    }
    model.appendRow(items);
    // The label can only be set once the row is appended, because rowCount() - 1 then points at
    // it.
    model.setVerticalHeaderItem(
        model.rowCount() - 1,
        new QStandardItem(table[r].isEmpty() ? QString() : itemText(table[r][0])));
  }
  // A group of 0 means no title rows; the loop below would not advance with it.
  if (group <= 0)
    return;
  // With a group of 4 the title rows are 0, 4, 8 and so on.
  for (int row = 0; row < model.rowCount(); row += group) {
    view->setSpan(row, 0, 1, 5);
    if (QStandardItem* item = model.item(row, 0)) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
  }
}

}  // namespace

DeltaL1LTool::DeltaL1LTool() = default;

// The job goes first so that it cannot report to a tool whose dock is already gone. The dock
// pointer turns null if something else deleted the dock before, and deleting null does nothing.
DeltaL1LTool::~DeltaL1LTool() {
  job_.reset();
  delete dock_.data();
  ui_.reset();
}

void DeltaL1LTool::setupWindow(IdeWindowInterface* window) {
  // A second call stops here and keeps the dock that tools may already be using.
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_.reset(
      new SharedToolDock(window, tr("Delta-L+ (1L)"), QStringLiteral("deltal_1l_tool_dock"), 400));
}

QDockWidget* DeltaL1LTool::sharedDock() {
  return widgets_ ? widgets_->dock() : nullptr;
}

QString DeltaL1LTool::getId() const {
  return QString::fromLatin1(kId);
}

QString DeltaL1LTool::getTitle(bool full, bool escape_ampersands) const {
  // The second argument tells translators the two uses apart, so the full and the short title can
  // differ in a translation.
  QString title = full ? tr("Delta-L+ (1L)", "full name") : tr("Delta-L+ (1L)", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon DeltaL1LTool::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("draw-triangle3"));
}

QStringList DeltaL1LTool::getCategories() const {
  return {tr("PCB Characterization"), tr("Delta-L+")};
}

int DeltaL1LTool::getToolGroup() const {
  return 1;  // Applications
}

void DeltaL1LTool::onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) {
  if (widgets_)
    widgets_->activate(dock_, previous_tool, getId(), window ? window : getWindow());
}

void DeltaL1LTool::onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface*) {
  if (widgets_)
    widgets_->deactivate(dock_, next_tool, getId());
}

bool DeltaL1LTool::ownsWidget(QPointer<QWidget> widget) const {
  // Without this test a null widget could compare equal to a tool widget that is not set yet.
  if (!widget)
    return false;
  // Every instance claims the shared dock as its own, besides its own page.
  if (widgets_ && widget.data() == static_cast<QWidget*>(widgets_->dock()))
    return true;
  return widget == getToolWidget();
}

bool DeltaL1LTool::supportsAction(ToolActionType action) const {
  return action == Configure;
}

QPointer<QWidget> DeltaL1LTool::run() {
  auto* page = new QWidget();
  ui_.reset(new Ui::DeltaL1LWidget());
  ui_->setupUi(page);
  applyDpiScaling(page);
  setButtonIcon(ui_->save_report_button, QStringLiteral("document-save-as"));
  // The pointer does not own the dock, so a panel left from an earlier run must be deleted before
  // it is replaced.
  delete dock_.data();
  dock_ = new DeltaL1LDockWidget(getId());
  // Selecting another DUT only redraws: results_ holds the networks of all DUTs and stays as it
  // is.
  connect(dock_.data(), &DeltaL1LDockWidget::dutSelectionChanged, this, &DeltaL1LTool::showInput);
  connect(dock_.data(), &DeltaL1LDockWidget::dutSelectionChanged, this, &DeltaL1LTool::showResult);
  // Slots run in the order they were connected, so the outdated results are gone before the new
  // input is drawn.
  connect(dock_.data(), &DeltaL1LDockWidget::inputChanged, this, &DeltaL1LTool::clearResult);
  connect(dock_.data(), &DeltaL1LDockWidget::inputChanged, this, &DeltaL1LTool::showInput);
  connect(dock_.data(), &DeltaL1LDockWidget::calculationRequested, this,
          &DeltaL1LTool::calculateTdr);

  dut_plot_.reset(new PlotWidget(getId() + QStringLiteral("/dut_plot")));
  dut_plot_->setFlags(PlotWidget::kFlagCurves);
  dut_plot_->getWidget()->setSizeAtLeast(QSize(300, 300));
  ui_->dut_plot_container_layout->addWidget(dut_plot_->getWidget());
  tdr_plot_.reset(new PlotWidget(getId() + QStringLiteral("/tdr_plot")));
  tdr_plot_->setFlags(PlotWidget::kFlagCurves);
  tdr_plot_->getWidget()->setSizeAtLeast(QSize(300, 300));
  ui_->tdr_plot_container_layout->addWidget(tdr_plot_->getWidget());
  ui_->dut_info_table->setModel(&dut_info_model_);
  ui_->summary_table->setModel(&summary_model_);
  connect(ui_->save_report_button, &QPushButton::clicked, this,
          &DeltaL1LTool::onSaveReportButtonClicked);
  // The first drawing has to wait until the dock, the plots and the table models are in place.
  showInput();
  showResult();
  updateWidgetStates();
  setToolWidget(page);
  return page;
}

void DeltaL1LTool::saveUiState(QString prefix) {
  if (dock_)
    dock_->saveState(prefix.isEmpty() ? getId() : prefix);
}

void DeltaL1LTool::restoreUiState(QString prefix) {
  if (dock_)
    dock_->restoreState(prefix.isEmpty() ? getId() : prefix);
}

// The dock hands out the unit as a plain int, which must be a value of LengthUnit. Without a dock
// the length is a default one.
LengthValue DeltaL1LTool::traceLength() const {
  return dock_
             ? LengthValue{dock_->traceLength(), static_cast<LengthUnit>(dock_->traceLengthUnit())}
             : LengthValue{};
}

void DeltaL1LTool::updateWidgetStates() {
  if (ui_)
    ui_->save_report_button->setEnabled(!results_.isEmpty());
}

void DeltaL1LTool::showInput() {
  OverrideCursorGuard cursor;
  // Only this path drops the curve settings; renderDutPlot() called on its own draws with those
  // still held.
  dut_curve_settings_.clear();
  renderDutPlot();
}

void DeltaL1LTool::renderDutPlot() {
  if (!dut_plot_ || !dock_)
    return;
  const QString dut = dock_->getSelectedDutName();
  // A measurement the statistics cannot resample (one point, say) is an
  // error line, and the plot stays empty.
  try {
    deltaL1LBuildSdd21Plot(dut_plot_, dut, dock_->getDutNetworks(dut), traceLength(),
                           dut_curve_settings_, false);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    deltaL1LBuildSdd21Plot(dut_plot_, dut, {}, traceLength(), dut_curve_settings_, true);
  }
}

void DeltaL1LTool::showResult() {
  OverrideCursorGuard cursor;
  updateWidgetStates();
  tdr_curve_settings_.clear();
  renderTdrPlot();
  fillResultTables();
}

void DeltaL1LTool::renderTdrPlot() {
  if (!tdr_plot_ || !dock_)
    return;
  const QString dut = dock_->getSelectedDutName();
  try {
    // A DUT without an entry in results_ yields an empty list, which is the normal case before a
    // calculation.
    deltaL1LBuildTdrPlot(tdr_plot_, dut, results_.value(dut), tdr_curve_settings_, false);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    deltaL1LBuildTdrPlot(tdr_plot_, dut, {}, tdr_curve_settings_, true);
  }
}

// Going through showResult() makes the plot, the tables and the save button lose the old results
// together.
void DeltaL1LTool::clearResult() {
  results_.clear();
  showResult();
}

void DeltaL1LTool::fillResultTables() {
  if (!ui_ || !dock_)
    return;
  // showTable() only appends, so the old rows must go first, also when there turns out to be
  // nothing to show.
  dut_info_model_.removeRows(0, dut_info_model_.rowCount());
  summary_model_.removeRows(0, summary_model_.rowCount());
  DeltaLReportTable loss, impedance;
  const DeltaL1LDutMap input = dock_->getDutMap();
  try {
    deltaL1LBuildStatisticsTable(input, results_, traceLength(), reportPointsGhz(), loss,
                                 impedance);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    // The exception may have left either table half filled, so both are shown empty.
    loss.clear();
    impedance.clear();
  }
  // Besides having nothing to show, an empty map would make the group size below a division by
  // zero.
  if (input.isEmpty())
    return;
  // The group size is the number of rows per DUT, without the header row: 13 rows for 3 DUTs give
  // (13 - 1) / 3 = 4.
  showTable(dut_info_model_, ui_->dut_info_table, loss,
            loss.isEmpty() ? 0 : (loss.size() - 1) / input.size(), tr("dB/in"));
  resizeTableToContents(ui_->dut_info_table, true);
  showTable(summary_model_, ui_->summary_table, impedance, 4, tr("Ω"));
  resizeTableToContents(ui_->summary_table, true);
}

bool DeltaL1LTool::calculateTdr() {
  if (!dock_)
    return false;
  // Every problem is reported, not just the first, and the run is refused before a job is created.
  const QStringList problems = dock_->portOrderProblems();
  if (!problems.isEmpty()) {
    for (const QString& problem : problems) emitMessageOutput(MessageLevel::Error, problem);
    return false;
  }
  QVector<PortNetworkPtr> networks;
  // This order, by DUT name and then by measurement, is the only link between a returned network
  // and its DUT. onCalculateTdrJobFinished() must walk the DUTs in the same way.
  for (const QString& dut : dock_->getDutNames()) networks += dock_->getDutNetworks(dut);
  // Replacing the job destroys the previous one along with its connection, so the slot reads the
  // results of the latest run.
  job_.reset(new DeltaL1LTimeParametersJob());
  connect(job_.get(), &SolverJob::jobFinished, this, &DeltaL1LTool::onCalculateTdrJobFinished);
  return job_->executeCalculateTimeParameters(networks.toList());
}

void DeltaL1LTool::onCalculateTdrJobFinished(bool all_ok) {
  if (!all_ok || !job_ || !dock_)
    return;
  QVector<PortNetworkPtr> received = job_->results_.toVector();
  int sent = 0;
  for (const QString& dut : dock_->getDutNames()) sent += dock_->getDutNetworks(dut).size();
  // A script error still ends the job with its marker: what came back must be
  // one network per measurement, or nothing is shown as a result.
  const bool whole =
      received.size() >= sent && std::all_of(received.begin(), received.begin() + sent,
                                             [](const PortNetworkPtr& pn) { return bool(pn); });
  if (!whole) {
    int returned = 0;
    // Null entries do not count as returned: three received with one null, for three sent, are
    // reported as 2 of 3.
    for (const PortNetworkPtr& pn : received) returned += pn ? 1 : 0;
    emitMessageOutput(MessageLevel::Error,
                      tr("Delta-L+ (1L): the solver returned %1 of %2 time-domain networks.")
                          .arg(std::min(returned, sent))
                          .arg(sent));
    return;
  }
  // Each DUT takes its share from the front, and removing it brings the next share forward. With
  // DUTs of 2 and 3 networks, the first takes entries 0 and 1 of five, and the second the
  // remaining three.
  for (const QString& dut : dock_->getDutNames()) {
    const int k = dock_->getDutNetworks(dut).size();
    results_.insert(dut, received.mid(0, k));
    received.remove(0, k);
  }
  showResult();
  // The output's last word is this run's: an earlier refusal must not seem to stand.
  emitMessageOutput(MessageLevel::Important, tr("Calculation complete."));
}

void DeltaL1LTool::onSaveReportButtonClicked() {
  if (!dock_)
    return;
  try {
    const QString path = showSaveDialog(
        getToolWidget(), tr("Export to File"), tr("Delta-L+ 1L Report", "filename"),
        getId() + QStringLiteral("/import_export"),
        {tr("PDF Files") + QStringLiteral(" (*.pdf)"), tr("All Files") + QStringLiteral(" (*)")},
        {QStringLiteral(".pdf"), QString()});
    // An empty path ends the export without a message.
    if (path.isEmpty())
      return;
    OverrideCursorGuard cursor;
    const QString error = deltaL1LSavePdfReport(getId(), path, dock_->getDutMap(), results_,
                                                traceLength(), reportPointsGhz());
    // The normal cursor must be back before the message box opens, as the guard would otherwise
    // hold it until the end of the block.
    cursor.restore();
    if (!error.isEmpty())
      modalQuestions().critical(getToolWidget(), tr("Cannot Save Report"), error, QMessageBox::Ok);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

void DeltaL1LTool::handleActionConfigure() {
  DeltaLPreferencesDialog dialog(getId(), getToolWidget());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // New preferences need no new solver run: results_ stays, and the tables are refilled with the
  // frequency points read again.
  showResult();
}
