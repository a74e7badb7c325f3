/*
 * Keeps a name-sorted map from each DUT to its measured networks and shows it in two lists, one of
 * DUTs and one of the selected DUT's measurements. The map is the master copy: edits go to it, and
 * the lists are rebuilt from it or trimmed in step with it. Added networks are first brought to S
 * form, then given a differential version while that mode is on. The selected DUT is found through
 * the name kept in its row's user role, so that name must match a map key. Changes to the input
 * are announced by signals, and the owner then reads the networks and trace length through the
 * getters.
 */
#include "plugins/tool_deltal_1l/deltal_1l_dock_widget.h"

#include "core/port_network/port_order_check.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/unique_names.h"
#include "platform/error_report.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "ui_deltal_1l_dock_widget.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

// These suffixes are appended to a settings prefix and shared by saveState and restoreState.
// Changing one makes values stored under the old key fall back to the defaults.
const char kDiffModeKey[] = "/diff_mode_checkbox";
const char kPortOrderKey[] = "/diff_mode_port_order";
const char kTraceLengthKey[] = "/trace_length_spinbox";
const char kUnitKey[] = "/trace_length_unit_combo";

// The complete base name of a Touchstone file name; other names stay whole.
QString displayName(const PortNetworkPtr& pn) {
  // "meas_1.s4p" becomes "meas_1" and "line.v2.S2P" becomes "line.v2", while "board.v2" has no
  // Touchstone ending and stays whole. A null network gives an empty name.
  static const QRegularExpression touchstone(QStringLiteral("\\.s[0-9]+p$"),
                                             QRegularExpression::CaseInsensitiveOption);
  const QString name = pn ? pn->getName() : QString();
  return touchstone.match(name).hasMatch() ? name.left(name.lastIndexOf(QLatin1Char('.'))) : name;
}

// Selected rows in descending order: removing them one by one leaves the
// rows still to remove where they were.
QList<int> selectedRowsDescending(const QItemSelectionModel* selection) {
  QList<int> rows;
  if (!selection)
    return rows;
  for (const QModelIndex& index : selection->selectedRows(0)) rows.append(index.row());
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  // unique drops neighbouring repeats, which the sort has just brought together. A repeated row
  // would otherwise make the callers remove a second, unselected row.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Two DUTs may each hold a meas_1.s4p: a message about a measurement names its DUT first.
QString dutMessage(const QString& dut, const QString& message) {
  // Both texts go into one arg call, which fills the places in a single pass, so a percent sign
  // followed by a digit in a DUT name is not taken for a place marker.
  return QStringLiteral("%1: %2").arg(dut, message);
}

// The measurement as the losses and the TDR profiles read it: its S form (a
// clone, for a file stored as Z or Y), taken before any resampling, since Z
// and Y of a line have poles between the points. Null, with the reason said,
// for a type without an S form.
PortNetworkPtr scatteringMeasurement(const PortNetworkPtr& pn, const QString& dut) {
  // A failed conversion ends here as an error message and a null result. The caller skips that
  // network and goes on with the rest of the batch.
  try {
    return Core::networkScatteringForm(pn);
  } catch (const std::exception& e) {
    emitMessageOutput(
        MessageLevel::Error,
        dutMessage(dut, QStringLiteral("\"%1\": %2")
                            .arg(pn->getName(), QString::fromStdString(getExceptionMessages(e)))));
    return PortNetworkPtr();
  }
}

}  // namespace

const QList<DeltaL1LPlatform>& deltaL1LPlatformTable() {
  // Each row holds the shown name, the number of layers to create and the base for layer names.
  // "None" has zero layers, so choosing it leaves the DUT list empty. The table is built on the
  // first call, so its texts use the translation active at that moment.
  static const QList<DeltaL1LPlatform> table{
      {QCoreApplication::translate("", "None"), 0, QCoreApplication::translate("", "L 1")},
      {QCoreApplication::translate("", "Platform Template 1"), 3,
       QCoreApplication::translate("", "L 1")}};
  return table;
}

