/*
 * Runs the tool page on which the user collects port networks, picks an operation with its
 * settings, and gets converted networks in a second list. Networks enter through the file dialog,
 * a drop or another tool's menu action and become rows of the input model. Convert gathers those
 * rows and the shown page's settings into a new job, whose finish signal fills the result model.
 * The model, selection and field signals lead to updateWidgetStates, which decides what can be
 * clicked, while the two port tables are rebuilt by explicit calls. The page exists only after
 * run(), so many methods return early while ui_ is null.
 */
#include "plugins/tool_network_parameter/network_parameter_tool.h"

#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_network_parameter/network_parameter_jobs.h"
#include "plugins/tool_network_parameter/network_parameter_operations.h"
#include "plugins/tool_network_parameter/network_parameters_port_order_combo_box_delegate.h"
#include "ui_network_parameter_tool.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace {

const char kConversionModeKey[] = "/param_conversion_mode_combo";
const char kImportExportKey[] = "/import_export";

// The window parts all Network Parameters tools share: none so far.
struct NetworkParameterWindowWidgets {};
std::unique_ptr<NetworkParameterWindowWidgets> widgets_;

// Numbers typed into the page's fields, read as their validators read them.
double cLocaleNumber(const QString& text) {
  // Text that does not parse yields 0, so callers that need a real number have to check the field
  // first, as pageSettingsProblem does.
  return QLocale::c().toDouble(text);
}

// Selects by the stored item data, not by position. A value that no item carries leaves the
// selection as it is; a real change emits currentIndexChanged unless signals are blocked.
void selectData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

// Returns null for an empty cell, a cell outside the grid and a cell that holds something other
// than a combo box, such as the arrow label, so callers can probe positions freely.
QComboBox* comboAt(const QGridLayout* grid, int row, int column) {
  if (grid == nullptr || row >= grid->rowCount() || column >= grid->columnCount())
    return nullptr;
  QLayoutItem* item = grid->itemAtPosition(row, column);
  return item != nullptr ? qobject_cast<QComboBox*>(item->widget()) : nullptr;
}

// Yields 0 for a missing or empty combo. Port numbers start at 1, so 0 cannot be mistaken for a
// port.
int comboNumber(const QComboBox* combo) {
  return combo != nullptr ? combo->currentData().toInt() : 0;
}

QLabel* arrowLabel() {
  auto* label = new QLabel();
  label->setPixmap(createGoNextPixmap());
  return label;
}

ComponentPlotDataPtr plotDataOf(const PortNetworkPtr& pn) {
  if (!PELZO_SOFT_ASSERT(pn))
    return ComponentPlotDataPtr();
  auto data = ComponentPlotDataPtr::create();
  // The plot gets a clone, so it does not hold the same network object as the list, which may
  // rename or drop its own.
  data->setSourcePortNetwork(pn->clone());
  return data;
}

}  // namespace

NetworkParameterTool::NetworkParameterTool() = default;

NetworkParameterTool::~NetworkParameterTool() {
  // The job goes first, while the page and the models that its finish handler writes to are still
  // there.
  job_.reset();
  input_plot_menu_.reset();
  result_plot_menu_.reset();
}

void NetworkParameterTool::setupWindow(IdeWindowInterface* /*window*/) {
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_ = std::make_unique<NetworkParameterWindowWidgets>();
}

QString NetworkParameterTool::getId() const {
  return QString::fromLatin1(kId);
}

QString NetworkParameterTool::getTitle(bool full, bool escape_ampersands) const {
  // Both forms have the same source text; the second argument is a translation hint that lets a
  // language use different words for the full and the short title.
  QString title =
      full ? tr("Network Parameters", "full name") : tr("Network Parameters", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon NetworkParameterTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_network_parameter_icons:"),
                         QStringLiteral("view-grid"));
}

void NetworkParameterTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

void NetworkParameterTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

bool NetworkParameterTool::ownsWidget(QPointer<QWidget> widget) const {
  // Compares with the page itself, so a child widget of the page does not count as owned here.
  return widget && widget.data() == getToolWidget().data();
}

QList<ToolBase::PublicMenuAction> NetworkParameterTool::getPublicMenuActions() const {
  return {{0, tr("Open in Network Parameters Tool")}};
}

