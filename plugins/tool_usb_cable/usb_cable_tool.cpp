/*
 * Implements the USB cable page, from loading files to exporting the report. A loaded network is
 * kept twice: as read, which the calculations use, and as a mixed-mode copy, which the picker and
 * the input plot use. Solver jobs run asynchronously and store their results when they finish; new
 * file-set inputs discard those results. Most changes end with the same calls: rebuild the picker,
 * refresh the widget states, redraw the plots. Rows are found by object names that contain the
 * file type, so these names tie the parts together.
 */
#include "plugins/tool_usb_cable/usb_cable_tool.h"

#include "common/comm/local_message_comm.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "core/usb_cable/usb_cable.h"
#include "ide/public/ide_application_interface.h"
#include "ide/public/solver_job_serializer.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/regular_file.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/content_width_guard.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"
#include "plugins/common_usb_cable/usb_cable_exports.h"
#include "plugins/common_usb_cable/usb_cable_result_plot.h"
#include "plugins/tool_usb_cable/usb_cable_input_plots.h"
#include "plugins/tool_usb_cable/usb_cable_jobs.h"
#include "plugins/tool_usb_cable/usb_cable_widget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>

namespace {

QString toolTr(const char* text) {
  return QCoreApplication::translate("UsbCableTool", text);
}

// Every port order combo is filled here, so equal indices mean equal orders and an index can be
// copied from one combo to another. The order itself is stored as item data.
void fillPortOrderCombo(QComboBox* combo) {
  combo->addItem(toolTr("1->2, ... , 2N-1->2N"), Core::PortNetwork::PortOrderOddEven);
  combo->addItem(toolTr("1->N+1, ... , N->2N"), Core::PortNetwork::PortOrderSequential);
}

// The mixed-mode copy of a network with its port order; networks the conversion cannot take
// (an odd port count; a T or ABCD matrix without a mixed-mode form of its type, H, G) stay
// single-ended, the refusal in the output.
PortNetworkPtr mixedModeCopy(const PortNetworkPtr& network) {
  PortNetworkPtr copy = network->clone();
  copy->setPortOrder(network->getPortOrder());
  try {
    copy->convertMatrixToDifferentialWithDefaultMapping(true);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    // A conversion that threw may have left the copy half changed, so a new clone of the untouched
    // network replaces it.
    copy = network->clone();
  }
  return copy;
}

// The file types that get a TDR run, in the order of the runs. Type 0 is N1_Tx(L)_Tx(R) and type
// 11 is N12_Tx(R)_DD(L).
constexpr int kTdrFileTypes[] = {0, 5, 11};

}  // namespace

// Shared by all instances of the tool. It is null until setupWindow() has run, which the
// activation handlers check for.
std::unique_ptr<QList<QPointer<QAction>>> UsbCableTool::widgets_;

UsbCableTool::UsbCableTool() = default;

UsbCableTool::~UsbCableTool() {
  input_plot_.reset();
  tdr_plot_.reset();
  result_plot_.reset();
  matrix_widget_.reset();
  // A job still running goes with its connections: its late end is never handled.
  tdr_job_.reset();
  // The serializer's callbacks capture this, so it is dropped here, before the members they use
  // are gone.
  tdr_job_serializer_.reset();
  calculate_job_.reset();
}

// Meant to run once: a second call finds the list in place, raises the soft assertion and leaves
// the stored shortcuts untouched.
bool UsbCableTool::setupWindow() {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return false;
  widgets_ = std::make_unique<QList<QPointer<QAction>>>();
  storeAndClearActionShortcuts(*widgets_);
  return true;
}

QString UsbCableTool::getId() const {
  return QString::fromLatin1(kId);
}

QString UsbCableTool::getTitle(bool full, bool escape_ampersands) const {
  // Both names have the same source text; the second argument lets a translation tell the full
  // name from the short one.
  QString title = full ? tr("USB 3.1 Type C", "full name") : tr("USB 3.1 Type C", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon UsbCableTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_usb_cable_icons:"), QStringLiteral("usb"));
}

QStringList UsbCableTool::getCategories() const {
  return {tr("Cable Characterization")};
}

void UsbCableTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (!widgets_)
    return;
  // Takes the shortcuts away while another tool is active, so that the same keys can work there.
  // onToolActivated() gives them back from this list.
  storeAndClearActionShortcuts(*widgets_);
  disconnectActions(*widgets_);
}

void UsbCableTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (widgets_)
    restoreActionShortcuts(*widgets_);
}

bool UsbCableTool::ownsWidget(QPointer<QWidget> widget) const {
  // Compares with the page's top widget alone; a child widget of the page gives false.
  return widget.data() == getToolWidget().data();
}