DeltaL1LDockWidget::DeltaL1LDockWidget(const QString& settings_prefix)
    : QWidget(nullptr), ui_(new Ui::DeltaL1LDockWidget()), prefix_(settings_prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);
  const std::pair<QPushButton*, const char*> icons[] = {
      {ui_->dut_add_button, "archive-insert"},
      {ui_->dut_remove_button, "archive-remove"},
      {ui_->dut_remove_all_button, "edit-clear"},
      {ui_->measurement_add_button, "archive-insert"},
      {ui_->measurement_remove_button, "archive-remove"},
      {ui_->measurement_remove_all_button, "edit-clear"}};
  for (const auto& [button, icon] : icons) {
    setButtonIcon(button, QString::fromLatin1(icon));
    ensureMinimumButtonIconSize(button);
  }
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));

  connect(ui_->diff_mode_checkbox, &QCheckBox::toggled, this,
          &DeltaL1LDockWidget::onDiffModeCheckboxToggled);
  // The item data is the port order handed to the network code and turned into a name by
  // saveState. For four ports N is 2, so order 0 pairs 1→2 and 3→4, and order 1 pairs 1→3 and 2→4.
  // Both items are added before the connection, so filling the combo triggers no recalculation.
  ui_->diff_mode_port_order_combo->addItem(tr("1→2, ..., 2N-1→2N"), 0);
  ui_->diff_mode_port_order_combo->addItem(tr("1→N+1, ... , N→2N"), 1);
  connect(ui_->diff_mode_port_order_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &DeltaL1LDockWidget::onDiffModePortOrderComboChanged);
  ui_->diff_mode_port_order_combo->setEnabled(false);

  dut_model_.setColumnCount(1);
  // setModel gives the view a new selection model, so the selection signal has to be connected
  // after it. The same holds for the measurement list below.
  ui_->dut_treeview->setModel(&dut_model_);
  connect(ui_->dut_treeview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DeltaL1LDockWidget::onDutTreeSelectionChanged);
  // The view connected itself to this delegate signal when it was built, and Qt calls slots in
  // connection order. The new text is therefore already in the model when onDutTableEditorCommit
  // reads it.
  connect(ui_->dut_treeview->itemDelegate(), &QAbstractItemDelegate::commitData, this,
          &DeltaL1LDockWidget::onDutTableEditorCommit);
  measurement_model_.setColumnCount(1);
  ui_->measurements_treeview->setModel(&measurement_model_);
  connect(ui_->measurements_treeview->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, &DeltaL1LDockWidget::onMeasurementsTreeSelectionChanged);

  connect(ui_->dut_add_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::onDutAddButtonClicked);
  connect(ui_->dut_remove_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::onDutRemoveButtonClicked);
  connect(ui_->dut_remove_all_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::onDutRemoveAllButtonClicked);
  connect(ui_->measurement_add_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::onMeasurementAddButtonClicked);
  connect(ui_->measurement_remove_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::onMeasurementRemoveButtonClicked);
  connect(ui_->measurement_remove_all_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::onMeasurementRemoveAllButtonClicked);

  for (int unit = 0; unit <= LengthMil; ++unit)
    ui_->trace_length_unit_combo->addItem(EnumBase<Length>::getDisplayableName(unit), unit);
  // editingFinished comes when the user presses Enter or leaves the field, not at each typed
  // digit, so a half-typed length starts no update.
  connect(ui_->trace_length_spinbox, &QDoubleSpinBox::editingFinished, this,
          &DeltaL1LDockWidget::inputChanged);
  connect(ui_->trace_length_unit_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &DeltaL1LDockWidget::inputChanged);

  // The whole platform record travels as item data, so onPlatformChanged needs no lookup in the
  // table. The connection follows the filling because adding the first item already changes the
  // current index.
  for (const DeltaL1LPlatform& platform : deltaL1LPlatformTable())
    ui_->platform_combo->addItem(platform.display_name, QVariant::fromValue(platform));
  connect(ui_->platform_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &DeltaL1LDockWidget::onPlatformChanged);
  connect(ui_->calculate_button, &QPushButton::clicked, this,
          &DeltaL1LDockWidget::calculationRequested);

  updateMeasurementsTree();
  onMeasurementsTreeSelectionChanged();
  emit dutSelectionChanged(getSelectedDutName());
  onMeasurementsTreeSelectionChanged();
}