// Chooses the root of the settings keys: the caller's prefix, otherwise the type id, otherwise the
// tool's own id. The key constants begin with a slash and are appended directly, so a prefix must
// not end with one.
QString NetworkParameterTool::settingsKey(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

// Returns -1 before the page exists, a value that matches no operation code.
int NetworkParameterTool::currentOperation() const {
  return ui_ ? ui_->param_conversion_mode_combo->currentData().toInt() : -1;
}

// Builds the page in an order that matters: combos and fields get their items and defaults before
// their signals are connected, and the models are attached before the selection models are used.
// The first layout is then done by an explicit call at the end instead of by a chain of signals.
QPointer<QWidget> NetworkParameterTool::run() {
  auto* page = new QWidget();
  ui_ = std::make_unique<Ui::NetworkParameterWidget>();
  ui_->setupUi(page);
  applyDpiScaling(page);

  const struct {
    QPushButton* button;
    const char* icon;
  } icons[] = {
      {ui_->add_input_file_button, "archive-insert"},
      {ui_->remove_input_pns_button, "archive-remove"},
      {ui_->export_input_pn_button, "document-export"},
      {ui_->plot_input_pn_button, "office-chart-line"},
      {ui_->remove_all_input_pns_button, "edit-clear"},
      {ui_->move_input_pns_up_button, "arrow-up"},
      {ui_->move_input_pns_down_button, "arrow-down"},
      {ui_->convert_all_button, "arrow-right"},
      {ui_->export_result_pn_button, "document-export"},
      {ui_->plot_result_pn_button, "office-chart-line"},
      {ui_->remove_all_result_pns_button, "edit-clear"},
  };
  for (const auto& entry : icons) {
    setButtonIcon(entry.button, QString::fromLatin1(entry.icon));
    // The convert button is left out of the minimum icon size that the other buttons get.
    if (entry.button != ui_->convert_all_button)
      ensureMinimumButtonIconSize(entry.button);
  }
  appendShortcutToToolTip(ui_->add_input_file_button);
  appendShortcutToToolTip(ui_->remove_input_pns_button);

  page->setAcceptDrops(true);
  // Drag and drop events go to the page widget, so the tool has to watch it; eventFilter handles
  // them.
  page->installEventFilter(this);

  // Items are added in code order, so an item's index equals its operation code. The saved setting
  // is an index and relies on this.
  for (int operation = 0; operation < NetworkParameterOperationCount; ++operation)
    ui_->param_conversion_mode_combo->addItem(networkParameterOperationText(operation), operation);

  // The lower bound is the smallest step above 1.0, about 2.2e-16, which shuts out zero and
  // negative frequencies while allowing very small ones.
  const double epsilon = std::numeric_limits<double>::epsilon();
  const double largest = std::numeric_limits<double>::max();
  for (QLineEdit* edit : {ui_->interpolate_start_freq_lineedit, ui_->interpolate_stop_freq_lineedit,
                          ui_->combine_freq_start_lineedit, ui_->combine_freq_stop_lineedit,
                          ui_->combine_freq_step_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(epsilon, largest, this));

  // The unit code is stored as item data. It is what the job receives as unit_index, and its place
  // in the combo does not matter.
  for (int unit = FrequencyHz; unit <= FrequencyGHz; ++unit) {
    ui_->interpolate_freq_unit_combo->addItem(EnumBase<Frequency>::getDisplayableName(unit), unit);
    ui_->combine_freq_unit_combo->addItem(EnumBase<Frequency>::getDisplayableName(unit), unit);
  }
  selectData(ui_->interpolate_freq_unit_combo, FrequencyMHz);
  ui_->interpolate_start_freq_lineedit->setText(QStringLiteral("100"));
  ui_->interpolate_stop_freq_lineedit->setText(QStringLiteral("10000"));
  ui_->interpolate_num_points_spinbox->setValue(1000);
  for (int scale = 0; scale <= 1; ++scale) {
    ui_->interpolate_scale_combo->addItem(EnumBase<Scale>::getDisplayableName(scale), scale);
    ui_->combine_freq_sweep_combo->addItem(EnumBase<Scale>::getDisplayableName(scale), scale);
  }
  selectData(ui_->interpolate_scale_combo, 0);
  connect(ui_->interpolate_start_freq_lineedit, &QLineEdit::textChanged, this,
          &NetworkParameterTool::updateWidgetStates);
  connect(ui_->interpolate_stop_freq_lineedit, &QLineEdit::textChanged, this,
          &NetworkParameterTool::updateWidgetStates);

  ui_->port_order_combo->addItem(networkParameterPortOrderText(Core::PortNetwork::PortOrderOddEven),
                                 int(Core::PortNetwork::PortOrderOddEven));
  ui_->port_order_combo->addItem(
      networkParameterPortOrderText(Core::PortNetwork::PortOrderSequential),
      int(Core::PortNetwork::PortOrderSequential));

  selectData(ui_->combine_freq_sweep_combo, 0);
  selectData(ui_->combine_freq_unit_combo, FrequencyMHz);
  ui_->combine_freq_start_lineedit->setText(QStringLiteral("100"));
  ui_->combine_freq_stop_lineedit->setText(QStringLiteral("10000"));
  ui_->combine_freq_step_lineedit->setText(QStringLiteral("100"));
  ui_->combine_freq_per_decade_spinbox->setValue(100);
  connect(ui_->combine_use_custom_groupbox, &QGroupBox::toggled, this,
          &NetworkParameterTool::updateWidgetStates);
  for (QComboBox* combo : {ui_->combine_freq_sweep_combo, ui_->combine_freq_unit_combo})
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkParameterTool::updateWidgetStates);
  for (QLineEdit* edit : {ui_->combine_freq_start_lineedit, ui_->combine_freq_stop_lineedit,
                          ui_->combine_freq_step_lineedit})
    connect(edit, &QLineEdit::textChanged, this, &NetworkParameterTool::updateWidgetStates);

  // The columns are set while the models are still empty, so the views already have them when the
  // delegate is assigned and the port order column is hidden.
  input_model_.setColumnCount(NetworkParameterInputPnModel::kColumnCount);
  result_model_.setColumnCount(NetworkParameterResultPnModel::kColumnCount);
  ui_->input_pns_tableview->setModel(&input_model_);
  ui_->result_pns_tableview->setModel(&result_model_);
  ui_->input_pns_tableview->setItemDelegateForColumn(
      NetworkParameterInputPnModel::kPortOrderColumn,
      new NetworkParametersPortOrderComboBoxDelegate(ui_->input_pns_tableview));
  // Moving rows takes them out and inserts them again, so these two signals cover reordering as
  // well as adding and removing.
  for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(&input_model_),
                                    static_cast<QAbstractItemModel*>(&result_model_)}) {
    connect(model, &QAbstractItemModel::rowsInserted, this,
            &NetworkParameterTool::updateWidgetStates);
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            &NetworkParameterTool::updateWidgetStates);
  }
  // A view gets its selection model from setModel, so this connection has to come after the models
  // are set; a later setModel would replace the selection model and lose it.
  connect(ui_->input_pns_tableview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &NetworkParameterTool::updateWidgetStates);
  connect(ui_->result_pns_tableview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &NetworkParameterTool::updateWidgetStates);

  // Connected after the combo was filled, so adding the first item does not trigger a layout of a
  // half-built page.
  connect(ui_->param_conversion_mode_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &NetworkParameterTool::onConversionTypeComboChanged);
  connect(ui_->portdef_output_numports_spinbox, qOverload<int>(&QSpinBox::valueChanged), this,
          &NetworkParameterTool::updatePortDefTable);

  connect(ui_->add_input_file_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onAddInputFileClicked);
  connect(ui_->remove_input_pns_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onRemoveInputPnsClicked);
  connect(ui_->remove_all_input_pns_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onClearInputPnListClicked);
  connect(ui_->export_input_pn_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onExportInputPnClicked);
  connect(ui_->move_input_pns_up_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onMoveInputPnsUpClicked);
  connect(ui_->move_input_pns_down_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onMoveInputPnsDownClicked);
  connect(ui_->convert_all_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onConvertAllClicked);
  connect(ui_->export_result_pn_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onExportResultPnClicked);
  connect(ui_->remove_all_result_pns_button, &QPushButton::clicked, this,
          &NetworkParameterTool::onClearResultPnListClicked);

  if (IdeWindowInterface* window = getWindow()) {
    if (ToolListInterface* list = window->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }
  // The page is registered before the menus and the layout are set up. Until then eventFilter does
  // not recognise it and passes its events to the base class.
  setToolWidget(page);
  reloadToolMenus();
  onConversionTypeComboChanged();
  return page;
}

void NetworkParameterTool::saveUiState(QString prefix) {
  if (!ui_)
    return;
  // Saves the index of the combo entry. It can stand for the operation because the entries are in
  // code order, so inserting an operation in the middle of the enum would change what saved values
  // mean.
  AppSettings::setValue(settingsKey(prefix) + kConversionModeKey,
                        ui_->param_conversion_mode_combo->currentIndex());
}

void NetworkParameterTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString key = settingsKey(prefix) + kConversionModeKey;
  int index = 0;
  if (AppSettings::valueExists(key)) {
    bool ok = false;
    index = AppSettings::getValue(key).toInt(&ok);
    // A stored value that is not an integer falls back to the first operation.
    if (!ok)
      index = 0;
  }
  // A change of index runs onConversionTypeComboChanged through its signal. With an unchanged
  // index no signal comes, and the layout made at the end of run() stays.
  ui_->param_conversion_mode_combo->setCurrentIndex(index);
}

// Handles drags and drops on the page. An accepted event returns true and goes no further; a
// refused one is ignored and returns false, so normal delivery continues.
bool NetworkParameterTool::eventFilter(QObject* watched, QEvent* event) {
  const bool page = watched != nullptr && watched == getToolWidget().data();
  if (page && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    // The cast holds for both event types, since QDragEnterEvent derives from QDropEvent through
    // QDragMoveEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    // On entering, the drop is only tried; the actual drop passes true for perform.
    const bool accepted = acceptDrop(drop, event->type() == QEvent::Drop);
    if (accepted)
      drop->acceptProposedAction();
    else
      drop->ignore();
    return accepted;
  }
  return ToolBase::eventFilter(watched, event);
}

// The checker is built on demand from the list as it stands at that moment. The insertion passes
// false for check because the same call has been given the checker.
bool NetworkParameterTool::acceptDrop(QDropEvent* event, bool perform) {
  return acceptPortNetworkDrop(
      event != nullptr ? event->mimeData() : nullptr, perform, getToolWidget(),
      [this] { return createPortNetworkChecker(); },
      [this](const QList<PortNetworkPtr>& pns) { addPnsToInputPnList(pns, false); });
}

// Collects what the current list and operation mean for a new network: the names and files already
// present, the allowed port counts and whether ports have to match. The result is a snapshot, so
// it must be built afresh after the list or the operation changes.
PortNetworkChecker NetworkParameterTool::createPortNetworkChecker() const {
  if (!ui_)
    return PortNetworkChecker();
  QSet<QString> names;
  QSet<QString> files;
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const PortNetworkPtr pn = input_model_.networkAt(row);
    if (!pn)
      continue;
    names.insert(pn->getName());
    // Networks without a file are left out, so an empty path is not recorded as a file already in
    // the list.
    if (!pn->getMatrixFile().isEmpty())
      files.insert(pn->getMatrixFile());
  }
  QSet<int> ports;
  int options = 0;
  switch (currentOperation()) {
    case NetworkParameterReorderPorts:
      // Reordering uses one order for the whole list, so newcomers are held to the port count of
      // the first row. With an empty list no count is given, and just the option for equal counts
      // remains.
      if (const PortNetworkPtr first = input_model_.networkAt(0))
        ports.insert(first->getNumPorts());
      options = PortNetworkChecker::SamePortCount;
      break;
    case NetworkParameterExtract:
      // Extraction splits a four-port network into two two-port ones, hence the fixed count.
      ports.insert(4);
      break;
    case NetworkParameterCascade:
      options = PortNetworkChecker::SamePortCount;
      break;
    default:
      break;
  }
  return PortNetworkChecker(files, names, ports, options);
}

void NetworkParameterTool::handlePublicAction(int action, PortNetworkPtr block) {
  // Networks sent by another tool have not been through a dialog or a drop, so they are added with
  // the check switched on.
  handOverPortNetwork(action, block, getToolWidget(),
                      [this](const PortNetworkPtr& pn) { return addToInputPnList(pn, true); });
}

// With check set, the batch is all or nothing: one refused network returns the refusal lines and
// none is added. An empty string means success. Callers that have already used the checker pass
// false.
QString NetworkParameterTool::addPnsToInputPnList(const QList<PortNetworkPtr>& pns, bool check) {
  QList<PortNetworkPtr> accepted = pns;
  if (check) {
    QList<QPair<PortNetworkPtr, QString>> refused;
    accepted = createPortNetworkChecker().checkAll(pns, refused);
    if (!refused.isEmpty())
      return portNetworkRefusalLines(refused);
  }
  // Taken before the insertion, so it points at the first added row. If nothing is added it lies
  // past the end, and selectInputPnRow ignores it.
  const int first_new_row = input_model_.rowCount();
  if (ui_)
    ui_->input_pns_tableview->setUpdatesEnabled(false);
  // Networks are added without a check here, since the whole batch was tested together above or by
  // the caller.
  for (const PortNetworkPtr& pn : accepted) addToInputPnList(pn, false);
  selectInputPnRow(first_new_row);
  if (ui_)
    ui_->input_pns_tableview->setUpdatesEnabled(true);
  return QString();
}

QString NetworkParameterTool::addToInputPnList(PortNetworkPtr pn, bool check) {
  PortNetworkPtr block = pn;
  if (!PELZO_SOFT_ASSERT(block))
    return QString();
  // An unnamed network is called after its file, without the directory. This happens before the
  // check because the checker compares names, and it changes the network the caller passed in.
  if (block->getName().isEmpty())
    block->setName(QFileInfo(block->getMatrixFile()).fileName());
  if (check) {
    const QString refusal = createPortNetworkChecker().check(block);
    if (!refusal.isEmpty())
      return refusal;
  }
  input_model_.appendRow(NetworkParameterInputPnModel::createRow(block));
  if (ui_)
    resizeTableToContents(ui_->input_pns_tableview, true);
  return QString();
}

// Scrolls to a row and makes it current; a row outside the list is ignored, so callers need not
// test for an empty one.
void NetworkParameterTool::selectInputPnRow(int row) {
  if (!ui_)
    return;
  const QModelIndex index = input_model_.index(row, 0);
  if (!index.isValid())
    return;
  ui_->input_pns_tableview->scrollTo(index);
  ui_->input_pns_tableview->setCurrentIndex(index);
}

void NetworkParameterTool::onAddInputFileClicked() {
  // The dialog gets the checker for the present list, so what it returns is added below without a
  // second check. An empty return, as after cancelling, leaves the page alone.
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      getToolWidget(), settingsKey(QString()) + kImportExportKey + QStringLiteral("/dialog_path"),
      createPortNetworkChecker(), true);
  if (pns.isEmpty())
    return;
  addPnsToInputPnList(pns, false);
  // Model signals refresh the buttons only. The port tables take their size from the list and have
  // to be asked explicitly; each of the two calls returns at once unless its page is the shown
  // one.
  updateWidgetStates();
  updatePortDefTable();
  updateReorderPortsTable();
}