// Builds the page in an order the later steps rely on: the form first, then the settings, the
// picker and the plots, and only then the first fill, which uses them all.
QPointer<QWidget> UsbCableTool::run() {
  QPointer<QWidget> top = new QWidget();
  ui_ = std::make_unique<Ui_UsbCableWidget>();
  ui_->setupUi(top);
  applyDpiScaling(top);
  setButtonIcon(ui_->input_s12p_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->load_all_files_button, QStringLiteral("document-open-folder"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->calculate_tdr_button, QStringLiteral("arrow-right"));
  ui_->main_tabwidget->setCurrentIndex(0);

  settings_ = QSharedPointer<Core::UsbCableSettings>::create();
  // The items are added before the signal is connected, so filling the combo does not start a
  // rebuild of rows while the picker and plots are still missing.
  for (int type : Core::UsbCable::getAllComplianceTypes())
    ui_->compliance_type_combo->addItem(Core::UsbCable::getComplianceTypeName(type), type);
  connect(ui_->compliance_type_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          QOverload<>::of(&UsbCableTool::onComplianceTypeChanged));

  fillPortOrderCombo(ui_->port_order_all_combo);
  connect(ui_->port_order_all_set_button, &QPushButton::clicked, this,
          &UsbCableTool::onPortOrderAllSetClicked);
  fillPortOrderCombo(ui_->port_order_s12p_combo);
  connect(ui_->port_order_s12p_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &UsbCableTool::onFilePortOrderComboChanged);
  connect(ui_->result_type_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &UsbCableTool::onResultTypeComboChanged);
  connect(ui_->result_input_type_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &UsbCableTool::onResultInputTypeComboChanged);
  connect(ui_->vna_ports_buttongroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked),
          this, &UsbCableTool::onVnaPortsRadioChanged);
  connect(ui_->load_all_files_button, &QPushButton::clicked, this,
          &UsbCableTool::onLoadAllFilesClicked);

  // The rows scroll up and down only: the list is never narrower than its rows.
  ContentWidthGuard::keepContentWidth(ui_->file_set_scrollarea);
  matrix_widget_ = std::make_unique<PortNetworkMatrixWidget>(ui_->input_plot_components_container);
  ui_->input_plot_components_container_layout->addWidget(matrix_widget_->tabWidget());
  // The 12 x 12 grid of a 12-port file scrolls in its tab: the page keeps its width, and the
  // plots beside it (and on the Results tab) their room on a 1440 x 900 screen.
  matrix_widget_->scroll_pages_ = true;
  // The tab order matters: the drawing code treats tab 0 as magnitude and any other tab as phase.
  matrix_widget_->setTabNames({tr("Magnitude"), tr("Phase")});
  connect(matrix_widget_.get(), &PortNetworkMatrixWidget::buttonsToggled, this,
          QOverload<>::of(&UsbCableTool::renderInputPlot));

  // The suffix keeps the names of the three plots apart, while the common part comes from
  // typeId().
  const auto makePlot = [this](const char* suffix, QVBoxLayout* layout, QSize hint, int flags) {
    QSharedPointer<PlotWidget> plot(new PlotWidget(typeId() + QLatin1String(suffix)));
    plot->setFlags(flags);
    plot->getWidget()->setSizeAtLeast(hint);
    layout->addWidget(plot->getWidget());
    return plot;
  };
  input_plot_ = makePlot("/input_plot", ui_->input_plot_container_layout, QSize(250, 250), 1);
  tdr_plot_ = makePlot("/tdr_plot", ui_->tdr_plot_container_layout, QSize(250, 250), 1);
  // The input and TDR plots ask for their width without insisting on it: on a 1440 x 900
  // screen the file rows need it.
  input_plot_->getWidget()->setPreferredSize(QSize(500, 250));
  tdr_plot_->getWidget()->setPreferredSize(QSize(500, 250));
  result_plot_ =
      makePlot("/result_plot", ui_->result_plot_container_layout, QSize(300, 300), 1 | 2);

  ui_->report_tableview->setModel(&report_table_model_);
  ui_->input_files_tab_splitter->setStretchFactor(0, 1);
  ui_->input_files_tab_splitter->setStretchFactor(1, 1);
  // The splitter scales these sizes to the room it has. The second is Qt's largest widget size, so
  // the left side falls to its minimum and the right side takes the rest.
  ui_->result_tab_splitter->setSizes({1, 16777215});
  ui_->result_tab_splitter->setStretchFactor(0, 0);
  ui_->result_tab_splitter->setStretchFactor(1, 1);

  connect(ui_->input_s12p_browse_button, &QPushButton::clicked, this,
          &UsbCableTool::onInputS12pBrowseClicked);
  connect(ui_->export_report_table_button, &QPushButton::clicked, this,
          &UsbCableTool::onExportReportTableClicked);
  connect(ui_->export_full_report_button, &QPushButton::clicked, this,
          &UsbCableTool::onExportFullReportClicked);
  connect(ui_->calculate_button, &QPushButton::clicked, this, &UsbCableTool::onCalculateClicked);
  connect(ui_->calculate_tdr_button, &QPushButton::clicked, this,
          &UsbCableTool::onCalculateTdrClicked);

  // Forced, because nothing may have changed between the new settings and the first combo entry,
  // and without a change of family the rows would not be built.
  onComplianceTypeChanged(true);
  updateWidgetStates();
  renderInputPlot(false);
  renderTdrPlot(false);
  renderResultPlot(false);
  onResultTypeComboChanged();
  setToolWidget(top);
  return top;
}

// ---- Compliance and VNA types ------------------------------------------------------------

