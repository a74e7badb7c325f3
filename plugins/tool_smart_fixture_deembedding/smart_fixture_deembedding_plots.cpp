// The wizard's six plots: the S-parameter and time-domain plots of the total structure, thru,
// fixture and result pages, the fixture-quality plot and the de-embedding sensitivity plot
// with its sweep cache, and the component grids relabelled for each page's representation.
// Everything runs in the GUI thread; the sensitivity sweeps run synchronously inside the
// redraw.
#include "core/sfd/sfd_sensitivity.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_component_grids.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_quality_components.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include <qwt_plot.h>

#include <algorithm>
#include <exception>

namespace {

// A curve on `axis` in the next colour of the plot's cycle, with the points (x[k], y[k]).
CurveQwtPlotCurve* addPlotCurve(PlotWidget& plot, const QString& name, int axis,
                                const std::vector<double>& x, const std::vector<double>& y,
                                QSharedPointer<PlotCurveSettings>* look = nullptr) {
  // The settings start from the plot's own settings, and the curve and the caller share this one
  // object: what `look` receives is the pointer given to addCurve, not a copy.
  auto settings = QSharedPointer<PlotCurveSettings>::create(0, plot.getSettings());
  CurveQwtPlotCurve* curve = plot.addCurve(name, axis, settings, true, true);
  setCurveSamples(curve, x, y);
  if (look)
    *look = settings;
  return curve;
}

// The built-in axis titles, and the legend only while the plot holds a curve.
void setAxesAndLegend(PlotWidget& plot, const QString& bottom, const QString& left,
                      const QString* right = nullptr) {
  // The legend flag is taken from the curves present at the moment of the call, so this has to run
  // after the curves are added; called earlier, it would switch the legend off for a plot about to
  // be filled.
  PlotSettings& settings = *plot.getSettings();
  settings.setDefaultAxisTitleText(QwtPlot::xBottom, bottom);
  settings.setDefaultAxisTitleText(QwtPlot::yLeft, left);
  if (right)
    settings.setDefaultAxisTitleText(QwtPlot::yRight, *right);
  settings.setLegendEnabled(!plot.getCurves().empty());
}

// Common start of the three redraws. The old curves go even when nothing ends up drawn afterwards,
// so unchecking the last box empties the plot.
void startPlot(PlotWidget& plot, const QString& title) {
  plot.clear();
  plot.getSettings()->plot_title_text_ = title;
}

// A time-domain block names its elements after the S-parameters it was computed from, so
// that a TDR curve and the S11 it shows carry one name.
QString elementName(const PortNetworkPtr& block, int row, int col) {
  const PelzoParameterMatrix& m = block->getMatrix();
  const ParameterType type =
      m.getParameterType() == ParameterTime ? ParameterS : m.getParameterType();
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      type, m.getPortDefinitionType(), m.getPortDefinitionMappings(), m.getNumPorts(),
      static_cast<pelzo_uint64>(row), static_cast<pelzo_uint64>(col), false));
}

// The grid is addressed column first. Both bounds are tested before the access, so an index past
// the shown grid counts as unchecked instead of failing; negative indexes are not tested and must
// not be passed.
bool checked(const SmartFixtureDeembeddingTool::CheckBoxGrid& grid, int column, int row) {
  return column < grid.size() && row < grid[column].size() && grid[column][row]->isChecked();
}

// Turns an exception into an error line in the message output. The callers catch around a single
// calculation, so one failing curve does not stop the rest of the redraw.
void reportError(const std::exception& e) {
  emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
}

}  // namespace

// ---- The S-parameter and time-domain plots of the four plot pages --------------------------

