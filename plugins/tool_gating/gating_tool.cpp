/*
 * Ties a page with a gate table, a dock panel and two plots to the solver. Data runs from
 * input_pn_ through a first job to original_time_pn_, through the gates to gated_time_pn_, and
 * through a second job to gated_freq_pn_; a null pointer means that step has no result. Starting a
 * job only sends the data, and the finished slots collect what came back. A change drops what was
 * derived from it: a new input or pulse clears both results, while an edited gate emits
 * gatesChanged, which gates the time parameters anew and discards the gated network. run() builds
 * the widgets the other methods work on.
 */
#include "plugins/tool_gating/gating_tool.h"

#include "core/gating/gating.h"
#include "ide/public/ide_window_interface.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/scoped_signal_blocker.h"
#include "libraries/support_widgets/content_width_guard.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_gating/gating_dock_widget.h"
#include "plugins/tool_gating/gating_exports.h"
#include "plugins/tool_gating/gating_parameters_job.h"
#include "plugins/tool_gating/gating_plots.h"
#include "ui_gating_dock_widget.h"
#include "ui_gating_tool.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The main window's widgets that all Gating tools share.
struct GatingWindowWidgets {
  // A QPointer turns null when the window deletes the dock, which is how setupWindow and the
  // activation code notice that it is gone.
  QPointer<QDockWidget> dock;
  // The dock's content; its layout holds the active tool's panel.
  QPointer<QFrame> frame;
};
// One set for the whole process, made by setupWindow and not by run(), so that several Gating
// tools take turns in the same dock.
std::unique_ptr<GatingWindowWidgets> widgets_;

// Set on the shared dock itself, so the first-time sizing happens once per dock and not once per
// tool.
const char kAlreadyShownProperty[] = "already_shown";
const char kDialogPathKey[] = "/import_export/dialog_path";
const char kOrigTitleProperty[] = "orig_title";

// Gate times lie within this many nanoseconds (one second) of zero: far beyond the time window
// of any network file, and short enough to show in full in the table and the panel.
constexpr double kMaxGateTimeNs = 1e9;

QString fixed3(double value) {
  // A time beyond the range (read from a settings file) keeps a short form.
  if (!(std::abs(value) <= kMaxGateTimeNs))
    return QString::number(value, 'g', 6);
  // Three decimals of a nanosecond are picoseconds: 1.25 shows as "1.250". The negated comparison
  // above also catches NaN, which fails any comparison.
  return QString::number(value, 'f', 3);
}

// A text that is not a number reads as 0. `in_range` is false for a number beyond the gate
// time range or not finite; the value is then not to be taken.
double editValue(const QLineEdit* edit, bool* in_range) {
  // The C locale is fixed so that "2.5" reads the same under every system language, matching the
  // decimal point QString::number writes in fixed3.
  bool ok = false;
  const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
  *in_range = !ok || std::abs(value) <= kMaxGateTimeNs;
  // Text such as "abc" gives 0 with in_range true, so it is taken as time 0; "2e9" gives in_range
  // false, and the caller keeps the old time.
  return ok ? value : 0.0;
}

// The width a line edit needs to show `text` whole, with its frame and margins.
int lineEditWidthFor(const QLineEdit* edit, const QString& text) {
  // The style needs the edit's state, font and frame width in the option to add its own frame to
  // the content width; a plain text width would come out too small.
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->contentsRect();
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  const QMargins margins = edit->textMargins() + edit->contentsMargins();
  // QLineEdit's own horizontal text margin (2 px on either side) is not exposed.
  const int content =
      edit->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * 2 + 2;
  return edit->style()
      ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(content, edit->height()), edit)
      .width();
}

// The slider position of a time; bounded first so that huge or odd values cannot overflow.
int sliderPosition(double ns, double full_scale_ns) {
  // The position is the time's share of full scale on the slider's range: 5 ns of 20 ns lands at a
  // quarter of kSliderScale. Zero over zero is NaN and goes to 0; the bound of 1e9 lies within an
  // int, so qRound has a value it can hold.
  const double position = ns / full_scale_ns * GatingTool::kSliderScale;
  if (std::isnan(position))
    return 0;
  return qRound(std::clamp(position, -1e9, 1e9));
}

// The same pulse for the conversion to time: both rise times the default (NaN) or equal, and
// equal delays.
bool sameTimeValue(const TimeValue& a, const TimeValue& b) {
  // NaN is unequal even to itself, so two defaults need this test of their own. The comparison
  // below is exact in value and unit: 1 ns and 1000 ps count as different, which costs a new
  // calculation but never keeps a result of another pulse.
  if (std::isnan(a.value) || std::isnan(b.value))
    return std::isnan(a.value) && std::isnan(b.value);
  return a.value == b.value && a.unit == b.unit;
}

// Sizes the gate table's columns to their texts and keeps the table wide enough to show them
// all, headers included, instead of cutting the last ones or scrolling sideways. The last
// column keeps the width of its header: the components of a gate can be a long list (a gate
// on 15 of 16 elements names them all), which scrolls within the table and shows whole in its
// tool tip rather than widening the page beyond the screen.
void fitGatesTable(QTableView* view) {
  resizeTableToContents(view, true);
  // The width adds up from the frame on both sides, the row headers if shown, every column but the
  // last, the last column's header and a vertical scroll bar. The bar is counted even when hidden,
  // so its appearance with more gates does not cover a column.
  int width = 2 * view->frameWidth();
  if (!view->verticalHeader()->isHidden())
    width += view->verticalHeader()->sizeHint().width();
  const int last = view->model()->columnCount() - 1;
  for (int column = 0; column < last; ++column) width += view->columnWidth(column);
  if (last >= 0)
    width += view->horizontalHeader()->sectionSizeHint(last);
  width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  view->setMinimumWidth(width);
}

// Puts the gate editor beside the gate table where the group box has room for both, and below
// the table where it has not. Side by side they need some 800 pixels, more than a 1440 pixel
// wide screen leaves the page between the tool list and the dock: the page scrolled sideways
// and cut its "Export S-Matrix..." button. The box asks only for the wider of the two, so the
// page follows the width it is given.
class GateEditorPlacement : public QObject {
 public:
  // The box is the parent and deletes this object with itself, so the creator keeps no pointer.
  // The first update() runs here because the box may not get an event before it is shown.
  GateEditorPlacement(QGroupBox* box, QWidget* table, QWidget* editor)
      : QObject(box), box_(box), table_(table), editor_(editor) {
    box->installEventFilter(this);
    update();
  }

