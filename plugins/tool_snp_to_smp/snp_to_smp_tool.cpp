/*
 * Runs the page that turns loaded 4-port networks into one 16-port network and plots both sides.
 * Each input row is known by its label number, which keys two maps: loaded_pns_ holds the networks
 * the calculation reads, input_pns_ the versions that are plotted. Loading a file fills both and
 * drops the old result; Calculate hands the settings and loaded_pns_ to Core::snpToSmpCalculate
 * and keeps the outcome in result_, from which export, dragging and the plot menu take their
 * network. run has to build the page first, since the widgets, settings and plots are created
 * there.
 */
#include "plugins/tool_snp_to_smp/snp_to_smp_tool.h"

#include "core/matrix_operations/matrix_components.h"
#include "core/snp_to_smp/snp_to_smp_algo.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/content_width_guard.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "ui_snp_to_smp_tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>

#include <qwt_plot.h>

#include <set>

namespace {

// Dynamic property that buildFileRow sets on each widget of a row; the slots read it from sender()
// to learn which label was used.
const char kFileIndex[] = "file_index";
const char kFileTypeName[] = "file_type_name";
const char kCheckBoxName[] = "file_plot_checkbox_%1";
const char kLineEditName[] = "file_lineedit_%1";
const char kBrowseButtonName[] = "file_browse_button_%1";
const char kPortOrderComboName[] = "file_port_order_combo_%1";
// Must stay equal to kPortOrderComboName up to its %1, because onPortOrderAllSetClicked finds the
// row combos by this prefix.
const char kPortOrderComboPrefix[] = "file_port_order_combo_";
const char kDialogPathKey[] = "/import_export/dialog_path";
const char kInputSplitterKey[] = "/input_plots_splitter";
const char kPlotsSplitterKey[] = "/plots_splitter";

// The actions whose shortcuts every instance gives up while inactive (none so far).
std::unique_ptr<QList<QPointer<QAction>>> widgets_;

QString withoutTouchstoneExtension(QString name) {
  // Matches at the end of the name only, in upper or lower case: "link.S16P" becomes "link", while
  // "link.s4p.txt" stays whole.
  static const QRegularExpression extension(QStringLiteral("\\.s[0-9]+p$"),
                                            QRegularExpression::CaseInsensitiveOption);
  return name.remove(extension);
}

QString componentName(const PelzoParameterMatrix& m, int row, int col) {
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(col), true));
}

// One curve per checked element and network (element order outside, network order inside):
// magnitudes in dB on the left axis, angles on the right.
// A network to draw and the name its curves carry (the file type of its row
// for the inputs): the network itself is not copied to rename it.
struct NamedNetwork {
  PortNetworkPtr network;
  QString name;
};

void renderElementCurves(PlotWidget* plot, const QList<NamedNetwork>& networks,
                         const QList<PortNetworkMatrixWidget::Component>& elements,
                         QList<QSharedPointer<PlotCurveSettings>>& curve_settings) {
  // The old settings are dropped so that the list matches the curves added now. The plot itself is
  // not cleared here; both callers do that beforehand.
  curve_settings.clear();
  for (const PortNetworkMatrixWidget::Component& element : elements) {
    for (const NamedNetwork& named : networks) {
      const PelzoParameterMatrix& m = named.network->getMatrix();
      // The elements come from a grid that may be larger than this network. With 4 ports, rows and
      // columns 0 to 3 pass and 4 is skipped.
      if (element.row >= m.getNumPorts() || element.column >= m.getNumPorts())
        continue;
      // Tab 0 is the magnitude tab, following the order of tab_names in run; another tab gives a
      // phase curve on the right axis.
      const bool magnitude = element.tab == 0;
      const QString title =
          QStringLiteral("%1 %2 (%3)")
              .arg(withoutTouchstoneExtension(named.name),
                   componentName(m, element.row, element.column),
                   magnitude ? SnpToSmpTool::tr("Magn.") : SnpToSmpTool::tr("Phase"));
      // The size is read before the append, so curves are numbered from 0. Two elements for three
      // networks, none skipped, give the numbers 0 to 5.
      QSharedPointer<PlotCurveSettings> settings(
          new PlotCurveSettings(curve_settings.size(), plot->getSettings()));
      curve_settings.append(settings);
      CurveQwtPlotCurve* curve =
          plot->addCurve(title, magnitude ? QwtPlot::yLeft : QwtPlot::yRight, settings);
      const std::vector<double> x = m.getFreqValues(FrequencyGHz);
      const QVector<double> y = Core::getMatrixComponentValues(
          m, element.row, element.column, magnitude ? Core::ComponentDb : Core::ComponentAngle);
      setCurveSamples(curve, QVector<double>(x.begin(), x.end()), y);
    }
  }
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom,
                                               SnpToSmpTool::tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, SnpToSmpTool::tr("Magnitude (dB)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, SnpToSmpTool::tr("Phase"));
  plot->render(false);
}

}  // namespace

