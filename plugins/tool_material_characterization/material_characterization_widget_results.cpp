// The calculating and showing half of the Material Characterization page: the two jobs with the
// IMLCRun working folder, the seven exports, the three plots, the plot-tool menus and the drags
// of the result networks.

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_warnings.h"
#include "core/matrix_operations/matrix_components.h"
#include "core/port_network/port_order_check.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_material_characterization/material_characterization_model_files.h"
#include "plugins/common_material_characterization/material_characterization_page_controls.h"
#include "plugins/common_material_characterization/material_characterization_working_folder.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_material_characterization/material_characterization_jobs.h"
#include "plugins/tool_material_characterization/material_characterization_widget.h"
#include "ui_material_characterization_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The leading slash is needed: readImlcTable joins the folder and this name by plain
// concatenation, so a folder "/tmp/x" gives "/tmp/x/smooth_imlc.tab".
const char kSmoothTable[] = "/smooth_imlc.tab";
const char kRoughTable[] = "/rough_imlc.tab";

// Reads the stored setting at the moment of the call, with false when nothing is stored. Both jobs
// therefore read it once at the start and keep the answer in a member, so that their finish
// handlers clean up for the run that really took place.
bool useImlcrun() {
  return materialCharacterizationBoolSetting(ImlcSettings::kUseImlcrun, false);
}

// Builds the element's name from the matrix's own parameter type and port definition, so measured
// and simulated curves are each labelled after their own network. Row and column count from zero
// and must not be negative: the cast would turn -1 into 18446744073709551615.
QString componentName(const PelzoParameterMatrix& m, int row, int column) {
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(column), false));
}

// Element (row, column) of the network over its frequencies in GHz, in the given quantity.
void setElementSamples(QwtPlotCurve* curve, const PortNetworkPtr& pn, int row, int column,
                       int quantity) {
  const PelzoParameterMatrix& m = pn->getMatrix();
  const std::vector<double> x = m.getFreqValues(FrequencyGHz);
  const QVector<double> y = Core::getMatrixComponentValues(m, row, column, quantity);
  // Frequencies and values are paired by index, so the longer list is cut to the shorter one. With
  // 201 frequencies and 200 values, the curve gets the first 200 points.
  const int n = std::min(int(x.size()), y.size());
  setCurveSamples(curve, QVector<double>(x.begin(), x.begin() + n), y.mid(0, n));
}

// Guards element access for networks of different sizes, and takes a null network as having no
// elements. Indices count from zero: element (3, 2) exists in a 4-port network, but in a 2-port
// one 3 < 2 fails and the curve is left out.
bool hasElement(const PortNetworkPtr& pn, int row, int column) {
  return pn && row < pn->getNumPorts() && column < pn->getNumPorts();
}

}  // namespace

// ---- Working folder -------------------------------------------------------------------------

bool MaterialCharacterizationWidget::prepareImlcTmpDir(const QString& error_title) {
  QString error;
  imlc_tmp_dir_ = createMaterialCharacterizationWorkingFolder(error);
  // Success is judged by the error text, not by the returned path, which is stored in either case
  // and is shown in the message below.
  if (error.isEmpty())
    return true;
  modalQuestions().critical(this, error_title,
                            tr("Could not create temporary directory \"%1\", cannot continue.")
                                .arg(QDir::toNativeSeparators(imlc_tmp_dir_)),
                            QMessageBox::Close);
  return false;
}

// Returns the whole table as bytes, or an empty array after logging the reason. Callers can't tell
// a failed read from an empty file, and a missing table does not by itself make the run count as
// failed.
QByteArray MaterialCharacterizationWidget::readImlcTable(const QString& file_name) const {
  const QString path = imlc_tmp_dir_ + file_name;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    logError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    return {};
  }
  const QByteArray data = file.readAll();
  // readAll has no error return of its own, so a read that breaks off halfway shows up here. The
  // partial data is dropped rather than kept as if it were a complete table.
  if (file.error() != QFileDevice::NoError) {
    logError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    return {};
  }
  return data;
}

// Must run after the tables have been read into memory, because the tab exports work from those
// bytes and not from the folder.
void MaterialCharacterizationWidget::removeImlcTmpDir() {
  removeMaterialCharacterizationWorkingFolder(imlc_tmp_dir_);
}

// ---- Calculation ----------------------------------------------------------------------------