DeltaL1LDockWidget::~DeltaL1LDockWidget() = default;

QString DeltaL1LDockWidget::getSelectedDutName() const {
  const QModelIndexList rows = ui_->dut_treeview->selectionModel()->selectedRows(0);
  if (rows.isEmpty())
    return QString();
  // The user role holds the map key. The visible text can differ from it while a rename is being
  // committed.
  return rows.first().data(Qt::UserRole).toString();
}

QStringList DeltaL1LDockWidget::getDutNames() const {
  return dut_map_.keys();
}

QVector<PortNetworkPtr> DeltaL1LDockWidget::getDutNetworks(const QString& dut_name) const {
  QVector<PortNetworkPtr> networks;
  // value() returns an empty list for an unknown name and, unlike operator[], adds no entry to the
  // map.
  for (const DeltaL1LDutBlock& block : dut_map_.value(dut_name))
    networks.append(block.effectiveNetwork());
  return networks;
}

DeltaL1LDutMap DeltaL1LDockWidget::getDutMap() const {
  DeltaL1LDutMap map;
  // A DUT without measurements keeps its key here, with an empty list as its value.
  for (auto it = dut_map_.cbegin(); it != dut_map_.cend(); ++it)
    map.insert(it.key(), getDutNetworks(it.key()));
  return map;
}

double DeltaL1LDockWidget::traceLength() const {
  return ui_->trace_length_spinbox->value();
}

int DeltaL1LDockWidget::traceLengthUnit() const {
  return ui_->trace_length_unit_combo->currentData().toInt();
}

// Derives the differential network of one block from its raw network and leaves the raw one
// unchanged. Switching the mode off therefore just drops the derived network, and a new port order
// starts again from the measured data.
void DeltaL1LDockWidget::applyDiffMode(DeltaL1LDutBlock& block, const QString& dut) const {
  if (!ui_->diff_mode_checkbox->isChecked()) {
    block.diff_network.reset();
    return;
  }
  const int order = ui_->diff_mode_port_order_combo->currentData().toInt();
  // Pairing needs an even number of ports, so an odd network gets no differential version here.
  if (!block.raw_network || block.raw_network->getNumPorts() % 2 != 0)
    return;
  // The order is set on the clone, and before the conversion, which uses it to pair the ports.
  block.diff_network = block.raw_network->clone();
  block.diff_network->setPortOrder(order);
  try {
    block.diff_network->convertMatrixToDifferentialWithDefaultMapping(true);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error,
                      dutMessage(dut, QString::fromStdString(getExceptionMessages(e))));
  }
  // The SDD21 plot of a missed pairing is a flat floor: say why where it shows.
  const QString problem = Core::portOrderProblem(*block.raw_network, order);
  if (!problem.isEmpty())
    emitMessageOutput(MessageLevel::Warning, dutMessage(dut, problem));
}

// Computes the pairing problems afresh from the raw networks, with the order now chosen, instead
// of collecting the messages applyDiffMode has sent. The list is empty while differential mode is
// off.
QStringList DeltaL1LDockWidget::portOrderProblems() const {
  QStringList problems;
  if (!ui_->diff_mode_checkbox->isChecked())
    return problems;
  const int order = ui_->diff_mode_port_order_combo->currentData().toInt();
  for (auto it = dut_map_.cbegin(); it != dut_map_.cend(); ++it)
    for (const DeltaL1LDutBlock& block : it.value())
      if (block.raw_network) {
        const QString problem = Core::portOrderProblem(*block.raw_network, order);
        if (!problem.isEmpty())
          problems << dutMessage(it.key(), problem);
      }
  return problems;
}

void DeltaL1LDockWidget::applyDiffModeToAll() {
  for (auto it = dut_map_.begin(); it != dut_map_.end(); ++it)
    for (DeltaL1LDutBlock& block : it.value()) applyDiffMode(block, it.key());
  // The list items hold copies of the blocks, so they must be rebuilt to carry the new
  // differential networks. This also drops the selection in the measurement list.
  updateMeasurementsTree();
}

