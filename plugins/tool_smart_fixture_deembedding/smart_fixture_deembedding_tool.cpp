#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include "ide/public/ide_window_interface.h"
#include "ide/public/solver_job_serializer.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_fixture_characterization/common_fixture_characterization_t_parameters_job.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_combo_box_delegates.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_component_grids.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLocale>
#include <QMetaType>

#include <limits>

std::unique_ptr<SmartFixtureDeembeddingTool::WindowRecord> SmartFixtureDeembeddingTool::widgets_;

SmartFixtureDeembeddingTool::SmartFixtureDeembeddingTool() {
  // Slots 21 and 22 take a combo box; connections by name and queued ones need the type.
  static const int combo_type = qRegisterMetaType<QComboBox*>("QComboBox*");
  (void)combo_type;
}

SmartFixtureDeembeddingTool::~SmartFixtureDeembeddingTool() {
  job_serializer_.reset();
  t_parameters_job_.reset();
  ui_.reset();
}

void SmartFixtureDeembeddingTool::setupWindow() {
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_ = std::make_unique<WindowRecord>();
}

QString SmartFixtureDeembeddingTool::getId() const {
  return QString::fromLatin1(kId);
}

QString SmartFixtureDeembeddingTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Smart Fixture De-Embedding", "full name")
                       : tr("Smart Fixture De-Embedding", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon SmartFixtureDeembeddingTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_smart_fixture_deembedding_icons:"),
                         QStringLiteral("fixture_deembedding"));
}

void SmartFixtureDeembeddingTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

void SmartFixtureDeembeddingTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

bool SmartFixtureDeembeddingTool::ownsWidget(QPointer<QWidget> widget) const {
  return widget.data() == getToolWidget().data();
}

void SmartFixtureDeembeddingTool::saveUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = getTypeId();
  (void)prefix;
}

void SmartFixtureDeembeddingTool::restoreUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = getTypeId();
  (void)prefix;
}

