// The inputs of the wizard's three loading pages: the total structure, the thru list and the
// fixture list, with their port-order detection, table edits, exports, port swap and the merge
// of a paired short with a paired open.
#include "core/sfd/sfd_algo.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/unique_names.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include <exception>
#include <vector>

namespace {

// Starting name that makeUniqueName varies for thru entries, both when they are loaded and after a
// merge.
QString fixtureBaseName() {
  return QCoreApplication::translate("SmartFixtureDeembeddingTool", "fixture 1");
}

QSet<QString> fixtureNames(const QVector<Core::SmartFixture>& fixtures) {
  QSet<QString> names;
  for (const Core::SmartFixture& fixture : fixtures) names.insert(fixture.name_);
  return names;
}

}  // namespace

// Guesses the port order from the magnitudes at the first point. With 4 ports it compares flat
// elements 1 and 2, that is S(1,2) and S(1,3): 0.9 against 0.01 means odd/even. With 2 ports both
// indices are 1, so the strict comparison yields sequential, as it does for any tie.
int SmartFixtureDeembeddingTool::detectPortOrder(const Core::PortNetwork& network) {
  const PelzoParameterMatrix& matrix = network.getMatrix();
  const int n = matrix.getNumPorts();
  // Without a second port or any frequency or time point there is nothing to compare, so the reads
  // below must not be reached.
  if (n < 2 || (matrix.getNumFreqs() < 1 && matrix.getTimePoints().empty()))
    return Core::PortNetwork::PortOrderSequential;
  // |S(1,2)| against |S(1, n/2 + 1)| at the first point: a through path from port 1 to port 2
  // means odd/even pairs.
  const double next = matrix.getMagn(1);
  const double across = matrix.getMagn(static_cast<pelzo_uint64>(n / 2));
  return next > across ? Core::PortNetwork::PortOrderOddEven
                       : Core::PortNetwork::PortOrderSequential;
}

QString SmartFixtureDeembeddingTool::dialogPathKey() const {
  return typeId() + QStringLiteral("/import_export/dialog_path");
}

QString SmartFixtureDeembeddingTool::exportPrefix() const {
  return typeId() + QStringLiteral("/import_export");
}

// ---- Total structure ---------------------------------------------------------------------

void SmartFixtureDeembeddingTool::onBrowseTotalBlockClicked() {
  const QList<PortNetworkPtr> loaded = showOpenTouchstoneFilesDialog(
      getToolWidget(), dialogPathKey(), makeTotalBlockChecker(), false);
  if (!loaded.isEmpty())
    setBlockAsTotalBlock(loaded.first());
}

// Makes the block the wizard's total structure and refreshes the page. The detected port order
// replaces whatever order the block carried. The returned text is empty on every path.
QString SmartFixtureDeembeddingTool::setBlockAsTotalBlock(PortNetworkPtr block) {
  if (!PELZO_SOFT_ASSERT(block))
    return QString();
  // The name is shown in the line edit, so a nameless block takes its file name first.
  if (block->getName().isEmpty())
    block->setName(QFileInfo(block->getMatrixFile()).fileName());
  block->setPortOrder(detectPortOrder(*block));
  QComboBox* combo = ui_->total_block_port_definition_combo;
  combo->setCurrentIndex(combo->findData(block->getPortOrder()));
  ui_->total_block_lineedit->setText(block->getName());
  ui_->total_block_lineedit->setToolTip(QDir::toNativeSeparators(block->getMatrixFile()));
  // Storing the block also drops the time-parameter form of the previous one. This has to precede
  // the refresh and the plots, which follow the stored block.
  total_block_info_.setBlock(block);
  updateWidgetStates();
  plotSTParameters();
  return QString();
}

void SmartFixtureDeembeddingTool::onExportInputPnClicked() {
  if (!PELZO_SOFT_ASSERT(total_block_info_.block))
    return;
  showSaveTouchstoneDialog(total_block_info_.block, QString(), getToolWidget(), exportPrefix());
}