bool SmartFixtureDeembeddingTool::plotSTParameters() {
  // Counted before the check for the widget, so calls that draw nothing are included.
  ++plot_st_parameters_calls_;
  if (!ui_)
    return false;
  const Ui_SmartFixtureDeembeddingWidget& ui = *ui_;
  const QWidget* page = ui.tabWidget->currentWidget();
  // Gathers the current page's widgets so that the code after the selection is nearly the same for
  // the four pages.
  struct PageControls {
    PlotWidget* plot;
    const CheckBoxGrid* grid;
    const QRadioButton* time_domain;
    const QRadioButton* single_ended;
    const QDoubleSpinBox* length;
    const QComboBox* length_unit;
  };
  // Left unset here: each branch below fills all six members, and a page without a plot returns
  // before any of them is read.
  PageControls controls;
  if (page == ui.load_total_matrix_page)
    controls = {input_total_plot_.data(),
                &total_component_checkboxes_,
                ui.tparameters_total_radiobutton,
                ui.single_ended_total_radiobutton,
                ui.ideal_line_time_length_total_spinbox,
                ui.ideal_line_time_length_total_unit_combo};
  else if (page == ui.load_thru_page)
    controls = {input_2x_plot_.data(),
                &fixture_2x_component_checkboxes_,
                ui.tparameters_2x_radiobutton,
                ui.single_ended_2x_radiobutton,
                ui.ideal_line_time_length_2x_spinbox,
                ui.ideal_line_time_length_2x_unit_combo};
  else if (page == ui.define_1x_fixture_page)
    controls = {input_1x_plot_.data(),
                &fixture_1x_component_checkboxes_,
                ui.tparameters_1x_radiobutton,
                ui.single_ended_1x_radiobutton,
                ui.ideal_line_time_length_1x_spinbox,
                ui.ideal_line_time_length_1x_unit_combo};
  else if (page == ui.results_page)
    controls = {result_plot_.data(),
                &result_component_checkboxes_,
                ui.tparameters_result_radiobutton,
                ui.single_ended_result_radiobutton,
                ui.ideal_line_time_length_result_spinbox,
                ui.ideal_line_time_length_result_unit_combo};
  else
    return false;

  const bool time_domain = controls.time_domain->isChecked();
  const bool single_ended = controls.single_ended->isChecked();
  // Filled only for time-domain plots, the unit coming from the combo's item data as a TimeUnit
  // number. S-parameter plots never read it.
  TimeValue ideal_line;
  if (time_domain)
    ideal_line = {controls.length->value(),
                  static_cast<TimeUnit>(controls.length_unit->currentData().toInt())};

  // Each entry pairs a block with the first part of its curve names. A null block may be appended,
  // since the drawing loop skips it; the Results branch relies on that.
  QVector<QPair<PortNetworkPtr, QString>> entries;
  QString title;
  const auto addFixtureEntries = [&](const QStandardItemModel& model,
                                     const QVector<Core::SmartFixture>& fixtures,
                                     const QString& page_title) {
    // Model row and fixture index are the same number, so row 2 of the list stands for
    // fixtures[2]. The loop ends at the shorter of the two, which keeps a list and a vector of
    // different lengths from being read past the end.
    for (int row = 0; row < model.rowCount() && row < fixtures.size(); ++row) {
      const QStandardItem* item = model.item(row, 0);
      if (!item || item->checkState() != Qt::Checked)
        continue;
      // Set only once a checked row is found, so a page with no checked fixture shows an empty
      // title. A checked fixture without a suitable block still sets it.
      title = page_title;
      if (PortNetworkPtr block = fixtures[row].getPlotBlock(time_domain, single_ended))
        entries.append({block, item->text()});
    }
  };
  if (page == ui.load_total_matrix_page) {
    title = time_domain ? tr("TDR for total structure") : tr("S-Parameters for total structure");
    if (PortNetworkPtr block = total_block_info_.getPlotBlock(time_domain, single_ended))
      entries.append({block, block->getName()});
  } else if (page == ui.load_thru_page) {
    addFixtureEntries(fixture_2x_model_, fixtures_2x_,
                      time_domain ? tr("TDR for Thru") : tr("S-Parameters for Thru"));
  } else if (page == ui.define_1x_fixture_page) {
    addFixtureEntries(fixture_1x_model_, fixtures_1x_,
                      time_domain ? tr("TDR for 1x fixture") : tr("S-Parameters for 1x fixture"));
  } else {
    // The DUT and the total can be shown together for comparison; each keeps its own name prefix,
    // so their curves stay distinguishable in the legend.
    title = time_domain ? tr("TDR for extracted DUT") : tr("S-Parameters for extracted DUT");
    const bool dut = ui.result_plot_dut_checkbox->isChecked();
    if (dut)
      entries.append({result_pn_info_.getPlotBlock(time_domain, single_ended), tr("DUT")});
    if (ui.result_plot_total_checkbox->isChecked())
      entries.append({total_block_info_.getPlotBlock(time_domain, single_ended), tr("Total")});
    // The bounds exist as single-ended S-parameters only.
    if (!time_domain && dut && ui.plot_error_bound_checkbox->isEnabledTo(ui.results_page) &&
        ui.plot_error_bound_checkbox->isChecked()) {
      // Either bound may be null, for example after onCalculateSfdJobFinished has reset them for a
      // refused run; the drawing loop then leaves it out.
      entries.append({upper_bound_pn_, tr("Upper Bound")});
      entries.append({lower_bound_pn_, tr("Lower Bound")});
    }
  }

  const QString bottom = time_domain ? tr("Time (ns)") : tr("Frequency (GHz)");
  const QString left = time_domain ? tr("Voltage (V)") : tr("Magnitude (dB)");
  // Empty for S-parameters but still handed on below, so that an impedance title from an earlier
  // time-domain view of the same plot is overwritten.
  const QString right = time_domain ? tr("Impedance (Ω)") : QString();
  PlotWidget& plot = *controls.plot;
  startPlot(plot, title);
  const CheckBoxGrid& grid = *controls.grid;
  for (const auto& [block, name] : entries) {
    // A time-domain entry needs time-domain parameters; any other block there is stale.
    if (!block || (time_domain && block->getMatrix().getParameterType() != ParameterTime))
      continue;
    // Only elements inside the page grid have a box; a larger block is drawn as far as the
    // grid reaches.
    const int ports = std::min(block->getNumPorts(), static_cast<int>(grid.size()));
    const PelzoParameterMatrix& matrix = block->getMatrix();
    for (int c = 0; c < ports; ++c) {
      // The box is found as [column][row] while the matrix takes (row, column). With c = 0 and r =
      // 1 the box is grid[0][1] and the element drawn is row 1, column 0, the usual S21. Swapping
      // one of the two orders would draw the transposed element.
      for (int r = 0; r < ports; ++r) {
        if (!checked(grid, c, r))
          continue;
        std::vector<double> x;
        std::vector<double> y;
        // A diagonal time-domain element is a reflection and is shown as an impedance profile on
        // the right axis. The off-diagonal ones stay on the left axis, whose title is a voltage.
        const bool impedance = time_domain && r == c;
        if (time_domain)
          matrix.getTimeResponse(x, y, static_cast<pelzo_uint64>(r), static_cast<pelzo_uint64>(c),
                                 ideal_line, false, std::nullopt, impedance, true);
        else {
          // The units have to agree with the axis titles chosen above, GHz and dB.
          x = matrix.getFreqValues(FrequencyGHz);
          y = matrix.getDb(static_cast<pelzo_uint64>(r), static_cast<pelzo_uint64>(c));
        }
        if (!y.empty()) {
          QSharedPointer<PlotCurveSettings> look;
          CurveQwtPlotCurve* curve =
              addPlotCurve(plot, QStringLiteral("%1_%2").arg(name, elementName(block, r, c)),
                           impedance ? QwtPlot::yRight : QwtPlot::yLeft, x, y, &look);
          // The curve exists only after addPlotCurve, so its look is read into the shared settings
          // here and adjusted afterwards; reading it later could undo the adjustments. The symbol
          // style -1 is Qwt's value for no symbol.
          look->readSettings(curve);
          look->setColorsSet(true);
          look->setSymbolStyle(-1);
          // The plot marks right-axis curves with symbols; an impedance profile is a line.
          curve->setSymbol(nullptr);
        }
        // Repeated for each checked box, also when it gave no curve; the call for the last one
        // sees all curves and decides the legend.
        setAxesAndLegend(plot, bottom, left, &right);
      }
    }
  }
  return plot.render(false);
}

