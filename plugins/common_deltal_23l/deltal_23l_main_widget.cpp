/*
 * Draws the page of the Delta-L tools from two sources: the dock's inputs, read afresh on each
 * use, and the result lists that the tool writes into the page. showResult() is the hub for
 * results: it fits the pairs first, since the buttons, the uncertainty plot and the frequency
 * table read pairs_ and all_pairs_fitted_, then redraws the result plots and tables. Clearing
 * takes the same path with empty lists. The result steps run their work inside guarded(), so a
 * failing plot or table is reported and the others are still drawn. The input plot stands apart
 * and follows the dock's signals.
 */
#include "plugins/common_deltal_23l/deltal_23l_main_widget.h"

#include "core/delta_l/delta_l_fit.h"
#include "core/matrix_operations/matrix_components.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_deltal/delta_l_23l_pdf_report.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"
#include "plugins/common_deltal/delta_l_report_table.h"
#include "plugins/common_deltal/deltal_preferences.h"
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "ui_deltal_23l_main_widget.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <exception>

namespace {

// Runs one step of a slot: a standard exception becomes error output and the
// slot goes on.
template <class Step>
bool guarded(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
}

QList<double> reportPointsGhz() {
  const std::vector<double> points = deltaLReadFreqPointsGhz();
  return QList<double>(points.begin(), points.end());
}

LengthValue lengthOf(const DeltaL23LTraceInput& input) {
  return LengthValue{input.length, static_cast<LengthUnit>(input.length_unit)};
}

// "line_5in" for "C:/data/line_5in.s4p"; a name without a Touchstone ending
// stays whole.
QString curveNetworkName(const QString& name) {
  // The pattern is compiled once and is tied to the end of the name, in any letter case: LINE.S4P
  // becomes LINE, while line.s4p.bak does not match and stays whole. completeBaseName() cuts at
  // the last dot, so line_5.5in.s4p gives line_5.5in and not line_5.
  static const QRegularExpression touchstone(QStringLiteral("\\.s[0-9]+p$"),
                                             QRegularExpression::CaseInsensitiveOption);
  return touchstone.match(name).hasMatch() ? QFileInfo(name).completeBaseName() : name;
}

}  // namespace

