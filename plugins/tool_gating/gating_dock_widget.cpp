#include "plugins/tool_gating/gating_dock_widget.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/utilities/unit_conversions.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "ui_gating_dock_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const char kDiffModeKey[] = "/input_diff_mode_checkbox";
const char kPortOrderKey[] = "/input_diff_mode_port_order";
const char kDelayKey[] = "/delay_lineedit";
const char kDelayUnitKey[] = "/delay_unit_combo";
const char kPlotUnitsKey[] = "/plot_time_units_combo";
const char kShowOriginalKey[] = "/show_original_checkbox";
const char kShowGatedKey[] = "/show_gated_checkbox";
const char kShowAllIntervalsKey[] = "/show_all_intervals_checkbox";
const char kDialogPathKey[] = "/import_export/dialog_path";

// The time units of the unit combos, shortest first.
const TimeUnit kTimeUnits[] = {TimeFs, TimePs, TimeNs, TimeUs, TimeMs, TimeS};

// A text that is not a number reads as 0.
double editValue(const QLineEdit* edit) {
  bool ok = false;
  const double value = QLocale::c().toDouble(edit->text(), &ok);
  return ok ? value : 0.0;
}

void selectData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

// The tool takes pairs of ports, so only even port counts.
PortNetworkChecker inputChecker() {
  return PortNetworkChecker({}, {}, PortNetworkChecker::EvenPorts);
}

}  // namespace

GatingDockWidget::GatingDockWidget(const QString& prefix)
    : ui_(std::make_unique<Ui::GatingDockWidget>()), prefix_(prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  setButtonIcon(ui_->input_pn_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->calculate_tparams_button, QStringLiteral("arrow-right"));

  connect(ui_->input_diff_mode_checkbox, &QCheckBox::toggled, this,
          &GatingDockWidget::onDiffModeCheckboxToggled);
  ui_->input_diff_mode_port_order_combo->addItem(QStringLiteral("1→2, ..., 2N-1→2N"),
                                                 int(Core::PortNetwork::PortOrderOddEven));
  ui_->input_diff_mode_port_order_combo->addItem(QStringLiteral("1→N+1, ... , N→2N"),
                                                 int(Core::PortNetwork::PortOrderSequential));
  connect(ui_->input_diff_mode_port_order_combo, qOverload<int>(&QComboBox::currentIndexChanged),
          this, &GatingDockWidget::inputPnChanged);
  ui_->input_diff_mode_port_order_combo->setEnabled(false);

  ui_->plot_time_units_combo->addItem(tr("Voltage"), int(GatingPlotSettings::Voltage));
  ui_->plot_time_units_combo->addItem(tr("Impedance"), int(GatingPlotSettings::Impedance));
  ui_->plot_time_units_combo->addItem(tr("Voltage, Impedance"),
                                      int(GatingPlotSettings::VoltageAndImpedance));

  matrix_widget_ =
      std::make_unique<PortNetworkMatrixWidget>(ui_->tparams_components_container_widget);
  ui_->tparams_components_container_layout->addWidget(matrix_widget_->tabWidget());

  for (QComboBox* combo : {ui_->rise_time_unit_combo, ui_->delay_unit_combo}) {
    for (TimeUnit unit : kTimeUnits)
      combo->addItem(EnumBase<Time>::getDisplayableName(unit), int(unit));
    combo->setMinimumContentsLength(5);
  }

  ui_->rise_time_lineedit->setValidator(createCLocaleDoubleValidator(
      std::numeric_limits<double>::epsilon(), std::numeric_limits<double>::max(), this));
  ui_->delay_lineedit->setValidator(createCLocaleDoubleValidator(
      -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), this));
  // The conversion always uses the network's default rise time.
  ui_->rise_time_label->hide();
  ui_->rise_time_container->hide();
  ui_->rise_time_use_custom_checkbox->setChecked(false);

  connect(ui_->input_pn_browse_button, &QPushButton::clicked, this,
          &GatingDockWidget::onInputPnBrowseClicked);
  connect(ui_->rise_time_use_custom_checkbox, &QCheckBox::toggled, this,
          &GatingDockWidget::onRiseTimeUseCustomToggled);
  for (QLineEdit* edit : {ui_->rise_time_lineedit, ui_->delay_lineedit}) {
    connect(edit, &QLineEdit::editingFinished, this, &GatingDockWidget::updateWidgetStates);
    connect(edit, &QLineEdit::editingFinished, this, &GatingDockWidget::inputSignalChanged);
  }
  connect(ui_->plot_time_units_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &GatingDockWidget::plotSettingsChanged);
  for (QCheckBox* box :
       {ui_->show_gated_checkbox, ui_->show_original_checkbox, ui_->show_all_intervals_checkbox})
    connect(box, &QCheckBox::toggled, this, &GatingDockWidget::plotSettingsChanged);
  connect(ui_->calculate_tparams_button, &QPushButton::clicked, this,
          &GatingDockWidget::calculateTimeRequested);
  // Before any connection of the tool, so the picker is rebuilt when the tool's slots run.
  connect(this, &GatingDockWidget::inputPnChanged, this, &GatingDockWidget::reloadPlotMatrixWidget);

  updateWidgetStates();
}

