/*
 * Lets the user collect channel systems, edit the COM parameters, run the calculation in a solver
 * job and look at the result of the selected system. run() builds the widgets, models and settings
 * that the other methods work on, which is why several of them first check that ui_ or
 * system_list_ exists. Results are kept with the systems in the input list, and
 * showSelectedEntry() derives the figures, report, plots and enabled tabs from the selected one. A
 * parameter edit, an import or a new run goes through clearResults(), so results of older settings
 * are not left beside new ones.
 */
#include "plugins/tool_cat_com/cat_com_tool.h"

#include "core/cat/cat_com_working_records.h"
#include "core/cat/cat_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "libraries/support_widgets/shared_actions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "libraries/support_widgets/theme_icons.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_pcr/pcr_quality_cells.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_cat_com/cat_com_calculate_job.h"
#include "plugins/tool_cat_com/cat_com_parameter_edit_delegate.h"
#include "ui_cat_com_tool.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <set>

namespace {

const char kSplitterKey[] = "/input_files_tab_splitter";
const char kImportExportKey[] = "/import_export";
const char kDialogPathKey[] = "/import_export/dialog_path";
// CatComParameterEditDelegate reads the parameter name under this same role, so the two must
// change together.
constexpr int kNameRole = Qt::UserRole + 1;

// The shared main-window actions of all COM tools: none so far, but made only once.
std::unique_ptr<QList<QPointer<QAction>>> widgets_;

// Gives the remembered folder, or else the first documents folder. value(0) yields an empty string
// where the platform reports none.
QString startFolder(const QString& key) {
  if (AppSettings::valueExists(key))
    return AppSettings::getValue(key).toString();
  return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

}  // namespace

CatComTool::CatComTool() = default;

// The menu and the job are released explicitly, while all other members still exist, whatever the
// order of declaration.
CatComTool::~CatComTool() {
  plot_menu_.reset();
  job_.reset();
}

void CatComTool::setupWindow() {
  // The list is shared by all instances, so a second call stops here and leaves the existing one
  // in place.
  if (!PELZO_SOFT_ASSERT(!widgets_))
    return;
  widgets_ = std::make_unique<QList<QPointer<QAction>>>();
  storeAndClearActionShortcuts(*widgets_);
}

QString CatComTool::getId() const {
  return QString::fromLatin1(kId);
}

QString CatComTool::getTitle(bool full, bool escape_ampersands) const {
  return titleAsShown(
      full ? tr("Channel Analysis", "full name") : tr("Channel Analysis", "short name"),
      escape_ampersands);
}

QIcon CatComTool::getIcon() const {
  return createMultiIcon(QStringLiteral("tool_cat_com_icons:"),
                         QStringLiteral("align-vertical-center"));
}

// Takes the shortcuts away before the actions are disconnected; onToolActivated() gives the
// shortcuts back. Before setupWindow() there is no list and both do nothing.
void CatComTool::onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (!widgets_)
    return;
  const QList<QPointer<QAction>> actions = *widgets_;
  storeAndClearActionShortcuts(actions);
  disconnectActions(actions);
}

void CatComTool::onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) {
  if (!widgets_)
    return;
  const QList<QPointer<QAction>> actions = *widgets_;
  restoreActionShortcuts(actions);
}