SnpToSmpTool::SnpToSmpTool() = default;

SnpToSmpTool::~SnpToSmpTool() = default;

// Creates the action list that all instances share. It is meant to run once: a second call trips
// the assertion and leaves the existing list in place.
void SnpToSmpTool::setupWindow() {
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_ = std::make_unique<QList<QPointer<QAction>>>();
  storeAndClearActionShortcuts(*widgets_);
}

QString SnpToSmpTool::getId() const {
  return QString::fromLatin1(kId);
}

QString SnpToSmpTool::getTitle(bool full, bool escape_ampersands) const {
  QString title = full ? tr("S4P to S16P", "full name") : tr("S4P to S16P", "short name");
  return titleAsShown(title, escape_ampersands);
}

QIcon SnpToSmpTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_snp_to_smp_icons:"),
                         QStringLiteral("edit-table-cell-split"));
}

// Does nothing until setupWindow has created the list. onToolActivated is the counterpart that
// gives the stored shortcuts back.
void SnpToSmpTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (!widgets_)
    return;
  const QList<QPointer<QAction>> actions = *widgets_;
  storeAndClearActionShortcuts(actions);
  disconnectActions(actions);
}

void SnpToSmpTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (widgets_)
    restoreActionShortcuts(QList<QPointer<QAction>>(*widgets_));
}

bool SnpToSmpTool::ownsWidget(QPointer<QWidget> widget) const {
  // Compares the pointers only, so a child widget of the page does not count as owned here.
  return widget.data() == getToolWidget().data();
}