void UsbCableTool::onComplianceTypeChanged(bool force_reload) {
  const int old_type = settings_->getComplianceType();
  const int type = ui_->compliance_type_combo->currentData().toInt();
  settings_->setComplianceType(type);
  // Types below 3 form one family, type 3 another. From 0 to 2 both comparisons are equal and the
  // rows stay; from 2 to 3 both differ and the rows are rebuilt. Within a family the new type is
  // stored and nothing else happens.
  const bool family_changed = (old_type < 3) != (type < 3) || (old_type == 3) != (type == 3);
  if (!force_reload && !family_changed)
    return;
  // The rows of the family left go, and with them its inputs: only files with a row count.
  if (family_changed) {
    // File types that exist in both families keep their networks; the others are removed from both
    // maps, which must stay in step.
    const QVector<int> kept = Core::UsbCable::getAllFileTypes(type);
    for (const QMap<int, PortNetworkPtr>* map : {&input_pns_, &mixed_mode_input_pns_}) {
      for (int file_type : map->keys())
        if (!kept.contains(file_type))
          const_cast<QMap<int, PortNetworkPtr>*>(map)->remove(file_type);
    }
  }
  // takeAt() hands over the layout item but not its widget, so both are deleted. The old widgets
  // must be gone before new rows appear, since rows are looked up by object name and could
  // otherwise be found twice.
  while (QLayoutItem* item = ui_->input_files_container_layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QVector<int> file_types = Core::UsbCable::getAllFileTypes(type);
  // The row number sets the position in the grid; names and properties use the file type, which
  // can differ from it.
  for (int row = 0; row < file_types.size(); ++row) buildFileRow(row, file_types[row]);
  ui_->input_files_container_layout->setColumnStretch(1, 1);

  // Clearing and refilling would fire the slot for each intermediate state. It is blocked and then
  // called once, when the list is complete.
  const QSignalBlocker block(ui_->result_type_combo);
  ui_->result_type_combo->clear();
  for (int data_type : Core::UsbCable::getAllResultDataTypes(type))
    ui_->result_type_combo->addItem(Core::UsbCable::getResultDataTypeName(data_type), data_type);
  onResultTypeComboChanged();
  if (family_changed) {
    // Removed inputs can leave the picker without a network and the calculate button without its
    // files, so both are brought up to date.
    reloadMatrixWidget();
    updateWidgetStates();
  }
}

// Creates one row and marks its four widgets in two ways: the object name lets other methods find
// them by file type, and the file_type property tells a slot which row its sender belongs to.
void UsbCableTool::buildFileRow(int row, int file_type) {
  QWidget* container = ui_->input_files_container;
  const QString key = QString::number(file_type);
  auto* check = new QCheckBox(Core::UsbCable::getFileTypeName(file_type), container);
  check->setObjectName(QStringLiteral("file_plot_checkbox_") + key);
  check->setToolTip(tr("Plot matrix"));
  auto* edit = new QLineEdit(container);
  edit->setObjectName(QStringLiteral("file_lineedit_") + key);
  edit->setReadOnly(true);
  auto* browse = new QPushButton(container);
  browse->setObjectName(QStringLiteral("file_browse_button_") + key);
  setButtonIcon(browse, QStringLiteral("document-open"));
  auto* combo = new QComboBox(container);
  combo->setObjectName(QStringLiteral("file_port_order_combo_") + key);
  // Filled before it is connected below, so the first item does not trigger a conversion.
  fillPortOrderCombo(combo);
  int column = 0;
  for (QWidget* widget : {static_cast<QWidget*>(check), static_cast<QWidget*>(edit),
                          static_cast<QWidget*>(browse), static_cast<QWidget*>(combo)}) {
    widget->setProperty("file_type", file_type);
    ui_->input_files_container_layout->addWidget(widget, row, column++);
  }
  connect(check, &QCheckBox::toggled, this, &UsbCableTool::onFilePlotCheckboxToggled);
  connect(browse, &QPushButton::clicked, this, &UsbCableTool::onFileBrowseClicked);
  connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &UsbCableTool::onFilePortOrderComboChanged);
}

void UsbCableTool::onVnaPortsRadioChanged() {
  // The picker has to change size first: 4-port and 12-port networks need different grids.
  reloadMatrixWidget();
  updateWidgetStates();
}

bool UsbCableTool::twelvePorts() const {
  return ui_->vna_12ports_radio->isChecked();
}

void UsbCableTool::reloadMatrixWidget() {
  const int expected = twelvePorts() ? 12 : 4;
  ExtendedTabWidget* tabs = matrix_widget_->tabWidget();
  // Port count of the picker's first tab, 0 if there is none.
  const int shown = matrix_widget_->tab_port_counts_.value(0, 0);
  // A picker that already has the right size is left alone, which keeps the elements the user has
  // chosen when another file is loaded.
  if (tabs != nullptr && tabs->count() > 0 && shown == expected)
    return;
  PortNetworkPtr network;
  if (twelvePorts()) {
    network = mixed_mode_input_s12p_pn_;
  } else {
    // One network is enough to shape the grid, so the first loaded one in file type order is
    // taken. Without one the picker is reloaded with a null network.
    for (const PortNetworkPtr& candidate : mixed_mode_input_pns_)
      if (candidate) {
        network = candidate;
        break;
      }
  }
  matrix_widget_->reloadTabWidgetMatrices(network);
  // Preselects row 1, column 0 of the magnitude tab, SDD21 for a mixed-mode network, which needs
  // at least two ports. The click also redraws the input plot, unless the caller has blocked the
  // picker's signals.
  if (matrix_widget_->tab_port_counts_.value(0, 0) > 1)
    matrix_widget_->setButtonChecked(0, 1, 0, true);
}

// Gives the text for a disabled calculate button. It assumes that calculation is impossible and
// does not test this itself, so it is called for that case alone.
QString UsbCableTool::whyNotCalculable() const {
  if (twelvePorts())
    return tr("Load the 12-port file first.");
  const int type = ui_->compliance_type_combo->currentData().toInt();
  // The cast covers both ends with one comparison: -1 becomes a very large number and is refused
  // like 4.
  if (static_cast<unsigned>(type) > 3u)
    return tr("Choose a compliance type first.");
  QStringList missing;
  for (int file_type : Core::UsbCable::getAllFileTypes(type))
    if (!mixed_mode_input_pns_.value(file_type))
      missing << Core::UsbCable::getFileTypeName(file_type);
  return tr("Missing rows: %1.").arg(missing.join(QStringLiteral(", ")));
}

