/*
 * Shows a table of 4-port networks, checks them against an insertion and return loss criterion,
 * and offers plots and reports of the outcome. A row's name item carries the network and its
 * results under item roles, and the visible cells are derived from those. Calculate sends
 * mixed-mode clones to the solver as one job and stores result i in row i, while the plots check
 * the first selected network locally with the page's settings. A byte key of the settings, taken
 * when a run starts, tells later whether its results still fit the page. run() builds the widgets
 * that the rest depends on.
 */
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"

#include "core/cat/cat_meta_types.h"
#include "core/pcr/pcr_meta_types.h"
#include "core/port_network/port_order_check.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_pcr/pcr_calculation_settings_dialog.h"
#include "plugins/common_pcr/pcr_quality_cells.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_criterion_names.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_job.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_report.h"
#include "ui_cat_ilrl_envelope_tool.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <set>

namespace {

// The keys start with a slash because they are appended to keyPrefix(). Values are stored under
// them, so a renamed key no longer finds what was saved before.
const char kSplitterKey[] = "/input_plots_splitter";
const char kPortOrderKey[] = "/port_order_combo";
const char kCriterionKey[] = "/envelope_criterion_combo";
const char kA1Key[] = "/coefficient_a1_lineedit";
const char kA2Key[] = "/coefficient_a2_lineedit";
const char kA3Key[] = "/coefficient_a3_lineedit";
const char kCheckPcrKey[] = "/check_pcr_checkbox";
const char kDialogPathKey[] = "/import_export/dialog_path";
// Not a settings key but a dynamic property on the two criterion file edits: they display the bare
// file name, and the full path travels in this property.
const char kFilePathProperty[] = "file_path";

// The class-wide window parts of the tool: none so far.
struct CatILRLWindowWidgets {};
// One object for the whole class, not one per tool; setupWindow() creates it.
std::unique_ptr<CatILRLWindowWidgets> widgets_;

// Selects the entry whose item data is value. findData() returns -1 for a value the combo does not
// hold, such as an id from stale settings, and the first entry is taken then.
void selectComboData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  combo->setCurrentIndex(index >= 0 ? index : 0);
}

// The folder remembered under key, else the first Documents location. value(0) gives an empty
// string if the platform reports no such location, where first() on the empty list would be
// invalid.
QString startFolder(const QString& key) {
  if (AppSettings::valueExists(key))
    return AppSettings::getValue(key).toString();
  return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

}  // namespace

CatILRLEnvelopeTool::CatILRLEnvelopeTool() = default;

// Releases the menu and the job in the destructor body, so both go while the tool's other members
// still exist.
CatILRLEnvelopeTool::~CatILRLEnvelopeTool() {
  plot_tool_menu_.reset();
  job_.reset();
}

void CatILRLEnvelopeTool::setupWindow() {
  // Expects to run once per process, before anything has filled widgets_.
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_ = std::make_unique<CatILRLWindowWidgets>();
}

QString CatILRLEnvelopeTool::getId() const {
  return QString::fromLatin1(kId);
}

QString CatILRLEnvelopeTool::getTitle(bool full, bool escape_ampersands) const {
  return titleAsShown(full ? tr("IL / RL Envelopes", "full name") : tr("IL / RL", "short name"),
                      escape_ampersands);
}

QIcon CatILRLEnvelopeTool::getIcon() const {
  return createMultiIcon(QStringLiteral("common_cat_icons:"), QStringLiteral("mail-mark-unread"));
}

