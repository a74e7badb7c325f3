/*
 * Runs a page with three lists: loaded data, the components of the selected entry, and the
 * components to plot. renderPlot turns the plot rows into curves on the cartesian or the Smith
 * chart and writes a curve's 1-based number back to its row; check boxes and curve visibility are
 * matched through that number. updating_plot_model_ is set while code changes rows or visibility,
 * so the signals this raises are not handled as user input. Adding or removing rows does not
 * redraw. run() creates ui_ and has to come before the slots that use it unchecked.
 */
#include "plugins/tool_component_plot/component_plot_tool.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/plot/plot_xml_data.h"
#include "plugin_tools/plot/point_marker.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/plot_tool_inputs.h"
#include "plugins/common_plot/plot_tool_tools.h"
#include "plugins/tool_component_plot/component_plot_files.h"
#include "plugins/tool_component_plot/component_plot_info.h"
#include "plugins/tool_component_plot/component_plot_rendering.h"
#include "ui_component_plot_tool.h"

#include <QAbstractItemDelegate>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QSet>

#include <qwt_plot.h>
#include <qwt_text.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const char kComponentTypeKey[] = "/plot_component_type";
// Appended to the tool's settings prefix. The open dialogs keep their folder under this key, while
// the save dialogs are given the prefix with "/import_export" alone.
const char kDialogPathKey[] = "/import_export/dialog_path";

// What all Component Plot tools share: nothing so far, but made only once.
struct ComponentPlotWindowWidgets {};
std::unique_ptr<ComponentPlotWindowWidgets> widgets_;

// Rows of the selection, ascending, one per row.
QList<int> selectedRows(const QAbstractItemView* view) {
  QList<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A row without an item, -1 included, gives a null pointer, so callers test the result instead of
// the row.
ComponentPlotDataPtr rowData(const QStandardItemModel& model, int row) {
  const QStandardItem* item = model.item(row);
  return item != nullptr ? item->data(ComponentPlotTool::kDataRole).value<ComponentPlotDataPtr>()
                         : ComponentPlotDataPtr();
}

// The item must not be null; an item without settings gives a null pointer.
QSharedPointer<PlotCurveSettings> rowCurveSettings(const QStandardItem* item) {
  return item->data(ComponentPlotTool::kCurveSettingsRole)
      .value<QSharedPointer<PlotCurveSettings>>();
}

// Removes the rows, highest first, without a repaint per row.
void removeRows(QAbstractItemView* view, QStandardItemModel& model, QList<int> rows) {
  // Each removal moves the rows below it up. Removing rows 1 and 3 from the top would take 1 and
  // then the former 4; from the bottom both numbers stay right.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  view->setUpdatesEnabled(false);
  for (int row : rows) model.removeRow(row);
  view->setUpdatesEnabled(true);
}

// Wait cursor around a render.
template <class F>
void withWaitCursor(F&& render) {
  OverrideCursorGuard cursor;
  render();
}

}  // namespace

ComponentPlotTool::ComponentPlotTool() = default;

ComponentPlotTool::~ComponentPlotTool() {
  // The menu is created without a parent, so it is deleted here; the rename action is its child
  // and goes with it.
  delete file_list_menu_;
}

void ComponentPlotTool::setupWindow(IdeWindowInterface* /*window*/) {
  // Set up once per program: a second call trips the assertion and leaves the existing object in
  // place.
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_ = std::make_unique<ComponentPlotWindowWidgets>();
}

QString ComponentPlotTool::getId() const {
  return QString::fromLatin1(kId);
}

QString ComponentPlotTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Plot", "full name") : tr("Plot", "short name");
  return titleAsShown(title, escape_ampersands);
}

QList<ToolBase::PublicMenuAction> ComponentPlotTool::getPublicMenuActions() const {
  return {PublicMenuAction{0, tr("Open in Plot Tool")}};
}

int ComponentPlotTool::currentComponentType() const {
  // Before the page exists, or with nothing chosen in the combo, PlotComponentRealImag stands in.
  if (!ui_ || ui_->component_type_combo->currentIndex() < 0)
    return PlotComponentRealImag;
  return ui_->component_type_combo->currentData().toInt();
}

