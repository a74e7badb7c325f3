/*
 * Runs the shared half of a plot tool's page around two members: page_widgets_, the form's
 * widgets, and file_model_, the list of files. Drops and public actions both end in addPlotData,
 * which appends a row; the model's row signals then call onFileListChanged. setUpPage has to run
 * first, since it fills page_widgets_ and creates plot_widget_, which the save, restore and axis
 * methods use without a null check. The scale and unit setters just record a choice; drawing is
 * left to the derived tool's renderPlot.
 */
#include "plugins/common_plot/plot_tool_base.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_drops.h"
#include "plugins/common_plot/plot_tool_inputs.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>

#include <qwt_plot.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Each key is appended to the caller's prefix, both on saving and on restoring. With a changed
// spelling, settings already stored are no longer found.
const char kDiffModePortOrderKey[] = "/diff_mode_port_order";
const char kFrequencyUnitKey[] = "/frequency_unit";
const char kSplitterKey[] = "/plot_controls_splitter_state";
const char kXAxisKey[] = "/x_axis_radiogroup";
const char kYAxisKey[] = "/y_axis_radiogroup";

}  // namespace

template <class Interface>
PlotToolBase<Interface>::~PlotToolBase() {
  // QMenu::addMenu takes no ownership of a submenu, so it is deleted here. The pointer starts as
  // null, and deleting null does nothing.
  delete frequency_units_menu_;
}

template <class Interface>
QIcon PlotToolBase<Interface>::getIcon() const {
  return createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("office-chart-line"));
}

template <class Interface>
void PlotToolBase<Interface>::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

template <class Interface>
void PlotToolBase<Interface>::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {}

template <class Interface>
bool PlotToolBase<Interface>::ownsWidget(QPointer<QWidget> widget) const {
  return widget && widget.data() == this->getToolWidget().data();
}

template <class Interface>
QString PlotToolBase<Interface>::prefixOrKey(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return this->getTypeId().isEmpty() ? this->getId() : this->getTypeId();
}

template <class Interface>
void PlotToolBase<Interface>::setUpPage(QWidget* page, const PlotToolWidgets& widgets,
                                        QSize plot_min_size) {
  // Copies the pointers, not the widgets. A non-null file_list_view is how selectFile,
  // createPortNetworkChecker and onFileListChanged tell that there is a page.
  page_widgets_ = widgets;
  const PlotToolWidgets& w = page_widgets_;
  setButtonIcon(w.add_file_button, QStringLiteral("archive-insert"));
  setButtonIcon(w.remove_file_button, QStringLiteral("archive-remove"));
  setButtonIcon(w.remove_all_files_button, QStringLiteral("edit-clear"));
  setButtonIcon(w.import_plot_info_button, QStringLiteral("document-import"));
  setButtonIcon(w.export_plot_info_button, QStringLiteral("document-export"));
  for (QAbstractButton* button :
       {w.add_file_button, w.remove_file_button, w.remove_all_files_button,
        w.import_plot_info_button, w.export_plot_info_button})
    ensureMinimumButtonIconSize(button);
  appendShortcutToToolTip(w.add_file_button);
  appendShortcutToToolTip(w.remove_file_button);
  w.plots_stacked_widget->setCurrentWidget(w.plot_container_widget);

  const QString type_id = this->getTypeId().isEmpty() ? this->getId() : this->getTypeId();
  plot_widget_.reset(new PlotWidget(type_id + QStringLiteral("/main_plot")));
  plot_widget_->setFlags(PlotWidget::kFlagCurves);
  plot_widget_->getWidget()->setSizeAtLeast(plot_min_size);
  w.plot_container_layout->addWidget(plot_widget_->getWidget());
  QObject::connect(plot_widget_.data(), &PlotWidget::contextMenuCreated, this,
                   &PlotToolBase::onPlotContextMenuCreated);

  w.file_list_view->setModel(&file_model_);
  w.plot_controls_splitter->setSizes({1, 16777215});
  w.plot_controls_splitter->setStretchFactor(0, 0);
  w.plot_controls_splitter->setStretchFactor(1, 1);
  // Qt sends drag events to a widget that accepts drops, and the filter sees them before the page
  // does. eventFilter compares against getToolWidget(), so page has to be that same widget for
  // drops to work.
  page->setAcceptDrops(true);
  page->installEventFilter(this);

  QObject::connect(w.remove_file_button, &QAbstractButton::clicked, this,
                   &PlotToolBase::onRemoveFileClicked);
  QObject::connect(w.remove_all_files_button, &QAbstractButton::clicked, this,
                   &PlotToolBase::onRemoveAllFilesClicked);
  QObject::connect(&file_model_, &QAbstractItemModel::rowsInserted, this,
                   &PlotToolBase::onFileListChanged);
  QObject::connect(&file_model_, &QAbstractItemModel::rowsRemoved, this,
                   &PlotToolBase::onFileListChanged);

  // The numbers 0 and 1 are the port orders themselves: saveViewState turns currentData into a
  // stored name, and restoreViewState finds the entry by its number. The texts are translated and
  // cannot serve as keys.
  w.diff_mode_port_order_combo->addItem(Interface::tr("1→2, 3→4, ..., 2N-1→2N"), 0);
  w.diff_mode_port_order_combo->addItem(Interface::tr("1→N+1, 2→N+2, ... , N→2N"), 1);
  w.diff_mode_port_order_combo->setEnabled(false);
}

