#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "core/pcr/pcr_algo.h"
#include "ide/public/ide_application_interface.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/combo_box_items.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_pcr_check/pcr_check_jobs.h"
#include "plugins/tool_pcr_check/pcr_port_order_combo_box_delegate.h"
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"
#include "plugins/tool_pcr_check/pcr_submatrix_combo_box_delegate.h"
#include "ui_pcr_check_tool.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QStyle>
#include <QUrl>

#include <qwt_plot.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

const char kSplitterKey[] = "/plot_controls_splitter_state";
const char kRiseTimeKey[] = "/rise_time_percent_lineedit";
const char kDataRateKey[] = "/data_rate_lineedit";
const char kDataRateUnitKey[] = "/data_rate_unit_combo";
const char kSamplesPerUiKey[] = "/samples_per_ui_spinbox";
const char kPulseShapeKey[] = "/pulse_shape_combo";
const char kExtrapolationKey[] = "/extrapolation_method_combo";

// The shared window widgets of all PCR check tools: none so far, but made only once.
struct PcrCheckWindowWidgets {};
std::unique_ptr<PcrCheckWindowWidgets> widgets_;

const QStringList& bitRateNames() {
  static const QStringList names = {QStringLiteral("bps"), QStringLiteral("kbps"),
                                    QStringLiteral("Mbps"), QStringLiteral("Gbps")};
  return names;
}

QString resultPlotTypeName(int type) {
  switch (type) {
    case PcrResultPulseResponse:
      return PcrCheckTool::tr("Pulse response");
    case PcrResultMagnitude:
      return PcrCheckTool::tr("Magnitude");
    case PcrResultPhase:
      return PcrCheckTool::tr("Phase");
    case PcrResultPassivityReport:
      return PcrCheckTool::tr("Passivity report");
  }
  return QString();
}

// Selects the entry whose item data is the value; an unknown value keeps the selection.
void selectComboData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

QString textColorFor(const QColor& background) {
  const double mean = (background.redF() + background.greenF() + background.blueF()) / 3.0;
  return colorToHexString(mean > 0.5 ? QColor(0, 0, 0) : QColor(255, 255, 255));
}

// The element picker colours each element button by its quality level.
QString qualityStyleSheet() {
  QString sheet = QStringLiteral(
      "QPushButton { background-color: white; color: black; border: 1px solid #c0c0c0; "
      "border-radius: 0px; padding: 2px; border-style: outset; min-height: 1em; }\n"
      "QPushButton:pressed { background-color: #d6d6d6; border-style: inset; "
      "border: 2px solid #000000; }\n"
      "QPushButton:checked { border-style: inset; border: 2px solid #000000; }\n"
      "QPushButton[quality_estimation=\"good\"] { background-color: %1; color: %2; }\n"
      "QPushButton[quality_estimation=\"acceptable\"] { background-color: %3; color: %4; }\n"
      "QPushButton[quality_estimation=\"inconclusive\"] { background-color: %5; color: %6; }\n"
      "QPushButton[quality_estimation=\"poor\"] { background-color: %7; color: %8; }\n"
      "QPushButton[quality_estimation=\"undetermined\"] { background-color: %9; color: %10; }\n");
  for (int level = Core::PcrQualityGood; level <= Core::PcrQualityUndetermined; ++level) {
    const QColor color = Core::pcrQualityLevelColor(level);
    sheet = sheet.arg(colorToHexString(color), textColorFor(color));
  }
  return sheet;
}

// The scroll area of the element picker asks for the picker's whole size, with room for a
// vertical scroll bar, so that a page that is only too low does not also scroll sideways.
class PickerScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override {
    if (widget() == nullptr)
      return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return widget()->sizeHint() + QSize(frame + bar, frame);
  }

 protected:
  // A rebuilt picker changes its size hint; the page's layout has to hear of it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
      updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

PcrCheckTool::PcrCheckTool() = default;

PcrCheckTool::~PcrCheckTool() {
  pn_matrix_widget_.reset();
  check_job_.reset();
  if (export_menu_ && !export_menu_->parent())
    delete export_menu_.data();
}

void PcrCheckTool::setupWindow(IdeWindowInterface* /*window*/) {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_ = std::make_unique<PcrCheckWindowWidgets>();
}

QString PcrCheckTool::getId() const {
  return QString::fromLatin1(kId);
}

QString PcrCheckTool::getTitle(bool full, bool escape_ampersands) const {
  QString title =
      full ? tr("Passivity / Causality / Reciprocity", "full name") : tr("PCR", "short name");
  if (escape_ampersands)
    title.replace(QStringLiteral("&"), QStringLiteral("&&"));
  return title;
}

QIcon PcrCheckTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_pcr_check_icons:"), QStringLiteral("pcr-check"));
}

void PcrCheckTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

void PcrCheckTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

bool PcrCheckTool::ownsWidget(QPointer<QWidget> widget) const {
  return widget.data() == getToolWidget().data();
}

bool PcrCheckTool::supportsAction(ToolActionType action) const {
  return action == Configure;
}

