/*
 * Turns a loaded time-domain waveform file into a plotted and exportable two-port result.
 * settings_ is the record in the middle: a CSV load fills it, writeSettingsToUi shows it, and
 * readSettingsFromUi copies the fields back just before a job starts with it. The job reports to
 * onCalculateJobFinished, which takes over its result or leaves result_ null. updateWidgetStates
 * derives the two buttons from the samples, the fields and result_, and the render methods redraw
 * their plot from scratch, so they have to run after that state changes.
 */
#include "plugins/tool_time_to_snp/time_to_snp_widget.h"

#include "core/time_to_snp/time_to_snp_csv.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_time_to_snp/time_to_snp_jobs.h"
#include "ui_time_to_snp_widget.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <qwt_plot.h>

#include <limits>

namespace {

// Suffixes appended to a prefix. The stop frequency and stop time have a unit key but no value
// key, so their numbers are not kept in the store.
const char kRiseTimeKey[] = "/rise_time_lineedit";
const char kRiseTimeUnitKey[] = "/rise_time_unit_combo";
const char kStopFreqUnitKey[] = "/stop_freq_unit_combo";
const char kStopTimeUnitKey[] = "/stop_time_unit_combo";
const char kSplitterKey[] = "/main_splitter_state";
const char kDialogPathKey[] = "/import_export/dialog_path";

// The wait cursor for the lifetime of the scope, also when an exception leaves it.
struct WaitCursor {
  // Qt stacks override cursors, so a set needs exactly one restore; tying the pair to a scope also
  // lets two of these nest.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Factor from a frequency unit to hertz, indexed by the unit's numeric value: unit 2 gives 1e6. A
// value outside the table gives 0.0, which a caller must test before dividing by it.
double frequencyScale(int unit) {
  static const double kScales[] = {1.0, 1e3, 1e6, 1e9};
  return unit >= 0 && unit < 4 ? kScales[unit] : 0.0;
}

// Factor from a time unit to seconds. The entries follow the numbering of the units, not their
// size: 1e-15 stands last, after 1.0, so sorting the table would break the lookup. An unknown unit
// gives 0.0.
double timeScale(int unit) {
  static const double kScales[] = {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e-15};
  return unit >= 0 && unit < 6 ? kScales[unit] : 0.0;
}

// Selects by the unit stored as item data, not by position. A value the combo does not offer
// leaves the selection as it was.
void selectComboData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

// Parses in the C locale whatever the system locale is, matching the validators. Empty or
// unparsable text reads as 0.0, so the caller cannot tell it from a typed zero.
double readNumber(const QLineEdit* edit) {
  bool ok = false;
  const double value = QLocale::c().toDouble(edit->text(), &ok);
  return ok ? value : 0.0;
}

// Curve settings lists of exactly `count` entries; existing entries keep their look.
void ensureCurveSettings(QList<QSharedPointer<PlotCurveSettings>>& curves, PlotWidget* plot,
                         int count) {
  while (curves.size() > count) curves.removeLast();
  for (int i = 0; i < count; ++i) {
    // The list grows by at most one entry per pass, so curves[i] exists by the time it is tested
    // for null below.
    if (i >= curves.size())
      curves.append(QSharedPointer<PlotCurveSettings>());
    if (!curves[i])
      curves[i].reset(new PlotCurveSettings(i, plot->getSettings()));
  }
}

}  // namespace

// The order matters: the plots must exist before writeSettingsToUi and writeResultToUi draw into
// them, and the combos are filled before their signals are connected, so filling them does not
// call updateWidgetStates.
TimeToSnpWidget::TimeToSnpWidget(const QString& key_prefix, IdeWindowInterface* window)
    : ui_(std::make_unique<Ui::TimeToSnpWidget>()),
      key_prefix_(key_prefix),
      window_(window),
      settings_(new Core::TimeToSnpSettings()) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->input_csv_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->export_sparams_button, QStringLiteral("document-export"));

  input_plot_.reset(new PlotWidget(key_prefix_ + QStringLiteral("/input_plot")));
  result_plot_.reset(new PlotWidget(key_prefix_ + QStringLiteral("/result_plot")));
  input_plot_->getWidget()->setSizeAtLeast(QSize(300, 200));
  result_plot_->getWidget()->setSizeAtLeast(QSize(300, 200));
  ui_->time_plot_container_layout->addWidget(input_plot_->getWidget());
  ui_->freq_plot_container_layout->addWidget(result_plot_->getWidget());

  // The unit value travels as item data; the rest of the page reads currentData(), so the order of
  // the items may change freely.
  for (QComboBox* combo : {ui_->rise_time_unit_combo, ui_->stop_time_unit_combo})
    for (int unit : timeUnitComboValues())
      combo->addItem(EnumBase<Time>::getDisplayableName(unit), unit);
  for (int unit : frequencyUnitComboValues())
    ui_->stop_freq_unit_combo->addItem(EnumBase<Frequency>::getDisplayableName(unit), unit);
  // The lower bound of the rise time is the double epsilon, about 2.2e-16, which excludes zero and
  // negative values; the two stop fields accept either sign.
  const double largest = std::numeric_limits<double>::max();
  ui_->rise_time_lineedit->setValidator(
      createCLocaleDoubleValidator(std::numeric_limits<double>::epsilon(), largest, this));
  ui_->stop_freq_lineedit->setValidator(createCLocaleDoubleValidator(-largest, largest, this));
  ui_->stop_time_lineedit->setValidator(createCLocaleDoubleValidator(-largest, largest, this));

  // Editing a field or unit only re-evaluates the buttons; settings_ does not change until
  // readSettingsFromUi runs.
  for (QLineEdit* edit :
       {ui_->rise_time_lineedit, ui_->stop_freq_lineedit, ui_->stop_time_lineedit})
    connect(edit, &QLineEdit::editingFinished, this, &TimeToSnpWidget::updateWidgetStates);
  for (QComboBox* combo :
       {ui_->rise_time_unit_combo, ui_->stop_freq_unit_combo, ui_->stop_time_unit_combo})
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TimeToSnpWidget::updateWidgetStates);
  connect(ui_->input_csv_browse_button, &QPushButton::clicked, this,
          &TimeToSnpWidget::onInputCsvBrowseClicked);
  connect(ui_->calculate_button, &QPushButton::clicked, this, &TimeToSnpWidget::onCalculateClicked);
  connect(ui_->export_sparams_button, &QPushButton::clicked, this,
          &TimeToSnpWidget::onExportSparamsClicked);

  // Equal sizes are shared out in proportion, giving two halves, and the equal stretch factors
  // make both sides grow alike when the window is resized.
  ui_->main_splitter->setSizes({1, 1});
  ui_->main_splitter->setStretchFactor(0, 1);
  ui_->main_splitter->setStretchFactor(1, 1);

  updateWidgetStates();
  writeSettingsToUi(true);
  // With no result yet, this draws an empty, titled plot and keeps the export disabled.
  writeResultToUi();
}