QPointer<QWidget> CatComTool::run() {
  auto* widget = new QWidget();
  ui_ = std::make_unique<Ui::CatComWidget>();
  ui_->setupUi(widget);
  applyDpiScaling(widget);

  setupInputListButtons(ui_->input_folder_add_button, ui_->input_entry_add_button,
                        ui_->input_file_remove_button, ui_->input_file_remove_all_button,
                        ui_->input_file_plot_button);
  setButtonIcon(ui_->calculate_button, QStringLiteral("arrow-right"));
  setButtonIcon(ui_->params_import_button, QStringLiteral("document-import"));
  setButtonIcon(ui_->params_export_button, QStringLiteral("document-export"));
  setButtonIcon(ui_->export_report_table_button, QStringLiteral("document-export"));

  widget->setAcceptDrops(true);
  // Events of the page, drops among them, reach this object through the filter, since the page is
  // a plain QWidget without handlers of its own.
  widget->installEventFilter(this);
  ui_->main_tabwidget->setCurrentIndex(0);

  // Has to exist before the delegate and the first fill of the parameter table below, which both
  // use it.
  settings_ = QSharedPointer<Core::CatComSettings>::create();

  const QString prefix = keyPrefix();
  const char* plot_keys[] = {"/result_bathtub_plot", "/result_ild_plot", "/result_fil_plot",
                             "/result_icr_plot"};
  QWidget* containers[] = {ui_->result_bathtub_plot_container, ui_->result_ild_plot_container,
                           ui_->result_fil_plot_container, ui_->result_icr_plot_container};
  // The position in both arrays is the CatComPlotKind value, and renderPlot() picks plots_ by that
  // value. Reordering either array or the enum alone would put a plot on the wrong tab or under
  // the wrong key.
  for (int kind = 0; kind < 4; ++kind) {
    plots_[kind].plot.reset(new PlotWidget(prefix + QString::fromLatin1(plot_keys[kind])));
    plots_[kind].plot->getWidget()->setSizeAtLeast(QSize(400, 400));
    containers[kind]->layout()->addWidget(plots_[kind].plot->getWidget());
  }

  input_model_.setColumnCount(2);
  input_model_.setHorizontalHeaderLabels({tr("Name"), tr("Calculated")});
  // The model is set before the selection signal is connected: setModel() gives the view a new
  // selection model, and a connection to an earlier one would never fire for it.
  ui_->input_files_treeview->setModel(&input_model_);
  system_list_ = std::make_unique<CatSystemList>(&input_model_, ui_->input_files_treeview, 2);
  connect(ui_->input_files_treeview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CatComTool::onInputTableViewSelectionChanged);

  params_model_.setColumnCount(4);
  params_model_.setHorizontalHeaderLabels({tr("Name"), tr("Value"), tr("Unit"), tr("Description")});
  ui_->params_tableview->setModel(&params_model_);
  // The descriptions are the one column that can be longer than the page is wide: it takes the
  // width the other columns leave, and each cell's tool tip holds its whole text.
  ui_->params_tableview->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  // The delegate shares the settings object rather than holding a copy, so it asks the same
  // parameters that the table shows.
  auto* delegate = new CatComParameterEditDelegate(settings_, ui_->params_tableview);
  ui_->params_tableview->setItemDelegateForColumn(1, delegate);
  connect(delegate, &LineEditDelegate::changedValueCommited, this,
          &CatComTool::onParameterValueEdited);

  ui_->result_report_tableview->setModel(&report_model_);
  reloadParameterTable();

  connect(ui_->input_entry_add_button, &QPushButton::clicked, this,
          &CatComTool::onAddInputEntryClicked);
  connect(ui_->input_folder_add_button, &QPushButton::clicked, this,
          &CatComTool::onAddInputFolderClicked);
  connect(ui_->input_file_remove_button, &QPushButton::clicked, this,
          &CatComTool::onRemoveInputFilesClicked);
  connect(ui_->input_file_remove_all_button, &QPushButton::clicked, this,
          &CatComTool::onClearInputFileListClicked);
  connect(ui_->params_import_button, &QPushButton::clicked, this,
          &CatComTool::onImportParamsClicked);
  connect(ui_->params_export_button, &QPushButton::clicked, this,
          &CatComTool::onExportParamsClicked);
  connect(ui_->export_report_table_button, &QPushButton::clicked, this,
          &CatComTool::onExportReportTableClicked);
  connect(ui_->calculate_button, &QPushButton::clicked, this, &CatComTool::onCalculateClicked);

  reloadToolMenusOnToolListChange();

  reloadToolMenus();
  updateWidgetStates();
  // Nothing has been calculated yet, so this leaves the figures blank, draws the four empty plots
  // and disables the result tabs.
  showSelectedEntry();
  setToolWidget(widget);
  return widget;
}

void CatComTool::saveUiState(QString prefix) {
  if (!ui_)
    return;
  // The splitter is the only state kept here; the key is built from the caller's prefix, and
  // restoreUiState() must build it the same way.
  AppSettings::setValue(keyPrefix(prefix) + kSplitterKey,
                        ui_->input_files_tab_splitter->saveState());
}

void CatComTool::restoreUiState(QString prefix) {
  if (!ui_)
    return;
  const QString key = keyPrefix(prefix) + kSplitterKey;
  // With nothing stored, the splitter keeps the sizes it already has.
  if (AppSettings::valueExists(key))
    ui_->input_files_tab_splitter->restoreState(AppSettings::getValue(key).toByteArray());
}