QPointer<QWidget> PcrCheckTool::run() {
  auto* widget = new QWidget();
  ui_ = std::make_unique<Ui::PcrCheckWidget>();
  ui_->setupUi(widget);
  applyDpiScaling(widget);

  setButtonIcon(ui_->add_entry_button, QStringLiteral("archive-insert"));
  setButtonIcon(ui_->remove_entry_button, QStringLiteral("archive-remove"));
  setButtonIcon(ui_->export_entry_button, QStringLiteral("document-export"));
  setButtonIcon(ui_->plot_entry_button, QStringLiteral("office-chart-line"));
  setButtonIcon(ui_->remove_all_entries_button, QStringLiteral("edit-clear"));
  setButtonIcon(ui_->check_selected_button, QStringLiteral("system-run"));
  setButtonIcon(ui_->check_all_button, QStringLiteral("run-build"));
  for (QPushButton* button :
       {ui_->add_entry_button, ui_->remove_entry_button, ui_->export_entry_button,
        ui_->plot_entry_button, ui_->remove_all_entries_button})
    ensureMinimumButtonIconSize(button);
  appendShortcutToToolTip(ui_->add_entry_button);
  appendShortcutToToolTip(ui_->remove_entry_button);

  // The menus have no parent on the first run; the destructor deletes the export menu then.
  export_menu_ = new QMenu(getToolWidget().data());
  ui_->export_entry_button->setMenu(export_menu_);
  export_passive_action_ = new QAction(tr("Export Passive Matrix..."), this);
  export_causal_action_ = new QAction(tr("Export Causal Matrix..."), this);
  export_reciprocal_action_ = new QAction(tr("Export Reciprocal Matrix..."), this);
  connect(export_passive_action_, &QAction::triggered, this,
          &PcrCheckTool::onExportPassiveMatrixTriggered);
  connect(export_causal_action_, &QAction::triggered, this,
          &PcrCheckTool::onExportCausalMatrixTriggered);
  connect(export_reciprocal_action_, &QAction::triggered, this,
          &PcrCheckTool::onExportReciprocalMatrixTriggered);
  export_menu_->addAction(export_passive_action_);
  export_menu_->addAction(export_causal_action_);
  export_menu_->addAction(export_reciprocal_action_);

  plot_menu_.reset(new QMenu(getToolWidget().data()));
  ui_->plot_entry_button->setMenu(plot_menu_.data());

  const QString type_id = getTypeId().isEmpty() ? getId() : getTypeId();
  magnitude_plot_.reset(new PlotWidget(type_id + QStringLiteral("/magnitude_plot")));
  phase_plot_.reset(new PlotWidget(type_id + QStringLiteral("/phase_plot")));
  pulse_response_plot_.reset(new PlotWidget(type_id + QStringLiteral("/pulse_response_plot")));
  total_passivity_plot_.reset(new PlotWidget(type_id + QStringLiteral("/total_passivity_plot")));
  for (const auto& plot :
       {magnitude_plot_, phase_plot_, pulse_response_plot_, total_passivity_plot_})
    plot->getWidget()->setSizeAtLeast(QSize(250, 250));

  // The picker grows with the page up to the size of its buttons and scrolls only where the
  // page is smaller than that; the plot beside it keeps at least its minimum width.
  auto* picker_area = new PickerScrollArea(ui_->result_component_matrix_container);
  picker_area->setObjectName(QStringLiteral("result_component_matrix_scroll_area"));
  picker_area->setFrameShape(QFrame::NoFrame);
  picker_area->setWidgetResizable(true);
  pn_matrix_widget_ = std::make_unique<PortNetworkMatrixWidget>(picker_area);
  pn_matrix_widget_->button_group_->setExclusive(true);
  picker_area->setWidget(pn_matrix_widget_->tabWidget());
  ui_->result_component_matrix_container_layout->addWidget(picker_area);
  pn_matrix_widget_->style_sheet_ = qualityStyleSheet();
  pn_matrix_widget_->append_style_sheet_ = false;
  pn_matrix_widget_->button_callback_ = [this](QPushButton* button, PortNetworkPtr, int, int row,
                                               int column) {
    decorateResultMatrixButton(button, row, column);
  };
  connect(pn_matrix_widget_.get(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &PcrCheckTool::onPnMatrixWidgetButtonsToggled);

  ui_->plot_magnitude_container_layout->addWidget(magnitude_plot_->getWidget());
  ui_->plot_phase_container_layout->addWidget(phase_plot_->getWidget());
  ui_->plot_pulse_response_container_layout->addWidget(pulse_response_plot_->getWidget());
  ui_->plot_total_passivity_container_layout->addWidget(total_passivity_plot_->getWidget());

  ui_->pn_tableview->setModel(&pn_model_);
  pn_model_.setColumnCount(PcrCheckMatrixModel::kColumnCount);
  pn_model_.setHorizontalHeaderLabels(PcrCheckMatrixModel::headerLabels());
  ui_->pn_tableview->setItemDelegateForColumn(PcrCheckMatrixModel::kPortOrderColumn,
                                              new PcrPortOrderComboBoxDelegate(ui_->pn_tableview));
  ui_->pn_tableview->setItemDelegateForColumn(PcrCheckMatrixModel::kSubmatrixColumn,
                                              new PcrSubmatrixComboBoxDelegate(ui_->pn_tableview));
  connect(&pn_model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (item->column() == PcrCheckMatrixModel::kMixedModeColumn)
      updatePnListRowForMixedMode(item->row());
  });

  const double epsilon = std::numeric_limits<double>::epsilon();
  const double largest = std::numeric_limits<double>::max();
  ui_->rise_time_percent_lineedit->setValidator(
      createCLocaleDoubleValidator(epsilon, largest, this));
  ui_->data_rate_lineedit->setValidator(createCLocaleDoubleValidator(epsilon, largest, this));

  for (int shape = Core::PcrPulseGaussian; shape <= Core::PcrPulseRectangularWithGaussian; ++shape)
    ui_->pulse_shape_combo->addItem(Core::pcrDisplayName(static_cast<Core::PcrPulseShape>(shape)),
                                    shape);
  for (int method = Core::PcrExtrapolationZeroPadding; method <= Core::PcrExtrapolationConstant;
       ++method)
    ui_->extrapolation_method_combo->addItem(
        Core::pcrDisplayName(static_cast<Core::PcrExtrapolationMethod>(method)), method);
  for (int unit = DataRateBps; unit <= DataRateGbps; ++unit)
    ui_->data_rate_unit_combo->addItem(bitRateNames().at(unit), unit);
  for (int check = Core::PcrCheckPassivity; check <= Core::PcrCheckReciprocity; ++check)
    ui_->result_check_type_combo->addItem(
        Core::pcrDisplayName(static_cast<Core::PcrCheckType>(check)), check);
  for (int type = PcrResultPulseResponse; type <= PcrResultPassivityReport; ++type)
    ui_->result_result_type_combo->addItem(resultPlotTypeName(type), type);
  connect(ui_->result_check_type_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &PcrCheckTool::onResultCheckTypeChanged);
  connect(ui_->result_result_type_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &PcrCheckTool::onResultResultTypeChanged);

  ui_->plot_controls_splitter->setSizes({1, 16777215});
  ui_->plot_controls_splitter->setStretchFactor(0, 0);
  ui_->plot_controls_splitter->setStretchFactor(1, 1);

  widget->setAcceptDrops(true);
  widget->installEventFilter(this);

  connect(ui_->add_entry_button, &QPushButton::clicked, this, &PcrCheckTool::onAddEntryClicked);
  connect(ui_->remove_entry_button, &QPushButton::clicked, this,
          &PcrCheckTool::onRemoveEntryClicked);
  connect(ui_->remove_all_entries_button, &QPushButton::clicked, this,
          &PcrCheckTool::onRemoveAllEntriesClicked);
  connect(&pn_model_, &QAbstractItemModel::rowsInserted, this, &PcrCheckTool::onPnListChanged);
  connect(&pn_model_, &QAbstractItemModel::rowsRemoved, this, &PcrCheckTool::onPnListChanged);
  connect(ui_->pn_tableview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &PcrCheckTool::onPnListSelectionChanged);
  connect(ui_->pn_tableview->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &PcrCheckTool::onPnListCurrentIndexChanged);
  connect(ui_->rise_time_percent_lineedit, &QLineEdit::textChanged, this,
          &PcrCheckTool::updateWidgetStates);
  connect(ui_->data_rate_lineedit, &QLineEdit::textChanged, this,
          &PcrCheckTool::updateWidgetStates);
  connect(ui_->check_selected_button, &QPushButton::clicked, this,
          &PcrCheckTool::onCheckSelectedClicked);
  connect(ui_->check_all_button, &QPushButton::clicked, this, &PcrCheckTool::onCheckAllClicked);

  if (IdeWindowInterface* window = getWindow()) {
    if (ToolListInterface* list = window->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }

  reloadToolMenus();
  updateWidgetStates();
  onPnListSelectionChanged();
  ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_empty_page);
  renderMagnitudePlot();
  renderPhasePlot();
  renderPulseResponsePlot();
  renderPassivityReportPlot();
  updateWidgetStates();
  setToolWidget(widget);
  return widget;
}

QString PcrCheckTool::prefixOrKey(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

void PcrCheckTool::saveUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = prefixOrKey(prefix);
  AppSettings::setValue(p + kSplitterKey, ui_->plot_controls_splitter->saveState());
  AppSettings::setValue(p + kRiseTimeKey, ui_->rise_time_percent_lineedit->text());
  AppSettings::setValue(p + kDataRateKey, ui_->data_rate_lineedit->text());
  AppSettings::setValue(p + kDataRateUnitKey,
                        bitRateNames().value(ui_->data_rate_unit_combo->currentData().toInt()));
  AppSettings::setValue(p + kSamplesPerUiKey, ui_->samples_per_ui_spinbox->value());
  AppSettings::setValue(p + kPulseShapeKey, Core::pcrStoredName(static_cast<Core::PcrPulseShape>(
                                                ui_->pulse_shape_combo->currentData().toInt())));
  AppSettings::setValue(p + kExtrapolationKey,
                        Core::pcrStoredName(static_cast<Core::PcrExtrapolationMethod>(
                            ui_->extrapolation_method_combo->currentData().toInt())));
}

void PcrCheckTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = prefixOrKey(prefix);
  auto stored = [&p](const char* suffix) -> QVariant {
    const QString key = p + suffix;
    return AppSettings::valueExists(key) ? AppSettings::getValue(key) : QVariant();
  };
  const QVariant splitter = stored(kSplitterKey);
  if (splitter.isValid())
    ui_->plot_controls_splitter->restoreState(splitter.toByteArray());
  const QVariant rise_time = stored(kRiseTimeKey);
  ui_->rise_time_percent_lineedit->setText(rise_time.isValid() ? rise_time.toString()
                                                               : numberToRoundTripString(40));
  const QVariant data_rate = stored(kDataRateKey);
  ui_->data_rate_lineedit->setText(data_rate.isValid() ? data_rate.toString()
                                                       : numberToRoundTripString(20));
  const int unit = bitRateNames().indexOf(stored(kDataRateUnitKey).toString());
  selectComboData(ui_->data_rate_unit_combo, unit >= 0 ? unit : int(DataRateGbps));
  const QVariant samples = stored(kSamplesPerUiKey);
  // A count that does not read as a number gives 0, which the spin box raises to its minimum.
  ui_->samples_per_ui_spinbox->setValue(samples.isValid() ? samples.toInt() : 32);
  selectComboData(ui_->pulse_shape_combo, Core::pcrFromStoredName(stored(kPulseShapeKey).toString(),
                                                                  Core::PcrPulseGaussian));
  selectComboData(ui_->extrapolation_method_combo,
                  Core::pcrFromStoredName(stored(kExtrapolationKey).toString(),
                                          Core::PcrExtrapolationConstant));
  updateWidgetStates();
}

PortNetworkChecker PcrCheckTool::createPortNetworkChecker() const {
  return PortNetworkChecker({}, {}, ui_ ? int(PortNetworkChecker::EvenPorts) : 0);
}

bool PcrCheckTool::eventFilter(QObject* watched, QEvent* event) {
  const bool own_widget = watched && watched == getToolWidget().data();
  if (own_widget && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (acceptDrop(drop, event->type() == QEvent::Drop)) {
      drop->acceptProposedAction();
      return true;
    }
  }
  return ToolBase::eventFilter(watched, event);
}

bool PcrCheckTool::acceptDrop(QDropEvent* event, bool perform) {
  return acceptPortNetworkDrop(
      event != nullptr ? event->mimeData() : nullptr, perform, getToolWidget(),
      [this] { return createPortNetworkChecker(); },
      [this](const QList<PortNetworkPtr>& pns) { addMatricesToInputPnList(pns, false); });
}

void PcrCheckTool::handlePublicAction(int action, PortNetworkPtr pn) {
  handOverPortNetwork(action, pn, getToolWidget(), [this](const PortNetworkPtr& block) {
    return addToInputPnList(block, true);
  });
}

QString PcrCheckTool::addMatricesToInputPnList(const QList<PortNetworkPtr>& pns, bool check) {
  if (check) {
    QList<QPair<PortNetworkPtr, QString>> refused;
    PortNetworkChecker checker = createPortNetworkChecker();
    checker.checkAll(pns, refused);
    if (!refused.isEmpty())
      return portNetworkRefusalLines(refused);
  }
  const int first_new_row = pn_model_.rowCount();
  if (ui_)
    ui_->pn_tableview->setUpdatesEnabled(false);
  for (const PortNetworkPtr& pn : pns) addToInputPnList(pn, false);
  selectInputRow(first_new_row);
  if (ui_)
    ui_->pn_tableview->setUpdatesEnabled(true);
  return QString();
}

QString PcrCheckTool::addToInputPnList(PortNetworkPtr pn, bool check) {
  if (!PELZO_SOFT_ASSERT(pn))
    return QString();
  if (check) {
    const QString refusal = createPortNetworkChecker().check(pn);
    if (!refusal.isEmpty())
      return refusal;
  }
  // The row's own copy: renaming it and editing its port order must not reach the network
  // another tool handed over.
  PortNetworkPtr copy = pn->clone();
  if (copy->getName().isEmpty())
    copy->setName(QFileInfo(copy->getMatrixFile()).fileName());
  pn_model_.appendRow(PcrCheckMatrixModel::createRow(copy));
  if (ui_)
    resizeTableToContents(ui_->pn_tableview, true);
  return QString();
}

void PcrCheckTool::selectInputRow(int row) {
  if (!ui_)
    return;
  const QModelIndex index = pn_model_.index(row, 0);
  if (!index.isValid())
    return;
  ui_->pn_tableview->scrollTo(index, QAbstractItemView::EnsureVisible);
  ui_->pn_tableview->setCurrentIndex(index);
}

void PcrCheckTool::onAddEntryClicked() {
  const QList<PortNetworkPtr> pns = showOpenTouchstoneFilesDialog(
      getToolWidget(), prefixOrKey(QString()) + QStringLiteral("/import_export/dialog_path"),
      createPortNetworkChecker(), true);
  if (!pns.isEmpty())
    addMatricesToInputPnList(pns, false);
}

void PcrCheckTool::onRemoveEntryClicked() {
  if (!ui_)
    return;
  ui_->pn_tableview->setUpdatesEnabled(false);
  const QModelIndex current = ui_->pn_tableview->currentIndex();
  if (current.isValid())
    pn_model_.removeRow(current.row());
  ui_->pn_tableview->setUpdatesEnabled(true);
}

void PcrCheckTool::onRemoveAllEntriesClicked() {
  if (pn_model_.rowCount() > 0)
    pn_model_.removeRows(0, pn_model_.rowCount());
}

void PcrCheckTool::handleActionConfigure() {
  PcrPreferencesDialog dialog(getTypeId(), getToolWidget());
  if (dialog.exec() != QDialog::Accepted)
    return;
  AppSettings::sync();
  if (IdeApplicationInterface* app = IdeApplicationInterface::instance())
    app->restartSolverSystem();
  for (int row = 0; row < pn_model_.rowCount(); ++row)
    updatePnListRowQualityCells(row, pn_model_.item(row, 0)
                                         ->data(PcrCheckMatrixModel::kCheckInfoRole)
                                         .value<Core::PcrCheckInfoPtr>());
  if (ui_)
    resizeTableToContents(ui_->pn_tableview, true);
  updateResultLabels();
  updateResultComponentMatrix();
  updateWidgetStates();
  renderSelectedPlot();
}

void PcrCheckTool::updatePnListRowForMixedMode(int row) {
  if (!PELZO_SOFT_ASSERT(row >= 0 && row < pn_model_.rowCount()))
    return;
  // The model's flags enable the port-order and submatrix cells from the check box; a repaint
  // shows them.
  if (ui_)
    ui_->pn_tableview->viewport()->update();
}

template <class T>
T PcrCheckTool::rowData(int row, int role) const {
  const QStandardItem* item = row >= 0 && row < pn_model_.rowCount()
                                  ? pn_model_.item(row, PcrCheckMatrixModel::kFileColumn)
                                  : nullptr;
  return item != nullptr ? item->data(role).value<T>() : T();
}

int PcrCheckTool::currentRow() const {
  if (!ui_)
    return -1;
  const QModelIndex index = ui_->pn_tableview->currentIndex();
  return index.isValid() ? index.row() : -1;
}

int PcrCheckTool::selectedCheckType() const {
  return ui_ ? ui_->result_check_type_combo->currentData().toInt() : int(Core::PcrCheckPassivity);
}

int PcrCheckTool::selectedResultType() const {
  return ui_ ? ui_->result_result_type_combo->currentData().toInt() : int(PcrResultPulseResponse);
}