void MaterialCharacterizationWidget::onCalculateClicked() {
  clearResults();
  // A port order that misses the through paths would fit Dk and Df to crosstalk.
  const int port_order = ui_->input_pn_port_order_combo->currentData().toInt();
  // In DUT-only mode a null second network is passed, so a 2x THRU file that is still loaded can't
  // block a calculation that does not use it.
  const QStringList problems = Core::portOrderProblems(
      {input_pn1_, ui_->calc_from_dut->isChecked() ? PortNetworkPtr() : input_pn2_}, port_order);
  // Each problem is reported before the run is given up, so the user can see them together instead
  // of one per click.
  for (const QString& problem : problems) emitMessageOutput(MessageLevel::Error, problem);
  if (!problems.isEmpty())
    return;
  calculate_job_ = std::make_unique<MaterialCharacterizationCalculateJob>();
  // Connected before execute is called, so the finish signal can't be missed however quickly the
  // job ends.
  connect(calculate_job_.get(), &SolverJob::jobFinished, this,
          &MaterialCharacterizationWidget::onCalculateJobFinished);
  // The controls have to be written to the settings before the copy into job_settings_ and before
  // execute, or the run would use values from an earlier state of the page.
  uiToSettings();
  const bool imlcrun = useImlcrun();
  if (imlcrun && !prepareImlcTmpDir(tr("Error Calculating Roughness Level")))
    return;
  // A copy by value, not a second pointer to the record: edits made while the job runs change
  // *settings_ but not this snapshot, which becomes result_settings_ if the run succeeds.
  job_settings_ = *settings_;
  job_imlcrun_ = imlcrun;
  if (ui_->calc_from_dut->isChecked())
    calculate_job_->execute(cloneInputPn1(true), imlc_tmp_dir_, settings_, imlcrun);
  else
    calculate_job_->execute(cloneInputPn1(false), cloneInputPn2(), imlc_tmp_dir_, settings_,
                            imlcrun);
}

// Takes over the outcome of a full calculation. The tables are read and the folder removed whether
// or not the run succeeded, so a failed run does not leave its folder behind. The page is
// refreshed on both paths as well.
void MaterialCharacterizationWidget::onCalculateJobFinished(bool all_ok) {
  // The solver the run was started with, whatever is chosen now.
  if (job_imlcrun_) {
    smooth_tab_data_ = readImlcTable(QString::fromLatin1(kSmoothTable));
    rough_tab_data_ = readImlcTable(QString::fromLatin1(kRoughTable));
    removeImlcTmpDir();
  }
  // A borrowed pointer; calculate_job_ keeps ownership. It is tested for null below before its
  // fields are read.
  MaterialCharacterizationCalculateJob* job = calculate_job_.get();
  // Three things must agree: the finish signal, the job's own status and a result that is present.
  // The code below and the warning methods dereference result_, so a run without one has to count
  // as failed.
  const bool succeeded = all_ok && job && job->status && job->result;
  if (succeeded) {
    result_ = job->result;
    // When the job hands back no DUT network of its own, a copy of the first input takes its
    // place, so the DUT export, drag and plots still have a network to work with.
    dut_block_ = job->dut_block ? job->dut_block : cloneInputPn1(false);
    smooth_block_ = job->smooth_block;
    rough_block_ = job->rough_block;
    // Stored before the end of this method, where dfFieldWarning builds its text from these
    // warnings and not from the job.
    result_warnings_ = job->warnings;
    result_settings_ = job_settings_;
    result_imlcrun_ = job_imlcrun_;
    // The rough block now comes from the full calculation. An empty value means there has been no
    // separate rough recalculation since; onRoughJobFinished fills it.
    rough_recalculated_imlcrun_.reset();
  } else {
    SolverJob::reportFailure(job, tr("Calculation failed."));
  }
  refreshResults();
  updateWidgetStates();
  // The model runs that follow the Dk/Df step print far more than it does: what the run said
  // about the values on the page is said again where the run ends.
  if (succeeded)
    repeatMaterialResultWarnings({dkFieldWarning(), dfFieldWarning()});
}

QString MaterialCharacterizationWidget::dkFieldWarning() const {
  return result_ ? Core::materialCharacterizationHighDkWarning(result_->dk_) : QString();
}