// Builds the whole page, and the order matters. The settings exist before a slot reads them, the
// grids and plots exist before the first render, and the mode and method combos are filled before
// their signals are connected, so that filling them calls no slot on a half-built page.
QPointer<QWidget> SnpToSmpTool::run() {
  auto* page = new QWidget();
  ui_ = std::make_unique<Ui::SnpToSmpWidget>();
  ui_->setupUi(page);
  applyDpiScaling(page);
  setButtonIcon(ui_->load_all_files_button, QStringLiteral("document-open-folder"));
  setButtonIcon(ui_->result_pn_export_button, QStringLiteral("document-export"));
  setButtonIcon(ui_->result_pn_plot_button, QStringLiteral("office-chart-line"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("system-run"));
  // The label doubles as a drag handle for the result; eventFilter starts the drag.
  ui_->result_pn_label->installEventFilter(this);
  ui_->pn_matrices_tabwidget->setCurrentIndex(0);

  settings_.reset(new Core::SnpToSmpSettings());
  // The enum value travels as item data and updateSettingsFromUi casts it back, so the position of
  // an item carries no meaning.
  for (SnpToSmp::Mode mode : snpToSmpAllModes())
    ui_->mode_combo->addItem(snpToSmpModeName(mode), int(mode));
  connect(ui_->mode_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          qOverload<>(&SnpToSmpTool::onModeChanged));
  for (SnpToSmp::Method method : snpToSmpAllMethods())
    ui_->method_combo->addItem(snpToSmpMethodName(method), int(method));
  connect(ui_->method_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SnpToSmpTool::onMethodChanged);
  addPortOrderItems(ui_->port_order_all_combo);
  connect(ui_->port_order_all_set_button, &QPushButton::clicked, this,
          &SnpToSmpTool::onPortOrderAllSetClicked);
  connect(ui_->load_all_files_button, &QPushButton::clicked, this,
          &SnpToSmpTool::onLoadAllFilesClicked);

  // The rows scroll up and down only: the list is never narrower than its rows.
  ContentWidthGuard::keepContentWidth(ui_->file_set_scrollarea);
  const QStringList tab_names = {tr("Magnitude"), tr("Phase")};
  input_matrix_widget_ =
      std::make_unique<PortNetworkMatrixWidget>(ui_->input_plot_components_container);
  ui_->input_plot_components_container_layout->addWidget(input_matrix_widget_->tabWidget());
  input_matrix_widget_->setTabNames(tab_names);
  connect(input_matrix_widget_.get(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &SnpToSmpTool::renderInputPlot);
  result_matrix_widget_ =
      std::make_unique<PortNetworkMatrixWidget>(ui_->result_plot_components_container);
  ui_->result_plot_components_container_layout->addWidget(result_matrix_widget_->tabWidget());
  // The 16 x 16 grid of the result scrolls in its tab: the file rows and the plots keep their
  // room on a 1440 x 900 screen.
  result_matrix_widget_->scroll_pages_ = true;
  result_matrix_widget_->setTabNames(tab_names);
  connect(result_matrix_widget_.get(), &PortNetworkMatrixWidget::buttonsToggled, this,
          &SnpToSmpTool::renderResultPlot);

  const QString key = prefixOrKey(QString());
  input_plot_.reset(new PlotWidget(key + QStringLiteral("/input_plot")));
  result_plot_.reset(new PlotWidget(key + QStringLiteral("/result_plot")));
  for (const auto& [plot, layout] :
       {std::pair{input_plot_.data(), ui_->input_plot_container_layout},
        std::pair{result_plot_.data(), ui_->result_plot_container_layout}}) {
    plot->setFlags(1);
    plot->getWidget()->setSizeAtLeast(QSize(250, 250));
    layout->addWidget(plot->getWidget());
  }
  // Equal stretch factors make both panes share extra room evenly until the user moves the handle
  // or restoreUiState applies a saved position.
  for (QSplitter* splitter : {ui_->input_plots_splitter, ui_->plots_splitter}) {
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
  }
  connect(ui_->calculate_button, &QPushButton::clicked, this, &SnpToSmpTool::onCalculateClicked);
  connect(ui_->result_pn_export_button, &QPushButton::clicked, this,
          &SnpToSmpTool::onResultPnExportClicked);
  if (IdeWindowInterface* window = getWindow()) {
    // Queued, so the menu is replaced from the event loop and not while the list is still sending
    // its signal.
    if (ToolListInterface* list = window->getToolList())
      list->connectSignal(SIGNAL(toolListChanged()), this, SLOT(reloadToolMenus()),
                          Qt::QueuedConnection);
  }

  reloadToolMenus();
  // The items above were added before the connects, so no signal has built the file rows yet; this
  // direct call does.
  onModeChanged(true);
  updateWidgetStates();
  renderInputPlot();
  renderResultPlot();
  setToolWidget(page);
  return page;
}

// Settings keys start with the caller's prefix if there is one, else with the type id, and with
// the fixed tool id when the type id is empty too.
QString SnpToSmpTool::prefixOrKey(const QString& prefix) const {
  if (!prefix.isEmpty())
    return prefix;
  return getTypeId().isEmpty() ? getId() : getTypeId();
}

void SnpToSmpTool::saveUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = prefixOrKey(prefix);
  AppSettings::setValue(p + kInputSplitterKey, ui_->input_plots_splitter->saveState());
  AppSettings::setValue(p + kPlotsSplitterKey, ui_->plots_splitter->saveState());
}

void SnpToSmpTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = prefixOrKey(prefix);
  for (const auto& [suffix, splitter] : {std::pair{kInputSplitterKey, ui_->input_plots_splitter},
                                         std::pair{kPlotsSplitterKey, ui_->plots_splitter}}) {
    // A key that was never saved leaves the splitter as run set it up.
    if (AppSettings::valueExists(p + suffix))
      splitter->restoreState(AppSettings::getValue(p + suffix).toByteArray());
  }
}

// Fills the row combos and the combo that sets all rows. Because they share one list, an index
// means the same order in each of them, which onPortOrderAllSetClicked relies on.
void SnpToSmpTool::addPortOrderItems(QComboBox* combo) const {
  combo->addItem(tr("1->2, ... , 2N-1->2N"), int(Core::PortNetwork::PortOrderOddEven));
  combo->addItem(tr("1->N+1, ... , N->2N"), int(Core::PortNetwork::PortOrderSequential));
  // The layout the assembly reads: a file's ports 1, 2 at one end, 3, 4 at the other.
  combo->setCurrentIndex(combo->findData(int(Core::PortNetwork::PortOrderSequential)));
}

template <class W>
W* SnpToSmpTool::rowWidget(const char* name, int label) const {
  // With kLineEditName and label 3 this looks for "file_lineedit_3". The result is null when that
  // row has not been built, so callers have to test it.
  return ui_->input_files_container->findChild<W*>(QString::fromLatin1(name).arg(label));
}

