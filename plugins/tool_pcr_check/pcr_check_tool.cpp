// The PCR check page: the tool's identity, building the page, its stored state, the
// result view (quality labels, the element picker and the result combos) and the states
// of its widgets. The input list, the runs, the plots and the exports stand in the
// pcr_check_tool_*.cpp files beside it.

#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/combo_box_items.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_pcr_check/pcr_port_order_combo_box_delegate.h"
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"
#include "plugins/tool_pcr_check/pcr_submatrix_combo_box_delegate.h"

#include "plugins/tool_pcr_check/pcr_check_jobs.h"
#include "ui_pcr_check_tool.h"

#include <qwt_plot.h>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

// These keys are suffixes; prefixOrKey() supplies the part before them, so pages saved under
// different prefixes keep separate values. After a change to a suffix, restoreUiState() no longer
// finds the value stored under the old one and takes the default.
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

// The place in the list has to equal the value of the unit's enum. run() looks a name up by that
// value, and restoreUiState() takes the place of a stored name as the value, so a new unit must go
// into the enum and this list at the same position.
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
  // The combo emits its change signal only when the index really changes, so selecting the entry
  // that is already current runs no slot.
  const int index = combo->findData(value);
  if (index >= 0)
    combo->setCurrentIndex(index);
}

// Picks black or white text by the mean of the three colour channels. Yellow (1, 1, 0) has a mean
// of 0.67 and gets black text; pure blue (0, 0, 1) has 0.33 and gets white.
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
  // arg() with two strings fills the two lowest markers still left, so the first round takes %1
  // and %2, the second %3 and %4, up to %9 and %10. The rules in the sheet must therefore stand in
  // the order of the level enum, or the levels swap colours.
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
  // QScrollArea caps its own hint at a multiple of the font height, which a large picker can
  // exceed. With a frame of 1 and a scroll bar 16 wide, a picker of 100 x 80 asks for 118 x 82
  // here.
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
    // QScrollArea installs itself as event filter on the widget given to setWidget(), which is how
    // the request arrives here. The event still has to go on to the base class, which resizes the
    // widget on it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
      updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

PcrCheckTool::PcrCheckTool() = default;

PcrCheckTool::~PcrCheckTool() {
  // The picker's callback holds this object, so the picker and the job are dropped first, while
  // the other members they might reach still exist.
  pn_matrix_widget_.reset();
  check_job_.reset();
  // Setting a menu on a button does not pass its ownership on, so a menu without a parent has to
  // be freed here. One with a parent is deleted along with that parent and must be left alone.
  if (export_menu_ && !export_menu_->parent())
    delete export_menu_.data();
}

void PcrCheckTool::setupWindow(IdeWindowInterface* /*window*/) {
  // The pointer is a global of this file and not a member, so a second call, even on another tool
  // object, trips the assertion and keeps the first set of widgets.
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_ = std::make_unique<PcrCheckWindowWidgets>();
}

QString PcrCheckTool::getId() const {
  return QString::fromLatin1(kId);
}

