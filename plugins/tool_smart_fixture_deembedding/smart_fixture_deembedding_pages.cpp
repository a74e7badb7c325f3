// The wizard's pages: moving between them with First, Previous and Next and the work each
// arrival does, the test behind Next, the state update of every page, the grids' port rows and
// the result drag.
#include "ide/public/solver_job_serializer.h"
#include "libraries/support/errors.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_combo_box_delegates.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_component_grids.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

using Widgets = std::initializer_list<QWidget*>;

// ---- Navigation --------------------------------------------------------------------------

void SmartFixtureDeembeddingTool::updatePageTabs() {
  // Only the current tab stays enabled, so the user cannot jump between pages by clicking tabs and
  // skip the work an arrival does. It has to run after each page change.
  QTabWidget* tabs = ui_->tabWidget;
  for (int i = 0; i < tabs->count(); ++i) tabs->setTabEnabled(i, i == tabs->currentIndex());
  ui_->fixture_characterization_label->setVisible(tabs->currentWidget() == ui_->load_thru_page);
}

// Going back to the start drops the result and the thru list. The total and the fixture list are
// left alone here; they are emptied when Next arrives at their own pages again.
void SmartFixtureDeembeddingTool::onFirstButtonClicked() {
  result_pn_info_.setBlock(PortNetworkPtr());
  ui_->tabWidget->setCurrentIndex(0);
  fixtures_2x_.clear();
  fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
  // The port counts are derived again from the structure type before the plot is refreshed.
  updateWidgetStates();
  plotSTParameters();
  updatePageTabs();
  updateWidgetStates();
}

// Going back does not run the arrival work, so the page that reappears keeps its lists and
// selections. The result is dropped in any case, which disables its export and plot buttons until
// it is calculated again.
void SmartFixtureDeembeddingTool::onPreviousButtonClicked() {
  result_pn_info_.setBlock(PortNetworkPtr());
  if (ui_->tabWidget->currentIndex() > 0)
    ui_->tabWidget->setCurrentIndex(ui_->tabWidget->currentIndex() - 1);
  // The thru list is emptied only when the step back lands on the total page. A step back from
  // Fixture Verification to the thru page keeps it, so the user can adjust the list and go on.
  if (ui_->tabWidget->currentWidget() == ui_->load_total_matrix_page) {
    fixtures_2x_.clear();
    fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
    updateWidgetStates();
    plotSTParameters();
  }
  updatePageTabs();
  updateWidgetStates();
}

// The page is changed first and the arrival work chosen by the new page's widget, not by its
// index. There is no check for the last page here: updateWidgetStates keeps Next disabled there.
void SmartFixtureDeembeddingTool::onNextButtonClicked() {
  ui_->tabWidget->setCurrentIndex(ui_->tabWidget->currentIndex() + 1);
  updatePageTabs();
  const QWidget* page = ui_->tabWidget->currentWidget();
  if (page == ui_->load_total_matrix_page)
    arriveAtLoadTotal();
  else if (page == ui_->load_thru_page)
    arriveAtLoadThru();
  else if (page == ui_->define_1x_fixture_page)
    arriveAtFixtureVerification();
  else if (page == ui_->create_structure_page)
    arriveAtDefineDeembedding();
  else if (page == ui_->results_page)
    arriveAtResults();
  // Runs after the arrival work, since that may empty the list or block which decides whether Next
  // is enabled on the new page.
  updateWidgetStates();
}

void SmartFixtureDeembeddingTool::arriveAtLoadTotal() {
  fixture_type_delegate_->setPortCount(fixture_port_count_);
  // The last argument asks for the single-ended layout, as the radio button state does in the next
  // call; the sensitivity grid uses it whatever mode the plots are in.
  arrangeComponentGrid(dut_port_count_, dut_sensitivity_component_row_labels_,
                       dut_sensitivity_component_column_labels_,
                       dut_sensitivity_component_checkboxes_, true);
  arrangeComponentGrid(dut_port_count_, total_component_row_labels_, total_component_column_labels_,
                       total_component_checkboxes_,
                       ui_->single_ended_total_radiobutton->isChecked());
  // An earlier total may not fit the structure type chosen now. Without a block isPageComplete
  // returns false, so Next waits until a new total is loaded.
  total_block_info_.setBlock(PortNetworkPtr());
  ui_->total_block_lineedit->clear();
  resetComponentSelection(total_component_checkboxes_);
  resetComponentSelection(dut_sensitivity_component_checkboxes_);
  // A DUT without differential ports goes back to single-ended: a choice left from an earlier
  // structure type would otherwise stay checked on a disabled button and plot nothing.
  if (dut_port_count_ >= 4)
    ui_->differential_total_radiobutton->setChecked(true);
  else
    ui_->single_ended_total_radiobutton->setChecked(true);
}

