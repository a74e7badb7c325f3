/*
 * Lists THRU/NEXT/FEXT systems, checks them in the solver against the envelopes of the chosen
 * mode, and shows verdicts, plots and reports. The systems and their results are kept with
 * input_model_ and reached through system_list_; currentMode() and checkSettings() read the combo
 * boxes afresh for rows, plots, job and reports alike. Calculate snapshots the systems for a job,
 * whose finished signal stores the results and refreshes the rows. Plots take another path: they
 * run the mode's check in this process for the selected system, so they do not wait for a job.
 * run() must come first, since it creates ui_ and system_list_.
 */
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_tool.h"

#include "core/cat/cat_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_job.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_report.h"
#include "ui_cat_next_fext_envelope_tool.h"

#include <QAction>
#include <QDropEvent>
#include <QVBoxLayout>

namespace {

// Suffixes put behind keyPrefix(prefix) by both saveUiState() and restoreUiState(); changing one
// orphans the values users have already stored.
const char kSplitterKey[] = "/input_plots_splitter";
const char kPortOrderKey[] = "/port_order_combo";
const char kModeKey[] = "/envelope_mode_combo";

// The class-wide window parts of the tool: none so far.
struct CatNextFextWindowWidgets {};
// One object for the whole process, not one per tool instance, which is why setupWindow() asserts
// that it is still empty.
std::unique_ptr<CatNextFextWindowWidgets> widgets_;

// findData() gives -1 for a value the combo does not hold; the first entry is then chosen, so the
// combo is not left without a selection.
void selectComboData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  combo->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace

CatNextFextEnvelopeTool::CatNextFextEnvelopeTool() = default;

CatNextFextEnvelopeTool::~CatNextFextEnvelopeTool() {
  plot_menu_.reset();
  job_.reset();
  // The plots go before the page, which the tool base deletes with the current criterion
  // tabs; the pages of the other mode's criteria are no tabs and have no parent.
  totals_plot_.reset();
  criterion_plots_.clear();
  // A page with a parent is left to that parent, as deleting it here as well would interfere with
  // the page's own teardown. The QPointer turns null if the widget is already gone.
  for (const QPointer<QWidget>& page : qAsConst(criterion_pages_))
    if (page && page->parent() == nullptr)
      delete page.data();
}

void CatNextFextEnvelopeTool::setupWindow() {
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_ = std::make_unique<CatNextFextWindowWidgets>();
}

QString CatNextFextEnvelopeTool::getId() const {
  return QString::fromLatin1(kId);
}

QString CatNextFextEnvelopeTool::getTitle(bool full, bool escape_ampersands) const {
  return titleAsShown(
      full ? tr("NEXT / FEXT Envelopes", "full name") : tr("NEXT/FEXT", "short name"),
      escape_ampersands);
}

QIcon CatNextFextEnvelopeTool::getIcon() const {
  return createMultiIcon(QStringLiteral("common_cat_icons:"), QStringLiteral("mail-mark-unread"));
}

// Builds the page in dependency order: model and list first, then the combos, then the plots, and
// last the calls that read all of them. Criterion tabs and hidden columns are not set up here;
// that happens when updateModeDependentWidgets() first runs, from restoreUiState() or a combo
// change.
QPointer<QWidget> CatNextFextEnvelopeTool::run() {
  auto* widget = new QWidget();
  ui_ = std::make_unique<Ui::CatNextFextEnvelopeWidget>();
  ui_->setupUi(widget);
  applyDpiScaling(widget);
  setupInputListButtons(ui_->input_folder_add_button, ui_->input_entry_add_button,
                        ui_->input_file_remove_button, ui_->input_file_remove_all_button,
                        ui_->input_file_plot_button);
  setButtonIcon(ui_->save_report_button, QStringLiteral("document-save-as"));
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));

  widget->setAcceptDrops(true);
  widget->installEventFilter(this);

  // The two fixed headers fill the columns before kFirstCriterionColumn, so that constant and this
  // list must change together. Criterion c then sits in column kFirstCriterionColumn + c, whatever
  // the mode.
  QStringList headers = {tr("Name"), tr("Passed")};
  for (int criterion = 0; criterion < kCriterionCount; ++criterion)
    headers << Core::catNextFextCriterionDisplayNames(criterion);
  input_model_.setColumnCount(kFirstCriterionColumn + kCriterionCount);
  input_model_.setHorizontalHeaderLabels(headers);
  ui_->input_files_treeview->setModel(&input_model_);
  system_list_ = std::make_unique<CatSystemList>(&input_model_, ui_->input_files_treeview,
                                                 kFirstCriterionColumn + kCriterionCount);
  // Has to follow setModel(): the view gets its selection model there, and a later setModel()
  // would replace it and lose this connection.
  connect(ui_->input_files_treeview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CatNextFextEnvelopeTool::onInputTableViewSelectionChanged);

  // The item data, 0 or 1, is the port order handed to the check and to getPortOrderName(); the
  // label is for display only.
  ui_->port_order_combo->addItem(QStringLiteral("1→2, ..., 2N-1→2N"), 0);
  ui_->port_order_combo->addItem(QStringLiteral("1→N+1, ... , N→2N"), 1);
  for (qint32 mode = Core::CatNextFextPassiveTxRxConnection;
       mode <= Core::CatNextFextActiveCableAssembly; ++mode)
    ui_->envelope_mode_combo->addItem(Core::catNextFextModeDisplayNames(mode), mode);
  // Connected only after the combos are filled. The first addItem() moves the index from -1 to 0
  // and would otherwise call onInputSettingsChanged() while the plots do not exist yet.
  connect(ui_->port_order_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CatNextFextEnvelopeTool::onInputSettingsChanged);
  connect(ui_->envelope_mode_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CatNextFextEnvelopeTool::onInputSettingsChanged);

  connect(ui_->input_entry_add_button, &QPushButton::clicked, this,
          &CatNextFextEnvelopeTool::onAddInputEntryClicked);
  connect(ui_->input_folder_add_button, &QPushButton::clicked, this,
          &CatNextFextEnvelopeTool::onAddInputFolderClicked);
  connect(ui_->input_file_remove_button, &QPushButton::clicked, this,
          &CatNextFextEnvelopeTool::onRemoveInputFilesClicked);
  connect(ui_->input_file_remove_all_button, &QPushButton::clicked, this,
          &CatNextFextEnvelopeTool::onClearInputFileListClicked);
  connect(ui_->calculate_button, &QPushButton::clicked, this,
          &CatNextFextEnvelopeTool::onCalculateClicked);

  report_menu_ = std::make_unique<QMenu>();
  save_pdf_action_ = report_menu_->addAction(tr("Save PDF Report..."));
  save_csv_action_ = report_menu_->addAction(tr("&Save CSV Report..."));
  connect(save_pdf_action_.data(), &QAction::triggered, this,
          &CatNextFextEnvelopeTool::onSavePdfReportActionTriggered);
  connect(save_csv_action_.data(), &QAction::triggered, this,
          &CatNextFextEnvelopeTool::onSaveCsvReportActionTriggered);
  // setMenu() does not take ownership, so report_menu_ has to keep the menu alive for the button.
  ui_->save_report_button->setMenu(report_menu_.get());

  const QString prefix = keyPrefix();
  totals_plot_.reset(new PlotWidget(prefix + QStringLiteral("/totals_plot")));
  totals_plot_->setFlags(1 | 2);
  totals_plot_->getWidget()->setSizeAtLeast(QSize(0, 350));
  ui_->total_plot_container->layout()->addWidget(totals_plot_->getWidget());
  // Creates a page, plot and curve settings for all criteria up front, including those the current
  // mode does not use. A page starts without a parent and gets one when it is added as a tab, so a
  // mode switch only moves pages about and keeps their plots.
  for (int criterion = 0; criterion < kCriterionCount; ++criterion) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QSharedPointer<PlotWidget> plot(new PlotWidget(
        prefix +
        QStringLiteral("/criterion_plots/%1").arg(Core::catNextFextCriterionNames(criterion))));
    plot->setFlags(1 | 2);
    plot->getWidget()->setSizeAtLeast(QSize(0, 350));
    layout->addWidget(plot->getWidget());
    criterion_plots_.insert(criterion, plot);
    criterion_curves_.insert(criterion, CatNextFextCurveSettings());
    criterion_pages_.insert(criterion, page);
  }
  // Stretch 0 against 1: when the page grows, the extra space goes to the second pane.
  ui_->input_plots_splitter->setStretchFactor(0, 0);
  ui_->input_plots_splitter->setStretchFactor(1, 1);
  ui_->plots_tabwidget->setCurrentWidget(ui_->total_plot_tab);

  reloadToolMenusOnToolListChange();
  reloadToolMenus();
  updateWidgetStates();
  renderResultPlots();
  setToolWidget(widget);
  return widget;
}

