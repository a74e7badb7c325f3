/*
 * Holds the loaded traces and their form fields, and turns them into inputs for whoever runs the
 * calculation. A browsed file passes through setTraceNetwork, which checks it, stores it,
 * refreshes the picker for trace 1 and the widget states, and then emits inputChanged. The dock
 * calculates nothing itself: the button only emits calculationRequested, and the listener fetches
 * the traces through the getters. Saving and restoring are free functions that work on the form's
 * widgets, so a restore reaches the dock through the same signals as a user's change.
 */
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"

#include "ui_deltal_23l_dock_widget.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Appended to the dock's settings prefix, so docks with different prefixes hand the file dialog
// different keys.
const char kDialogPathKey[] = "/import_export/dialog_path";

void selectData(QComboBox* combo, int value) {
  // A value no item carries leaves the combo without a current item.
  combo->setCurrentIndex(combo->findData(value));
}

// A combo without a current item yields an invalid QVariant, for which toInt clears ok; the order
// is then saved as an empty string, not as the number 0.
QString portOrderName(const QVariant& data) {
  bool ok = false;
  const int order = data.toInt(&ok);
  if (!ok || (order != Core::PortNetwork::PortOrderOddEven &&
              order != Core::PortNetwork::PortOrderSequential))
    return QString();
  return Core::PortNetwork::getPortOrderName(order);
}

}  // namespace

PortNetworkPtr DeltaL23LTraceInput::getPreparedNetwork(bool differential) const {
  if (!network)
    return PortNetworkPtr();
  try {
    // The steps below change the network in place, so they work on a clone; the dock's own network
    // stays as loaded and can be prepared again with another port order.
    PortNetworkPtr copy = network->clone();
    // The order is set before the conversion so that the conversion runs on the pairing the user
    // chose.
    copy->setPortOrder(port_order);
    if (differential)
      copy->convertMatrixToDifferentialWithDefaultMapping(true);
    return copy;
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return PortNetworkPtr();
  }
}

DeltaL23LDockWidget::DeltaL23LDockWidget(bool three_traces, const QString& settings_prefix)
    : QWidget(nullptr),
      ui_(new Ui::DeltaL23LDockWidget()),
      prefix_(settings_prefix),
      three_traces_(three_traces) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  for (QPushButton* button : {ui_->trace1_block_browse_button, ui_->trace2_block_browse_button,
                              ui_->trace3_block_browse_button})
    setButtonIcon(button, QStringLiteral("document-open"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));

  ui_->trace3_groupbox->setVisible(three_traces_);

  for (QComboBox* combo :
       {ui_->trace1_port_order_combo, ui_->trace2_port_order_combo, ui_->trace3_port_order_combo}) {
    // The enum value travels as item data, and both reading and restoring go by that data, so the
    // items can be reordered or relabelled freely.
    combo->addItem(QStringLiteral("1→2, ..., 2N-1→2N"), int(Core::PortNetwork::PortOrderOddEven));
    combo->addItem(QStringLiteral("1→N+1, ... , N→2N"),
                   int(Core::PortNetwork::PortOrderSequential));
    // Connected after the items are added: the first item added to an empty combo becomes current
    // and would otherwise emit inputChanged during construction.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeltaL23LDockWidget::inputChanged);
  }
  for (QPushButton* button : {ui_->trace1_block_browse_button, ui_->trace2_block_browse_button,
                              ui_->trace3_block_browse_button})
    connect(button, &QPushButton::clicked, this, &DeltaL23LDockWidget::onBlockBrowseButtonClicked);

  components_widget_ = std::make_unique<PortNetworkMatrixWidget>(ui_->components_container_widget);
  ui_->components_container_layout->addWidget(components_widget_->tabWidget());

  for (int unit = 0; unit < EnumTraits<Length>::numTypes; ++unit)
    ui_->trace1_length_unit_combo->addItem(EnumBase<Length>::getDisplayableName(unit), unit);
  connect(ui_->trace1_length_unit_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &DeltaL23LDockWidget::onLengthUnitComboChanged);
  // editingFinished fires on Return or loss of focus, not on each keystroke. It does not fire on
  // setValue either, so lengths set by code emit no inputChanged.
  for (QDoubleSpinBox* spin :
       {ui_->trace1_length_spinbox, ui_->trace2_length_spinbox, ui_->trace3_length_spinbox})
    connect(spin, &QDoubleSpinBox::editingFinished, this, &DeltaL23LDockWidget::inputChanged);
  // Slots run in the order they were connected, so the unit labels of traces 2 and 3 are already
  // updated when inputChanged goes out.
  connect(ui_->trace1_length_unit_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &DeltaL23LDockWidget::inputChanged);
  connect(ui_->calculate_button, &QPushButton::clicked, this,
          &DeltaL23LDockWidget::calculationRequested);

  // The unit combo was filled before its signal was connected, so the labels need this first call
  // to show a unit.
  onLengthUnitComboChanged();
  updateWidgetStates();
}