QPointer<QWidget> ComponentPlotTool::run() {
  QPointer<QWidget> page = new QWidget();
  ui_ = std::make_unique<Ui::ComponentPlotWidget>();
  ui_->setupUi(page);
  applyDpiScaling(page);
  setUpPage(page, PlotToolWidgets::of(*ui_), QSize(300, 300));

  setButtonIcon(ui_->add_component_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->remove_component_button, QStringLiteral("arrow-left"));
  setButtonIcon(ui_->remove_all_components_button, QStringLiteral("arrow-left-double"));
  setButtonIcon(ui_->plot_execute_button, QStringLiteral("office-chart-line"));
  ui_->file_components_search_lineedit->setPlaceholderText(tr("Search"));
  connect(plot_widget_.data(), &PlotWidget::curveVisibilityChanged, this,
          &ComponentPlotTool::onPlotCurveVisibilityChanged);

  const QString type_id = getTypeId().isEmpty() ? getId() : getTypeId();
  smith_chart_widget_.reset(new PlotWidget(type_id + QStringLiteral("/smith_chart")));
  smith_chart_widget_->setFlags(PlotWidget::kFlagCurves);
  smith_chart_widget_->getWidget()->setSizeAtLeast(QSize(300, 300));
  ui_->smith_chart_container_layout->addWidget(smith_chart_widget_->getWidget());
  // The grid is a fixed picture: equal scales keep its circles round, automatic axes would move
  // the view with the data, and the plot's own grid would run across it.
  smith_chart_widget_->setEqualAspectRatio();
  smith_chart_widget_->setAutoAxes(false);
  smith_chart_widget_->getSettings()->setGridEnabled(false);
  smith_chart_widget_->getSettings()->setBuiltInCurveSymbolSize(2);

  // setModel gives a view a new selection model, so the connections to selectionModel() further
  // down must come after it.
  ui_->file_components_list_view->setModel(&file_components_model_);
  ui_->plot_list_view->setModel(&plot_model_);
  ui_->file_list_view->setSelectionMode(QAbstractItemView::SingleSelection);
  ui_->file_list_view->setContextMenuPolicy(Qt::CustomContextMenu);
  ui_->plot_list_view->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(ui_->add_file_button, &QPushButton::clicked, this, &ComponentPlotTool::onAddFileClicked);
  connect(ui_->import_plot_info_button, &QPushButton::clicked, this,
          &ComponentPlotTool::onImportPlotInfoClicked);
  connect(ui_->export_plot_info_button, &QPushButton::clicked, this,
          &ComponentPlotTool::onExportPlotInfoClicked);
  connect(ui_->file_list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ComponentPlotTool::onFileListSelectionChanged);
  connect(ui_->file_list_view, &QWidget::customContextMenuRequested, this,
          &ComponentPlotTool::onFileListContextMenuRequested);
  // Queued, so the handler runs after the view has stored the editor's text in the item, and its
  // message box does not open inside the delegate's signal.
  connect(ui_->file_list_view->itemDelegate(), &QAbstractItemDelegate::commitData, this,
          &ComponentPlotTool::onFileListEditorCommit, Qt::QueuedConnection);
  connect(ui_->add_component_button, &QPushButton::clicked, this,
          &ComponentPlotTool::onAddComponentClicked);
  connect(ui_->remove_component_button, &QPushButton::clicked, this,
          &ComponentPlotTool::onRemoveComponentClicked);
  connect(ui_->remove_all_components_button, &QPushButton::clicked, this,
          &ComponentPlotTool::onRemoveAllComponentsClicked);
  connect(ui_->file_components_search_lineedit, &QLineEdit::textChanged, this,
          &ComponentPlotTool::filterFileComponents);
  connect(ui_->file_components_list_view->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, &ComponentPlotTool::onComponentListSelectionChanged);
  connect(ui_->file_components_list_view, &QAbstractItemView::activated, this,
          &ComponentPlotTool::onComponentListEntryActivated);
  connect(&plot_model_, &QAbstractItemModel::rowsInserted, this,
          &ComponentPlotTool::onPlotListChanged);
  connect(&plot_model_, &QAbstractItemModel::rowsRemoved, this,
          &ComponentPlotTool::onPlotListChanged);
  connect(ui_->plot_list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ComponentPlotTool::onPlotListSelectionChanged);
  connect(ui_->plot_list_view, &QWidget::customContextMenuRequested, this,
          &ComponentPlotTool::onPlotListContextMenuRequested);
  connect(ui_->plot_check_all_checkbox, &QCheckBox::toggled, this,
          &ComponentPlotTool::onPlotCheckAllToggled);
  connect(&plot_model_, &QStandardItemModel::itemChanged, this,
          &ComponentPlotTool::onPlotModelItemChanged);
  connect(ui_->plot_list_view, &QAbstractItemView::doubleClicked, this,
          &ComponentPlotTool::onPlotModelItemDoubleClicked);

  ui_->component_type_combo->addItem(tr("Magnitude / Phase"), int(PlotComponentMagnPhase));
  ui_->component_type_combo->addItem(tr("Real / Imaginary"), int(PlotComponentRealImag));
  ui_->component_type_combo->addItem(tr("PDN"), int(PlotComponentPdn));
  ui_->component_type_combo->addItem(tr("Smith"), int(PlotComponentSmith));
  // Connected after the entries are added: the first addItem on an empty combo moves the current
  // index from -1 to 0 and would already run the slot.
  connect(ui_->component_type_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ComponentPlotTool::onPlotComponentTypeChanged);
  connect(ui_->diff_mode_checkbox, &QCheckBox::toggled, this,
          &ComponentPlotTool::onDiffModeCheckboxToggled);
  connect(ui_->diff_mode_port_order_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ComponentPlotTool::onDiffModePortOrderComboChanged);
  // idClicked reports clicks, not buttons checked by code. Code that sets a scale has to apply it
  // itself, as the import does.
  connect(ui_->x_axis_radiogroup, &QButtonGroup::idClicked, this,
          &ComponentPlotTool::onXAxisScaleToggled);
  connect(ui_->y_axis_radiogroup, &QButtonGroup::idClicked, this,
          &ComponentPlotTool::onYAxisScaleToggled);
  connect(ui_->plot_execute_button, &QPushButton::clicked, this,
          &ComponentPlotTool::onPlotExecuteClicked);

  // Called once by hand, since lists that start empty raise no signals: this sets the buttons'
  // states and draws the empty plot.
  onFileListChanged();
  onFileListSelectionChanged();
  onComponentListSelectionChanged();
  onPlotListChanged();
  onPlotListSelectionChanged();
  renderPlot();
  setToolWidget(page);
  return page;
}