// Port order and mode are stored by name, not by combo index, so reordering the entries does not
// change what a stored setting means. Without a page there is nothing to save.
void CatNextFextEnvelopeTool::saveUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = keyPrefix(prefix);
  AppSettings::setValue(p + kSplitterKey, ui_->input_plots_splitter->saveState());
  AppSettings::setValue(p + kPortOrderKey, Core::PortNetwork::getPortOrderName(
                                               ui_->port_order_combo->currentData().toInt()));
  AppSettings::setValue(p + kModeKey, Core::catNextFextModeNames(currentMode()));
}

void CatNextFextEnvelopeTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString p = keyPrefix(prefix);
  // Gives an invalid QVariant for a missing key. Its toString() is empty, which leads to the
  // defaults below.
  auto stored = [&p](const char* suffix) {
    const QString key = p + suffix;
    return AppSettings::valueExists(key) ? AppSettings::getValue(key) : QVariant();
  };
  const QVariant splitter = stored(kSplitterKey);
  if (splitter.isValid())
    ui_->input_plots_splitter->restoreState(splitter.toByteArray());
  selectComboData(ui_->port_order_combo,
                  Core::PortNetwork::parsePortOrderName(stored(kPortOrderKey).toString(), 0));
  const QString mode = stored(kModeKey).toString();
  // Stays 0 when the stored name is empty or matches no mode; selectComboData() then picks the
  // entry with data 0 or, if there is none, the first one.
  int mode_value = 0;
  for (qint32 m = Core::CatNextFextPassiveTxRxConnection; m <= Core::CatNextFextActiveCableAssembly;
       ++m)
    if (!mode.isEmpty() && Core::catNextFextModeNames(m) == mode)
      mode_value = m;
  selectComboData(ui_->envelope_mode_combo, mode_value);
  // Needed although the combo is connected: choosing the index that is already current emits no
  // signal. With the first mode stored, the index stays 0 and the criterion tabs of a new page
  // would not appear without this call.
  updateModeDependentWidgets();
  updateWidgetStates();
}