// The dock is not owned here, so it is held by a QPointer and tested before use. Both modes share
// one form laid out for three traces; the constructor takes away what two traces do not need.
DeltaL23LMainWidget::DeltaL23LMainWidget(QPointer<DeltaL23LDockWidget> dock, bool three_line,
                                         const QString& prefix)
    : QWidget(nullptr),
      ui_(new Ui::DeltaL23LMainWidget()),
      prefix_(prefix),
      dock_(dock),
      three_line_(three_line),
      trace_report_model_(new QStandardItemModel()),
      impedance_report_model_(new QStandardItemModel()),
      freq_report_model_(new QStandardItemModel()) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->export_uncertainty_data_button, QStringLiteral("document-save-as"));
  setButtonIcon(ui_->save_pdf_report_button, QStringLiteral("application-pdf"));
  if (!three_line_)
    ui_->uncertainty_plot_radios_container->hide();
  if (dock_) {
    // New input makes the results stale: they are cleared, not shown beside it.
    connect(dock_.data(), &DeltaL23LDockWidget::inputChanged, this,
            &DeltaL23LMainWidget::clearResult);
    // Qt calls slots in the order they were connected, so the stale results go before the input is
    // redrawn. The lambda leaves the clear argument at its default.
    connect(dock_.data(), &DeltaL23LDockWidget::inputChanged, this, [this] { renderInputPlot(); });
    if (dock_->components_widget_)
      connect(dock_->components_widget_.get(), &PortNetworkMatrixWidget::buttonsToggled, this,
              [this] { renderInputPlot(); });
  }

  input_plot_.reset(new PlotWidget(prefix_ + QStringLiteral("/input_plot")));
  input_plot_->setFlags(PlotWidget::kFlagCurves);
  ui_->input_plot_container_layout->addWidget(input_plot_->getWidget());
  uncertainty_plot_.reset(new PlotWidget(prefix_ + QStringLiteral("/uncertainty_plot")));
  uncertainty_plot_->setFlags(PlotWidget::kFlagCurves | kDeltaLUncertaintyPlotFlag);
  uncertainty_plot_->getWidget()->setSizeAtLeast(QSize(300, 280));
  ui_->uncertainty_plot_container_layout->addWidget(uncertainty_plot_->getWidget());
  if (three_line_) {
    insertion_loss_plot_.reset(new PlotWidget(prefix_ + QStringLiteral("/insertion_loss_plot")));
    insertion_loss_plot_->setFlags(PlotWidget::kFlagCurves);
    insertion_loss_plot_->getWidget()->setSizeAtLeast(QSize(300, 280));
    ui_->insertion_loss_plot_container_layout->addWidget(insertion_loss_plot_->getWidget());
  } else {
    // Two traces: no insertion-loss plot; the tables take the whole bottom
    // row, the small ones beside the frequency table.
    ui_->main_grid_layout->removeWidget(ui_->insertion_loss_plot_container);
    ui_->main_grid_layout->removeWidget(ui_->bottom_divisor_line);
    // The form pointers are nulled along with the deleted widgets to keep them from dangling.
    // insertion_loss_plot_ stays null in this mode, which renderInsertionLossPlot() tests.
    delete ui_->insertion_loss_plot_container;
    ui_->insertion_loss_plot_container = nullptr;
    ui_->insertion_loss_plot_container_layout = nullptr;
    delete ui_->bottom_divisor_line;
    ui_->bottom_divisor_line = nullptr;
    ui_->main_grid_layout->removeWidget(ui_->report_table_outer_container);
    ui_->main_grid_layout->addWidget(ui_->report_table_outer_container, 2, 0, 1, 3);
    // A widget takes one layout at a time: while the old one exists, Qt refuses the new
    // QHBoxLayout with a warning. Deleting a layout does not delete the widgets in it; they remain
    // children of the container and are placed again below.
    delete ui_->report_table_container->layout();
    ui_->verticalLayout_6 = nullptr;
    auto* side_by_side = new QHBoxLayout(ui_->report_table_container);
    side_by_side->setContentsMargins(0, 0, 0, 0);
    side_by_side->addWidget(ui_->small_tables_container);
    side_by_side->addWidget(ui_->freq_report_tableview);
    ui_->main_grid_layout->setRowStretch(0, 2);
    ui_->main_grid_layout->setRowStretch(2, 1);
  }

  connect(ui_->input_plot_port_se_radio, &QAbstractButton::toggled, this,
          &DeltaL23LMainWidget::onInputPlotPortRadioToggled);
  connect(ui_->input_plot_port_diff_radio, &QAbstractButton::toggled, this,
          &DeltaL23LMainWidget::onInputPlotPortRadioToggled);
  connect(ui_->input_plot_type_sparams_radio, &QAbstractButton::toggled, this,
          &DeltaL23LMainWidget::onInputPlotTypeRadioToggled);
  connect(ui_->input_plot_type_tparams_radio, &QAbstractButton::toggled, this,
          &DeltaL23LMainWidget::onInputPlotTypeRadioToggled);
  for (QAbstractButton* radio : {ui_->up_l1l2_radio, ui_->up_l2l3_radio, ui_->up_l1l3_radio})
    connect(radio, &QAbstractButton::toggled, this,
            &DeltaL23LMainWidget::onUncertaintyPlotRadioToggled);
  ui_->input_params_container->hide();

  // A view does not own its model. The models belong to this class, and filling a table changes
  // their rows without swapping the model.
  ui_->trace_report_tableview->setModel(trace_report_model_.get());
  ui_->impedance_report_tableview->setModel(impedance_report_model_.get());
  ui_->freq_report_tableview->setModel(freq_report_model_.get());
  if (three_line_) {
    ui_->trace_report_tableview->verticalHeader()->show();
    ui_->freq_report_tableview->verticalHeader()->show();
  }
  connect(ui_->save_pdf_report_button, &QAbstractButton::clicked, this,
          &DeltaL23LMainWidget::onSavePdfReportClicked);
  connect(ui_->export_uncertainty_data_button, &QAbstractButton::clicked, this,
          &DeltaL23LMainWidget::onExportUncertaintyDataClicked);
  updateWidgetStates();
}