void DeltaL1LDockWidget::onDiffModeCheckboxToggled() {
  ui_->diff_mode_port_order_combo->setEnabled(ui_->diff_mode_checkbox->isChecked());
  applyDiffModeToAll();
  emit inputChanged();
}

void DeltaL1LDockWidget::onDiffModePortOrderComboChanged() {
  applyDiffModeToAll();
  emit inputChanged();
}

void DeltaL1LDockWidget::onPlatformChanged() {
  // A platform change discards every DUT together with its measurements, even when the new
  // platform has layers of the same names.
  dut_map_.clear();
  const QVariant data = ui_->platform_combo->currentData();
  const DeltaL1LPlatform platform =
      data.canConvert<DeltaL1LPlatform>() ? data.value<DeltaL1LPlatform>() : DeltaL1LPlatform();
  static const char* const kLayerNames[] = {"L 10", "L 12", "L 14"};
  QSet<QString> created;
  for (int i = 0; i < platform.num_layers; ++i) {
    const QString base = dut_map_.isEmpty() ? platform.layer_base_name : dut_map_.lastKey();
    QString name = makeUniqueName(base, created);
    // The first three layers take the fixed names, so three layers give L 10, L 12 and L 14. The
    // generated name counts from the fourth layer on, where its base is the last key in the map.
    if (i < 3)
      name = QString::fromLatin1(kLayerNames[i]);
    created.insert(name);
    dut_map_.insert(name, {});
  }
  // Rebuilding the DUT list clears its selection, so the measurement list that follows comes out
  // empty. The buttons are updated last because they depend on both lists.
  updateDutTree();
  updateMeasurementsTree();
  onMeasurementsTreeSelectionChanged();
  emit inputChanged();
}

void DeltaL1LDockWidget::onDutTreeSelectionChanged() {
  // The measurement list is refilled before the buttons are updated, since the remove-all button
  // is enabled by its row count.
  updateMeasurementsTree();
  onMeasurementsTreeSelectionChanged();
  emit dutSelectionChanged(getSelectedDutName());
}

void DeltaL1LDockWidget::onDutTableEditorCommit() {
  const QModelIndex index = ui_->dut_treeview->selectionModel()->currentIndex();
  if (!PELZO_SOFT_ASSERT(index.isValid()))
    return;
  QStandardItem* item = dut_model_.itemFromIndex(index.sibling(index.row(), 0));
  if (!PELZO_SOFT_ASSERT(item))
    return;
  // At this point the user role still holds the old key while the text is already the new name;
  // the rename depends on that difference.
  const QString old_name = item->data(Qt::UserRole).toString();
  const QString new_name = item->text();
  // A name already in the map, the unchanged one included, ends the rename here, because inserting
  // under it would replace the measurements stored there.
  if (dut_map_.contains(new_name))
    return;
  // take() removes the old entry and returns its blocks before insert runs, so the measurements
  // move to the new key.
  dut_map_.insert(new_name, dut_map_.take(old_name));
  updateDutTree();
  // The map is sorted by name, so a rename can move the row: "L 10" renamed to "L 2" goes behind
  // "L 12" and "L 14", as text is compared character by character. The row is therefore found
  // again by name.
  const QList<QStandardItem*> found = dut_model_.findItems(new_name, Qt::MatchExactly);
  if (!found.isEmpty()) {
    ui_->dut_treeview->scrollTo(found.first()->index());
    ui_->dut_treeview->setCurrentIndex(found.first()->index());
  }
}

void DeltaL1LDockWidget::onMeasurementsTreeSelectionChanged() {
  const bool dut_selected = ui_->dut_treeview->selectionModel()->hasSelection();
  ui_->dut_remove_button->setEnabled(dut_selected);
  ui_->dut_remove_all_button->setEnabled(dut_model_.rowCount() > 0);
  // Adding needs a selected DUT, because addMeasurements stores the networks under its name and
  // does nothing without one.
  ui_->measurement_add_button->setEnabled(!getSelectedDutName().isEmpty());
  ui_->measurement_remove_button->setEnabled(
      ui_->measurements_treeview->selectionModel()->hasSelection());
  ui_->measurement_remove_all_button->setEnabled(measurement_model_.rowCount() > 0);
}