bool SmartFixtureDeembeddingTool::updateComponents() {
  if (!ui_)
    return false;
  // Only the current page's grids are arranged, so a change of page needs another call for the new
  // page's labels to follow its port count and representation.
  const QWidget* page = ui_->tabWidget->currentWidget();
  if (page == ui_->load_total_matrix_page) {
    arrangeComponentGrid(dut_port_count_, total_component_row_labels_,
                         total_component_column_labels_, total_component_checkboxes_,
                         ui_->single_ended_total_radiobutton->isChecked());
  } else if (page == ui_->load_thru_page) {
    arrangeComponentGrid(fixture_port_count_, fixture_2x_component_row_labels_,
                         fixture_2x_component_column_labels_, fixture_2x_component_checkboxes_,
                         ui_->single_ended_2x_radiobutton->isChecked());
  } else if (page == ui_->define_1x_fixture_page) {
    arrangeComponentGrid(fixture_port_count_, fixture_1x_component_row_labels_,
                         fixture_1x_component_column_labels_, fixture_1x_component_checkboxes_,
                         ui_->single_ended_1x_radiobutton->isChecked());
  } else if (page == ui_->results_page) {
    arrangeComponentGrid(dut_port_count_, result_component_row_labels_,
                         result_component_column_labels_, result_component_checkboxes_,
                         ui_->single_ended_result_radiobutton->isChecked());
    // Results also holds the DUT grid and the four fixture grids of the sensitivity plot. Each
    // follows its own single-ended button, independent of the result plot's. They are only
    // relabelled here; the sensitivity plot is not redrawn by this method.
    arrangeComponentGrid(dut_port_count_, dut_sensitivity_component_row_labels_,
                         dut_sensitivity_component_column_labels_,
                         dut_sensitivity_component_checkboxes_,
                         ui_->dut_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture1_sensitivity_component_row_labels_,
                         fixture1_sensitivity_component_column_labels_,
                         fixture1_sensitivity_component_checkboxes_,
                         ui_->fixture1_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture2_sensitivity_component_row_labels_,
                         fixture2_sensitivity_component_column_labels_,
                         fixture2_sensitivity_component_checkboxes_,
                         ui_->fixture2_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture3_sensitivity_component_row_labels_,
                         fixture3_sensitivity_component_column_labels_,
                         fixture3_sensitivity_component_checkboxes_,
                         ui_->fixture3_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture4_sensitivity_component_row_labels_,
                         fixture4_sensitivity_component_column_labels_,
                         fixture4_sensitivity_component_checkboxes_,
                         ui_->fixture4_single_ended_radiobutton->isChecked());
  } else {
    return false;
  }
  // The redraw's own return value is dropped: true from this method means that the page has
  // component grids and they were arranged.
  plotSTParameters();
  return true;
}

