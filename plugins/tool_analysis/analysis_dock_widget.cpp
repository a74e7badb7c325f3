/*
 * Holds the input networks of the analysis tool and the choice between frequency, time and eye
 * views, and tells listeners through inputChanged and modeChanged when either changes. The
 * networks live in the rows of input_model_, each as a shared pointer under Qt::UserRole.
 * Listeners fetch them through preparedInputs, which converts clones to the form selected in the
 * controls and leaves the listed networks as they are. The controls themselves are the state: the
 * mode is read from the radio buttons each time it is needed. One table of controls drives both
 * saving and restoring that state in the application settings.
 */
#include "plugins/tool_analysis/analysis_dock_widget.h"

#include "core/port_network/port_order_check.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "platform/error_report.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_view.h"
#include "ui_analysis_dock_widget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

// Appended to settings_prefix_, so widgets with different prefixes remember different folders.
const char kDialogPathKey[] = "/import_export/dialog_path";

// How a stored control is written and read back.
enum class StoredKind {
  Checked,        // bool
  ParameterType,  // its letter
  PortOrder,      // "oddEven" / "sequential"
  Text,           // line edit text
  TimeUnit,       // storable unit names
  VoltageUnit,
  BitRateUnit,
  Double,  // double spin box value
  Int,     // spin box value
};

// The name serves twice: as the object name that findChild looks up and as the last part of the
// settings key. Renaming a control in the form without this table makes it be skipped, and
// renaming both loses the value users have stored.
struct StoredControl {
  const char* name;
  StoredKind kind;
  QVariant fallback;  // bool, code, text or number, by kind
};

QString defaultNumberText(double value) {
  return numberToRoundTripString(value);
}

// The stored controls in the order they are written and read.
QVector<StoredControl> storedControls(const Core::TdrTdtSettings& s) {
  using K = StoredKind;
  // The kind must fit the widget's class, because saving and restoring cast by kind without a
  // check. The fallback must fit the kind too: units carry their numeric code here, although their
  // stored form is a name. An empty fallback for a port order lets the parser return its default,
  // odd-even.
  return {
      {"mode_freq_domain", K::Checked, true},
      {"mode_time_domain", K::Checked, false},
      {"mode_eye_diagram", K::Checked, false},
      {"freq_parameter_type_combo", K::ParameterType, QString()},
      {"freq_diff_mode_checkbox", K::Checked, false},
      {"freq_diff_mode_port_order_combo", K::PortOrder, QString()},
      {"x_axis_scale_linear_radio", K::Checked, true},
      {"x_axis_scale_log_radio", K::Checked, false},
      {"y_axis_scale_linear_radio", K::Checked, true},
      {"y_axis_scale_log_radio", K::Checked, false},
      {"freq_type_reim_radio", K::Checked, false},
      {"freq_type_magnphase_radio", K::Checked, true},
      {"time_delay1_lineedit", K::Text, defaultNumberText(s.source1_delay_.value)},
      {"time_delay1_unit_combo", K::TimeUnit, int(s.source1_delay_.unit)},
      {"time_delay2_lineedit", K::Text, defaultNumberText(s.source2_delay_.value)},
      {"time_delay2_unit_combo", K::TimeUnit, int(s.source2_delay_.unit)},
      {"time_add_ideal_line_spinbox", K::Double, s.ideal_tx_line_length_.value},
      {"time_add_ideal_line_unit_combobox", K::TimeUnit, int(s.ideal_tx_line_length_.unit)},
      {"time_rise_time_lineedit", K::Text, defaultNumberText(s.rise_time_.value)},
      {"time_rise_time_unit_combo", K::TimeUnit, int(s.rise_time_.unit)},
      {"time_period_lineedit", K::Text, defaultNumberText(s.period_.value)},
      {"time_period_unit_combo", K::TimeUnit, int(s.period_.unit)},
      {"time_step_lineedit", K::Text, defaultNumberText(s.time_step_.value)},
      {"time_step_unit_combo", K::TimeUnit, int(s.time_step_.unit)},
      {"time_amplitude_lineedit", K::Text, defaultNumberText(s.amplitude_.value)},
      {"time_amplitude_unit_combo", K::VoltageUnit, int(s.amplitude_.unit)},
      {"eye_diff_mode_checkbox", K::Checked, false},
      {"eye_diff_mode_port_order_combo", K::PortOrder, QString()},
      {"eye_rise_fall_time_lineedit", K::Text, QStringLiteral("30")},
      {"eye_rise_fall_time_unit_combo", K::TimeUnit, int(TimePs)},
      {"eye_data_rate_lineedit", K::Text, QStringLiteral("10")},
      {"eye_data_rate_unit_combo", K::BitRateUnit, int(DataRateGbps)},
      {"eye_bits_spinbox", K::Int, 9},
  };
}