DeltaL23LDockWidget::~DeltaL23LDockWidget() {
  // The picker's tab widget lives in the form; let the picker go first.
  components_widget_.reset();
}

DeltaL23LTraceInput DeltaL23LDockWidget::traceInput(const PortNetworkPtr& pn, int port_order_data,
                                                    double length) const {
  DeltaL23LTraceInput input;
  input.network = pn;
  input.port_order = port_order_data;
  input.length = length;
  // The unit comes from trace 1's combo for every trace; the other two only have a label that
  // mirrors it.
  input.length_unit = ui_->trace1_length_unit_combo->currentData().toInt();
  return input;
}

DeltaL23LTraceInput DeltaL23LDockWidget::getTrace1Input() const {
  return traceInput(trace1_, ui_->trace1_port_order_combo->currentData().toInt(),
                    ui_->trace1_length_spinbox->value());
}

DeltaL23LTraceInput DeltaL23LDockWidget::getTrace2Input() const {
  return traceInput(trace2_, ui_->trace2_port_order_combo->currentData().toInt(),
                    ui_->trace2_length_spinbox->value());
}

DeltaL23LTraceInput DeltaL23LDockWidget::getTrace3Input() const {
  return traceInput(trace3_, ui_->trace3_port_order_combo->currentData().toInt(),
                    ui_->trace3_length_spinbox->value());
}

// Returns a reference so that the caller can assign to the slot. Any number other than 2 or 3
// means trace 1, the same rule as in setTraceNetwork and the browse slot.
PortNetworkPtr& DeltaL23LDockWidget::traceSlot(int trace) {
  return trace == 2 ? trace2_ : trace == 3 ? trace3_ : trace1_;
}

// With trace 1 empty and a 4-port network in trace 3, trace 2 accepts only 4 ports; once trace 1
// is loaded, its count decides instead.
PortNetworkChecker DeltaL23LDockWidget::createTraceChecker(int trace) const {
  QSet<int> ports{2, 4};
  if (trace == 2 || trace == 3) {
    const PortNetworkPtr& other = trace == 2 ? trace3_ : trace2_;
    if (trace1_)
      ports = {trace1_->getNumPorts()};
    else if (other)
      ports = {other->getNumPorts()};
  }
  return PortNetworkChecker({}, {}, ports, PortNetworkChecker::NamePortCounts);
}

void DeltaL23LDockWidget::setTraceNetwork(int trace, const PortNetworkPtr& pn) {
  if (!pn)
    return;
  // The check comes before any change, so a refused network leaves the slot, the name field and
  // the picker untouched and emits nothing.
  if (!checkPortNetworkOrWarn(createTraceChecker(trace), pn, this))
    return;
  traceSlot(trace) = pn;
  // The slot shares the caller's network object, so the file name given to a nameless network is
  // seen by every holder of it.
  if (pn->getName().isEmpty())
    pn->setName(QFileInfo(pn->getMatrixFile()).fileName());
  QLineEdit* edit = trace == 2   ? ui_->trace2_input_pn_lineedit
                    : trace == 3 ? ui_->trace3_input_pn_lineedit
                                 : ui_->trace1_input_pn_lineedit;
  edit->setText(pn->getName());
  edit->setToolTip(QDir::toNativeSeparators(pn->getMatrixFile()));

  // The picker follows trace 1 alone. This must come after the slot is assigned, because
  // getTrace1Input reads the slot. The network is prepared as differential, so a 4-port trace
  // offers its mixed-mode elements.
  if (trace != 2 && trace != 3) {
    components_widget_->setTabNames({tr("Magnitude"), tr("Phase")});
    components_widget_->reloadTabWidgetMatrices(getTrace1Input().getPreparedNetwork(true));
    components_widget_->setButtonChecked(0, 1, 0, true);
  }
  // The states are updated before the signal, so a listener finds the Calculate button already
  // matching the loaded traces.
  updateWidgetStates();
  emit inputChanged();
}

void DeltaL23LDockWidget::onBlockBrowseButtonClicked() {
  // The clicked button is told by the start of its object name, so the names in the form matter: a
  // name without "trace2" or "trace3" in front loads into trace 1, as does a direct call without a
  // sender.
  const QString name = sender() ? sender()->objectName() : QString();
  const int trace = name.startsWith(QLatin1String("trace2"))   ? 2
                    : name.startsWith(QLatin1String("trace3")) ? 3
                                                               : 1;
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      this, prefix_ + QLatin1String(kDialogPathKey), createTraceChecker(trace), false);
  // The list is empty when nothing was chosen. setTraceNetwork checks the network again, since it
  // is public and can be called without the dialog.
  if (!pns.isEmpty())
    setTraceNetwork(trace, pns.first());
}

void DeltaL23LDockWidget::onLengthUnitComboChanged() {
  // Only the labels change. The lengths are not converted: a 10 stays 10 and now counts in the new
  // unit.
  const QString unit = ui_->trace1_length_unit_combo->currentText();
  ui_->trace2_length_unit_label->setText(unit);
  ui_->trace3_length_unit_label->setText(unit);
}