QString MaterialCharacterizationWidget::dfFieldWarning() const {
  return result_ ? materialDfFieldWarning(result_warnings_) : QString();
}

// Replaces the networks and the result together and refreshes the page once, so no refresh sees a
// new result beside old blocks. The warnings, the settings snapshot and the table bytes are not
// touched here and keep their earlier values.
void MaterialCharacterizationWidget::setResults(
    const PortNetworkPtr& dut_block,
    const QSharedPointer<Core::MaterialCharacterizationResult>& result,
    const PortNetworkPtr& smooth_block, const PortNetworkPtr& rough_block) {
  dut_block_ = dut_block;
  result_ = result;
  smooth_block_ = smooth_block;
  rough_block_ = rough_block;
  refreshResults();
  updateWidgetStates();
}

// Recalculates the rough model from the numbers in the DK, DF and roughness fields, without a new
// fit. It needs a result from before, because the edited numbers are written into that record.
void MaterialCharacterizationWidget::onRecalculateRoughBlockButtonClicked() {
  if (!PELZO_SOFT_ASSERT(result_))
    return;
  uiToSettings();
  // The shared result object is changed in place. An .imp export made afterwards therefore uses
  // these edited numbers, not the ones the calculation found.
  result_->dk_ = materialFieldNumber(ui_->dk_lineedit->text());
  result_->df_ = materialFieldNumber(ui_->df_lineedit->text());
  result_->roughnessLevel_ = materialFieldNumber(ui_->roughness_level_lineedit->text());
  const bool imlcrun = useImlcrun();
  if (imlcrun && !prepareImlcTmpDir(tr("Error Calculating Rough S-Parameter Matrix")))
    return;
  // Kept apart from job_imlcrun_, so a rough recalculation does not overwrite what is remembered
  // about the full calculation.
  rough_job_imlcrun_ = imlcrun;
  rough_job_ = std::make_unique<MaterialCharacterizationCalculateRoughJob>();
  connect(rough_job_.get(), &SolverJob::jobFinished, this,
          &MaterialCharacterizationWidget::onRoughJobFinished);
  rough_job_->execute(imlc_tmp_dir_, settings_, result_, imlcrun);
}

void MaterialCharacterizationWidget::onRoughJobFinished(bool all_ok) {
  if (rough_job_imlcrun_) {
    // Just the rough table is read again; smooth_tab_data_ stays as the full calculation left it.
    rough_tab_data_ = readImlcTable(QString::fromLatin1(kRoughTable));
    removeImlcTmpDir();
  }
  MaterialCharacterizationCalculateRoughJob* job = rough_job_.get();
  // A failed recalculation leaves here before rough_block_ is assigned, so the earlier block, its
  // label and the comparison plot stay as they were.
  if (!all_ok || !job || !job->status) {
    SolverJob::reportFailure(job, tr("Rough S-parameter matrix calculation failed."));
    return;
  }
  emitMessageOutput(MessageLevel::Info, tr("Rough S-parameter matrix calculation finished."));
  rough_block_ = job->rough_block;
  rough_recalculated_imlcrun_ = rough_job_imlcrun_;
  // A run can report success and still bring no block; the label then says so, although the
  // message above has announced the end of the run.
  ui_->rough_block_label->setText(rough_block_ ? tr("Rough matrix recalculated")
                                               : tr("Not calculated yet"));
  // Of the three plots, the comparison is the one that draws rough_block_, so the other two need
  // no redrawing.
  renderComparisonPlot(false);
  updateWidgetStates();
}

// ---- Exports --------------------------------------------------------------------------------

void MaterialCharacterizationWidget::onExportSmoothBlockClicked() {
  if (PELZO_SOFT_ASSERT(smooth_block_))
    showSaveTouchstoneDialog(smooth_block_, QString(), this,
                             settings_prefix_ + QStringLiteral("/import_export"));
}

void MaterialCharacterizationWidget::onExportRoughBlockClicked() {
  if (PELZO_SOFT_ASSERT(rough_block_))
    showSaveTouchstoneDialog(rough_block_, QString(), this,
                             settings_prefix_ + QStringLiteral("/import_export"));
}

void MaterialCharacterizationWidget::onDutResultExportClicked() {
  if (PELZO_SOFT_ASSERT(dut_block_))
    showSaveTouchstoneDialog(dut_block_, QString(), this,
                             settings_prefix_ + QStringLiteral("/import_export"));
}