// The default branch serves BitRateUnit, so any kind that is no unit would be taken for a bit
// rate; call it with the three unit kinds.
QString storableUnitName(StoredKind kind, int code) {
  switch (kind) {
    case StoredKind::TimeUnit:
      return EnumBase<Time>::getStorableName(code);
    case StoredKind::VoltageUnit:
      return EnumBase<Voltage>::getStorableName(code);
    default:
      return EnumBase<BitRate>::getStorableName(code);
  }
}

// Reverse of storableUnitName; a name that is not known gives the fallback code.
int unitFromStorableName(StoredKind kind, const QString& name, int fallback) {
  switch (kind) {
    case StoredKind::TimeUnit:
      return EnumBase<Time>::fromStorableName(name, fallback);
    case StoredKind::VoltageUnit:
      return EnumBase<Voltage>::fromStorableName(name, fallback);
    default:
      return EnumBase<BitRate>::fromStorableName(name, fallback);
  }
}

// A settings store may hand a bool back as text. Qt converts "false", "0" and an empty text to
// false and other text to true; a value that cannot be converted counts as false.
bool storedBool(const QVariant& value) {
  if (value.type() == QVariant::Bool)
    return value.toBool();
  QVariant converted = value;
  return converted.convert(QVariant::Bool) && converted.toBool();
}

// The code in the item data is what the rest of the class reads, so the labels can change freely.
// For four ports the first entry pairs 1→2 and 3→4, the second 1→3 and 2→4.
void fillPortOrderCombo(QComboBox* combo) {
  combo->addItem(QStringLiteral("1→2, ..., 2N-1→2N"), int(Core::PortNetwork::PortOrderOddEven));
  combo->addItem(QStringLiteral("1→N+1, ... , N→2N"), int(Core::PortNetwork::PortOrderSequential));
}

// An unknown code gives index -1, which leaves the combo without a selection; its currentData is
// then invalid, and saveUiState writes an empty string for it.
void selectData(QComboBox* combo, int code) {
  combo->setCurrentIndex(combo->findData(code));
}

}  // namespace