// ---- Loading fixtures --------------------------------------------------------------------

QVector<Core::SmartFixture> SmartFixtureDeembeddingTool::loadFixtureFromFile() {
  // Every loaded network starts as a 2x thru with the TDR method on; the two add handlers then set
  // name and port order.
  QVector<Core::SmartFixture> fixtures;
  for (const PortNetworkPtr& network : showOpenTouchstoneFilesDialog(
           getToolWidget(), dialogPathKey(), makeFixtureChecker(), true)) {
    Core::SmartFixture fixture;
    fixture.fixture_type_ = Core::SmartFixture2xThru;
    fixture.tdr_method_ = true;
    fixture.setBlock(network);
    fixtures.append(fixture);
  }
  return fixtures;
}

void SmartFixtureDeembeddingTool::onFixtureThruAddButtonClicked() {
  QVector<Core::SmartFixture> loaded = loadFixtureFromFile();
  if (loaded.isEmpty())
    return;
  // The set grows with each entry, so files loaded in one go get names that differ from each other
  // as well as from those already listed.
  QSet<QString> names = fixtureNames(fixtures_2x_);
  for (Core::SmartFixture& fixture : loaded) {
    fixture.name_ = makeUniqueName(fixtureBaseName(), names);
    names.insert(fixture.name_);
    fixture.fixture_type_ = Core::SmartFixture2xThru;
    fixture.block_->setPortOrder(detectPortOrder(*fixture.block_));
    fixtures_2x_.append(fixture);
  }
  // List and table are matched by row number, so the table is refilled after the list has changed
  // and before a row is selected.
  fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
  ui_->thru_table->setCurrentIndex(fixture_2x_model_.index(fixture_2x_model_.rowCount() - 1, 0));
}

void SmartFixtureDeembeddingTool::onFixtureAddButtonClicked() {
  QVector<Core::SmartFixture> loaded = loadFixtureFromFile();
  if (loaded.isEmpty())
    return;
  for (Core::SmartFixture& fixture : loaded) {
    // Unlike thru entries, these keep the name of their block, and nothing here makes it unique.
    fixture.name_ = fixture.block_->getName();
    fixture.block_->setPortOrder(detectPortOrder(*fixture.block_));
    fixture.extracted_ = false;
    fixture.fixture_type_ = Core::SmartFixture2xThru;
    fixtures_1x_.append(fixture);
  }
  fillFixtureTable(&fixture_1x_model_, fixtures_1x_, false);
  ui_->table1xView->setCurrentIndex(fixture_1x_model_.index(fixture_1x_model_.rowCount() - 1, 0));
  updateWidgetStates();
  plotSTParameters();
}

// ---- Removing and exporting --------------------------------------------------------------

void SmartFixtureDeembeddingTool::onFixtureThruRemoveButtonClicked() {
  const QModelIndex current = ui_->thru_table->currentIndex();
  if (current.isValid() && current.row() < fixtures_2x_.size()) {
    int row = current.row();
    fixtures_2x_.remove(row);
    fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
    // The selection stays at the same row, or moves up when the last one went: removing row 2 of 3
    // selects row 1. Removing the sole entry gives -1, and nothing is selected.
    if (row >= fixture_2x_model_.rowCount())
      --row;
    if (row >= 0)
      ui_->thru_table->setCurrentIndex(fixture_2x_model_.index(row, 0));
  }
  updateWidgetStates();
}

void SmartFixtureDeembeddingTool::onFixtureRemoveButtonClicked() {
  const QModelIndex current = ui_->table1xView->currentIndex();
  if (!current.isValid() || current.row() >= fixtures_1x_.size())
    return;
  int row = current.row();
  fixtures_1x_.remove(row);
  fillFixtureTable(&fixture_1x_model_, fixtures_1x_, false);
  if (row >= fixture_1x_model_.rowCount())
    --row;
  if (row >= 0)
    ui_->table1xView->setCurrentIndex(fixture_1x_model_.index(row, 0));
}