bool CatComTool::acceptDrop(QDropEvent* event, bool perform) {
  // Before run() there is no list to add to, so the drop is refused.
  return system_list_ &&
         CatSystemList::acceptFolderDrop(event, perform, [this](const QStringList& folders) {
           loadSystemsFromDirectories(folders);
         });
}

void CatComTool::addEntryToInputList(const Core::CatPortNetworkSystemPtr& system) {
  // A negative row means that nothing was appended, and then there are no cells to fill.
  const int row = system_list_->appendSystem(system);
  if (row >= 0)
    updateInputRows({row});
}

void CatComTool::loadSystemsFromDirectories(const QStringList& folders) {
  // The rows are refreshed only if something was loaded, but the button states in either case.
  if (system_list_->loadSystemsFromDirectories(folders, getToolWidget()) > 0)
    updateAllInputRows();
  updateWidgetStates();
}

void CatComTool::onAddInputEntryClicked() {
  // Systems come back through the callback, which appends them and fills their cells; the button
  // states follow once, after the dialog reports success.
  if (system_list_->addSystemFromDialog(
          keyPrefix(), getToolWidget(),
          [this](const Core::CatPortNetworkSystemPtr& system) { addEntryToInputList(system); }))
    updateWidgetStates();
}

void CatComTool::onAddInputFolderClicked() {
  if (system_list_->chooseFolderAndLoad(getToolWidget(), keyPrefix()) > 0)
    updateAllInputRows();
  updateWidgetStates();
}

void CatComTool::onRemoveInputFilesClicked() {
  system_list_->removeSelectedSystems();
  updateWidgetStates();
}

void CatComTool::onClearInputFileListClicked() {
  system_list_->clear();
  updateWidgetStates();
}

// Derives the buttons from the list alone, so it has to be called after each change of rows or
// selection. Removing and plotting need a selection, clearing and calculating only a row.
void CatComTool::updateWidgetStates() {
  if (!ui_)
    return;
  const bool selected = system_list_->hasSelection();
  const bool any = input_model_.rowCount() > 0;
  ui_->input_file_remove_button->setEnabled(selected);
  ui_->input_file_plot_button->setEnabled(selected);
  ui_->input_file_remove_all_button->setEnabled(any);
  // An empty reason enables the button; otherwise the text tells the user why it is disabled.
  setEnabledOrSayWhy(ui_->calculate_button,
                     any ? QString() : tr("Add a THRU/NEXT/FEXT system first."));
}

void CatComTool::onInputTableViewSelectionChanged() {
  updateWidgetStates();
  showSelectedEntry();
}

// Null covers each case without a result: no list yet, no system selected, or a system not
// calculated. Callers need only the one test.
Core::CatComResultPtr CatComTool::getSelectedResult() const {
  if (!system_list_)
    return Core::CatComResultPtr();
  return system_list_->result<Core::CatComResult>(system_list_->selectedSystemRow());
}

// Brings the cells of the given rows in line with the stored data. The second column is derived
// from whether a result is present, so it must be refreshed whenever results are stored or
// cleared.
void CatComTool::updateInputRows(const QList<int>& rows) {
  for (int row : rows) {
    QStandardItem* first = input_model_.item(row, 0);
    if (first == nullptr)
      continue;
    system_list_->updateNameCells(row);
    const bool calculated = !system_list_->result<Core::CatComResult>(row).isNull();
    if (QStandardItem* flag = input_model_.item(row, 1))
      flag->setText(calculated ? tr("Yes") : tr("No"));
  }
}

void CatComTool::updateAllInputRows() {
  QList<int> rows;
  for (int row = 0; row < input_model_.rowCount(); ++row) rows.append(row);
  updateInputRows(rows);
}

void CatComTool::clearResults() {
  system_list_->clearResults<Core::CatComResult>();
  // The page turns to the settings before showSelectedEntry() disables the result tabs, so the
  // user is not left on a tab that is about to be disabled.
  if (ui_)
    ui_->main_tabwidget->setCurrentWidget(ui_->settings_tab);
  // Turns the "Calculated" cells back to "No".
  updateAllInputRows();
  showSelectedEntry();
}

// ---------------------------------------------------------------------------------------------
// The parameter table.