// Adds one input row whose grid row, object names and kFileIndex property all come from the
// label's number. renderInputPlot later looks up rows 0 to file_row_count_ - 1, so the labels have
// to be numbered from 0 without gaps.
void SnpToSmpTool::buildFileRow(SnpToSmp::PortLabel label) {
  QWidget* container = ui_->input_files_container;
  QGridLayout* grid = ui_->input_files_container_layout;
  const QString name = snpToSmpPortLabelName(label);

  auto* check = new QCheckBox(name, container);
  check->setObjectName(QString::fromLatin1(kCheckBoxName).arg(label));
  check->setProperty(kFileTypeName, name);
  check->setToolTip(tr("Plot matrix"));
  connect(check, &QCheckBox::toggled, this, &SnpToSmpTool::onFilePlotCheckboxToggled);

  auto* edit = new QLineEdit(container);
  edit->setObjectName(QString::fromLatin1(kLineEditName).arg(label));
  edit->setReadOnly(true);

  auto* browse = new QPushButton(container);
  browse->setObjectName(QString::fromLatin1(kBrowseButtonName).arg(label));
  setButtonIcon(browse, QStringLiteral("document-open"));
  connect(browse, &QPushButton::clicked, this, &SnpToSmpTool::onFileBrowseClicked);

  auto* combo = new QComboBox(container);
  combo->setObjectName(QString::fromLatin1(kPortOrderComboName).arg(label));
  // Filled before the connect below, so that the default choice does not call
  // onFilePortOrderComboChanged.
  addPortOrderItems(combo);
  connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &SnpToSmpTool::onFilePortOrderComboChanged);

  const QList<QWidget*> row = {check, edit, browse, combo};
  for (int column = 0; column < row.size(); ++column) {
    row[column]->setProperty(kFileIndex, int(label));
    grid->addWidget(row[column], int(label), column);
  }
}

void SnpToSmpTool::onModeChanged() {
  onModeChanged(false);
}

// Rebuilds the file rows for the selected mode. onMethodChanged has to come last, because it looks
// up the new row widgets to show or hide them.
void SnpToSmpTool::onModeChanged(bool /*force_reload*/) {
  updateSettingsFromUi();
  QGridLayout* grid = ui_->input_files_container_layout;
  // takeAt hands the item to the caller and leaves its widget in the container, so both are
  // deleted here. A widget left behind would keep its object name, and rowWidget could return it
  // in place of the new one.
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (settings_->getMode() == SnpToSmp::Input12x4_Output16) {
    for (SnpToSmp::PortLabel label : snpToSmpAllPortLabels()) buildFileRow(label);
    file_row_count_ = int(snpToSmpAllPortLabels().size());
  }
  // Column 1 holds the file name field, which takes the spare width.
  grid->setColumnStretch(1, 1);
  onMethodChanged();
}

// Shows the rows the chosen method reads and hides the others. A hidden row keeps its widgets and
// its entries in both maps, so going back to the former method brings its file back without a new
// load.
void SnpToSmpTool::onMethodChanged() {
  updateSettingsFromUi();
  for (SnpToSmp::PortLabel label : snpToSmpAllPortLabels()) {
    const bool visible = snpToSmpIsPortLabelUsed(label, settings_->getMethod());
    const QList<QWidget*> row = {rowWidget<QCheckBox>(kCheckBoxName, label),
                                 rowWidget<QLineEdit>(kLineEditName, label),
                                 rowWidget<QPushButton>(kBrowseButtonName, label),
                                 rowWidget<QComboBox>(kPortOrderComboName, label)};
    for (QWidget* widget : row)
      if (widget)
        widget->setVisible(visible);
  }
  // The other method reads other rows: Calculate and its reason follow at once.
  updateWidgetStates();
}

// The port count set holds just 4. The browse button and the folder load share this checker, so
// both ways of loading accept the same files.
PortNetworkChecker SnpToSmpTool::fourPortChecker() {
  return PortNetworkChecker(QSet<QString>(), QSet<QString>(), QSet<int>{4}, 0);
}

void SnpToSmpTool::onFileBrowseClicked() {
  const QList<PortNetworkPtr> networks =
      showOpenTouchstoneFilesDialog(getToolWidget(), prefixOrKey(QString()) + kDialogPathKey,
                                    fourPortChecker(), false, QString());
  if (networks.isEmpty())
    return;
  auto* file_browse_button = qobject_cast<QPushButton*>(sender());
  if (!PELZO_SOFT_ASSERT(file_browse_button))
    return;
  const int label = file_browse_button->property(kFileIndex).toInt();
  // Comes before the grid and the button states are refreshed, since both read input_pns_, which
  // this call fills.
  setFileNetwork(networks.first(), label);
  reloadInputMatrixWidget();
  // The old result was calculated without this file. It is dropped first because the label, result
  // plot and buttons are then refreshed from result_.
  result_.reset();
  updateResultLabel();
  updateWidgetStates();
  // An unchecked row is not in the plot, so its new file needs no redraw.
  if (QCheckBox* check = rowWidget<QCheckBox>(kCheckBoxName, label); check && check->isChecked())
    renderInputPlot();
}