// Builds the page in an order that matters: combos are filled before their signals are connected,
// the plots are created before anything draws into them, and the first refresh of states comes
// last. The coefficients stay empty here; restoreUiState() fills them from the settings or from
// the criterion's defaults.
QPointer<QWidget> CatILRLEnvelopeTool::run() {
  auto* widget = new QWidget();
  ui_ = std::make_unique<Ui::CatILRLEnvelopeWidget>();
  ui_->setupUi(widget);
  applyDpiScaling(widget);
  setupInputListButtons(nullptr, ui_->input_file_add_button, ui_->input_file_remove_button,
                        ui_->input_file_remove_all_button, ui_->input_file_plot_button);
  setButtonIcon(ui_->custom_il_criterion_file_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->custom_rl_criterion_file_browse_button, QStringLiteral("document-open"));
  setButtonIcon(ui_->pcr_settings_button, QStringLiteral("configure"));
  setButtonIcon(ui_->save_report_button, QStringLiteral("document-save-as"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));

  // Drops arrive at the page widget, so it has to accept them and pass its events through this
  // tool's event filter.
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);

  // This tool's PCR settings: the check's 0.4 UI rise time, 20 Gbps and 32 samples per UI,
  // but zero padding beyond the band and the rectangular pulse with Butterworth, where the
  // check's own defaults are constant extrapolation and the Gaussian pulse.
  pcr_settings_ = QSharedPointer<Core::PcrSettings>::create();
  pcr_settings_->extrapolation_method_ = Core::PcrExtrapolationZeroPadding;
  pcr_settings_->pulse_shape_ = Core::PcrPulseGaussianWithButterworth;

  // The column count, the header list and the six items made by addInputRow() have to agree, and
  // the headers have to follow the order of the column constants.
  input_model_.setColumnCount(6);
  input_model_.setHorizontalHeaderLabels({tr("Name"), tr("IL Passed"), tr("RL Passed"),
                                          tr("Passivity"), tr("Causality"), tr("Reciprocity")});
  ui_->input_files_tableview->setModel(&input_model_);
  // Connected after setModel(), which gives the view a new selection model; a connection made
  // earlier would listen to the old one.
  connect(ui_->input_files_tableview->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, &CatILRLEnvelopeTool::onInputTableViewSelectionChanged);

  const double largest = std::numeric_limits<double>::max();
  for (QLineEdit* edit :
       {ui_->coefficient_a1_lineedit, ui_->coefficient_a2_lineedit, ui_->coefficient_a3_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(-largest, largest, edit));

  // The item data, not the index, is the port order id handed to setPortOrder(). For a 4-port N is
  // 2, so id 0 means the through paths 1→2 and 3→4, and id 1 means 1→3 and 2→4.
  ui_->port_order_combo->addItem(QStringLiteral("1→2, ..., 2N-1→2N"), 0);
  ui_->port_order_combo->addItem(QStringLiteral("1→N+1, ... , N→2N"), 1);
  // Walks the criterion ids from first to last inclusive, so they have to stay contiguous with the
  // custom CSV one at the end; an id outside this span would not be offered.
  for (int id = Core::CatILRLZeroLengthTestLoad; id <= Core::CatILRLCustomCSV; ++id)
    ui_->envelope_criterion_combo->addItem(catILRLCriterionDisplayNames(id), id);

  connect(ui_->input_file_add_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onAddInputFileClicked);
  connect(ui_->input_file_remove_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onRemoveInputFilesClicked);
  connect(ui_->input_file_remove_all_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onClearInputFileListClicked);
  connect(ui_->custom_il_criterion_file_browse_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onBrowseCustomILCriterionFileClicked);
  connect(ui_->custom_rl_criterion_file_browse_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onBrowseCustomIRCriterionFileClicked);
  connect(ui_->check_pcr_checkbox, &QCheckBox::toggled, this,
          &CatILRLEnvelopeTool::onPcrCheckToggled);
  connect(ui_->pcr_settings_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onPcrSettingsClicked);
  connect(ui_->calculate_button, &QPushButton::clicked, this,
          &CatILRLEnvelopeTool::onCalculateClicked);
  // The two combo connections come after the combos were filled. The first addItem() moves the
  // current index from -1 to 0, and a slot called by that would reach renderResultPlots() before
  // the plots exist.
  connect(ui_->envelope_criterion_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CatILRLEnvelopeTool::onEnvelopeCriterionChanged);
  connect(ui_->port_order_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CatILRLEnvelopeTool::onInputSettingsChanged);
  for (QLineEdit* edit :
       {ui_->coefficient_a1_lineedit, ui_->coefficient_a2_lineedit, ui_->coefficient_a3_lineedit}) {
    // Dropping results and redrawing wait until editing ends, so a half-typed number does not wipe
    // the table. setText() does not emit editingFinished, so code that changes a coefficient has
    // to call onResultSettingsChanged() itself, as onEnvelopeCriterionChanged() does.
    connect(edit, &QLineEdit::editingFinished, this, &CatILRLEnvelopeTool::onInputSettingsChanged);
    // The red mark and Calculate follow every keystroke.
    connect(edit, &QLineEdit::textChanged, this, &CatILRLEnvelopeTool::updateWidgetStates);
  }

  report_menu_.reset(new QMenu());
  save_pdf_report_action_ = report_menu_->addAction(tr("Save PDF Report..."));
  save_csv_report_action_ = report_menu_->addAction(tr("&Save CSV Report..."));
  connect(save_pdf_report_action_.data(), &QAction::triggered, this,
          &CatILRLEnvelopeTool::onSavePdfReportActionTriggered);
  connect(save_csv_report_action_.data(), &QAction::triggered, this,
          &CatILRLEnvelopeTool::onSaveCsvReportActionTriggered);
  // Attaching the menu makes a click on the button open it, so the button needs no clicked
  // connection of its own; the two actions do the work.
  ui_->save_report_button->setMenu(report_menu_.data());

  // Each plot gets its own key below the tool's prefix, which keeps the settings of the two apart.
  const QString prefix = keyPrefix();
  il_plot_.reset(new PlotWidget(prefix + QStringLiteral("/il_plot")));
  rl_plot_.reset(new PlotWidget(prefix + QStringLiteral("/rl_plot")));
  for (const auto& plot : {il_plot_, rl_plot_}) {
    plot->setFlags(1);
    plot->setFlags(2);
    plot->getWidget()->setSizeAtLeast(QSize(0, dpiScaled(350)));
  }
  ui_->il_plot_container_layout->addWidget(il_plot_->getWidget());
  ui_->rl_plot_container_layout->addWidget(rl_plot_->getWidget());
  ui_->plots_tabwidget->setCurrentWidget(ui_->il_plot_tab);
  // Stretch 0 and 1: when the window grows, the extra space goes to the plots and the input side
  // keeps its size.
  ui_->input_plots_splitter->setStretchFactor(0, 0);
  ui_->input_plots_splitter->setStretchFactor(1, 1);

  // From here on the table, the combos and both plots exist, which these calls rely on.
  // onPcrCheckToggled() hides the three quality columns while the box is off, and
  // renderResultPlots() draws empty plots since no row is selected yet.
  reloadToolMenusOnToolListChange();
  reloadToolMenus();
  updateWidgetStates();
  onPcrCheckToggled();
  renderResultPlots();
  setToolWidget(widget);
  return widget;
}

// Stores the two combos by name rather than by index or id, so reordering the entries does not
// change what a saved value means. Coefficients are stored as typed, valid or not. The network
// list, the custom criterion files and the PCR settings are not written here.
void CatILRLEnvelopeTool::saveUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = keyPrefix(prefix);
  AppSettings::setValue(p + kSplitterKey, ui_->input_plots_splitter->saveState());
  AppSettings::setValue(p + kPortOrderKey, Core::PortNetwork::getPortOrderName(currentPortOrder()));
  AppSettings::setValue(p + kCriterionKey, catILRLCriterionNames(currentCriterion()));
  AppSettings::setValue(p + kA1Key, ui_->coefficient_a1_lineedit->text());
  AppSettings::setValue(p + kA2Key, ui_->coefficient_a2_lineedit->text());
  AppSettings::setValue(p + kA3Key, ui_->coefficient_a3_lineedit->text());
  AppSettings::setValue(p + kCheckPcrKey, ui_->check_pcr_checkbox->isChecked());
}