// ---- Fixture quality -----------------------------------------------------------------------

void SmartFixtureDeembeddingTool::fillQualityComponentNames() {
  // In mixed mode two rows share a pair number: rows 0 to 3 read Diff_P1, Comm_P1, Diff_P2,
  // Comm_P2. Otherwise they read P1 to P4.
  const bool mixed = ui_->differential_fixture_quality_radiobutton->isChecked();
  for (int row = 0; row < fixture_quality_component_checkboxes_.size(); ++row) {
    QString text;
    if (mixed)
      text = (row % 2 == 0 ? tr("Diff_P%1") : tr("Comm_P%1")).arg(row / 2 + 1);
    else
      text = QStringLiteral("P%1").arg(row + 1);
    for (QCheckBox* box : fixture_quality_component_checkboxes_[row]) box->setText(text);
  }
}

bool SmartFixtureDeembeddingTool::plotFixtureQualityComponents() {
  ++fixture_quality_plot_calls_;
  if (!ui_)
    return false;
  fillQualityComponentNames();
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used_fixtures;
  // Has to come before the grouping, which takes the set of used fixtures that this call collects.
  // Without a total structure the set stays empty.
  getSettings(settings, used_fixtures);
  prepareSensitivityFixtureGroups(used_fixtures);

  const bool s_parameters = ui_->sparameters_fixture_quality_radiobutton->isChecked();
  const bool mixed = ui_->differential_fixture_quality_radiobutton->isChecked();
  const QString bottom = s_parameters ? tr("Frequency (GHz)") : tr("Time (ns)");
  const QString left = s_parameters ? tr("Magnitude (dB)") : tr("Impedance (Ω)");
  PlotWidget& plot = *fixture_quality_plot_;
  startPlot(plot, QString());

  // The mixed-mode copies of the total structure are made once and shared by every curve.
  SfdQualityTotalBlocks total;
  total.s_parameters = total_block_info_.block;
  total.time_parameters = total_block_info_.t_parameters_block;
  if (mixed) {
    // A failed conversion is reported and the redraw goes on. If the first one throws, the second
    // is not tried, and both mixed-mode members keep their initial state.
    try {
      total.s_parameters_mixed = makeTotalStructureDifferentialBlock(total.s_parameters);
      total.time_parameters_mixed = makeTotalStructureDifferentialBlock(total.time_parameters);
    } catch (const std::exception& e) {
      reportError(e);
    }
  }
  const bool corrected = ui_->fixture_quality_plot_corrected_fixture_checkbox->isChecked();
  // The corrected curves come from the stored member settings_, not from the local settings read
  // above from the widgets.
  const QVector<Core::SmartFixture>& corrected_fixtures = settings_.fixtures_;
  const QVector<Core::SmartTotalStructurePortInfo>& corrected_ports = settings_.port_infos_;
  for (int row = 0; row < fixture_quality_component_checkboxes_.size(); ++row) {
    // This grid is addressed row first, unlike the component grids. Side 0 is the fixture and side
    // 1 the total structure.
    for (int side = 0; side < 2; ++side) {
      if (side >= fixture_quality_component_checkboxes_[row].size() ||
          !fixture_quality_component_checkboxes_[row][side]->isChecked())
        continue;
      // The suffix counts rows, not pairs: in mixed mode the box Comm_P1 is row 1 and its curve
      // ends in _port_2.
      const QString port = QStringLiteral("_port_%1").arg(row + 1);
      std::vector<double> x;
      std::vector<double> y;
      try {
        sfdQualityComponents(s_parameters, mixed, dut_port_count_, fixture_port_count_,
                             fixtures_1x_, total_port_infos_, total, row, side, x, y);
        if (!y.empty())
          addPlotCurve(plot, (side == 1 ? tr("Total_Structure") : tr("Fixture")) + port,
                       QwtPlot::yLeft, x, y);
      } catch (const std::exception& e) {
        reportError(e);
      }
      if (!corrected)
        continue;
      // Has its own try block, so the corrected curve is still attempted when the uncorrected one
      // has failed.
      try {
        sfdQualityComponents(s_parameters, mixed, dut_port_count_, fixture_port_count_,
                             corrected_fixtures, corrected_ports, total, row, side, x, y);
        if (!y.empty())
          addPlotCurve(plot, tr("Auto-corrected Fixture") + port, QwtPlot::yLeft, x, y);
      } catch (const std::exception& e) {
        reportError(e);
      }
    }
  }
  // Once, after all curves, so the axis titles are set even if no box is checked.
  setAxesAndLegend(plot, bottom, left);
  return plot.render(false);
}