void ComponentPlotTool::saveUiState(QString prefix) {
  // Without a page there is no view to save, and the stored values stay as they are.
  if (ui_)
    saveViewState(prefixOrKey(prefix), kComponentTypeKey, currentComponentType());
}

void ComponentPlotTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  restoreViewState(prefixOrKey(prefix), kComponentTypeKey);
  // A control restored to the value it already had raises no signal, so the handlers are called
  // directly. The first empties the plot list and the other two redraw.
  onPlotComponentTypeChanged();
  onXAxisScaleToggled();
  onYAxisScaleToggled();
}

// A type that is not in the combo gives index -1, and currentComponentType then falls back on
// PlotComponentRealImag. A change of index runs onPlotComponentTypeChanged and so empties the plot
// list.
void ComponentPlotTool::setPlotComponentType(int type) {
  if (ui_)
    ui_->component_type_combo->setCurrentIndex(ui_->component_type_combo->findData(type));
}

void ComponentPlotTool::addPlotDataList(const QList<ComponentPlotDataPtr>& data_list) {
  // Taken before adding, the row count is the row of the first new entry, which is selected after
  // the loop.
  const int first_new = file_model_.rowCount();
  QStringList refused;
  for (const ComponentPlotDataPtr& data : data_list) {
    const QString error = addPlotData(data, true);
    if (!error.isEmpty())
      refused.append(QStringLiteral("%1: %2").arg(data->getName(), error));
  }
  selectFile(first_new);
  showRefusedMatrices(getToolWidget().data(), refused);
}

void ComponentPlotTool::onAddFileClicked() {
  const QList<ComponentPlotDataPtr> loaded =
      loadPlotDataFiles(getToolWidget(), prefixOrKey(QString()) + kDialogPathKey);
  if (!loaded.isEmpty())
    addPlotDataList(loaded);
}

void ComponentPlotTool::onImportPlotInfoClicked() {
  // The plot stays cleared when the dialog is cancelled; the next render draws the lists again.
  plot_widget_->clear();
  const QString key = prefixOrKey(QString()) + kDialogPathKey;
  const QString filter = tr("XML Files") + QStringLiteral(" (*.xml)");
  QString selected = filter;
  const QString path = modalQuestions().getOpenFileName(
      getToolWidget().data(), tr("Import from File"), openDialogStartFolder(key),
      filter + QStringLiteral(";;") + tr("All Files") + QStringLiteral(" (*)"), &selected,
      QFileDialog::Options());
  if (path.isEmpty())
    return;
  // The folder is remembered before loading, so it is kept even when the file turns out to be
  // unreadable.
  AppSettings::setValue(key, QFileInfo(path).absolutePath());

  PlotXmlData xml;
  xml.setPlotWidget(plot_widget_);
  QString error;
  withWaitCursor([&] { error = xml.loadFromXmlFile(path); });
  if (!error.isEmpty()) {
    modalQuestions().critical(getToolWidget().data(), tr("Error Loading File"), error,
                              QMessageBox::Close);
    return;
  }
  // The view is set before the plot list is filled. Changing the differential check box or the
  // port order runs slots that empty that list, so filling it first would lose the rows.
  const PlotInfoViewState view = readPlotInfoAttributes(xml.getAttributes());
  setFrequencyUnit(view.frequency_unit);
  setXAxisLogScale(!view.x_linear);
  setYAxisLogScale(!view.y_linear);
  ui_->diff_mode_checkbox->setChecked(view.diff_mode);
  const int order_index = ui_->diff_mode_port_order_combo->findData(view.port_order);
  if (order_index >= 0)
    ui_->diff_mode_port_order_combo->setCurrentIndex(order_index);
  applyXAxisScale();
  applyYAxisScale();

  // The points are copied out of the loaded curves here, before renderPlot further down clears
  // plot_widget_.
  const ComponentPlotDataPtr data = plotInfoData(QFileInfo(path).fileName(), xml.getCurves(), view);
  onRemoveAllComponentsClicked();
  addPlotData(data, true);
  // Selecting the new entry fills file_components_model_, and the loop then takes over its rows,
  // including those the search text hides.
  selectFile(getFileCount() - 1);
  ui_->plot_list_view->setUpdatesEnabled(false);
  for (int row = 0; row < file_components_model_.rowCount(); ++row) addComponentToPlotList(row);
  ui_->plot_list_view->setUpdatesEnabled(true);

  // Each saved look goes to the entry of its curve's label (the first of repeated labels), with
  // the entry's row as its curve index, so the saved colours survive later list changes.
  QHash<QString, int> first_rows;
  for (int row = plot_model_.rowCount() - 1; row >= 0; --row)
    first_rows.insert(plot_model_.item(row)->data(kLabelRole).toString(), row);
  // Gives a row's settings to one curve: a second curve with the same label finds the row taken
  // and is skipped.
  QSet<int> taken;
  // setData raises itemChanged, which would update visibility and redraw for each curve; the flag
  // holds that back until the single render below. The old value is restored afterwards, not
  // simply false, in case a caller had set it.
  const bool was_updating = std::exchange(updating_plot_model_, true);
  for (const PlotXmlData::CurveEntry& curve : xml.getCurves()) {
    const QString label = curve.second ? curve.second->name() : QString();
    const int row = first_rows.value(label, -1);
    QStandardItem* item = row >= 0 && !taken.contains(row) ? plot_model_.item(row) : nullptr;
    if (!PELZO_SOFT_ASSERT(item))
      continue;
    taken.insert(row);
    curve.second->setCurveIndex(row);
    item->setData(QVariant::fromValue(curve.second), kCurveSettingsRole);
  }
  updating_plot_model_ = was_updating;
  withWaitCursor([this] { renderPlot(); });
}