// Reverses saveUiState() and needs the widgets from run(); before that it does nothing. A missing
// key leads to the first entry in a combo, the criterion's default in a coefficient and an
// unticked PCR box.
void CatILRLEnvelopeTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = keyPrefix(prefix);
  // Returns an invalid QVariant for an absent key. It converts to an empty string or to false
  // below, so just the splitter, whose layout should then stay as it is, needs a test of its own.
  auto stored = [&p](const char* suffix) {
    const QString key = p + suffix;
    return AppSettings::valueExists(key) ? AppSettings::getValue(key) : QVariant();
  };
  const QVariant splitter = stored(kSplitterKey);
  if (splitter.isValid())
    ui_->input_plots_splitter->restoreState(splitter.toByteArray());
  selectComboData(ui_->port_order_combo,
                  Core::PortNetwork::parsePortOrderName(stored(kPortOrderKey).toString(), 0));
  const int id = catILRLCriterionIdsByName(stored(kCriterionKey).toString());
  {
    // The stored coefficients are set below; the criterion's defaults fill only empty ones.
    const QSignalBlocker blocker(ui_->envelope_criterion_combo);
    // An unknown or missing name gives a negative id, which is replaced by 0 before the lookup.
    selectComboData(ui_->envelope_criterion_combo, id >= 0 ? id : 0);
  }
  ui_->coefficient_a1_lineedit->setText(stored(kA1Key).toString());
  ui_->coefficient_a2_lineedit->setText(stored(kA2Key).toString());
  ui_->coefficient_a3_lineedit->setText(stored(kA3Key).toString());
  ui_->check_pcr_checkbox->setChecked(stored(kCheckPcrKey).toBool());
  // Runs after the setText() calls, so that a stored coefficient is kept and an empty one gets its
  // default. It also makes up for the blocked signal: it enables the coefficient rows of the
  // restored criterion and shows its frequency range.
  applyCriterionDefaults(false);
  renderResultPlots();
}

// Hands the drop to the shared helper with two callbacks: one builds a checker from the table as
// it is at that moment, the other adds the networks. A null event is passed on as null mime data.
bool CatILRLEnvelopeTool::acceptDrop(QDropEvent* event, bool perform) {
  if (!ui_)
    return false;
  return acceptPortNetworkDrop(
      event != nullptr ? event->mimeData() : nullptr, perform, getToolWidget(),
      [this] { return createPortNetworkChecker(); },
      [this](const QList<PortNetworkPtr>& pns) { addInputPortNetworks(pns); });
}

// Collects the matrix files and names already in the table, so that new networks can be compared
// with them, and gives 4 as the one port count. The checker holds a snapshot: after rows are added
// or removed a new one has to be made.
PortNetworkChecker CatILRLEnvelopeTool::createPortNetworkChecker() const {
  QSet<QString> files;
  QSet<QString> names;
  if (ui_) {
    for (int row = 0; row < input_model_.rowCount(); ++row) {
      const PortNetworkPtr pn =
          input_model_.item(row, kName)->data(kNetworkRole).value<PortNetworkPtr>();
      if (!pn)
        continue;
      files.insert(pn->getMatrixFile());
      names.insert(pn->getName());
    }
  }
  return PortNetworkChecker(files, names, QSet<int>{4}, PortNetworkChecker::NamePortCounts);
}

void CatILRLEnvelopeTool::onAddInputFileClicked() {
  addInputPortNetworks(showOpenTouchstoneFilesDialog(getToolWidget(), keyPrefix() + kDialogPathKey,
                                                     createPortNetworkChecker(), true));
}

// The common end of the file dialog and of a drop. It checks the networks again with a fresh
// checker, reports the refused ones together in one warning and still adds the others. An empty
// list, as after a cancelled dialog, changes nothing.
void CatILRLEnvelopeTool::addInputPortNetworks(const QList<PortNetworkPtr>& pns) {
  if (pns.isEmpty())
    return;
  PortNetworkChecker checker = createPortNetworkChecker();
  QList<QPair<PortNetworkPtr, QString>> refused;
  const QList<PortNetworkPtr> accepted = checker.checkAll(pns, refused);
  if (!refused.isEmpty())
    modalQuestions().warning(
        getToolWidget(), tr("Couldn't Add Some Matrices"),
        tr("The following matrices could not be loaded:\n") + portNetworkRefusalLines(refused),
        QMessageBox::Close);
  for (const PortNetworkPtr& pn : accepted) addInputRow(pn);
  // The first of the rows just added: with 3 rows before and 2 accepted, rowCount() is 5 and the
  // index is 3. Making it current changes the selection, and the selection handler then draws its
  // plots.
  const QModelIndex first = input_model_.index(input_model_.rowCount() - accepted.size(), kName);
  ui_->input_files_tableview->scrollTo(first);
  ui_->input_files_tableview->setCurrentIndex(first);
  updateWidgetStates();
}

// Appends one row. The name item carries the network and both results under roles, and the other
// five items are display cells that updateResultRows() fills. The results start as null pointers,
// which the rest of the code reads as not checked.
void CatILRLEnvelopeTool::addInputRow(const PortNetworkPtr& pn) {
  QList<QStandardItem*> items;
  for (int column = 0; column < 6; ++column) {
    items << new QStandardItem();
    items.last()->setEditable(false);
  }
  items[kName]->setData(QVariant::fromValue(pn), kNetworkRole);
  items[kName]->setData(QVariant::fromValue(Core::PcrCheckInfoPtr()), kPcrResultRole);
  items[kName]->setData(QVariant::fromValue(Core::CatILRLResultPtr()), kResultRole);
  // The model takes ownership of the items here. The update below looks them up through the model,
  // so it cannot come earlier.
  input_model_.appendRow(items);
  updateResultRows({input_model_.rowCount() - 1});
  resizeTableToContents(ui_->input_files_tableview, true);
}

void CatILRLEnvelopeTool::onRemoveInputFilesClicked() {
  // Sorted from the highest row down, because each removal shifts the rows below it up. Removing
  // rows 1 and 3 in ascending order would take out the old row 4 in place of 3. The row numbers
  // are collected first since the removals change the selection.
  std::set<int, std::greater<int>> rows;
  for (const QModelIndex& index : ui_->input_files_tableview->selectionModel()->selectedRows(0))
    rows.insert(index.row());
  for (int row : rows) input_model_.removeRow(row);
  updateWidgetStates();
}