// The order matters: the form must exist before anything uses ui_, the combos are filled before
// the pages are set up, and the first state update comes last, when the model, the matrix widget
// and the pages are there.
AnalysisDockWidget::AnalysisDockWidget(const QString& settings_prefix)
    : QWidget(nullptr), ui_(new Ui::AnalysisDockWidget), settings_prefix_(settings_prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  for (auto [button, icon] :
       {std::pair<QAbstractButton*, const char*>{ui_->input_add_button, "archive-insert"},
        {ui_->input_remove_button, "archive-remove"},
        {ui_->input_remove_all_button, "edit-clear"}}) {
    setButtonIcon(button, QString::fromLatin1(icon));
    ensureMinimumButtonIconSize(button);
  }
  setButtonIcon(ui_->time_calculate_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->eye_calculate_button, QStringLiteral("arrow-right"));

  input_model_.setColumnCount(1);
  // Setting the model also gives the view its selection model, which the remove button and
  // updateWidgetStates read.
  ui_->input_treeview->setModel(&input_model_);

  // toggled also fires when code changes the mode, as restoreUiState does, so the page follows
  // without a click.
  for (QAbstractButton* radio : {static_cast<QAbstractButton*>(ui_->mode_freq_domain),
                                 static_cast<QAbstractButton*>(ui_->mode_time_domain),
                                 static_cast<QAbstractButton*>(ui_->mode_eye_diagram)})
    connect(radio, &QAbstractButton::toggled, this, &AnalysisDockWidget::onModeRadioChanged);
  connect(ui_->input_add_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::onInputPnAddButtonClicked);
  connect(ui_->input_remove_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::onInputPnRemoveButtonClicked);
  connect(ui_->input_remove_all_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::onInputPnRemoveAllButtonClicked);
  connect(ui_->freq_diff_mode_checkbox, &QAbstractButton::toggled, this,
          &AnalysisDockWidget::onFreqDiffModeCheckboxToggled);
  // The signal is connected straight to inputChanged, since a new port order or parameter type
  // needs no work in the widget itself.
  connect(ui_->freq_diff_mode_port_order_combo, QOverload<int>::of(&QComboBox::currentIndexChanged),
          this, &AnalysisDockWidget::inputChanged);
  connect(ui_->freq_parameter_type_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &AnalysisDockWidget::inputChanged);
  // idClicked reports clicks by the user and not setChecked from code; this is why restoreUiState
  // calls the component handler itself.
  connect(ui_->x_axis_scale_radiogroup, &QButtonGroup::idClicked, this,
          &AnalysisDockWidget::onXAxisScaleTypeRadioToggled);
  connect(ui_->y_axis_scale_radiogroup, &QButtonGroup::idClicked, this,
          &AnalysisDockWidget::onYAxisScaleTypeRadioToggled);
  connect(ui_->freq_type_radiogroup, &QButtonGroup::idClicked, this,
          &AnalysisDockWidget::onFreqComponentTypeRadioToggled);

  {
    // Filling the combo boxes must not reach the tool before it listens.
    const QSignalBlocker block_order(ui_->freq_diff_mode_port_order_combo);
    const QSignalBlocker block_type(ui_->freq_parameter_type_combo);
    fillPortOrderCombo(ui_->freq_diff_mode_port_order_combo);
    fillPortOrderCombo(ui_->eye_diff_mode_port_order_combo);
    // ABCD is left out of the choices. The type code goes into the item data, from where
    // preparedInputs reads it.
    for (ParameterType type : getAllParameterTypes())
      if (type != ParameterABCD)
        ui_->freq_parameter_type_combo->addItem(getParameterTypeLetter(type), int(type));
    ui_->freq_parameter_type_combo->setCurrentIndex(0);
    ui_->freq_diff_mode_port_order_combo->setCurrentIndex(0);
  }
  connect(ui_->eye_diff_mode_checkbox, &QAbstractButton::toggled, this,
          &AnalysisDockWidget::updateWidgetStates);

  matrix_widget_ = new PortNetworkMatrixWidget(ui_->freq_components_container_widget);
  ui_->freq_components_container_layout->addWidget(matrix_widget_->tabWidget());

  setupTimeAndEyePages();

  // Passing true gets past the check for the unchecked button, so the page of the mode preset in
  // the form is shown from the start.
  onModeRadioChanged(true);
  onFreqComponentTypeRadioToggled();
  updateSourceChannelCombos();
  updateWidgetStates();
}

// This body runs before the QWidget base deletes the child widgets, so the form is still there
// while these members go. Clearing the model drops the references its rows hold to the networks.
AnalysisDockWidget::~AnalysisDockWidget() {
  delete channel_diagram_;
  channel_diagram_ = nullptr;
  tdr_tdt_settings_.reset();
  input_model_.clear();
  delete matrix_widget_;
  matrix_widget_ = nullptr;
}