// ---- De-embedding sensitivity --------------------------------------------------------------

bool SmartFixtureDeembeddingTool::plotDeembeddingSensitivityComponents() {
  ++sensitivity_plot_calls_;
  if (!ui_)
    return false;
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used_fixtures;
  getSettings(settings, used_fixtures);
  prepareSensitivityFixtureGroups(used_fixtures);

  const QString bottom = tr("Frequency (GHz)");
  const QString left = tr("Sensitivity");
  PlotWidget& plot = *deembedding_sensitivity_plot_;
  startPlot(plot, QString());
  // Boxes outside the shown part of a grid keep their check state from another structure
  // type; they name no element of this one.
  const int dut_ports = std::min(dut_port_count_, 4);
  const int fixture_ports = std::min(fixture_port_count_, 4);
  // One curve for each checked DUT element (a, b) combined with each checked element (c, r) of
  // fixture group k: two DUT boxes and three fixture boxes give up to six curves. They need at
  // most three successful sweeps, because a sweep holds the values of the whole DUT matrix.
  for (int a = 0; a < dut_ports; ++a) {
    for (int b = 0; b < dut_ports; ++b) {
      if (!checked(dut_sensitivity_component_checkboxes_, a, b))
        continue;
      for (int k = 0; k < sensitivity_fixture_checkboxes_.size(); ++k) {
        for (int c = 0; c < fixture_ports; ++c) {
          for (int r = 0; r < fixture_ports; ++r) {
            if (!checked(sensitivity_fixture_checkboxes_[k], c, r))
              continue;
            std::vector<double> x;
            std::vector<double> y;
            try {
              getSensitivityComponent(a, b, k, c, r, x, y);
            } catch (const std::exception& e) {
              reportError(e);
              // Drops anything left in y, so that a failed element adds no curve while the
              // remaining ones are still drawn.
              y.clear();
            }
            // The name numbers everything from 1: a = 1, b = 0, k = 2, c = 0, r = 0 gives
            // DUT_21_F3_11.
            if (!y.empty())
              addPlotCurve(plot,
                           tr("DUT") + QStringLiteral("_%1%2_F%3_%4%5")
                                           .arg(a + 1)
                                           .arg(b + 1)
                                           .arg(k + 1)
                                           .arg(c + 1)
                                           .arg(r + 1),
                           QwtPlot::yLeft, x, y);
            setAxesAndLegend(plot, bottom, left);
          }
        }
      }
    }
  }
  return plot.render(false);
}