// Returns the selected rows of the input or the result list in ascending order. Callers rely on
// that order: first() and last() serve as the edges of the selection.
QList<int> NetworkParameterTool::selectedRows(bool input) const {
  QList<int> rows;
  if (!ui_)
    return rows;
  const QTableView* view = input ? ui_->input_pns_tableview : ui_->result_pns_tableview;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.append(index.row());
  // The selection model makes no promise about row order; it can follow the order of clicking.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void NetworkParameterTool::onRemoveInputPnsClicked() {
  if (!ui_)
    return;
  // The rows are copied before anything is removed, since both the removal and setCurrentIndex
  // change the selection.
  QList<int> rows = selectedRows(true);
  ui_->input_pns_tableview->setUpdatesEnabled(false);
  // Removal runs from the bottom up, so the smaller row numbers stay right: with rows 1 and 3
  // selected, removing 3 first leaves row 1 where it was.
  for (int i = rows.size() - 1; i >= 0; --i) {
    const int row = rows[i];
    input_model_.removeRow(row);
    // The row that moved into the gap becomes current, or the last row if the end was removed.
    // With four rows and row 3 removed, std::min(3, 2) gives row 2. An emptied list has nothing to
    // select.
    if (input_model_.rowCount() > 0)
      ui_->input_pns_tableview->setCurrentIndex(
          input_model_.index(std::min(row, input_model_.rowCount() - 1), 0));
  }
  ui_->input_pns_tableview->setUpdatesEnabled(true);
  updatePortDefTable();
  updateReorderPortsTable();
}

void NetworkParameterTool::onClearInputPnListClicked() {
  if (input_model_.rowCount() > 0)
    input_model_.removeRows(0, input_model_.rowCount());
  updatePortDefTable();
  updateReorderPortsTable();
}

void NetworkParameterTool::onMoveInputPnsUpClicked() {
  moveSelectedInputRows(-1);
}

void NetworkParameterTool::onMoveInputPnsDownClicked() {
  moveSelectedInputRows(+1);
}