void SmartFixtureDeembeddingTool::onFixtureThruExportButtonClicked() {
  const int row = ui_->thru_table->currentIndex().row();
  if (row < 0 || row >= fixtures_2x_.size() || !fixtures_2x_[row].block_)
    return;
  // The copy carries the table's name into the dialog, so the block in the list keeps its own
  // name.
  const PortNetworkPtr copy = fixtures_2x_[row].block_->clone();
  copy->setName(fixtures_2x_[row].name_);
  showSaveTouchstoneDialog(copy, QString(), getToolWidget(), exportPrefix());
}

void SmartFixtureDeembeddingTool::onFixtureExportButtonClicked() {
  const int row = ui_->table1xView->currentIndex().row();
  if (row < 0 || row >= fixtures_1x_.size())
    return;
  // Stays valid to the end because nothing below adds or removes list entries.
  Core::SmartFixture& fixture = fixtures_1x_[row];
  QString name = fixture.name_;
  // Extracted fixtures carry a "*" until they are saved.
  if (name.startsWith(QLatin1Char('*')))
    name.remove(0, 1);
  if (!PELZO_SOFT_ASSERT(fixture.block_))
    return;
  // The dialog works on the block itself, so the block is renamed before it opens. The entry's
  // name follows after a successful save, which leaves the "*" in the table when the user cancels.
  fixture.block_->setName(name);
  if (!showSaveTouchstoneDialog(fixture.block_, QString(), getToolWidget(), exportPrefix()))
    return;
  fixture.name_ = name;
  fillFixtureTable(&fixture_1x_model_, fixtures_1x_, false);
  if (row < fixture_1x_model_.rowCount())
    ui_->table1xView->setCurrentIndex(fixture_1x_model_.index(row, 0));
}

// ---- Port swap ---------------------------------------------------------------------------

void SmartFixtureDeembeddingTool::onFixtureThruSwapPortsClicked() {
  const int row = ui_->thru_table->currentIndex().row();
  if (row < 0 || row >= fixtures_2x_.size() || !fixtures_2x_[row].block_)
    return;
  Core::SmartFixture& fixture = fixtures_2x_[row];
  // Shares the network with the fixture, so setMatrix below changes the listed block and not a
  // copy.
  const PortNetworkPtr block = fixture.block_;
  // Exchanges the two ends of each through path: ports 1-2 and 3-4 in odd/even order, 1-3 and 2-4
  // in sequential order. Each list is its own inverse, so it reads the same as old-to-new or
  // new-to-old. Other port counts leave it empty and the matrix unchanged.
  std::vector<pelzo_int32> order;
  if (block->getNumPorts() == 2)
    order = {2, 1};
  else if (block->getNumPorts() == 4)
    order = block->getPortOrder() == Core::PortNetwork::PortOrderOddEven
                ? std::vector<pelzo_int32>{2, 1, 4, 3}
                : std::vector<pelzo_int32>{3, 4, 1, 2};
  // Reordering works on a copy, so an exception leaves the block as it was.
  PelzoParameterMatrix matrix = block->getMatrix();
  try {
    if (!order.empty())
      matrix.reorderPorts(order);
  } catch (const std::exception& error) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(error)));
    return;
  }
  block->setMatrix(std::move(matrix), false);
  fixture.setBlock(block);
  updateWidgetStates();
  plotSTParameters();
}

// ---- Table edits -------------------------------------------------------------------------