void SmartFixtureDeembeddingTool::getSensitivityComponent(int a, int b, int k, int c, int r,
                                                          std::vector<double>& x,
                                                          std::vector<double>& y) {
  // Cleared before the checks, so an early return leaves both empty, which the caller takes as no
  // curve.
  x.clear();
  y.clear();
  if (!total_block_info_.hasBlock() || k < 0 || k >= sensitivity_values_.size() ||
      c >= sensitivity_values_[k].size() || r >= sensitivity_values_[k][c].size())
    return;
  x = total_block_info_.block->getMatrix().getFreqValues(FrequencyHz);
  // An empty cell means not swept yet. A sweep that returned early or threw leaves it empty too,
  // so the next redraw tries again.
  if (sensitivity_values_[k][c][r].isEmpty())
    calculateSensitivity(k, c, r);
  // Read only after the possible sweep, which replaces the cell's contents.
  const QVector<double>& values = sensitivity_values_[k][c][r];
  const qsizetype n = dut_port_count_;
  for (size_t f = 0; f < x.size(); ++f) {
    x[f] /= 1e9;
    // The values lie frequency by frequency, n * n for each, row by row within the matrix. With n
    // = 4, f = 2, a = 1 and b = 0 the index is 32 + 4 + 0 = 36. An index past the end is skipped,
    // so a cell still empty after the attempt gives no curve.
    const qsizetype index = static_cast<qsizetype>(f) * n * n + a * n + b;
    if (index < values.size())
      y.push_back(values[index]);
  }
}