// Defaulted here and not in the header because unique_ptr needs the full Ui and model types to
// delete them, and the header has forward declarations.
DeltaL23LMainWidget::~DeltaL23LMainWidget() = default;

// Reads the outcome of fitPairs(), so it has to run after it; otherwise the buttons would reflect
// the previous results.
void DeltaL23LMainWidget::updateWidgetStates() {
  // Results whose loss per inch cannot be formed or fitted (equal trace lengths, a band below
  // 10 GHz) give no report: the exports would only ask for a file and write nothing.
  const bool results = !result_pns_.isEmpty() && all_pairs_fitted_;
  ui_->export_uncertainty_data_button->setEnabled(results);
  ui_->save_pdf_report_button->setEnabled(results);
}

void DeltaL23LMainWidget::showInput() {
  renderInputPlot(false);
}

// Also works for empty results. Each call fits again from result_pns_ and reads the report points
// again, so it serves after a change of preferences without a new calculation.
void DeltaL23LMainWidget::showResult() {
  OverrideCursorGuard cursor;
  fitPairs();
  updateWidgetStates();
  renderUncertaintyPlot();
  renderInsertionLossPlot();
  fillTraceReportTable();
  fillImpedanceReportTable();
  fillFreqReportTable();
}

void DeltaL23LMainWidget::clearResult() {
  result_pns_.clear();
  time_pns_.clear();
  pairs_.clear();
  all_pairs_fitted_ = false;
  showResult();
}

// Switching between two radio buttons emits toggled twice, for the one going off and the one going
// on. Ignoring the first gives one redraw per switch; the other radio slots do the same.
void DeltaL23LMainWidget::onInputPlotPortRadioToggled(bool checked) {
  if (!checked)
    return;
  OverrideCursorGuard cursor;
  renderInputPlot(false);
}

void DeltaL23LMainWidget::onInputPlotTypeRadioToggled(bool checked) {
  if (!checked)
    return;
  OverrideCursorGuard cursor;
  renderInputPlot(false);
}

void DeltaL23LMainWidget::onUncertaintyPlotRadioToggled(bool checked) {
  if (!checked)
    return;
  OverrideCursorGuard cursor;
  renderUncertaintyPlot();
}

DeltaLResultList DeltaL23LMainWidget::results() const {
  return result_pns_;
}

// Lengths are read from the dock at the time of the call, not stored with the results; the two
// match because a change of input clears the results. For two traces the third length is filled in
// as well.
DeltaLTraceLengths DeltaL23LMainWidget::traceLengths() const {
  if (!dock_)
    return {};
  return {lengthOf(dock_->getTrace1Input()), lengthOf(dock_->getTrace2Input()),
          lengthOf(dock_->getTrace3Input())};
}

// Inputs without a network are skipped, so a position in the list is not a trace number: with
// traces 1 and 3 loaded, trace 3 is at index 1.
QList<PortNetworkPtr> DeltaL23LMainWidget::getInputPortNetworks() const {
  QList<PortNetworkPtr> networks;
  if (!dock_)
    return networks;
  for (const DeltaL23LTraceInput& input :
       {dock_->getTrace1Input(), dock_->getTrace2Input(), dock_->getTrace3Input()}) {
    const PortNetworkPtr pn = input.getPreparedNetwork(true);
    if (pn)
      networks.append(pn);
  }
  return networks;
}

// The number follows the order of the results, 0 for traces 1-2, 1 for 2-3 and 2 for 1-3, and
// indexes pairs_ directly. With no radio checked it falls back to 0.
int DeltaL23LMainWidget::selectedPair() const {
  if (!three_line_ || ui_->up_l1l2_radio->isChecked())
    return 0;
  if (ui_->up_l2l3_radio->isChecked())
    return 1;
  if (ui_->up_l1l3_radio->isChecked())
    return 2;
  return 0;
}