void CatILRLEnvelopeTool::onClearInputFileListClicked() {
  // removeRows() keeps the columns and their headers; clear() on the model would drop those too.
  input_model_.removeRows(0, input_model_.rowCount());
  updateWidgetStates();
}

// Lets the user pick a criterion CSV and records it on the given edit. The contents are not read
// here: a file with a wrong format is noticed when the criterion is evaluated. A cancelled dialog
// or a refused file leaves the previous choice in place.
void CatILRLEnvelopeTool::browseCriterionFile(const QString& title, QLineEdit* edit) {
  const QString key = keyPrefix() + kDialogPathKey;
  const QString path = modalQuestions().getOpenFileName(
      getToolWidget(), title, startFolder(key),
      tr("Criterion CSV Files") + QStringLiteral(" (*.csv)") + QStringLiteral(";;") +
          tr("All Files") + QStringLiteral(" (*)"),
      nullptr, QFileDialog::Options());
  if (path.isEmpty())
    return;
  const QFileInfo info(path);
  // The folder is remembered before the file is tested, so the next dialog opens there even if
  // this file is refused.
  AppSettings::setValue(key, info.absolutePath());
  QString error;
  // Size is tested before readability, and one message is shown at most. The limit is in bytes and
  // is divided by 1024 twice for the MiB in the text.
  if (info.size() > kMaxCriterionFileSize)
    error = QCoreApplication::translate(
                "QObject", "The specified file exceeds the maximum allowed size of %1 MiB.")
                .arg(double(kMaxCriterionFileSize) / (1024.0 * 1024.0));
  else if (!info.isReadable())
    error = QCoreApplication::translate("QObject", "Cannot read specified file.");
  if (!error.isEmpty()) {
    modalQuestions().critical(getToolWidget(), tr("Error Loading File"), error, QMessageBox::Close);
    return;
  }
  // All three have to be set before the calls below: updateWidgetStates() looks at the text to see
  // whether a file was chosen, and criterionSettings() takes the path from the property for the
  // settings key and the plots.
  edit->setText(info.fileName());
  edit->setToolTip(QDir::toNativeSeparators(path));
  edit->setProperty(kFilePathProperty, path);
  onResultSettingsChanged();
  renderResultPlots();
}

void CatILRLEnvelopeTool::onBrowseCustomILCriterionFileClicked() {
  browseCriterionFile(tr("Load IL Criterion CSV File"), ui_->custom_il_criterion_file_lineedit);
}

void CatILRLEnvelopeTool::onBrowseCustomIRCriterionFileClicked() {
  browseCriterionFile(tr("Load RL Criterion CSV File"), ui_->custom_rl_criterion_file_lineedit);
}

// The one test of whether the PCR check applies. A disabled box counts as off even when ticked,
// and so does a page not built yet.
bool CatILRLEnvelopeTool::pcrChecked() const {
  return ui_ && ui_->check_pcr_checkbox->isEnabled() && ui_->check_pcr_checkbox->isChecked();
}

// Brings the quality columns and the settings button in line with the check box. Since the box is
// part of runSettingsKey(), toggling it also drops the results of a run made with the other state.
void CatILRLEnvelopeTool::onPcrCheckToggled() {
  const bool on = pcrChecked();
  for (int column : {kPassivity, kCausality, kReciprocity})
    ui_->input_files_tableview->setColumnHidden(column, !on);
  ui_->pcr_settings_button->setEnabled(on);
  // The previous updates flag is restored rather than set to true, so a caller that had already
  // suspended repainting keeps it suspended.
  const bool updates = ui_->input_files_tableview->updatesEnabled();
  ui_->input_files_tableview->setUpdatesEnabled(false);
  ui_->input_files_tableview->resizeColumnsToContents();
  ui_->input_files_tableview->setUpdatesEnabled(updates);
  onResultSettingsChanged();
}

// The dialog works on its own settings, which are copied back into the existing object on OK;
// Cancel leaves them alone. Accepting unchanged settings keeps the results, because the key then
// comes out the same.
void CatILRLEnvelopeTool::onPcrSettingsClicked() {
  PcrCalculationSettingsDialog dialog(*pcr_settings_, keyPrefix(), getToolWidget());
  if (dialog.exec() == QDialog::Accepted) {
    *pcr_settings_ = dialog.getSettings();
    onResultSettingsChanged();
  }
}

// The criterion id from the combo's item data, or 0 before run(). currentPortOrder() follows the
// same pattern.
int CatILRLEnvelopeTool::currentCriterion() const {
  return ui_ ? ui_->envelope_criterion_combo->currentData().toInt() : 0;
}

int CatILRLEnvelopeTool::currentPortOrder() const {
  return ui_ ? ui_->port_order_combo->currentData().toInt() : 0;
}

// Fits the coefficient rows and the frequency fields to the chosen criterion. With reset, the
// defaults overwrite the coefficients, as when the user picks another criterion; without it they
// fill just the empty ones, as after a restore. It does not drop old results, so a caller that
// changes the criterion has to do that next.
void CatILRLEnvelopeTool::applyCriterionDefaults(bool reset) {
  const Core::CatILRLCriterionAlgorithmPtr algorithm =
      Core::catCreateILRLCriterionAlgorithm(currentCriterion());
  if (!ui_ || !algorithm)
    return;
  const Core::CatILRLCriterionSettings defaults = algorithm->getDefaultSettings();
  struct Row {
    QWidget* label;
    QLineEdit* edit;
    QWidget* unit;
    bool enabled;
    double value;
  };
  const Row rows[] = {{ui_->coefficient_a1_label, ui_->coefficient_a1_lineedit,
                       ui_->coefficient_f12_label, defaults.a1_enabled, defaults.a1},
                      {ui_->coefficient_a2_label, ui_->coefficient_a2_lineedit,
                       ui_->coefficient_f_label, defaults.a2_enabled, defaults.a2},
                      {ui_->coefficient_a3_label, ui_->coefficient_a3_lineedit,
                       ui_->coefficient_f2_label, defaults.a3_enabled, defaults.a3}};
  for (const Row& row : rows) {
    row.label->setEnabled(row.enabled);
    row.edit->setEnabled(row.enabled);
    row.unit->setEnabled(row.enabled);
    // A coefficient the criterion does not use is disabled but still gets its default, so its
    // field holds a valid number and does not block Calculate.
    if (reset || row.edit->text().isEmpty())
      row.edit->setText(numberToRoundTripString(row.value));
  }
  // The custom criterion has no fixed range to show. For the others the limits are scaled by 1e-6,
  // so a limit of 1e7 appears as 10.
  if (defaults.type == Core::CatILRLCustomCSV) {
    ui_->frequency_start_lineedit->clear();
    ui_->frequency_stop_lineedit->clear();
  } else {
    ui_->frequency_start_lineedit->setText(numberToRoundTripString(defaults.f_min * 1e-6));
    ui_->frequency_stop_lineedit->setText(numberToRoundTripString(defaults.f_max * 1e-6));
  }
  updateWidgetStates();
}