QString SmartFixtureDeembeddingTool::typeId() const {
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

QSharedPointer<PlotWidget> SmartFixtureDeembeddingTool::plot(int index) const {
  const QSharedPointer<PlotWidget> plots[] = {input_total_plot_,
                                              input_2x_plot_,
                                              input_1x_plot_,
                                              result_plot_,
                                              deembedding_sensitivity_plot_,
                                              fixture_quality_plot_};
  return index >= 0 && index < 6 ? plots[index] : QSharedPointer<PlotWidget>();
}

// ---- run ---------------------------------------------------------------------------------

QPointer<QWidget> SmartFixtureDeembeddingTool::run() {
  QPointer<QWidget> top = new QWidget();
  ui_ = std::make_unique<Ui_SmartFixtureDeembeddingWidget>();
  ui_->setupUi(top);
  applyDpiScaling(top);
  setupToolIcons();
  ui_->dut_8_fixture_8_radiobutton->hide();
  ui_->tabWidget->setCurrentIndex(0);
  updatePageTabs();
  ui_->extract_fixtures_checkbox->hide();
  ui_->extract_fixtures_label->hide();

  ui_->total_block_port_definition_combo->addItem(
      QCoreApplication::translate("QObject", "1->2, 3->4, ... , 2N-1->2N"), 0);
  ui_->total_block_port_definition_combo->addItem(
      QCoreApplication::translate("QObject", "1->N+1, 2->N+2, ... , N->2N"), 1);

  createComponentGrid(12, ui_->components_total_widget, ui_->components_total_gridlayout,
                      total_component_row_labels_, total_component_column_labels_,
                      total_component_checkboxes_);
  createComponentGrid(12, ui_->components_result_widget, ui_->components_result_gridlayout,
                      result_component_row_labels_, result_component_column_labels_,
                      result_component_checkboxes_);
  createComponentGrid(4, ui_->components_2x_widget, ui_->components_2x_gridlayout,
                      fixture_2x_component_row_labels_, fixture_2x_component_column_labels_,
                      fixture_2x_component_checkboxes_);
  createComponentGrid(4, ui_->components_1x_widget, ui_->components_1x_gridlayout,
                      fixture_1x_component_row_labels_, fixture_1x_component_column_labels_,
                      fixture_1x_component_checkboxes_);
  createComponentGrid(
      4, ui_->dut_components_sensitivity_widget, ui_->dut_components_sensitivity_gridlayout,
      dut_sensitivity_component_row_labels_, dut_sensitivity_component_column_labels_,
      dut_sensitivity_component_checkboxes_);
  createComponentGrid(
      4, ui_->fixture1_components_sensitivity_widget,
      ui_->fixture1_components_sensitivity_gridlayout, fixture1_sensitivity_component_row_labels_,
      fixture1_sensitivity_component_column_labels_, fixture1_sensitivity_component_checkboxes_);
  createComponentGrid(
      4, ui_->fixture2_components_sensitivity_widget,
      ui_->fixture2_components_sensitivity_gridlayout, fixture2_sensitivity_component_row_labels_,
      fixture2_sensitivity_component_column_labels_, fixture2_sensitivity_component_checkboxes_);
  createComponentGrid(
      4, ui_->fixture3_components_sensitivity_widget,
      ui_->fixture3_components_sensitivity_gridlayout, fixture3_sensitivity_component_row_labels_,
      fixture3_sensitivity_component_column_labels_, fixture3_sensitivity_component_checkboxes_);
  createComponentGrid(
      4, ui_->fixture4_components_sensitivity_widget,
      ui_->fixture4_components_sensitivity_gridlayout, fixture4_sensitivity_component_row_labels_,
      fixture4_sensitivity_component_column_labels_, fixture4_sensitivity_component_checkboxes_);

  fixture_quality_component_checkboxes_.clear();
  for (int port = 1; port <= 12; ++port) {
    QVector<QCheckBox*> row;
    for (int column = 1; column <= 2; ++column)
      row.append(ui_->fixture_quality_components_widget->findChild<QCheckBox*>(
          QStringLiteral("fixture_quality_p%1_%2_checkbox").arg(port).arg(column)));
    fixture_quality_component_checkboxes_.append(row);
  }
  fixture_index_checkboxes_.clear();
  for (int port = 1; port <= 12; ++port)
    fixture_index_checkboxes_.append(ui_->fixture_index_widget->findChild<QCheckBox*>(
        QStringLiteral("fixture_index_%1_checkbox").arg(port)));

  for (QLineEdit* edit :
       {ui_->tier1_constant_error_lineedit, ui_->tier1_freq_dependent_error_lineedit}) {
    auto* validator = new QDoubleValidator(0.0, std::numeric_limits<double>::max(), 1000, this);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
  }
  for (QComboBox* combo :
       {ui_->ideal_line_time_length_2x_unit_combo, ui_->ideal_line_time_length_1x_unit_combo,
        ui_->ideal_line_time_length_total_unit_combo,
        ui_->ideal_line_time_length_result_unit_combo})
    for (int unit : timeUnitComboValues())
      combo->addItem(EnumBase<Time>::getDisplayableName(unit), unit);

  ui_->result_pn_label->installEventFilter(this);

  fixture_2x_model_.setColumnCount(3);
  fixture_2x_model_.setHorizontalHeaderLabels(
      {tr("Name of Thru"), tr("Fixture Type"), tr("Port Definition")});
  ui_->thru_table->setModel(&fixture_2x_model_);
  fixture_type_delegate_ = new FixtureTypeComboBoxDelegate(ui_->thru_table);
  ui_->thru_table->setItemDelegateForColumn(1, fixture_type_delegate_);
  auto* thru_port_order_delegate = new LoadPortOrderComboBoxDelegate(ui_->thru_table);
  ui_->thru_table->setItemDelegateForColumn(2, thru_port_order_delegate);
  // The rows a change names are copied back, not the current row: an edit of another row (a
  // check mark, a delegate commit after the selection moved) must not be lost.
  connect(&fixture_2x_model_, &QAbstractItemModel::dataChanged, this,
          &SmartFixtureDeembeddingTool::onThruTableRowsChanged);
  connect(fixture_type_delegate_, &ComboBoxDelegate::changedValueCommited, this,
          &SmartFixtureDeembeddingTool::onFixtureThruFixtureTypeComboChanged);
  connect(thru_port_order_delegate, &ComboBoxDelegate::changedValueCommited, this,
          &SmartFixtureDeembeddingTool::onFixtureThruPortOrderComboChanged);
  connect(ui_->thru_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SmartFixtureDeembeddingTool::onFixtureThruTableSelectionChanged);
  connect(ui_->thru_merge_paired_fixtures_button, &QAbstractButton::clicked, this,
          &SmartFixtureDeembeddingTool::onThruMergedPairedFixturesClicked);
  connect(ui_->fixture_2x_tdr_method_checkbox, &QAbstractButton::toggled, this,
          &SmartFixtureDeembeddingTool::onFixtureThruTdrMethodToggled);
  onFixtureThruTableDataChanged();
  onFixtureThruTableSelectionChanged();

  fixture_1x_model_.setColumnCount(2);
  fixture_1x_model_.setHorizontalHeaderLabels({tr("Fixture Name"), tr("Port Definition")});
  ui_->table1xView->setModel(&fixture_1x_model_);
  auto* fixture_port_order_delegate = new LoadPortOrderComboBoxDelegate(ui_->table1xView);
  ui_->table1xView->setItemDelegateForColumn(1, fixture_port_order_delegate);
  connect(&fixture_1x_model_, &QAbstractItemModel::dataChanged, this,
          &SmartFixtureDeembeddingTool::onFixture1xTableDataChanged);
  connect(fixture_port_order_delegate, &ComboBoxDelegate::comboIndexChanged, this,
          &SmartFixtureDeembeddingTool::onFixture1xPortOrderComboChanged);

  createToolPlot(input_total_plot_, ui_->input_total_plot_layout, "/input_total_plot");
  createToolPlot(input_2x_plot_, ui_->input_2x_plot_layout, "/input_2x_plot");
  createToolPlot(input_1x_plot_, ui_->input_1x_plot_layout, "/input_1x_plot");
  createToolPlot(result_plot_, ui_->result_plot_layout, "/result_plot");
  createToolPlot(deembedding_sensitivity_plot_, ui_->deembedding_plot_layout,
                 "/deembedding_sensitivity_plot");
  createToolPlot(fixture_quality_plot_, ui_->fixture_quality_plot_layout, "/fixture_quality_plot");

  connectWidgets();

  if (IdeWindowInterface* window = getWindow()) {
    if (ToolListInterface* list = window->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }

  onTotalBlockPortDefinitionChanged();
  updateWidgetStates();
  setToolWidget(top);
  return top;
}

void SmartFixtureDeembeddingTool::setupToolIcons() {
  const QPixmap arrow = getDpiSizedImage(QStringLiteral("tool_smart_fixture_deembedding_images:"),
                                         QStringLiteral("go-next-arrow.png"));
  // Without the image folder (a test beside the build) the form's compiled-in arrow stays.
  if (!arrow.isNull())
    ui_->info_image_arrow_label->setPixmap(arrow);
  setButtonIcon(ui_->total_block_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->total_block_plot_button, QStringLiteral("office-chart-line"));
  for (QPushButton* button :
       {ui_->tparameters_1x_refresh_button, ui_->tparameters_2x_refresh_button,
        ui_->tparameters_total_refresh_button, ui_->tparameters_result_refresh_button,
        ui_->tparameters_fixture_quality_refresh_button})
    setButtonIcon(button, QStringLiteral("view-refresh"));
  const std::pair<QPushButton*, const char*> table_buttons[] = {
      {ui_->fixture_add_button, "archive-insert"},
      {ui_->fixture_2x_add_button, "archive-insert"},
      {ui_->fixture_remove_button, "archive-remove"},
      {ui_->fixture_2x_remove_button, "archive-remove"},
      {ui_->fixture_remove_all_button, "edit-clear"},
      {ui_->fixture_2x_remove_all_button, "edit-clear"},
      {ui_->save_1x_block_button, "document-export"},
      {ui_->fixture_2x_export_button, "document-export"}};
  for (const auto& [button, icon] : table_buttons) {
    setButtonIcon(button, QString::fromLatin1(icon));
    ensureMinimumButtonIconSize(button);
  }
  setButtonIcon(ui_->export_result_pn_button, QStringLiteral("document-export"));
  setButtonIcon(ui_->plot_result_pn_button, QStringLiteral("office-chart-line"));
  setButtonIcon(ui_->resize_2x_button, QStringLiteral("arrow-left"));
  setButtonIcon(ui_->resize_1x_button, QStringLiteral("arrow-left"));
}

void SmartFixtureDeembeddingTool::createToolPlot(QSharedPointer<PlotWidget>& plot,
                                                 QVBoxLayout* layout, const char* key_suffix) {
  plot.reset(new PlotWidget(typeId() + QLatin1String(key_suffix)));
  plot->getSettings()->setLegendEnabled(false);
  plot->getWidget()->setSizeAtLeast(QSize(300, 300));
  layout->addWidget(plot->getWidget());
  plot->clear();
  plot->render(false);
}

// The connections after the two fixture tables, in the order the wiring table gives them.
void SmartFixtureDeembeddingTool::connectWidgets() {
  using Buttons = std::initializer_list<QAbstractButton*>;
  using T = SmartFixtureDeembeddingTool;
  const auto onClicked = [this](QAbstractButton* button, auto slot) {
    connect(button, &QAbstractButton::clicked, this, slot);
  };
  const auto onToggled = [this](QAbstractButton* button, auto slot) {
    connect(button, &QAbstractButton::toggled, this, slot);
  };
  onClicked(ui_->apply_error_band_button, &T::runSfdSolver);
  onClicked(ui_->plot_error_button, &T::onPlotErrorClicked);
  onClicked(ui_->first_page_button, &T::onFirstButtonClicked);
  onClicked(ui_->previous_page_button, &T::onPreviousButtonClicked);
  onClicked(ui_->next_page_button, &T::onNextButtonClicked);
  for (QAbstractButton* type :
       {ui_->dut_2_fixture_2_radiobutton, ui_->dut_4_fixture_2_radiobutton,
        ui_->dut_4_fixture_4_radiobutton, ui_->dut_8_fixture_2_radiobutton,
        ui_->dut_8_fixture_4_radiobutton, ui_->dut_8_fixture_8_radiobutton,
        ui_->dut_12_fixture_2_radiobutton, ui_->dut_12_fixture_4_radiobutton})
    onToggled(type, &T::updateWidgetStates);
  onClicked(ui_->fixture_2x_add_button, &T::onFixtureThruAddButtonClicked);
  onClicked(ui_->fixture_2x_remove_button, &T::onFixtureThruRemoveButtonClicked);
  onClicked(ui_->fixture_2x_remove_all_button, &T::onFixtureThruRemoveAllButtonClicked);
  onClicked(ui_->fixture_2x_export_button, &T::onFixtureThruExportButtonClicked);
  onClicked(ui_->fixture_2x_swap_ports_button, &T::onFixtureThruSwapPortsClicked);
  onClicked(ui_->fixture_add_button, &T::onFixtureAddButtonClicked);
  onClicked(ui_->fixture_remove_button, &T::onFixtureRemoveButtonClicked);
  onClicked(ui_->fixture_remove_all_button, &T::onFixtureRemoveAllButtonClicked);
  onClicked(ui_->save_1x_block_button, &T::onFixtureExportButtonClicked);
  connect(ui_->total_block_port_definition_combo, SIGNAL(currentIndexChanged(int)), this,
          SLOT(onTotalBlockPortDefinitionChanged()));
  for (QAbstractButton* button :
       {ui_->single_ended_1x_radiobutton, ui_->single_ended_2x_radiobutton,
        ui_->single_ended_total_radiobutton, ui_->single_ended_result_radiobutton})
    onToggled(button, &T::updateComponents);
  onToggled(ui_->single_ended_fixture_quality_radiobutton, &T::plotFixtureQualityComponents);
  for (QAbstractButton* button :
       {ui_->dut_single_ended_radiobutton, ui_->fixture1_single_ended_radiobutton,
        ui_->fixture2_single_ended_radiobutton, ui_->fixture3_single_ended_radiobutton,
        ui_->fixture4_single_ended_radiobutton})
    onToggled(button, &T::updateSensitivityComponents);
  onToggled(ui_->show_sensitivity_checkbox, &T::onShowSensitivityCheckboxToggled);
  ui_->sensitivity_container->setVisible(ui_->show_sensitivity_checkbox->isEnabled() &&
                                         ui_->show_sensitivity_checkbox->isChecked());
  onToggled(ui_->result_plot_dut_checkbox, &T::updateComponents);
  ui_->result_plot_dut_checkbox->hide();
  onToggled(ui_->result_plot_total_checkbox, &T::updateComponents);
  onToggled(ui_->plot_error_bound_checkbox, &T::updateWidgetStates);
  onToggled(ui_->plot_error_bound_checkbox, &T::updateComponents);
  for (QAbstractButton* button :
       Buttons{ui_->tier1_error_checkbox, ui_->tier2_error_checkbox, ui_->tier2_default_radio})
    onToggled(button, &T::updateWidgetStates);
  for (QAbstractButton* button :
       {ui_->sparameters_1x_radiobutton, ui_->sparameters_2x_radiobutton,
        ui_->sparameters_total_radiobutton, ui_->sparameters_result_radiobutton})
    onToggled(button, &T::updateComponents);
  onToggled(ui_->sparameters_fixture_quality_radiobutton, &T::plotFixtureQualityComponents);
  for (QAbstractButton* button :
       {ui_->tparameters_1x_refresh_button, ui_->tparameters_2x_refresh_button,
        ui_->tparameters_total_refresh_button, ui_->tparameters_result_refresh_button,
        ui_->tparameters_fixture_quality_refresh_button})
    onClicked(button, &T::onRefreshTParametersClicked);
  for (const CheckBoxGrid* grid :
       {&total_component_checkboxes_, &result_component_checkboxes_,
        &fixture_2x_component_checkboxes_, &fixture_1x_component_checkboxes_})
    for (const QVector<QCheckBox*>& column : *grid)
      for (QCheckBox* box : column) onToggled(box, &T::plotSTParameters);
  for (const CheckBoxGrid* grid :
       {&dut_sensitivity_component_checkboxes_, &fixture1_sensitivity_component_checkboxes_,
        &fixture2_sensitivity_component_checkboxes_, &fixture3_sensitivity_component_checkboxes_,
        &fixture4_sensitivity_component_checkboxes_})
    for (const QVector<QCheckBox*>& column : *grid)
      for (QCheckBox* box : column) onToggled(box, &T::plotDeembeddingSensitivityComponents);
  for (const QVector<QCheckBox*>& row : fixture_quality_component_checkboxes_)
    for (QCheckBox* box : row) onToggled(box, &T::plotFixtureQualityComponents);
  onToggled(ui_->fixture_quality_plot_corrected_fixture_checkbox, &T::plotFixtureQualityComponents);
  onClicked(ui_->fixture_quality_calculate_corrected_fixture_button,
            &T::onFixtureQualityCalculateCorrectedFixtureButtonClicked);
  for (QAbstractButton* box :
       {ui_->advance_settings_total_checkbox, ui_->advance_settings_2x_checkbox,
        ui_->advance_settings_1x_checkbox, ui_->advance_settings_result_checkbox})
    onToggled(box, &T::updateWidgetStates);
  onClicked(ui_->total_block_browse_button, &T::onBrowseTotalBlockClicked);
  for (QAbstractButton* button : {ui_->apply_2x_Button, ui_->apply_1x_Button,
                                  ui_->apply_total_Button, ui_->apply_result_Button})
    onClicked(button, &T::onAddIdealTxLengthChanged);
  onClicked(ui_->resize_2x_button, &T::onResize2xButtonClicked);
  onClicked(ui_->resize_1x_button, &T::onResize1xButtonClicked);
  onClicked(ui_->export_result_pn_button, &T::onExportCalculatedBlockClicked);
}

// ---- Slots of this frame -----------------------------------------------------------------

void SmartFixtureDeembeddingTool::onTotalBlockPortDefinitionChanged() {
  ++port_definition_changes_;
  if (!ui_)
    return;
  const int order = ui_->total_block_port_definition_combo->currentData().toInt();
  ui_->total_block_port_order_stacked->setCurrentWidget(
      order == Core::PortNetwork::PortOrderSequential ? ui_->total_block_port_order_sequential_page
                                                      : ui_->total_block_port_order_oddeven_page);
  if (total_block_info_.hasBlock())
    total_block_info_.block->setPortOrder(order);
  plotSTParameters();
}

void SmartFixtureDeembeddingTool::onFixtureThruRemoveAllButtonClicked() {
  fixtures_2x_.clear();
  fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
  updateWidgetStates();
  plotSTParameters();
}

void SmartFixtureDeembeddingTool::onFixtureRemoveAllButtonClicked() {
  fixtures_1x_.clear();
  fillFixtureTable(&fixture_1x_model_, fixtures_1x_, false);
}

void SmartFixtureDeembeddingTool::fillFixtureCombo(QComboBox* comboBox) {
  fillFixtureCombo(comboBox, true);
}

void SmartFixtureDeembeddingTool::onFixture1xPortOrderComboChanged() {}

void SmartFixtureDeembeddingTool::onFixtureThruPortOrderComboChanged() {}

void SmartFixtureDeembeddingTool::onResize2xButtonClicked() {
  const bool show = !ui_->load_2x_fixtures_widget->isVisibleTo(ui_->load_thru_page);
  ui_->load_2x_fixtures_widget->setVisible(show);
  setButtonIcon(ui_->resize_2x_button,
                show ? QStringLiteral("arrow-left") : QStringLiteral("arrow-right"));
  ui_->resize_2x_button->setToolTip(show ? QStringLiteral("Hide load 2x fixture table")
                                         : QStringLiteral("Show load 2x fixture table"));
}

void SmartFixtureDeembeddingTool::onResize1xButtonClicked() {
  const bool show = !ui_->load_1x_fixtures_widget->isVisibleTo(ui_->define_1x_fixture_page);
  ui_->load_1x_fixtures_widget->setVisible(show);
  setButtonIcon(ui_->resize_1x_button,
                show ? QStringLiteral("arrow-left") : QStringLiteral("arrow-right"));
  ui_->resize_1x_button->setToolTip(show ? QStringLiteral("Hide load 1x fixture table")
                                         : QStringLiteral("Show load 1x fixture table"));
}

void SmartFixtureDeembeddingTool::onShowSensitivityCheckboxToggled() {
  ui_->sensitivity_container->setVisible(ui_->show_sensitivity_checkbox->isEnabled() &&
                                         ui_->show_sensitivity_checkbox->isChecked());
}

void SmartFixtureDeembeddingTool::onAddIdealTxLengthChanged() {
  plotSTParameters();
}

bool SmartFixtureDeembeddingTool::hasMatchingPairedFixtures() const {
  const Core::SmartFixture* open = nullptr;
  const Core::SmartFixture* short_fixture = nullptr;
  for (const Core::SmartFixture& fixture : fixtures_2x_) {
    if (fixture.fixture_type_ == Core::SmartFixturePaired1xOpen) {
      if (open)
        return false;
      open = &fixture;
    } else if (fixture.fixture_type_ == Core::SmartFixturePaired1xShort) {
      if (short_fixture)
        return false;
      short_fixture = &fixture;
    }
  }
  return open && short_fixture && open->block_ && short_fixture->block_ &&
         open->block_->getNumPorts() == short_fixture->block_->getNumPorts();
}

bool SmartFixtureDeembeddingTool::fillFixtureTable(QStandardItemModel* model,
                                                   const QVector<Core::SmartFixture>& fixtures,
                                                   bool thru) {
  tables_ready_ = false;
  for (int row = model->rowCount() - 1; row >= 0; --row) model->removeRow(row);
  for (const Core::SmartFixture& fixture : fixtures) {
    QList<QStandardItem*> items;
    auto* name = new QStandardItem(fixture.name_);
    name->setData(fixture.name_, Qt::UserRole);
    name->setFlags(name->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    name->setCheckState(Qt::Checked);
    name->setData(fixture.tdr_method_, kTdrMethodRole);
    if (fixture.block_ && !fixture.block_->getName().isEmpty())
      name->setToolTip(fixture.block_->getName(Core::PortNetwork::NameWithoutExt));
    items.append(name);
    if (thru) {
      auto* type = new QStandardItem(Core::getSmartFixtureTypeName(fixture.fixture_type_));
      type->setData(fixture.fixture_type_, Qt::UserRole);
      items.append(type);
    }
    auto* order = new QStandardItem();
    if (fixture.block_) {
      order->setText(sfdPortOrderText(fixture.block_->getPortOrder()));
      order->setData(fixture.block_->getPortOrder(), Qt::UserRole);
    } else {
      order->setData(0, Qt::UserRole);
    }
    const bool editable =
        !fixture.extracted_ && fixture.block_ && fixture.block_->getNumPorts() == 4;
    order->setFlags(editable ? order->flags() | Qt::ItemIsEditable
                             : order->flags() & ~Qt::ItemIsEditable);
    items.append(order);
    model->appendRow(items);
  }
  if (ui_)
    resizeTableToContents(thru ? ui_->thru_table : ui_->table1xView, true);
  tables_ready_ = true;
  if (thru)
    onFixtureThruTableDataChanged();
  else
    onFixture1xTableDataChanged();
  updateWidgetStates();
  plotSTParameters();
  return true;
}

void SmartFixtureDeembeddingTool::reloadToolMenus() {
  ++tool_menu_reloads_;
  IdeWindowInterface* window = getWindow();
  ToolListInterface* list = window != nullptr ? window->getToolList() : nullptr;
  if (list == nullptr || !ui_)
    return;
  const QPointer<SmartFixtureDeembeddingTool> self(this);
  total_block_plot_menu_ = toolListInterfaceSmartMenu<ComponentPlotInterface>(
      list, QStringLiteral("component_plot"), [self](int id) {
        return self ? self->plotToolGetTotalBlockData(id) : QSharedPointer<ComponentPlotData>();
      });
  ui_->total_block_plot_button->setMenu(total_block_plot_menu_.data());
  result_pn_plot_menu_ = toolListInterfaceSmartMenu<ComponentPlotInterface>(
      list, QStringLiteral("component_plot"), [self](int id) {
        return self ? self->plotToolGetResultPnData(id) : QSharedPointer<ComponentPlotData>();
      });
  ui_->plot_result_pn_button->setMenu(result_pn_plot_menu_.data());
}

QSharedPointer<ComponentPlotData> SmartFixtureDeembeddingTool::plotToolGetTotalBlockData(
    int) const {
  if (!PELZO_SOFT_ASSERT(total_block_info_.getBlock()))
    return QSharedPointer<ComponentPlotData>();
  auto data = QSharedPointer<ComponentPlotData>::create();
  data->setSourcePortNetwork(total_block_info_.block->clone());
  return data;
}

QSharedPointer<ComponentPlotData> SmartFixtureDeembeddingTool::plotToolGetResultPnData(int) const {
  if (!PELZO_SOFT_ASSERT(result_pn_info_.getBlock()))
    return QSharedPointer<ComponentPlotData>();
  auto data = QSharedPointer<ComponentPlotData>::create();
  data->setSourcePortNetwork(result_pn_info_.block->clone());
  return data;
}