template <class Interface>
void PlotToolBase<Interface>::saveViewState(const QString& prefix, const char* type_key,
                                            int type) const {
  const PlotToolWidgets& w = page_widgets_;
  AppSettings::setValue(
      prefix + kDiffModePortOrderKey,
      Core::PortNetwork::getPortOrderName(w.diff_mode_port_order_combo->currentData().toInt()));
  AppSettings::setValue(prefix + kFrequencyUnitKey,
                        EnumBase<Frequency>::getStorableName(frequency_unit_));
  AppSettings::setValue(prefix + kSplitterKey, w.plot_controls_splitter->saveState());
  AppSettings::setValue(prefix + type_key, type);
  AppSettings::setValue(prefix + kXAxisKey, w.x_axis_radiogroup->checkedId());
  AppSettings::setValue(prefix + kYAxisKey, w.y_axis_radiogroup->checkedId());
}

template <class Interface>
void PlotToolBase<Interface>::restoreViewState(const QString& prefix, const char* type_key) {
  const PlotToolWidgets& w = page_widgets_;
  // An invalid QVariant means that nothing was stored, which lets the settings below choose their
  // own defaults.
  const auto stored = [&prefix](const char* key) {
    return AppSettings::valueExists(prefix + key) ? AppSettings::getValue(prefix + key)
                                                  : QVariant();
  };
  const QVariant port_order = stored(kDiffModePortOrderKey);
  const int order = Core::PortNetwork::parsePortOrderName(
      port_order.isValid() ? port_order.toString() : QStringLiteral("oddEven"), 1);
  const int order_index = w.diff_mode_port_order_combo->findData(order);
  // findData gives -1 for an order the combo does not list; the current entry then stays.
  if (order_index >= 0)
    w.diff_mode_port_order_combo->setCurrentIndex(order_index);
  frequency_unit_ = EnumBase<Frequency>::fromStorableName(stored(kFrequencyUnitKey).toString(), 3);
  const QVariant splitter = stored(kSplitterKey);
  if (splitter.isValid())
    w.plot_controls_splitter->restoreState(splitter.toByteArray());
  const QVariant type = stored(type_key);
  this->setPlotComponentType(type.isValid() ? type.toInt() : int(PlotComponentMagnPhase));
  for (const auto& group : {std::make_pair(w.x_axis_radiogroup, kXAxisKey),
                            std::make_pair(w.y_axis_radiogroup, kYAxisKey)}) {
    // A missing value converts to 0, so the button with id 0, if there is one, is checked when
    // nothing was stored. An id without a button, such as the -1 saved when none was checked,
    // leaves the group as it is.
    if (QAbstractButton* button = group.first->button(stored(group.second).toInt()))
      button->setChecked(true);
  }
}