void SnpToSmpTool::onFilePortOrderComboChanged() {
  auto* port_order_combo = qobject_cast<QComboBox*>(sender());
  if (!PELZO_SOFT_ASSERT(port_order_combo))
    return;
  const int label = port_order_combo->property(kFileIndex).toInt();
  // In an empty row only the combo changes; setFileNetwork reads its choice once a file arrives.
  if (!loaded_pns_.value(label))
    return;
  applyPortOrder(label, port_order_combo->currentData().toInt());
  QCheckBox* check = rowWidget<QCheckBox>(kCheckBoxName, label);
  // While all combos are being set, the redraw is left to onPortOrderAllSetClicked. Three checked
  // rows changing at once would otherwise redraw the whole plot three times.
  if (!setting_all_port_orders_ && check && check->isChecked())
    renderInputPlot();
}

void SnpToSmpTool::onFilePlotCheckboxToggled() {
  renderInputPlot();
}

void SnpToSmpTool::onLoadAllFilesClicked() {
  const QString path_key = prefixOrKey(QString()) + kDialogPathKey;
  // Starts at the path stored last, else in the documents folder. value(0) gives an empty string
  // when the platform reports no such folder.
  const QString start =
      AppSettings::valueExists(path_key)
          ? AppSettings::getValue(path_key).toString()
          : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  const QString folder = modalQuestions().getExistingDirectory(
      getToolWidget(), tr("Browse Input Directory"), start, QFileDialog::ShowDirsOnly);
  // An empty path means the dialog was cancelled. The root of a file system is turned down too,
  // before the path is stored.
  if (folder.isEmpty() || QDir(folder).isRoot())
    return;
  AppSettings::setValue(path_key, folder);

  QMap<int, QString> matched;
  updateSettingsFromUi();
  if (settings_->getMode() == SnpToSmp::Input12x4_Output16) {
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    for (const QString& entry : entries) {
      for (SnpToSmp::PortLabel label : snpToSmpAllPortLabels()) {
        if (!snpToSmpIsPortLabelUsed(label, settings_->getMethod()))
          continue;
        // Whole names are compared without regard to case, so a name that merely contains the
        // expected one does not match. If two files differ only in case, insert keeps the one
        // listed later.
        if (entry.toLower() == snpToSmpPortLabelFileName(label).toLower()) {
          matched.insert(label, entry);
          break;
        }
      }
    }
  }
  // The rows and the result are still untouched at this point, so a folder without a match leaves
  // them as they were.
  if (matched.isEmpty()) {
    modalQuestions().messageBox(QMessageBox::Critical, getToolWidget(), tr("Error Loading Files"),
                                tr("The chosen directory does not contain any compatible files."),
                                QMessageBox::Ok, QMessageBox::NoButton);
    return;
  }

  // Every row the method reads takes this folder's network or is emptied: a row that kept
  // the network of an earlier folder would assemble one result from two measurements.
  for (SnpToSmp::PortLabel label : snpToSmpAllPortLabels()) {
    if (!snpToSmpIsPortLabelUsed(label, settings_->getMethod()) || matched.contains(label))
      continue;
    emitMessageOutput(MessageLevel::Warning,
                      tr("The chosen directory has no file \"%1\": the row %2 is empty.")
                          .arg(snpToSmpPortLabelFileName(label), snpToSmpPortLabelName(label)));
    clearFileRow(label);
  }
  int done = 0;
  // The map is walked in ascending label order. A file that fails to load or has the wrong port
  // count empties its own row and does not stop the others.
  for (auto it = matched.cbegin(); it != matched.cend(); ++it) {
    const QString path = QDir(folder).filePath(it.value());
    PortNetworkPtr network(new Core::PortNetwork());
    QString error = network->loadMatrixFromTouchstone(path);
    // The same port-count check as a row's own load: the assembly reads 4-port elements.
    if (error.isEmpty())
      error = fourPortChecker().check(network);
    if (!error.isEmpty()) {
      emitMessageOutput(MessageLevel::Warning,
                        tr("Error loading \"%1\": %2 The row %3 is empty.")
                            .arg(QDir::toNativeSeparators(path), error,
                                 snpToSmpPortLabelName(SnpToSmp::PortLabel(it.key()))));
      clearFileRow(it.key());
    } else {
      setFileNetwork(network, it.key());
    }
    // The count is cast to double before the division: with 4 matched files the first reports 0.25
    // and the last 1.0. A file that failed counts as done as well.
    setGlobalProgress(ProgressState::Value, double(++done) / matched.size(), true,
                      QStringLiteral("%p%"));
    // Lets the window repaint between files but holds back clicks and keys, so the user cannot
    // start another load or a calculation from inside this loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  setGlobalProgress(ProgressState::Stopped, 0.0, true, QStringLiteral("%p%"));
  // Refreshed once for the whole folder. The reset precedes updateResultLabel, which reads
  // result_, and the element grid is ready before renderInputPlot asks which elements are checked.
  result_.reset();
  updateResultLabel();
  reloadInputMatrixWidget();
  updateWidgetStates();
  renderInputPlot();
}

// Puts a network, which must not be null, into a row and replaces the earlier one. loaded_pns_ is
// set first because applyPortOrder takes the network from there to derive the plotted version.
void SnpToSmpTool::setFileNetwork(const PortNetworkPtr& network, int label) {
  loaded_pns_[label] = network;
  if (QLineEdit* edit = rowWidget<QLineEdit>(kLineEditName, label)) {
    edit->setText(network->getName());
    edit->setToolTip(QDir::toNativeSeparators(network->getMatrixFile()));
  }
  const QComboBox* combo = rowWidget<QComboBox>(kPortOrderComboName, label);
  applyPortOrder(
      label, combo ? combo->currentData().toInt() : int(Core::PortNetwork::PortOrderSequential));
}

// Empties both maps together: updateWidgetStates counts a row as present by its key in input_pns_,
// while onCalculateClicked reads loaded_pns_. The row's checkbox and port order stay as they are.
void SnpToSmpTool::clearFileRow(int label) {
  loaded_pns_.remove(label);
  input_pns_.remove(label);
  if (QLineEdit* edit = rowWidget<QLineEdit>(kLineEditName, label)) {
    edit->clear();
    edit->setToolTip(QString());
  }
}

// Sets the port order on the loaded network and derives the plotted version from it. The
// calculation reads the loaded network, so the differential conversion works on a clone and leaves
// the original unconverted.
void SnpToSmpTool::applyPortOrder(int label, int port_order) {
  const PortNetworkPtr loaded = loaded_pns_[label];
  if (!loaded)
    return;
  // Two differential pairs take four ports. A smaller network is plotted unconverted, and both
  // maps then point to the same object.
  if (loaded->getNumPorts() < 4) {
    input_pns_[label] = loaded;
    return;
  }
  try {
    loaded->setPortOrder(port_order);
    const PortNetworkPtr shown = loaded->clone();
    shown->setPortOrder(port_order);
    shown->convertMatrixToDifferentialWithDefaultMapping(true);
    input_pns_[label] = shown;
  } catch (const std::exception& error) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(error)));
  }
}