// Defined here because the header only forward-declares the form and job classes, and unique_ptr
// needs the complete types to delete them.
TimeToSnpWidget::~TimeToSnpWidget() = default;

// Units are stored by name rather than number, so the stored state does not depend on the enum's
// numbering. The rise time is stored as typed, without a validity check. Unlike restoreUiState, an
// empty prefix is used as it is.
void TimeToSnpWidget::saveUiState(const QString& prefix) {
  AppSettings::setValue(prefix + kRiseTimeKey, ui_->rise_time_lineedit->text());
  AppSettings::setValue(
      prefix + kRiseTimeUnitKey,
      EnumBase<Time>::getStorableName(ui_->rise_time_unit_combo->currentData().toInt()));
  AppSettings::setValue(
      prefix + kStopFreqUnitKey,
      EnumBase<Frequency>::getStorableName(ui_->stop_freq_unit_combo->currentData().toInt()));
  AppSettings::setValue(
      prefix + kStopTimeUnitKey,
      EnumBase<Time>::getStorableName(ui_->stop_time_unit_combo->currentData().toInt()));
  AppSettings::setValue(prefix + kSplitterKey, ui_->main_splitter->saveState());
}

// Changes only the widgets; settings_ takes the restored values when readSettingsFromUi next runs.
void TimeToSnpWidget::restoreUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = key_prefix_;
  // Captures the prefix by reference, after an empty one has been replaced. An absent key yields
  // an invalid QVariant, which sets it apart from a stored empty text.
  auto stored = [&prefix](const char* suffix) -> QVariant {
    const QString key = prefix + suffix;
    return AppSettings::valueExists(key) ? AppSettings::getValue(key) : QVariant();
  };
  // Fallbacks come from a fresh record instead of settings_, so they do not depend on a file
  // loaded earlier.
  const Core::TimeToSnpSettings defaults;
  const QVariant rise_time = stored(kRiseTimeKey);
  ui_->rise_time_lineedit->setText(rise_time.isValid()
                                       ? rise_time.toString()
                                       : numberToRoundTripString(defaults.getRiseTime().value));
  selectComboData(ui_->rise_time_unit_combo,
                  EnumBase<Time>::fromStorableName(stored(kRiseTimeUnitKey).toString(),
                                                   defaults.getRiseTime().unit));
  selectComboData(ui_->stop_freq_unit_combo,
                  EnumBase<Frequency>::fromStorableName(stored(kStopFreqUnitKey).toString(),
                                                        defaults.getStopFrequency().unit));
  selectComboData(ui_->stop_time_unit_combo,
                  EnumBase<Time>::fromStorableName(stored(kStopTimeUnitKey).toString(),
                                                   defaults.getStopTime().unit));
  // Without a stored state the splitter keeps its present sizes.
  const QVariant splitter = stored(kSplitterKey);
  if (splitter.isValid())
    ui_->main_splitter->restoreState(splitter.toByteArray());
}