Core::PcrSettings PcrCheckTool::getCalculationSettings() const {
  Core::PcrSettings settings;
  if (!ui_)
    return settings;
  // The field shows percent of a unit interval; the record holds the fraction.
  settings.rise_time_ = ui_->rise_time_percent_lineedit->text().toDouble() / 100.0;
  settings.data_rate_ =
      DataRateValue{ui_->data_rate_lineedit->text().toDouble(),
                    static_cast<DataRateUnit>(ui_->data_rate_unit_combo->currentData().toInt())};
  settings.samples_per_ui_ = ui_->samples_per_ui_spinbox->value();
  settings.pulse_shape_ =
      static_cast<Core::PcrPulseShape>(ui_->pulse_shape_combo->currentData().toInt());
  settings.extrapolation_method_ = static_cast<Core::PcrExtrapolationMethod>(
      ui_->extrapolation_method_combo->currentData().toInt());
  return settings;
}

PortNetworkPtr PcrCheckTool::getCurrentPn() const {
  return rowData<PortNetworkPtr>(currentRow(), PcrCheckMatrixModel::kNetworkRole);
}

Core::PcrCheckInfoPtr PcrCheckTool::getCurrentCheckInfo() const {
  return rowData<Core::PcrCheckInfoPtr>(currentRow(), PcrCheckMatrixModel::kCheckInfoRole);
}

PcrInterpolatedEnforcedPnInfoPtr PcrCheckTool::getCurrentEnforcedPnInfo() const {
  return rowData<PcrInterpolatedEnforcedPnInfoPtr>(currentRow(),
                                                   PcrCheckMatrixModel::kEnforcedInfoRole);
}

PcrMatrixSettingsPtr PcrCheckTool::getCurrentMatrixSettings() const {
  return rowData<PcrMatrixSettingsPtr>(currentRow(), PcrCheckMatrixModel::kMatrixSettingsRole);
}

bool PcrCheckTool::getPnMixedModeChecked(int row) const {
  const QStandardItem* item = row >= 0 && row < pn_model_.rowCount()
                                  ? pn_model_.item(row, PcrCheckMatrixModel::kMixedModeColumn)
                                  : nullptr;
  return item != nullptr && item->checkState() == Qt::Checked;
}

bool PcrCheckTool::getCurrentPnMixedModeChecked() const {
  const int row = currentRow();
  return row >= 0 && getPnMixedModeChecked(row);
}

PortNetworkPtr PcrCheckTool::mixedModeForm(const PortNetworkPtr& pn, int port_order) const {
  // The views convert the same row again at every redraw; one cached copy keeps picking an
  // element of a large network quick. The row's network never changes its matrix, and the
  // cache holds it, so its address cannot be reused by another network.
  if (mixed_cache_.source == pn && mixed_cache_.port_order == port_order && mixed_cache_.converted)
    return mixed_cache_.converted;
  PortNetworkPtr copy = pn->clone();
  copy->setPortOrder(port_order);
  copy->convertMatrixToDifferentialWithDefaultMapping(true);
  mixed_cache_ = {pn, port_order, copy};
  return copy;
}

bool PcrCheckTool::selectedComponent(int& row, int& column) const {
  row = -1;
  column = -1;
  if (!pn_matrix_widget_)
    return false;
  const QList<PortNetworkMatrixWidget::Component> checked =
      pn_matrix_widget_->getCheckedComponents(-1);
  if (checked.isEmpty())
    return false;
  row = checked.first().row;
  column = checked.first().column;
  return true;
}

PortNetworkPtr PcrCheckTool::prepareRowForCheck(int row, PcrMatrixSettingsPtr& settings) {
  settings = PcrMatrixSettingsPtr::create();
  const PortNetworkPtr pn = pn_model_.networkAt(row);
  PortNetworkPtr to_send = pn;
  if (pn && getPnMixedModeChecked(row) && pn->getNumPorts() > 3) {
    settings->mixed_mode = true;
    settings->port_order = pn->getPortOrder();
    to_send = pn->clone();
    to_send->convertMatrixToDifferentialWithDefaultMapping(true);
    const QVariant submatrix = rowData<QVariant>(row, PcrCheckMatrixModel::kSubmatrixRole);
    const int s = submatrix.isValid() ? submatrix.toInt() : -1;
    if (s != -1) {
      to_send->setMatrix(to_send->getMatrix().getMixedModeSubmatrix(
                             static_cast<PelzoParameterMatrix::MixedModeSubmatrix>(s)),
                         true);
      settings->submatrix = s;
    }
  }
  return to_send;
}

bool PcrCheckTool::startCheck(const QList<PortNetworkPtr>& pns,
                              const QList<PcrMatrixSettingsPtr>& settings, bool selected_only) {
  const Core::PcrSettings calculation = getCalculationSettings();
  // Settings that the check refuses fail every network alike in the solver, and each row would
  // come back Undetermined. Refused here, before anything is sent, the rows keep their results.
  for (const PortNetworkPtr& pn : pns) {
    if (!pn)
      continue;
    try {
      Core::pcrRefuseUnusableSettings(*pn, calculation);
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error,
                        tr("Check not started for \"%1\": %2")
                            .arg(pn->getName(), QString::fromStdString(getExceptionMessages(e))));
      return false;
    }
  }
  check_job_ = std::make_unique<PcrCheckAllJob>();
  connect(check_job_.get(), &SolverJob::jobFinished, this, &PcrCheckTool::onCheckAllJobFinished);
  check_selected_only_ = selected_only;
  check_settings_ = settings;
  return check_job_->execute(pns, calculation);
}