// Overwrites the values the page controls and leaves the other members as the caller set them. It
// reads the widgets without a test, so run() has to come before it.
void CatILRLEnvelopeTool::fillCriterionSettings(Core::CatILRLCriterionSettings& settings) const {
  settings.type = currentCriterion();
  // Text that is not a number counts as 0 instead of failing, because the plots and
  // runSettingsKey() may read the page while a coefficient is incomplete; Calculate is disabled in
  // that state.
  auto number = [](const QLineEdit* edit) {
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    return ok ? value : 0.0;
  };
  settings.a1 = number(ui_->coefficient_a1_lineedit);
  settings.a2 = number(ui_->coefficient_a2_lineedit);
  settings.a3 = number(ui_->coefficient_a3_lineedit);
  // The property is unset until a file has been chosen, which gives an empty path.
  settings.il_csv_file =
      ui_->custom_il_criterion_file_lineedit->property(kFilePathProperty).toString();
  settings.rl_csv_file =
      ui_->custom_rl_criterion_file_lineedit->property(kFilePathProperty).toString();
}

// Starts from the criterion's defaults and lays the page's values over them. Members with no input
// on the page, such as f_min and f_max, thus keep the values that belong to the criterion.
Core::CatILRLCriterionSettings CatILRLEnvelopeTool::criterionSettings() const {
  Core::CatILRLCriterionSettings settings;
  if (const auto algorithm = Core::catCreateILRLCriterionAlgorithm(currentCriterion()))
    settings = algorithm->getDefaultSettings();
  fillCriterionSettings(settings);
  return settings;
}

// Recomputes which buttons and fields are enabled from the table, the selection and the page. It
// changes no results, so it can be called after any change, including on every keystroke.
void CatILRLEnvelopeTool::updateWidgetStates() {
  if (!ui_)
    return;
  const bool selected = ui_->input_files_tableview->selectionModel()->hasSelection();
  const bool any = input_model_.rowCount() > 0;
  const bool custom = currentCriterion() == Core::CatILRLCustomCSV;
  bool valid = setLineEditValidStyle(ui_->coefficient_a1_lineedit) &&
               setLineEditValidStyle(ui_->coefficient_a2_lineedit) &&
               setLineEditValidStyle(ui_->coefficient_a3_lineedit);
  // One of the two custom files is enough, so a criterion for insertion loss alone can be run.
  if (custom)
    valid = valid && (!ui_->custom_il_criterion_file_lineedit->text().isEmpty() ||
                      !ui_->custom_rl_criterion_file_lineedit->text().isEmpty());
  // Stops at the first row with a result; a single one is enough for a report.
  bool any_result = false;
  for (int row = 0; row < input_model_.rowCount() && !any_result; ++row)
    any_result =
        !input_model_.item(row, kName)->data(kResultRole).value<Core::CatILRLResultPtr>().isNull();
  ui_->input_file_remove_button->setEnabled(selected);
  ui_->input_file_plot_button->setEnabled(selected);
  ui_->input_file_remove_all_button->setEnabled(any);
  // The reasons are tried in order, so an empty table is named before a bad coefficient. An empty
  // reason means the button is enabled.
  setEnabledOrSayWhy(ui_->calculate_button,
                     !any ? tr("Add the files to check first.")
                     : !valid
                         ? (custom ? tr("Enter valid coefficients and a custom criterion file.")
                                   : tr("Enter valid coefficients."))
                         : QString());
  // A coefficient being typed has not cleared the results yet: no report of them meanwhile.
  setEnabledOrSayWhy(ui_->save_report_button,
                     !any_result ? tr("Calculate first.")
                     : resultsOfOtherSettings()
                         ? tr("The settings changed since the last check: calculate again.")
                         : QString());
  const std::initializer_list<QWidget*> custom_widgets = {
      ui_->custom_il_criterion_label,
      ui_->custom_il_criterion_file_lineedit,
      ui_->custom_il_criterion_file_browse_button,
      ui_->custom_rl_criterion_label,
      ui_->custom_rl_criterion_file_lineedit,
      ui_->custom_rl_criterion_file_browse_button};
  for (QWidget* widget : custom_widgets) widget->setEnabled(custom);
}

// The new defaults go in first. The comparison in onResultSettingsChanged() and the plots then see
// the new criterion with its own coefficients, not with those of the previous one.
void CatILRLEnvelopeTool::onEnvelopeCriterionChanged() {
  applyCriterionDefaults(true);
  onResultSettingsChanged();
  renderResultPlots();
}

void CatILRLEnvelopeTool::onInputSettingsChanged() {
  onResultSettingsChanged();
  renderResultPlots();
}

// Encodes everything on the page that a verdict depends on; two runs are alike if their bytes are
// equal. A setting added to the check has to be added here as well, or results of its old value
// would stay on screen. Numbers go in as values, so retyping 1.0 as 1 does not change the key. The
// PCR settings count even while that check is off.
QByteArray CatILRLEnvelopeTool::runSettingsKey() const {
  QByteArray key;
  SafeDataStream stream(&key);
  criterionSettings().encode(stream);
  stream << qint32(currentPortOrder()) << pcrChecked();
  pcr_settings_->encode(stream);
  return key;
}