// Derives visibility and enabled states from the current inputs, compliance type and result. It
// keeps no state of its own, so it can be called after any change, and has to be called after one
// that affects them.
void UsbCableTool::updateWidgetStates() {
  const bool twelve = twelvePorts();
  for (QWidget* widget : {static_cast<QWidget*>(ui_->input_s12p_label), ui_->input_s12p_container,
                          static_cast<QWidget*>(ui_->port_order_s12p_label),
                          static_cast<QWidget*>(ui_->port_order_s12p_combo)})
    widget->setVisible(twelve);
  for (QWidget* widget :
       {ui_->load_fileset_container, static_cast<QWidget*>(ui_->port_order_all_label),
        ui_->port_order_all_container, static_cast<QWidget*>(ui_->file_set_scrollarea),
        ui_->tdr_plot_container, ui_->calculate_tdr_container})
    widget->setVisible(!twelve);
  const int type = ui_->compliance_type_combo->currentData().toInt();
  settings_->setComplianceType(type);

  // Every row needs its file: one network alone is the 12-port mode's input.
  bool all_rows = mixed_mode_input_pns_.size() == Core::UsbCable::kFilesPerComplianceType;
  // An entry may hold a null network, so a full map alone does not prove that every row is loaded.
  for (const PortNetworkPtr& network : mixed_mode_input_pns_) all_rows = all_rows && network;
  // The 12-port mode needs its single file; the file set needs all rows and a compliance type from
  // 0 to 3.
  const bool can_calculate =
      twelve ? !input_s12p_pn_.isNull() : all_rows && static_cast<unsigned>(type) <= 3u;
  // An empty text enables the button, any other text disables it and explains why.
  setEnabledOrSayWhy(ui_->calculate_button, can_calculate ? QString() : whyNotCalculable());

  bool any_tdr = false, all_tdr = true;
  for (int file_type : kTdrFileTypes) {
    // A file that was not loaded does not prevent the TDR run: one of the three types is enough. A
    // null entry does prevent it.
    if (!mixed_mode_input_pns_.contains(file_type))
      continue;
    any_tdr = true;
    all_tdr = all_tdr && mixed_mode_input_pns_.value(file_type);
  }
  ui_->calculate_tdr_button->setEnabled(any_tdr && all_tdr);

  // The exports write the result: without one they are disabled, so that a click is not
  // silently ignored.
  const bool has_result = !result_.isNull();
  ui_->export_report_table_button->setEnabled(has_result);
  ui_->export_full_report_button->setEnabled(has_result);
}

// ---- Inputs --------------------------------------------------------------------------------

QString UsbCableTool::dialogPathKey() const {
  // Shared by the file and folder dialogs, so each starts where the last one was used.
  return typeId() + QStringLiteral("/import_export/dialog_path");
}

// Stores a network as the input of its row and makes the mixed-mode copy. The network must not be
// null. Picker, plots and buttons are left to the caller, so that loading a whole folder refreshes
// them once.
void UsbCableTool::setFileInput(const PortNetworkPtr& network, int file_type) {
  const QString key = QString::number(file_type);
  auto* combo = ui_->input_files_container->findChild<QComboBox*>(
      QStringLiteral("file_port_order_combo_") + key);
  auto* edit =
      ui_->input_files_container->findChild<QLineEdit*>(QStringLiteral("file_lineedit_") + key);
  // Must come before applyPortOrder(), which reads the network from this map.
  input_pns_[file_type] = network;
  if (edit != nullptr) {
    edit->setText(network->getName());
    edit->setToolTip(QDir::toNativeSeparators(network->getMatrixFile()));
  }
  // The order chosen in the row wins over the one the network came with; the network's own is used
  // if the row has no combo.
  applyPortOrder(file_type,
                 combo != nullptr ? combo->currentData().toInt() : network->getPortOrder());
}

void UsbCableTool::applyPortOrder(int file_type, int port_order) {
  const PortNetworkPtr network = input_pns_.value(file_type);
  if (!network)
    return;
  // Too few ports for two differential pairs, so no copy is made and both maps share the same
  // network.
  if (network->getNumPorts() < 4) {
    mixed_mode_input_pns_[file_type] = network;
    return;
  }
  // The order is set on the loaded network too, because the calculation receives that one and not
  // the copy.
  network->setPortOrder(port_order);
  mixed_mode_input_pns_[file_type] = mixedModeCopy(network);
}

// Drops TDR and compliance results together with what is shown of them. The export buttons are not
// updated here, so the callers go on to updateWidgetStates().
void UsbCableTool::invalidateResults() {
  // A TDR job still running stores nothing into the emptied list.
  tdr_results_.clear();
  renderTdrPlot(false);
  result_.reset();
  renderResultPlot(false);
  fillResultTable();
}

void UsbCableTool::onFileBrowseClicked() {
  const QList<PortNetworkPtr> networks = showOpenTouchstoneFilesDialog(
      getToolWidget(), dialogPathKey(), PortNetworkChecker({}, {}, QSet<int>{4}, 0), false);
  // An empty list means that the dialog gave no file; the row and the results stay as they were.
  if (networks.isEmpty())
    return;
  auto* file_browse_button = qobject_cast<QPushButton*>(sender());
  if (!PELZO_SOFT_ASSERT(file_browse_button))
    return;
  const int file_type = file_browse_button->property("file_type").toInt();
  setFileInput(networks.first(), file_type);
  {
    // The input plot follows the picker only when the row is plotted (below).
    const QSignalBlocker quiet(matrix_widget_.get());
    // Runs after setFileInput(), because the picker takes its shape from the mixed-mode copy made
    // there.
    reloadMatrixWidget();
  }
  invalidateResults();
  updateWidgetStates();
  auto* check = ui_->input_files_container->findChild<QCheckBox*>(
      QStringLiteral("file_plot_checkbox_") + QString::number(file_type));
  if (check != nullptr && check->isChecked())
    renderInputPlot(false);
}

void UsbCableTool::onFilePortOrderComboChanged() {
  // Handled before sender() is asked, because the 12-port browse slot calls this method directly
  // and the sender is then a button.
  if (twelvePorts()) {
    if (input_s12p_pn_) {
      input_s12p_pn_->setPortOrder(ui_->port_order_s12p_combo->currentData().toInt());
      mixed_mode_input_s12p_pn_ = mixedModeCopy(input_s12p_pn_);
    }
    renderInputPlot(false);
    renderTdrPlot(false);
    return;
  }
  auto* port_order_combo = qobject_cast<QComboBox*>(sender());
  if (!PELZO_SOFT_ASSERT(port_order_combo))
    return;
  const int file_type = port_order_combo->property("file_type").toInt();
  // Without a file the choice simply stays in the combo, where setFileInput() reads it when a file
  // is loaded.
  if (!input_pns_.value(file_type))
    return;
  applyPortOrder(file_type, port_order_combo->currentData().toInt());
  auto* check = ui_->input_files_container->findChild<QCheckBox*>(
      QStringLiteral("file_plot_checkbox_") + QString::number(file_type));
  // While all rows are being set, each one is still converted here, but the redraw is left to
  // onPortOrderAllSetClicked(). A row that is not plotted needs no redraw either.
  if (setting_all_port_orders_ || check == nullptr || !check->isChecked())
    return;
  renderInputPlot(false);
  renderTdrPlot(false);
}