// Writes the deck with the DK and DF of the current result but with the fixed smooth roughness
// level in place of the result's own. That level is what sets it apart from the rough deck.
void MaterialCharacterizationWidget::onExportSmoothImpClicked() {
  if (!PELZO_SOFT_ASSERT(result_))
    return;
  // The record as the last calculation used it, not control edits made since.
  exportMaterialModelFile(
      this, settings_prefix_, MaterialModelFile::ImpDeck, tr("smooth.imp", "filename"),
      [this] {
        return Core::fillMaterialCharacterizationImlcDeck(*settings_, *result_,
                                                          Core::kSmoothRoughnessLevel)
            .toUtf8();
      },
      QMessageBox::Close);
}

void MaterialCharacterizationWidget::onExportRoughImpClicked() {
  if (!PELZO_SOFT_ASSERT(result_))
    return;
  exportMaterialModelFile(
      this, settings_prefix_, MaterialModelFile::ImpDeck, tr("rough.imp", "filename"),
      [this] {
        // Uses the roughness level held in the result, through the accessor that supplies zero
        // where there is no level to give.
        return Core::fillMaterialCharacterizationImlcDeck(*settings_, *result_,
                                                          result_->roughnessLevelOrZero())
            .toUtf8();
      },
      QMessageBox::Close);
}

// Saves the bytes read when the run ended. The working folder has been removed by then, so the
// table can't be fetched from disk at this point.
void MaterialCharacterizationWidget::onExportSmoothTabClicked() {
  exportMaterialModelFile(
      this, settings_prefix_, MaterialModelFile::TabTable, tr("smooth.tab", "filename"),
      [this] { return smooth_tab_data_; }, QMessageBox::Close);
}

void MaterialCharacterizationWidget::onExportRoughTabClicked() {
  exportMaterialModelFile(
      this, settings_prefix_, MaterialModelFile::TabTable, tr("rough.tab", "filename"),
      [this] { return rough_tab_data_; }, QMessageBox::Close);
}

// ---- Plots ----------------------------------------------------------------------------------

void MaterialCharacterizationWidget::renderInputPlot(bool clear) {
  input_plot_->clear();
  // Four ports are the least that has both pairs: the common-mode element (3, 2) needs row index
  // 3. Smaller networks are drawn as plain S21 from element (1, 0).
  const bool mixed_mode = input_pn1_ && input_pn1_->getNumPorts() >= 4;
  const bool dual = ui_->mode_dual_radio->isChecked();
  input_plot_->getSettings()->plot_title_text_ =
      mixed_mode ? (dual ? tr("SCC21 / SDD21") : tr("SDD21")) : tr("S21");

  const bool fixtures = ui_->calc_from_dut_fixtures->isChecked();
  const PortNetworkPtr input1 = plotCopyOfInput(input_pn1_);
  // Left null outside fixture mode. The add calls for 2x THRU below can then stay unconditional,
  // because hasElement turns down a null network.
  const PortNetworkPtr input2 = fixtures ? plotCopyOfInput(input_pn2_) : PortNetworkPtr();
  const PortNetworkPtr dut = cloneDutBlock();
  if (clear || (!input1 && !input2)) {
    input_plot_->render(false);
    return;
  }
  input_plot_curve_settings_.clear();
  // Nine slots, three per network: slot = 3 * network + kind, with networks total or DUT, 2x THRU,
  // DUT result and kinds SCC21, SDD21, S21. SDD21 of the 2x THRU is 3 * 1 + 1 = 4. A curve keeps
  // its slot even when others are not drawn.
  for (int slot = 0; slot < 9; ++slot)
    input_plot_curve_settings_.append(
        QSharedPointer<PlotCurveSettings>(new PlotCurveSettings(0, input_plot_->getSettings())));

  const QString label1 = fixtures ? tr("Total Structure") : tr("DUT");
  // Skips a network that is null or too small, so a 2-port 2x THRU beside a 4-port structure loses
  // its mixed-mode curves instead of being read out of range.
  const auto add = [this](const QString& title, const PortNetworkPtr& pn, int row, int column,
                          int slot) {
    if (!hasElement(pn, row, column))
      return;
    CurveQwtPlotCurve* curve =
        input_plot_->addCurve(title, QwtPlot::yLeft, input_plot_curve_settings_[slot]);
    setElementSamples(curve, pn, row, column, Core::ComponentDb);
  };
  if (mixed_mode) {
    const QString scc = tr("SCC21 (%1)");
    const QString sdd = tr("SDD21 (%1)");
    if (dual)
      add(scc.arg(label1), input1, 3, 2, 0);
    add(sdd.arg(label1), input1, 1, 0, 1);
    if (dual)
      add(scc.arg(tr("2x THRU")), input2, 3, 2, 3);
    add(sdd.arg(tr("2x THRU")), input2, 1, 0, 4);
    if (fixtures && dual)
      add(scc.arg(tr("DUT")), dut, 3, 2, 6);
    if (fixtures)
      add(sdd.arg(tr("DUT")), dut, 1, 0, 7);
  } else {
    const QString s21 = tr("S21 (%1)");
    add(s21.arg(label1), input1, 1, 0, 2);
    add(s21.arg(tr("2x THRU")), input2, 1, 0, 5);
    if (fixtures)
      add(s21.arg(tr("DUT")), dut, 1, 0, 8);
  }
  input_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  input_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("dB"));
  input_plot_->render(false);
}