// True if some row still holds a result and the page no longer matches the run that produced it.
// Without a run, or with no result left, there is nothing to be out of date. The first row with a
// result decides, since all results come from one run.
bool CatILRLEnvelopeTool::resultsOfOtherSettings() const {
  if (!ui_ || job_settings_key_.isEmpty())
    return false;
  for (int row = 0; row < input_model_.rowCount(); ++row)
    if (!input_model_.item(row, kName)->data(kResultRole).value<Core::CatILRLResultPtr>().isNull())
      return runSettingsKey() != job_settings_key_;
  return false;
}

void CatILRLEnvelopeTool::onResultSettingsChanged() {
  // The verdicts on screen and in a report are those of the settings on the page, as the
  // plots beside them are: results of other settings go (a run still going is left to end,
  // and its results are dropped when they arrive).
  if (resultsOfOtherSettings())
    clearResults();
  updateWidgetStates();
}

// Removes the verdicts and the stated reasons for missing ones but keeps the networks. The last
// run's settings and key stay, which does no harm: without a result, resultsOfOtherSettings() is
// false.
void CatILRLEnvelopeTool::clearResults() {
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    QStandardItem* item = input_model_.item(row, kName);
    item->setData(QVariant::fromValue(Core::CatILRLResultPtr()), kResultRole);
    item->setData(QVariant::fromValue(Core::PcrCheckInfoPtr()), kPcrResultRole);
    item->setData(QVariant(), kPcrFailureRole);
  }
  updateAllResultRows();
  updateWidgetStates();
}

void CatILRLEnvelopeTool::onInputTableViewSelectionChanged() {
  updateWidgetStates();
  renderResultPlots();
}

// Makes the form that the solver, the plots and the reports work on. It changes a clone, so the
// table's network keeps the form of its file and can be converted again under another port order.
// It may throw, for example for a network without an S form, and its callers catch that.
PortNetworkPtr CatILRLEnvelopeTool::convertedClone(const PortNetworkPtr& pn, int port_order) {
  const PortNetworkPtr clone = pn->clone();
  // The modes are formed of the S form at the file's own reference: T and ABCD values have no
  // meaning as modes, and the passivity checks rate S-parameters.
  if (clone->getMatrix().getParameterType() != ParameterS)
    clone->setMatrix(scatteringForm(clone->getMatrix()), true);
  // The port order has to be in place before the modes are formed.
  clone->setPortOrder(port_order);
  clone->convertMatrixToDifferentialWithDefaultMapping(true);
  return clone;
}

// Validates the whole table before anything is sent: the first network that cannot be converted
// ends the attempt, and a port order problem in any file does too. Past those tests it records the
// settings of the run and starts the job.
void CatILRLEnvelopeTool::onCalculateClicked() {
  // The rows' verdicts are the last run's: a run refused below must not leave them as if
  // they were this one's (another port order, another criterion).
  clearResults();
  const int port_order = currentPortOrder();
  // A port order that misses the through paths would fail every file on its crosstalk.
  QList<PortNetworkPtr> networks;
  // The port order test needs the single-ended S-parameters in networks, while the solver gets the
  // mixed-mode clones. Every row adds one entry to each list or the run is given up, so entry i
  // belongs to row i, which onCalculateJobFinished() relies on.
  QList<PortNetworkPtr> clones;
  // Rated on the S-parameters the check reads, so that Z, Y, T and ABCD files are rated too.
  // A file without an S form (H, G) is named and nothing is sent.
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const PortNetworkPtr pn =
        input_model_.item(row, kName)->data(kNetworkRole).value<PortNetworkPtr>();
    try {
      networks << Core::catScatteringAt(pn);
      clones << convertedClone(pn, port_order);
    } catch (const std::exception& exception) {
      emitMessageOutput(MessageLevel::Error,
                        QStringLiteral("\"%1\": %2")
                            .arg(pn ? pn->getName() : QString(),
                                 QString::fromStdString(getExceptionMessages(exception))));
      return;
    }
  }
  // All problems are reported, not just the first, so that the user can correct every file or the
  // port order in one go.
  const QStringList problems = Core::portOrderProblems(networks, port_order);
  for (const QString& problem : problems) emitMessageOutput(MessageLevel::Error, problem);
  if (!problems.isEmpty())
    return;
  const Core::CatILRLCriterionSettings settings = criterionSettings();
  // The record of what this run used. The verdict notes and the reports read it through
  // resultSettings() and resultPortOrder(), and the key is compared with the page when the job
  // ends. The three belong together and have to be taken before the job starts.
  job_settings_ = settings;
  job_port_order_ = port_order;
  job_settings_key_ = runSettingsKey();
  // Replaces, and so destroys, the job of an earlier run.
  job_ = std::make_unique<CatILRLEnvelopeJob>();
  // Connected before execute(), so that the end of the job cannot be missed.
  connect(job_.get(), &SolverJob::jobFinished, this, &CatILRLEnvelopeTool::onCalculateJobFinished);
  job_->execute(clones, settings, pcrChecked(), *pcr_settings_);
}

// Takes the results out of the job into the table. A failure is reported before the settings are
// compared, so the user hears of it even if the results are then dropped.
void CatILRLEnvelopeTool::onCalculateJobFinished(bool all_ok) {
  if (!job_)
    return;
  // Results that did not arrive whole (a record that does not read, a solver gone before its
  // end marker) are said; what did arrive is shown. Rows left without a PCR result say why in
  // their quality cells, or they would seem checked as Undetermined.
  const QString failure = all_ok ? QString() : job_->failureText();
  if (!all_ok)
    SolverJob::reportFailure(job_.get(), failure);
  if (runSettingsKey() != job_settings_key_) {
    // Settings changed while the check ran: its verdicts are not those of the page.
    emitMessageOutput(MessageLevel::Warning,
                      tr("The settings changed while the IL/RL check ran: its results are not "
                         "shown. Calculate again for the current settings."));
    updateWidgetStates();
    return;
  }
  // Repainting is suspended while the rows are rewritten and resized, so the table changes in one
  // step.
  ui_->input_files_tableview->setUpdatesEnabled(false);
  // Only rows that exist get a result; the waiting state keeps the list as it was sent.
  for (int i = 0; i < job_->results_.size() && i < input_model_.rowCount(); ++i) {
    QStandardItem* item = input_model_.item(i, kName);
    item->setData(QVariant::fromValue(job_->results_[i]), kResultRole);
    // A PCR result that arrived is stored. If one is missing although it was asked for, the
    // failure text goes into the row instead, except after a stop by the user, who needs no
    // explanation. The IL/RL result above is stored even when null, which leaves that row's
    // verdict cells empty.
    if (i < job_->pcr_results_.size() && job_->pcr_results_[i])
      item->setData(QVariant::fromValue(job_->pcr_results_[i]), kPcrResultRole);
    else if (job_->checksPcr() && !failure.isEmpty() && !job_->stoppedByUser())
      item->setData(failure, kPcrFailureRole);
  }
  updateAllResultRows();
  resizeTableToContents(ui_->input_files_tableview, true);
  ui_->input_files_tableview->setUpdatesEnabled(true);
  // Comes after the results are stored, because it enables the report button by looking for them
  // in the rows.
  updateWidgetStates();
}