bool PcrCheckTool::onCheckSelectedClicked() {
  const PortNetworkPtr pn = getCurrentPn();
  if (!PELZO_SOFT_ASSERT(pn))
    return false;
  PortNetworkPtr to_send;
  PcrMatrixSettingsPtr settings;
  try {
    to_send = prepareRowForCheck(currentRow(), settings);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
  return startCheck({to_send}, {settings}, true);
}

bool PcrCheckTool::onCheckAllClicked() {
  QList<PortNetworkPtr> pns;
  QList<PcrMatrixSettingsPtr> settings;
  try {
    for (int row = 0; row < pn_model_.rowCount(); ++row) {
      PcrMatrixSettingsPtr row_settings;
      pns.append(prepareRowForCheck(row, row_settings));
      settings.append(row_settings);
    }
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
  if (!PELZO_SOFT_ASSERT(!pns.empty()))
    return false;
  return startCheck(pns, settings, false);
}

void PcrCheckTool::onCheckAllJobFinished(bool all_ok) {
  // A script that failed outside its loop over the networks sent no result at all; the output
  // pane shows why, and the rows keep what they had.
  const QList<PcrMatrixSettingsPtr> settings = std::move(check_settings_);
  check_settings_.clear();
  if (!all_ok || !check_job_ || !check_job_->scriptSucceeded())
    return;
  // How each network was sent goes into its row with the results, not before: a check that
  // fails as a whole leaves the rows' records matching the results they keep.
  const auto adopt = [this, &settings](int row, int index) {
    if (index < settings.size() && settings[index])
      pn_model_.item(row, PcrCheckMatrixModel::kFileColumn)
          ->setData(QVariant::fromValue(settings[index]), PcrCheckMatrixModel::kMatrixSettingsRole);
  };
  if (check_selected_only_) {
    if (currentRow() >= 0)
      adopt(currentRow(), 0);
  } else {
    for (int row = 0; row < pn_model_.rowCount(); ++row) adopt(row, row);
  }
  storeCheckResults(check_job_->results_, check_selected_only_);
}

void PcrCheckTool::storeCheckResults(const QList<Core::PcrCheckInfoPtr>& results,
                                     bool selected_only) {
  if (selected_only) {
    const int row = currentRow();
    if (row >= 0) {
      const Core::PcrCheckInfoPtr info = results.value(0);
      if (info)
        updateCheckInfoForRowWithSubmatrix(info, row);
      updatePnListRowForResult(row, info);
    }
  } else {
    for (int row = 0; row < pn_model_.rowCount(); ++row) {
      const Core::PcrCheckInfoPtr info = results.value(row);
      if (info)
        updateCheckInfoForRowWithSubmatrix(info, row);
      updatePnListRowForResult(row, info);
    }
  }
  updateResultLabels();
  updateResultComponentMatrix();
  updateWidgetStates();
  renderSelectedPlot();
}

void PcrCheckTool::updateCheckInfoForRowWithSubmatrix(Core::PcrCheckInfoPtr info, int row) {
  const PortNetworkPtr orig_pn = pn_model_.networkAt(row);
  if (!info || !orig_pn)
    return;
  try {
    for (int t = Core::PcrCheckPassivity; t <= Core::PcrCheckReciprocity; ++t) {
      Core::PcrCommonInfo* result = info->checkInfo(t);
      const PortNetworkPtr enforced = result ? result->model_pn_ : PortNetworkPtr();
      if (!enforced || enforced->getNumPorts() == orig_pn->getNumPorts())
        continue;
      const QVariant submatrix = rowData<QVariant>(row, PcrCheckMatrixModel::kSubmatrixRole);
      std::optional<int> sm_type;
      if (submatrix.isValid() && submatrix.toInt() != -1)
        sm_type = submatrix.toInt();
      PELZO_HARD_ASSERT(sm_type.has_value());
      PELZO_HARD_ASSERT(getPnMixedModeChecked(row) == true);
      PELZO_HARD_ASSERT(orig_pn->getNumPorts() == enforced->getNumPorts() * 2);
      PELZO_HARD_ASSERT(orig_pn->getNumPorts() >= 4);

      // The port order the network was sent with, should the row's have changed since. The
      // mixed-mode form is made once for the three checks (and kept for the views).
      const PcrMatrixSettingsPtr ms =
          rowData<PcrMatrixSettingsPtr>(row, PcrCheckMatrixModel::kMatrixSettingsRole);
      PelzoParameterMatrix full =
          mixedModeForm(orig_pn, ms ? ms->port_order : orig_pn->getPortOrder())->getMatrix();
      const std::vector<double> f = full.getFreqValues(FrequencyHz);
      PelzoParameterMatrix block = enforced->getMatrix();
      if (block.getFreqValues(FrequencyHz) != f)
        block.interpolate(f);
      full.replaceMixedModeSubmatrix(
          block, static_cast<PelzoParameterMatrix::MixedModeSubmatrix>(*sm_type));
      const int num_ports = full.getNumPorts();
      enforced->setMatrix(std::move(full), true);
      info->shiftToSubmatrix(t, *sm_type, num_ports);
    }
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

void PcrCheckTool::updatePnListRowForResult(int row, Core::PcrCheckInfoPtr info) {
  if (!PELZO_SOFT_ASSERT(row >= 0 && row < pn_model_.rowCount()))
    return;
  QStandardItem* item = pn_model_.item(row, PcrCheckMatrixModel::kFileColumn);
  item->setData(QVariant::fromValue(info), PcrCheckMatrixModel::kCheckInfoRole);
  auto enforced = PcrInterpolatedEnforcedPnInfoPtr::create();
  const PortNetworkPtr pn = pn_model_.networkAt(row);
  if (pn && info) {
    const std::vector<double> f = pn->getMatrix().getFreqValues(FrequencyHz);
    auto resampled = [&f](const PortNetworkPtr& model) -> PortNetworkPtr {
      if (!model)
        return PortNetworkPtr();
      // A model on the input's points is already what the views need.
      if (model->getMatrix().getFreqValues(FrequencyHz) == f)
        return model;
      // Resampling needs more than two points; such a row keeps no enforced network.
      if (f.size() <= 2)
        return PortNetworkPtr();
      try {
        PortNetworkPtr copy = model->clone();
        PelzoParameterMatrix matrix = copy->getMatrix();
        matrix.interpolate(f);
        copy->setMatrix(std::move(matrix), true);
        return copy;
      } catch (const std::exception& e) {
        emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
        return PortNetworkPtr();
      }
    };
    enforced->passive = resampled(info->passivity_info_.model_pn_);
    enforced->causal = resampled(info->causality_info_.model_pn_);
    enforced->reciprocal = resampled(info->reciprocity_info_.model_pn_);
  }
  item->setData(QVariant::fromValue(enforced), PcrCheckMatrixModel::kEnforcedInfoRole);
  updatePnListRowQualityCells(row, info);
  if (ui_)
    resizeTableToContents(ui_->pn_tableview, true);
}

void PcrCheckTool::updatePnListRowQualityCells(int row, Core::PcrCheckInfoPtr info) {
  int levels[3] = {Core::PcrQualityUndetermined, Core::PcrQualityUndetermined,
                   Core::PcrQualityUndetermined};
  VoltageValue estimates[3] = {{0.0, 2}, {0.0, 2}, {0.0, 2}};
  if (info) {
    const Core::PcrQualityRanges ranges = Core::pcrLoadQualityRanges();
    const Core::PcrCommonInfo* infos[3] = {&info->passivity_info_, &info->causality_info_,
                                           &info->reciprocity_info_};
    for (int i = 0; i < 3; ++i) {
      levels[i] = infos[i]->getQualityLevel(ranges);
      estimates[i] = infos[i]->getWorstQualityEstimation().value_or(
          VoltageValue{std::numeric_limits<double>::quiet_NaN(), 1});
    }
  }
  for (int i = 0; i < 3; ++i)
    setQualityEstimationCellStyles(pn_model_.item(row, PcrCheckMatrixModel::kPassivityColumn + i),
                                   levels[i], estimates[i]);
}

QString PcrCheckTool::componentName(const PortNetworkPtr& pn, int row, int column) {
  if (!pn || row < 0 || column < 0)
    return QString();
  const PelzoParameterMatrix& m = pn->getMatrix();
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(column), true));
}

void PcrCheckTool::updateResultLabels() {
  if (!ui_)
    return;
  QLabel* quality_label = ui_->result_matrix_quality_estimation_label;
  QLabel* matrix_label = ui_->result_freq_matrix_compliance_label;
  QLabel* element_label = ui_->result_freq_component_compliance_label;
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const int t = selectedCheckType();
  const Core::PcrCommonInfo* result = info ? info->checkInfo(t) : nullptr;
  if (!result) {
    quality_label->hide();
    matrix_label->hide();
    element_label->hide();
    return;
  }
  const int level = result->getQualityLevel(Core::pcrLoadQualityRanges());
  const VoltageValue worst = result->getWorstQualityEstimation().value_or(
      VoltageValue{std::numeric_limits<double>::quiet_NaN(), 1});
  const QString quality = QStringLiteral("%1 (%2)").arg(
      Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)), pcrVoltageText(worst));
  const QString percentage = QString::number(result->percentage_, 'f', 0);
  QString element_text;
  switch (t) {
    case Core::PcrCheckPassivity:
      quality_label->setText(tr("Matrix passivity: %1").arg(quality));
      matrix_label->setText(tr("Matrix frequency passivity: %1%").arg(percentage));
      break;
    case Core::PcrCheckCausality: {
      quality_label->setText(tr("Matrix causality: %1").arg(quality));
      matrix_label->setText(tr("Matrix frequency causality: %1%").arg(percentage));
      // Without a picked element there is nothing to name, so the element line stays hidden.
      int row = -1;
      int column = -1;
      if (selectedComponent(row, column)) {
        // The element is named as the picker names it: in mixed-mode form for a row checked so.
        PortNetworkPtr named = getCurrentPn();
        const PcrMatrixSettingsPtr ms = getCurrentMatrixSettings();
        if (named && ms && ms->mixed_mode) {
          try {
            named = mixedModeForm(named, ms->port_order);
          } catch (const std::exception& e) {
            emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
          }
        }
        const Core::PcrComponentInfo* element =
            info->causality_info_.findComponentInfo(row, column);
        element_text =
            tr("%1 frequency causality: %2%")
                .arg(componentName(named, row, column),
                     element ? QString::number(element->percentage_, 'f', 0) : QString());
      }
      break;
    }
    case Core::PcrCheckReciprocity:
      quality_label->setText(tr("Matrix reciprocity: %1").arg(quality));
      matrix_label->setText(tr("Matrix frequency reciprocity: %1%").arg(percentage));
      break;
  }
  quality_label->show();
  matrix_label->show();
  element_label->setText(element_text);
  element_label->setVisible(!element_text.isEmpty());
}

