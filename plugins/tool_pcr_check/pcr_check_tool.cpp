#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "ide/public/ide_application_interface.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_pcr_check/pcr_check_jobs.h"
#include "plugins/tool_pcr_check/pcr_port_order_combo_box_delegate.h"
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"
#include "plugins/tool_pcr_check/pcr_submatrix_combo_box_delegate.h"
#include "ui_pcr_check_tool.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

const char kBlocksMimeType[] = "application/x-pelzo-blocks";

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
    plot->getWidget()->setMinimumSize(250, 250);

  pn_matrix_widget_ =
      std::make_unique<PortNetworkMatrixWidget>(ui_->result_component_matrix_container);
  pn_matrix_widget_->button_group_->setExclusive(true);
  ui_->result_component_matrix_container_layout->addWidget(pn_matrix_widget_->tabWidget());
  pn_matrix_widget_->style_sheet_ = qualityStyleSheet();
  pn_matrix_widget_->append_style_sheet_ = false;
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
  const QMimeData* data = event ? event->mimeData() : nullptr;
  if (!data)
    return false;
  if (data->hasUrls()) {
    QStringList paths;
    for (const QUrl& url : data->urls()) {
      const QString path = url.toLocalFile();
      if (!path.isEmpty() && hasTouchstoneExtension(path))
        paths.append(path);
    }
    if (paths.isEmpty())
      return false;
    if (perform) {
      const QList<PortNetworkPtr> pns =
          loadTouchstoneFiles(paths, getToolWidget(), createPortNetworkChecker());
      addMatricesToInputPnList(pns, false);
    }
    return true;
  }
  if (data->hasFormat(QString::fromLatin1(kBlocksMimeType))) {
    QList<QPair<PortNetworkPtr, QString>> refused;
    PortNetworkChecker checker = createPortNetworkChecker();
    const QList<PortNetworkPtr> accepted =
        checker.checkAll(decodePortNetworkBlocksMimeData(data), refused);
    if (accepted.isEmpty() && refused.isEmpty())
      return false;
    if (perform) {
      addMatricesToInputPnList(accepted, false);
      if (!refused.isEmpty()) {
        QStringList lines;
        for (const auto& failure : refused)
          lines.append(QStringLiteral("%1: %2").arg(failure.first->getName(), failure.second));
        modalQuestions().messageBox(
            QMessageBox::Warning, getToolWidget(), tr("Couldn't Add Some Matrices"),
            tr("The following matrices could not be loaded:\n") + lines.join(QLatin1Char('\n')),
            QMessageBox::Close, QMessageBox::NoButton);
      }
    }
    return true;
  }
  return false;
}

void PcrCheckTool::handlePublicAction(int action, PortNetworkPtr pn) {
  if (!PELZO_SOFT_ASSERT(pn))
    return;
  if (action != 0) {
    PELZO_SOFT_ASSERT(0);
    return;
  }
  const QString error = addToInputPnList(pn, true);
  if (!error.isEmpty())
    modalQuestions().messageBox(QMessageBox::Critical, getToolWidget(), tr("Error Adding Matrix"),
                                error, QMessageBox::Close, QMessageBox::NoButton);
}

QString PcrCheckTool::addMatricesToInputPnList(const QList<PortNetworkPtr>& pns, bool check) {
  if (check) {
    QList<QPair<PortNetworkPtr, QString>> refused;
    PortNetworkChecker checker = createPortNetworkChecker();
    checker.checkAll(pns, refused);
    if (!refused.isEmpty()) {
      QStringList lines;
      for (const auto& failure : refused)
        lines.append(QStringLiteral("%1: %2").arg(failure.first->getName(), failure.second));
      return lines.join(QLatin1Char('\n'));
    }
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
          VoltageValue{std::numeric_limits<double>::quiet_NaN(), 2});
    }
  }
  for (int i = 0; i < 3; ++i)
    setQualityEstimationCellStyles(pn_model_.item(row, PcrCheckMatrixModel::kPassivityColumn + i),
                                   levels[i], estimates[i]);
}

// The result views, plots, exports and check runs come with the check results.
void PcrCheckTool::updateResultLabels() {}
void PcrCheckTool::updateResultComponentMatrix() {}
void PcrCheckTool::renderSelectedPlot() {}
void PcrCheckTool::renderMagnitudeOrPhasePlot(bool, bool) {}
void PcrCheckTool::renderMagnitudePlot() {
  renderMagnitudeOrPhasePlot(true);
}
void PcrCheckTool::renderPhasePlot() {
  renderMagnitudeOrPhasePlot(false);
}
void PcrCheckTool::renderPulseResponsePlot(bool) {}
void PcrCheckTool::renderPassivityReportPlot(bool) {}
void PcrCheckTool::onExportPassiveMatrixTriggered() {}
void PcrCheckTool::onExportCausalMatrixTriggered() {}
void PcrCheckTool::onExportReciprocalMatrixTriggered() {}
void PcrCheckTool::onResultCheckTypeChanged() {}
void PcrCheckTool::onResultResultTypeChanged() {}
void PcrCheckTool::onPnMatrixWidgetButtonsToggled() {}
void PcrCheckTool::onPnListChanged() {
  updateWidgetStates();
}
void PcrCheckTool::onPnListSelectionChanged() {}
void PcrCheckTool::onPnListCurrentIndexChanged() {}
bool PcrCheckTool::onCheckSelectedClicked() {
  return false;
}
bool PcrCheckTool::onCheckAllClicked() {
  return false;
}
void PcrCheckTool::onCheckAllJobFinished(bool) {}
void PcrCheckTool::reloadToolMenus() {}

void PcrCheckTool::updateWidgetStates() {
  if (!ui_)
    return;
  // Nothing to check yet: the check run arrives with the results, so its buttons stay off.
  ui_->check_selected_button->setEnabled(false);
  ui_->check_all_button->setEnabled(false);
  const bool has_rows = pn_model_.rowCount() > 0;
  ui_->remove_entry_button->setEnabled(has_rows);
  ui_->remove_all_entries_button->setEnabled(has_rows);
  ui_->export_entry_button->setEnabled(false);
  ui_->plot_entry_button->setEnabled(false);
}