void SmartFixtureDeembeddingTool::copyThruRows(int first, int last) {
  // Until the tables are ready, their cells must not overwrite the fixture list.
  if (!tables_ready_)
    return;
  // The range is clipped to both the list and the model, which may differ in length; a first row
  // of -1 starts at 0.
  for (int row = std::max(first, 0);
       row <= last && row < fixtures_2x_.size() && row < fixture_2x_model_.rowCount(); ++row) {
    Core::SmartFixture& fixture = fixtures_2x_[row];
    const QModelIndex name = fixture_2x_model_.index(row, 0);
    if (fixture.block_)
      fixture.block_->setPortOrder(fixture_2x_model_.index(row, 2).data(Qt::UserRole).toInt() != 0
                                       ? Core::PortNetwork::PortOrderSequential
                                       : Core::PortNetwork::PortOrderOddEven);
    fixture.name_ = name.data(Qt::DisplayRole).toString();
    fixture.fixture_type_ = fixture_2x_model_.index(row, 1).data(Qt::UserRole).toInt();
    // The TDR flag has no column of its own; it sits in the name cell under a separate role.
    fixture.tdr_method_ = name.data(kTdrMethodRole).toInt() != 0;
  }
  plotSTParameters();
}

void SmartFixtureDeembeddingTool::onThruTableRowsChanged(const QModelIndex& top_left,
                                                         const QModelIndex& bottom_right) {
  // The copy comes first because the controls are then set from the fixture list, not from the
  // model.
  copyThruRows(top_left.row(), bottom_right.row());
  updateThruTableControls();
}

void SmartFixtureDeembeddingTool::onFixtureThruTableDataChanged() {
  const int current = ui_->thru_table->currentIndex().row();
  // Without a current row nothing is copied, but the controls are still brought up to date.
  if (current >= 0)
    copyThruRows(current, current);
  updateThruTableControls();
}

void SmartFixtureDeembeddingTool::updateThruTableControls() {
  resizeTableToContents(ui_->thru_table, true);
  ui_->thru_merge_paired_fixtures_button->setEnabled(hasMatchingPairedFixtures());
  // One entry of another type disables both error options. An empty list leaves this true and both
  // enabled.
  bool only_2x_thrus = true;
  for (const Core::SmartFixture& fixture : fixtures_2x_)
    only_2x_thrus = only_2x_thrus && fixture.fixture_type_ == Core::SmartFixture2xThru;
  ui_->show_sensitivity_checkbox->setEnabled(only_2x_thrus);
  ui_->plot_error_bound_checkbox->setEnabled(only_2x_thrus);
}

void SmartFixtureDeembeddingTool::onFixtureThruTableSelectionChanged() {
  const QModelIndex current = ui_->thru_table->currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  {
    // Setting the box would otherwise emit its toggle signal, and the value just read from the
    // model would be treated as a user's change.
    const QSignalBlocker blocker(ui_->fixture_2x_tdr_method_checkbox);
    if (row >= 0) {
      ui_->fixture_2x_tdr_method_checkbox->setChecked(
          fixture_2x_model_.index(row, 0).data(kTdrMethodRole).toInt() != 0);
      // The method can be chosen for a 2x thru alone; with no row selected the box keeps its last
      // state.
      ui_->fixture_2x_tdr_method_checkbox->setEnabled(
          fixture_2x_model_.index(row, 1).data(Qt::UserRole).toInt() == Core::SmartFixture2xThru);
    }
  }
  // Limited to the port counts for which onFixtureThruSwapPortsClicked has an exchange list.
  const bool swappable = row >= 0 && row < fixtures_2x_.size() && fixtures_2x_[row].block_ &&
                         (fixtures_2x_[row].block_->getNumPorts() == 2 ||
                          fixtures_2x_[row].block_->getNumPorts() == 4);
  ui_->fixture_2x_swap_ports_button->setEnabled(swappable);
}

void SmartFixtureDeembeddingTool::onFixtureThruFixtureTypeComboChanged() {
  const int row = ui_->thru_table->currentIndex().row();
  if (row >= 0) {
    const int type = fixture_2x_model_.index(row, 1).data(Qt::UserRole).toInt();
    // Relies on the numeric order of the type constants: every value from the first to the last
    // named here has the TDR method forced on. A constant inserted between them would be included.
    if (type >= Core::SmartFixture1xShort && type <= Core::SmartFixturePaired1xOpen)
      fixture_2x_model_.setData(fixture_2x_model_.index(row, 0), true, kTdrMethodRole);
  }
  // Runs after the flag is written, so the check box shows the forced value and is locked for
  // these types.
  onFixtureThruTableSelectionChanged();
}