void UsbCableTool::onFilePlotCheckboxToggled() {
  renderInputPlot(false);
  renderTdrPlot(false);
}

void UsbCableTool::onInputS12pBrowseClicked() {
  const QList<PortNetworkPtr> networks = showOpenTouchstoneFilesDialog(
      getToolWidget(), dialogPathKey(), PortNetworkChecker({}, {}, QSet<int>{12}, 0), false);
  if (networks.isEmpty())
    return;
  input_s12p_pn_ = networks.first();
  // The curve title is made from this name, so a nameless network takes its file name.
  if (input_s12p_pn_->getName().isEmpty())
    input_s12p_pn_->setName(QFileInfo(input_s12p_pn_->getMatrixFile()).fileName());
  ui_->input_s12p_lineedit->setText(input_s12p_pn_->getName());
  ui_->input_s12p_lineedit->setToolTip(QDir::toNativeSeparators(input_s12p_pn_->getMatrixFile()));
  // Creates the mixed-mode copy. It has to run before reloadMatrixWidget(), which shapes the
  // 12-port picker from that copy.
  onFilePortOrderComboChanged();
  reloadMatrixWidget();
  updateWidgetStates();
}

// Matches the files of a folder to the rows by name, loads what matches and reports what fails in
// the output. Rows without a matching file keep the network they had.
void UsbCableTool::onLoadAllFilesClicked() {
  const QString key = dialogPathKey();
  QString start;
  if (AppSettings::valueExists(key))
    start = AppSettings::getValue(key).toString();
  else
    start = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  const QString folder = modalQuestions().getExistingDirectory(
      getToolWidget(), tr("Browse Input Directory"), start, QFileDialog::ShowDirsOnly);
  // An empty name is a cancelled dialog; a root folder is turned down before it is remembered or
  // listed.
  if (folder.isEmpty() || QDir(folder).isRoot())
    return;
  AppSettings::setValue(key, folder);

  // FIFOs and devices are listed too, so that one under a file's name is reported as what it
  // is instead of leaving its row silently unloaded.
  const QStringList files =
      QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name | QDir::IgnoreCase);
  QMap<int, QString> matched;
  for (int file_type : Core::UsbCable::getAllFileTypes(settings_->getComplianceType())) {
    // The names contain parentheses, which must be escaped to match as characters. The anchors
    // demand the whole name: "n1_tx(l)_tx(r).S4P" matches type 0, "old_N1_Tx(L)_Tx(R).s4p" does
    // not.
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.s4p$")
            .arg(QRegularExpression::escape(Core::UsbCable::getFileTypeName(file_type))),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : files)
      if (pattern.match(name).hasMatch()) {
        matched.insert(file_type, name);
        // Names that differ only in case can exist side by side on some file systems; the first in
        // the sorted list is used.
        break;
      }
  }
  if (matched.isEmpty()) {
    modalQuestions().messageBox(QMessageBox::Critical, getToolWidget(), tr("Error Loading Files"),
                                tr("The chosen directory does not contain any compatible files."),
                                QMessageBox::Ok, QMessageBox::NoButton);
    return;
  }
  int done = 0;
  for (auto it = matched.cbegin(); it != matched.cend(); ++it) {
    const QString path = folder + QLatin1Char('/') + it.value();
    auto network = PortNetworkPtr::create();
    // Checked before the file is opened, since reading a FIFO without a writer would block the
    // page.
    const QString kind = nonRegularFileKind(path);
    if (!kind.isEmpty())
      emitMessageOutput(
          MessageLevel::Warning,
          tr("\"%1\" is %2, not a Touchstone file.").arg(QDir::toNativeSeparators(path), kind));
    else if (!network->loadMatrixFromTouchstone(path).isEmpty())
      emitMessageOutput(MessageLevel::Warning,
                        tr("Error loading \"%1\"").arg(QDir::toNativeSeparators(path)));
    else
      setFileInput(network, it.key());
    // Failed files count as well, so the bar reaches its end: after 3 of 15 files it shows 20 %.
    ++done;
    setGlobalProgress(ProgressState::Value, double(done) / matched.size(), true,
                      QStringLiteral("%p%"));
    // Lets the progress bar repaint. User input is held back, so no click can change the rows in
    // the middle of the loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  setGlobalProgress(ProgressState::Stopped, 0.0, true, QStringLiteral("%p%"));
  // Once after the loop, so the views are not redrawn for every file.
  invalidateResults();
  reloadMatrixWidget();
  updateWidgetStates();
  // Needed even after the picker was reloaded: a picker of the right size is left alone and then
  // triggers no redraw.
  renderInputPlot(false);
}

void UsbCableTool::onPortOrderAllSetClicked() {
  const int index = ui_->port_order_all_combo->currentIndex();
  // Each combo that changes calls its slot inside the loop. The flag suppresses the redraw there,
  // so 15 rows cause one redraw instead of up to 15.
  setting_all_port_orders_ = true;
  for (QComboBox* combo : ui_->input_files_container->findChildren<QComboBox*>())
    if (combo->objectName().startsWith(QStringLiteral("file_port_order_combo_")))
      combo->setCurrentIndex(index);
  setting_all_port_orders_ = false;
  renderInputPlot(false);
  renderTdrPlot(false);
}

// ---- Views ---------------------------------------------------------------------------------