void DeltaL1LDockWidget::onDutAddButtonClicked() {
  const QString base =
      dut_model_.rowCount() > 0
          ? dut_model_.item(dut_model_.rowCount() - 1)->data(Qt::UserRole).toString()
          : QStringLiteral("L 1");
  const QStringList names = getDutNames();
  // insert() replaces the value of an existing key, so the current names are passed along to keep
  // the new DUT from taking over another one's entry.
  dut_map_.insert(makeUniqueName(base, QSet<QString>(names.begin(), names.end())), {});
  updateDutTree();
  const QModelIndex last = dut_model_.index(dut_model_.rowCount() - 1, 0);
  ui_->dut_treeview->scrollTo(last);
  ui_->dut_treeview->setCurrentIndex(last);
  emit inputChanged();
}

void DeltaL1LDockWidget::onDutRemoveButtonClicked() {
  for (int row : selectedRowsDescending(ui_->dut_treeview->selectionModel())) {
    // The key is read from the row before the row and its item are deleted. The map entry goes
    // first, so a selection change raised by removeRow finds no measurements for that DUT.
    dut_map_.remove(dut_model_.item(row)->data(Qt::UserRole).toString());
    dut_model_.removeRow(row);
  }
  onDutTreeSelectionChanged();
  emit inputChanged();
}

void DeltaL1LDockWidget::onDutRemoveAllButtonClicked() {
  dut_map_.clear();
  dut_model_.removeRows(0, dut_model_.rowCount());
  onDutTreeSelectionChanged();
  emit inputChanged();
}

PortNetworkChecker DeltaL1LDockWidget::createMeasurementChecker() const {
  // The names come from the measurement list on show, so a file name is checked within the
  // selected DUT and may occur again under another one.
  QSet<QString> names;
  for (int row = 0; row < measurement_model_.rowCount(); ++row)
    names.insert(measurement_model_.item(row)->text());
  return PortNetworkChecker({}, names, {2, 4}, PortNetworkChecker::NamePortCounts);
}

void DeltaL1LDockWidget::onMeasurementAddButtonClicked() {
  addMeasurements(
      showOpenTouchstoneFilesDialog(this, prefix_ + QStringLiteral("/import_export/dialog_path"),
                                    createMeasurementChecker(), true));
}

void DeltaL1LDockWidget::addMeasurements(const QList<PortNetworkPtr>& networks) {
  const QString dut = getSelectedDutName();
  // This check also protects operator[] below, which would create an entry for a missing name.
  if (networks.isEmpty() || !dut_map_.contains(dut))
    return;
  QVector<DeltaL1LDutBlock>& blocks = dut_map_[dut];
  for (const PortNetworkPtr& network : networks) {
    // The conversion comes before applyDiffMode, so the differential network is derived from the S
    // form too.
    const PortNetworkPtr pn = scatteringMeasurement(network, dut);
    if (!pn)
      continue;
    DeltaL1LDutBlock block;
    block.raw_network = pn;
    applyDiffMode(block, dut);
    blocks.append(block);
  }
  updateMeasurementsTree();
  // If no measurement is left to show, the row is -1 and the index invalid, which leaves the list
  // without a current row.
  const QModelIndex last = measurement_model_.index(measurement_model_.rowCount() - 1, 0);
  ui_->measurements_treeview->scrollTo(last);
  ui_->measurements_treeview->setCurrentIndex(last);
  onMeasurementsTreeSelectionChanged();
  emit inputChanged();
}

void DeltaL1LDockWidget::onMeasurementRemoveButtonClicked() {
  const QString dut = getSelectedDutName();
  if (!dut_map_.contains(dut))
    return;
  QVector<DeltaL1LDutBlock>& blocks = dut_map_[dut];
  // Rows and blocks share their numbering, because updateMeasurementsTree appends one row per
  // block in order. Both are removed together from the bottom up: with rows 0 and 2 selected, 2
  // goes first and 0 still means the same block.
  for (int row : selectedRowsDescending(ui_->measurements_treeview->selectionModel())) {
    if (row < blocks.size())
      blocks.removeAt(row);
    measurement_model_.removeRow(row);
  }
  onMeasurementsTreeSelectionChanged();
  emit inputChanged();
}