// The rise time is shown in its own unit and at full precision in both modes; the flag affects
// only the two stop values.
void TimeToSnpWidget::writeSettingsToUi(bool change_unit_combos) {
  const TimeValue& rise = settings_->getRiseTime();
  ui_->rise_time_lineedit->setText(numberToRoundTripString(rise.value));
  selectComboData(ui_->rise_time_unit_combo, rise.unit);
  const FrequencyValue& stop_freq = settings_->getStopFrequency();
  const TimeValue& stop_time = settings_->getStopTime();
  if (change_unit_combos) {
    ui_->stop_freq_lineedit->setText(numberToRoundTripString(stop_freq.value));
    selectComboData(ui_->stop_freq_unit_combo, stop_freq.unit);
    ui_->stop_time_lineedit->setText(numberToRoundTripString(stop_time.value));
    selectComboData(ui_->stop_time_unit_combo, stop_time.unit);
  } else {
    // Converts through the base unit: 20 at scale 1e9, shown in a unit of scale 1e6, is 20 * 1e9 /
    // 1e6 = 20000, printed with three digits as 2e+04. The next readSettingsFromUi takes the
    // printed, rounded number.
    const double to_freq_unit = frequencyScale(ui_->stop_freq_unit_combo->currentData().toInt());
    const double to_time_unit = timeScale(ui_->stop_time_unit_combo->currentData().toInt());
    // The zero test keeps an unknown selected unit from causing a division by zero; the field then
    // shows 0.
    const double freq =
        to_freq_unit == 0.0 ? 0.0 : stop_freq.value * frequencyScale(stop_freq.unit) / to_freq_unit;
    const double time =
        to_time_unit == 0.0 ? 0.0 : stop_time.value * timeScale(stop_time.unit) / to_time_unit;
    ui_->stop_freq_lineedit->setText(QString::number(freq, 'g', 3));
    ui_->stop_time_lineedit->setText(QString::number(time, 'g', 3));
  }
  // setText does not emit editingFinished, so the buttons have to be refreshed explicitly.
  updateWidgetStates();
  renderInputPlot(false);
}