// Draws the checked elements of the measured network against the rough model. It needs both
// networks and at least one checked element; otherwise the plot stays empty. The calculated DUT
// block is preferred, and the first input is used until there is one.
void MaterialCharacterizationWidget::renderComparisonPlot(bool clear) {
  comparison_plot_->clear();
  comparison_plot_->getSettings()->plot_title_text_ = tr("Comparison");
  const QList<PortNetworkMatrixWidget::Component> elements =
      plot_button_matrix_->getCheckedComponents(-1);
  // The measured network's S form, as the model is S: a Z file's Z21 would stand beside S21.
  const PortNetworkPtr measured = dut_block_ ? cloneDutBlock() : plotCopyOfInput(input_pn1_);
  if (clear || !measured || !rough_block_ || elements.isEmpty()) {
    comparison_plot_->render(false);
    return;
  }
  // Two settings per element: measurement at 2 * i, simulation at 2 * i + 1. Three checked
  // elements give six entries, and the second element (i = 1) uses 2 and 3. Both are filled even
  // if a curve is left out, so the positions hold.
  comparison_plot_curve_settings_.resize(2 * elements.size());
  for (int i = 0; i < elements.size(); ++i) {
    const PortNetworkMatrixWidget::Component& element = elements[i];
    // The tab on which an element is checked picks the quantity: tab 1 is drawn as phase on the
    // right axis, other tabs as dB on the left. An element checked on both kinds of tab gives two
    // pairs of curves.
    const bool phase = element.tab == 1;
    const int quantity = phase ? Core::ComponentAngle : Core::ComponentDb;
    const int axis = phase ? QwtPlot::yRight : QwtPlot::yLeft;
    const QString part = phase ? tr("Phase") : tr("Magnitude");
    comparison_plot_curve_settings_[2 * i] = QSharedPointer<PlotCurveSettings>(
        new PlotCurveSettings(0, comparison_plot_->getSettings()));
    // A measured network without the element (a 2-port DUT against a 4-port model) has no
    // measurement curve for it.
    if (hasElement(measured, element.row, element.column)) {
      CurveQwtPlotCurve* curve = comparison_plot_->addCurve(
          tr("%1 Measurement (%2)")
              .arg(componentName(measured->getMatrix(), element.row, element.column), part),
          axis, comparison_plot_curve_settings_[2 * i]);
      setElementSamples(curve, measured, element.row, element.column, quantity);
    }
    comparison_plot_curve_settings_[2 * i + 1] = QSharedPointer<PlotCurveSettings>(
        new PlotCurveSettings(0, comparison_plot_->getSettings()));
    if (hasElement(rough_block_, element.row, element.column)) {
      CurveQwtPlotCurve* curve = comparison_plot_->addCurve(
          tr("%1 Simulation (%2)")
              .arg(componentName(rough_block_->getMatrix(), element.row, element.column), part),
          axis, comparison_plot_curve_settings_[2 * i + 1]);
      setElementSamples(curve, rough_block_, element.row, element.column, quantity);
    }
  }
  const QSharedPointer<PlotSettings> look = comparison_plot_->getSettings();
  look->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  look->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
  look->setDefaultAxisTitleText(QwtPlot::yRight, tr("Phase"));
  comparison_plot_->render(false);
}