void ComponentPlotTool::onExportPlotInfoClicked() {
  const QString proposal = plotInfoFileName(plot_widget_->getQwtPlot()->title().text());
  const QString path = showSaveDialog(
      getToolWidget().data(), tr("Export to File"), proposal,
      prefixOrKey(QString()) + QStringLiteral("/import_export"),
      {tr("XML Files") + QStringLiteral(" (*.xml)"), tr("All Files") + QStringLiteral(" (*)")},
      {QStringLiteral(".xml"), QString()});
  if (path.isEmpty())
    return;
  PlotXmlData xml;
  xml.setPlotWidget(plot_widget_);
  PlotInfoViewState view;
  view.frequency_unit = frequency_unit_;
  view.x_unit_switch_allowed = isXAxisUnitSwitchAllowed();
  view.x_linear = ui_->x_axis_linear_plot_radio->isChecked();
  view.y_linear = ui_->y_axis_linear_plot_radio->isChecked();
  view.diff_mode = ui_->diff_mode_checkbox->isChecked();
  view.port_order = ui_->diff_mode_port_order_combo->currentData().toInt();
  QString error;
  withWaitCursor([&] { error = xml.saveToXmlFile(path, plotInfoAttributes(view)); });
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget().data(), tr("Error Saving File"), error,
                              QMessageBox::Close);
}

void ComponentPlotTool::onActionExportCurrentComponentTriggered() {
  // sender() is set while a signal runs the slot; a direct call gives null and ends here.
  auto* action = qobject_cast<QAction*>(sender());
  if (!PELZO_SOFT_ASSERT(action))
    return;
  // The context menu stored the row in the action, or -1 when no row was hit, which gives no data
  // below.
  const int row = action->data().toInt();
  const ComponentPlotDataPtr data = rowData(plot_model_, row);
  if (!PELZO_SOFT_ASSERT(data))
    return;
  const int number = plot_model_.item(row)->data(kComponentRole).toInt();
  const int type = currentComponentType();
  QString proposal = data->getFullComponentName(number, type);
  // With the dots gone, nothing in the proposal reads as a file suffix: "two.s2p" becomes
  // "two_s2p".
  proposal.replace(QLatin1Char('.'), QLatin1Char('_'));

  QVector<double> x, y;
  // In the Smith view the two CSV columns are the real and imaginary parts, without the chart's
  // scaling, and no frequency is written.
  if (type == PlotComponentSmith) {
    x = data->getComponentYValues(number, PlotComponentSmith, 4, 0);
    y = data->getComponentYValues(number, PlotComponentSmith, 8, 0);
  } else {
    const int value_type = data->getComponentValueType(number, type == PlotComponentRealImag);
    x = data->getComponentXValues(number, frequency_unit_, 0);
    y = data->getComponentYValues(number, type, value_type, 0);
  }
  const QString path = showSaveDialog(
      getToolWidget().data(), tr("Export to File"), proposal,
      prefixOrKey(QString()) + QStringLiteral("/import_export"),
      {tr("CSV Files") + QStringLiteral(" (*.csv)"), tr("All Files") + QStringLiteral(" (*)")},
      {QStringLiteral(".csv"), QString()});
  if (path.isEmpty())
    return;
  QString error;
  withWaitCursor([&] {
    const QByteArray bytes = componentCsv(x, y);
    error = saveDataToFile(path, bytes.constData(), bytes.size());
  });
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget().data(), tr("Error Saving File"), error,
                              QMessageBox::Close);
}