// Writes into the shared record that is handed to the job, so it must run before execute. A field
// that does not parse is stored as 0.
void TimeToSnpWidget::readSettingsFromUi() {
  settings_->setRiseTime({readNumber(ui_->rise_time_lineedit),
                          TimeUnit(ui_->rise_time_unit_combo->currentData().toInt())});
  settings_->setStopFrequency({readNumber(ui_->stop_freq_lineedit),
                               FrequencyUnit(ui_->stop_freq_unit_combo->currentData().toInt())});
  settings_->setStopTime({readNumber(ui_->stop_time_lineedit),
                          TimeUnit(ui_->stop_time_unit_combo->currentData().toInt())});
}

// Also serves a null result_: the plot is then emptied and the export disabled.
void TimeToSnpWidget::writeResultToUi() {
  WaitCursor wait;
  updateWidgetStates();
  renderResultPlot(false);
}

// The one place that enables or disables the two buttons. Call it after the samples, a field or
// result_ changes.
void TimeToSnpWidget::updateWidgetStates() {
  // Stops at the first invalid field: with no samples no field is tested or marked.
  const bool can_calculate = !settings_->getTime().isEmpty() &&
                             setLineEditValidStyle(ui_->rise_time_lineedit) &&
                             setLineEditValidStyle(ui_->stop_freq_lineedit) &&
                             setLineEditValidStyle(ui_->stop_time_lineedit);
  ui_->calculate_button->setEnabled(can_calculate);
  ui_->export_sparams_button->setEnabled(result_ && result_->getFreqDomainPn());
}

void TimeToSnpWidget::onInputCsvBrowseClicked() {
  const QString path_key = key_prefix_ + kDialogPathKey;
  const QString start =
      AppSettings::valueExists(path_key)
          ? AppSettings::getValue(path_key).toString()
          : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  const QString csv_filter = QObject::tr("CSV Files") + QStringLiteral(" (*.csv)");
  const QString filters =
      csv_filter + QStringLiteral(";;") + QObject::tr("All Files") + QStringLiteral(" (*)");
  QString selected = csv_filter;
  const QString file = modalQuestions().getOpenFileName(this, tr("Load Time Data"), start, filters,
                                                        &selected, QFileDialog::Options());
  // A cancelled dialog changes nothing.
  if (file.isEmpty())
    return;
  // The loader can fail by returning a text or by throwing; both end up in error. The inner scope
  // restores the normal cursor before the message box opens.
  QString error;
  {
    WaitCursor wait;
    try {
      error = Core::timeToSnpLoadInputCsv(*settings_, file);
    } catch (const std::exception& e) {
      error = QString::fromStdString(getExceptionMessages(e));
    }
  }
  if (!error.isEmpty()) {
    modalQuestions().messageBox(QMessageBox::Critical, this, QObject::tr("Error Loading File"),
                                error, QMessageBox::Close, QMessageBox::NoButton);
    return;
  }
  const QFileInfo info(file);
  // Reached only after a successful load, so a failed file alters neither the remembered folder
  // nor the shown name.
  AppSettings::setValue(path_key, info.absolutePath());
  ui_->input_csv_lineedit->setText(info.fileName());
  ui_->input_csv_lineedit->setToolTip(QDir::toNativeSeparators(info.absoluteFilePath()));
  // A result belongs to the waveforms it was made of: new ones leave no result to show or export.
  result_.reset();
  // Must follow the reset of result_, since the refresh inside it disables the export by looking
  // at that pointer. Passing false keeps the stop units the user selected.
  writeSettingsToUi(false);
  renderResultPlot(false);
}