QString PcrCheckTool::getTitle(bool full, bool escape_ampersands) const {
  // The second argument of tr() tells translators which form is meant; it is not shown.
  QString title =
      full ? tr("Passivity / Causality / Reciprocity", "full name") : tr("PCR", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon PcrCheckTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_pcr_check_icons:"), QStringLiteral("pcr-check"));
}

void PcrCheckTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

void PcrCheckTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

// Only the page's outermost widget matches; a button or table inside it gives false.
bool PcrCheckTool::ownsWidget(QPointer<QWidget> widget) const {
  return widget.data() == getToolWidget().data();
}

bool PcrCheckTool::supportsAction(ToolActionType action) const {
  return action == Configure;
}

// Builds the page in an order the later steps depend on: the form first, then plots and picker,
// then the table model and the combos, then the signals. Connecting earlier would let the setup
// itself trigger slots that use widgets not yet made.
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
  // The actions belong to the tool object. QMenu::addAction() takes no ownership of an existing
  // action, so deleting the menu does not delete them.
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

  // The plots get ids under the type id, with the tool's id as the substitute when that is empty.
  // prefixOrKey() applies the same rule to the stored settings.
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
  // One element at a time can be checked, which is what lets selectedComponent() take the first of
  // the checked ones as the selection.
  pn_matrix_widget_->button_group_->setExclusive(true);
  picker_area->setWidget(pn_matrix_widget_->tabWidget());
  ui_->result_component_matrix_container_layout->addWidget(picker_area);
  // The sheet selects on the property quality_estimation, which decorateResultMatrixButton() sets
  // on the buttons through the callback below. The callback ignores the network it is given,
  // because the decoration reads the check result of the current row.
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

  // Must come before the selection signals are connected further down: a view makes a new
  // selection model when its model is set, and connections to the former one would no longer hear
  // anything.
  ui_->pn_tableview->setModel(&pn_model_);
  pn_model_.setColumnCount(PcrCheckMatrixModel::kColumnCount);
  pn_model_.setHorizontalHeaderLabels(PcrCheckMatrixModel::headerLabels());
  ui_->pn_tableview->setItemDelegateForColumn(PcrCheckMatrixModel::kPortOrderColumn,
                                              new PcrPortOrderComboBoxDelegate(ui_->pn_tableview));
  ui_->pn_tableview->setItemDelegateForColumn(PcrCheckMatrixModel::kSubmatrixColumn,
                                              new PcrSubmatrixComboBoxDelegate(ui_->pn_tableview));
  // itemChanged comes for a change of text, tick or role data in whatever column, so the column
  // test is needed. A change that the row update itself makes to the mixed-mode cell would also
  // come back here.
  connect(&pn_model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    if (item->column() == PcrCheckMatrixModel::kMixedModeColumn)
      updatePnListRowForMixedMode(item->row());
  });

  // With epsilon, about 2.2e-16, as the lower bound, zero and negative numbers are out of range
  // while tiny positive ones remain allowed. That fits the "positive number" wording in
  // updateWidgetStates().
  const double epsilon = std::numeric_limits<double>::epsilon();
  const double largest = std::numeric_limits<double>::max();
  ui_->rise_time_percent_lineedit->setValidator(
      createCLocaleDoubleValidator(epsilon, largest, this));
  ui_->data_rate_lineedit->setValidator(createCLocaleDoubleValidator(epsilon, largest, this));

  // Here and in the loops below the enum value goes in as item data. The readers use currentData()
  // and selectComboData() searches by it, so the order of the entries may change without changing
  // what is stored or selected. The loops do need enums without gaps.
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
  // Connected only after the combos are filled: the first addItem() into an empty combo makes that
  // entry current and would already run the slot.
  connect(ui_->result_check_type_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &PcrCheckTool::onResultCheckTypeChanged);
  connect(ui_->result_result_type_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &PcrCheckTool::onResultResultTypeChanged);

  // QSplitter scales sizes that do not add up to its own, so this pair gives the first pane as
  // little as its minimum allows and the second the rest. The stretch factors keep it so when the
  // window grows: the extra room goes to the second pane.
  ui_->plot_controls_splitter->setSizes({1, 16777215});
  ui_->plot_controls_splitter->setStretchFactor(0, 0);
  ui_->plot_controls_splitter->setStretchFactor(1, 1);

  // The page is a plain QWidget without drop handlers of its own, so its drag and drop events have
  // to be caught by the event filter of this object.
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
  // textChanged comes for typed text and for setText() alike, also while the number is incomplete,
  // so the red marking and the check buttons follow each keystroke.
  connect(ui_->rise_time_percent_lineedit, &QLineEdit::textChanged, this,
          &PcrCheckTool::updateWidgetStates);
  connect(ui_->data_rate_lineedit, &QLineEdit::textChanged, this,
          &PcrCheckTool::updateWidgetStates);
  connect(ui_->check_selected_button, &QPushButton::clicked, this,
          &PcrCheckTool::onCheckSelectedClicked);
  connect(ui_->check_all_button, &QPushButton::clicked, this, &PcrCheckTool::onCheckAllClicked);

  if (IdeWindowInterface* window = getWindow()) {
    // The connection is queued, so the menus are rebuilt from the event loop and not while the
    // tool list is still announcing its change. It goes by name, so a renamed reloadToolMenus()
    // would fail only at run time, not in the compiler.
    if (ToolListInterface* list = window->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }

  reloadToolMenus();
  updateWidgetStates();
  // The list has sent no signal yet, so the slot and the plot renderers are called once by hand to
  // bring labels, picker and plots in line with the list as it stands.
  onPnListSelectionChanged();
  ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_empty_page);
  renderMagnitudePlot();
  renderPhasePlot();
  renderPulseResponsePlot();
  renderPassivityReportPlot();
  updateWidgetStates();
  // ownsWidget() compares with the widget set here, so it recognises the new page only from this
  // point on.
  setToolWidget(widget);
  return widget;
}

// A given prefix wins, then the type id, then the tool's id. Saving and restoring both go through
// here, so the same prefix leads them to the same keys.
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
  // The texts are stored as they stand, even when they are not valid numbers. setText() does not
  // apply the validator, so such a text comes back on restoring and is marked again by
  // updateWidgetStates().
  AppSettings::setValue(p + kRiseTimeKey, ui_->rise_time_percent_lineedit->text());
  AppSettings::setValue(p + kDataRateKey, ui_->data_rate_lineedit->text());
  // The unit is stored by name, not by number: the fourth entry goes out as "Gbps", and
  // restoreUiState() finds its place again with indexOf(). value() is used because, unlike at(),
  // it accepts an index outside the list.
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
  // An invalid variant means that nothing was stored under the key, and the setting then takes its
  // default: rise time 40, data rate 20 in Gbps, 32 samples, Gaussian pulse and constant
  // extrapolation. A name that is not in the unit list also ends at Gbps.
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