void ComponentPlotTool::onFileListSelectionChanged() {
  if (!ui_)
    return;
  const QList<int> rows = selectedRows(ui_->file_list_view);
  ui_->remove_file_button->setEnabled(!rows.isEmpty());
  file_components_model_.removeRows(0, file_components_model_.rowCount());
  ComponentPlotDataPtr data;
  if (!rows.isEmpty()) {
    // The view allows a single selection, so the first row is the whole selection.
    data = rowData(file_model_, rows.first());
    PELZO_SOFT_ASSERT(data);
  }
  if (data) {
    // The mode is stored in the data object, which the plot rows share. Toggling the check box or
    // changing the port order therefore empties the plot list before coming here.
    if (ui_->diff_mode_checkbox->isChecked())
      data->setDiffMode(ui_->diff_mode_port_order_combo->currentData().toInt());
    else
      data->clearDiffMode();
    QListView* view = ui_->file_components_list_view;
    view->setUpdatesEnabled(false);
    const int type = currentComponentType();
    const PortNetworkPtr pn = data->getSourcePortNetwork();
    const int ports = pn ? pn->getNumPorts() : 0;
    const int count = data->getNumComponents(type);
    QList<QStandardItem*> items;
    items.reserve(count);
    for (int k = 0; k < count; ++k) {
      // On the Smith chart just the diagonal of a network is listed, with k counting row by row.
      // For 4 ports that leaves 0, 5, 10 and 15: k = 5 gives 5 / 4 = 1 and 5 % 4 = 1, while k = 6
      // gives 1 and 2. Testing ports first avoids a division by zero for data without a network.
      if (type == PlotComponentSmith && ports > 0 && k / ports != k % ports)
        continue;
      auto* item = new QStandardItem(data->getComponentName(k, type));
      // Keeps the component's number, which can differ from its row: in the 4-port Smith list row
      // 1 holds component 5.
      item->setData(k, kComponentRole);
      item->setData(type, kTypeRole);
      item->setData(QVariant::fromValue(data), kDataRole);
      item->setEditable(false);
      items.append(item);
    }
    // One insertion for the whole list instead of one signal per row.
    if (!items.isEmpty()) {
      file_components_model_.insertRows(0, items.size());
      for (int row = 0; row < items.size(); ++row) file_components_model_.setItem(row, items[row]);
    }
    view->scrollToTop();
    view->setUpdatesEnabled(true);
  }
  // The type choice is locked for data without a network and stays open when nothing is selected.
  ui_->component_type_area->setEnabled(!data || data->isPortNetworkData());
  // New rows start visible, so the search text has to be applied again.
  filterFileComponents();
}

void ComponentPlotTool::onFileListContextMenuRequested(QPoint point) {
  const QModelIndex index = ui_->file_list_view->indexAt(point);
  if (!index.isValid())
    return;
  ui_->file_list_view->setCurrentIndex(index);
  // The menu and its action are made on first use and kept; what changes per request is the row
  // stored in the action.
  if (file_list_menu_ == nullptr)
    file_list_menu_ = new QMenu();
  if (!rename_action_) {
    rename_action_ = new QAction(
        createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("document-rename")),
        tr("&Rename..."), file_list_menu_);
    connect(rename_action_, &QAction::triggered, this,
            &ComponentPlotTool::onActionSourceRenameTriggered);
    file_list_menu_->addAction(rename_action_);
  }
  rename_action_->setData(index.row());
  file_list_menu_->popup(ui_->file_list_view->viewport()->mapToGlobal(point));
}

void ComponentPlotTool::onActionSourceRenameTriggered() {
  if (!rename_action_)
    return;
  const QModelIndex index = file_model_.index(rename_action_->data().toInt(), 0);
  if (index.isValid())
    ui_->file_list_view->edit(index);
}

void ComponentPlotTool::onFileListEditorCommit() {
  const QModelIndex current = ui_->file_list_view->currentIndex();
  if (!current.isValid())
    return;
  const int row = current.row();
  QStandardItem* item = file_model_.item(row);
  const ComponentPlotDataPtr data = rowData(file_model_, row);
  if (item == nullptr || !data)
    return;
  // The data's name is the reference: a blank or duplicate text is put back to it. The comparison
  // is exact, so "A" and "a" may stand side by side.
  const QString text = item->text().trimmed();
  if (text.isEmpty()) {
    item->setText(data->getName());
    return;
  }
  for (int other = 0; other < file_model_.rowCount(); ++other) {
    const ComponentPlotDataPtr other_data = rowData(file_model_, other);
    if (other != row && other_data && other_data->getName() == text) {
      modalQuestions().critical(getToolWidget().data(), tr("Name Already Exists"),
                                tr("An entry with this name already exists."), QMessageBox::Ok);
      item->setText(data->getName());
      return;
    }
  }
  // Plot labels can contain the data's name. The component list is built again and the plot rows
  // are dropped, so that no row keeps a label with the old name.
  data->setName(text);
  item->setText(text);
  onFileListSelectionChanged();
  onRemoveAllComponentsClicked();
}