template <class Interface>
void PlotToolBase<Interface>::applyXAxisScale() {
  plot_widget_->setAxisLogScale(QwtPlot::xBottom, page_widgets_.x_axis_log_plot_radio->isChecked());
}

template <class Interface>
void PlotToolBase<Interface>::applyYAxisScale() {
  const bool log = page_widgets_.y_axis_log_plot_radio->isChecked();
  plot_widget_->setAxisLogScale(QwtPlot::yLeft, log);
  plot_widget_->setAxisLogScale(QwtPlot::yRight, log);
}

template <class Interface>
bool PlotToolBase<Interface>::acceptDrop(QDropEvent* event, bool perform) {
  // The checker goes in as a callable, so it reads the file list as it stands when called.
  // addPortNetworks checks nothing itself, so dropped networks depend on this checker.
  return acceptPortNetworkDrop(
      event->mimeData(), perform, this->getToolWidget(),
      [this] { return createPortNetworkChecker(); },
      [this](const QList<PortNetworkPtr>& pns) {
        if (!pns.isEmpty())
          addPortNetworks(pns);
      });
}

template <class Interface>
bool PlotToolBase<Interface>::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this->getToolWidget().data() &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
    // Drag-enter and drop events both derive from QDropEvent, so one cast serves both. Entering is
    // a trial run with perform false; the drop itself passes true. A refused event returns false
    // and so still reaches the page, marked as not accepted.
    const bool accepted =
        acceptDrop(static_cast<QDropEvent*>(event), event->type() == QEvent::Drop);
    event->setAccepted(accepted);
    return accepted;
  }
  return Interface::eventFilter(watched, event);
}

template <class Interface>
void PlotToolBase<Interface>::handlePublicAction(int action, ComponentPlotDataPtr plot_data) {
  if (!PELZO_SOFT_ASSERT(plot_data))
    return;
  if (action != 0) {
    PELZO_SOFT_ASSERT(0);
    return;
  }
  // The check can refuse the data; then no row was added and the selection stays. On success the
  // new row is the last one, hence the count minus 1 below.
  const QString error = addPlotData(plot_data, true);
  if (!error.isEmpty()) {
    modalQuestions().critical(this->getToolWidget().data(), Interface::tr("Error Adding Plot Data"),
                              error, QMessageBox::Close);
    return;
  }
  selectFile(getFileCount() - 1);
}

template <class Interface>
QString PlotToolBase<Interface>::addPlotData(ComponentPlotDataPtr plot_data, bool check) {
  if (!PELZO_SOFT_ASSERT(plot_data))
    return Interface::tr("Internal error");
  if (check && plot_data->getSourcePortNetwork()) {
    const QString error = createPortNetworkChecker().check(plot_data->getSourcePortNetwork());
    if (!error.isEmpty())
      return error;
  }
  // The model takes ownership of the item and emits rowsInserted before appendRow returns, so
  // onFileListChanged has already run by then if the page is set up. The empty string returned
  // means success.
  file_model_.appendRow(ComponentPlotFileModel::createItem(plot_data));
  return QString();
}

template <class Interface>
void PlotToolBase<Interface>::selectFile(int row) {
  // A row past the end is ignored, which covers addPortNetworks with an empty list: with 3 files
  // listed it asks for row 3.
  if (page_widgets_.file_list_view == nullptr || row < 0 || row >= file_model_.rowCount())
    return;
  const QModelIndex index = file_model_.index(row, 0);
  page_widgets_.file_list_view->scrollTo(index);
  page_widgets_.file_list_view->setCurrentIndex(index);
}

template <class Interface>
int PlotToolBase<Interface>::getFileCount() const {
  return file_model_.rowCount();
}

// Works through the radio button; the plot takes the scale when applyXAxisScale reads that button.
// Without a page the call does nothing.
template <class Interface>
void PlotToolBase<Interface>::setXAxisLogScale(bool log) {
  if (page_widgets_.x_axis_radiogroup != nullptr)
    (log ? page_widgets_.x_axis_log_plot_radio : page_widgets_.x_axis_linear_plot_radio)
        ->setChecked(true);
}