// There are two degrees of failure. If the loss of one pair cannot be formed, pairs_ ends empty,
// so no partial set is shown. If a fit alone fails, the pair stays with its measured loss and
// all_pairs_fitted_ stays false, which blocks the exports and the frequency table but not the
// uncertainty plot.
void DeltaL23LMainWidget::fitPairs() {
  pairs_.clear();
  all_pairs_fitted_ = false;
  const DeltaLTraceLengths lengths = traceLengths();
  bool fitted = true;
  const int count = deltaL23LPairCount(result_pns_);
  for (int i = 0; i < count; ++i) {
    DeltaL23LPairLoss pair;
    if (!guarded([&] { pair = deltaL23LPairLoss(result_pns_.at(i), i, lengths); })) {
      pairs_.clear();
      return;
    }
    // guarded() has to stand left of the &&: with fitted first, one failure would short-circuit
    // the rest. So if pair 0 fails, pairs 1 and 2 are still fitted and their errors reported,
    // while fitted stays false.
    fitted =
        guarded([&] { Core::DeltaLGetFittedCurve(pair.ghz, pair.lossPerInch, pair.fitted); }) &&
        fitted;
    pairs_.append(pair);
  }
  // With no results the loop does not run and fitted is still true; the test for an empty list
  // keeps that from counting as success.
  all_pairs_fitted_ = fitted && !pairs_.isEmpty();
}

void DeltaL23LMainWidget::renderInputPlot(bool clear) {
  input_plot_->clear();
  input_plot_->getSettings()->plot_title_text_ = tr("Input");
  QList<PortNetworkMatrixWidget::Component> components;
  if (dock_ && dock_->components_widget_)
    components = dock_->components_widget_->getCheckedComponents(-1);
  const QList<PortNetworkPtr> networks = getInputPortNetworks();
  if (clear || networks.isEmpty() || components.isEmpty()) {
    input_plot_->render(false);
    return;
  }
  const int n_count = networks.size();
  // The list gets its full size before the loop, which takes references into it by index; growing
  // it meanwhile could move the entries. Curves are numbered element by element: with 2 traces and
  // 3 elements, element 1 of trace 0 has index 0 + 2 * 1 = 2, and the indexes run from 0 to 5.
  input_curve_settings_.clear();
  for (int i = 0; i < n_count * components.size(); ++i)
    input_curve_settings_.append(QSharedPointer<PlotCurveSettings>());
  for (int m = 0; m < components.size(); ++m) {
    const PortNetworkMatrixWidget::Component& component = components[m];
    const bool magnitude = component.tab == 0;
    for (int n = 0; n < n_count; ++n) {
      const PortNetworkPtr& pn = networks[n];
      const PelzoParameterMatrix& matrix = pn->getMatrix();
      QSharedPointer<PlotCurveSettings>& look = input_curve_settings_[n + n_count * m];
      look.reset(new PlotCurveSettings(n + n_count * m, input_plot_->getSettings()));
      const std::vector<double> ghz = matrix.getFreqValues(FrequencyGHz);
      const QVector<double> values =
          Core::getMatrixComponentValues(matrix, component.row, component.column,
                                         magnitude ? Core::ComponentDb : Core::ComponentAngle);
      // The three-argument arg() fills all places in one pass, so a %2 within a network's name is
      // kept as text.
      const QString title =
          tr("%1 %2 (%3)")
              .arg(curveNetworkName(pn->getName()),
                   QString::fromStdString(PelzoParameterMatrix::getComponentName(
                       matrix.getParameterType(), matrix.getPortDefinitionType(),
                       matrix.getPortDefinitionMappings(), matrix.getNumPorts(),
                       std::uint64_t(component.row), std::uint64_t(component.column), false)),
                   magnitude ? tr("Magn.") : tr("Phase"));
      QwtPlotCurve* curve =
          input_plot_->addCurve(title, magnitude ? QwtPlot::yLeft : QwtPlot::yRight, look);
      // The curve gets the points that have both a frequency and a value: 201 frequencies and 200
      // values give 200 points. Without the limit the iterator could run past the end of ghz.
      const int points = std::min(static_cast<int>(ghz.size()), values.size());
      setCurveSamples(curve, QVector<double>(ghz.begin(), ghz.begin() + points),
                      values.mid(0, points));
    }
  }
  input_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  input_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
  input_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, tr("Phase"));
  // If drawing fails, the plot falls back to its empty state. The nested call returns in the
  // branch for clear, before it gets here, so it cannot recurse further.
  if (!input_plot_->render(false))
    renderInputPlot(true);
}