void ComponentPlotTool::filterFileComponents() {
  const QString filter = ui_->file_components_search_lineedit->text();
  QListView* view = ui_->file_components_list_view;
  // Rows are hidden, not removed, so view rows keep matching the model. An empty search text is
  // contained in every name and shows them all.
  for (int row = 0; row < file_components_model_.rowCount(); ++row)
    view->setRowHidden(
        row, !file_components_model_.item(row)->text().contains(filter, Qt::CaseInsensitive));
}

void ComponentPlotTool::onAddComponentClicked() {
  const QList<int> file_rows = selectedRows(ui_->file_list_view);
  if (!PELZO_SOFT_ASSERT(!file_rows.empty()))
    return;
  if (!PELZO_SOFT_ASSERT(file_model_.index(file_rows.first(), 0).isValid()))
    return;
  ui_->plot_list_view->setUpdatesEnabled(false);
  for (int row : selectedRows(ui_->file_components_list_view)) addComponentToPlotList(row);
  ui_->plot_list_view->setUpdatesEnabled(true);
  ui_->plot_list_view->scrollToBottom();
}

void ComponentPlotTool::addComponentToPlotList(int row) {
  const QStandardItem* source = file_components_model_.item(row);
  if (source == nullptr)
    return;
  const int type = currentComponentType();
  const auto data = source->data(kDataRole).value<ComponentPlotDataPtr>();
  const int number = source->data(kComponentRole).toInt();
  if (!data)
    return;
  const QString label = data->getFullComponentName(number, type);
  // The label identifies an entry, so adding the same component a second time does nothing.
  for (int r = 0; r < plot_model_.rowCount(); ++r) {
    if (plot_model_.item(r)->data(kLabelRole).toString() == label)
      return;
  }
  auto* item = new QStandardItem(label);
  item->setData(label, kLabelRole);
  item->setData(number, kComponentRole);
  item->setData(type, kTypeRole);
  item->setCheckable(true);
  item->setCheckState(Qt::Checked);
  item->setEditable(false);
  item->setData(QVariant::fromValue(data), kDataRole);
  // Indexed by the row the item is about to get. The settings must be in place before appendRow,
  // whose rowsInserted signal runs onPlotListChanged, which expects them.
  item->setData(QVariant::fromValue(QSharedPointer<PlotCurveSettings>::create(
                    plot_model_.rowCount(), plot_widget_->getSettings())),
                kCurveSettingsRole);
  // No curve number is set yet; a missing number reads as 0, so the visibility code passes the row
  // over until the next render.
  plot_model_.appendRow(item);
}

void ComponentPlotTool::onComponentListSelectionChanged() {
  ui_->add_component_button->setEnabled(
      ui_->file_components_list_view->selectionModel()->hasSelection());
}

void ComponentPlotTool::onComponentListEntryActivated(QModelIndex index) {
  addComponentToPlotList(index.row());
  ui_->plot_list_view->scrollToBottom();
}

void ComponentPlotTool::onRemoveComponentClicked() {
  // The plot is not redrawn, so the remaining rows keep curve numbers that still fit the drawn
  // curves.
  removeRows(ui_->plot_list_view, plot_model_, selectedRows(ui_->plot_list_view));
}

void ComponentPlotTool::onRemoveAllComponentsClicked() {
  plot_model_.removeRows(0, plot_model_.rowCount());
}

void ComponentPlotTool::onPlotListChanged() {
  ui_->remove_all_components_button->setEnabled(plot_model_.rowCount() > 0);
  for (int row = 0; row < plot_model_.rowCount(); ++row) {
    const QSharedPointer<PlotCurveSettings> settings = rowCurveSettings(plot_model_.item(row));
    if (!PELZO_SOFT_ASSERT(settings))
      continue;
    // When row 0 of three goes, the former rows 1 and 2 become 0 and 1 and both get new colours.
    // Rows above a removed one already match and keep theirs, including colours from an imported
    // file.
    if (settings->curveIndex() != row) {
      // A moved entry takes the automatic colour of its new position.
      settings->setCurveIndex(row);
      settings->setColorsSet(false);
    }
  }
}

void ComponentPlotTool::onPlotListSelectionChanged() {
  ui_->remove_component_button->setEnabled(ui_->plot_list_view->selectionModel()->hasSelection());
}

void ComponentPlotTool::onPlotCheckAllToggled() {
  // Without the flag each changed check mark would redraw the plot through itemChanged; one update
  // after the loop covers the rows instead.
  updating_plot_model_ = true;
  const Qt::CheckState state =
      ui_->plot_check_all_checkbox->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int row = 0; row < plot_model_.rowCount(); ++row)
    plot_model_.item(row)->setCheckState(state);
  updating_plot_model_ = false;
  updateCurveVisibility();
}

void ComponentPlotTool::updateCurveVisibility() {
  const std::vector<PlotCurveEntry> curves = plot_widget_->getCurves();
  const bool was_updating = updating_plot_model_;
  // setCurveVisible can come back through curveVisibilityChanged, which would set check boxes
  // while this loop is reading them.
  updating_plot_model_ = true;
  for (int row = 0; row < plot_model_.rowCount(); ++row) {
    const QStandardItem* item = plot_model_.item(row);
    const int n = item->data(kCurveNumberRole).toInt();
    // Numbers start at 1, so curve n is at index n - 1 and 0 means no curve. The upper bound
    // guards against numbers left from a plot that has since been cleared.
    if (n > 0 && n - 1 < static_cast<int>(curves.size()) && curves[n - 1].first != nullptr)
      plot_widget_->setCurveVisible(curves[n - 1].first, item->checkState() == Qt::Checked);
  }
  updating_plot_model_ = was_updating;
  plot_widget_->render(true);
}