void SmartFixtureDeembeddingTool::onFixtureThruTdrMethodToggled() {
  const int row = ui_->thru_table->currentIndex().row();
  // Writes to the model rather than the fixture; copyThruRows carries the flag over to the list.
  if (row >= 0)
    fixture_2x_model_.setData(fixture_2x_model_.index(row, 0),
                              ui_->fixture_2x_tdr_method_checkbox->isChecked(), kTdrMethodRole);
}

void SmartFixtureDeembeddingTool::onFixture1xTableDataChanged() {
  if (!tables_ready_)
    return;
  const int row = ui_->table1xView->currentIndex().row();
  if (row < 0 || row >= fixtures_1x_.size() || row >= fixture_1x_model_.rowCount())
    return;
  Core::SmartFixture& fixture = fixtures_1x_[row];
  // The order is in column 1 here, not column 2 as in the thru table. An unset cell counts as
  // sequential, hence the validity test before the comparison with 0.
  const QVariant order = fixture_1x_model_.index(row, 1).data(Qt::UserRole);
  if (fixture.block_)
    fixture.block_->setPortOrder(order.isValid() && order.toInt() == 0
                                     ? Core::PortNetwork::PortOrderOddEven
                                     : Core::PortNetwork::PortOrderSequential);
  fixture.name_ = fixture_1x_model_.index(row, 0).data(Qt::DisplayRole).toString();
  plotSTParameters();
}

// ---- Merging a paired short with a paired open -------------------------------------------

void SmartFixtureDeembeddingTool::onThruMergedPairedFixturesClicked() {
  // sender() is null when the method is called directly rather than through a signal; such a
  // caller has to do the refresh at the end itself.
  const bool from_signal = sender() != nullptr;
  int paired_open_index = -1;
  int paired_short_index = -1;
  // If a type occurs more than once, the last entry of that type is used.
  for (int i = 0; i < fixtures_2x_.size(); ++i) {
    if (fixtures_2x_[i].fixture_type_ == Core::SmartFixturePaired1xOpen)
      paired_open_index = i;
    else if (fixtures_2x_[i].fixture_type_ == Core::SmartFixturePaired1xShort)
      paired_short_index = i;
  }
  if (!PELZO_SOFT_ASSERT(paired_open_index >= 0 && paired_short_index >= 0))
    return;
  try {
    // Built before the list is touched, so a failed merge reports its error and leaves both
    // entries in place.
    Core::SmartFixture merged = Core::sfdMakeShortOpenFixture(fixtures_2x_[paired_short_index],
                                                              fixtures_2x_[paired_open_index]);
    // The result takes the short's slot while both indices are still valid; removing the open
    // first could shift that slot.
    fixtures_2x_[paired_short_index] = merged;
    fixtures_2x_.remove(paired_open_index);
  } catch (const std::exception& error) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(error)));
    return;
  }
  // Removing the open moves later rows up by one. With the open at 0 and the short at 2, the
  // merged entry ends at row 1; with the open at 3 and the short at 1, it stays at 1.
  const int merged_row =
      paired_open_index < paired_short_index ? paired_short_index - 1 : paired_short_index;
  Core::SmartFixture& merged = fixtures_2x_[merged_row];
  // The set of taken names includes the merged entry's present one, so the new name differs from
  // that too.
  merged.name_ = makeUniqueName(fixtureBaseName(), fixtureNames(fixtures_2x_));
  fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
  ui_->thru_table->setCurrentIndex(fixture_2x_model_.index(merged_row, 0));
  ui_->thru_merge_paired_fixtures_button->setEnabled(false);
  if (from_signal) {
    updateWidgetStates();
    plotSTParameters();
  }
}