void UsbCableTool::onResultTypeComboChanged() {
  // The input combo is refilled with its signals blocked, so the plot is drawn once at the end and
  // not for a half-filled list.
  const QSignalBlocker block(ui_->result_input_type_combo);
  ui_->result_input_type_combo->clear();
  if (ui_->result_type_combo->count() > 0) {
    // The second combo lists only files this type of result exists for, so the pair passed to the
    // plot fits together.
    const int data_type = ui_->result_type_combo->currentData().toInt();
    for (int file_type : Core::UsbCable::getResultDataTypeSupportedFileTypes(data_type))
      ui_->result_input_type_combo->addItem(Core::UsbCable::getFileTypeName(file_type), file_type);
  }
  renderResultPlot(false);
}

void UsbCableTool::onResultInputTypeComboChanged() {
  renderResultPlot(false);
}

void UsbCableTool::renderInputPlot(bool clear) {
  ++input_plot_renders_;
  const QList<PortNetworkMatrixWidget::Component> elements =
      matrix_widget_->getCheckedComponents(-1);
  QVector<UsbCableNamedNetwork> networks;
  // Without a chosen element no curve can be drawn, so the rows are not searched and the plot
  // comes out empty.
  if (!elements.isEmpty()) {
    if (twelvePorts()) {
      if (mixed_mode_input_s12p_pn_)
        networks.append({mixed_mode_input_s12p_pn_->getName(), mixed_mode_input_s12p_pn_});
    } else {
      // The file types are visited in their defined order, not in the order of loading, which
      // keeps the order of the curves stable.
      for (int file_type : Core::UsbCable::getAllFileTypes(settings_->getComplianceType())) {
        auto* check = ui_->input_files_container->findChild<QCheckBox*>(
            QStringLiteral("file_plot_checkbox_") + QString::number(file_type));
        const PortNetworkPtr network = mixed_mode_input_pns_.value(file_type);
        // The curves carry the file type's name; the network itself keeps its own.
        if (check != nullptr && check->isChecked() && network)
          networks.append({Core::UsbCable::getFileTypeName(file_type), network});
      }
    }
  }
  renderUsbCableInputPlot(*input_plot_, networks, elements, clear, input_plot_curves_);
}

void UsbCableTool::renderTdrPlot(bool clear) {
  ++tdr_plot_renders_;
  QVector<UsbCableTdrProfile> profiles;
  bool any_result = false;
  // The list holds null entries from the start of a run until each job has delivered, so its size
  // does not tell whether there is something to draw.
  for (const QSharedPointer<Core::TdrTdtResult>& result : tdr_results_)
    any_result = any_result || result;
  // Both lengths are checked because the lists can differ: invalidateResults() empties the results
  // but leaves the file types of a running chain.
  for (int i = 0; any_result && i < tdr_file_types_.size() && i < tdr_results_.size(); ++i) {
    const int file_type = tdr_file_types_[i];
    // A row removed with its compliance family counts as unchecked.
    auto* check = ui_->input_files_container->findChild<QCheckBox*>(
        QStringLiteral("file_plot_checkbox_") + QString::number(file_type));
    if (check != nullptr && check->isChecked() && tdr_results_[i])
      profiles.append({Core::UsbCable::getFileTypeName(file_type), tdr_results_[i]});
  }
  renderUsbCableTdrPlot(*tdr_plot_, profiles, clear, input_plot_curves_);
}

void UsbCableTool::renderResultPlot(bool clear) {
  // Without a result type there is nothing to choose a plot by, so the plot stays as it is.
  if (!result_plot_ || ui_->result_type_combo->count() == 0)
    return;
  renderUsbCableResultPlot(result_plot_, ui_->result_type_combo->currentData().toInt(), result_,
                           ui_->result_input_type_combo->currentData().toInt(), clear);
}

// Rebuilds the table from the report, whose row 0 holds the column titles and column 0 the row
// titles. A report of 13 rows and 4 columns gives a model of 12 rows and 3 columns.
void UsbCableTool::fillResultTable() {
  report_table_model_.clear();
  ui_->report_verdict_label->clear();
  ui_->report_verdict_label->hide();
  if (!result_)
    return;
  const Core::UsbCableReportTable table = result_->getReportTable(*settings_);
  // Also protects the call of first() below, which needs at least one row.
  if (table.isEmpty())
    return;
  const QString verdict = result_->getVerdict(*settings_);
  ui_->report_verdict_label->setText(verdict);
  ui_->report_verdict_label->setVisible(!verdict.isEmpty());
  const QVector<QString>& header = table.first();
  report_table_model_.setColumnCount(header.size() - 1);
  for (int c = 1; c < header.size(); ++c)
    report_table_model_.setHorizontalHeaderItem(c - 1, new QStandardItem(header[c]));
  for (int r = 1; r < table.size(); ++r) {
    QList<QStandardItem*> items;
    // value() returns an empty text for a cell that is not there, so a row shorter than the header
    // is filled up with blanks.
    for (int c = 1; c < header.size(); ++c) items << new QStandardItem(table[r].value(c));
    report_table_model_.appendRow(items);
    report_table_model_.setVerticalHeaderItem(r - 1, new QStandardItem(table[r].value(0)));
  }
  resizeTableToContents(ui_->report_tableview, true);
  // The result side of the splitter takes only its minimum width: the table asks for room
  // for every column, the verdicts included (measured without the stretched last column).
  QTableView* view = ui_->report_tableview;
  // A stretched last column would report the spare room as its width, so stretching is off while
  // the columns are measured and on again afterwards.
  view->horizontalHeader()->setStretchLastSection(false);
  view->resizeColumnsToContents();
  int width = view->verticalHeader()->sizeHint().width() + 2 * view->frameWidth() +
              view->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < report_table_model_.columnCount(); ++c) width += view->columnWidth(c);
  view->horizontalHeader()->setStretchLastSection(true);
  // The minimum can only grow: a later, narrower table keeps the room of a wider one.
  view->setMinimumWidth(std::max(view->minimumWidth(), width));
}

QString UsbCableTool::askExportPath(const QString& proposed_name, const QString& filter,
                                    const QString& suffix) {
  // The two lists belong together by position: the first suffix goes with the given filter, the
  // empty one with the filter for all files.
  return showSaveDialog(getToolWidget(), tr("Export to File"), proposed_name,
                        typeId() + QStringLiteral("/import_export"),
                        {filter, tr("All Files") + QStringLiteral(" (*)")}, {suffix, QString()});
}