void ComponentPlotTool::onPlotModelItemChanged(QStandardItem* /*item*/) {
  if (!updating_plot_model_)
    updateCurveVisibility();
}

void ComponentPlotTool::onPlotModelItemDoubleClicked(QModelIndex index) {
  QStandardItem* item = plot_model_.item(index.row());
  if (item != nullptr)
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ComponentPlotTool::onPlotListContextMenuRequested(QPoint point) {
  // The row under the pointer becomes the sole selection; a click beside the rows leaves none.
  ui_->plot_list_view->clearSelection();
  const QModelIndex index = ui_->plot_list_view->indexAt(point);
  if (index.isValid())
    ui_->plot_list_view->setCurrentIndex(index);
  // A new menu is made for each request and deletes itself on closing. The action belongs to the
  // tool, not to the menu, so it survives and is connected once.
  auto* menu = new QMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (!export_component_action_) {
    export_component_action_ = new QAction(
        createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("document-export")),
        tr("&Export Component..."), this);
    connect(export_component_action_, &QAction::triggered, this,
            &ComponentPlotTool::onActionExportCurrentComponentTriggered);
  }
  menu->addAction(export_component_action_);
  export_component_action_->setEnabled(index.isValid());
  export_component_action_->setData(index.isValid() ? index.row() : -1);
  menu->popup(ui_->plot_list_view->viewport()->mapToGlobal(point));
}

void ComponentPlotTool::onPlotComponentTypeChanged() {
  const int type = currentComponentType();
  ui_->scale_radios_container->setEnabled(type != PlotComponentSmith);
  ui_->diff_mode_container->setEnabled(type != PlotComponentPdn);
  // Component numbers and labels depend on the type, so rows chosen under the old one are dropped
  // before the component list is rebuilt.
  onRemoveAllComponentsClicked();
  onFileListSelectionChanged();
}

void ComponentPlotTool::onDiffModeCheckboxToggled() {
  ui_->diff_mode_port_order_combo->setEnabled(ui_->diff_mode_checkbox->isChecked());
  onRemoveAllComponentsClicked();
  onFileListSelectionChanged();
}

void ComponentPlotTool::onDiffModePortOrderComboChanged() {
  onRemoveAllComponentsClicked();
  onFileListSelectionChanged();
}

void ComponentPlotTool::onXAxisScaleToggled() {
  applyXAxisScale();
  withWaitCursor([this] { renderPlot(); });
}

void ComponentPlotTool::onYAxisScaleToggled() {
  applyYAxisScale();
  withWaitCursor([this] { renderPlot(); });
}

void ComponentPlotTool::onPlotExecuteClicked() {
  withWaitCursor([this] { renderPlot(); });
}

bool ComponentPlotTool::isXAxisUnitSwitchAllowed() const {
  if (!plot_widget_ || !plot_widget_->hasPlotItems())
    return false;
  // plot_data_ is the list as last rendered and the model may have changed since, so the loop
  // stops at the shorter of the two. One curve whose x is not a frequency is enough to refuse the
  // switch.
  for (int row = 0; row < plot_data_.size() && row < plot_model_.rowCount(); ++row) {
    const ComponentPlotDataPtr& data = plot_data_[row];
    if (data && !data->hasFrequencyXValues(plot_model_.item(row)->data(kComponentRole).toInt()))
      return false;
  }
  return true;
}

void ComponentPlotTool::onPlotCurveVisibilityChanged(QwtPlotCurve* curve) {
  if (updating_plot_model_)
    return;
  // setCheckState raises itemChanged, which would lead back into updateCurveVisibility for a
  // change the plot has already made.
  updating_plot_model_ = true;
  const std::vector<PlotCurveEntry> curves = plot_widget_->getCurves();
  for (int row = 0; row < plot_model_.rowCount(); ++row) {
    QStandardItem* item = plot_model_.item(row);
    const int n = item->data(kCurveNumberRole).toInt();
    if (n >= 1 && n <= static_cast<int>(curves.size()) && curves[n - 1].first == curve) {
      item->setCheckState(plot_widget_->getCurveVisible(curve) ? Qt::Checked : Qt::Unchecked);
      break;
    }
  }
  updating_plot_model_ = false;
}

QVector<ComponentPlotDataPtr> ComponentPlotTool::collectPlotData() const {
  QVector<ComponentPlotDataPtr> data;
  data.reserve(plot_model_.rowCount());
  // Rows without data are kept as null, so index i of the result is row i of the model.
  for (int row = 0; row < plot_model_.rowCount(); ++row) data.append(rowData(plot_model_, row));
  return data;
}