// Copies the chosen order into the file rows, including hidden and empty ones. setCurrentIndex
// signals only where the index really changes, and the flag keeps the slot from drawing, so the
// input plot is redrawn once at the end.
void SnpToSmpTool::onPortOrderAllSetClicked() {
  const int index = ui_->port_order_all_combo->currentIndex();
  setting_all_port_orders_ = true;
  for (QComboBox* combo : ui_->input_files_container->findChildren<QComboBox*>())
    if (combo->objectName().startsWith(QLatin1String(kPortOrderComboPrefix)))
      combo->setCurrentIndex(index);
  setting_all_port_orders_ = false;
  renderInputPlot();
}

// Drops the previous result before anything else, so that a failed conversion cannot leave an
// outdated one on show.
void SnpToSmpTool::onCalculateClicked() {
  result_.reset();
  updateSettingsFromUi();
  if (settings_->getMode() == SnpToSmp::Input12x4_Output16) {
    // Takes loaded_pns_ and not input_pns_, whose networks have already been converted to
    // differential form for the plot.
    SnpToSmp::InputMap inputs;
    for (auto it = loaded_pns_.cbegin(); it != loaded_pns_.cend(); ++it)
      if (it.value())
        inputs.insert(SnpToSmp::PortLabel(it.key()), it.value());
    settings_->setInput12x4Pns(inputs);
  }
  try {
    // The object exists before the calculation fills it, so a non-null result_ alone does not mean
    // success. This is why hasResult also asks for the 16-port network.
    result_.reset(new Core::SnpToSmpResult());
    emitMessageOutput(MessageLevel::Info,
                      tr("Performing conversion: %1").arg(snpToSmpModeName(settings_->getMode())));
    Core::snpToSmpCalculate(*settings_, result_.data());
    emitMessageOutput(MessageLevel::Info, tr("Conversion complete."));
  } catch (const std::exception& error) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(error)));
    // No result: the label, pickers, plot and buttons say so.
    updateResultLabel();
    updateWidgetStates();
    return;
  }
  updateResultLabel();
  updateWidgetStates();
  // Reached only after a conversion that did not throw; after a failure the user stays on the
  // current tab.
  ui_->pn_matrices_tabwidget->setCurrentWidget(ui_->plot_result_tab);
}