// The values also serve as page indexes in onModeRadioChanged. With no radio button checked the
// soft assertion reports it and the frequency mode is assumed.
AnalysisDockWidget::Mode AnalysisDockWidget::getMode() const {
  if (ui_->mode_freq_domain->isChecked())
    return FreqDomain;
  if (ui_->mode_time_domain->isChecked())
    return TimeDomain;
  if (ui_->mode_eye_diagram->isChecked())
    return EyeDiagram;
  PELZO_SOFT_ASSERT(0);
  return FreqDomain;
}

// Each network returned is a clone, so the caller may change it. A limit of 0 or less means every
// row.
QList<PortNetworkPtr> AnalysisDockWidget::getInputPortNetworks(int limit) const {
  return preparedInputs(limit, false);
}

// Networks that need no conversion come back as the listed objects themselves, so the caller must
// treat the result as read-only.
QList<PortNetworkPtr> AnalysisDockWidget::getInputPortNetworksToRead(int limit) const {
  return preparedInputs(limit, true);
}

// Checks the networks as listed, before any conversion, against the port order chosen on the eye
// page. Without differential mode the port order plays no part, so there is nothing to report.
QStringList AnalysisDockWidget::eyePortOrderProblems() const {
  if (!ui_->eye_diff_mode_checkbox->isChecked())
    return {};
  QList<PortNetworkPtr> networks;
  for (int row = 0; row < input_model_.rowCount(); ++row)
    networks << input_model_.item(row)->data(Qt::UserRole).value<PortNetworkPtr>();
  return Core::portOrderProblems(networks,
                                 ui_->eye_diff_mode_port_order_combo->currentData().toInt());
}