// Without a built page this and selectedResultType() answer with the entry that run() puts first
// into the combo, so callers see the same start value before and after the page exists.
int PcrCheckTool::selectedCheckType() const {
  return ui_ ? ui_->result_check_type_combo->currentData().toInt() : int(Core::PcrCheckPassivity);
}

int PcrCheckTool::selectedResultType() const {
  return ui_ ? ui_->result_result_type_combo->currentData().toInt() : int(PcrResultPulseResponse);
}

// Both outputs are set to -1 before anything can fail, so on false the caller holds no leftover
// position from an earlier call.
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

QString PcrCheckTool::componentName(const PortNetworkPtr& pn, int row, int column) {
  return pcrComponentName(pn, row, column);
}

// Fills the text lines above the plot from the current row's result for the selected check type. A
// row without that result hides all three labels, so that no text of the row shown before remains.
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
  // Elements that are no verdict are named, with why, beside a Poor level or after an
  // undetermined one, with what the rated elements read.
  const QString quality =
      pcrCheckQualityText(getCurrentPn(), *result, Core::pcrLoadQualityRanges());
  // Without decimals the number is rounded, so 99.6 reads as 100% and 0.4 as 0%.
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
          // If the conversion throws, the assignment does not happen: the network stays in its
          // original form, the line is still shown with that form's element name, and the error
          // goes to the message output.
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
  // The causality case alone fills this text. For the other checks it is empty, and the label has
  // to be hidden because it may still be visible from an earlier causality view.
  element_label->setText(element_text);
  element_label->setVisible(!element_text.isEmpty());
}

// Rebuilds the element picker for the current row. The settings kept from the row's last check
// decide between single-ended and mixed-mode form, not the present tick in the list, so the
// buttons match the result that colours them. A row not yet checked has no settings and gets an
// empty picker, as does the passivity report, which is not about single elements.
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
    // Stays empty when the whole matrix is shown, which covers single-ended rows and the
    // mixed-mode total (-1). A value of 0 to 3 stands for DD, DC, CD or CC.
    std::optional<int> submatrix;
    if (ms->mixed_mode) {
      shown = mixedModeForm(pn, ms->port_order);
      if (ms->submatrix != -1)
        submatrix = ms->submatrix;
    }
    // The tab name and the submatrix are set ahead of the reload, so that it already finds them.
    // When mixedModeForm() throws, none of these lines has run and the picker keeps the elements
    // it had.
    pn_matrix_widget_->setTabNames({QString()});
    pn_matrix_widget_->mixed_mode_submatrix_ = submatrix;
    pn_matrix_widget_->reloadTabWidgetMatrices(shown);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