// Draws DK on the left axis and DF on the right over frequency. The result vectors carry no
// frequencies here, so the axis is taken from the DUT block or, without one, the first input;
// value k belongs to frequency k of that network.
void MaterialCharacterizationWidget::renderDkdfPlot(bool clear) {
  dkdf_plot_->clear();
  dkdf_plot_->getSettings()->plot_title_text_ = tr("DK / DF");
  const PortNetworkPtr source = dut_block_ ? cloneDutBlock() : plotCopyOfInput(input_pn1_);
  if (clear || !result_ || !source) {
    dkdf_plot_->render(false);
    return;
  }
  const std::vector<double> freqs = source->getMatrix().getFreqValues(FrequencyGHz);
  const QVector<double> x(freqs.begin(), freqs.end());
  // Kept for the page's lifetime, so the user's curve settings survive redrawing.
  dkdf_plot_curve_settings_.resize(2);
  // Missing entries are created and existing ones left alone, in contrast to the other two plots,
  // which make new settings objects on each full redraw.
  for (QSharedPointer<PlotCurveSettings>& settings : dkdf_plot_curve_settings_)
    if (!settings)
      settings.reset(new PlotCurveSettings(0, dkdf_plot_->getSettings()));
  const auto samples = [&x](QwtPlotCurve* curve, const QVector<double>& y) {
    // Result vectors may be shorter than the frequency list: 1000 frequencies with 998 DK values
    // give 998 points, counted from the lowest index.
    const int n = std::min(x.size(), y.size());
    setCurveSamples(curve, x.mid(0, n), y.mid(0, n));
  };
  samples(dkdf_plot_->addCurve(tr("DK"), QwtPlot::yLeft, dkdf_plot_curve_settings_[0]),
          result_->dkVector_);
  CurveQwtPlotCurve* df =
      dkdf_plot_->addCurve(tr("DF"), QwtPlot::yRight, dkdf_plot_curve_settings_[1]);
  samples(df, result_->dfVector_);
  // A plain line, although right-axis curves otherwise get a symbol. Style -1 leaves a
  // curve's symbol as it is when the settings are applied, so every new curve loses the
  // right-axis symbol here until the user picks one.
  const QSharedPointer<PlotCurveSettings>& df_look = dkdf_plot_curve_settings_[1];
  if (df_look->readSettings(df)) {
    df_look->setColorsSet(true);
    df_look->setSymbolStyle(-1);
  }
  if (df_look->symbolStyle() < 0)
    df->setSymbol(nullptr);
  const QSharedPointer<PlotSettings> look = dkdf_plot_->getSettings();
  look->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  look->setDefaultAxisTitleText(QwtPlot::yLeft, tr("DK"));
  look->setDefaultAxisTitleText(QwtPlot::yRight, tr("DF"));
  dkdf_plot_->render(false);
}

// ---- Plot-tool menus and data ---------------------------------------------------------------

void MaterialCharacterizationWidget::reloadToolMenus() {
  ToolListInterface* list = ide_window_ != nullptr ? ide_window_->getToolList() : nullptr;
  if (list == nullptr)
    return;
  // The menu callbacks hold a guarded pointer because they may be called after the page is gone.
  // QPointer then reads as null and the callback returns no data instead of calling into a deleted
  // widget.
  const QPointer<MaterialCharacterizationWidget> self(this);
  using Getter = QSharedPointer<ComponentPlotData> (MaterialCharacterizationWidget::*)() const;
  const auto menu = [list, self](Getter getter) {
    return toolListInterfaceSmartMenu<ComponentPlotInterface>(
        list, QStringLiteral("component_plot"), [self, getter](int) {
          return self ? ((*self).*getter)() : QSharedPointer<ComponentPlotData>();
        });
  };
  input_pn1_plot_menu_ = menu(&MaterialCharacterizationWidget::plotToolGetInputPn1Data);
  // setMenu does not take ownership in Qt, so the member has to go on holding the menu while the
  // button uses it.
  ui_->input_pn1_plot_button->setMenu(input_pn1_plot_menu_.data());
  input_pn2_plot_menu_ = menu(&MaterialCharacterizationWidget::plotToolGetInputPn2Data);
  ui_->input_pn2_plot_button->setMenu(input_pn2_plot_menu_.data());
  smooth_block_plot_menu_ = menu(&MaterialCharacterizationWidget::plotToolGetSmoothBlockData);
  ui_->smooth_block_plot_button->setMenu(smooth_block_plot_menu_.data());
  rough_block_plot_menu_ = menu(&MaterialCharacterizationWidget::plotToolGetRoughBlockData);
  ui_->rough_block_plot_button->setMenu(rough_block_plot_menu_.data());
  dut_result_block_plot_menu_ =
      menu(&MaterialCharacterizationWidget::plotToolGetResultDutBlockData);
  ui_->dut_result_block_plot_button->setMenu(dut_result_block_plot_menu_.data());
}

