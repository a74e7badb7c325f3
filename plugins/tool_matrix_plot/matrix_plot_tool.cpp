/*
 * Draws chosen components of data files, such as the elements of a port network's matrix, as
 * curves on one plot. The selected file decides which grids of checkable buttons are built;
 * toggling a button adds or removes an entry in entries_, and renderPlot makes the curves anew
 * from that list. Button states and curves both follow from entries_, so code that changes the
 * list must refresh the plot, and the grids too unless a button made the change. Curves and
 * entries are matched by position, which ties the drawing order to the list order. run() has to
 * build the page before the slots can work.
 */
#include "plugins/tool_matrix_plot/matrix_plot_tool.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/matrix_page_scroll_area.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/plot_tool_tools.h"
#include "ui_matrix_plot_tool.h"

#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>

namespace {

// The keys begin with a slash because they are appended to a prefix that ends without one.
const char kMatrixTypeKey[] = "/plot_matrix_type";
const char kDialogPathKey[] = "/import_export/dialog_path";
// Each matrix button carries its component number in this dynamic property, which lets one slot
// serve all buttons.
const char kComponentNumberProperty[] = "component_number";

// What all Matrix Plot tools share: nothing so far, but made only once.
struct MatrixPlotWindowWidgets {};
// Shared by all tool objects of this source file; setupWindow fills it once, and a second call
// trips the soft assert and leaves the existing object in place.
std::unique_ptr<MatrixPlotWindowWidgets> widgets_;

// takeAt hands over the layout item, and deleting an item does not delete its widget, so both are
// deleted. The buttons are gone at once, so this must not run inside a signal sent by one of them.
void clearGrid(QGridLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

}  // namespace

MatrixPlotTool::MatrixPlotTool() = default;

// Defined here because destroying ui_ needs the complete form class, which this source file
// includes.
MatrixPlotTool::~MatrixPlotTool() = default;

void MatrixPlotTool::setupWindow(IdeWindowInterface* /*window*/) {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_ = std::make_unique<MatrixPlotWindowWidgets>();
}

QString MatrixPlotTool::getId() const {
  return QString::fromLatin1(kId);
}

// Both forms read the same in English; the second argument of tr keeps them apart for translators,
// who may need a shorter title for one of them.
QString MatrixPlotTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Matrix Plot", "full name") : tr("Matrix Plot", "short name");
  return titleAsShown(title, escape_ampersands);
}

QList<ToolBase::PublicMenuAction> MatrixPlotTool::getPublicMenuActions() const {
  return {PublicMenuAction{0, tr("Open in Matrix Plot Tool")}};
}