void ComponentPlotTool::renderPlot() {
  if (!ui_)
    return;
  // The snapshot comes first: the render helpers use it by row number and isXAxisUnitSwitchAllowed
  // reads it later.
  plot_data_ = collectPlotData();
  plot_widget_->clear();
  // Both charts are cleared, so the hidden one does not keep curves from before a change of type.
  smith_chart_widget_->clear();
  const int type = currentComponentType();
  const bool smith = type == PlotComponentSmith;
  const QSharedPointer<PlotWidget>& target = smith ? smith_chart_widget_ : plot_widget_;
  QWidget* container = smith ? ui_->smith_chart_container_widget : ui_->plot_container_widget;
  // The ignored policy keeps the hidden page's size from counting in the stacked widget's size;
  // the page to be shown then gets an expanding policy.
  ui_->plot_container_widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ui_->smith_chart_container_widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ui_->plots_stacked_widget->setCurrentWidget(container);
  container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  if (plot_model_.rowCount() == 0) {
    target->getSettings()->plot_title_text_ = smith ? tr("Smith Chart") : tr("Plot");
    ui_->export_plot_info_button->setEnabled(false);
    target->render(false);
    return;
  }
  const bool x_linear = ui_->x_axis_linear_plot_radio->isChecked();
  const bool y_linear = ui_->y_axis_linear_plot_radio->isChecked();
  {
    // The rows take their curve numbers while the curves are added: a redraw per row would
    // draw the whole plot once for each of them. It is drawn once below.
    const bool was_updating = std::exchange(updating_plot_model_, true);
    if (smith)
      renderSmithRows();
    else
      renderCartesianRows(type, x_linear, y_linear);
    updating_plot_model_ = was_updating;
  }

  setComponentPlotAxisTitles(target, plot_data_.toList(), frequency_unit_,
                             type == PlotComponentMagnPhase, x_linear, y_linear, type);
  const bool has_items = target->render(false);
  ui_->export_plot_info_button->setEnabled(has_items);

  // Adding curves does not look at the check marks, so an unticked row with a curve needs a
  // visibility pass. One pass covers the whole list, hence the break; with everything ticked it is
  // skipped and the plot is not drawn twice.
  for (int row = 0; row < plot_model_.rowCount(); ++row) {
    const QStandardItem* item = plot_model_.item(row);
    if (item->checkState() != Qt::Checked && item->data(kCurveNumberRole).toInt() >= 1) {
      updateCurveVisibility();
      break;
    }
  }
}

void ComponentPlotTool::renderSmithRows() {
  addSmithChartGrid(*smith_chart_widget_);
  for (int row = 0; row < plot_data_.size(); ++row) {
    QStandardItem* item = plot_model_.item(row);
    const ComponentPlotDataPtr& data = plot_data_[row];
    if (!data) {
      // 0 wipes a number left from an earlier render, which could otherwise point to another row's
      // curve.
      item->setData(0, kCurveNumberRole);
      continue;
    }
    const int component = item->data(kComponentRole).toInt();
    addSmithChartCurve(*smith_chart_widget_, *data, component,
                       data->getFullComponentName(component, PlotComponentSmith), frequency_unit_);
    // The size after adding is the new curve's 1-based number.
    item->setData(static_cast<int>(smith_chart_widget_->getCurves().size()), kCurveNumberRole);
  }
}

// Needs plot_data_ freshly taken from the model, since its indices address the rows without a
// check. A row ends as a curve with a number, as a marker without one, or as nothing.
void ComponentPlotTool::renderCartesianRows(int type, bool x_linear, bool y_linear) {
  for (int row = 0; row < plot_data_.size(); ++row) {
    QStandardItem* item = plot_model_.item(row);
    const ComponentPlotDataPtr& data = plot_data_[row];
    const QSharedPointer<PlotCurveSettings> settings = rowCurveSettings(item);
    if (!data || !settings) {
      item->setData(0, kCurveNumberRole);
      continue;
    }
    const int component = item->data(kComponentRole).toInt();
    const QString name = data->getFullComponentName(component, type);
    const int value_type = data->getComponentValueType(component, type == PlotComponentRealImag);
    const int y_axis = componentValueAxis(value_type);
    // The last two arguments are 0 for a linear and 1 for a logarithmic axis, so the points must
    // be fetched again when a scale changes; the axis slots do this by rendering anew.
    const QVector<QPointF> points = data->getComponentPoints(
        frequency_unit_, component, type, value_type, x_linear ? 0 : 1, y_linear ? 0 : 1);
    // A single point draws no line, so it becomes a marker. Number 0 keeps the visibility code
    // from linking the row to a curve.
    if (points.size() == 1) {
      addPointMarker(*plot_widget_, name, points.first(), y_axis, settings->curveColor());
      item->setData(0, kCurveNumberRole);
      continue;
    }
    CurveQwtPlotCurve* curve = plot_widget_->addCurve(name, y_axis, settings, true, true);
    curve->setSamples(points);
    item->setData(static_cast<int>(plot_widget_->getCurves().size()), kCurveNumberRole);
  }
}