void DeltaL23LDockWidget::updateWidgetStates() {
  // The first loaded trace stands for all of them; while nothing is loaded, the port order stays
  // selectable.
  const PortNetworkPtr first = trace1_ ? trace1_ : trace2_ ? trace2_ : trace3_;
  // 2-port data has no pairing to choose.
  const bool pairing = !first || first->getNumPorts() >= 4;
  const QList<QWidget*> pairing_widgets{ui_->trace1_port_order_label, ui_->trace1_port_order_combo,
                                        ui_->trace2_port_order_label, ui_->trace2_port_order_combo,
                                        ui_->trace3_port_order_label, ui_->trace3_port_order_combo};
  for (QWidget* widget : pairing_widgets) widget->setEnabled(pairing);
  QStringList missing;
  // The two-trace tool never asks for trace 3. In the three-trace tool with only trace 2 loaded,
  // the reason reads "Load Trace 1, Trace 3 first."; an empty reason enables the button.
  for (int trace = 1; trace <= (three_traces_ ? 3 : 2); ++trace)
    if (!(trace == 1 ? trace1_ : trace == 2 ? trace2_ : trace3_))
      missing << tr("Trace %1").arg(trace);
  setEnabledOrSayWhy(
      ui_->calculate_button,
      missing.isEmpty() ? QString() : tr("Load %1 first.").arg(missing.join(QStringLiteral(", "))));
}

void deltaL23LSaveDockState(const DeltaL23LDockWidget& dock, const QString& prefix) {
  const Ui::DeltaL23LDockWidget* ui = dock.form();
  // Orders and the unit are stored by name, not by combo index, so a change in the order of the
  // items does not alter what a saved state means.
  AppSettings::setValue(prefix + "/trace1_port_order_combo",
                        portOrderName(ui->trace1_port_order_combo->currentData()));
  AppSettings::setValue(prefix + "/trace1_length_spinbox", ui->trace1_length_spinbox->value());
  AppSettings::setValue(
      prefix + "/trace1_length_unit_combo",
      EnumBase<Length>::getStorableName(ui->trace1_length_unit_combo->currentData().toInt()));
  AppSettings::setValue(prefix + "/trace2_port_order_combo",
                        portOrderName(ui->trace2_port_order_combo->currentData()));
  AppSettings::setValue(prefix + "/trace2_length_spinbox", ui->trace2_length_spinbox->value());
  AppSettings::setValue(prefix + "/trace3_port_order_combo",
                        portOrderName(ui->trace3_port_order_combo->currentData()));
  AppSettings::setValue(prefix + "/trace3_length_spinbox", ui->trace3_length_spinbox->value());
}

void deltaL23LRestoreDockState(DeltaL23LDockWidget& dock, const QString& prefix) {
  // The lambdas below capture this string by reference, which works because they are used only
  // within this function.
  const QString base = prefix.isEmpty() ? dock.settingsPrefix() : prefix;
  const auto text = [&base](const char* suffix, const QString& fallback) {
    const QString key = base + QLatin1String(suffix);
    return AppSettings::valueExists(key) ? AppSettings::getValue(key).toString() : fallback;
  };
  // A stored length that is not a number reads as 0; the spin box raises it
  // to its minimum.
  const auto length = [&base](const char* suffix, double fallback) {
    const QString key = base + QLatin1String(suffix);
    return AppSettings::valueExists(key) ? AppSettings::getValue(key).toDouble() : fallback;
  };
  // A missing key is parsed as "oddEven", the first-start pairing; a key that exists is parsed as
  // stored, even when its text is empty.
  const auto order = [&text](const char* suffix) {
    return Core::PortNetwork::parsePortOrderName(text(suffix, QStringLiteral("oddEven")),
                                                 Core::PortNetwork::PortOrderSequential);
  };
  Ui::DeltaL23LDockWidget* ui = dock.form();
  // Selecting a different item emits inputChanged, so listeners may hear of a half-restored form;
  // the lengths follow without a signal of their own.
  selectData(ui->trace1_port_order_combo, order("/trace1_port_order_combo"));
  ui->trace1_length_spinbox->setValue(length("/trace1_length_spinbox", 10.0));
  selectData(ui->trace1_length_unit_combo,
             EnumBase<Length>::fromStorableName(text("/trace1_length_unit_combo", "in"), LengthIn));
  selectData(ui->trace2_port_order_combo, order("/trace2_port_order_combo"));
  ui->trace2_length_spinbox->setValue(length("/trace2_length_spinbox", 5.0));
  // Trace 3 is restored for the two-trace tool as well, although its group box is hidden there,
  // just as the save writes it for both tools.
  selectData(ui->trace3_port_order_combo, order("/trace3_port_order_combo"));
  ui->trace3_length_spinbox->setValue(length("/trace3_length_spinbox", 2.0));
}