GatingDockWidget::~GatingDockWidget() {
  matrix_widget_.reset();
}

void GatingDockWidget::onInputPnBrowseClicked() {
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      this, prefix_ + QLatin1String(kDialogPathKey), inputChecker(), false);
  if (!pns.isEmpty())
    setInputPortNetwork(pns.first());
}

void GatingDockWidget::setInputPortNetwork(PortNetworkPtr pn) {
  if (!pn)
    return;
  PortNetworkChecker checker = inputChecker();
  const QString error = checker.check(pn);
  if (!error.isEmpty()) {
    modalQuestions().warning(this, tr("Could not Load Matrix"),
                             tr("The following matrix could not be loaded:\n") +
                                 QStringLiteral("%1: %2").arg(pn->getName(), error),
                             QMessageBox::Close);
    return;
  }
  input_pn_ = pn;
  if (pn->getName().isEmpty())
    pn->setName(QFileInfo(pn->getMatrixFile()).fileName());
  ui_->input_pn_lineedit->setText(pn->getName());
  ui_->input_pn_lineedit->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));
  if (!ui_->rise_time_use_custom_checkbox->isChecked())
    fillDefaultRiseTime();
  updateWidgetStates();
  emit inputPnChanged();
}

void GatingDockWidget::fillDefaultRiseTime() {
  if (!input_pn_) {
    ui_->rise_time_lineedit->clear();
  } else {
    TimeValue rise_time{0.0, TimeS};
    try {
      rise_time = Core::ParameterMatrixOperations::getDefaultRiseTime(input_pn_->getMatrix());
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
      rise_time = TimeValue{0.0, TimeS};
    }
    const double ps = Core::timeValueInSeconds(rise_time) * 1e12;
    ui_->rise_time_lineedit->setText(QString::number(ps, 'g', 6));
    selectData(ui_->rise_time_unit_combo, TimePs);
  }
  emit inputSignalChanged();
}

void GatingDockWidget::updateWidgetStates() {
  const bool custom = ui_->rise_time_use_custom_checkbox->isChecked();
  ui_->rise_time_lineedit->setEnabled(custom);
  ui_->rise_time_unit_combo->setEnabled(custom);
  // In this order, so only the first unacceptable edit turns red; a grey button names it.
  QString why_not;
  if (!input_pn_)
    why_not = tr("Choose the input matrix first.");
  else if (!setLineEditValidStyle(ui_->rise_time_lineedit))
    why_not = tr("Enter a valid rise time.");
  else if (!setLineEditValidStyle(ui_->delay_lineedit))
    why_not = tr("Enter a valid delay.");
  setEnabledOrSayWhy(ui_->calculate_tparams_button, why_not);
}

void GatingDockWidget::onRiseTimeUseCustomToggled() {
  updateWidgetStates();
  if (!ui_->rise_time_use_custom_checkbox->isChecked())
    fillDefaultRiseTime();
}

void GatingDockWidget::onDiffModeCheckboxToggled() {
  ui_->input_diff_mode_port_order_combo->setEnabled(ui_->input_diff_mode_checkbox->isChecked());
  emit inputPnChanged();
}

void GatingDockWidget::onDiffModePortOrderComboChanged() {
  emit inputPnChanged();
}

PortNetworkPtr GatingDockWidget::getInputPortNetwork(bool convert_to_mixed_mode) const {
  if (!input_pn_)
    return PortNetworkPtr();
  try {
    PortNetworkPtr copy = input_pn_->clone();
    if (ui_->input_diff_mode_checkbox->isChecked()) {
      copy->setPortOrder(ui_->input_diff_mode_port_order_combo->currentData().toInt());
      if (convert_to_mixed_mode)
        copy->convertMatrixToDifferentialWithDefaultMapping(true);
    }
    return copy;
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return PortNetworkPtr();
  }
}

void GatingDockWidget::reloadPlotMatrixWidget() {
  matrix_widget_->setTabNames({tr("Time"), tr("Magn."), tr("Phase")});
  const PortNetworkPtr freq = getInputPortNetwork(true);
  PortNetworkPtr time;
  if (freq) {
    time = freq->clone();
    PelzoParameterMatrix matrix = time->takeMatrix();
    matrix.setParameterType(ParameterTime);
    time->setMatrix(std::move(matrix), true);
  }
  matrix_widget_->reloadTabWidgetMatricesForTabs({time, freq, freq});
  if (time)
    matrix_widget_->setButtonChecked(0, 1, 0, true);
  if (freq)
    matrix_widget_->setButtonChecked(1, 1, 0, true);
}