void DeltaL1LDockWidget::onMeasurementRemoveAllButtonClicked() {
  measurement_model_.removeRows(0, measurement_model_.rowCount());
  const QString dut = getSelectedDutName();
  // The DUT itself stays, with an empty list. Without the check, operator[] would add a DUT with
  // an empty name when none is selected.
  if (dut_map_.contains(dut))
    dut_map_[dut].clear();
  onMeasurementsTreeSelectionChanged();
  emit inputChanged();
}

void DeltaL1LDockWidget::updateDutTree() {
  dut_model_.removeRows(0, dut_model_.rowCount());
  for (const QString& name : getDutNames()) {
    auto* item = new QStandardItem(name);
    // The name is stored twice: the text can be edited, and this copy remembers the map key until
    // the rename is done.
    item->setData(name, Qt::UserRole);
    dut_model_.appendRow(item);
  }
}

void DeltaL1LDockWidget::updateMeasurementsTree() {
  // The rows are cleared before the name is checked, so the list ends up empty when no DUT is
  // selected.
  measurement_model_.removeRows(0, measurement_model_.rowCount());
  const QString dut = getSelectedDutName();
  if (dut.isEmpty())
    return;
  for (const DeltaL1LDutBlock& block : dut_map_.value(dut)) {
    auto* item = new QStandardItem(displayName(block.effectiveNetwork()));
    item->setData(QVariant::fromValue(block), Qt::UserRole);
    measurement_model_.appendRow(item);
  }
}

QString DeltaL1LDockWidget::prefixOr(const QString& prefix) const {
  return prefix.isEmpty() ? prefix_ : prefix;
}

void DeltaL1LDockWidget::saveState(const QString& prefix) const {
  const QString p = prefixOr(prefix);
  AppSettings::setValue(p + kDiffModeKey, ui_->diff_mode_checkbox->isChecked());
  const int order = ui_->diff_mode_port_order_combo->currentData().toInt();
  // The order is stored as a word, so the settings don't depend on the numbers used in the combo.
  AppSettings::setValue(p + kPortOrderKey, order == 0   ? QStringLiteral("oddEven")
                                           : order == 1 ? QStringLiteral("sequential")
                                                        : QString());
  AppSettings::setValue(p + kTraceLengthKey, ui_->trace_length_spinbox->value());
  AppSettings::setValue(p + kUnitKey, EnumBase<Length>::getStorableName(traceLengthUnit()));
}

// Setting the checkbox and the combos sends their change signals when a value really changes, so
// restoring can rederive the differential networks and emit inputChanged more than once. Missing
// keys give differential mode on, odd/even order and a length of 2.0.
void DeltaL1LDockWidget::restoreState(const QString& prefix) {
  const QString p = prefixOr(prefix);
  const auto value = [&](const char* key, const QVariant& fallback) {
    return AppSettings::valueExists(p + key) ? AppSettings::getValue(p + key) : fallback;
  };
  ui_->diff_mode_checkbox->setChecked(value(kDiffModeKey, true).toBool());
  const int order = Core::PortNetwork::parsePortOrderName(
      value(kPortOrderKey, QStringLiteral("oddEven")).toString(), 1);
  const int order_index = ui_->diff_mode_port_order_combo->findData(order);
  // findData returns -1 for a value the combo doesn't hold. The current choice is then kept, since
  // setting index -1 would leave the combo with no selection.
  if (order_index >= 0)
    ui_->diff_mode_port_order_combo->setCurrentIndex(order_index);
  // setValue limits the number to the spin box's range and does not send editingFinished, so this
  // step alone announces no change.
  ui_->trace_length_spinbox->setValue(value(kTraceLengthKey, 2.0).toDouble());
  const int unit = EnumBase<Length>::fromStorableName(value(kUnitKey, QString()).toString(), 5);
  const int unit_index = ui_->trace_length_unit_combo->findData(unit);
  if (unit_index >= 0)
    ui_->trace_length_unit_combo->setCurrentIndex(unit_index);
}