// Builds the page in a fixed order: form, scroll areas, scaling, the common plot set-up, then the
// connections, and last one pass through the refresh methods so that buttons, tabs and plot match
// the empty state before the user does anything.
QPointer<QWidget> MatrixPlotTool::run() {
  QPointer<QWidget> page = new QWidget();
  ui_ = std::make_unique<Ui::MatrixPlotWidget>();
  ui_->setupUi(page);
  // The grid of a large matrix (a 32-port's 1024 buttons) scrolls within its tab instead of
  // filling the page and pushing the plot off the screen.
  for (QWidget* grid_holder : {ui_->widget_5, ui_->widget_7}) {
    if (MatrixPageScrollArea* area = MatrixPageScrollArea::scrollInPlace(grid_holder))
      area->setKeepSmallGridsWhole(true);
  }
  applyDpiScaling(page);
  // The connections below use plot_widget_ and the file list's selection model, so this call has
  // to come before them.
  setUpPage(page, PlotToolWidgets::of(*ui_), QSize(0, 300));
  ui_->components_tabwidget->setCurrentWidget(ui_->components_real_magn_tab);
  connect(plot_widget_.data(), &PlotWidget::curveVisibilityChanged, this,
          &MatrixPlotTool::onPlotCurveVisibilityChanged);

  connect(ui_->add_file_button, &QPushButton::clicked, this, &MatrixPlotTool::onAddFileClicked);
  // This tool reads and writes no plot-information files.
  ui_->import_plot_info_button->hide();
  ui_->export_plot_info_button->hide();
  // A view gets its selection model along with its model. Setting another model on the view later
  // would leave this connection on the old selection model.
  connect(ui_->file_list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MatrixPlotTool::onFileListSelectionChanged);

  clear_all_components_button_ = new QPushButton();
  setButtonIcon(clear_all_components_button_, QStringLiteral("edit-clear"));
  ensureMinimumButtonIconSize(clear_all_components_button_);
  clear_all_components_button_->setToolTip(tr("Clear all components"));
  connect(clear_all_components_button_, &QPushButton::clicked, this,
          &MatrixPlotTool::onClearAllComponentsClicked);
  // The tab widget takes the button over as its child and deletes it with the page.
  ui_->components_tabwidget->setCornerWidget(clear_all_components_button_, Qt::TopRightCorner);

  // Switching from one radio button to the other makes both emit toggled, so the slot runs twice
  // per switch. It therefore reads the current state instead of relying on the signal's argument.
  connect(ui_->mag_phase_components_radio, &QRadioButton::toggled, this,
          &MatrixPlotTool::onPlotComponentRadioToggled);
  connect(ui_->real_im_components_radio, &QRadioButton::toggled, this,
          &MatrixPlotTool::onPlotComponentRadioToggled);
  connect(ui_->diff_mode_checkbox, &QCheckBox::toggled, this,
          &MatrixPlotTool::onDiffModeCheckboxToggled);
  connect(ui_->diff_mode_port_order_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &MatrixPlotTool::onDiffModePortOrderComboChanged);
  // idClicked is emitted only for clicks by the user, not when a button is checked from code, so
  // restoreUiState has to call the two scale slots itself.
  connect(ui_->x_axis_radiogroup, &QButtonGroup::idClicked, this,
          &MatrixPlotTool::onXAxisScaleToggled);
  connect(ui_->y_axis_radiogroup, &QButtonGroup::idClicked, this,
          &MatrixPlotTool::onYAxisScaleToggled);

  onFileListChanged();
  onFileListSelectionChanged();
  onPlotListChanged();
  renderPlot();
  setToolWidget(page);
  return page;
}

void MatrixPlotTool::saveUiState(QString prefix) {
  if (ui_)
    saveViewState(prefixOrKey(prefix), kMatrixTypeKey, getSelectedPlotComponentType());
}

void MatrixPlotTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  restoreViewState(prefixOrKey(prefix), kMatrixTypeKey);
  // Called directly because restoring a state equal to the current one emits no toggled signal,
  // and the axis groups react to clicks only. Tab titles and axis scales would otherwise stay as
  // they were.
  onPlotComponentRadioToggled();
  onXAxisScaleToggled();
  onYAxisScaleToggled();
}

void MatrixPlotTool::setPlotComponentType(int type) {
  if (!ui_)
    return;
  if (type == PlotComponentMagnPhase) {
    ui_->mag_phase_components_radio->setChecked(true);
  } else if (type == PlotComponentRealImag) {
    ui_->real_im_components_radio->setChecked(true);
  } else {
    // Unchecking both needs the exclusivity off for the moment.
    for (QRadioButton* radio : {ui_->mag_phase_components_radio, ui_->real_im_components_radio}) {
      radio->setAutoExclusive(false);
      radio->setChecked(false);
      radio->setAutoExclusive(true);
    }
  }
}

// Yields a null pointer before the page exists or when no row is selected; of several selected
// rows only the first counts. The returned pointer shares the object with the list and the
// entries, so a change made through it shows in both.
ComponentPlotDataPtr MatrixPlotTool::getSelectedSourceData() const {
  if (!ui_)
    return ComponentPlotDataPtr();
  const QModelIndexList rows = ui_->file_list_view->selectionModel()->selectedRows(0);
  if (rows.isEmpty())
    return ComponentPlotDataPtr();
  const auto data =
      rows.first().data(ComponentPlotFileModel::kDataRole).value<ComponentPlotDataPtr>();
  PELZO_SOFT_ASSERT(data);
  return data;
}