void SnpToSmpTool::onResultPnExportClicked() {
  // updateWidgetStates enables the export button only while hasResult is true, so a click normally
  // finds a network here.
  if (!PELZO_SOFT_ASSERT(result_ && result_->getOutput16()))
    return;
  showSaveTouchstoneDialog(result_->getOutput16(), QString(), getToolWidget(),
                           prefixOrKey(QString()) + QStringLiteral("/import_export"));
}

bool SnpToSmpTool::hasResult() const {
  return result_ && result_->getOutput16();
}

// Brings settings_ in line with the combos, which hold the user's current choice. Methods that
// depend on the mode or method call it before reading them; before run it returns at once.
void SnpToSmpTool::updateSettingsFromUi() {
  if (!ui_ || !settings_)
    return;
  settings_->setMode(SnpToSmp::Mode(ui_->mode_combo->currentData().toInt()));
  settings_->setMethod(SnpToSmp::Method(ui_->method_combo->currentData().toInt()));
}

// Call this after result_ changes: it brings the label, the element grid and the plot in line with
// it. The grid comes before the plot, which draws the elements checked there.
void SnpToSmpTool::updateResultLabel() {
  ui_->result_pn_label->setText(hasResult() ? tr("Result matrix calculated")
                                            : tr("Result not calculated yet"));
  reloadResultMatrixWidget();
  renderResultPlot();
}

void SnpToSmpTool::updateWidgetStates() {
  if (!ui_)
    return;
  updateSettingsFromUi();
  ui_->result_pn_export_button->setEnabled(hasResult());
  ui_->result_pn_plot_button->setEnabled(hasResult());
  // A row counts as present through its key in input_pns_, that is, once its plotted version has
  // been stored.
  std::set<SnpToSmp::PortLabel> present;
  for (auto it = input_pns_.cbegin(); it != input_pns_.cend(); ++it)
    present.insert(SnpToSmp::PortLabel(it.key()));
  QString why_not;
  // What is required depends on both mode and method. why_not stays empty when it is all there;
  // with two rows absent the text lists both names, separated by a comma.
  if (!snpToSmpHasRequiredInputs(settings_->getMode(), settings_->getMethod(), present)) {
    // A grey Calculate names the rows it waits for, the rows of the current method only.
    QStringList missing;
    for (SnpToSmp::PortLabel label : snpToSmpAllPortLabels())
      if (snpToSmpIsPortLabelUsed(label, settings_->getMethod()) && present.count(label) == 0)
        missing << snpToSmpPortLabelName(label);
    why_not = tr("Missing rows: %1.").arg(missing.join(QStringLiteral(", ")));
  }
  setEnabledOrSayWhy(ui_->calculate_button, why_not);
}

// Builds the 4-port element grid when the first network arrives. Later loads return at once, which
// keeps the elements the user has checked. value(0) gives 0 while there is no tab yet.
void SnpToSmpTool::reloadInputMatrixWidget() {
  if (input_matrix_widget_->tab_port_counts_.value(0) == 4)
    return;
  // first() needs a non-empty map, hence the test. It returns the network with the lowest label,
  // and any other would give the same grid, as the loads accept 4-port files only.
  input_matrix_widget_->reloadTabWidgetMatrices(input_pns_.isEmpty() ? PortNetworkPtr()
                                                                     : input_pns_.first());
  // A new grid starts with one element checked, so there is something to draw; an empty grid has
  // no button to check.
  if (input_matrix_widget_->tab_port_counts_.value(0) > 0)
    input_matrix_widget_->setButtonChecked(0, 1, 0, true);
}