void SmartFixtureDeembeddingTool::calculateSensitivity(int k, int c, int r) {
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used_fixtures;
  // Built anew from the widgets and fixtures. The caller must already have checked that the total
  // structure exists and that the cache has a cell for k, c and r, since both are used below
  // without another test.
  getSettings(settings, used_fixtures);
  if (k < 0 || k >= sensitivity_group_fixtures_.size())
    return;
  // The sweep shifts the element of the first port entry that names the group's fixture.
  const int fixture = sensitivity_group_fixtures_[k];
  // -1 stands for not found. The loop condition tests it as well, so the search ends at the first
  // match; a group whose fixture is on no port leaves its cell empty.
  int port_info = -1;
  for (int i = 0; i < settings.port_infos_.size() && port_info < 0; ++i)
    if (settings.port_infos_[i].getFixtureIndex() == fixture)
      port_info = i;
  if (port_info < 0)
    return;
  // The sweep prepares (reorders, reverses) and shifts the blocks it is given in place: it
  // works on copies, so the wizard's fixtures stay as they are and every sweep prepares anew.
  QVector<Core::SmartFixture> fixtures = settings.fixtures_;
  // Copying the vector alone would copy only the pointers, and the sweep would still change the
  // wizard's networks; cloning each block separates them.
  for (Core::SmartFixture& copy : fixtures)
    if (copy.block_)
      copy.block_ = copy.block_->clone();
  settings.setFixtures(fixtures);

  std::vector<double> values;
  const PelzoParameterMatrix& total = total_block_info_.block->getMatrix();
  // The DUT's representation selects the sweep. The fixture's own button matters only in the modal
  // one, where it is passed on as modal_fixture.
  if (ui_->dut_single_ended_radiobutton->isChecked()) {
    Core::sfdSensitivitySweep(total, settings, 0.001, port_info, c, r, values, true);
  } else {
    const QRadioButton* differential[] = {
        ui_->fixture1_differential_radiobutton, ui_->fixture2_differential_radiobutton,
        ui_->fixture3_differential_radiobutton, ui_->fixture4_differential_radiobutton};
    // The array has four buttons, so k is tested before it is used as an index; a later group
    // counts as not modal.
    const bool modal_fixture = k < 4 && differential[k]->isChecked();
    Core::sfdModalSensitivitySweep(total, settings, 0.001, port_info, c, r, values, true,
                                   modal_fixture);
  }
  // Stored only after the sweep has returned, so an exception leaves no partial result in the
  // cache. The cell does not record the representation it was made for, which is why
  // updateSensitivityComponents has to empty it on a change.
  sensitivity_values_[k][c][r] = QVector<double>(values.begin(), values.end());
}

const SmartFixtureDeembeddingTool::CheckBoxGrid&
SmartFixtureDeembeddingTool::fixtureSensitivityComponentCheckboxes(int k) const {
  // In group order, matching the label lists below. An index outside 0 to 3 is clamped: -1 gives
  // the first grid and 7 the fourth.
  const CheckBoxGrid* grids[] = {
      &fixture1_sensitivity_component_checkboxes_, &fixture2_sensitivity_component_checkboxes_,
      &fixture3_sensitivity_component_checkboxes_, &fixture4_sensitivity_component_checkboxes_};
  return *grids[std::clamp(k, 0, 3)];
}

const QVector<QLabel*>& SmartFixtureDeembeddingTool::fixtureSensitivityComponentColumnLabels(
    int k) const {
  // Must keep the same order as the checkbox grids above, or the labels of one fixture would be
  // paired with the boxes of another.
  const QVector<QLabel*>* labels[] = {&fixture1_sensitivity_component_column_labels_,
                                      &fixture2_sensitivity_component_column_labels_,
                                      &fixture3_sensitivity_component_column_labels_,
                                      &fixture4_sensitivity_component_column_labels_};
  return *labels[std::clamp(k, 0, 3)];
}

bool SmartFixtureDeembeddingTool::updateSensitivityComponents() {
  // Sweeps of the other representation no longer fit; the nesting keeps its shape.
  for (auto& group : sensitivity_values_)
    for (auto& column : group)
      for (QVector<double>& values : column) values.clear();
  // Relabels the grids and redraws the current page's S-parameter or time-domain plot. No sweep
  // runs here; the emptied cells are filled again when the sensitivity plot is next redrawn, and
  // only for the checked elements.
  updateComponents();
  return true;
}