// Real and imaginary is tested first. With neither button checked, or no page yet, the soft assert
// reports it and magnitude and phase is returned, so callers always get a usable type.
int MatrixPlotTool::getSelectedPlotComponentType() const {
  if (ui_ && ui_->real_im_components_radio->isChecked())
    return PlotComponentRealImag;
  if (ui_ && ui_->mag_phase_components_radio->isChecked())
    return PlotComponentMagnPhase;
  PELZO_SOFT_ASSERT(0);
  return PlotComponentMagnPhase;
}

void MatrixPlotTool::onAddFileClicked() {
  const QList<PortNetworkPtr> pns =
      showOpenTouchstoneFilesDialog(getToolWidget(), prefixOrKey(QString()) + kDialogPathKey,
                                    createPortNetworkChecker(), true, QString());
  if (!pns.isEmpty())
    addPortNetworks(pns);
}

// Brings the buttons and tabs in line with the selected file. It is also called directly when
// nothing was selected anew but the entries or the mixed-mode settings changed.
void MatrixPlotTool::onFileListSelectionChanged() {
  if (!ui_)
    return;
  const ComponentPlotDataPtr data = getSelectedSourceData();
  ui_->remove_file_button->setEnabled(!data.isNull());
  if (data) {
    // The mode is applied to the data before the grids are built, because the port count and the
    // button names are taken from the converted network. A newly selected file thus takes over
    // what the check box currently says.
    if (ui_->diff_mode_checkbox->isChecked())
      data->setDiffMode(ui_->diff_mode_port_order_combo->currentData().toInt());
    else
      data->clearDiffMode();
  }
  const int type = getSelectedPlotComponentType();
  createMatrixButtons(entries_, data, type, true, ui_->real_magn_matrix_layout, this);
  // Without a selected file the second tab is emptied too, so no stale button of the previous
  // file can switch on an entry without data.
  const bool network = data && data->isPortNetworkData();
  createMatrixButtons(entries_, network ? data : ComponentPlotDataPtr(), type, false,
                      ui_->imag_phase_matrix_layout, this);
  ui_->components_tabwidget->tabBar()->setVisible(network);
  // The tab bar is hidden for such data, so the first tab must be current: onMatrixButtonToggled
  // reads the part from the current tab, and the user could not switch back.
  if (!network)
    ui_->components_tabwidget->setCurrentWidget(ui_->components_real_magn_tab);
  // The choice stays open while no file is selected and is locked only for data that is not a port
  // network.
  ui_->component_type_area->setEnabled(!data || network);
}

// Fills one grid, for the first part (real or magnitude) or the second (imaginary or phase). Null
// data just empties the grid, and without a receiver the buttons are made but not connected.
void MatrixPlotTool::createMatrixButtons(const QList<MatrixPlotEntry>& entries,
                                         const ComponentPlotDataPtr& data, int plot_component_type,
                                         bool first_part, QGridLayout* layout,
                                         MatrixPlotTool* receiver) {
  // The grid is filled while its widget is hidden: a button added to a shown widget is shown
  // on its own later, and each such show lays out the whole grid again (quadratic in the
  // number of buttons). Shown again, the widget shows all buttons in one layout pass.
  QWidget* parent = layout->parentWidget();
  const bool was_shown = parent != nullptr && !parent->isHidden();
  if (was_shown)
    parent->hide();
  clearGrid(layout);
  if (data) {
    // The converted network takes precedence if there is one; otherwise the matrix is shown as it
    // was loaded.
    const PortNetworkPtr shown =
        data->getPlotPortNetwork() ? data->getPlotPortNetwork() : data->getSourcePortNetwork();
    const bool network = data->isPortNetworkData() && shown;
    const int ports = network ? shown->getNumPorts() : 0;
    const int count = network ? ports * ports : data->getNumComponents(plot_component_type);
    const int columns = network ? ports : 1;
    for (int k = 0; k < count; ++k) {
      // The two parts of an element have neighbouring numbers. In a 2-port, k = 2 is row 1, column
      // 0, and gets 4 in the first grid and 5 in the second. Other data uses k itself.
      const int number = network ? 2 * k + (first_part ? 0 : 1) : k;
      auto* button = new QPushButton();
      button->setCheckable(true);
      button->setText(network ? data->getElementName(number, plot_component_type)
                              : data->getComponentName(number, plot_component_type));
      const bool plotted =
          std::any_of(entries.begin(), entries.end(), [&](const MatrixPlotEntry& e) {
            return e.data == data && e.component_number == number && e.first_part == first_part;
          });
      // The state is set before the signal is connected; otherwise rebuilding the grid would run
      // onMatrixButtonToggled for each plotted component and append its entry a second time.
      button->setChecked(plotted);
      button->setProperty(kComponentNumberProperty, number);
      // Elements run row by row: with 3 ports, k = 5 lands in row 1, column 2. Other data has one
      // column, so each component gets its own row.
      layout->addWidget(button, k / columns, k % columns);
      if (receiver != nullptr)
        connect(button, &QPushButton::toggled, receiver, &MatrixPlotTool::onMatrixButtonToggled);
    }
  }
  if (was_shown)
    parent->show();
}