// Derives the visible cells of the given rows from the roles of their name items. Code that
// changes a role has to call this afterwards, since nothing else carries the change over to the
// cells. A null result gives empty verdicts, so the same path serves for clearing.
void CatILRLEnvelopeTool::updateResultRows(const QList<int>& rows) {
  for (int row : rows) {
    QStandardItem* item = input_model_.item(row, kName);
    if (!PELZO_SOFT_ASSERT(item))
      continue;
    const PortNetworkPtr pn = item->data(kNetworkRole).value<PortNetworkPtr>();
    const Core::PcrCheckInfoPtr pcr = item->data(kPcrResultRole).value<Core::PcrCheckInfoPtr>();
    const Core::CatILRLResultPtr result = item->data(kResultRole).value<Core::CatILRLResultPtr>();
    item->setText(pn ? pn->getName() : QString());
    item->setToolTip(pn ? QDir::toNativeSeparators(pn->getMatrixFile()) : QString());
    // A verdict on part of a limit line's range, or none for want of points, says so in its
    // cell, and its tool tip gives the words; so do values the check left out.
    const QList<Core::CatCoverageNote> notes =
        result ? coverageNotes(row) : QList<Core::CatCoverageNote>();
    // The quantity ids serve as indices here, so insertion loss has to be 0 and return loss 1. A
    // note that names no quantity concerns both and goes into both tool tips.
    QStringList tips[2];
    for (const Core::CatCoverageNote& note : notes) {
      for (qint32 quantity : {Core::CatILRLInsertionLoss, Core::CatILRLReturnLoss})
        if (note.criteria.contains(quantity) || note.criteria.isEmpty())
          tips[quantity] << note.text;
    }
    input_model_.item(row, kILPassed)
        ->setText(result
                      ? Core::catVerdictText(result->il_passed, Core::CatILRLInsertionLoss, notes)
                      : QString());
    input_model_.item(row, kRLPassed)
        ->setText(result ? Core::catVerdictText(result->rl_passed, Core::CatILRLReturnLoss, notes)
                         : QString());
    input_model_.item(row, kILPassed)->setToolTip(tips[0].join(QLatin1Char('\n')));
    input_model_.item(row, kRLPassed)->setToolTip(tips[1].join(QLatin1Char('\n')));
    // The ranges are loaded only for a row that has a PCR result to rate.
    const Core::PcrQualityRanges ranges =
        pcr ? Core::pcrLoadQualityRanges() : Core::PcrQualityRanges();
    const QString failure = item->data(kPcrFailureRole).toString();
    // k is both the number of the check and the offset from kPassivity. The three columns
    // therefore have to be adjacent and in the order in which checkInfo() counts its checks.
    for (int k = 0; k < 3; ++k) {
      const Core::PcrCommonInfo* check = pcr ? pcr->checkInfo(k) : nullptr;
      // The check ran on the mixed-mode form, which its model network carries: its elements
      // are named in that form (SDD11).
      setCheckQualityCellStyles(input_model_.item(row, kPassivity + k),
                                check ? check->model_pn_ : PortNetworkPtr(), check, ranges,
                                failure);
    }
  }
}

// The settings the shown results were made with, or those of the page if no run has started yet.
// Verdict notes and reports use this so that they describe the run and not a later edit.
Core::CatILRLCriterionSettings CatILRLEnvelopeTool::resultSettings() const {
  return job_settings_ ? *job_settings_ : criterionSettings();
}

// job_port_order_ has no empty state of its own. onCalculateClicked() sets it together with
// job_settings_, so the presence of the latter vouches for both.
int CatILRLEnvelopeTool::resultPortOrder() const {
  return job_settings_ ? job_port_order_ : currentPortOrder();
}

// Works out anew, from the network and the settings of the run, what a row's verdict did not
// cover. An empty list may mean a full check, but also an empty row, an unknown criterion or a
// conversion that failed.
QList<Core::CatCoverageNote> CatILRLEnvelopeTool::coverageNotes(int row) const {
  const QStandardItem* item = input_model_.item(row, kName);
  const PortNetworkPtr pn =
      item ? item->data(kNetworkRole).value<PortNetworkPtr>() : PortNetworkPtr();
  if (!pn)
    return {};
  const Core::CatILRLCriterionSettings settings = resultSettings();
  const auto algorithm = Core::catCreateILRLCriterionAlgorithm(settings.type);
  if (!algorithm)
    return {};
  try {
    // Read from the form the check read, so that an element is named as the run named it.
    return algorithm->coverageNotes(convertedClone(pn, resultPortOrder()), settings);
  } catch (const std::exception&) {
    // A custom file that cannot be read, a network without a mixed-mode form: the check said so
    // when it ran.
    return {};
  }
}

void CatILRLEnvelopeTool::updateAllResultRows() {
  QList<int> rows;
  for (int row = 0; row < input_model_.rowCount(); ++row) rows << row;
  updateResultRows(rows);
}