void CatComTool::reloadParameterTable() {
  params_model_.removeRows(0, params_model_.rowCount());
  qint32 group = -1;
  bool first = true;
  for (const Core::CatComParameter& parameter : settings_->parameters()) {
    // A heading row goes in wherever the group changes, so groups 0, 0, 1 give a heading, two
    // rows, a heading and one row. Parameters of one group must therefore be adjacent to share a
    // heading. The first flag gives the first parameter a heading even if its group is -1, the
    // starting value.
    if (first || parameter.group() != group) {
      first = false;
      group = parameter.group();
      auto* header = new QStandardItem(Core::catComParameterGroupNames(group));
      QFont font = header->font();
      font.setBold(true);
      header->setFont(font);
      header->setTextAlignment(Qt::AlignCenter);
      header->setEditable(false);
      params_model_.appendRow(header);
      ui_->params_tableview->setSpan(params_model_.rowCount() - 1, 0, 1, 3);
    }
    auto* name = new QStandardItem(parameter.name());
    name->setEditable(false);
    // The name is stored as data as well as shown, since the delegate and onParameterValueEdited()
    // identify the parameter of a row by it.
    name->setData(parameter.name(), kNameRole);
    // The only item of the row left editable; the other three are locked.
    auto* value = new QStandardItem(settings_->getParameterValueString(parameter.name()));
    auto* unit = new QStandardItem(parameter.units());
    unit->setEditable(false);
    auto* description = new QStandardItem(parameter.description());
    description->setEditable(false);
    description->setToolTip(parameter.description());
    // R_0 has no description of its own, and users expect it to move COM: it does not.
    if (parameter.name() == QLatin1String("R_0")) {
      const QString tip =
          tr("The single-ended reference resistance. Every channel is read at R_0 exactly (a "
             "file of another reference is renormalised to it), so R_0 does not change COM.");
      // Runs after the general tool tip was set, so that it replaces it on the description.
      for (QStandardItem* item : {name, value, description}) item->setToolTip(tip);
    }
    params_model_.appendRow({name, value, unit, description});
  }
  resizeTableToContents(ui_->params_tableview, true);
}

void CatComTool::onParameterValueEdited() {
  // The signal is handled without an index, so the edited cell is taken to be the current one of
  // the view.
  const QModelIndex index = ui_->params_tableview->currentIndex();
  if (!PELZO_SOFT_ASSERT(index.isValid()))
    return;
  QStandardItem* item = params_model_.itemFromIndex(index);
  if (!PELZO_SOFT_ASSERT(item))
    return;
  if (index.column() != 1) {
    // Only the value column has the delegate, so another column is unexpected. No parameter is
    // written then, but the results are dropped all the same.
    PELZO_SOFT_ASSERT(0);
    clearResults();
    return;
  }
  const QString name = params_model_.index(index.row(), 0).data(kNameRole).toString();
  // The cell shows the value the text gave; a text that did not read is also said, since the
  // shown value (0, or the one kept) may not be what the user meant.
  const QString note = settings_->setParameterValueString(name, item->text().trimmed());
  // A note does not end the edit: the cell is still rewritten and the results are still cleared.
  if (!note.isEmpty())
    emitMessageOutput(MessageLevel::Warning, note);
  // Read back from the settings instead of keeping the typed text, so the cell shows what the
  // calculation will use.
  item->setText(settings_->getParameterValueString(name));
  clearResults();
}

void CatComTool::onImportParamsClicked() {
  const QString key = keyPrefix() + kDialogPathKey;
  const QString path = modalQuestions().getOpenFileName(
      getToolWidget(), tr("Import from File"), startFolder(key),
      tr("Parameter CSV Files") + QStringLiteral(" (*.csv)") + QStringLiteral(";;") +
          tr("All Files") + QStringLiteral(" (*)"),
      nullptr, QFileDialog::Options());
  if (path.isEmpty())
    return;
  // Remembered before the file is read, so the next dialog opens in this folder even if loading
  // fails.
  AppSettings::setValue(key, QFileInfo(path).absolutePath());
  OverrideCursorGuard cursor;
  QStringList notes;
  const QString error = settings_->loadParametersFromCsv(path, &notes);
  // The wait cursor has to go before a message box opens, or it would stay over the box while the
  // user is to answer it.
  cursor.restore();
  if (!error.isEmpty()) {
    modalQuestions().critical(getToolWidget(), tr("Error Loading File"), error, QMessageBox::Close);
    // Leaves before clearResults(), so a failed import keeps the results on display.
    return;
  }
  // Notes do not stop the import; each one becomes a warning of its own that names the file.
  for (const QString& note : notes)
    emitMessageOutput(MessageLevel::Warning,
                      tr("While loading \"%1\": %2").arg(QDir::toNativeSeparators(path), note));
  clearResults();
  // The table holds copies of the values as text, so it is rebuilt from the settings after a load.
  reloadParameterTable();
}