void SmartFixtureDeembeddingTool::arriveAtLoadThru() {
  arrangeComponentGrid(fixture_port_count_, fixture_2x_component_row_labels_,
                       fixture_2x_component_column_labels_, fixture_2x_component_checkboxes_,
                       ui_->single_ended_2x_radiobutton->isChecked());
  // All four sensitivity grids are laid out here, where the fixture port count is settled,
  // although the number of fixtures in use is not known yet. prepareSensitivityFixtureGroups later
  // shows as many of them as are needed.
  arrangeComponentGrid(fixture_port_count_, fixture1_sensitivity_component_row_labels_,
                       fixture1_sensitivity_component_column_labels_,
                       fixture1_sensitivity_component_checkboxes_, true);
  arrangeComponentGrid(fixture_port_count_, fixture2_sensitivity_component_row_labels_,
                       fixture2_sensitivity_component_column_labels_,
                       fixture2_sensitivity_component_checkboxes_, true);
  arrangeComponentGrid(fixture_port_count_, fixture3_sensitivity_component_row_labels_,
                       fixture3_sensitivity_component_column_labels_,
                       fixture3_sensitivity_component_checkboxes_, true);
  arrangeComponentGrid(fixture_port_count_, fixture4_sensitivity_component_row_labels_,
                       fixture4_sensitivity_component_column_labels_,
                       fixture4_sensitivity_component_checkboxes_, true);
  resetComponentSelection(fixture_2x_component_checkboxes_);
  // Arriving by Next starts with an empty thru list, because entries from an earlier pass may have
  // another port count.
  fixtures_2x_.clear();
  fillFixtureTable(&fixture_2x_model_, fixtures_2x_, true);
  updateWidgetStates();
  plotSTParameters();
  if (fixture_port_count_ >= 4)
    ui_->differential_2x_radiobutton->setChecked(true);
  else
    ui_->single_ended_2x_radiobutton->setChecked(true);
}

void SmartFixtureDeembeddingTool::arriveAtFixtureVerification() {
  arrangeComponentGrid(fixture_port_count_, fixture_1x_component_row_labels_,
                       fixture_1x_component_column_labels_, fixture_1x_component_checkboxes_,
                       ui_->single_ended_1x_radiobutton->isChecked());
  resetComponentSelection(fixture_1x_component_checkboxes_);
  // The extraction's finish handler appends to this list, so without clearing it a second arrival
  // would show the halves of the first one again.
  fixtures_1x_.clear();
  fillFixtureTable(&fixture_1x_model_, fixtures_1x_, false);
  // This has to come before the extraction starts, because startFixtureExtraction sends the thru
  // list as it stands at that moment.
  if (hasMatchingPairedFixtures())
    onThruMergedPairedFixturesClicked();
  // The view follows the mode of the thru page. With four or more ports and a single-ended thru
  // view neither branch applies, and the earlier choice on this page stays.
  if (ui_->differential_2x_radiobutton->isChecked())
    ui_->differential_1x_radiobutton->setChecked(true);
  else if (fixture_port_count_ < 4)
    ui_->single_ended_1x_radiobutton->setChecked(true);
  // The extraction runs over the thru list in the solver; its finish handler adds the
  // extracted halves to the fixture list.
  job_serializer_ = std::make_unique<SolverJobSerializer>();
  // The function is queued before executeNextFunc starts the run. With an empty thru list the
  // extraction job returns false and sends nothing, so the fixture list stays empty and Next stays
  // disabled until a fixture is added.
  job_serializer_->funcs.append([this] { return startFixtureExtraction(); });
  job_serializer_->index = -1;
  job_serializer_->executeNextFunc(0, true);
}