// The selected pair counts where there are three results; a single result is drawn from pairs_[0].
// loss stays null when nothing was calculated or fitPairs() emptied the list. It points into
// pairs_, so the list must not change while the plot is being drawn.
void DeltaL23LMainWidget::renderUncertaintyPlot() {
  guarded([&] {
    const int pair = selectedPair();
    const QList<double> kept =
        deltaL23LFilterFreqPoints(reportPointsGhz(), FrequencyGHz, result_pns_);
    const DeltaL23LPairLoss* loss = nullptr;
    if (!result_pns_.isEmpty())
      loss = deltaL23LHasThreeResults(result_pns_)
                 ? (pair < pairs_.size() ? &pairs_[pair] : nullptr)
                 : (pairs_.isEmpty() ? nullptr : &pairs_[0]);
    deltaL23LDrawUncertaintyPlot(uncertainty_plot_, loss, pair, kept, FrequencyGHz,
                                 uncertainty_curve_settings_);
  });
}

void DeltaL23LMainWidget::renderInsertionLossPlot() {
  if (!insertion_loss_plot_)
    return;
  guarded([&] {
    const DeltaLTraceLengths lengths = traceLengths();
    deltaL23LBuildInsertionLossPlot(insertion_loss_plot_, result_pns_, lengths.trace1,
                                    lengths.trace2, lengths.trace3, insertion_loss_curve_settings_,
                                    false);
  });
}

namespace {

// Doubles get three fixed decimals, 0.12345 becoming 0.123 and 5.0 becoming 5.000; other types
// keep their own text.
QString itemText(const QVariant& cell) {
  if (cell.type() == QVariant::Double)
    return QString::number(cell.toDouble(), 'f', 3);
  return cell.toString();
}

// Header cells from `first` on become the column labels; every further row a
// model row of its cells from `first` on, cell 0 its row label when first is 1.
void showTable(QStandardItemModel& model, const DeltaLReportTable& table, int first) {
  // Removing rows leaves the column count and labels alone, so an empty table shows no rows under
  // the headings set last.
  model.removeRows(0, model.rowCount());
  if (table.isEmpty())
    return;
  const QVector<QVariant>& header = table.first();
  // The limit at 0 covers a header shorter than first: 0 cells with first 1 would ask for -1
  // columns.
  model.setColumnCount(std::max(0, header.size() - first));
  for (int c = first; c < header.size(); ++c)
    model.setHorizontalHeaderItem(c - first, new QStandardItem(itemText(header[c])));
  for (int r = 1; r < table.size(); ++r) {
    QList<QStandardItem*> items;
    for (int c = first; c < table[r].size(); ++c)
      items.append(new QStandardItem(itemText(table[r][c])));
    model.appendRow(items);
    if (first == 1)
      model.setVerticalHeaderItem(
          model.rowCount() - 1,
          new QStandardItem(table[r].isEmpty() ? QString() : itemText(table[r][0])));
  }
}

}  // namespace

// The rows go before the guarded step: if the builder throws, the table is empty and does not show
// values of an earlier result. The other two tables are filled in the same way.
void DeltaL23LMainWidget::fillTraceReportTable() {
  trace_report_model_->removeRows(0, trace_report_model_->rowCount());
  guarded([&] {
    const DeltaLTraceLengths lengths = traceLengths();
    showTable(
        *trace_report_model_,
        deltaL23LBuildTraceReportTable(result_pns_, lengths.trace1, lengths.trace2, lengths.trace3),
        1);
  });
  resizeTableToContents(ui_->trace_report_tableview, true);
}

void DeltaL23LMainWidget::fillImpedanceReportTable() {
  impedance_report_model_->removeRows(0, impedance_report_model_->rowCount());
  guarded([&] {
    const DeltaLReportTable table =
        time_pns_.isEmpty() ? DeltaLReportTable()
                            : deltaL23LBuildImpedanceReportTable(getInputPortNetworks(), time_pns_);
    showTable(*impedance_report_model_, table, 0);
  });
  resizeTableToContents(ui_->impedance_report_tableview, true);
}