// Refuses drops until run() has created system_list_, which the loading callback uses.
bool CatNextFextEnvelopeTool::acceptDrop(QDropEvent* event, bool perform) {
  return system_list_ &&
         CatSystemList::acceptFolderDrop(event, perform, [this](const QStringList& folders) {
           loadSystemsFromDirectories(folders);
         });
}

int CatNextFextEnvelopeTool::currentMode() const {
  return ui_ ? ui_->envelope_mode_combo->currentData().toInt() : 0;
}

// Starts from the defaults of the mode's algorithm and then sets port order and mode. The order
// matters, as the assignment of the defaults replaces the whole structure. With no algorithm for
// the mode, the other fields keep their default-constructed values.
Core::CatNextFextModeSettings CatNextFextEnvelopeTool::checkSettings() const {
  const int mode = currentMode();
  Core::CatNextFextModeSettings settings;
  if (const Core::CatNextFextModeAlgorithmPtr algorithm =
          Core::catCreateNextFextModeAlgorithm(mode))
    settings = algorithm->getDefaultSettings();
  settings.port_order = ui_ ? ui_->port_order_combo->currentData().toInt() : 0;
  settings.mode = mode;
  return settings;
}

void CatNextFextEnvelopeTool::updateModeDependentWidgets() {
  const int mode = currentMode();
  const Core::CatNextFextModeAlgorithmPtr algorithm = Core::catCreateNextFextModeAlgorithm(mode);
  if (!ui_ || !algorithm)
    return;
  // True on the first call, when applied_mode_ is still empty, and after a real mode switch. A
  // change of port order alone also gets here, and must not rebuild the tabs and so throw the user
  // off the open one.
  const bool changed = !applied_mode_ || *applied_mode_ != mode;
  const std::vector<qint32> criteria = algorithm->getCriteria();
  if (changed) {
    for (int criterion = 0; criterion < kCriterionCount; ++criterion)
      ui_->input_files_treeview->setColumnHidden(
          kFirstCriterionColumn + criterion,
          std::find(criteria.begin(), criteria.end(), criterion) == criteria.end());
  }
  const Core::CatNextFextModeSettings defaults = algorithm->getDefaultSettings();
  // Divided by 1e6 for display, so a limit of 250e6 is shown as 250.
  ui_->frequency_start_lineedit->setText(numberToRoundTripString(defaults.f_min / 1e6));
  ui_->frequency_stop_lineedit->setText(numberToRoundTripString(defaults.f_max / 1e6));
  // Tab 0, the totals, stays in all modes. Removing index 1 repeatedly works because the rest move
  // down: with four tabs, three removals leave one. removeTab() does not delete a page, so
  // criterion_pages_ can supply it again.
  if (changed) {
    while (ui_->plots_tabwidget->count() > 1) ui_->plots_tabwidget->removeTab(1);
    for (qint32 criterion : criteria)
      ui_->plots_tabwidget->addTab(criterion_pages_.value(criterion),
                                   Core::catNextFextCriterionDisplayNames(criterion));
  }
  applied_mode_ = mode;
}