void PcrCheckTool::updateResultComponentMatrix() {
  if (!ui_ || !pn_matrix_widget_)
    return;
  const PortNetworkPtr pn = getCurrentPn();
  const PcrMatrixSettingsPtr ms = getCurrentMatrixSettings();
  if (!pn || !ms || selectedResultType() == PcrResultPassivityReport) {
    pn_matrix_widget_->clearMatrices();
    return;
  }
  try {
    PortNetworkPtr shown = pn;
    std::optional<int> submatrix;
    if (ms->mixed_mode) {
      shown = mixedModeForm(pn, ms->port_order);
      if (ms->submatrix != -1)
        submatrix = ms->submatrix;
    }
    pn_matrix_widget_->setTabNames({QString()});
    pn_matrix_widget_->mixed_mode_submatrix_ = submatrix;
    pn_matrix_widget_->reloadTabWidgetMatrices(shown);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

void PcrCheckTool::decorateResultMatrixButton(QPushButton* button, int row, int column) {
  if (!button)
    return;
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const int t = selectedCheckType();
  int level = Core::PcrQualityUndetermined;
  VoltageValue estimate{0.0, 2};
  QString extra;
  if (info) {
    level = info->getQualityLevel(t, row, column, Core::pcrLoadQualityRanges());
    estimate = info->getQualityEstimation(t, row, column).value_or(VoltageValue{0.0, 2});
    if (t == Core::PcrCheckCausality) {
      const Core::PcrComponentInfo* element = info->causality_info_.findComponentInfo(row, column);
      extra = tr("Frequency causality: %1%")
                  .arg(QString::number(element ? element->percentage_ : 0.0, 'f', 0));
    }
  }
  button->setProperty("quality_estimation",
                      Core::pcrStoredName(static_cast<Core::PcrQualityLevel>(level)));
  QString tip = level == Core::PcrQualityUndetermined
                    ? tr("Quality estimation: Undetermined")
                    : tr("Quality estimation: %1 (%2)")
                          .arg(Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)),
                               pcrVoltageText(estimate));
  if (!extra.isEmpty())
    tip += QLatin1Char('\n') + extra;
  button->setToolTip(tip);
}

void PcrCheckTool::onResultCheckTypeChanged() {
  if (!ui_)
    return;
  const int t = selectedCheckType();
  if (t != Core::PcrCheckPassivity && selectedResultType() == PcrResultPassivityReport)
    selectComboData(ui_->result_result_type_combo, PcrResultPulseResponse);
  setComboBoxItemEnabled(ui_->result_result_type_combo, t == Core::PcrCheckPassivity,
                         QVariant(int(PcrResultPassivityReport)));
  updateResultLabels();
  updateResultComponentMatrix();
  renderSelectedPlot();
}

void PcrCheckTool::onResultResultTypeChanged() {
  updateWidgetStates();
  // The picker is empty for the passivity report; leaving it needs the elements back.
  updateResultComponentMatrix();
  renderSelectedPlot();
}

void PcrCheckTool::onPnMatrixWidgetButtonsToggled() {
  updateResultLabels();
  renderSelectedPlot();
}

void PcrCheckTool::onPnListChanged() {
  updateWidgetStates();
}

void PcrCheckTool::onPnListSelectionChanged() {
  updateResultLabels();
  updateResultComponentMatrix();
  updateWidgetStates();
  renderSelectedPlot();
}

void PcrCheckTool::onPnListCurrentIndexChanged() {
  if (!ui_)
    return;
  const QModelIndex index = ui_->pn_tableview->currentIndex();
  if (index.isValid() && index.column() >= PcrCheckMatrixModel::kPassivityColumn &&
      index.column() <= PcrCheckMatrixModel::kReciprocityColumn)
    selectComboData(ui_->result_check_type_combo,
                    index.column() - PcrCheckMatrixModel::kPassivityColumn);
  updateResultComponentMatrix();
}

void PcrCheckTool::updateWidgetStates() {
  if (!ui_)
    return;
  const bool has_current = currentRow() >= 0;
  const bool has_rows = pn_model_.rowCount() > 0;
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const PcrMatrixSettingsPtr ms = getCurrentMatrixSettings();
  const bool mixed = ms ? ms->mixed_mode : getCurrentPnMixedModeChecked();
  ui_->remove_entry_button->setEnabled(has_current);
  ui_->export_entry_button->setEnabled(has_current && !mixed && info);
  ui_->plot_entry_button->setEnabled(has_current);
  ui_->remove_all_entries_button->setEnabled(has_rows);
  ui_->results_groupbox->setEnabled(has_current);
  const bool passive = info && info->passivity_info_.model_pn_;
  const bool causal = info && info->causality_info_.model_pn_;
  const bool reciprocal = info && info->reciprocity_info_.model_pn_;
  if (export_passive_action_)
    export_passive_action_->setEnabled(passive);
  if (export_causal_action_)
    export_causal_action_->setEnabled(causal);
  if (export_reciprocal_action_)
    export_reciprocal_action_->setEnabled(reciprocal);
  if (plot_original_menu_)
    plot_original_menu_->setEnabled(bool(getCurrentPn()));
  if (plot_passive_menu_)
    plot_passive_menu_->setEnabled(passive);
  if (plot_causal_menu_)
    plot_causal_menu_->setEnabled(causal);
  if (plot_reciprocal_menu_)
    plot_reciprocal_menu_->setEnabled(reciprocal);
  // The rate is tested only when the rise time passed, so one field at a time shows red.
  const bool edits_ok = setLineEditValidStyle(ui_->rise_time_percent_lineedit) &&
                        setLineEditValidStyle(ui_->data_rate_lineedit);
  ui_->check_selected_button->setEnabled(edits_ok && has_current);
  ui_->check_all_button->setEnabled(edits_ok && has_rows);
  ui_->result_component_matrix_container->setVisible(has_current && selectedResultType() !=
                                                                        PcrResultPassivityReport);
}

PortNetworkPtr PcrCheckTool::currentEnforcedPn(int check) const {
  const PcrInterpolatedEnforcedPnInfoPtr enforced = getCurrentEnforcedPnInfo();
  if (!enforced)
    return PortNetworkPtr();
  switch (check) {
    case Core::PcrCheckPassivity:
      return enforced->passive;
    case Core::PcrCheckCausality:
      return enforced->causal;
    case Core::PcrCheckReciprocity:
      return enforced->reciprocal;
  }
  return PortNetworkPtr();
}