// Gives one element button its quality level, for the colour, and a tooltip with the estimate or
// the reason why there is none. Everything is read afresh from the current row and the selected
// check type; without a result the button stays undetermined.
void PcrCheckTool::decorateResultMatrixButton(QPushButton* button, int row, int column) {
  if (!button)
    return;
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const int t = selectedCheckType();
  int level = Core::PcrQualityUndetermined;
  VoltageValue estimate{0.0, 2};
  QString extra;
  QString unrated;
  if (info) {
    const Core::PcrQualityRanges ranges = Core::pcrLoadQualityRanges();
    level = info->getQualityLevel(t, row, column, ranges);
    const Core::PcrCommonInfo* result = info->checkInfo(t);
    const Core::PcrComponentInfo* component =
        result ? result->findComponentInfo(row, column) : nullptr;
    if (component)
      unrated = component->unratedReason(ranges);
    estimate = info->getQualityEstimation(t, row, column).value_or(VoltageValue{0.0, 2});
    if (t == Core::PcrCheckCausality) {
      const Core::PcrComponentInfo* element = info->causality_info_.findComponentInfo(row, column);
      extra = tr("Frequency causality: %1%")
                  .arg(QString::number(element ? element->percentage_ : 0.0, 'f', 0));
    }
  }
  // The stored names have to be the words the selectors in qualityStyleSheet() compare with, such
  // as "good" or "poor". Qt evaluates these selectors when it styles a widget, so changing the
  // property on a button already styled does not recolour it by itself.
  button->setProperty("quality_estimation",
                      Core::pcrStoredName(static_cast<Core::PcrQualityLevel>(level)));
  // The order matters: a stated reason for a missing rating says more than the level and comes
  // first, then the plain undetermined text. The estimate is shown only with a rated level, so the
  // zero put in for a missing estimate does not appear beside "Undetermined".
  QString tip = !unrated.isEmpty() ? tr("Quality estimation: %1").arg(pcrUnratedText(unrated))
                : level == Core::PcrQualityUndetermined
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
  // The passivity report goes with the passivity check alone. The selection has to be moved off it
  // here, since disabling an entry does not deselect it. The move runs onResultResultTypeChanged()
  // at once, before the lines below.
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

// The picker itself is not rebuilt here: the signal comes from its own buttons, and reloading it
// at this point would replace the choice the user has just made.
void PcrCheckTool::onPnMatrixWidgetButtonsToggled() {
  updateResultLabels();
  renderSelectedPlot();
}

// Qt keeps the selection and the current cell apart and signals them separately. This slot
// refreshes the whole result view for a new selection, while onPnListCurrentIndexChanged() follows
// the current cell, which can move to a quality cell without changing the selection.
void PcrCheckTool::onPnListSelectionChanged() {
  updateResultLabels();
  updateResultComponentMatrix();
  updateWidgetStates();
  renderSelectedPlot();
}

void PcrCheckTool::onPnListCurrentIndexChanged() {
  if (!ui_)
    return;
  // A click in a quality cell also selects the matching check type. Column 5 gives 5 - 4 = 1,
  // which must be the value of the causality check, so the three quality columns have to stay in
  // the order of the check type enum.
  const QModelIndex index = ui_->pn_tableview->currentIndex();
  if (index.isValid() && index.column() >= PcrCheckMatrixModel::kPassivityColumn &&
      index.column() <= PcrCheckMatrixModel::kReciprocityColumn)
    selectComboData(ui_->result_check_type_combo,
                    index.column() - PcrCheckMatrixModel::kPassivityColumn);
  // Needed even when the check type stays the same: the current cell may have moved to another
  // row, and the combo sends no signal for an unchanged index.
  updateResultComponentMatrix();
}

// Derives the enabled and visible states anew from the list, the current row's result and the two
// edit fields. It remembers nothing between calls, so it can be called again after whatever
// change. Before run() has made the form it does nothing.
void PcrCheckTool::updateWidgetStates() {
  if (!ui_)
    return;
  const bool has_current = currentRow() >= 0;
  const bool has_rows = pn_model_.rowCount() > 0;
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const PcrMatrixSettingsPtr ms = getCurrentMatrixSettings();
  // Once a row has been checked, the mode used for that check counts; until then the tick in the
  // list decides.
  const bool mixed = ms ? ms->mixed_mode : getCurrentPnMixedModeChecked();
  ui_->remove_entry_button->setEnabled(has_current);
  // Export needs a check result and a single-ended row. This opens the menu only; its three
  // actions are switched one by one below.
  ui_->export_entry_button->setEnabled(has_current && !mixed && info);
  ui_->plot_entry_button->setEnabled(has_current);
  ui_->remove_all_entries_button->setEnabled(has_rows);
  ui_->results_groupbox->setEnabled(has_current);
  // One check may have produced a model network while another has not, so each of the three flags
  // governs just its own export action and its own plot menu.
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
  const bool rise_time_ok = setLineEditValidStyle(ui_->rise_time_percent_lineedit);
  const bool edits_ok = rise_time_ok && setLineEditValidStyle(ui_->data_rate_lineedit);
  // A grey check button says what it waits for: the red field first, then the list.
  QString bad_setting;
  if (!rise_time_ok)
    bad_setting = tr("The rise time must be a positive number.");
  else if (!edits_ok)
    bad_setting = tr("The data rate must be a positive number.");
  // Both buttons share the complaint about the fields and add their own about the list; an empty
  // text means there is nothing to wait for. With valid fields and two rows but no current one,
  // the first button asks for a selection while the second can be used.
  QString why_not_selected = bad_setting;
  if (why_not_selected.isEmpty() && !has_current)
    why_not_selected = tr("Select a matrix in the list first.");
  QString why_not_all = bad_setting;
  if (why_not_all.isEmpty() && !has_rows)
    why_not_all = tr("Add a matrix first.");
  setEnabledOrSayWhy(ui_->check_selected_button, why_not_selected);
  setEnabledOrSayWhy(ui_->check_all_button, why_not_all);
  // The container is hidden for the passivity report, where updateResultComponentMatrix() empties
  // the picker as well, and also while no row is current. The test of the result type is why
  // onResultResultTypeChanged() calls this method.
  ui_->result_component_matrix_container->setVisible(has_current && selectedResultType() !=
                                                                        PcrResultPassivityReport);
}