// A negative row means that nothing was appended, so there are no cells to fill. Button states are
// left to the caller.
void CatNextFextEnvelopeTool::addEntryToInputList(const Core::CatPortNetworkSystemPtr& system) {
  const int row = system_list_->appendSystem(system);
  if (row >= 0)
    updateInputRows({row});
}

void CatNextFextEnvelopeTool::loadSystemsFromDirectories(const QStringList& folders) {
  system_list_->loadSystemsFromDirectories(folders, getToolWidget());
  updateAllInputRows();
  updateWidgetStates();
  renderResultPlots();
}

// The callback fills the row of the new system; the buttons are refreshed afterwards, and only if
// the dialog call reports success.
void CatNextFextEnvelopeTool::onAddInputEntryClicked() {
  if (system_list_->addSystemFromDialog(
          keyPrefix(), getToolWidget(),
          [this](const Core::CatPortNetworkSystemPtr& system) { addEntryToInputList(system); }))
    updateWidgetStates();
}

void CatNextFextEnvelopeTool::onAddInputFolderClicked() {
  system_list_->chooseFolderAndLoad(getToolWidget(), keyPrefix());
  updateAllInputRows();
  updateWidgetStates();
  renderResultPlots();
}

void CatNextFextEnvelopeTool::onRemoveInputFilesClicked() {
  system_list_->removeSelectedSystems();
  updateWidgetStates();
}

void CatNextFextEnvelopeTool::onClearInputFileListClicked() {
  system_list_->clear();
  updateWidgetStates();
}

// Drops the stored results but leaves the cell texts as they are, so callers follow it with
// updateAllInputRows().
void CatNextFextEnvelopeTool::clearResults() {
  system_list_->clearResults<Core::CatNextFextResult>();
}

void CatNextFextEnvelopeTool::onCalculateClicked() {
  clearResults();
  // Kept for onCalculateJobFinished(): the list can be edited while the job runs, and results have
  // to be matched with the systems that were sent, not with the rows of that later moment.
  job_systems_ = system_list_->systems();
  updateAllInputRows();
  // Replacing job_ destroys the previous job and with it its connection, so an older run can no
  // longer deliver results here. The new connection is made before execute(), so that no finish is
  // missed.
  job_ = std::make_unique<CatNextFextEnvelopeJob>();
  connect(job_.get(), &SolverJob::jobFinished, this,
          &CatNextFextEnvelopeTool::onCalculateJobFinished);
  job_->execute(job_systems_, checkSettings());
}

// The flag is not used: whatever results_ holds is stored, and a row without a result shows the
// undecided text.
void CatNextFextEnvelopeTool::onCalculateJobFinished(bool) {
  if (!job_)
    return;
  // Repainting is held back so that the tree is drawn once, after texts and column widths are both
  // final.
  ui_->input_files_treeview->setUpdatesEnabled(false);
  system_list_->storeResults(job_systems_, job_->results_);
  updateAllInputRows();
  resizeTreeColumnsToContents(ui_->input_files_treeview);
  ui_->input_files_treeview->setUpdatesEnabled(true);
  updateWidgetStates();
}

// Either combo makes the stored verdicts outdated, so they go first. Columns and tabs follow, then
// the rows, which now show no verdict, then the buttons, which look for results, and finally the
// plots under the new settings.
void CatNextFextEnvelopeTool::onInputSettingsChanged() {
  clearResults();
  updateModeDependentWidgets();
  updateAllInputRows();
  updateWidgetStates();
  renderResultPlots();
}