void PcrCheckTool::exportModel(int check) {
  const Core::PcrCheckInfoPtr check_info = getCurrentCheckInfo();
  if (!PELZO_SOFT_ASSERT(check_info))
    return;
  const Core::PcrCommonInfo* result = check_info->checkInfo(check);
  const PortNetworkPtr pn = result ? result->model_pn_ : PortNetworkPtr();
  if (!PELZO_SOFT_ASSERT(pn))
    return;
  // The model as the check made it, at its own points (for a checked submatrix the full
  // mixed-mode matrix), not the resampled copy of the views.
  showSaveTouchstoneDialog(pn, QString(), getToolWidget(),
                           prefixOrKey(QString()) + QStringLiteral("/import_export"));
}

void PcrCheckTool::onExportPassiveMatrixTriggered() {
  exportModel(Core::PcrCheckPassivity);
}

void PcrCheckTool::onExportCausalMatrixTriggered() {
  exportModel(Core::PcrCheckCausality);
}

void PcrCheckTool::onExportReciprocalMatrixTriggered() {
  exportModel(Core::PcrCheckReciprocity);
}

void PcrCheckTool::reloadToolMenus() {
  IdeWindowInterface* window = getWindow();
  ToolListInterface* list = window != nullptr ? window->getToolList() : nullptr;
  if (list == nullptr || !plot_menu_)
    return;
  // Without a registered plot tool there is nothing to hand the networks to.
  const QString plot_type = QStringLiteral("component_plot");
  if (!ToolBase::create(plot_type))
    return;
  using Provider = ComponentPlotDataPtr (PcrCheckTool::*)() const;
  struct Submenu {
    QSharedPointer<QMenu>* member;
    QString title;
    Provider provider;
  };
  const Submenu submenus[] = {
      {&plot_original_menu_, tr("Original"), &PcrCheckTool::createOriginalPlotData},
      {&plot_passive_menu_, tr("Passive"), &PcrCheckTool::createPassivePlotData},
      {&plot_causal_menu_, tr("Causal"), &PcrCheckTool::createCausalPlotData},
      {&plot_reciprocal_menu_, tr("Reciprocal"), &PcrCheckTool::createReciprocalPlotData},
  };
  const QPointer<PcrCheckTool> self(this);
  for (const Submenu& submenu : submenus) {
    if (*submenu.member)
      plot_menu_->removeAction((*submenu.member)->menuAction());
    const Provider provider = submenu.provider;
    *submenu.member =
        toolListInterfaceSmartMenu<ComponentPlotInterface>(list, plot_type, [self, provider](int) {
          return self ? (self.data()->*provider)() : ComponentPlotDataPtr();
        });
    if (*submenu.member) {
      (*submenu.member)->setTitle(submenu.title);
      plot_menu_->addMenu(submenu.member->data());
    }
  }
  updateWidgetStates();
}

ComponentPlotDataPtr PcrCheckTool::createPlotData(const PortNetworkPtr& pn) {
  if (!pn)
    return ComponentPlotDataPtr();
  auto data = ComponentPlotDataPtr::create();
  data->setSourcePortNetwork(pn->clone());
  return data;
}

ComponentPlotDataPtr PcrCheckTool::createOriginalPlotData() const {
  return createPlotData(getCurrentPn());
}

ComponentPlotDataPtr PcrCheckTool::createPassivePlotData() const {
  return createPlotData(currentEnforcedPn(Core::PcrCheckPassivity));
}

ComponentPlotDataPtr PcrCheckTool::createCausalPlotData() const {
  return createPlotData(currentEnforcedPn(Core::PcrCheckCausality));
}

ComponentPlotDataPtr PcrCheckTool::createReciprocalPlotData() const {
  return createPlotData(currentEnforcedPn(Core::PcrCheckReciprocity));
}

namespace {

// A network name in a rich-text title: escaped, and kept on one line.
QString titleName(const QString& name) {
  return name.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&#160;"));
}

QString checkTypeName(int check) {
  return Core::pcrDisplayName(static_cast<Core::PcrCheckType>(check));
}

QString qualityText(const std::optional<VoltageValue>& estimate, int level) {
  if (!estimate)
    return PcrCheckTool::tr("Quality Estimation: %1")
        .arg(Core::pcrDisplayName(Core::PcrQualityUndetermined));
  return PcrCheckTool::tr("Quality Estimation: %1 (%2)")
      .arg(Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)),
           pcrVoltageText(*estimate));
}

// The element's quality text of one check: undetermined without an estimate.
QString elementQualityText(const Core::PcrCheckInfoPtr& info, int check, int row, int column) {
  const std::optional<VoltageValue> estimate =
      info ? info->getQualityEstimation(check, row, column) : std::nullopt;
  const int level = estimate
                        ? info->getQualityLevel(check, row, column, Core::pcrLoadQualityRanges())
                        : int(Core::PcrQualityUndetermined);
  return qualityText(estimate, level);
}

QList<QSharedPointer<PlotCurveSettings>> newCurveSettings(PlotWidget* plot, int count) {
  QList<QSharedPointer<PlotCurveSettings>> list;
  for (int i = 0; i < count; ++i)
    list.append(QSharedPointer<PlotCurveSettings>::create(0, plot->getSettings()));
  return list;
}

std::vector<double> scaled(const QVector<double>& values, double factor) {
  std::vector<double> out(size_t(values.size()));
  for (int i = 0; i < values.size(); ++i) out[size_t(i)] = values[i] * factor;
  return out;
}

}  // namespace

void PcrCheckTool::renderSelectedPlot() {
  if (!ui_)
    return;
  switch (selectedResultType()) {
    case PcrResultPulseResponse:
      ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_pulse_response_page);
      renderPulseResponsePlot(false);
      break;
    case PcrResultMagnitude:
      ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_magnitude_page);
      renderMagnitudeOrPhasePlot(true, false);
      break;
    case PcrResultPhase:
      ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_phase_page);
      renderMagnitudeOrPhasePlot(false, false);
      break;
    case PcrResultPassivityReport:
      if (selectedCheckType() == Core::PcrCheckPassivity) {
        ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_total_passivity_page);
        renderPassivityReportPlot(false);
      } else {
        ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_empty_page);
      }
      break;
    default:
      break;
  }
}

void PcrCheckTool::renderMagnitudePlot() {
  renderMagnitudeOrPhasePlot(true, false);
}

void PcrCheckTool::renderPhasePlot() {
  renderMagnitudeOrPhasePlot(false, false);
}

void PcrCheckTool::renderMagnitudeOrPhasePlot(bool magn, bool clear) {
  PlotWidget* plot = magn ? magnitude_plot_.data() : phase_plot_.data();
  if (!plot)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = magn ? tr("Magnitude") : tr("Phase");
  PortNetworkPtr pn = getCurrentPn();
  int row = -1;
  int col = -1;
  if (clear || !pn || !selectedComponent(row, col)) {
    plot->render(false);
    return;
  }
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const PcrMatrixSettingsPtr ms = getCurrentMatrixSettings();
  const int t = selectedCheckType();
  QList<QSharedPointer<PlotCurveSettings>>& curves = magn ? magnitude_curves_ : phase_curves_;
  curves = newCurveSettings(plot, 2);

  if ((ms && ms->mixed_mode) || (!ms && getCurrentPnMixedModeChecked())) {
    try {
      pn = mixedModeForm(pn, ms ? ms->port_order : pn->getPortOrder());
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    }
  }
  const QString name = componentName(pn, row, col);
  auto addElementCurve = [&](const PortNetworkPtr& source, const QString& title,
                             const QSharedPointer<PlotCurveSettings>& settings) {
    if (row >= source->getNumPorts() || col >= source->getNumPorts())
      return;
    const PelzoParameterMatrix& m = source->getMatrix();
    const std::uint64_t r = std::uint64_t(row);
    const std::uint64_t c = std::uint64_t(col);
    CurveQwtPlotCurve* curve = plot->addCurve(title, QwtPlot::yLeft, settings);
    setCurveSamples(curve, m.getFreqValues(FrequencyGHz),
                    magn ? m.getMagn(r, c) : m.getAngle(r, c));
  };
  addElementCurve(pn, tr("%1 Original").arg(name), curves[0]);
  if (const PortNetworkPtr enforced = currentEnforcedPn(t))
    addElementCurve(enforced, tr("%1 Enforced").arg(name), curves[1]);

  plot->getSettings()->plot_title_text_ =
      QStringLiteral("%1 Report for %2 (%3)<br><small>%4</small>")
          .arg(checkTypeName(t).toHtmlEscaped(), titleName(pn->getName()), name.toHtmlEscaped(),
               elementQualityText(info, t, row, col).toHtmlEscaped());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft,
                                               magn ? tr("Magnitude") : tr("Phase (degrees)"));
  if (!plot->render(false))
    renderMagnitudeOrPhasePlot(magn, true);
}