QList<PortNetworkPtr> AnalysisDockWidget::preparedInputs(int limit, bool share_unchanged) const {
  // With three rows, a limit of 1 takes the first row, while 0 or 5 takes all three.
  int n = input_model_.rowCount();
  if (limit > 0)
    n = std::min(n, limit);
  // Model and controls are read here, on the calling thread, because Qt's widgets must not be used
  // from the worker threads of the loop below.
  std::vector<PortNetworkPtr> listed(static_cast<size_t>(n));
  for (int row = 0; row < n; ++row)
    listed[row] = input_model_.item(row)->data(Qt::UserRole).value<PortNetworkPtr>();

  const Mode mode = getMode();
  // Time-domain inputs are passed on as stored. The eye page's settings are still read into diff
  // and port_order in that mode, but have no effect.
  const bool prepare = mode != TimeDomain;
  const bool diff = mode == FreqDomain ? ui_->freq_diff_mode_checkbox->isChecked()
                                       : ui_->eye_diff_mode_checkbox->isChecked();
  const int port_order = mode == FreqDomain
                             ? ui_->freq_diff_mode_port_order_combo->currentData().toInt()
                             : ui_->eye_diff_mode_port_order_combo->currentData().toInt();
  const auto type =
      static_cast<ParameterType>(ui_->freq_parameter_type_combo->currentData().toInt());

  // Large inputs are copied and converted side by side: the work is mostly copying matrices,
  // and each network is touched by one thread only. Failures are told afterwards, in row order.
  std::vector<PortNetworkPtr> copies(listed.size());
  // One slot per row, sized beforehand, lets the threads write without a lock and keeps the
  // messages in row order.
  std::vector<std::string> failures(listed.size());
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
  for (int i = 0; i < n; ++i) {
    // An empty row stays a null entry, so positions in the result still match the rows.
    if (!listed[i])
      continue;
    // An exception must not leave an OpenMP parallel region, as that would end the program, so
    // each row catches its own.
    try {
      const PelzoParameterMatrix& matrix = listed[i]->getMatrix();
      // Below four ports there is no pair of lines to combine, so the port form is left alone.
      // With differential mode on, even a network that is already mixed-mode counts as changed,
      // because it may have been built with another port order.
      const bool port_change =
          listed[i]->getNumPorts() >= 4 &&
          (diff || matrix.getPortDefinitionType() != PortDefinitionSingleEnded);
      // The type selected on the frequency page does not apply to eye diagrams.
      const bool type_change = mode == FreqDomain && matrix.getParameterType() != type;
      // Example: a single-ended S network in frequency mode, with S selected and differential mode
      // off, needs neither change and is shared.
      if (share_unchanged && !(prepare && (port_change || type_change))) {
        // A large network is read as it is rather than copied for nothing.
        copies[i] = listed[i];
        continue;
      }
      // The conversions below work on the clone, so the network in the list keeps its stored form
      // and can be prepared again with other settings.
      const PortNetworkPtr pn = listed[i]->clone();
      // Entered before the conversions, so if one of them throws, the row still has a network, at
      // the stage it had reached, next to the error message.
      copies[i] = pn;
      if (!prepare)
        continue;
      if (pn->getNumPorts() >= 4) {
        // The mixed-mode transform maps S, Z and Y onto their mixed-mode forms; a T or ABCD
        // matrix would come out as no network at all, so it goes over to S first.
        const ParameterType stored = pn->getMatrix().getParameterType();
        if (port_change && (stored == ParameterT || stored == ParameterABCD))
          pn->setMatrix(scatteringForm(pn->getMatrix()), true);
        // Already single-ended: converting would only copy and compare the matrix.
        if (pn->getMatrix().getPortDefinitionType() != PortDefinitionSingleEnded)
          pn->convertMatrixToSingleEnded();
        // Runs after the return to single-ended form, and the chosen port order is set before the
        // default mapping is applied. A stored T network with Z selected goes through T, S,
        // differential S and last Z.
        if (diff) {
          pn->setPortOrder(port_order);
          pn->convertMatrixToDifferentialWithDefaultMapping(true);
        }
      }
      // The type is compared again on the clone, since the step through S may have changed it. If
      // S was selected, a T network is already done here.
      if (mode == FreqDomain && pn->getMatrix().getParameterType() != type) {
        PelzoParameterMatrix matrix = pn->getMatrix();
        matrix.convertParameterType(type);
        pn->setMatrix(std::move(matrix), true);
      }
    } catch (const std::exception& e) {
      failures[i] = getExceptionMessages(e);
    } catch (...) {
      failures[i] = tr("Unknown error preparing \"%1\".").arg(listed[i]->getName()).toStdString();
    }
  }
  // The parallel loop has ended, so the messages leave from the calling thread.
  for (const std::string& failure : failures)
    if (!failure.empty())
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(failure));
  return QList<PortNetworkPtr>(copies.begin(), copies.end());
}

// Describes what the list already holds, so a new network can be compared with it. It is a
// snapshot: after the list changes, a new checker is needed.
PortNetworkChecker AnalysisDockWidget::createPortNetworkChecker() const {
  QSet<QString> files;
  QSet<QString> names;
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const PortNetworkPtr pn = input_model_.item(row)->data(Qt::UserRole).value<PortNetworkPtr>();
    if (!pn)
      continue;
    files.insert(pn->getMatrixFile());
    names.insert(pn->getName());
  }
  // With a first network present, its port count is handed over as the accepted one. Otherwise the
  // checker is told to ask for even port counts that agree among the new networks.
  const PortNetworkPtr first = getFirstInputPortNetwork();
  if (first)
    return PortNetworkChecker(files, names, QSet<int>{first->getNumPorts()},
                              PortNetworkChecker::NamePortCounts);
  return PortNetworkChecker(files, names,
                            PortNetworkChecker::EvenPorts | PortNetworkChecker::SamePortCount |
                                PortNetworkChecker::NamePortCounts);
}