// Relies on sender(), so it only works when started by a button's signal; a direct call ends at
// the soft assert.
void MatrixPlotTool::onMatrixButtonToggled(bool checked) {
  auto* button = qobject_cast<QPushButton*>(sender());
  if (!PELZO_SOFT_ASSERT(button))
    return;
  const int number = button->property(kComponentNumberProperty).toInt();
  const ComponentPlotDataPtr data = getSelectedSourceData();
  if (!data)
    return;
  // The part is not stored on the button. It follows from the tab, since a clicked button lies on
  // the current one.
  const bool first_part =
      ui_->components_tabwidget->currentWidget() == ui_->components_real_magn_tab;
  if (checked) {
    MatrixPlotEntry entry;
    entry.data = data;
    entry.component_number = number;
    entry.first_part = first_part;
    entry.curve_settings =
        QSharedPointer<PlotCurveSettings>::create(entries_.size(), plot_widget_->getSettings());
    entries_.append(entry);
  } else {
    for (int i = 0; i < entries_.size(); ++i) {
      const MatrixPlotEntry& e = entries_[i];
      if (e.data == data && e.component_number == number && e.first_part == first_part) {
        // The reference e is no longer valid after the removal, so the loop has to end here. One
        // match is enough, as a button adds its entry only when it becomes checked.
        entries_.removeAt(i);
        break;
      }
    }
  }
  // The grids are not rebuilt here: that would delete the button whose signal is still being
  // handled, and its state already matches the list.
  onPlotListChanged();
  renderPlot();
}

// The list is emptied before the grids are rebuilt, because the new buttons take their checked
// state from it.
void MatrixPlotTool::onClearAllComponentsClicked() {
  entries_.clear();
  onPlotListChanged();
  onFileListSelectionChanged();
  renderPlot();
}

void MatrixPlotTool::onPlotListChanged() {
  if (clear_all_components_button_)
    clear_all_components_button_->setEnabled(!entries_.isEmpty());
  // Entries keep the curve index they were made with when others are removed, so a remaining
  // curve keeps its colour.
}

void MatrixPlotTool::onPlotComponentRadioToggled() {
  const bool real_imaginary = ui_->real_im_components_radio->isChecked();
  ui_->components_tabwidget->setTabText(
      ui_->components_tabwidget->indexOf(ui_->components_real_magn_tab),
      real_imaginary ? tr("Real") : tr("Magnitude"));
  ui_->components_tabwidget->setTabText(
      ui_->components_tabwidget->indexOf(ui_->components_imag_phase_tab),
      real_imaginary ? tr("Imaginary") : tr("Phase"));
  renderPlot();
}

// The plotted entries go first: the same component number means another element once the matrix is
// converted, so an old entry would silently show a different curve.
void MatrixPlotTool::onDiffModeCheckboxToggled() {
  ui_->diff_mode_port_order_combo->setEnabled(ui_->diff_mode_checkbox->isChecked());
  onClearAllComponentsClicked();
  onFileListSelectionChanged();
}

// Another port order gives another converted matrix under the same component numbers, so the
// entries are dropped here as well.
void MatrixPlotTool::onDiffModePortOrderComboChanged() {
  onClearAllComponentsClicked();
  onFileListSelectionChanged();
}

// Changing the axis alone is not enough, as the samples are also computed for a linear or
// logarithmic scale; they are fetched again by the render. The same holds for the y axis.
void MatrixPlotTool::onXAxisScaleToggled() {
  applyXAxisScale();
  renderPlot();
}