void CatComTool::onExportParamsClicked() {
  // Filters and extensions pair up by position: ".csv" belongs to the CSV filter, and the empty
  // one to "All Files".
  const QString path =
      showSaveDialog(getToolWidget(), tr("Export to File"), tr("com_settings", "filename"),
                     keyPrefix() + kImportExportKey,
                     {tr("Parameter CSV Files") + QStringLiteral(" (*.csv)"),
                      tr("All Files") + QStringLiteral(" (*)")},
                     {QStringLiteral(".csv"), QString()});
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  const QString error = settings_->saveParametersToCsv(path);
  cursor.restore();
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget(), tr("Error Saving File"), error, QMessageBox::Close);
}

// ---------------------------------------------------------------------------------------------
// The calculation.

void CatComTool::onCalculateClicked() {
  // A table that the calculation refuses fails every system alike in the solver. Refused
  // here, before anything is cleared, the results of the last run stay and the user reads why.
  try {
    // Called only for the exception it throws on parameters it cannot read; what it returns is not
    // needed here.
    Core::catComReadParameters(*settings_);
  } catch (const std::exception& e) {
    emitMessageOutput(
        MessageLevel::Error,
        tr("Calculation not started: %1").arg(QString::fromStdString(getExceptionMessages(e))));
    return;
  }
  clearResults();
  // Kept for the whole run, because the user may add or remove systems meanwhile.
  // onCalculateJobFinished() passes this same list along with the results, not the list as it
  // looks by then.
  job_systems_ = system_list_->systems();
  // Assigning the new job destroys the one of the previous run, and its connection goes with it.
  job_ = std::make_unique<CatComCalculateJob>();
  // Connected before the job starts, so that its end cannot be missed.
  connect(job_.get(), &SolverJob::jobFinished, this, &CatComTool::onCalculateJobFinished);
  job_->executeCalculateCom(job_systems_, *settings_);
}

// The success flag is ignored: whatever results the job holds are stored, so systems calculated
// before a failure still show theirs.
void CatComTool::onCalculateJobFinished(bool) {
  if (!job_)
    return;
  // Repainting is held back while the cells and column widths change, so the list is redrawn once;
  // it must be switched on again below.
  ui_->input_files_treeview->setUpdatesEnabled(false);
  system_list_->storeResults(job_systems_, job_->results_);
  updateAllInputRows();
  resizeTreeColumnsToContents(ui_->input_files_treeview);
  ui_->input_files_treeview->setUpdatesEnabled(true);
  // Storing results does not change the selection, so no selection signal would refresh the views.
  // The call also enables the Report tab, which has to happen before the page turns to it.
  showSelectedEntry();
  // The report follows a run that has one to show for the selected system; after a run without
  // (every system failed, the solver lost) the page stays where the user was instead of turning
  // to a disabled, empty Report tab.
  if (getSelectedResult())
    ui_->main_tabwidget->setCurrentWidget(ui_->report_tab);
  updateWidgetStates();
}

// ---------------------------------------------------------------------------------------------
// The result views.

void CatComTool::showSelectedEntry() {
  if (!ui_)
    return;
  // The guard puts the cursor back when the method ends, after the plots are drawn.
  OverrideCursorGuard cursor;
  const Core::CatComResultPtr result = getSelectedResult();
  // Three significant digits: 3.14159 becomes "3.14", and 1234.5 becomes "1.23e+03".
  auto number = [](double value) { return QString::number(value, 'g', 3); };
  ui_->result_com_lineedit->setText(result ? number(result->com_db_) : QString());
  ui_->result_fom_lineedit->setText(result ? number(result->fom_) : QString());
  ui_->result_snr_lineedit->setText(result ? number(result->snr_db_) : QString());
  ui_->result_icn_lineedit->setText(result ? number(pcrVoltageInMillivolts(result->icn_))
                                           : QString());
  showResultReport(result);
  ui_->export_report_table_button->setEnabled(!result.isNull());
  // False asks for the selected result; if there is none, the plot is drawn empty, so an earlier
  // selection's curves do not stay.
  renderBathtubPlot(false);
  renderIldPlot(false);
  renderFilPlot(false);
  renderIcrPlot(false);
  for (QWidget* tab : {ui_->report_tab, ui_->bathtub_tab, ui_->ild_tab, ui_->fil_tab, ui_->icr_tab})
    ui_->main_tabwidget->setTabEnabled(ui_->main_tabwidget->indexOf(tab), !result.isNull());
  // Settings stay reachable with or without a result, which clearResults() relies on when it turns
  // to that tab.
  ui_->main_tabwidget->setTabEnabled(ui_->main_tabwidget->indexOf(ui_->settings_tab), true);
}