void AnalysisDockWidget::addPortNetworks(const QList<PortNetworkPtr>& port_networks) {
  if (port_networks.isEmpty())
    return;
  PortNetworkChecker checker = createPortNetworkChecker();
  QList<QPair<PortNetworkPtr, QString>> refused;
  // Refusing some networks does not hold back the others: the refused ones are listed in one
  // warning, and the accepted ones are added after it.
  const QList<PortNetworkPtr> accepted = checker.checkAll(port_networks, refused);
  if (!refused.isEmpty()) {
    QStringList lines;
    for (const auto& [pn, reason] : refused)
      lines << QStringLiteral("%1: %2").arg(pn ? pn->getName() : QString(), reason);
    modalQuestions().warning(
        this, tr("Couldn't Add Some Matrices"),
        tr("The following matrices could not be loaded:\n") + lines.join(QLatin1Char('\n')),
        QMessageBox::Close);
  }

  for (const PortNetworkPtr& pn : accepted) {
    // The model owns the item once it is appended. The shown text is just a label; other methods
    // reach the network through the pointer in the item data.
    auto* item = new QStandardItem(pn->getName(Core::PortNetwork::NameWithoutExt));
    item->setData(QVariant::fromValue(pn), Qt::UserRole);
    input_model_.appendRow(item);
  }

  // With three rows before and two accepted there are now five, so the first new one is row 3. If
  // none was accepted, the row lies past the end and the index is invalid.
  const QModelIndex first_new = input_model_.index(input_model_.rowCount() - accepted.size(), 0);
  if (first_new.isValid())
    ui_->input_treeview->scrollTo(first_new);
  ui_->input_treeview->setCurrentIndex(first_new);

  // The counts are equal when the list was empty before. Then the first network is new, and the
  // matrix picker has to be built from it; later additions go behind it and leave the picker as it
  // is.
  if (input_model_.rowCount() == accepted.size()) {
    reloadMatrixWidgetWithFirstInput();
    onFreqComponentTypeRadioToggled();
  }
  updateWidgetStates();
  emit inputChanged();
}

// Goes through the preparation with a limit of 1, so the picker shows the first network in the
// selected form without converting the rest. An empty list passes a null pointer.
void AnalysisDockWidget::reloadMatrixWidgetWithFirstInput() {
  const QList<PortNetworkPtr> first = getInputPortNetworks(1);
  matrix_widget_->reloadTabWidgetMatrices(first.isEmpty() ? PortNetworkPtr() : first.first());
}

void AnalysisDockWidget::onModeRadioChanged(bool checked) {
  // A change of mode toggles two buttons, the old one off and the new one on; handling just the
  // second keeps modeChanged to one signal.
  if (!checked)
    return;
  const Mode mode = getMode();
  // The order has to follow the values of Mode, since the mode is used as the index.
  const QList<QWidget*> pages{ui_->mode_options_freq_page, ui_->mode_options_time_page,
                              ui_->mode_options_eye_page};
  ui_->mode_options_stackedwidget->setCurrentWidget(pages[mode]);
  // A stacked widget takes its size from the largest of its pages. Ignored takes the hidden pages
  // out of that, so the dock can shrink to the page in view.
  for (int i = 0; i < pages.size(); ++i) {
    const QSizePolicy::Policy policy = i == mode ? QSizePolicy::Expanding : QSizePolicy::Ignored;
    pages[i]->setSizePolicy(policy, policy);
  }
  updateWidgetStates();
  emit modeChanged();
}

void AnalysisDockWidget::onInputPnAddButtonClicked() {
  // The dialog gets a checker of its own, and addPortNetworks makes a fresh one and checks again.
  // An empty result is dropped there.
  const QList<PortNetworkPtr> loaded =
      showOpenTouchstoneFilesDialog(this, settings_prefix_ + QLatin1String(kDialogPathKey),
                                    createPortNetworkChecker(), true, QString());
  addPortNetworks(loaded);
}