void GatingDockWidget::getGatingSettings(
    const QSharedPointer<Core::GatingSettings>& settings) const {
  if (!PELZO_SOFT_ASSERT(settings))
    return;
  if (ui_->rise_time_use_custom_checkbox->isChecked())
    settings->rise_time_ =
        TimeValue{editValue(ui_->rise_time_lineedit),
                  static_cast<TimeUnit>(ui_->rise_time_unit_combo->currentData().toInt())};
  else
    settings->rise_time_ = TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS};
  settings->delay_ = TimeValue{editValue(ui_->delay_lineedit),
                               static_cast<TimeUnit>(ui_->delay_unit_combo->currentData().toInt())};
}

void GatingDockWidget::showDelay(const TimeValue& delay) {
  const QSignalBlocker edit_blocker(ui_->delay_lineedit);
  const QSignalBlocker unit_blocker(ui_->delay_unit_combo);
  ui_->delay_lineedit->setText(numberToRoundTripString(delay.value));
  selectData(ui_->delay_unit_combo, delay.unit);
  updateWidgetStates();
}

GatingPlotSettings GatingDockWidget::getPlotSettings() const {
  GatingPlotSettings settings;
  settings.units = ui_->plot_time_units_combo->currentData().toInt();
  settings.show_gated = ui_->show_gated_checkbox->isChecked();
  settings.show_original = ui_->show_original_checkbox->isChecked();
  settings.show_all_intervals = ui_->show_all_intervals_checkbox->isChecked();
  return settings;
}

void GatingDockWidget::saveUiState(QString prefix) {
  const QString p = prefixOr(prefix);
  AppSettings::setValue(p + kDiffModeKey, ui_->input_diff_mode_checkbox->isChecked());
  AppSettings::setValue(p + kPortOrderKey,
                        Core::PortNetwork::getPortOrderName(
                            ui_->input_diff_mode_port_order_combo->currentData().toInt()));
  AppSettings::setValue(p + kDelayKey, ui_->delay_lineedit->text());
  AppSettings::setValue(p + kDelayUnitKey, EnumBase<Time>::getStorableName(
                                               ui_->delay_unit_combo->currentData().toInt()));
  AppSettings::setValue(p + kPlotUnitsKey, ui_->plot_time_units_combo->currentIndex());
  AppSettings::setValue(p + kShowOriginalKey, ui_->show_original_checkbox->isChecked());
  AppSettings::setValue(p + kShowGatedKey, ui_->show_gated_checkbox->isChecked());
  AppSettings::setValue(p + kShowAllIntervalsKey, ui_->show_all_intervals_checkbox->isChecked());
}

void GatingDockWidget::restoreUiState(QString prefix) {
  const QString p = prefixOr(prefix);
  auto stored = [&p](const char* suffix, const QVariant& absent) {
    const QString key = p + suffix;
    return AppSettings::valueExists(key) ? AppSettings::getValue(key) : absent;
  };
  ui_->input_diff_mode_checkbox->setChecked(stored(kDiffModeKey, false).toBool());
  selectData(ui_->input_diff_mode_port_order_combo,
             Core::PortNetwork::parsePortOrderName(stored(kPortOrderKey, QString()).toString(),
                                                   Core::PortNetwork::PortOrderSequential));
  ui_->delay_lineedit->setText(stored(kDelayKey, QStringLiteral("0")).toString());
  selectData(ui_->delay_unit_combo,
             EnumBase<Time>::fromStorableName(stored(kDelayUnitKey, QString()).toString(), TimeNs));
  // An index the combo does not have reads as 0, as a text that is no number does.
  const int units_index = stored(kPlotUnitsKey, 1).toInt();
  ui_->plot_time_units_combo->setCurrentIndex(
      units_index >= 0 && units_index < ui_->plot_time_units_combo->count() ? units_index : 0);
  ui_->show_original_checkbox->setChecked(stored(kShowOriginalKey, true).toBool());
  ui_->show_gated_checkbox->setChecked(stored(kShowGatedKey, true).toBool());
  ui_->show_all_intervals_checkbox->setChecked(stored(kShowAllIntervalsKey, true).toBool());
  updateWidgetStates();
  if (!ui_->rise_time_use_custom_checkbox->isChecked())
    fillDefaultRiseTime();
  updateWidgetStates();
  emit inputPnChanged();
  emit inputSignalChanged();
}