void DeltaL23LMainWidget::fillFreqReportTable() {
  freq_report_model_->removeRows(0, freq_report_model_->rowCount());
  ui_->freq_report_tableview->clearSpans();
  guarded([&] {
    // A result with a failed fit is treated like no result: the table is built from no pairs and
    // no points, so no partly fitted numbers appear.
    if (result_pns_.isEmpty() || !all_pairs_fitted_) {
      showTable(*freq_report_model_, deltaL23LBuildFreqReportTable({}, {}, FrequencyGHz), 1);
      return;
    }
    const QList<double> kept =
        deltaL23LFilterFreqPoints(reportPointsGhz(), FrequencyGHz, result_pns_);
    showTable(*freq_report_model_, deltaL23LBuildFreqReportTable(pairs_, kept, FrequencyGHz), 1);
    // Each frequency takes one heading row and one row per pair: 1 + 3 = 4 rows for three traces,
    // 1 + 1 = 2 for two. The headings are thus rows 0, 4, 8 or rows 0, 2, 4.
    const int group = three_line_ ? 4 : 2;
    QFont bold = ui_->freq_report_tableview->font();
    bold.setBold(true);
    for (int r = 0; r < freq_report_model_->rowCount(); r += group) {
      ui_->freq_report_tableview->setSpan(r, 0, 1, 2);
      QStandardItem* item = freq_report_model_->item(r, 0);
      if (!item)
        continue;
      item->setFont(bold);
      // The prefix is put on the shown item alone; the CSV export builds its own table and does
      // not carry it.
      item->setText(tr("Frequency: %1").arg(item->text()));
    }
  });
  resizeTableToContents(ui_->freq_report_tableview, true);
}

void DeltaL23LMainWidget::onSavePdfReportClicked() {
  guarded([&] {
    const QString name =
        three_line_ ? tr("Delta-L+ 3L Report", "filename") : tr("Delta-L+ 2L Report", "filename");
    const QString path = showSaveDialog(
        this, tr("Export to File"), name, prefix_ + QStringLiteral("/import_export"),
        {tr("PDF Files") + QStringLiteral(" (*.pdf)"), tr("All Files") + QStringLiteral(" (*)")},
        {QStringLiteral(".pdf"), QString()});
    if (path.isEmpty())
      return;
    OverrideCursorGuard cursor;
    const DeltaLTraceLengths lengths = traceLengths();
    const QString error =
        deltaL23LSavePdfReport(prefix_, path, getInputPortNetworks(), result_pns_, time_pns_,
                               reportPointsGhz(), lengths.trace1, lengths.trace2, lengths.trace3);
    // The wait cursor has to go before the message box opens, or it would stay over a dialog that
    // waits for the user.
    cursor.restore();
    if (!error.isEmpty())
      modalQuestions().critical(this, tr("Cannot Save Report"), error, QMessageBox::Ok);
  });
}

void DeltaL23LMainWidget::onExportUncertaintyDataClicked() {
  guarded([&] {
    const QString name = three_line_ ? tr("Delta-L+ 3L Uncertainty Data", "filename")
                                     : tr("Delta-L+ 2L Uncertainty Data", "filename");
    const QString path = showSaveDialog(
        this, tr("Export to File"), name, prefix_ + QStringLiteral("/import_export"),
        {tr("CSV Files") + QStringLiteral(" (*.csv)"), tr("All Files") + QStringLiteral(" (*)")},
        {QStringLiteral(".csv"), QString()});
    if (path.isEmpty())
      return;
    OverrideCursorGuard cursor;
    const DeltaLTraceLengths lengths = traceLengths();
    // The fit of the shown results serves here too; without it the builder
    // fits and reports why it cannot.
    const QByteArray text = deltaLTableToCsvText(
        all_pairs_fitted_
            ? deltaL23LBuildFreqReportTable(
                  pairs_, deltaL23LFilterFreqPoints(reportPointsGhz(), FrequencyGHz, result_pns_),
                  FrequencyGHz)
            : deltaL23LBuildFreqReportTable(result_pns_, reportPointsGhz(), FrequencyGHz,
                                            lengths.trace1, lengths.trace2, lengths.trace3));
    const QString error = saveDataToFile(path, text.constData(), text.size());
    cursor.restore();
    if (!error.isEmpty())
      modalQuestions().critical(this, tr("Cannot Export Uncertainty Data"), error, QMessageBox::Ok);
  });
}