// Draws both plots for the first selected row. The check runs here in the process, with the
// criterion and port order now on the page, and its result is used for drawing only: the verdicts
// in the table come from the solver run.
void CatILRLEnvelopeTool::renderResultPlots() {
  if (!ui_)
    return;
  const QModelIndexList selected = ui_->input_files_tableview->selectionModel()->selectedRows(0);
  const Core::CatILRLResult none;
  try {
    // With no selection both plots are drawn with a null network and an empty result, which takes
    // the previous row's curves away.
    if (selected.isEmpty()) {
      renderILRLResultPlot(true, il_plot_.data(), il_curve_settings_, false, PortNetworkPtr(), {},
                           {}, none);
      renderILRLResultPlot(false, rl_plot_.data(), rl_curve_settings_, false, PortNetworkPtr(), {},
                           {}, none);
      return;
    }
    const PortNetworkPtr pn = selected.first().data(kNetworkRole).value<PortNetworkPtr>();
    if (!PELZO_SOFT_ASSERT(pn))
      return;
    // The plot of a missed pairing is a flat floor: say why where it shows.
    const QString problem = Core::portOrderProblem(*Core::catScatteringAt(pn), currentPortOrder());
    if (!problem.isEmpty())
      emitMessageOutput(MessageLevel::Warning, problem);
    const PortNetworkPtr clone = convertedClone(pn, currentPortOrder());
    const Core::CatILRLCriterionAlgorithmPtr algorithm =
        Core::catCreateILRLCriterionAlgorithm(currentCriterion());
    if (!algorithm)
      return;
    const Core::CatILRLCriterionSettings settings = criterionSettings();
    // Comes before both drawing calls. If it throws, for instance because a custom file cannot be
    // read, the error goes to the output pane and both plots keep what they showed.
    const Core::CatILRLResult result = algorithm->check(clone, settings);
    renderILRLResultPlot(true, il_plot_.data(), il_curve_settings_, false, clone, algorithm,
                         settings, result);
    renderILRLResultPlot(false, rl_plot_.data(), rl_curve_settings_, false, clone, algorithm,
                         settings, result);
  } catch (const std::exception& exception) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(exception)));
  }
}

// Writes every row to the CSV, including those without a result. An empty path from the file
// question ends it with nothing written.
void CatILRLEnvelopeTool::onSaveCsvReportActionTriggered() {
  if (!PELZO_SOFT_ASSERT(input_model_.rowCount() > 0))
    return;
  const QString path = askReportFile(CsvReportFile, tr("IL RL Report", "filename"));
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  // Three lists matched by position: each row adds one entry to each, null where it has no result.
  QList<PortNetworkPtr> networks;
  QList<Core::CatILRLResultPtr> results;
  QList<Core::PcrCheckInfoPtr> pcr_results;
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const QStandardItem* item = input_model_.item(row, kName);
    networks << item->data(kNetworkRole).value<PortNetworkPtr>();
    results << item->data(kResultRole).value<Core::CatILRLResultPtr>();
    pcr_results << item->data(kPcrResultRole).value<Core::PcrCheckInfoPtr>();
  }
  // A network that cannot be converted is added as it is rather than skipped; leaving it out would
  // shift the later networks against their results.
  QList<PortNetworkPtr> checked;
  for (const PortNetworkPtr& pn : networks) {
    try {
      checked << (pn ? convertedClone(pn, resultPortOrder()) : pn);
    } catch (const std::exception&) {
      checked << pn;  // never checked: its row has no result
    }
  }
  const QString error = Core::catILRLExportResultsToCsv(path, checked, results, pcrChecked(),
                                                        pcr_results, resultSettings());
  // The wait cursor ends before the message, so that it does not cover a dialog the user has to
  // answer.
  cursor.restore();
  showReportExportError(error);
}

// Draws the report from networks converted as they were for the run. Unlike the CSV report, it
// stops at the first network that cannot be converted, names it and writes nothing, since there
// would be no curves to plot for it.
void CatILRLEnvelopeTool::onSavePdfReportActionTriggered() {
  const QString path = askReportFile(PdfReportFile, tr("IL RL Report", "filename"));
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  // The plots show the criterion and port order the results came from.
  const Core::CatILRLCriterionSettings settings =
      job_settings_ ? *job_settings_ : criterionSettings();
  QList<PortNetworkPtr> networks;
  QList<Core::CatILRLResultPtr> results;
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const QStandardItem* item = input_model_.item(row, kName);
    const PortNetworkPtr pn = item->data(kNetworkRole).value<PortNetworkPtr>();
    // Skips the row before either list has grown, so networks and results stay in step.
    if (!pn)
      continue;
    try {
      networks << convertedClone(pn, job_settings_ ? job_port_order_ : currentPortOrder());
    } catch (const std::exception& exception) {
      // Restored by hand because the message appears while the guard is still in scope.
      cursor.restore();
      showReportExportError(
          QStringLiteral("\"%1\": %2")
              .arg(pn->getName(), QString::fromStdString(getExceptionMessages(exception))));
      return;
    }
    results << item->data(kResultRole).value<Core::CatILRLResultPtr>();
  }
  const QString error = exportILRLResultsToPdf(path, keyPrefix(), networks, settings, results);
  cursor.restore();
  showReportExportError(error);
}

// Refills the menu of the plot button with the plot tools; before run() there is no button to
// fill.
void CatILRLEnvelopeTool::reloadToolMenus() {
  if (ui_)
    reloadComponentPlotMenu(ui_->input_file_plot_button, plot_tool_menu_);
}

// Supplies the plot tools with the first selected network in the form of its file, not the
// mixed-mode one. The argument is ignored as there is a single input list. The plot button is
// disabled without a selection, so an empty one is unexpected and gives a null pointer.
QSharedPointer<ComponentPlotData> CatILRLEnvelopeTool::plotToolGetInputPnData(int) const {
  const QModelIndexList selected =
      ui_ ? ui_->input_files_tableview->selectionModel()->selectedRows(0) : QModelIndexList();
  if (!PELZO_SOFT_ASSERT(!selected.isEmpty()))
    return QSharedPointer<ComponentPlotData>();
  const PortNetworkPtr pn = selected.first().data(kNetworkRole).value<PortNetworkPtr>();
  return clonedPlotData(pn);
}