void UsbCableTool::showSaveError(const QString& error) {
  // An empty text means success, so the exports can pass on the outcome of a write without testing
  // it.
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget(), tr("Error Saving File"), error, QMessageBox::Close);
}

void UsbCableTool::onExportReportTableClicked() {
  if (!PELZO_SOFT_ASSERT(result_))
    return;
  const QString path =
      askExportPath(tr("report_table", "filename"), tr("CSV Files") + QStringLiteral(" (*.csv)"),
                    QStringLiteral(".csv"));
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  const QByteArray text = result_->getReportTableCsv(*settings_).toUtf8();
  // The size is passed along with the data, so the UTF-8 bytes are written as they are.
  const QString error = saveDataToFile(path, text.constData(), text.size());
  // Restored before a possible error box, which would otherwise appear under the wait cursor.
  cursor.restore();
  showSaveError(error);
}

void UsbCableTool::onExportFullReportClicked() {
  if (!result_)
    return;
  const QString path =
      askExportPath(tr("USB Cable Report", "filename"),
                    tr("PDF Files") + QStringLiteral(" (*.pdf)"), QStringLiteral(".pdf"));
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  const QString error = writeUsbCablePdfReport(result_plot_, path, settings_, result_);
  // The wait cursor covers the writing of the report; it ends before the redraw and a possible
  // error box.
  cursor.restore();
  // The writer drew every plot of the report into the result plot.
  renderResultPlot(false);
  showSaveError(error);
}

// ---- Calculation and TDR jobs -------------------------------------------------------------

void UsbCableTool::setResult(const QSharedPointer<Core::UsbCableResult>& result) {
  // Replaces the result and updates the buttons. Plot and table keep showing the earlier one until
  // they are redrawn.
  result_ = result;
  updateWidgetStates();
}

void UsbCableTool::updateSettingsFromUi() {
  settings_->setComplianceType(ui_->compliance_type_combo->currentData().toInt());
}

bool UsbCableTool::refuseWhileSolverBusy() const {
  IdeApplicationInterface* application = IdeApplicationInterface::instance();
  const QSharedPointer<LocalMessageComm> comm =
      application != nullptr ? application->getLocalMessageComm() : nullptr;
  // An open session is not the sole sign of work: a TDR chain counts as busy as long as its index
  // is 0 or higher, even if no session is open at that moment. Without an application or a
  // connection that part counts as free.
  const bool busy = (comm && comm->hasActiveSession()) ||
                    (tdr_job_serializer_ && tdr_job_serializer_->index >= 0);
  if (busy)
    emitMessageOutput(MessageLevel::Warning,
                      tr("The solver is busy; try again when the running calculation has ended."));
  return busy;
}

void UsbCableTool::onCalculateClicked() {
  if (refuseWhileSolverBusy())
    return;
  // Replaces the job of the previous run, whose result the tool holds through a shared pointer of
  // its own.
  calculate_job_ = std::make_unique<UsbCableCalculateJob>();
  // Connected before the job starts, so that an early end is not missed.
  connect(calculate_job_.get(), &SolverJob::jobFinished, this,
          &UsbCableTool::onCalculateJobFinished);
  updateSettingsFromUi();
  // Passes the networks as loaded, with the chosen port order set on them, and not the mixed-mode
  // copies made for the plots.
  const bool started = twelvePorts()
                           ? calculate_job_->executeCalculateUsb31TypeC(input_s12p_pn_, settings_)
                           : calculate_job_->executeCalculateUsb31TypeC(
                                 QMap<int, PortNetworkPtr>(input_pns_), settings_);
  // The views keep the previous result until a new one is drawn; the exports wait for it.
  if (started) {
    // Dropped only if the job has started; when the start fails, the earlier result can still be
    // exported.
    result_.reset();
    updateWidgetStates();
  }
}

void UsbCableTool::onCalculateJobFinished(bool all_ok) {
  // Both are needed: a job can end properly although its script did not reach the line that sets
  // the status.
  const bool ok = all_ok && calculate_job_ && calculate_job_->script_status_;
  // A refused or failed run has no result: the last run's table, verdict and plot, kept
  // while this one ran, must not stay beside its input as if they were its own.
  if (ok)
    result_ = calculate_job_->received_result_;
  else
    result_.reset();
  renderResultPlot(false);
  fillResultTable();
  // Comes after the result was set or dropped, because the export buttons depend on it.
  updateWidgetStates();
  // A failed run leaves the user on the current tab.
  if (ok)
    ui_->main_tabwidget->setCurrentWidget(ui_->result_tab);
}

// Queues one job per loaded TDR file and starts the first. The return value is true also when no
// file is there to run.
bool UsbCableTool::onCalculateTdrClicked() {
  if (refuseWhileSolverBusy())
    return false;
  updateSettingsFromUi();
  tdr_results_.clear();
  tdr_job_serializer_ = std::make_unique<SolverJobSerializer>();
  tdr_file_types_.clear();
  tdr_job_index_ = 0;
  // The TDR runs exist for compliance types 0 to 2; for the others the list stays empty and
  // nothing is started.
  if (static_cast<unsigned>(settings_->getComplianceType()) <= 2u) {
    for (int file_type : kTdrFileTypes)
      if (input_pns_.value(file_type))
        tdr_file_types_.append(file_type);
  }
  // One null place per file, so a result is stored by position and a file that fails leaves its
  // place empty.
  tdr_results_.resize(tdr_file_types_.size());
  for (int i = 0; i < tdr_file_types_.size(); ++i)
    tdr_job_serializer_->funcs << [this] { return calculateOneTdrJob(); };
  tdr_job_serializer_->finished = [this](bool all_ok) { onCalculateAllTdrJobsFinished(all_ok); };
  if (tdr_file_types_.isEmpty())
    return true;
  // The index is set to the idle value before the chain starts; refuseWhileSolverBusy() reads the
  // same index.
  tdr_job_serializer_->index = -1;
  return tdr_job_serializer_->executeNextFunc(0, true);
}