// Moves the selected rows one place up or down, keeping gaps within the selection. The rows are
// grouped into contiguous blocks, and a block is taken out and put back as a whole so that its
// inner order is kept.
void NetworkParameterTool::moveSelectedInputRows(int step) {
  const QList<int> rows = selectedRows(true);
  if (rows.isEmpty())
    return;
  // If the selection touches the edge it would move towards, nothing moves, including its other
  // blocks. updateWidgetStates greys the buttons by the same test.
  if ((step < 0 && rows.first() == 0) || (step > 0 && rows.last() == input_model_.rowCount() - 1))
    return;
  // Contiguous blocks of the selection, in row order.
  QList<QPair<int, int>> blocks;  // first row, count
  for (int row : rows) {
    // A row that directly follows the last block extends it: rows 1, 2 and 4 become the blocks (1,
    // 2) and (4, 1).
    if (!blocks.isEmpty() && blocks.last().first + blocks.last().second == row)
      ++blocks.last().second;
    else
      blocks.append({row, 1});
  }
  // Moving the blocks nearest the edge first keeps the others' rows valid.
  if (step > 0)
    std::reverse(blocks.begin(), blocks.end());
  QItemSelection selection;
  for (const auto& block : blocks) {
    QList<QList<QStandardItem*>> taken;
    // The row number stays the same for each take because the rows below move up. takeRow hands
    // the items over without deleting them, and insertRow gives them back to the model.
    for (int i = 0; i < block.second; ++i) taken.append(input_model_.takeRow(block.first));
    // Counted after the block was taken out: rows 2 and 3 moving up go back in at 1 and 2, and the
    // row that was at 1 ends up at 3.
    const int target = block.first + step;
    for (int i = 0; i < taken.size(); ++i) input_model_.insertRow(target + i, taken[i]);
    selection.select(input_model_.index(target, 0),
                     input_model_.index(target + block.second - 1, input_model_.columnCount() - 1));
  }
  // Taking rows out drops them from the selection, so the moved rows are selected again at their
  // new places. This lets the user press the same button repeatedly.
  ui_->input_pns_tableview->selectionModel()->select(
      selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void NetworkParameterTool::onExportInputPnClicked() {
  const QList<int> rows = selectedRows(true);
  if (rows.isEmpty())
    return;
  showSaveTouchstoneDialog(input_model_.networkAt(rows.first()), QString(), getToolWidget(),
                           settingsKey(QString()) + kImportExportKey);
}

// Gives the topmost selected result row, or -1 without a selection. *valid is written only when a
// row was found, so callers should initialise it.
int NetworkParameterTool::selectedResultRow(bool* valid) const {
  const QList<int> rows = selectedRows(false);
  if (rows.isEmpty())
    return -1;
  const int row = rows.first();
  // The buttons and menus offer only usable results.
  *valid = ::softAssert(
      "result_model_.data(result_model_.index(row, 0), "
      "NetworkParameterResultPnModel::model_status_role).toBool()",
      result_model_.isValidAt(row), __PRETTY_FUNCTION__, __FILE__, __LINE__);
  return row;
}

void NetworkParameterTool::onExportResultPnClicked() {
  bool valid = false;
  const int row = selectedResultRow(&valid);
  if (row < 0)
    return;
  showSaveTouchstoneDialog(result_model_.networkAt(row), QString(), getToolWidget(),
                           settingsKey(QString()) + kImportExportKey);
}

void NetworkParameterTool::onClearResultPnListClicked() {
  if (result_model_.rowCount() > 0)
    result_model_.removeRows(0, result_model_.rowCount());
}

ComponentPlotDataPtr NetworkParameterTool::plotToolGetInputPnData() {
  const QList<int> rows = selectedRows(true);
  if (rows.isEmpty())
    return ComponentPlotDataPtr();
  // Works on the topmost selected row; the plot button is enabled only for a single one.
  return plotDataOf(input_model_.networkAt(rows.first()));
}

ComponentPlotDataPtr NetworkParameterTool::plotToolGetResultPnData() {
  bool valid = false;
  const int row = selectedResultRow(&valid);
  if (row < 0)
    return ComponentPlotDataPtr();
  return plotDataOf(result_model_.networkAt(row));
}

// Builds the two plot menus from the current tool list. It runs at the end of run() and again when
// the tool list changes, and it replaces the old menus.
void NetworkParameterTool::reloadToolMenus() {
  if (!ui_)
    return;
  IdeWindowInterface* window = getWindow();
  ToolListInterface* list = window != nullptr ? window->getToolList() : nullptr;
  if (list == nullptr)
    return;
  const QString plot_type = QStringLiteral("component_plot");
  // The menu callbacks run later, when an entry is chosen. The guarded pointer becomes null when
  // this tool is destroyed, and the callback then returns empty plot data instead of using a dead
  // object.
  const QPointer<NetworkParameterTool> self(this);
  input_plot_menu_ = toolListInterfaceSmartMenu<ComponentPlotInterface>(
      list, plot_type,
      [self](int) { return self ? self->plotToolGetInputPnData() : ComponentPlotDataPtr(); });
  // QPushButton does not take ownership of its menu, so the member has to keep it alive.
  ui_->plot_input_pn_button->setMenu(input_plot_menu_.data());
  result_plot_menu_ = toolListInterfaceSmartMenu<ComponentPlotInterface>(
      list, plot_type,
      [self](int) { return self ? self->plotToolGetResultPnData() : ComponentPlotDataPtr(); });
  ui_->plot_result_pn_button->setMenu(result_plot_menu_.data());
}

// Returns what is wrong with the settings on the shown page, or an empty string. Despite being
// const it also works on the widgets: it colours the tested fields and, on the combine page,
// enables the inputs that fit the sweep type and copies the unit label. updateWidgetStates relies
// on those effects.
QString NetworkParameterTool::pageSettingsProblem() const {
  // The fields are tested (and coloured) in order, the range only once both are numbers.
  const auto range = [this](QLineEdit* start, QLineEdit* stop, QLineEdit* step) {
    // The tests stop at the first bad field, so later fields are not restyled until that one is
    // corrected. Interpolation has no step field and passes null for it.
    if (!setLineEditValidStyle(start) || !setLineEditValidStyle(stop) ||
        (step && !setLineEditValidStyle(step)))
      return tr("Enter valid frequencies.");
    // Equal frequencies are refused too, since the range would have no width: 100 to 100 gives the
    // message, 100 to 101 passes.
    if (cLocaleNumber(start->text()) >= cLocaleNumber(stop->text()))
      return tr("The start frequency must be below the stop frequency.");
    return QString();
  };
  QWidget* page = ui_->param_per_type_stacked_widget->currentWidget();
  if (page == ui_->interpolate_page)
    return range(ui_->interpolate_start_freq_lineedit, ui_->interpolate_stop_freq_lineedit,
                 nullptr);
  if (page == ui_->combine_page) {
    const bool custom = ui_->combine_use_custom_groupbox->isChecked();
    const bool linear = ui_->combine_freq_sweep_combo->currentData().toInt() == 0;
    // A linear sweep is set by its step, a logarithmic one by its points per decade, so at most
    // one of the two is open, and neither while the custom sweep is switched off.
    ui_->combine_freq_step_label->setEnabled(custom && linear);
    ui_->combine_freq_step_lineedit->setEnabled(custom && linear);
    ui_->combine_freq_per_decade_label->setEnabled(custom && !linear);
    ui_->combine_freq_per_decade_spinbox->setEnabled(custom && !linear);
    const QString unit = ui_->combine_freq_unit_combo->currentText();
    ui_->combine_freq_stop_unit_label->setText(unit);
    ui_->combine_freq_step_unit_label->setText(unit);
    return range(ui_->combine_freq_start_lineedit, ui_->combine_freq_stop_lineedit,
                 ui_->combine_freq_step_lineedit);
  }
  return QString();
}

// Brings buttons, hints and the tool's tooltip in line with the lists, the selections and the page
// settings. It reads everything afresh and keeps no state, so it may be called after any change
// and in any order.
void NetworkParameterTool::updateWidgetStates() {
  if (!ui_)
    return;
  // Called before the rest for its effects on the page as well as for its text.
  const QString settings_problem = pageSettingsProblem();
  const QList<int> inputs = selectedRows(true);
  const int input_count = input_model_.rowCount();
  ui_->remove_input_pns_button->setEnabled(!inputs.isEmpty());
  ui_->export_input_pn_button->setEnabled(inputs.size() == 1);
  ui_->plot_input_pn_button->setEnabled(inputs.size() == 1);
  ui_->remove_all_input_pns_button->setEnabled(input_count > 0);
  // Requires the first selected row to be off the top, matching the edge test in
  // moveSelectedInputRows; the button below does the same for the last row.
  ui_->move_input_pns_up_button->setEnabled(!inputs.isEmpty() && inputs.first() != 0);
  ui_->move_input_pns_down_button->setEnabled(!inputs.isEmpty() &&
                                              inputs.last() != input_count - 1);
  // A grey Convert says what it waits for.
  QString why_not = settings_problem;
  // Settings come first: the empty list is mentioned only when the fields are in order.
  if (why_not.isEmpty() && input_count == 0)
    why_not = tr("Add a matrix to the input list first.");
  setEnabledOrSayWhy(ui_->convert_all_button, why_not);
  const QList<int> results = selectedRows(false);
  // Only the topmost selected result is tested, the same row that export and plot will use.
  const bool result_usable = !results.isEmpty() && result_model_.isValidAt(results.first());
  ui_->export_result_pn_button->setEnabled(result_usable);
  ui_->plot_result_pn_button->setEnabled(result_usable);
  ui_->remove_all_result_pns_button->setEnabled(result_model_.rowCount() > 0);

  QStringList names;
  for (int row = 0; row < input_count; ++row)
    if (const PortNetworkPtr pn = input_model_.networkAt(row))
      names.append(pn->getName());
  setToolTipText(names.isEmpty() ? tr("Matrices: none")
                                 : tr("Matrices:\n") + names.join(QLatin1Char('\n')));
}

// --- operations ------------------------------------------------------------

void NetworkParameterTool::onConversionTypeComboChanged() {
  if (!ui_)
    return;
  const int operation = currentOperation();
  if (operation == NetworkParameterReorderPorts) {
    // Reordering takes one port count; the networks stay in the files and
    // tools they came from.
    const PortNetworkPtr first = input_model_.networkAt(0);
    for (int row = 1; first && row < input_model_.rowCount(); ++row) {
      const PortNetworkPtr pn = input_model_.networkAt(row);
      if (pn && pn->getNumPorts() != first->getNumPorts()) {
        // The whole list goes at the first network whose port count differs from that of the first
        // row. The loop must end here, as there are no rows left to visit.
        onClearInputPnListClicked();
        break;
      }
    }
  }
  QWidget* page = nullptr;
  switch (operation) {
    case NetworkParameterToHybrid:
      page = ui_->portdef_conv_page;
      break;
    case NetworkParameterReorderPorts:
      page = ui_->reorder_ports_page;
      break;
    case NetworkParameterInterpolate:
      page = ui_->interpolate_page;
      break;
    case NetworkParameterExtract:
      page = ui_->port_order_page;
      break;
    case NetworkParameterCombine:
      page = ui_->combine_page;
      break;
    default:
      // Operations without settings of their own share the empty page. An unknown code leaves page
      // null, and the shown page stays.
      if (operation >= 0 && operation < NetworkParameterOperationCount)
        page = ui_->empty_conv_page;
      break;
  }
  if (page != nullptr) {
    // Hidden pages take no room, so the stacked widget has the shown page's size.
    for (QWidget* each : {ui_->empty_conv_page, ui_->portdef_conv_page, ui_->reorder_ports_page,
                          ui_->interpolate_page, ui_->port_order_page, ui_->combine_page})
      each->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The page has to be current before the tables are updated, because both update methods return
    // early when their page is not the shown one.
    ui_->param_per_type_stacked_widget->setCurrentWidget(page);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (operation == NetworkParameterToHybrid)
      updatePortDefTable();
    if (operation == NetworkParameterReorderPorts)
      updateReorderPortsTable();
  }
  ui_->param_per_type_stacked_widget->adjustSize();
  // The port order column matters for cascading alone and is hidden for the other operations.
  ui_->input_pns_tableview->setColumnHidden(NetworkParameterInputPnModel::kPortOrderColumn,
                                            operation != NetworkParameterCascade);
  // The name column was sized while it was the last, stretched one.
  resizeTableToContents(ui_->input_pns_tableview, false);
  updateWidgetStates();
}

// Refills a combo with the port numbers 1 to count. An earlier choice is kept by its index, which
// is the number minus one; a combo that is still empty takes default_port instead, so default_port
// 3 selects index 2.
void NetworkParameterTool::fillPortNumberCombo(QComboBox* combo, int count, int default_port) {
  // The grid's permutation keeping must not see the refill's passing states.
  const QSignalBlocker blocker(combo);
  const int index = combo->currentIndex() >= 0 ? combo->currentIndex() : default_port - 1;
  combo->clear();
  for (int number = 1; number <= count; ++number) combo->addItem(QString::number(number), number);
  if (index >= 0 && index < count)
    combo->setCurrentIndex(index);
}

// Keeps the combos a permutation of 1 to n after one was changed, by giving the number that went
// missing to the combo that now holds a duplicate. With 1, 2, 3 and the first changed to 3, the
// state is 3, 2, 3; 1 is missing, and the third combo gets it, which makes 3, 2, 1.
void NetworkParameterTool::keepPermutation(QComboBox* changed, const QList<QComboBox*>& combos) {
  const int number = comboNumber(changed);
  QSet<int> missing;
  for (int n = 1; n <= combos.size(); ++n) missing.insert(n);
  QComboBox* holder = nullptr;
  for (QComboBox* combo : combos) {
    if (combo == nullptr)
      continue;
    missing.remove(comboNumber(combo));
    if (combo != changed && comboNumber(combo) == number)
      holder = combo;
  }
  // Also ends the recursion: the selection below emits the holder's own change signal, which leads
  // back here, and by then no number is missing.
  if (missing.isEmpty() || holder == nullptr)
    return;
  selectData(holder, *std::min_element(missing.begin(), missing.end()));
}

QComboBox* NetworkParameterTool::portDefCombo(int row, int column) const {
  return ui_ ? comboAt(ui_->portdef_table_container_layout, row, column) : nullptr;
}

// Empties the grid from first_row down. Grid rows cannot be taken out of a QGridLayout and
// rowCount() does not shrink, so an emptied row stays behind and the tool counts its live rows in
// num_portdef_rows_.
void NetworkParameterTool::removeGridRows(int first_row) {
  QGridLayout* grid = ui_->portdef_table_container_layout;
  for (int row = first_row; row < grid->rowCount(); ++row) {
    for (int column = 0; column < grid->columnCount(); ++column) {
      QLayoutItem* item = grid->itemAtPosition(row, column);
      if (item == nullptr)
        continue;
      // The layout item and its widget are separate objects, and removeItem deletes neither. A
      // label that spans two columns is found at its first one; after its removal the second
      // column reads as empty, so it is not deleted twice.
      grid->removeItem(item);
      delete item->widget();
      delete item;
    }
  }
}

// Adds the widgets for one hybrid port at a grid row that is still empty. Row 0 holds the
// headings, so row has to be at least 1. The port combos stay empty until updatePortDefTable fills
// them.
void NetworkParameterTool::createPortDefRow(int row) {
  QGridLayout* grid = ui_->portdef_table_container_layout;
  QWidget* parent = ui_->portdef_table_container_widget;
  auto* hybrid = new QComboBox(parent);
  auto* type = new QComboBox(parent);
  // The data value 1 marks a pair; collectPortDefinitions and the type handler test for it. Pair
  // is added first and is thus the initial choice, which agrees with the second port combo being
  // visible at the start.
  type->addItem(tr("Pair"), 1);
  type->addItem(tr("Single-ended"), 0);
  // Stored counting from 0, without the heading row; onPortDefPortTypeComboChanged adds the 1
  // back.
  type->setProperty("row", row - 1);
  auto* first = new QComboBox(parent);
  auto* second = new QComboBox(parent);
  grid->addWidget(hybrid, row, kHybridPortColumn);
  grid->addWidget(arrowLabel(), row, kArrowColumn);
  grid->addWidget(type, row, kPortTypeColumn);
  grid->addWidget(first, row, kFirstPortColumn);
  grid->addWidget(second, row, kSecondPortColumn);
  connect(hybrid, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &NetworkParameterTool::onPortDefHybridComboChanged);
  connect(type, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &NetworkParameterTool::onPortDefPortTypeComboChanged);
}

// Fits the hybrid port table to the input list and to the wanted number of ports. Existing rows
// keep their choices, missing ones are created and surplus ones removed. It does nothing while
// another page is shown.
void NetworkParameterTool::updatePortDefTable() {
  if (!ui_ || ui_->param_per_type_stacked_widget->currentWidget() != ui_->portdef_conv_page)
    return;
  int ports = 0;
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const PortNetworkPtr pn = input_model_.networkAt(row);
    const int count = pn ? pn->getNumPorts() : 0;
    // One mapping is applied to the whole list, so only ports that the smallest network has can be
    // offered: inputs with 4, 8 and 6 ports give 4. Row 0 sets the starting value, since beginning
    // at 0 would keep the minimum there.
    ports = row == 0 ? count : std::min(ports, count);
  }
  QSpinBox* spin = ui_->portdef_output_numports_spinbox;
  // Lowering the maximum can change the spin box value, whose signal would start this method again
  // in the middle of its work.
  const QSignalBlocker blocker(spin);
  QGridLayout* grid = ui_->portdef_table_container_layout;
  if (input_model_.rowCount() == 0) {
    ui_->portdef_conv_page->setEnabled(false);
    spin->setMaximum(1);
    // Removes the headings too. The test on cell (0, 0) below puts them back when networks return,
    // and the zero count makes the rows be created anew.
    removeGridRows(0);
    num_portdef_rows_ = 0;
    return;
  }
  ui_->portdef_conv_page->setEnabled(true);
  spin->setMaximum(std::max(ports, 1));
  if (grid->itemAtPosition(0, 0) == nullptr) {
    QWidget* parent = ui_->portdef_table_container_widget;
    grid->addWidget(new QLabel(tr("Hybrid-mode ports"), parent), 0, kHybridPortColumn);
    grid->addWidget(new QLabel(parent), 0, kArrowColumn);
    grid->addWidget(new QLabel(tr("Port type"), parent), 0, kPortTypeColumn);
    grid->addWidget(new QLabel(tr("Single-ended ports"), parent), 0, kFirstPortColumn, 1, 2);
  }
  const int rows = spin->value();
  for (int row = 1; row <= rows; ++row) {
    // Rows 1 to num_portdef_rows_ exist already. Going from 2 to 4 ports creates rows 3 and 4 and
    // only refills the first two.
    if (row - 1 >= num_portdef_rows_)
      createPortDefRow(row);
    fillPortNumberCombo(portDefCombo(row, kHybridPortColumn), rows, row);
    // Defaults pair neighbouring ports: row 1 gets 1 and 2, row 2 gets 3 and 4. They are capped at
    // the port count, so with 4 ports row 3 gets 4 and 4, a duplicate that convertInputIndices
    // refuses until the user changes it.
    fillPortNumberCombo(portDefCombo(row, kFirstPortColumn), ports, std::min(ports, 2 * row - 1));
    fillPortNumberCombo(portDefCombo(row, kSecondPortColumn), ports, std::min(ports, 2 * row));
  }
  // Runs after the loop, so a smaller port number clears the rows beyond it; the count is updated
  // once the grid agrees with it.
  removeGridRows(rows + 1);
  num_portdef_rows_ = rows;
}

void NetworkParameterTool::onPortDefPortTypeComboChanged() {
  // sender() is set only when a signal calls this slot. A direct call gets null and does nothing.
  auto* type = qobject_cast<QComboBox*>(sender());
  if (type == nullptr || !ui_)
    return;
  const int row = type->property("row").toInt() + 1;
  // A single-ended port needs one source port, so the second combo is hidden. It keeps its number,
  // which collectPortDefinitions leaves out for that type.
  if (QComboBox* second = portDefCombo(row, kSecondPortColumn))
    second->setVisible(type->currentData().toInt() == 1);
}

void NetworkParameterTool::onPortDefHybridComboChanged() {
  auto* changed_combo = qobject_cast<QComboBox*>(sender());
  if (!PELZO_SOFT_ASSERT(changed_combo))
    return;
  // The grid is the only place that holds these combos, so the list is gathered from the live rows
  // each time.
  QList<QComboBox*> combos;
  for (int row = 1; row <= num_portdef_rows_; ++row)
    combos.append(portDefCombo(row, kHybridPortColumn));
  keepPermutation(changed_combo, combos);
}

// Rebuilds the list of new positions from scratch, one line per port of the first input, starting
// from the unchanged order 1, 2, 3 and so on. Earlier choices are lost, unlike in the hybrid port
// table.
void NetworkParameterTool::updateReorderPortsTable() {
  if (!ui_ || ui_->param_per_type_stacked_widget->currentWidget() != ui_->reorder_ports_page)
    return;
  // Cleared before the widgets are deleted, so the list never points at dead combos.
  reorder_port_combos_.clear();
  QGridLayout* grid = ui_->reorder_port_list_container_layout;
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const PortNetworkPtr first = input_model_.networkAt(0);
  const int ports = first ? first->getNumPorts() : 0;
  QWidget* parent = ui_->reorder_port_list_container_widget;
  const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  for (int port = 1; port <= ports; ++port) {
    auto* combo = new QComboBox(parent);
    fillPortNumberCombo(combo, ports, port);
    grid->addWidget(new QLabel(tr("Port %1").arg(port), parent), port - 1, 0, alignment);
    grid->addWidget(arrowLabel(), port - 1, 1, alignment);
    grid->addWidget(combo, port - 1, 2, alignment);
    // Connected after the combo has its default; later changes are then the user's, or those
    // keepPermutation makes in response.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetworkParameterTool::onReorderPortComboChanged);
    // Appended in port order. convertInputIndices reads the list from front to back as the new
    // order.
    reorder_port_combos_.append(combo);
  }
}

void NetworkParameterTool::onReorderPortComboChanged() {
  auto* changed_combo = qobject_cast<QComboBox*>(sender());
  if (!PELZO_SOFT_ASSERT(changed_combo))
    return;
  keepPermutation(changed_combo, reorder_port_combos_);
}

// Translates the hybrid port table into the two lists the job needs: the source ports counted from
// 1 in row order, and a mapping for each cell of the mode matrix, with indices counted from 0.
// Both output arguments are cleared first.
void NetworkParameterTool::collectPortDefinitions(
    QVector<int>& source_port_order, PelzoParameterMatrix::PortDefinitionMappings& mappings) const {
  source_port_order.clear();
  mappings.clear();
  struct Mode {
    CdsType type;
    int hybrid_port;
  };
  QList<Mode> pairs_differential, pairs_common, singles;
  for (int row = 1; row <= num_portdef_rows_; ++row) {
    const int hybrid = comboNumber(portDefCombo(row, kHybridPortColumn));
    const QComboBox* type_combo = portDefCombo(row, kPortTypeColumn);
    const int type = type_combo != nullptr ? type_combo->currentData().toInt() : 0;
    // A pair adds two source ports and two modes, a single-ended port one of each, so both lists
    // have the same length as long as the row's combos exist.
    if (const QComboBox* first = portDefCombo(row, kFirstPortColumn))
      source_port_order.append(comboNumber(first));
    if (type == 1) {
      if (const QComboBox* second = portDefCombo(row, kSecondPortColumn))
        source_port_order.append(comboNumber(second));
      pairs_differential.append({CdsDifferential, hybrid});
      pairs_common.append({CdsCommon, hybrid});
    } else {
      singles.append({CdsSingle, hybrid});
    }
  }
  // Modes are ordered by kind: the differential ones, then the common ones, then the single-ended
  // ones. Two pairs on hybrid ports 1 and 2 give D1, D2, C1, C2.
  const QList<Mode> modes = pairs_differential + pairs_common + singles;
  // Covers the full square, so those 4 modes make 16 mappings. The cell r = 0, c = 3 joins
  // differential port 1 with common port 2 and stores the hybrid indices 0 and 1. The std::max
  // keeps a missing combo, read as 0, from wrapping around in the unsigned type.
  for (int r = 0; r < modes.size(); ++r)
    for (int c = 0; c < modes.size(); ++c)
      mappings.push_back({pelzo_uint64(r), pelzo_uint64(c), modes[r].type, modes[c].type,
                          pelzo_uint64(std::max(modes[r].hybrid_port - 1, 0)),
                          pelzo_uint64(std::max(modes[c].hybrid_port - 1, 0))});
}

void NetworkParameterTool::onConvertAllClicked() {
  QModelIndexList indices;
  for (int row = 0; row < input_model_.rowCount(); ++row)
    indices.append(input_model_.index(row, 0));
  convertInputIndices(indices);
}

// Starts a new job for the given input rows with the settings of the current operation. It returns
// once the data has been handed to the job; the results arrive through onConvertJobFinished.
void NetworkParameterTool::convertInputIndices(QModelIndexList indices) {
  if (!ui_)
    return;
  // Old results go first, so the list never mixes two runs, and it stays empty if the new run
  // cannot start.
  onClearResultPnListClicked();
  // Replacing the pointer destroys the previous job together with its connection. The new job is
  // connected before it is executed, so its finish signal cannot be missed.
  job_ = std::make_unique<NetworkParameterJob>();
  connect(job_.get(), &SolverJob::jobFinished, this, &NetworkParameterTool::onConvertJobFinished);
  QVector<PortNetworkPtr> pns;
  for (const QModelIndex& index : indices)
    pns.append(index.data(NetworkParameterInputPnModel::kNetworkRole).value<PortNetworkPtr>());

  const int operation = currentOperation();
  switch (operation) {
    case NetworkParameterToHybrid: {
      QVector<int> source_port_order;
      PelzoParameterMatrix::PortDefinitionMappings mappings;
      collectPortDefinitions(source_port_order, mappings);
      const QSet<int> distinct(source_port_order.begin(), source_port_order.end());
      // A source port may be used once: the selection 1, 2, 2, 3 has 3 distinct ports out of 4 and
      // is refused before anything is sent.
      if (distinct.size() != source_port_order.size()) {
        emitMessageOutput(MessageLevel::Error,
                          tr("Error converting to hybrid-mode: There are duplicates in the source "
                             "port list."));
        return;
      }
      job_->executeConvertPortDefinitions(pns, source_port_order, mappings);
      break;
    }
    case NetworkParameterToSingleEnded:
      // Empty lists mean keeping the ports and converting back to single-ended ones, with the same
      // job method as above.
      job_->executeConvertPortDefinitions(pns, {}, {});
      break;
    case NetworkParameterReorderPorts: {
      QList<int> order;
      for (const QComboBox* combo : reorder_port_combos_) order.append(comboNumber(combo));
      job_->executeReorderPorts(pns, order);
      break;
    }
    case NetworkParameterInterpolate:
      // The start and stop values go out as typed, together with the unit code; the job does the
      // scaling.
      job_->executeInterpolate(pns, cLocaleNumber(ui_->interpolate_start_freq_lineedit->text()),
                               cLocaleNumber(ui_->interpolate_stop_freq_lineedit->text()),
                               ui_->interpolate_num_points_spinbox->value(),
                               ui_->interpolate_freq_unit_combo->currentData().toInt(),
                               ui_->interpolate_scale_combo->currentData().toInt());
      break;
    case NetworkParameterCascade:
      job_->executeCascade(pns);
      break;
    case NetworkParameterExtract:
      job_->executeExtractSubmatrices(pns, ui_->port_order_combo->currentData().toInt());
      break;
    case NetworkParameterCombine: {
      // Left empty when the custom sweep is off, which tells the job to keep the inputs' own
      // frequency points.
      std::optional<FrequencySweeper> sweep;
      if (ui_->combine_use_custom_groupbox->isChecked()) {
        FrequencySweeper custom;
        custom.sweep_type_ = ui_->combine_freq_sweep_combo->currentData().toInt();
        custom.start_ = cLocaleNumber(ui_->combine_freq_start_lineedit->text());
        custom.stop_ = cLocaleNumber(ui_->combine_freq_stop_lineedit->text());
        custom.step_ = cLocaleNumber(ui_->combine_freq_step_lineedit->text());
        custom.points_per_decade_ = ui_->combine_freq_per_decade_spinbox->value();
        // The sweep carries its unit along, so its frequencies stay as typed here and in the job,
        // in contrast to interpolation, where the job multiplies them.
        custom.freq_unit_ = ui_->combine_freq_unit_combo->currentData().toInt();
        sweep = custom;
      }
      job_->executeCombine(pns, sweep);
      break;
    }
    default:
      // The type conversions share this branch. An operation without a target type, such as -1,
      // starts nothing.
      if (networkParameterTargetType(operation) >= 0)
        job_->executeConvertParameterType(pns, networkParameterTargetType(operation));
      break;
  }
}

// Turns the job's slots into result rows. The flag is not needed, since success is judged slot by
// slot from the matrix that arrived.
void NetworkParameterTool::onConvertJobFinished(bool /*all_ok*/) {
  if (!ui_ || !job_)
    return;
  const int operation = currentOperation();
  QStringList input_names;
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const PortNetworkPtr pn = input_model_.networkAt(row);
    // A row without a network still adds an empty name, so that list positions and row numbers
    // stay equal for the naming below.
    input_names.append(pn ? pn->getName() : QString());
  }
  ui_->result_pns_tableview->setUpdatesEnabled(false);
  for (int slot = 0; slot < job_->result_pns.size(); ++slot) {
    PortNetworkPtr result = job_->result_pns[slot];
    // A slot left null by a failed input gets an empty network. Its matrix is not valid, so the
    // row is named and marked as a failure and later slots keep their place.
    if (!result)
      result.reset(new Core::PortNetwork());
    const bool succeeded = result->getMatrix().isValid(true);
    // The validity has to be known before naming, because failed results take the input's name and
    // successful ones a name built from their own.
    result->setName(networkParameterResultName(operation, result, succeeded, slot, input_names));
    // The result no longer matches the file it may have come from, so the path is cleared and the
    // network counts as one without a file.
    result->setMatrixFile(QString());
    result_model_.appendRow(NetworkParameterResultPnModel::createRow(result, result->getName()));
  }
  resizeTableToContents(ui_->result_pns_tableview, true);
  ui_->result_pns_tableview->setUpdatesEnabled(true);
  // Called once more after the rows are in, so that the buttons reflect the finished list.
  updateWidgetStates();
}