void AnalysisDockWidget::onInputPnRemoveButtonClicked() {
  QList<int> rows;
  for (const QModelIndex& index : ui_->input_treeview->selectionModel()->selectedRows())
    rows.append(index.row());
  // Rows are removed from the bottom up, because each removal moves the rows below it. For rows 1
  // and 3, removing 1 first would turn 3 into 2 and the wrong network would go.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) input_model_.removeRow(row);
  // The null pointer empties the picker once no network is left to describe.
  if (input_model_.rowCount() == 0)
    matrix_widget_->reloadTabWidgetMatrices(PortNetworkPtr());
  emit inputChanged();
}

void AnalysisDockWidget::onInputPnRemoveAllButtonClicked() {
  input_model_.removeRows(0, input_model_.rowCount());
  matrix_widget_->reloadTabWidgetMatrices(PortNetworkPtr());
  updateWidgetStates();
  emit inputChanged();
}

void AnalysisDockWidget::onFreqDiffModeCheckboxToggled() {
  // Differential mode changes the form of the first network, so the picker is rebuilt from it;
  // with no inputs there is nothing to rebuild.
  if (input_model_.rowCount() > 0)
    reloadMatrixWidgetWithFirstInput();
  updateWidgetStates();
  emit inputChanged();
}

void AnalysisDockWidget::onXAxisScaleTypeRadioToggled() {
  emit inputChanged();
}

void AnalysisDockWidget::onYAxisScaleTypeRadioToggled() {
  emit inputChanged();
}

// Renames the two picker tabs to match the selected quantity. It emits inputChanged also when
// called from code, as the constructor, addPortNetworks and restoreUiState do.
void AnalysisDockWidget::onFreqComponentTypeRadioToggled() {
  if (ui_->freq_type_reim_radio->isChecked())
    matrix_widget_->setTabNames({tr("Real"), tr("Imag.")});
  else
    matrix_widget_->setTabNames({tr("Magn."), tr("Phase")});
  emit inputChanged();
}

void AnalysisDockWidget::updateWidgetStates() {
  ui_->input_remove_button->setEnabled(
      ui_->input_treeview->selectionModel() &&
      !ui_->input_treeview->selectionModel()->selectedRows().isEmpty());
  ui_->input_remove_all_button->setEnabled(input_model_.rowCount() > 0);
  // Only the page in view is updated. The others can wait, because onModeRadioChanged calls this
  // method after each switch.
  switch (getMode()) {
    case FreqDomain:
      ui_->freq_diff_mode_port_order_combo->setEnabled(ui_->freq_diff_mode_checkbox->isChecked());
      break;
    case TimeDomain:
      updateTimePageStates();
      break;
    case EyeDiagram:
      updateEyePageStates();
      break;
  }
}

// Returns the listed network itself, not a clone, and null for an empty list. Use it for reading,
// for example the port count.
PortNetworkPtr AnalysisDockWidget::getFirstInputPortNetwork() const {
  if (input_model_.rowCount() == 0)
    return PortNetworkPtr();
  return input_model_.item(0)->data(Qt::UserRole).value<PortNetworkPtr>();
}