void CatNextFextEnvelopeTool::onInputTableViewSelectionChanged() {
  updateWidgetStates();
  OverrideCursorGuard cursor;
  renderResultPlots();
}

void CatNextFextEnvelopeTool::updateWidgetStates() {
  if (!ui_)
    return;
  const bool selected = system_list_->hasSelection();
  const bool any = input_model_.rowCount() > 0;
  bool any_result = false;
  // Ends at the first row with a result, since one is enough to enable the report button.
  for (int row = 0; row < input_model_.rowCount() && !any_result; ++row)
    any_result = !system_list_->result<Core::CatNextFextResult>(row).isNull();
  ui_->input_file_remove_button->setEnabled(selected);
  ui_->input_file_plot_button->setEnabled(selected);
  ui_->input_file_remove_all_button->setEnabled(any);
  // An empty reason enables the button; otherwise the text tells the user what is missing.
  setEnabledOrSayWhy(ui_->calculate_button,
                     any ? QString() : tr("Add a THRU/NEXT/FEXT system first."));
  ui_->save_report_button->setEnabled(any_result);
}

// Rewrites the cells from the stored results without running a check. Rows that do not exist are
// skipped.
void CatNextFextEnvelopeTool::updateInputRows(const QList<int>& rows) {
  const int mode = currentMode();
  const Core::CatNextFextModeAlgorithmPtr algorithm = Core::catCreateNextFextModeAlgorithm(mode);
  const Core::CatNextFextModeSettings settings = checkSettings();
  for (int row : rows) {
    QStandardItem* first = input_model_.item(row, 0);
    if (first == nullptr)
      continue;
    system_list_->updateNameCells(row);
    const Core::CatNextFextResultPtr result = system_list_->result<Core::CatNextFextResult>(row);
    // A result without an entry for the current mode is treated like an empty one, so verdicts of
    // another mode are not shown.
    const Core::CatNextFextSingleModeResult mode_result = result && result->modes.contains(mode)
                                                              ? result->modes.value(mode)
                                                              : Core::CatNextFextSingleModeResult();
    // A verdict on part of the range, or none for want of points, says so where it shows.
    const Core::CatPortNetworkSystemPtr system = system_list_->system(row);
    // Notes are asked for only when there is a result to qualify; the system and algorithm tests
    // also guard the dereferences.
    const QList<Core::CatCoverageNote> notes = result && system && algorithm
                                                   ? algorithm->coverageNotes(*system, settings)
                                                   : QList<Core::CatCoverageNote>();
    if (QStandardItem* passed = input_model_.item(row, 1)) {
      passed->setText(result ? Core::catNextFextModeVerdictText(mode_result, notes)
                             : Core::catOptionalBoolToString(std::nullopt));
      passed->setToolTip(Core::catCoverageNoteTexts(notes).join(QLatin1Char('\n')));
    }
    if (!algorithm)
      continue;
    // Covers the current mode's criteria only. Cells of the others are in hidden columns and are
    // rewritten when a mode switch brings them back.
    for (qint32 criterion : algorithm->getCriteria()) {
      QStandardItem* cell = input_model_.item(row, kFirstCriterionColumn + criterion);
      if (cell == nullptr)
        continue;
      cell->setText(
          Core::catVerdictText(mode_result.getCriterionResult(criterion).passed, criterion, notes));
      // Starts empty, so a criterion without a note loses an earlier tooltip. If several notes
      // name the criterion, the last one is shown.
      QString tip;
      for (const Core::CatCoverageNote& note : notes)
        if (note.criteria.contains(criterion))
          tip = note.text;
      cell->setToolTip(tip);
    }
  }
}

void CatNextFextEnvelopeTool::updateAllInputRows() {
  QList<int> rows;
  for (int row = 0; row < input_model_.rowCount(); ++row) rows.append(row);
  updateInputRows(rows);
}