void MatrixPlotTool::onYAxisScaleToggled() {
  applyYAxisScale();
  renderPlot();
}

// Discards all curves and adds one per entry in list order. The later matching of curves to
// entries depends on that order, so no entry may be skipped in the loop.
void MatrixPlotTool::renderPlot() {
  if (!ui_)
    return;
  plot_widget_->clear();
  const int type = getSelectedPlotComponentType();
  if (entries_.isEmpty()) {
    plot_widget_->getSettings()->plot_title_text_ = tr("Plot");
    plot_widget_->render(false);
    return;
  }
  const bool x_linear = ui_->x_axis_linear_plot_radio->isChecked();
  const bool y_linear = ui_->y_axis_linear_plot_radio->isChecked();
  QList<ComponentPlotDataPtr> plotted;
  for (const MatrixPlotEntry& entry : entries_) {
    const int number = entry.component_number;
    const QString name = entry.data->getFullComponentName(number, type);
    // The settings keep the name of the first render; a name the other representation gave
    // follows the switch, one the user chose stays.
    const int other_type =
        type == PlotComponentRealImag ? PlotComponentMagnPhase : PlotComponentRealImag;
    if (entry.curve_settings->nameSet() &&
        entry.curve_settings->name() == entry.data->getFullComponentName(number, other_type))
      entry.curve_settings->setName(name);
    // The kind of value decides the axis, so curves of different kinds can be drawn in one plot
    // against separate scales.
    const int value_type = entry.data->getComponentValueType(number, type == PlotComponentRealImag);
    const int y_axis = componentValueAxis(value_type);
    // The curve object is new at each render, but its settings belong to the entry, so a colour or
    // name survives the rebuild.
    CurveQwtPlotCurve* curve = plot_widget_->addCurve(name, y_axis, entry.curve_settings);
    curve->setSamples(entry.data->getComponentPoints(frequency_unit_, number, type, value_type,
                                                     x_linear ? 0 : 1, y_linear ? 0 : 1));
    plotted.append(entry.data);
  }
  setComponentPlotAxisTitles(plot_widget_, plotted, frequency_unit_, type == PlotComponentMagnPhase,
                             x_linear, y_linear, type);
  plot_widget_->render(false);
  // Clearing the plot also dropped the hidden state of the old curves, so it is put back from the
  // entries, followed by a second render. With all curves visible that extra pass is left out.
  const bool any_hidden = std::any_of(entries_.begin(), entries_.end(),
                                      [](const MatrixPlotEntry& e) { return !e.visible; });
  if (!any_hidden)
    return;
  const std::vector<PlotCurveEntry> curves = plot_widget_->getCurves();
  // onPlotCurveVisibilityChanged writes to entries_, so the loop reads from a copy that a signal
  // raised by setCurveVisible could not alter.
  const QList<MatrixPlotEntry> entries = entries_;
  for (int k = 0; k < static_cast<int>(curves.size()) && k < entries.size(); ++k)
    plot_widget_->setCurveVisible(curves[k].first, entries[k].visible);
  plot_widget_->render(true);
}

// Finds the entry by the curve's position and stores the visibility there, so the next renderPlot
// can restore it. A curve that is not in the plot's list changes nothing.
void MatrixPlotTool::onPlotCurveVisibilityChanged(QwtPlotCurve* curve) {
  const std::vector<PlotCurveEntry> curves = plot_widget_->getCurves();
  for (int k = 0; k < static_cast<int>(curves.size()) && k < entries_.size(); ++k) {
    if (curves[k].first == curve) {
      entries_[k].visible = plot_widget_->getCurveVisible(curve);
      return;
    }
  }
}

// One entry whose x values are not frequencies rules out the switch for the whole plot, since all
// curves share the x axis. A plot without items does not allow it either.
bool MatrixPlotTool::isXAxisUnitSwitchAllowed() const {
  bool allowed = plot_widget_->hasPlotItems();
  for (const MatrixPlotEntry& entry : entries_)
    allowed = allowed && entry.data->hasFrequencyXValues(entry.component_number);
  return allowed;
}