void CatComTool::showResultReport(const Core::CatComResultPtr& result) {
  report_model_.removeRows(0, report_model_.rowCount());
  QStandardItem* notes = nullptr;
  if (result) {
    report_model_.setColumnCount(3);
    for (const auto& row : result->rows_) {
      auto* name = new QStandardItem(row.first);
      auto* value = new QStandardItem(row.second);
      // The row is recognised by its literal, untranslated name, so the text must match the one in
      // the result.
      if (row.first == QLatin1String("Notes")) {
        notes = value;
        // The tool tip also stores the whole text: the cell is emptied for measuring below and
        // filled again from here.
        value->setToolTip(row.second);
      }
      report_model_.appendRow({name, value, new QStandardItem()});
    }
  }
  QTableView* view = ui_->result_report_tableview;
  // The notes are sentences: they wrap in a column as wide as the figures need (or a readable
  // width), instead of widening it to one line of all of them.
  if (notes)
    notes->setText(QString());
  // Measured while the notes cell is empty, so the width of column 1 comes from the other rows.
  resizeTableToContents(view, true);
  if (notes) {
    notes->setText(notes->toolTip());
    view->setWordWrap(true);
    // The wider of the two wins: with figures needing 120 pixels and an average character of 7,
    // the column becomes 70 * 7 = 490 pixels wide.
    view->setColumnWidth(
        1, std::max(view->columnWidth(1), view->fontMetrics().averageCharWidth() * 70));
    // Row heights depend on where the text wraps, so they are computed after the text and the
    // width are final.
    view->resizeRowsToContents();
  }
}

void CatComTool::onExportReportTableClicked() {
  const Core::CatComResultPtr result = getSelectedResult();
  // showSelectedEntry() enables the export button only with a result, so a missing one is
  // unexpected here.
  if (!PELZO_SOFT_ASSERT(result))
    return;
  const QString path = askReportFile(CsvReportFile, tr("com_report", "filename"));
  if (path.isEmpty())
    return;
  OverrideCursorGuard cursor;
  const QByteArray text = result->toCsvText();
  const QString error = saveDataToFile(path, text.constData(), text.size());
  cursor.restore();
  if (!error.isEmpty())
    modalQuestions().critical(getToolWidget(), tr("Error Saving File"), error, QMessageBox::Close);
}

// The kind selects both the plot and its lasting curve settings. Clearing passes a null result,
// which draws the titled plot without curves and leaves those settings as they are.
void CatComTool::renderPlot(CatComPlotKind kind, bool clear) {
  renderCatComResultPlot(kind, plots_[kind].plot.data(), plots_[kind].curves,
                         clear ? Core::CatComResultPtr() : getSelectedResult());
}

void CatComTool::renderBathtubPlot(bool clear) {
  renderPlot(CatComBathtubPlot, clear);
}

void CatComTool::renderIldPlot(bool clear) {
  renderPlot(CatComIldPlot, clear);
}

void CatComTool::renderFilPlot(bool clear) {
  renderPlot(CatComFilPlot, clear);
}

void CatComTool::renderIcrPlot(bool clear) {
  renderPlot(CatComIcrPlot, clear);
}

// ---------------------------------------------------------------------------------------------
// The plot button.

void CatComTool::reloadToolMenus() {
  // The menus can only be filled once run() has made the plot button.
  if (ui_)
    reloadComponentPlotMenu(ui_->input_file_plot_button, plot_menu_);
}

QSharedPointer<ComponentPlotData> CatComTool::plotToolGetInputPnData(int) const {
  // updateWidgetStates() enables the plot button only with a selection, so its absence is
  // unexpected and gives a null pointer.
  if (!PELZO_SOFT_ASSERT(system_list_ && system_list_->hasSelection()))
    return QSharedPointer<ComponentPlotData>();
  return clonedPlotData(system_list_->selectedNetwork());
}