void TimeToSnpWidget::onCalculateClicked() {
  auto job = std::make_unique<TimeToSnpCalculateJob>();
  // Connected before execute, so an end signalled early is not missed.
  connect(job.get(), &SolverJob::jobFinished, this, &TimeToSnpWidget::onCalculateJobFinished);
  readSettingsFromUi();
  // The shown result goes only once a job runs: without a solver the page keeps it.
  if (!job->execute(settings_))
    return;
  // Replaces and deletes the previous job. When execute refuses, the local job is destroyed
  // instead and job_ stays untouched.
  job_ = std::move(job);
  result_.reset();
}

// all_ok alone is not enough: the script must also have succeeded and a result must have arrived.
// The test of job_ comes before its use.
void TimeToSnpWidget::onCalculateJobFinished(bool all_ok) {
  if (all_ok && job_ && job_->scriptStatus() && job_->result()) {
    // result_ holds its own reference, so the result outlives the job when the next run replaces
    // it.
    result_ = job_->result();
    writeResultToUi();
    updateWidgetStates();
    return;
  }
  SolverJob::reportFailure(job_.get(), tr("Calculation failed."));
  // The previous result went when this run started: its curves must not stay on screen as if
  // they were this run's, nor its export.
  writeResultToUi();
}

void TimeToSnpWidget::onExportSparamsClicked() {
  // Covers a missing result as well as a result without a network, before either is dereferenced.
  if (!PELZO_SOFT_ASSERT(result_ && result_->getFreqDomainPn()))
    return;
  showSaveTouchstoneDialog(result_->getFreqDomainPn(), QObject::tr("filter", "filename"), this,
                           key_prefix_ + QStringLiteral("/import_export"));
}

// Draws the loaded waveforms, or an empty titled plot when there are no samples or clear is set.
void TimeToSnpWidget::renderInputPlot(bool clear) {
  PlotWidget* plot = input_plot_.data();
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Time Domain");
  const QVector<double>& time = settings_->getTime();
  if (clear || time.isEmpty()) {
    plot->render(false);
    return;
  }
  ensureCurveSettings(input_curves_, plot, 2);
  // Scales a copy from seconds to nanoseconds for the axis, 2.5e-9 becoming 2.5; the record itself
  // stays in seconds.
  QVector<double> x = time;
  for (double& t : x) t *= 1e9;
  // TDR keeps settings entry 0 and TDT entry 1 even when only one is present, so a curve's look
  // does not move to the other.
  if (!settings_->getTdr().isEmpty())
    setCurveSamples(plot->addCurve(QObject::tr("TDR"), QwtPlot::yLeft, input_curves_[0]), x,
                    settings_->getTdr());
  if (!settings_->getTdt().isEmpty())
    setCurveSamples(plot->addCurve(QObject::tr("TDT"), QwtPlot::yLeft, input_curves_[1]), x,
                    settings_->getTdt());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Time (ns)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Voltage (V)"));
  // A failed render is retried once as an empty plot. The clear branch returns without checking
  // its own render, so the recursion ends there.
  if (!plot->render(false))
    renderInputPlot(true);
}

void TimeToSnpWidget::renderResultPlot(bool clear) {
  PlotWidget* plot = result_plot_.data();
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Frequency Domain");
  if (clear || !result_ || !result_->getFreqDomainPn()) {
    plot->render(false);
    return;
  }
  ensureCurveSettings(result_curves_, plot, 2);
  // Matrix indices are zero-based with the output port first: (0, 0) is S11 and (1, 0) is S21. The
  // frequencies are fetched in GHz to agree with the axis title.
  const PelzoParameterMatrix& m = result_->getFreqDomainPn()->getMatrix();
  const std::vector<double> x = m.getFreqValues(FrequencyGHz);
  setCurveSamples(plot->addCurve(tr("S11"), QwtPlot::yLeft, result_curves_[0]), x, m.getDb(0, 0));
  setCurveSamples(plot->addCurve(tr("S21"), QwtPlot::yLeft, result_curves_[1]), x, m.getDb(1, 0));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
  // Same single fallback to an empty plot as in renderInputPlot.
  if (!plot->render(false))
    renderResultPlot(true);
}