template <class Interface>
void PlotToolBase<Interface>::setYAxisLogScale(bool log) {
  if (page_widgets_.y_axis_radiogroup != nullptr)
    (log ? page_widgets_.y_axis_log_plot_radio : page_widgets_.y_axis_linear_plot_radio)
        ->setChecked(true);
}

// Records the unit without scheduling a render, unlike the menu action, so a plot already drawn is
// not redrawn by this call.
template <class Interface>
void PlotToolBase<Interface>::setFrequencyUnit(int unit) {
  frequency_unit_ = unit;
}

template <class Interface>
PortNetworkChecker PlotToolBase<Interface>::createPortNetworkChecker() const {
  return page_widgets_.file_list_view != nullptr ? createPlotFileChecker(file_model_)
                                                 : PortNetworkChecker();
}

template <class Interface>
void PlotToolBase<Interface>::addPortNetworks(const QList<PortNetworkPtr>& pns) {
  // Read before anything is appended, this is the row of the first new file: with 2 files listed
  // and 3 added, the new rows are 2 to 4 and row 2 gets selected.
  const int first_new = file_model_.rowCount();
  QListView* view = page_widgets_.file_list_view;
  if (view != nullptr)
    view->setUpdatesEnabled(false);
  for (const PortNetworkPtr& pn : pns) {
    auto data = ComponentPlotDataPtr::create();
    data->setSourcePortNetwork(pn);
    addPlotData(data, false);
  }
  selectFile(first_new);
  if (view != nullptr)
    view->setUpdatesEnabled(true);
}

template <class Interface>
void PlotToolBase<Interface>::onRemoveFileClicked() {
  // The row numbers are copied out first, since removing a row makes the model indexes taken from
  // the selection stale.
  QList<int> rows;
  for (const QModelIndex& index : page_widgets_.file_list_view->selectionModel()->selectedRows(0))
    rows.append(index.row());
  // Highest first, so the rows still to go keep their numbers, and without a repaint per row.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  page_widgets_.file_list_view->setUpdatesEnabled(false);
  for (int row : rows) file_model_.removeRow(row);
  page_widgets_.file_list_view->setUpdatesEnabled(true);
}

template <class Interface>
void PlotToolBase<Interface>::onRemoveAllFilesClicked() {
  file_model_.removeRows(0, file_model_.rowCount());
}

template <class Interface>
void PlotToolBase<Interface>::onFileListChanged() {
  if (page_widgets_.file_list_view == nullptr)
    return;
  page_widgets_.remove_all_files_button->setEnabled(file_model_.rowCount() > 0);
  this->setToolTipText(plotFileListToolTip(file_model_));
}

template <class Interface>
void PlotToolBase<Interface>::onPlotContextMenuCreated(QMenu* menu, bool /*plot_empty*/) {
  if (!PELZO_SOFT_ASSERT(menu))
    return;
  menu->addSeparator();
  addFrequencyUnitMenu(this->getToolWidget(), frequency_unit_, frequency_units_group_,
                       frequency_units_menu_);
  // This runs for each context menu, while the group can be the same one as before. Without
  // UniqueConnection one click would then arrive several times and render as often.
  QObject::connect(frequency_units_group_.data(), &QActionGroup::triggered, this,
                   &PlotToolBase::onFreqUnitsActionTriggered, Qt::UniqueConnection);
  menu->addMenu(frequency_units_menu_);
  frequency_units_menu_->menuAction()->setEnabled(isXAxisUnitSwitchAllowed());
}

template <class Interface>
void PlotToolBase<Interface>::onFreqUnitsActionTriggered(QAction* action) {
  if (action == nullptr)
    return;
  frequency_unit_ = action->data().toInt();
  // A delay of 0 puts the render off until control is back in the event loop. With the tool as
  // context, the call is dropped if the tool is destroyed first.
  QTimer::singleShot(0, this, &PlotToolBase::renderPlot);
}

// The member bodies are in this .cpp, so they are instantiated for the interfaces named here. A
// further tool type needs a line here and an extern one in the header, or it will not link.
template class PlotToolBase<ComponentPlotInterface>;
template class PlotToolBase<MatrixPlotInterface>;