  // Compares the box's width with what both parts need. With a frame of 20, a table of 400, a
  // spacing of 6 and an editor of 380, the box asks for at least 420 and puts the two side by side
  // from 806 on. The setters ignore an unchanged value, so the layout requests they cause in turn
  // come to rest.
  void update() {
    auto* layout = qobject_cast<QBoxLayout*>(box_->layout());
    if (layout == nullptr)
      return;
    const QMargins margins = layout->contentsMargins();
    const int table = std::max(table_->minimumWidth(), table_->minimumSizeHint().width());
    const int editor = std::max(editor_->minimumWidth(), editor_->minimumSizeHint().width());
    // What the box loses to its own border and title plus the layout's margins; the parts share
    // only the rest.
    const int frame =
        box_->width() - box_->contentsRect().width() + margins.left() + margins.right();
    box_->setMinimumWidth(frame + std::max(table, editor));
    const bool beside = box_->width() >= frame + table + layout->spacing() + editor;
    layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A resize, or a part whose minimum width changed (a refitted table, another port count).
    if (watched == box_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
      update();
    // The event is passed on and not consumed: the box must still handle its own resize and layout
    // request.
    return QObject::eventFilter(watched, event);
  }

 private:
  QGroupBox* box_;
  QWidget* table_;
  QWidget* editor_;
};

}  // namespace

GatingTool::GatingTool() = default;

// The job goes first, so that no jobFinished reaches a tool that is being taken apart. The panel
// may sit in the shared frame and have been deleted with it, hence the test; a menu with a parent
// is left for that parent to delete.
GatingTool::~GatingTool() {
  job_.reset();
  gate_components_.reset();
  if (dock_panel_)
    delete dock_panel_.data();
  if (export_menu_ && !export_menu_->parent())
    delete export_menu_.data();
}

// Makes the one dock that all Gating tools share and hands it to the window. While a dock is alive
// a second call changes nothing; the panel of a tool is put into the frame only when that tool is
// activated.
void GatingTool::setupWindow(IdeWindowInterface* window) {
  // A dock that died with its window leaves room for the next window's.
  if (!PELZO_SOFT_ASSERT(!widgets_ || !widgets_->dock))
    return;
  if (!window)
    return;
  widgets_ = std::make_unique<GatingWindowWidgets>();
  auto* dock = new QDockWidget(tr("Gating"));
  // Qt's main window saves and restores dock positions by object name, so the name has to stay the
  // same from run to run.
  dock->setObjectName(QString::fromLatin1(kDockObjectName));
  // The closable feature is left out: the dock comes and goes with the active tool, and a user who
  // closed it would have no button here to bring it back.
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  auto* frame = new QFrame();
  frame->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  dock->setWidget(frame);
  widgets_->dock = dock;
  widgets_->frame = frame;

  // The screen the window is on decides, with the primary one as fallback. Below 1080 pixels in
  // height the dock goes to the right, otherwise to the left; without any screen it also goes to
  // the left.
  QScreen* screen = nullptr;
  const QPointer<QMainWindow> main = window->getWindowPointer();
  if (main && main->windowHandle())
    screen = main->windowHandle()->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  const bool low_screen = screen && screen->geometry().height() < 1080;
  window->addPluginDockWidget(low_screen ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, dock,
                              Qt::Vertical);
}

QDockWidget* GatingTool::sharedDock() {
  return widgets_ ? widgets_->dock.data() : nullptr;
}

QString GatingTool::getId() const {
  return QString::fromLatin1(kId);
}

QString GatingTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("Gating", "full name") : tr("Gating", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon GatingTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_gating_icons:"), QStringLiteral("charm"));
}

// Puts this tool's panel into the shared frame. Adding it to the layout also makes the frame its
// parent, so from here on the panel dies with the dock unless the tool deletes it first.
void GatingTool::onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) {
  if (!widgets_ || !widgets_->dock || !widgets_->frame || !dock_panel_)
    return;
  // The panel scrolls up and down; the dock is never narrower than what it scrolls.
  ContentWidthGuard::keepPanelWidth(dock_panel_);
  widgets_->frame->layout()->addWidget(dock_panel_);
  dock_panel_->show();
  const ToolBasePtr previous = previous_tool.toStrongRef();
  // Between two Gating tools the dock stays as it is, since the one being left did not hide it
  // either; onToolDeactivated makes the same test the other way round.
  if (!previous || previous->getId() != getId())
    widgets_->dock->show();
  if (!widgets_->dock->property(kAlreadyShownProperty).toBool()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The first width is 600 pixels at 96 dpi and grows with the resolution: 144 dpi gives 900.
    // Values below 96 count as 96, so it is never less than 600. Afterwards the property leaves
    // the user's own width alone.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    if (window)
      window->resizePluginDockWidget(widgets_->dock, int(std::max(dpi, 96.0) / 96.0 * 600));
    widgets_->dock->setProperty(kAlreadyShownProperty, true);
  }
}

void GatingTool::onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* /*window*/) {
  if (!widgets_ || !widgets_->dock || !widgets_->frame || !dock_panel_)
    return;
  const ToolBasePtr next = next_tool.toStrongRef();
  if (!next || next->getId() != getId())
    widgets_->dock->hide();
  // Leaving the layout does not change the parent: the panel remains a child of the frame. It has
  // to be hidden as well, or it would lie in view with the next tool's panel.
  widgets_->frame->layout()->removeWidget(dock_panel_);
  dock_panel_->hide();
}

bool GatingTool::ownsWidget(QPointer<QWidget> widget) const {
  if (!widget)
    return false;
  return widget.data() == getToolWidget().data() ||
         (widgets_ && widget.data() == widgets_->dock.data());
}

bool GatingTool::supportsAction(ToolActionType action) const {
  return action == ImportSettings || action == ExportSettings || action == RestoreDefaults;
}