// An empty prefix stands for the widget's own one, so a caller can keep a second set of values
// under another prefix. tdr_tdt_settings_ must exist, as the table takes its fallbacks from it.
void AnalysisDockWidget::saveUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  for (const StoredControl& control : storedControls(*tdr_tdt_settings_)) {
    const QString key = prefix + QLatin1Char('/') + QLatin1String(control.name);
    QWidget* widget = findChild<QWidget*>(QLatin1String(control.name));
    // A control missing from the form is reported by the soft assertion and skipped; the others
    // are still saved.
    if (!PELZO_SOFT_ASSERT(widget))
      continue;
    auto* combo = qobject_cast<QComboBox*>(widget);
    const QVariant data = combo ? combo->currentData() : QVariant();
    switch (control.kind) {
      case StoredKind::Checked:
        AppSettings::setValue(key, static_cast<QAbstractButton*>(widget)->isChecked());
        break;
      // Types, port orders and units are stored by letter or name rather than by code, so stored
      // settings keep their meaning if the codes are renumbered.
      case StoredKind::ParameterType:
        AppSettings::setValue(key,
                              data.isValid() ? getParameterTypeLetter(data.toInt()) : QString());
        break;
      case StoredKind::PortOrder:
        AppSettings::setValue(
            key, data.isValid() ? Core::PortNetwork::getPortOrderName(data.toInt()) : QString());
        break;
      case StoredKind::Text:
        // The text is stored as typed, without a check that it is a number.
        AppSettings::setValue(key, static_cast<QLineEdit*>(widget)->text());
        break;
      case StoredKind::TimeUnit:
      case StoredKind::VoltageUnit:
      case StoredKind::BitRateUnit:
        AppSettings::setValue(
            key, data.isValid() ? storableUnitName(control.kind, data.toInt()) : QString());
        break;
      case StoredKind::Double:
        AppSettings::setValue(key, static_cast<QDoubleSpinBox*>(widget)->value());
        break;
      case StoredKind::Int:
        AppSettings::setValue(key, static_cast<QSpinBox*>(widget)->value());
        break;
    }
  }
}

// Setting the controls fires their signals, so the connected handlers run in the middle of this
// loop, while later controls still hold their old values.
void AnalysisDockWidget::restoreUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  for (const StoredControl& control : storedControls(*tdr_tdt_settings_)) {
    const QString key = prefix + QLatin1Char('/') + QLatin1String(control.name);
    QWidget* widget = findChild<QWidget*>(QLatin1String(control.name));
    if (!PELZO_SOFT_ASSERT(widget))
      continue;
    // A key that was never written takes the fallback from the table. An empty stored text counts
    // as stored and is kept.
    const bool stored = AppSettings::valueExists(key);
    const QVariant value = stored ? AppSettings::getValue(key) : control.fallback;
    auto* combo = qobject_cast<QComboBox*>(widget);
    switch (control.kind) {
      case StoredKind::Checked:
        // Qt ignores unchecking the checked button of an exclusive group, so it is the entry
        // stored as true that moves the choice and clears the other buttons.
        static_cast<QAbstractButton*>(widget)->setChecked(storedBool(value));
        break;
      case StoredKind::ParameterType:
        selectData(combo, int(parseParameterTypeLetter(value.toString())));
        break;
      case StoredKind::PortOrder:
        selectData(combo, Core::PortNetwork::parsePortOrderName(
                              value.toString(), Core::PortNetwork::PortOrderOddEven));
        break;
      case StoredKind::Text:
        static_cast<QLineEdit*>(widget)->setText(value.toString());
        break;
      case StoredKind::TimeUnit:
      case StoredKind::VoltageUnit:
      case StoredKind::BitRateUnit: {
        // The fallback is a code and the stored value a name, so they take different paths. A name
        // that cannot be read ends at the same code: Gbps for the eye data rate.
        const int fallback = control.fallback.toInt();
        selectData(combo, stored ? unitFromStorableName(control.kind, value.toString(), fallback)
                                 : fallback);
        break;
      }
      case StoredKind::Double: {
        // Text that is no number becomes 0, which the spin box then limits to its own range.
        bool ok = false;
        const double number = value.toDouble(&ok);
        static_cast<QDoubleSpinBox*>(widget)->setValue(ok ? number : 0.0);
        break;
      }
      case StoredKind::Int: {
        // Handled like Double: the fallback of eye_bits_spinbox gives 9, while an unreadable
        // stored value gives 0 before the limits apply.
        bool ok = false;
        const int number = value.toInt(&ok);
        static_cast<QSpinBox*>(widget)->setValue(ok ? number : 0);
        break;
      }
    }
  }
  // Setting a quantity radio from code fires no click, so the picker's tab names would still
  // name the quantity of the form.
  onFreqComponentTypeRadioToggled();
}