void PcrCheckTool::renderPulseResponsePlot(bool clear) {
  PlotWidget* plot = pulse_response_plot_.data();
  if (!plot)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Pulse Response");
  int row = -1;
  int col = -1;
  const bool selected = selectedComponent(row, col);
  const int t = selectedCheckType();
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  QVector<double> orig;
  PortNetworkPtr m;
  if (info) {
    orig = info->getOriginalResponse(t, row, col);
    if (const Core::PcrCommonInfo* result = info->checkInfo(t))
      m = result->model_pn_;
  }
  if (clear || !m || !selected || !info || orig.isEmpty()) {
    plot->render(false);
    return;
  }
  pulse_response_curves_ = newCurveSettings(plot, 2);
  const QString name = componentName(m, row, col);
  const std::vector<double> time = scaled(info->getTimeValues(t, row, col), 1e9);
  if (row < m->getNumPorts() && col < m->getNumPorts()) {
    CurveQwtPlotCurve* curve =
        plot->addCurve(tr("%1 Original").arg(name), QwtPlot::yLeft, pulse_response_curves_[0]);
    setCurveSamples(curve, time, scaled(orig, 1000.0));
  }
  const QVector<double> model = info->getModelResponse(t, row, col);
  if (!model.isEmpty()) {
    CurveQwtPlotCurve* curve =
        plot->addCurve(tr("%1 Enforced").arg(name), QwtPlot::yLeft, pulse_response_curves_[1]);
    setCurveSamples(curve, time, scaled(model, 1000.0));
  }
  plot->getSettings()->plot_title_text_ =
      QStringLiteral("%1 Report for %2 (%3)<br><small>%4</small>")
          .arg(checkTypeName(t).toHtmlEscaped(), titleName(m->getName()), name.toHtmlEscaped(),
               elementQualityText(info, t, row, col).toHtmlEscaped());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Time (ns)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Pulse Response (mV)"));
  if (!plot->render(false))
    renderPulseResponsePlot(true);
}

void PcrCheckTool::renderPassivityReportPlot(bool clear) {
  PlotWidget* plot = total_passivity_plot_.data();
  if (!plot)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Passivity Report");
  const PortNetworkPtr pn = getCurrentPn();
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  if (clear || !pn || !info || info->passivity_info_.norms_.isEmpty()) {
    plot->render(false);
    return;
  }
  const Core::PcrPassivityInfo& passivity = info->passivity_info_;
  const std::vector<double> f = pn->getMatrix().getFreqValues(FrequencyGHz);
  if (f.empty()) {
    plot->render(false);
    return;
  }
  const double fmin = *std::min_element(f.begin(), f.end());
  const double fmax = *std::max_element(f.begin(), f.end());
  total_passivity_curves_ = newCurveSettings(plot, 4);

  const QVector<double>& norms = passivity.norms_;
  const size_t n_points = std::min(f.size(), size_t(norms.size()));
  CurveQwtPlotCurve* norm_curve =
      plot->addCurve(tr("Norm 2"), QwtPlot::yLeft, total_passivity_curves_[0]);
  setCurveSamples(norm_curve, f, std::vector<double>(norms.begin(), norms.begin() + int(n_points)));
  const double nmax = *std::max_element(norms.begin(), norms.end());
  const double nmin = *std::min_element(norms.begin(), norms.end());
  CurveQwtPlotCurve* limit =
      plot->addCurve(tr("Limit"), QwtPlot::yLeft, total_passivity_curves_[1]);
  setCurveSamples(limit, std::vector<double>{fmin, fmax}, std::vector<double>{1.0, 1.0});

  const QVector<double>& np_starts = passivity.non_passive_starts_;
  const QVector<double>& np_stops = passivity.non_passive_ends_;
  if (PELZO_SOFT_ASSERT(np_starts.size() == np_stops.size())) {
    // The ranges are drawn as one horizontal line below both the norm and the limit.
    const double low = std::min(1.0, nmin);
    const double high = std::max(1.0, nmax);
    const double span = high - low;
    double y = low - span / 10.0;
    if (std::abs(span) < std::numeric_limits<double>::epsilon())
      y -= 1.0;
    auto addArea = [&](const QString& title, const QSharedPointer<PlotCurveSettings>& settings,
                       double x0, double x1, bool legend) {
      CurveQwtPlotCurve* curve = plot->addCurve(title, QwtPlot::yLeft, settings, false);
      setCurveSamples(curve, std::vector<double>{x0, x1}, std::vector<double>{y, y});
      if (!legend)
        curve->setItemAttribute(QwtPlotItem::Legend, false);
      curve->attach(plot->getQwtPlot());
      settings->readSettings(curve);
    };
    const int n = np_starts.size();
    for (int i = 0; i <= n; ++i) {
      const double x0 = i == 0 ? fmin : np_stops[i - 1] * 1e-9;
      const double x1 = i < n ? np_starts[i] * 1e-9 : fmax;
      addArea(tr("Passive Area"), total_passivity_curves_[2], x0, x1, i == 0);
      if (i < n)
        addArea(tr("Non-Passive Area"), total_passivity_curves_[3], np_starts[i] * 1e-9,
                np_stops[i] * 1e-9, i == 0);
    }
    // Fixed looks: render applies them to every area curve of a kind.
    total_passivity_curves_[2]->setColorsSet(true);
    total_passivity_curves_[2]->setCurveColor(QStringLiteral("#00FF00"));
    total_passivity_curves_[2]->setThickness(1);
    total_passivity_curves_[3]->setColorsSet(true);
    total_passivity_curves_[3]->setCurveColor(QStringLiteral("#FF00FF"));
    total_passivity_curves_[3]->setThickness(4);
  }

  const std::optional<VoltageValue> worst = passivity.getWorstQualityEstimation();
  const int level = worst ? passivity.getQualityLevel(Core::pcrLoadQualityRanges())
                          : int(Core::PcrQualityUndetermined);
  plot->getSettings()->plot_title_text_ =
      QStringLiteral(
          "Total Passivity Report for %1<br><small>%2</small><br><small><em>%3</em>"
          "</small>")
          .arg(titleName(pn->getName()), qualityText(worst, level).toHtmlEscaped(),
               tr("Max(Norm 2) = %1").arg(QString::number(nmax, 'f', 3)).toHtmlEscaped());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Norm2"));
  plot->render(false);
}

QList<QMenu*> PcrCheckTool::plotSubmenus() const {
  return {plot_original_menu_.data(), plot_passive_menu_.data(), plot_causal_menu_.data(),
          plot_reciprocal_menu_.data()};
}