// Settings keys start with the given prefix, then the type id, then the tool id, whichever is
// first not empty. Panel state, plots and file dialogs go through here, so that they share one
// root.
QString GatingTool::prefixOr(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

// Builds the page, the panel, the plots and the gate editor, connects them and ends with one pass
// through the calculation flow in its empty state. The order matters: settings_ has to exist
// before anything reads it, and the plots and the component picker before the closing calls render
// and fill them. Lists and ranges are filled before their signals are connected, so that filling
// them does not count as an edit.
QPointer<QWidget> GatingTool::run() {
  auto* widget = new QWidget();
  ui_ = std::make_unique<Ui::GatingWidget>();
  ui_->setupUi(widget);
  applyDpiScaling(widget);

  setButtonIcon(ui_->gate_add_button, QStringLiteral("archive-insert"));
  setButtonIcon(ui_->gate_remove_button, QStringLiteral("archive-remove"));
  setButtonIcon(ui_->gate_remove_all_button, QStringLiteral("edit-clear"));
  setButtonIcon(ui_->gate_move_up_button, QStringLiteral("arrow-up"));
  setButtonIcon(ui_->gate_move_down_button, QStringLiteral("arrow-down"));
  for (QPushButton* button :
       {ui_->gate_add_button, ui_->gate_remove_button, ui_->gate_remove_all_button,
        ui_->gate_move_up_button, ui_->gate_move_down_button})
    ensureMinimumButtonIconSize(button);
  setButtonIcon(ui_->export_time_params_button, QStringLiteral("document-export"));
  setButtonIcon(ui_->calculate_smatrix_button, QStringLiteral("system-run"));
  setButtonIcon(ui_->export_sparams_button, QStringLiteral("document-export"));

  settings_.reset(new Core::GatingSettings());

  const QString prefix = prefixOr(QString());
  // A panel left from an earlier run goes first, and its connections go with it.
  if (dock_panel_)
    delete dock_panel_.data();
  dock_panel_ = new GatingDockWidget(prefix);
  connect(dock_panel_, &GatingDockWidget::inputPnChanged, this, &GatingTool::onInputPnChanged);
  connect(dock_panel_, &GatingDockWidget::inputSignalChanged, this,
          &GatingTool::onInputSignalChanged);
  connect(dock_panel_, &GatingDockWidget::plotSettingsChanged, this, &GatingTool::showResults);
  // A checked element changes both plots and also which elements are gated for display, so the
  // slot is showResults, which gates again before it draws.
  connect(dock_panel_->matrixWidget(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &GatingTool::showResults);
  connect(dock_panel_, &GatingDockWidget::calculateTimeRequested, this,
          &GatingTool::calculateTimeParameters);
  // The tool listens to its own signal: editing methods store the gates and emit, and the
  // consequences for the results are in one place, onGatesChanged.
  connect(this, &GatingTool::gatesChanged, this, &GatingTool::onGatesChanged);
  connect(ui_->calculate_smatrix_button, &QPushButton::clicked, this,
          &GatingTool::calculateSParameters);

  time_plot_.reset(new PlotWidget(prefix + QStringLiteral("/time_plot")));
  freq_plot_.reset(new PlotWidget(prefix + QStringLiteral("/freq_plot")));
  time_plot_->getWidget()->setSizeAtLeast(QSize(0, 250));
  freq_plot_->getWidget()->setSizeAtLeast(QSize(0, 250));
  ui_->time_plot_container_layout->addWidget(time_plot_->getWidget());
  ui_->freq_plot_container_layout->addWidget(freq_plot_->getWidget());

  // The gate table and the editor of the selected gate.
  gates_model_.setColumnCount(4);
  gates_model_.setHorizontalHeaderLabels(
      {tr("Function"), tr("Interval (ns)"), tr("Mode"), tr("Components")});
  ui_->gates_tableview->setModel(&gates_model_);
  fitGatesTable(ui_->gates_tableview);
  connect(ui_->gates_tableview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &GatingTool::onGatesSelectionChanged);
  connect(ui_->gate_add_button, &QPushButton::clicked, this, &GatingTool::onGateAddButtonClicked);
  connect(ui_->gate_remove_button, &QPushButton::clicked, this,
          &GatingTool::onGateRemoveButtonClicked);
  connect(ui_->gate_remove_all_button, &QPushButton::clicked, this,
          &GatingTool::onGateRemoveAllButtonClicked);
  connect(ui_->gate_move_up_button, &QPushButton::clicked, this,
          &GatingTool::onGateMoveUpButtonClicked);
  connect(ui_->gate_move_down_button, &QPushButton::clicked, this,
          &GatingTool::onGateMoveDownButtonClicked);
  // Both stacks start on their empty pages, since there are no time parameters yet and so nothing
  // to gate.
  ui_->gating_settings_stackedwidget->setCurrentWidget(ui_->gating_settings_empty_page);
  ui_->gate_params_stackedwidget->setCurrentWidget(ui_->gate_params_empty_page);
  // The designed title holds the place for the gate's number. It is kept apart because
  // updateWidgetStates fills it anew each time; filling the shown title again would find no %1
  // after the first gate.
  if (!ui_->gate_params_groupbox->property(kOrigTitleProperty).isValid())
    ui_->gate_params_groupbox->setProperty(kOrigTitleProperty, ui_->gate_params_groupbox->title());
  gate_components_ =
      std::make_unique<PortNetworkMatrixWidget>(ui_->gate_components_container_widget);
  ui_->gate_components_container_layout->addWidget(gate_components_->tabWidget());
  new GateEditorPlacement(ui_->gates_groupbox, ui_->widget, ui_->gate_params_stackedwidget);
  // Below the editor's height beside it, the table keeps three rows in view when the editor is
  // placed under it.
  QTableView* table = ui_->gates_tableview;
  table->setMinimumHeight(2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
                          3 * table->verticalHeader()->defaultSectionSize());
  const QMap<int, QString>& window_names = getGatingWindowFunctionDisplayNames();
  // The function's id travels as item data, and the editor reads and finds entries by that id, so
  // the order of the list does not matter.
  for (int id : getGatingWindowFunctions())
    ui_->window_func_combo->addItem(window_names.value(id), id);
  ui_->window_func_combo->setCurrentIndex(
      ui_->window_func_combo->findData(int(GatingWindowRectangular)));
  ui_->gate_params_slider->setRange(0, kSliderScale);
  connect(ui_->window_func_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &GatingTool::onCurrentGateSettingsChanged);
  // Two stages: position signals only rewrite the two time texts, and value signals store the gate
  // from those texts. setText does not emit editingFinished, so rewriting the texts stores nothing
  // by itself.
  connect(ui_->gate_params_slider, &SpanSlider::lowerPositionChanged, this,
          &GatingTool::onCurrentGateSliderMoved);
  connect(ui_->gate_params_slider, &SpanSlider::upperPositionChanged, this,
          &GatingTool::onCurrentGateSliderMoved);
  connect(ui_->gate_params_slider, &SpanSlider::lowerValueChanged, this,
          &GatingTool::onCurrentGateSettingsChanged);
  connect(ui_->gate_params_slider, &SpanSlider::upperValueChanged, this,
          &GatingTool::onCurrentGateSettingsChanged);
  for (QLineEdit* edit : {ui_->gate_start_lineedit, ui_->gate_stop_lineedit}) {
    connect(edit, &QLineEdit::editingFinished, this, &GatingTool::onGateStartStopEditingFinished);
    // Wide enough for a time of the window in full: a narrow page showed 10.000 as "0.000".
    edit->setMinimumWidth(lineEditWidthFor(edit, QStringLiteral("-00000.000")));
  }
  connect(ui_->gate_mode_buttongroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked),
          this, &GatingTool::onCurrentGateSettingsChanged);
  connect(gate_components_.get(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &GatingTool::onCurrentGateSettingsChanged);

  // The export menu has no parent on the first run; the destructor deletes it then.
  export_menu_ = new QMenu(getToolWidget().data());
  export_original_action_ = new QAction(tr("Export Original..."), this);
  export_gated_action_ = new QAction(tr("Export Gated..."), this);
  export_menu_->addAction(export_original_action_);
  export_menu_->addAction(export_gated_action_);
  ui_->export_time_params_button->setMenu(export_menu_);
  connect(export_original_action_, &QAction::triggered, this,
          &GatingTool::onExportOriginalTimeParametersClicked);
  connect(export_gated_action_, &QAction::triggered, this,
          &GatingTool::onExportGatedTimeParametersClicked);
  connect(ui_->export_sparams_button, &QPushButton::clicked, this,
          &GatingTool::onExportSParametersClicked);

  // Passing settings_ to itself skips the copy and only shows its values in the panel and the
  // table. Then the panel's own values are read back, so that both sides agree before the first
  // input is taken.
  setGatingSettings(*settings_);
  dock_panel_->getGatingSettings(settings_);
  clearTimeResult();
  clearFreqResult();
  onInputPnChanged();
  showTimeResult();
  {
    OverrideCursorGuard wait;
    updateWidgetStates();
    renderFreqPlot(false);
  }
  // Set last, so getToolWidget() has returned the earlier run's widget, or none, up to here.
  setToolWidget(widget);
  return widget;
}

void GatingTool::saveUiState(QString prefix) {
  if (dock_panel_)
    dock_panel_->saveUiState(prefixOr(prefix));
}

void GatingTool::restoreUiState(QString prefix) {
  if (dock_panel_)
    dock_panel_->restoreUiState(prefixOr(prefix));
}

bool GatingTool::diffModeChecked() const {
  return dock_panel_ && dock_panel_->form()->input_diff_mode_checkbox->isChecked();
}

// --- calculation flow ----------------------------------------------------------------------

void GatingTool::onInputPnChanged() {
  if (!ui_ || !dock_panel_)
    return;
  // The settings carry the port handling along with the gates, so they are brought up to date
  // before the input is fetched.
  settings_->diff_mode_ = diffModeChecked();
  settings_->port_order_ =
      dock_panel_->form()->input_diff_mode_port_order_combo->currentData().toInt();
  input_pn_ = dock_panel_->getInputPortNetwork(true);
  if (input_pn_) {
    // The picker names the elements as time parameters (T21).
    PortNetworkPtr time = input_pn_->clone();
    PelzoParameterMatrix matrix = time->takeMatrix();
    matrix.setParameterType(ParameterTime);
    time->setMatrix(std::move(matrix), true);
    gate_components_->setTabNames({tr("Time")});
    gate_components_->reloadTabWidgetMatrices(time);
  }
  // Results of the former input fit neither its ports nor its frequencies. They are dropped before
  // the table is reloaded, whose component names come from the new input_pn_; the selection is
  // looked at last, when table and results agree.
  clearTimeResult();
  clearFreqResult();
  reloadGatesTable();
  onGatesSelectionChanged();
  updateWidgetStates();
}

void GatingTool::onInputSignalChanged() {
  if (!dock_panel_)
    return;
  // The panel's values go into settings_ before the results are dropped: both were calculated with
  // the former pulse, and the next run must send the new one.
  dock_panel_->getGatingSettings(settings_);
  clearTimeResult();
  clearFreqResult();
  // Without time parameters the page asks for them, as after a new input.
  onGatesSelectionChanged();
}

// Replacing job_ destroys the job before it, so at most one is alive and only its finished slot
// can be called. The tool keeps ownership; the returned pointer holds until the next call or the
// destructor.
GatingParametersJob* GatingTool::newJob(void (GatingTool::*finished)(bool)) {
  job_ = std::make_unique<GatingParametersJob>();
  connect(job_.get(), &SolverJob::jobFinished, this, finished);
  return job_.get();
}

// Prepares a copy of the input and sends it off. The return value tells whether the job was
// started, not whether there is a result: that arrives in onCalculateTimeParametersJobFinished.
// Exceptions of the matrix code end up as an error message and false.
bool GatingTool::calculateTimeParameters() {
  try {
    if (!dock_panel_)
      return false;
    const PortNetworkPtr pn = dock_panel_->getInputPortNetwork(false);
    if (!PELZO_SOFT_ASSERT(pn))
      return false;
    // A margin beyond the last frequency keeps the conversion's window off the data's end.
    // The copy is the dock's own: its matrix is grown where it is. It is grown in its S form,
    // which the conversion transforms: Z and Y values of a line run into poles that no
    // extrapolation continues. Other types go as they are, for the conversion to refuse.
    PelzoParameterMatrix matrix = pn->takeMatrix();
    const ParameterType stored = matrix.getParameterType();
    if (stored == ParameterZ || stored == ParameterY || stored == ParameterT ||
        stored == ParameterABCD)
      matrix = scatteringForm(matrix);
    matrix.extrapolate(0.25);
    pn->setMatrix(std::move(matrix), true);
    GatingParametersJob* job = newJob(&GatingTool::onCalculateTimeParametersJobFinished);
    // The pulse this run is made with is noted down, because settings_ may change later;
    // setGatingSettings compares the two to see whether the time parameters still fit.
    time_rise_time_ = settings_->rise_time_;
    time_delay_ = settings_->delay_;
    return job->calculateTimeParameters(pn, settings_);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
}

void GatingTool::onCalculateTimeParametersJobFinished(bool all_ok) {
  // job_ is tested as well, since the result is read from it and not from the signal.
  if (!all_ok || !job_)
    return;
  try {
    // The result may be null even with all_ok true, when the script ended without sending a
    // network. The old time parameters are then gone, and the calls below show the empty plot and
    // page.
    original_time_pn_ = job_->resultPortNetwork();
    if (original_time_pn_ && diffModeChecked())
      original_time_pn_->convertMatrixToDifferentialWithDefaultMapping(true);
    showResults();
    // With time parameters present this turns the page from its empty state to the gate table, and
    // loads the selected gate if there is one.
    onGatesSelectionChanged();
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

// Makes gated_time_pn_ from original_time_pn_ and the current gates. It starts from the ungated
// data each time, so gates never pile up on an earlier result. With plot_components_only only the
// elements checked in the panel's first tab are gated, which is enough for the plot; exports and
// the way back need all of them and pass false.
bool GatingTool::applyGating(bool plot_components_only) {
  if (!original_time_pn_)
    return false;
  QVector<PortIndexPair> components;
  if (plot_components_only && dock_panel_) {
    for (const PortNetworkMatrixWidget::Component& c :
         dock_panel_->matrixWidget()->getCheckedComponents(0))
      components.append(PortIndexPair(c.row, c.column));
    // An empty list means every element to the gating call, as in the false case. With nothing
    // checked the work is therefore skipped, not handed on.
    if (components.isEmpty()) {
      gated_time_pn_.reset();
      return false;
    }
  }
  try {
    // The gated copy takes the storage of the last one where there is one: the time
    // parameters are large, and fresh memory of that size costs more than the copy into it.
    PortNetworkPtr gated = gated_time_pn_;
    // The second test keeps the copy from being written over its own source, should both pointers
    // name the same network.
    if (gated && gated != original_time_pn_)
      *gated = *original_time_pn_;
    else
      gated = original_time_pn_->clone();
    // Assigned before the gates are applied, so that the handler below has the half-finished copy
    // in hand to drop.
    gated_time_pn_ = gated;
    gatingApplyToParameterMatrix(gated, *settings_, components);
    return true;
  } catch (const std::exception& e) {
    // The copy is ungated or gone: no gated parameters rather than wrong ones.
    gated_time_pn_.reset();
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
}

bool GatingTool::calculateSParameters() {
  try {
    // The displayed copy may be gated in the checked elements only, so it is made again in full:
    // ungated elements would otherwise go back into the network. From here on gated_time_pn_ holds
    // all elements, until the next showTimeResult.
    if (!applyGating(false))
      return false;
    if (!PELZO_SOFT_ASSERT(gated_time_pn_))
      return false;
    GatingParametersJob* job = newJob(&GatingTool::onCalculateSParametersJobFinished);
    // The input goes along as the original network, as the way back needs both. The pulse in
    // settings_ still fits the time parameters, because a change of it clears them.
    return job->calculateSParameters(input_pn_, gated_time_pn_, settings_);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
}

void GatingTool::onCalculateSParametersJobFinished(bool all_ok) {
  if (!all_ok || !job_)
    return;
  try {
    // As in the first run, null is possible with all_ok true; the plot then shows the input's
    // curves alone and the export button stays off.
    gated_freq_pn_ = job_->resultPortNetwork();
    if (gated_freq_pn_ && diffModeChecked())
      gated_freq_pn_->convertMatrixToDifferentialWithDefaultMapping(true);
    showResults();
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

void GatingTool::onGatesChanged() {
  // The time parameters themselves do not depend on the gates and stay. Their gated copy is made
  // again at once by showResults, while the gated network needs the solver and is only dropped,
  // until the user starts the calculation again.
  gated_time_pn_.reset();
  clearFreqResult();
  showResults();
}

// --- results and widget states -------------------------------------------------------------

void GatingTool::showTimeResult() {
  OverrideCursorGuard wait;
  // Gating comes first: the button states ask whether gated_time_pn_ exists, and the plot draws
  // it. Its return value is not needed, since a failure leaves the pointer null.
  applyGating(true);
  updateWidgetStates();
  renderTimePlot(false);
}

void GatingTool::showFreqResult() {
  OverrideCursorGuard wait;
  updateWidgetStates();
  renderFreqPlot(false);
}

void GatingTool::showResults() {
  showTimeResult();
  OverrideCursorGuard wait;
  updateWidgetStates();
  renderFreqPlot(false);
}

void GatingTool::clearTimeResult() {
  // Both go together, because the gated copy means nothing without its source. With the source
  // gone applyGating returns at once, and the plot is rendered empty.
  original_time_pn_.reset();
  gated_time_pn_.reset();
  showTimeResult();
}

void GatingTool::clearFreqResult() {
  gated_freq_pn_.reset();
  OverrideCursorGuard wait;
  updateWidgetStates();
  renderFreqPlot(false);
}

// Derives every button and the editor's page from the results, the table and the selection, and
// keeps no state of its own. It can be called at any time, and has to be after a change to any of
// these.
void GatingTool::updateWidgetStates() {
  if (!ui_)
    return;
  const int selected = getSelectedGateIndex();
  const int rows = gates_model_.rowCount();
  ui_->gates_groupbox->setEnabled(bool(original_time_pn_));
  ui_->gate_remove_button->setEnabled(selected >= 0);
  ui_->gate_remove_all_button->setEnabled(rows > 0);
  ui_->gate_move_up_button->setEnabled(selected > 0);
  // The last row cannot move down: with 3 rows, selections 0 and 1 can and 2 cannot.
  ui_->gate_move_down_button->setEnabled(selected >= 0 && selected < rows - 1);
  ui_->export_time_params_button->setEnabled(original_time_pn_ || gated_time_pn_);
  if (export_original_action_)
    export_original_action_->setEnabled(bool(original_time_pn_));
  if (export_gated_action_)
    export_gated_action_->setEnabled(bool(gated_time_pn_));
  ui_->calculate_smatrix_button->setEnabled(bool(original_time_pn_));
  ui_->export_sparams_button->setEnabled(bool(gated_freq_pn_));
  if (selected < 0) {
    ui_->gate_params_stackedwidget->setCurrentWidget(ui_->gate_params_empty_page);
  } else {
    ui_->gate_params_stackedwidget->setCurrentWidget(ui_->gate_params_params_page);
    // The gate at index 0 is shown as number 1, as in the table's row headers.
    ui_->gate_params_groupbox->setTitle(
        ui_->gate_params_groupbox->property(kOrigTitleProperty).toString().arg(selected + 1));
  }
}

// --- gate editor ----------------------------------------------------------------------------

int GatingTool::getSelectedGateIndex() const {
  // -1 stands for no selection, also before run() or without a selection model; callers test for
  // it before they index the gates.
  if (!ui_ || !ui_->gates_tableview->selectionModel())
    return -1;
  const QModelIndexList rows = ui_->gates_tableview->selectionModel()->selectedRows(0);
  if (rows.isEmpty())
    return -1;
  // The index comes from the role that updateGatesTableRow stores in column 0, which is why
  // selectedRows asks for that column. With several rows selected the first one listed counts.
  return rows.first().data(kGateIndexRole).toInt();
}

bool GatingTool::hasTimeParameters() const {
  // A network without time points counts as none: back() on an empty list in sliderFullScaleNs
  // would be undefined.
  return original_time_pn_ && !original_time_pn_->getMatrix().getTimePoints().empty();
}

double GatingTool::sliderFullScaleNs() const {
  if (!hasTimeParameters())
    return 0.0;
  // The slider covers the first half of the time window. The points are in seconds: a last point
  // of 4e-8 is 40 ns, and full scale is 20 ns. Later gates can still be typed into the two edits.
  return original_time_pn_->getMatrix().getTimePoints().back() * 1e9 * 0.5;
}

void GatingTool::storeGates(const QVector<Core::GatingSingleGate>& gates) {
  settings_->gates_ = gates;
}

void GatingTool::selectGateRow(int row) {
  const QModelIndex index = gates_model_.index(row, 0);
  ui_->gates_tableview->scrollTo(index);
  // Selecting the row raises selectionChanged, and through onGatesSelectionChanged the gate is
  // loaded into the editor. The table has to be reloaded from settings_ before this.
  ui_->gates_tableview->selectRow(row);
}

// Chooses the page and loads the selected gate into the editor. It is also called directly after a
// change of the results, when the selection is the same but the page may have to change.
void GatingTool::onGatesSelectionChanged() {
  if (!ui_)
    return;
  if (!hasTimeParameters()) {
    ui_->gating_settings_stackedwidget->setCurrentWidget(ui_->gating_settings_empty_page);
    ui_->gate_params_stackedwidget->setCurrentWidget(ui_->gate_params_empty_page);
    updateWidgetStates();
    return;
  }
  ui_->gating_settings_stackedwidget->setCurrentWidget(ui_->gating_settings_settings_page);
  const int gate_index = getSelectedGateIndex();
  if (gate_index == -1) {
    // No gate selected: the table's page stays in view and updateWidgetStates puts the editor on
    // its empty page.
    updateWidgetStates();
    return;
  }
  if (!PELZO_SOFT_ASSERT(gate_index >= 0 && gate_index < (int)settings_->gates_.size()))
    return;
  const Core::GatingSingleGate gate = settings_->gates_.at(gate_index);
  {
    // Loading the gate into the editor must not write it back.
    ScopedSignalBlocker blocker({ui_->window_func_combo, ui_->gate_start_lineedit,
                                 ui_->gate_stop_lineedit, ui_->gate_mode_bandpass_radio,
                                 ui_->gate_mode_notch_radio, gate_components_.get()});
    // findData gives -1 for an id the list does not have, and the combo box then shows no entry.
    ui_->window_func_combo->setCurrentIndex(
        ui_->window_func_combo->findData(int(gate.window_function_)));
    ui_->gate_start_lineedit->setText(fixed3(gate.start_));
    ui_->gate_stop_lineedit->setText(fixed3(gate.stop_));
    ui_->gate_mode_notch_radio->setChecked(!gate.inside_);
    ui_->gate_mode_bandpass_radio->setChecked(gate.inside_);
    // Every button is set, on or off, so that none keeps its state from the gate shown before.
    // all_affected_ checks them all without a look at the list.
    const int n = original_time_pn_->getNumPorts();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        gate_components_->setButtonChecked(
            0, i, j, gate.all_affected_ || gate.affected_components_.contains(PortIndexPair(i, j)));
    setSliderValuesToSelectedGate();
  }
  // The plot depends on the selection only when it shows the selected gate's interval alone;
  // otherwise the redraw is spared.
  if (dock_panel_ && !dock_panel_->getPlotSettings().show_all_intervals)
    renderTimePlot(false);
  updateWidgetStates();
}

void GatingTool::onCurrentGateSliderMoved() {
  if (!PELZO_SOFT_ASSERT(original_time_pn_ &&
                         !original_time_pn_->getMatrix().getTimePoints().empty()))
    return;
  // Writes the times under the handles into the edits while the slider moves. A handle at a
  // quarter of kSliderScale with 20 ns full scale gives "5.000". The gate itself is left alone
  // until the value signals arrive.
  const double full_scale = sliderFullScaleNs();
  const SpanSlider* slider = ui_->gate_params_slider;
  ui_->gate_start_lineedit->setText(
      fixed3(double(slider->lowerPosition()) / kSliderScale * full_scale));
  ui_->gate_stop_lineedit->setText(
      fixed3(double(slider->upperPosition()) / kSliderScale * full_scale));
}

void GatingTool::setSliderValuesToSelectedGate() {
  if (!PELZO_SOFT_ASSERT(original_time_pn_ &&
                         !original_time_pn_->getMatrix().getTimePoints().empty()))
    return;
  const int gate_index = getSelectedGateIndex();
  if (gate_index < 0 || gate_index >= settings_->gates_.size())
    return;
  const double full_scale = sliderFullScaleNs();
  // Written as a negation so that NaN is turned away along with zero; the division in
  // sliderPosition needs a positive scale.
  if (!(full_scale > 0.0))
    return;
  const Core::GatingSingleGate& gate = settings_->gates_.at(gate_index);
  // Without the blocker the new span would raise the slider's signals, rewrite the edits from
  // rounded positions, store the gate and throw away the gated network.
  ScopedSignalBlocker blocker(ui_->gate_params_slider);
  ui_->gate_params_slider->setSpan(sliderPosition(gate.start_, full_scale),
                                   sliderPosition(gate.stop_, full_scale));
}

void GatingTool::onCurrentGateSliderReleased() {
  onCurrentGateSettingsChanged();
}

void GatingTool::onGateStartStopEditingFinished() {
  // Storing comes first, since the slider is set from settings_ and not from the texts. After a
  // refused text it therefore stands at the time the gate kept.
  onCurrentGateSettingsChanged();
  setSliderValuesToSelectedGate();
}

void GatingTool::onCurrentGateSettingsChanged() {
  if (!PELZO_SOFT_ASSERT(original_time_pn_ &&
                         !original_time_pn_->getMatrix().getTimePoints().empty()))
    return;
  const int gate_index = getSelectedGateIndex();
  if (gate_index == -1 || gate_index >= settings_->gates_.size())
    return;
  // Works on a copy of the list, so that settings_ changes in one step at storeGates, once every
  // field has been read.
  QVector<Core::GatingSingleGate> gates = settings_->gates_;
  Core::GatingSingleGate& gate = gates[gate_index];
  gate.window_function_ =
      static_cast<GatingWindowFunction>(ui_->window_func_combo->currentData().toInt());
  QStringList refused;
  // Both times go through the same check, each on its own: a refused stop does not keep a valid
  // start from being taken. The edit is then put back to the gate's time, which the reference
  // still holds unchanged.
  for (const auto& [edit, time] :
       {std::pair<QLineEdit*, double*>(ui_->gate_start_lineedit, &gate.start_),
        std::pair<QLineEdit*, double*>(ui_->gate_stop_lineedit, &gate.stop_)}) {
    bool in_range = true;
    const double value = editValue(edit, &in_range);
    if (in_range) {
      *time = value;
    } else {
      refused << edit->text().trimmed();
      edit->setText(fixed3(*time));
    }
  }
  if (!refused.isEmpty()) {
    emitMessageOutput(MessageLevel::Warning,
                      tr("A gate's start and stop must lie within one second (%1 ns) of zero; "
                         "%2 is not taken, the gate keeps its time.")
                          .arg(QString::number(kMaxGateTimeNs, 'f', 0), refused.join(tr(" and "))));
  }
  gate.inside_ = ui_->gate_mode_bandpass_radio->isChecked();
  gate.affected_components_.clear();
  for (const PortNetworkMatrixWidget::Component& c : gate_components_->getCheckedComponents(-1))
    gate.affected_components_.append(PortIndexPair(c.row, c.column));
  const int n = original_time_pn_->getNumPorts();
  // Checking every button sets the flag: with 4 ports that takes 16 elements. The list is filled
  // as well, but the table shows "All" and the editor needs no lookup.
  gate.all_affected_ = gate.affected_components_.size() == n * n;
  storeGates(gates);
  // Only this row is rewritten. A reload would remove the rows and with them the selection, and
  // the editor would close while the user is at work in it.
  updateGatesTableRow(gate_index);
  fitGatesTable(ui_->gates_tableview);
  // Last, as the slot gates with the stored settings and draws the intervals from them.
  emit gatesChanged();
}

void GatingTool::onGateAddButtonClicked() {
  QVector<Core::GatingSingleGate> gates = settings_->gates_;
  gates.append(Core::GatingSingleGate());  // rectangular bandpass 0 .. 10 ns, no element
  storeGates(gates);
  reloadGatesTable();
  selectGateRow(gates_model_.rowCount() - 1);
  // gatesChanged is not emitted here: the new gate has no element and alters no result, so only
  // its lines have to be drawn. The first edit of it emits the signal.
  renderTimePlot(false);
}

void GatingTool::onGateRemoveButtonClicked() {
  const QModelIndexList rows = ui_->gates_tableview->selectionModel()->selectedRows(0);
  if (rows.isEmpty())
    return;
  QVector<Core::GatingSingleGate> gates = settings_->gates_;
  // Read before the reload, which invalidates the model indexes in rows.
  const int removed_row = rows.first().row();
  // Goes through the list from its end, because each removal shifts the gates after it: with 1 and
  // 3 selected, taking out 1 first would leave the old gate 4 at index 3.
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    const int gate_index = it->data(kGateIndexRole).toInt();
    if (gate_index >= 0 && gate_index < gates.size())
      gates.remove(gate_index);
  }
  storeGates(gates);
  reloadGatesTable();
  const int count = gates_model_.rowCount();
  // The selection moves to the gate that took the removed one's place, or to the new last one: of
  // 4 gates, removing row 1 selects row 1 again, and removing row 3 selects row 2. With no gate
  // left nothing is selected.
  if (count > 0)
    selectGateRow(removed_row < count ? removed_row : count - 1);
  emit gatesChanged();
}

void GatingTool::onGateRemoveAllButtonClicked() {
  storeGates({});
  reloadGatesTable();
  emit gatesChanged();
}

void GatingTool::onGateMoveUpButtonClicked() {
  const int a = getSelectedGateIndex();
  // The first gate has none above it, and -1 for no selection ends here too.
  if (a <= 0 || a >= settings_->gates_.size())
    return;
  QVector<Core::GatingSingleGate> gates = settings_->gates_;
  // The numbers belong to the rows, not to the gates: moving up the gate at index 2 makes it "Gate
  // 2" and the one above it "Gate 3". The selection follows the moved gate, so that repeated
  // clicks carry it on.
  std::swap(gates[a], gates[a - 1]);
  storeGates(gates);
  reloadGatesTable();
  selectGateRow(a - 1);
  emit gatesChanged();
}

void GatingTool::onGateMoveDownButtonClicked() {
  const int a = getSelectedGateIndex();
  // The mirror of moving up: a + 1 must still be a valid index, so the last gate stays where it
  // is.
  if (a < 0 || a + 1 >= settings_->gates_.size())
    return;
  QVector<Core::GatingSingleGate> gates = settings_->gates_;
  std::swap(gates[a], gates[a + 1]);
  storeGates(gates);
  reloadGatesTable();
  selectGateRow(a + 1);
  emit gatesChanged();
}

// Rebuilds all rows from settings_. Removing the rows takes the selection with them, so callers
// that want a gate selected do so afterwards. Each row gets its four items before
// updateGatesTableRow writes to them, as that method expects them to exist.
void GatingTool::reloadGatesTable() {
  if (!ui_)
    return;
  gates_model_.removeRows(0, gates_model_.rowCount());
  for (int i = 0; i < settings_->gates_.size(); ++i) {
    QList<QStandardItem*> items;
    for (int column = 0; column < 4; ++column) items.append(new QStandardItem());
    gates_model_.appendRow(items);
    gates_model_.setVerticalHeaderItem(i, new QStandardItem(tr("Gate %1").arg(i + 1)));
    updateGatesTableRow(i);
  }
  fitGatesTable(ui_->gates_tableview);
}

void GatingTool::updateGatesTableRow(int row) {
  // Table and gates are checked separately, because the table lags behind the settings between
  // storeGates and the reload.
  if (row < 0 || row >= gates_model_.rowCount() || row >= settings_->gates_.size())
    return;
  const Core::GatingSingleGate& gate = settings_->gates_.at(row);
  QStandardItem* function = gates_model_.item(row, 0);
  function->setText(getGatingWindowFunctionDisplayNames().value(int(gate.window_function_)));
  // The index is stored beside the text for getSelectedGateIndex and the removal, which go from a
  // row back to its gate.
  function->setData(row, kGateIndexRole);
  gates_model_.item(row, 1)->setText(tr("%1, %2").arg(fixed3(gate.start_), fixed3(gate.stop_)));
  gates_model_.item(row, 2)->setText(gate.inside_ ? tr("Bandpass") : tr("Notch"));
  QString components;
  if (gate.all_affected_) {
    components = tr("All");
  } else {
    PortDefinitionType definition = PortDefinitionType(0);
    PelzoParameterMatrix::PortDefinitionMappings mappings;
    int ports = 0;
    if (input_pn_) {
      const PelzoParameterMatrix& m = input_pn_->getMatrix();
      definition = m.getPortDefinitionType();
      mappings = m.getPortDefinitionMappings();
      ports = m.getNumPorts();
    } else {
      // Without an input the port count is taken from the largest index in the list: an element at
      // row 1, column 3 makes it 4, just enough to name every element listed.
      for (const PortIndexPair& pair : gate.affected_components_)
        ports = std::max({ports, pair.row + 1, pair.column + 1});
    }
    QStringList names;
    for (const PortIndexPair& pair : gate.affected_components_) {
      // A negative index, cast to an unsigned number below, would turn into a huge one.
      if (pair.row < 0 || pair.column < 0)
        continue;
      names.append(QString::fromStdString(PelzoParameterMatrix::getComponentName(
          ParameterTime, definition, mappings, ports, std::uint64_t(pair.row),
          std::uint64_t(pair.column), true)));
    }
    components = names.join(QStringLiteral(", "));
    if (components.isEmpty())
      components = tr("None");
  }
  gates_model_.item(row, 3)->setText(components);
  // A long list is elided in the table.
  gates_model_.item(row, 3)->setToolTip(components);
}

// The common way in for run(), an imported file and the defaults: takes the settings over, drops
// results that no longer fit, and brings panel, table and editor into line. Changes made in the
// panel do not come through here.
void GatingTool::setGatingSettings(const Core::GatingSettings& settings) {
  // run() passes the tool's own settings, where there is nothing to copy.
  if (&settings != settings_.data())
    *settings_ = settings;
  // The gates may all be different now, so the gated network goes in any case. The time parameters
  // do not depend on the gates and may stay if the pulse is the same.
  clearFreqResult();
  // Time parameters made with another pulse would convert back with the wrong one.
  if (original_time_pn_ && (!sameTimeValue(settings_->rise_time_, time_rise_time_) ||
                            !sameTimeValue(settings_->delay_, time_delay_)))
    clearTimeResult();
  if (dock_panel_) {
    dock_panel_->showDelay(settings_->delay_);
    dock_panel_->form()->input_diff_mode_checkbox->setChecked(settings_->diff_mode_);
    QComboBox* order = dock_panel_->form()->input_diff_mode_port_order_combo;
    // A port order the panel does not offer leaves its choice as it is.
    const int index = order->findData(settings_->port_order_);
    if (index >= 0)
      order->setCurrentIndex(index);
  }
  reloadGatesTable();
  onGatesSelectionChanged();
  updateWidgetStates();
}

// --- plots and exports ----------------------------------------------------------------------

void GatingTool::renderTimePlot(bool clear) {
  if (!time_plot_ || !dock_panel_)
    return;
  // The selected gate goes along for the case that only its interval is shown. The entries of the
  // drawn curves are kept until the next render replaces them.
  time_curves_ = renderGatingTimePlot(*time_plot_, original_time_pn_, gated_time_pn_,
                                      dock_panel_->matrixWidget()->getCheckedComponents(0),
                                      dock_panel_->getPlotSettings(), *settings_,
                                      getSelectedGateIndex(), clear);
}

void GatingTool::renderFreqPlot(bool clear) {
  if (!freq_plot_ || !dock_panel_)
    return;
  PortNetworkMatrixWidget* picker = dock_panel_->matrixWidget();
  // The magnitude elements (tab 1) and then the phase elements (tab 2) in one list; each carries
  // its tab, by which the plot picks the axis and quantity.
  const QList<PortNetworkMatrixWidget::Component> elements =
      picker->getCheckedComponents(1) + picker->getCheckedComponents(2);
  freq_curves_ = renderGatingFreqPlot(*freq_plot_, input_pn_, gated_freq_pn_, elements,
                                      dock_panel_->getPlotSettings(), clear);
}

void GatingTool::onExportOriginalTimeParametersClicked() {
  if (!PELZO_SOFT_ASSERT(original_time_pn_))
    return;
  exportTimeParameters(
      original_time_pn_,
      tr("%1 original time", "filename").arg(gatingExportBaseName(original_time_pn_->getName())));
}

void GatingTool::onExportGatedTimeParametersClicked() {
  if (!PELZO_SOFT_ASSERT(original_time_pn_))
    return;
  // The time plot gates the plotted elements only; the file gets every element gated.
  if (!applyGating(false))
    return;
  // Only now is the network handed over: applyGating may have replaced the pointer, so it is read
  // after the call.
  exportTimeParameters(
      gated_time_pn_,
      tr("%1 gated time", "filename").arg(gatingExportBaseName(gated_time_pn_->getName())));
}

void GatingTool::exportTimeParameters(const PortNetworkPtr& network, const QString& default_name) {
  const QString file = showSaveDialog(
      getToolWidget(), tr("Export to File"), default_name,
      prefixOr(QString()) + QStringLiteral("/import_export"),
      {tr("CSV Files") + QStringLiteral(" (*.csv)"), tr("All Files") + QStringLiteral(" (*)")},
      {QStringLiteral(".csv"), QString()});
  // An empty name means the dialog was cancelled, which is no error and ends quietly.
  if (file.isEmpty())
    return;
  // The export reports a failure as text, shown once the wait cursor's block has ended; an
  // exception goes to the message output instead and leaves this empty.
  QString error;
  {
    OverrideCursorGuard wait;
    try {
      error = exportTimeParametersToCsv(file, network);
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    }
  }
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget(), tr("Cannot Export to File"), error, QMessageBox::Ok);
}

void GatingTool::onExportSParametersClicked() {
  if (!PELZO_SOFT_ASSERT(gated_freq_pn_))
    return;
  // The copy takes the new name, so that the network in the tool keeps its own and a second export
  // does not add "gated" twice.
  const PortNetworkPtr copy = gated_freq_pn_->clone();
  copy->setName(tr("%1 gated", "filename").arg(gatingExportBaseName(gated_freq_pn_->getName())));
  showSaveTouchstoneDialog(copy, QString(), getToolWidget(),
                           prefixOr(QString()) + QStringLiteral("/import_export"));
}

// --- settings file and defaults -------------------------------------------------------------

void GatingTool::handleActionImportSettings() {
  if (!settings_)
    return;
  const QString key = prefixOr(QString()) + QLatin1String(kDialogPathKey);
  QString folder;
  if (AppSettings::valueExists(key))
    folder = AppSettings::getValue(key).toString();
  else
    folder = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  const QString xml_filter = tr("XML Files") + QStringLiteral(" (*.xml)");
  QString selected = xml_filter;
  const QString file = modalQuestions().getOpenFileName(
      getToolWidget(), tr("Import from File"), folder,
      xml_filter + QStringLiteral(";;") + tr("All Files") + QStringLiteral(" (*)"), &selected,
      QFileDialog::Options());
  if (file.isEmpty())
    return;
  // The folder is remembered once a file was chosen, even if reading it fails below, so the next
  // dialog opens there.
  AppSettings::setValue(key, QFileInfo(file).absolutePath());
  // Read into a copy: a file that fails leaves the gates and the table as they were.
  Core::GatingSettings loaded = *settings_;
  OverrideCursorGuard wait;
  const QString error = Core::loadGatingSettingsFile(file, loaded);
  if (!error.isEmpty()) {
    // The normal cursor has to be back before the message box, which waits for the user.
    wait.restore();
    modalQuestions().critical(getToolWidget(), tr("Error Loading File"), error, QMessageBox::Close);
    return;
  }
  setGatingSettings(loaded);
}

void GatingTool::handleActionExportSettings() {
  if (!settings_)
    return;
  const QString file = showSaveDialog(
      getToolWidget(), tr("Export to File"), tr("gating_settings", "filename"),
      prefixOr(QString()) + QStringLiteral("/import_export"),
      {tr("XML Files") + QStringLiteral(" (*.xml)"), tr("All Files") + QStringLiteral(" (*)")},
      {QStringLiteral(".xml"), QString()});
  if (file.isEmpty())
    return;
  OverrideCursorGuard wait;
  const QString error = Core::saveGatingSettingsFile(file, *settings_);
  if (!error.isEmpty()) {
    wait.restore();
    modalQuestions().critical(getToolWidget(), tr("Error Saving File"), error, QMessageBox::Close);
  }
}

void GatingTool::handleActionRestoreDefaults() {
  if (!settings_)
    return;
  if (modalQuestions().question(getToolWidget(), tr("Restore Defaults"),
                                tr("Do you wish to restore defaults?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  // The defaults go the same way as an imported file: the gated network is dropped, and the time
  // parameters too unless they were made with the default pulse.
  setGatingSettings(Core::GatingSettings());
}