// Works like reloadInputMatrixWidget, but for 16 ports. Once built, the grid stays even when
// result_ is dropped, so the checked elements survive a new calculation.
void SnpToSmpTool::reloadResultMatrixWidget() {
  if (result_matrix_widget_->tab_port_counts_.value(0) == 16)
    return;
  result_matrix_widget_->reloadTabWidgetMatrices(hasResult() ? result_->getOutput16()
                                                             : PortNetworkPtr());
  if (result_matrix_widget_->tab_port_counts_.value(0) > 0)
    result_matrix_widget_->setButtonChecked(0, 1, 0, true);
}

// Redraws the input plot from scratch with the checked rows that have a network. value returns a
// null pointer for a missing label without adding a key, which matters because updateWidgetStates
// counts the keys of input_pns_.
void SnpToSmpTool::renderInputPlot() {
  if (!ui_)
    return;
  // Counts each pass, including one that ends with an empty plot.
  ++input_plot_renders_;
  input_plot_->clear();
  input_plot_->getSettings()->plot_title_text_ = tr("Input");
  QList<NamedNetwork> shown;
  for (int label = 0; label < file_row_count_; ++label) {
    const QCheckBox* check = rowWidget<QCheckBox>(kCheckBoxName, label);
    const PortNetworkPtr network = input_pns_.value(label);
    if (!check || !check->isChecked() || !network)
      continue;
    shown.append({network, check->property(kFileTypeName).toString()});
  }
  const auto elements = input_matrix_widget_->getCheckedComponents(-1);
  // The plot was cleared above, so it is rendered once more to show that it is empty.
  if (shown.isEmpty() || elements.isEmpty()) {
    input_plot_->render(false);
    return;
  }
  renderElementCurves(input_plot_.data(), shown, elements, input_curve_settings_);
}

void SnpToSmpTool::renderResultPlot() {
  if (!ui_)
    return;
  result_plot_->clear();
  result_plot_->getSettings()->plot_title_text_ = tr("Result");
  const auto elements = result_matrix_widget_->getCheckedComponents(-1);
  // The grid can still have checked elements after the result is gone, so both conditions are
  // tested.
  if (!hasResult() || elements.isEmpty()) {
    result_plot_->render(false);
    return;
  }
  // A single network is drawn; its own name, without the Touchstone extension, starts the curve
  // titles.
  renderElementCurves(result_plot_.data(),
                      {{result_->getOutput16(), result_->getOutput16()->getName()}}, elements,
                      result_curve_settings_);
}

// Turns a press of any mouse button on the result label into a drag of the 16-port network.
// Without a result, and for other events, the base class decides.
bool SnpToSmpTool::eventFilter(QObject* watched, QEvent* event) {
  if (ui_ && watched == ui_->result_pn_label && event->type() == QEvent::MouseButtonPress &&
      hasResult()) {
    QLabel* label = ui_->result_pn_label;
    const auto* press = static_cast<QMouseEvent*>(event);
    auto* drag = new QDrag(label);
    drag->setMimeData(encodePortNetworkBlocksMimeData({result_->getOutput16()}));
    drag->setPixmap(label->grab());
    drag->setHotSpot(press->pos() - label->pos());
    drag_ = drag;
    // exec returns only when the drag has ended; the press is then reported as handled and does
    // not reach the label.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return true;
  }
  return ToolBase::eventFilter(watched, event);
}

// Builds the plot button's menu from the component plot tools in the list. run calls it once, and
// the toolListChanged signal calls it again, so the menu follows tools that come and go.
void SnpToSmpTool::reloadToolMenus() {
  IdeWindowInterface* window = getWindow();
  ToolListInterface* list = window != nullptr ? window->getToolList() : nullptr;
  if (list == nullptr || !ui_)
    return;
  // The menu's callback may be called after this tool is destroyed. The guarded pointer is null by
  // then, and the callback returns no data instead of using a dead object.
  const QPointer<SnpToSmpTool> self(this);
  component_plot_menu_ = toolListInterfaceSmartMenu<ComponentPlotInterface>(
      list, QStringLiteral("component_plot"),
      [self](int) { return self ? self->plotToolGetResultPnData() : ComponentPlotDataPtr(); });
  ui_->result_pn_plot_button->setMenu(component_plot_menu_.data());
}

// Runs when the menu asks for data, not when it is built, so it delivers the latest result. The
// plot tool gets a clone, which a later calculation here does not change.
QSharedPointer<ComponentPlotData> SnpToSmpTool::plotToolGetResultPnData() const {
  if (!PELZO_SOFT_ASSERT(result_ && result_->getOutput16()))
    return QSharedPointer<ComponentPlotData>();
  auto data = QSharedPointer<ComponentPlotData>::create();
  data->setSourcePortNetwork(result_->getOutput16()->clone());
  return data;
}