// Checks the system here instead of reading the stored result, so limits and measured curves
// appear before Calculate is pressed. A null system skips the check and passes empty results on to
// the renderers. May throw from the check; renderResultPlots() catches that.
void CatNextFextEnvelopeTool::renderPlots(const Core::CatPortNetworkSystemPtr& system) {
  const Core::CatNextFextModeSettings settings = checkSettings();
  const Core::CatNextFextModeAlgorithmPtr algorithm =
      Core::catCreateNextFextModeAlgorithm(settings.mode);
  if (!algorithm)
    return;
  // The check hands out the curves it tested: the plots draw them without converting the
  // networks again.
  Core::CatNextFextResult result;
  Core::CatNextFextCriterionCurves measured;
  if (system)
    result = algorithm->check(*system, settings, &measured);
  renderNextFextTotalsPlot(totals_plot_.data(), totals_curves_, tr("TotalNEXT / TotalFEXT"), false,
                           system, settings.port_order);
  for (qint32 criterion : algorithm->getCriteria()) {
    const auto curve = measured.constFind(criterion);
    // The curve pointer refers into the local `measured` and is valid only until this function
    // returns; it is null when the check gave no curve for the criterion.
    renderNextFextCriterionPlot(criterion_plots_.value(criterion).data(),
                                criterion_curves_[criterion], false, system, criterion, settings,
                                result.getCriterionResult(settings.mode, criterion),
                                curve != measured.constEnd() ? &*curve : nullptr);
  }
}

void CatNextFextEnvelopeTool::renderResultPlots() {
  if (!ui_)
    return;
  const int row = system_list_->selectedSystemRow();
  const Core::CatPortNetworkSystemPtr system =
      row >= 0 ? system_list_->system(row) : Core::CatPortNetworkSystemPtr();
  // The retry in the handler is itself unprotected, but with a null system it does not reach the
  // check that can throw.
  try {
    renderPlots(system);
  } catch (const std::exception& exception) {
    // A system whose networks do not fit together is shown as no selection.
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(exception)));
    renderPlots(Core::CatPortNetworkSystemPtr());
  }
}

// Fills two parallel lists: entry i of both belongs to the same system. A row without a system is
// left out of both, while a system not yet calculated stays in with a null result.
void CatNextFextEnvelopeTool::collectRows(QList<Core::CatPortNetworkSystemPtr>& systems,
                                          QList<Core::CatNextFextResultPtr>& results) const {
  for (int row = 0; row < input_model_.rowCount(); ++row) {
    const Core::CatPortNetworkSystemPtr system = system_list_->system(row);
    if (!system)
      continue;
    systems.append(system);
    results.append(system_list_->result<Core::CatNextFextResult>(row));
  }
}

void CatNextFextEnvelopeTool::onSaveCsvReportActionTriggered() {
  if (!PELZO_SOFT_ASSERT(input_model_.rowCount() > 0))
    return;
  const QString path = askReportFile(CsvReportFile, tr("NEXT FEXT Report", "filename"));
  // An empty path means that no file was chosen, and nothing is written.
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  QList<Core::CatPortNetworkSystemPtr> systems;
  QList<Core::CatNextFextResultPtr> results;
  collectRows(systems, results);
  const QString error =
      Core::catNextFextExportResultsToCsv(path, systems, checkSettings(), results);
  // Restored before the error is shown, so that a message does not appear under the busy cursor.
  cursor.restore();
  showReportExportError(error);
}

// Takes the same steps as the CSV export, with the same settings and rows, but also passes
// keyPrefix() to the exporter.
void CatNextFextEnvelopeTool::onSavePdfReportActionTriggered() {
  const QString path = askReportFile(PdfReportFile, tr("NEXT FEXT Report", "filename"));
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  QList<Core::CatPortNetworkSystemPtr> systems;
  QList<Core::CatNextFextResultPtr> results;
  collectRows(systems, results);
  const QString error =
      exportNextFextResultsToPdf(path, keyPrefix(), systems, checkSettings(), results);
  cursor.restore();
  showReportExportError(error);
}

// Can be called before run(), when there is no button to attach the menu to.
void CatNextFextEnvelopeTool::reloadToolMenus() {
  if (ui_)
    reloadComponentPlotMenu(ui_->input_file_plot_button, plot_menu_);
}

// The index argument is ignored: the selection in the tree decides which network is handed over.
// Without a selection the result is a null pointer.
QSharedPointer<ComponentPlotData> CatNextFextEnvelopeTool::plotToolGetInputPnData(int) const {
  if (!PELZO_SOFT_ASSERT(system_list_ && system_list_->hasSelection()))
    return QSharedPointer<ComponentPlotData>();
  return clonedPlotData(system_list_->selectedNetwork());
}