// Starts the job for the file at tdr_job_index_. The queued functions are identical, so this
// counter alone decides which file comes next.
bool UsbCableTool::calculateOneTdrJob() {
  tdr_job_ = std::make_unique<TdrTdtJob>();
  connect(tdr_job_.get(), &SolverJob::jobFinished, this,
          &UsbCableTool::onCalculateOneTdrJobFinished);
  const int file_type = tdr_file_types_.value(tdr_job_index_, 0);
  auto* combo = ui_->input_files_container->findChild<QComboBox*>(
      QStringLiteral("file_port_order_combo_") + QString::number(file_type));
  // Advanced before the early returns, so a skipped file does not make the next call try it again.
  ++tdr_job_index_;
  // The rows were rebuilt for the other compliance family while the chain ran: the file is
  // skipped.
  if (combo == nullptr)
    return false;
  // Read when the job starts, not when the chain was queued, so a change made in between applies
  // to the files still waiting.
  const int port_order = combo->currentData().toInt();
  auto settings = QSharedPointer<Core::TdrTdtSettings>::create();
  settings->channel_ports_ = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  settings->simulation_type_ = Core::TdrTdtSettings::Differential;
  settings->port_order_ = port_order;
  settings->source1_channel_ = 1;
  settings->source1_delay_ = {0.0, TimeNs};
  // The second line of the driven pair: port 3 for odd/even order (1->2, 3->4), port 2 for
  // sequential order (1->3, 2->4).
  settings->source2_channel_ = port_order == Core::PortNetwork::PortOrderOddEven ? 3 : 2;
  settings->source2_delay_ = {0.0, TimeNs};
  settings->ideal_tx_line_length_ = {0.0, TimeS};
  // The step divides the period into 1000 points (5 ns / 5 ps), and the 30 ps rise takes 6 of
  // them.
  settings->rise_time_ = {30.0, TimePs};
  settings->period_ = {5.0, TimeNs};
  settings->time_step_ = {5.0, TimePs};
  settings->amplitude_.value = 1.0;
  const PortNetworkPtr network = input_pns_.value(file_type);
  if (!network)
    return false;
  return tdr_job_->runForPortNetwork(network, settings);
}

void UsbCableTool::onCalculateOneTdrJobFinished(bool all_ok) {
  // The counter already points to the next file, so the finished one is a step back: after the
  // first job it is 1 and the result goes to position 0.
  const int position = tdr_job_index_ - 1;
  // The upper bound also covers a list emptied by new inputs during the run: its size is 0 and the
  // late result is dropped.
  if (tdr_job_ && tdr_job_->script_status_ && !tdr_job_->results_.isEmpty() && position >= 0 &&
      position < tdr_results_.size())
    tdr_results_[position] = tdr_job_->results_.first();
  // After a good end the serializer carries on by itself, so nothing is left to do here.
  if (all_ok || !tdr_job_serializer_)
    return;
  // A lost session stops the chain and shows what was collected. The serializer goes with its
  // queued continuation, which would otherwise end the chain a second time.
  const std::function<void(bool)> finished = tdr_job_serializer_->finished;
  // The callback was copied out first, because it is a member of the serializer that is destroyed
  // here.
  tdr_job_serializer_.reset();
  if (finished)
    finished(false);
}

void UsbCableTool::onCalculateAllTdrJobsFinished(bool) {
  // The flag is ignored on purpose of showing partial runs: files that delivered a profile are
  // drawn, the empty places are skipped.
  renderTdrPlot(false);
}

// ---- UI state ------------------------------------------------------------------------------

QString UsbCableTool::typeId() const {
  // Falls back to the built-in id while no type id is set, so settings keys and plot names do not
  // start with an empty part.
  return getTypeId().isEmpty() ? QString::fromLatin1(kId) : getTypeId();
}

QString UsbCableTool::prefixOrTypeId(const QString& prefix) const {
  return prefix.isEmpty() ? typeId() : prefix;
}

void UsbCableTool::saveUiState(QString prefix) {
  // Without run() there are no widgets to read, so the stored values are left as they are.
  if (!ui_)
    return;
  const QString key = prefixOrTypeId(prefix);
  AppSettings::setValue(key + QStringLiteral("/vna_ports_buttongroup"),
                        ui_->vna_ports_buttongroup->checkedId());
  AppSettings::setValue(key + QStringLiteral("/input_files_tab_splitter"),
                        ui_->input_files_tab_splitter->saveState());
  AppSettings::setValue(key + QStringLiteral("/result_tab_splitter"),
                        ui_->result_tab_splitter->saveState());
}

// Reads what saveUiState() wrote under the same prefix. A value that was not stored leaves its
// widget as it is.
void UsbCableTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString key = prefixOrTypeId(prefix);
  const QString radio_key = key + QStringLiteral("/vna_ports_buttongroup");
  if (AppSettings::valueExists(radio_key)) {
    // button() returns null for an id the group does not have, so an unknown stored value keeps
    // the current choice.
    if (QAbstractButton* button =
            ui_->vna_ports_buttongroup->button(AppSettings::getValue(radio_key).toInt()))
      button->setChecked(true);
  }
  for (const auto& [name, splitter] :
       {std::make_pair("/input_files_tab_splitter", ui_->input_files_tab_splitter),
        std::make_pair("/result_tab_splitter", ui_->result_tab_splitter)}) {
    const QString splitter_key = key + QLatin1String(name);
    if (AppSettings::valueExists(splitter_key))
      splitter->restoreState(AppSettings::getValue(splitter_key).toByteArray());
  }
  // setChecked() does not emit the buttonClicked signal the page listens to, so the picker and the
  // visible inputs are adapted to the restored mode here.
  reloadMatrixWidget();
  updateWidgetStates();
}