void SmartFixtureDeembeddingTool::arriveAtDefineDeembedding() {
  prepareStructureTab();
  resetComponentSelection(fixture_quality_component_checkboxes_);
  showFixtureQualityPortRows();
  // An empty set hides all four fixture groups and discards sensitivity values left from an
  // earlier pass.
  prepareSensitivityFixtureGroups(QSet<int>());
  // QTabWidget signals a change only when the index differs. Going to 1 and back to 0 makes sure
  // the change to the first tab is signalled even if it was already showing.
  ui_->sensitivity_tabwidget->setCurrentIndex(1);
  ui_->sensitivity_tabwidget->setCurrentIndex(0);
}

void SmartFixtureDeembeddingTool::arriveAtResults() {
  ui_->results_stackedwidget->setCurrentWidget(ui_->results_page_sfd);
  arrangeComponentGrid(dut_port_count_, result_component_row_labels_,
                       result_component_column_labels_, result_component_checkboxes_,
                       ui_->single_ended_result_radiobutton->isChecked());
  resetComponentSelection(result_component_checkboxes_);
  if (ui_->differential_2x_radiobutton->isChecked())
    ui_->differential_result_radiobutton->setChecked(true);
  else if (dut_port_count_ < 4)
    ui_->single_ended_result_radiobutton->setChecked(true);
  // Comes last, when the component grid and the display mode for the result are already set.
  calculateSfdResult();
}

// Leaves exactly the box in the first row and second column checked and clears the others. A grid
// whose first row has fewer than two boxes ends up with none checked.
void SmartFixtureDeembeddingTool::resetComponentSelection(const CheckBoxGrid& grid) {
  for (int i = 0; i < grid.size(); ++i)
    for (int j = 0; j < grid[i].size(); ++j) grid[i][j]->setChecked(i == 0 && j == 1);
}

// ---- The test behind Next ----------------------------------------------------------------

bool SmartFixtureDeembeddingTool::isPageComplete(const QWidget* page) const {
  // These two pages ask for no input that could be missing. The results page matches none of the
  // tests and falls through to false, as there is nothing after it.
  if (page == ui_->info_page || page == ui_->create_structure_page)
    return true;
  if (page == ui_->load_total_matrix_page)
    return total_block_info_.hasBlock();
  if (page == ui_->define_1x_fixture_page)
    return !fixtures_1x_.isEmpty();
  if (page != ui_->load_thru_page)
    return false;
  // A short-open merged from a paired short and open stands for both: at most one such
  // entry, and paired entries only as one matching pair with no short-open beside them.
  int paired = 0;
  // An empty thru list passes, since both counts stay 0. One short-open entry passes and two do
  // not; a paired open on its own is refused unless hasMatchingPairedFixtures finds its partner,
  // and a pair next to a short-open is refused as well.
  int short_open = 0;
  for (const Core::SmartFixture& fixture : fixtures_2x_) {
    if (fixture.fixture_type_ == Core::SmartFixturePaired1xOpen ||
        fixture.fixture_type_ == Core::SmartFixturePaired1xShort)
      ++paired;
    else if (fixture.fixture_type_ == Core::SmartFixture1xShortOpen)
      ++short_open;
  }
  if (paired > 0)
    return short_open == 0 && hasMatchingPairedFixtures();
  return short_open <= 1;
}

// ---- State update ------------------------------------------------------------------------