namespace {

// The stored network unchanged: no port order applied, no mixed-mode conversion.
QSharedPointer<ComponentPlotData> plotDataOf(const PortNetworkPtr& pn) {
  auto data = QSharedPointer<ComponentPlotData>::create();
  data->setSourcePortNetwork(pn->clone());
  return data;
}

}  // namespace

QSharedPointer<ComponentPlotData> MaterialCharacterizationWidget::plotToolGetInputPn1Data() const {
  if (!PELZO_SOFT_ASSERT(input_pn1_))
    return {};
  return plotDataOf(input_pn1_);
}

QSharedPointer<ComponentPlotData> MaterialCharacterizationWidget::plotToolGetInputPn2Data() const {
  if (!PELZO_SOFT_ASSERT(input_pn2_))
    return {};
  return plotDataOf(input_pn2_);
}

QSharedPointer<ComponentPlotData> MaterialCharacterizationWidget::plotToolGetSmoothBlockData()
    const {
  if (!PELZO_SOFT_ASSERT(smooth_block_))
    return {};
  return plotDataOf(smooth_block_);
}

QSharedPointer<ComponentPlotData> MaterialCharacterizationWidget::plotToolGetRoughBlockData()
    const {
  if (!PELZO_SOFT_ASSERT(rough_block_))
    return {};
  return plotDataOf(rough_block_);
}

QSharedPointer<ComponentPlotData> MaterialCharacterizationWidget::plotToolGetResultDutBlockData()
    const {
  if (!PELZO_SOFT_ASSERT(dut_block_))
    return {};
  return plotDataOf(dut_block_);
}

// ---- Drops and drags ------------------------------------------------------------------------

bool MaterialCharacterizationWidget::startBlockDrag(QWidget* label, const PortNetworkPtr& pn,
                                                    const QPoint& press_position) {
  if (!pn)
    return false;
  // Not deleted here: Qt disposes of a QDrag itself once the drag has ended.
  auto* drag = new QDrag(label);
  drag->setMimeData(encodePortNetworkBlocksMimeData({pn}));
  drag->setPixmap(label->grab());
  drag->setHotSpot(press_position - label->pos());
  // Blocks until the user drops or cancels. The result is not looked at, since a copy leaves the
  // page unchanged.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  return true;
}

bool MaterialCharacterizationWidget::eventFilter(QObject* watched, QEvent* event) {
  // The solver may have been chosen in the other material tool meanwhile.
  if (watched == this && event->type() == QEvent::Show)
    updateWidgetStates();
  if (watched == this && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    // The cast holds for both events, as QDragEnterEvent derives from QDropEvent. The second
    // argument is true just for the real drop, so acceptDrop can tell a query on entering from
    // data to be taken.
    const bool taken = acceptDrop(static_cast<QDropEvent*>(event), event->type() == QEvent::Drop);
    event->setAccepted(taken);
    // When the data is refused, false lets the event go on to its normal handling.
    return taken;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    const QPoint position = static_cast<QMouseEvent*>(event)->pos();
    // A press is swallowed if it started a drag. On a label whose block is still null
    // startBlockDrag returns false, and the press reaches the base class like any other.
    if (watched == ui_->smooth_block_label &&
        startBlockDrag(ui_->smooth_block_label, smooth_block_, position))
      return true;
    if (watched == ui_->rough_block_label &&
        startBlockDrag(ui_->rough_block_label, rough_block_, position))
      return true;
    if (watched == ui_->dut_result_block_label &&
        startBlockDrag(ui_->dut_result_block_label, dut_block_, position))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}