void SmartFixtureDeembeddingTool::updateWidgetStates() {
  // Returns before the widget exists; everything below reads or changes its controls.
  if (!ui_)
    return;
  Ui_SmartFixtureDeembeddingWidget& ui = *ui_;
  // The port counts are not stored when a structure type is picked but derived here from the radio
  // buttons. Code that lays out grids or tests port counts therefore depends on this having run
  // since the last change. For example, dut_8_fixture_4 gives 8 DUT ports and 4 fixture ports.
  if (ui.dut_2_fixture_2_radiobutton->isChecked())
    dut_port_count_ = 2;
  else if (ui.dut_4_fixture_2_radiobutton->isChecked() ||
           ui.dut_4_fixture_4_radiobutton->isChecked())
    dut_port_count_ = 4;
  else if (ui.dut_8_fixture_2_radiobutton->isChecked() ||
           ui.dut_8_fixture_4_radiobutton->isChecked() ||
           ui.dut_8_fixture_8_radiobutton->isChecked())
    dut_port_count_ = 8;
  else
    dut_port_count_ = 12;
  // Unlike the DUT count, which falls back to 12, this chain has no final else: with no button
  // checked the fixture count keeps its former value.
  if (ui.dut_2_fixture_2_radiobutton->isChecked() || ui.dut_4_fixture_2_radiobutton->isChecked() ||
      ui.dut_8_fixture_2_radiobutton->isChecked() || ui.dut_12_fixture_2_radiobutton->isChecked())
    fixture_port_count_ = 2;
  else if (ui.dut_4_fixture_4_radiobutton->isChecked() ||
           ui.dut_8_fixture_4_radiobutton->isChecked() ||
           ui.dut_12_fixture_4_radiobutton->isChecked())
    fixture_port_count_ = 4;
  else if (ui.dut_8_fixture_8_radiobutton->isChecked())
    fixture_port_count_ = 8;

  // A checked box that is disabled counts as off, so the container does not stay open for an
  // option that cannot be used.
  ui.plot_error_bound_container->setVisible(ui.plot_error_bound_checkbox->isEnabled() &&
                                            ui.plot_error_bound_checkbox->isChecked());
  // Both stacks share one page order: 2 ports show page 1, 4 ports page 2 and any other count,
  // such as 8, page 0.
  const int error_page = fixture_port_count_ == 2 ? 1 : fixture_port_count_ == 4 ? 2 : 0;
  ui.error_component_stackedwidget->setCurrentIndex(error_page);
  ui.tier2_user_specified_error_stackedwidget->setCurrentIndex(error_page);
  const bool tier1 = ui.tier1_error_checkbox->isChecked();
  for (QWidget* widget :
       Widgets{ui.tier1_constant_error_label, ui.tier1_constant_error_lineedit,
               ui.tier1_freq_dependent_error_label, ui.tier1_freq_dependent_error_lineedit})
    widget->setEnabled(tier1);
  const bool tier2 = ui.tier2_error_checkbox->isChecked();
  for (QWidget* widget : Widgets{ui.tier2_default_radio, ui.tier2_user_specified_radio,
                                 ui.tier2_user_specified_error_stackedwidget})
    widget->setEnabled(tier2);
  ui.modal_deembedding_checkbox->setEnabled(dut_port_count_ >= 4);

  QTabWidget* tabs = ui.tabWidget;
  // A stack is normally as large as its largest page. Ignoring the size of the pages not shown
  // lets the tab widget follow the current one.
  for (int i = 0; i < tabs->count(); ++i)
    tabs->widget(i)->setSizePolicy(
        i == tabs->currentIndex() ? QSizePolicy::Expanding : QSizePolicy::Ignored,
        i == tabs->currentIndex() ? QSizePolicy::Expanding : QSizePolicy::Ignored);
  const QWidget* page = tabs->currentWidget();
  const bool last = tabs->currentIndex() == tabs->count() - 1;
  // Next needs a complete page and, past the start page, a page that is not the last.
  ui.next_page_button->setEnabled(page == ui.info_page ? isPageComplete(page)
                                                       : !last && isPageComplete(page));
  ui.previous_page_button->setEnabled(page != ui.info_page);
  ui.first_page_button->setEnabled(page != ui.info_page);
  ui.fixture_2x_remove_button->setEnabled(!fixtures_2x_.isEmpty());
  ui.fixture_2x_remove_all_button->setEnabled(!fixtures_2x_.isEmpty());
  ui.fixture_remove_button->setEnabled(!fixtures_1x_.isEmpty());
  ui.save_1x_block_button->setEnabled(!fixtures_1x_.isEmpty());
  ui.fixture_remove_all_button->setEnabled(!fixtures_1x_.isEmpty());
  // Differential display needs at least four ports. The controls in this list follow the fixture's
  // port count and those in the next list the DUT's, so with dut_8_fixture_2 the first are
  // disabled and the second enabled.
  for (QWidget* widget :
       {ui.differential_2x_radiobutton, ui.differential_1x_radiobutton,
        ui.fixture1_differential_radiobutton, ui.fixture2_differential_radiobutton,
        ui.fixture3_differential_radiobutton, ui.fixture4_differential_radiobutton,
        ui.differential_fixture_quality_radiobutton})
    widget->setEnabled(fixture_port_count_ >= 4);
  for (QWidget* widget :
       Widgets{ui.dut_differential_radiobutton, ui.differential_result_radiobutton,
               ui.total_block_port_definition_combo, ui.differential_total_radiobutton})
    widget->setEnabled(dut_port_count_ >= 4);
  ui.total_block_port_order_stacked->setVisible(dut_port_count_ >= 4);

  // Only the chosen picture takes room, so the Start page is as tall as that picture.
  const QRadioButton* types[] = {ui.dut_2_fixture_2_radiobutton,  ui.dut_4_fixture_2_radiobutton,
                                 ui.dut_4_fixture_4_radiobutton,  ui.dut_8_fixture_2_radiobutton,
                                 ui.dut_8_fixture_4_radiobutton,  ui.dut_8_fixture_8_radiobutton,
                                 ui.dut_12_fixture_2_radiobutton, ui.dut_12_fixture_4_radiobutton};
  // Repainting is held back while the size policies change, so the intermediate layouts do not
  // flicker.
  ui.info_page->setUpdatesEnabled(false);
  QStackedWidget* pictures = ui.structure_type_image_stacked;
  // All pictures are set to Ignored first, which also resets the one chosen before; the loop below
  // then gives the room to the checked one.
  for (int i = 0; i < pictures->count(); ++i)
    pictures->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  for (int i = 0; i < 8; ++i)
    if (types[i]->isChecked()) {
      pictures->setCurrentIndex(i);
      pictures->widget(i)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
  pictures->adjustSize();
  ui.info_page->setUpdatesEnabled(true);

  ui.advanced_parameters_tdr_total_widget->setVisible(
      ui.advance_settings_total_checkbox->isChecked());
  ui.total_block_plot_button->setEnabled(total_block_info_.hasBlock());
  ui.advanced_parameters_tdr_2x_widget->setVisible(ui.advance_settings_2x_checkbox->isChecked());
  ui.advanced_parameters_tdr_1x_widget->setVisible(ui.advance_settings_1x_checkbox->isChecked());
  ui.advanced_parameters_tdr_result_widget->setVisible(
      ui.advance_settings_result_checkbox->isChecked());
  // Both buttons depend on a result being present, so they go off again once First or Previous has
  // dropped it.
  ui.export_result_pn_button->setEnabled(result_pn_info_.hasBlock());
  ui.plot_result_pn_button->setEnabled(result_pn_info_.hasBlock());
  ui.result_pn_label->setText(tr("*DUT Matrix"));
  setToolTipText(total_block_info_.hasBlock() ? tr("Matrix: ") + total_block_info_.block->getName()
                                              : tr("Matrix: none"));
}

// ---- Grids that depend on the structure --------------------------------------------------

void SmartFixtureDeembeddingTool::showFixtureQualityPortRows() {
  // With a 4-port DUT rows 0 to 3 stay visible. Only the visibility changes: a hidden box keeps
  // its check state, which is why the arrival resets the selection first.
  for (int row = 0; row < fixture_quality_component_checkboxes_.size(); ++row)
    for (QCheckBox* box : fixture_quality_component_checkboxes_[row])
      box->setVisible(row < dut_port_count_);
}

// Assigns up to four used fixtures to the four group boxes and rebuilds the lists that describe
// them. Group k, sensitivity_group_fixtures_[k], sensitivity_fixture_checkboxes_[k] and
// sensitivity_values_[k] all belong to the same fixture, so they have to be rebuilt together. With
// six fixtures and the set {5, 9, 2}, index 9 is dropped, the first two groups show fixtures 2 and
// 5, and the other two are hidden.
void SmartFixtureDeembeddingTool::prepareSensitivityFixtureGroups(const QSet<int>& used_fixtures) {
  QGroupBox* groups[] = {ui_->fixture1_groupbox, ui_->fixture2_groupbox, ui_->fixture3_groupbox,
                         ui_->fixture4_groupbox};
  const CheckBoxGrid* grids[] = {
      &fixture1_sensitivity_component_checkboxes_, &fixture2_sensitivity_component_checkboxes_,
      &fixture3_sensitivity_component_checkboxes_, &fixture4_sensitivity_component_checkboxes_};
  // The groups take the used fixtures in ascending index, so that group k always names the
  // fixture whose sweeps it shows; the hash order of the set would not.
  QVector<int> fixtures;
  for (int fixture : used_fixtures)
    if (fixture >= 0 && fixture < fixtures_1x_.size())
      fixtures.append(fixture);
  std::sort(fixtures.begin(), fixtures.end());
  // Cutting after the sort keeps the four lowest indices.
  if (fixtures.size() > 4)
    fixtures.resize(4);
  sensitivity_fixture_checkboxes_.clear();
  // These are positions in fixtures_1x_, so they go stale when entries of that list are removed or
  // moved.
  sensitivity_group_fixtures_ = fixtures;
  for (int position = 0; position < 4; ++position) {
    if (position < fixtures.size()) {
      groups[position]->setTitle(fixtures_1x_[fixtures[position]].name_);
      groups[position]->show();
      // The grid holds pointers, so this copy refers to the same check boxes as the group on the
      // page.
      sensitivity_fixture_checkboxes_.append(*grids[position]);
    } else {
      groups[position]->hide();
    }
  }
  // One empty list of values is made for every check box, in the same shape as its grid, so the
  // indices of a box also find its values. Earlier values are lost.
  sensitivity_values_.clear();
  for (const CheckBoxGrid& grid : sensitivity_fixture_checkboxes_) {
    QVector<QVector<QVector<double>>> columns(grid.size());
    for (int c = 0; c < grid.size(); ++c) columns[c].resize(grid[c].size());
    sensitivity_values_.append(columns);
  }
}

PortNetworkChecker SmartFixtureDeembeddingTool::makeTotalBlockChecker() const {
  const Ui_SmartFixtureDeembeddingWidget& ui = *ui_;
  // Reads the buttons itself instead of using dut_port_count_, because that falls back to 12 when
  // none is checked. Here such a state leaves 0 and gives a default checker without a port count.
  int ports = 0;
  if (ui.dut_2_fixture_2_radiobutton->isChecked())
    ports = 2;
  else if (ui.dut_4_fixture_2_radiobutton->isChecked() ||
           ui.dut_4_fixture_4_radiobutton->isChecked())
    ports = 4;
  else if (ui.dut_8_fixture_2_radiobutton->isChecked() ||
           ui.dut_8_fixture_4_radiobutton->isChecked() ||
           ui.dut_8_fixture_8_radiobutton->isChecked())
    ports = 8;
  else if (ui.dut_12_fixture_2_radiobutton->isChecked() ||
           ui.dut_12_fixture_4_radiobutton->isChecked())
    ports = 12;
  if (ports == 0)
    return PortNetworkChecker();
  return PortNetworkChecker({}, {}, {ports}, 0);
}

PortNetworkChecker SmartFixtureDeembeddingTool::makeFixtureChecker() const {
  // Uses the stored count, so the checker reflects the structure type as of the last
  // updateWidgetStates.
  return PortNetworkChecker({}, {}, {fixture_port_count_}, 0);
}

// ---- The result drag ---------------------------------------------------------------------

bool SmartFixtureDeembeddingTool::eventFilter(QObject* watched, QEvent* event) {
  // Without a result the press is not taken and goes on to the label as usual.
  if (ui_ && watched == ui_->result_pn_label && event->type() == QEvent::MouseButtonPress &&
      result_pn_info_.hasBlock()) {
    QLabel* label = ui_->result_pn_label;
    auto* drag = new QDrag(label);
    drag->setMimeData(encodePortNetworkBlocksMimeData({result_pn_info_.block}));
    drag->setPixmap(label->grab());
    drag->setHotSpot(static_cast<QMouseEvent*>(event)->pos() - label->pos());
    drag_ = drag;
    // exec returns only when the drag has ended. It offers copying alone, so a drop target cannot
    // ask for the result to be moved out of the wizard.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return true;
  }
  return QObject::eventFilter(watched, event);
}
