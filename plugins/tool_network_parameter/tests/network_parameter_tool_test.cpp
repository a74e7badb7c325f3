// The Network Parameters tool page through the registry, offscreen: identity,
// the grids of the hybrid-mode conversion and the reordering, the input
// checks, the buttons, drops and the naming of the results of a finished job.
#include "plugins/tool_network_parameter/network_parameter_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_network_parameter/network_parameter_jobs.h"
#include "plugins/tool_network_parameter/network_parameter_operations.h"
#include "plugins/tool_network_parameter/tests/network_parameter_test_page.h"
#include "ui_network_parameter_tool.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

// The workbench's icon theme, which the status icons of the results come from.
void initIdeIcons() {
  // The macro declares a function with external linkage at the scope it is used in, so this helper
  // has to stay outside the anonymous namespace that follows.
  Q_INIT_RESOURCE(ide_icons);
  QDir::addSearchPath(QStringLiteral("ide_icons"), QStringLiteral(":/ide_icons"));
}

namespace {

using Core::PortNetwork;
using Input = NetworkParameterInputPnModel;
using Result = NetworkParameterResultPnModel;

// Each call builds a separate object, so two networks made with the same name are alike only in
// that name, which is what the duplicate check goes by. Touchstone-like names such as "line.s4p"
// are plain text here; no file is read.
PortNetworkPtr network(int ports, const QString& name, int points = 3) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, points), true);
  pn->setName(name);
  return pn;
}

// GoogleTest builds a new fixture for each test, so the tool, page and collected messages start
// fresh. Only the stored settings outlive a test, which is why they are cleared on both sides of
// it.
class NetworkParameterToolTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    initIdeIcons();
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    // Must come before the page is opened: a choice left in the settings would otherwise be able
    // to replace the first operation that the tests take as the starting state.
    AppSettings::remove("network_parameter");
    network_parameter_test::openPage(tool_, page_);
    // The lambda captures this and the connection has no context object, so Qt will not end it
    // when the fixture dies. The handle is kept for TearDown; without that disconnect, a later
    // message would call into a destroyed fixture.
    connection_ = QObject::connect(&MessageOutputRegisterer::instance(),
                                   &MessageOutputRegisterer::messageReceived,
                                   [this](MessageLevel::Type, QString text) { messages_ << text; });
  }
  void TearDown() override {
    QObject::disconnect(connection_);
    AppSettings::remove("network_parameter");
  }

  Ui::NetworkParameterWidget* ui() const { return tool_->ui(); }
  Input* inputs() const { return tool_->inputModel(); }
  Result* results() const { return tool_->resultModel(); }
  // The operation number is used directly as the combo index, so the order of the combo entries
  // has to match the operation constants.
  void choose(int operation) { ui()->param_conversion_mode_combo->setCurrentIndex(operation); }
  // An ASSERT in a helper returns only from the helper. After a failed add the test body carries
  // on, so later failures in the same test may just follow from this one.
  void add(const PortNetworkPtr& pn) { ASSERT_EQ(tool_->addToInputPnList(pn, false), ""); }
  // Names are read from the networks themselves, in row order, so the result also shows the order
  // that the move and remove buttons leave behind.
  QStringList inputNames() const {
    QStringList names;
    for (int row = 0; row < inputs()->rowCount(); ++row)
      names << inputs()->networkAt(row)->getName();
    return names;
  }
  // Reads the text of column 1 as the table shows it, so failed rows are covered as well.
  QStringList resultNames() const {
    QStringList names;
    for (int row = 0; row < results()->rowCount(); ++row)
      names << results()->index(row, 1).data().toString();
    return names;
  }
  // Selects whole input rows in the order given, as Ctrl-clicks do.
  void selectInputs(const QList<int>& rows) {
    // The rows are added one at a time and not sorted, so that handlers meet a selection built in
    // an arbitrary order. Only the selection changes here; the current index stays where it was.
    QItemSelectionModel* selection = ui()->input_pns_tableview->selectionModel();
    selection->clearSelection();
    for (int row : rows)
      selection->select(inputs()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Ends a job that never reached a solver with the given results, as its
  // end would.
  void finishWith(const QVector<PortNetworkPtr>& result_slots) {
    // Convert is clicked first because it creates the job object. The slots are then replaced and
    // the end handler is called directly, so no solver is waited for. A null pointer in a slot
    // stands for a conversion that gave no result.
    tool_->onConvertAllClicked();
    ASSERT_TRUE(tool_->job());
    tool_->job()->result_pns = result_slots;
    tool_->onConvertJobFinished(true);
  }
  // A drag-enter and a drop of the data on the page; whether each was taken.
  std::pair<bool, bool> dragAndDrop(QMimeData* data) {
    // The row count is taken before the drag-enter so that adding too early is told apart from
    // adding at the drop.
    const int rows = inputs()->rowCount();
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers synchronously and the events do not take over the mime data. The caller
    // keeps ownership and may pass an object on its stack.
    QCoreApplication::sendEvent(page_, &enter);
    EXPECT_EQ(inputs()->rowCount(), rows) << "a drag-enter must not add";
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page_, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }

  QSharedPointer<NetworkParameterTool> tool_;
  // A QPointer turns null if the page is destroyed, so it never dangles, but it does not keep the
  // page alive.
  QPointer<QWidget> page_;
  // Holds the texts of all messages since SetUp, without their level. Tests search it for one line
  // and don't compare it as a whole.
  QStringList messages_;
  QMetaObject::Connection connection_;
};

TEST_F(NetworkParameterToolTest, IdentityStateAndToolTip) {
  EXPECT_EQ(tool_->getId(), "network_parameter");
  EXPECT_EQ(tool_->getTitle(true, false), "Network Parameters");
  EXPECT_EQ(tool_->getTitle(false, true), "Network Parameters");
  ASSERT_EQ(tool_->getPublicMenuActions().size(), 1);
  EXPECT_EQ(tool_->getPublicMenuActions()[0].text, "Open in Network Parameters Tool");
  EXPECT_TRUE(tool_->ownsWidget(page_));
  // Nothing stored: the first operation and its page.
  EXPECT_EQ(ui()->param_conversion_mode_combo->count(), 12);
  EXPECT_EQ(ui()->param_conversion_mode_combo->currentText(), "Convert to hybrid-mode");
  EXPECT_EQ(ui()->param_per_type_stacked_widget->currentWidget(), ui()->portdef_conv_page);
  EXPECT_FALSE(ui()->convert_all_button->isEnabled());
  EXPECT_EQ(ui()->convert_all_button->toolTip(), "Add a matrix to the input list first.");
  EXPECT_EQ(tool_->getToolTipText(), "Matrices: none");
  add(network(4, "line.s4p"));
  EXPECT_EQ(tool_->getToolTipText(), "Matrices:\nline.s4p");

  choose(NetworkParameterToZ);
  tool_->saveUiState("");
  EXPECT_EQ(AppSettings::getValue("network_parameter/param_conversion_mode_combo").toInt(), 8);
  // Moves the combo away from the saved value, so that the 8 seen after restoring can only have
  // come from the settings.
  choose(0);
  tool_->restoreUiState("");
  EXPECT_EQ(ui()->param_conversion_mode_combo->currentIndex(), 8);
  // The combo stands at 8 at this point, so ending at 0 shows that an unreadable value falls back
  // to the first operation and does not just leave the current one in place.
  AppSettings::setValue("network_parameter/param_conversion_mode_combo", "not a number");
  tool_->restoreUiState("");
  EXPECT_EQ(ui()->param_conversion_mode_combo->currentIndex(), 0);

  // The page of each operation, and the port-order column only for Cascade.
  const QWidget* pages[] = {ui()->portdef_conv_page,  ui()->empty_conv_page,
                            ui()->reorder_ports_page, ui()->interpolate_page,
                            ui()->empty_conv_page,    ui()->port_order_page,
                            ui()->combine_page,       ui()->empty_conv_page};
  // The array is indexed by operation number, and only the first eight of the twelve entries are
  // checked. Several operations share the empty page, as they have no options of their own.
  for (int operation = 0; operation < 8; ++operation) {
    choose(operation);
    EXPECT_EQ(ui()->param_per_type_stacked_widget->currentWidget(), pages[operation]) << operation;
    EXPECT_EQ(ui()->input_pns_tableview->isColumnHidden(Input::kPortOrderColumn),
              operation != NetworkParameterCascade)
        << operation;
  }
}

TEST_F(NetworkParameterToolTest, TheHybridGridStaysAPermutationOfPairs) {
  add(network(4, "line.s4p"));
  // As the open dialog does after adding.
  tool_->updatePortDefTable();
  // Two rows of the pair type use up all four ports. The maximum is still 4, the number of rows
  // needed if every port were single-ended.
  ui()->portdef_output_numports_spinbox->setValue(2);
  ASSERT_EQ(tool_->portDefRowCount(), 2);
  EXPECT_EQ(ui()->portdef_output_numports_spinbox->maximum(), 4);
  QVector<int> ports;
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  tool_->collectPortDefinitions(ports, mappings);
  // The list is flat: a pair adds its first and second port, row after row, so ports 1 and 2
  // belong to row 1 and ports 3 and 4 to row 2.
  EXPECT_EQ(ports, QVector<int>({1, 2, 3, 4}));
  EXPECT_EQ(mappings, orim_test::allPairsMixedModeMappings(4));  // (D,1) (D,2) (C,1) (C,2)

  // Row 1 takes hybrid number 2: row 2 takes the 1 it gave up.
  tool_->portDefCombo(1, NetworkParameterTool::kHybridPortColumn)->setCurrentIndex(1);
  // The hybrid numbers are swapped, not just checked: index 1 is the text "2", so row 1 goes from
  // 1 to 2 and row 2 from 2 to 1. This keeps each number in use exactly once after any single
  // change.
  EXPECT_EQ(tool_->portDefCombo(2, NetworkParameterTool::kHybridPortColumn)->currentText(), "1");
  tool_->portDefCombo(1, NetworkParameterTool::kHybridPortColumn)->setCurrentIndex(0);
  EXPECT_EQ(tool_->portDefCombo(2, NetworkParameterTool::kHybridPortColumn)->currentText(), "2");

  // Row 2 single-ended: its second port goes, and so does its common mode.
  QComboBox* type = tool_->portDefCombo(2, NetworkParameterTool::kPortTypeColumn);
  type->setCurrentIndex(type->findText("Single-ended"));
  EXPECT_TRUE(tool_->portDefCombo(2, NetworkParameterTool::kSecondPortColumn)->isHidden());
  EXPECT_FALSE(tool_->portDefCombo(1, NetworkParameterTool::kSecondPortColumn)->isHidden());
  tool_->collectPortDefinitions(ports, mappings);
  // Port 4 was the second port of row 2 and is left out once that row is single-ended, although
  // its combo still exists and is merely hidden.
  EXPECT_EQ(ports, QVector<int>({1, 2, 3}));
  // Three modes remain, D1 and C1 from the pair and S2 from the single-ended row, and each
  // combination of a row mode and a column mode gets one entry: 3 x 3 = 9.
  ASSERT_EQ(mappings.size(), 9u);
  const CdsType modes[] = {CdsDifferential, CdsCommon, CdsSingle};
  // mode_row counts from 0 while the grid shows numbers from 1, so the single-ended row with
  // hybrid number 2 appears as 1.
  const pelzo_uint64 numbers[] = {0, 0, 1};
  // The entries run row by row, three columns each, so indices 0, 3 and 6 are the first entry of
  // each matrix row.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mappings[i * 3].row_type, modes[i]) << i;
    EXPECT_EQ(mappings[i * 3].mode_row, numbers[i]) << i;
  }
  // Back to a pair, so that the duplicate tested next comes from the new third row alone.
  type->setCurrentIndex(type->findText("Pair"));

  // A third row starts as ports 4 and 4: Convert refuses the duplicate.
  ui()->portdef_output_numports_spinbox->setValue(3);
  ASSERT_EQ(tool_->portDefRowCount(), 3);
  EXPECT_EQ(tool_->portDefCombo(3, NetworkParameterTool::kFirstPortColumn)->currentText(), "4");
  EXPECT_EQ(tool_->portDefCombo(3, NetworkParameterTool::kSecondPortColumn)->currentText(), "4");
  EXPECT_EQ(tool_->portDefCombo(1, NetworkParameterTool::kHybridPortColumn)->count(), 3);
  // A leftover result is planted to show that Convert clears the previous results even when it
  // then refuses the input.
  results()->appendRow(Result::createRow(network(2, "old"), "old"));
  tool_->onConvertAllClicked();
  EXPECT_EQ(results()->rowCount(), 0);
  EXPECT_TRUE(messages_.contains(
      "Error converting to hybrid-mode: There are duplicates in the source port list."))
      << messages_.join('|').toStdString();
  // The refusal still leaves a job object behind. It is the empty result list, not a missing job,
  // that tells a refused conversion apart.
  ASSERT_TRUE(tool_->job());
  EXPECT_TRUE(tool_->job()->result_pns.isEmpty());

  // Lowering the count drops the row; clearing the inputs empties the grid.
  ui()->portdef_output_numports_spinbox->setValue(2);
  // Rows count from 1 in this lookup, and a row that is no longer in the grid gives a null
  // pointer, so callers must check it after the row count has changed.
  EXPECT_EQ(tool_->portDefCombo(3, NetworkParameterTool::kFirstPortColumn), nullptr);
  tool_->onClearInputPnListClicked();
  EXPECT_EQ(tool_->portDefRowCount(), 0);
  EXPECT_FALSE(ui()->portdef_conv_page->isEnabled());
  EXPECT_EQ(ui()->portdef_table_container_layout->count(), 0);
}

TEST_F(NetworkParameterToolTest, TheReorderGridAndItsPortCount) {
  add(network(3, "three"));
  choose(NetworkParameterReorderPorts);
  // The list holds pointers to the live combos. They stay usable through the swap that follows
  // because it changes selections and does not rebuild the grid.
  const QList<QComboBox*> combos = tool_->reorderPortCombos();
  ASSERT_EQ(combos.size(), 3);
  QGridLayout* grid = ui()->reorder_port_list_container_layout;
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->text(),
              QString("Port %1").arg(row + 1));
    EXPECT_EQ(combos[row]->currentData().toInt(), row + 1);
  }
  // The order 1, 2, 3 becomes 3, 2, 1: port 1 takes the 3, the row that held 3 gets the 1 given
  // up, and the middle row is untouched.
  combos[0]->setCurrentIndex(combos[0]->findData(3));
  EXPECT_EQ(combos[1]->currentData().toInt(), 2);
  EXPECT_EQ(combos[2]->currentData().toInt(), 1);

  // With a 3-port listed, a 4-port is refused.
  EXPECT_EQ(tool_->addPnsToInputPnList({network(3, "three b"), network(4, "four")}, true),
            "four: Invalid number of ports.");
  EXPECT_EQ(inputs()->rowCount(), 1);

  // Inputs of different port counts: switching to reordering clears them.
  choose(NetworkParameterToZ);
  // Z conversion accepts mixed port counts, so the list now holds a 3-port, a 2-port and a 4-port.
  // Reordering needs one common count to build its grid.
  add(network(2, "two"));
  add(network(4, "four"));
  choose(NetworkParameterReorderPorts);
  EXPECT_EQ(inputs()->rowCount(), 0);
  EXPECT_TRUE(tool_->reorderPortCombos().isEmpty());
}

TEST_F(NetworkParameterToolTest, InputChecksOfTheOperation) {
  choose(NetworkParameterExtract);
  EXPECT_EQ(tool_->addToInputPnList(network(2, "two"), true), "Invalid number of ports.");
  EXPECT_EQ(tool_->addToInputPnList(network(4, "four"), true), "");

  choose(NetworkParameterCascade);
  // The two 2-ports would pass, as the next call shows, but the 3-port makes the whole batch fail,
  // so the list still holds only the 4-port from before.
  EXPECT_EQ(tool_->addPnsToInputPnList({network(2, "a"), network(2, "b"), network(3, "c")}, true),
            "c: Invalid number of ports.");
  EXPECT_EQ(inputNames(), QStringList({"four"}));
  EXPECT_EQ(tool_->addPnsToInputPnList({network(2, "a"), network(2, "b")}, true), "");
  EXPECT_EQ(inputNames(), QStringList({"four", "a", "b"}));
  // The current row is the first of the newly added ones, "a" at row 1, and not the last.
  EXPECT_EQ(ui()->input_pns_tableview->currentIndex().row(), 1);

  // A network without a name is listed under its file's name.
  PortNetworkPtr unnamed = network(2, "");
  // Only the last part of the path is used for the list, extension included and folder left out.
  unnamed->setMatrixFile("/data/unnamed.s2p");
  add(unnamed);
  EXPECT_EQ(inputNames().last(), "unnamed.s2p");

  orim_test::AnsweredQuestions answers;
  // The answer has to be queued before the action, since the message box opens and closes inside
  // the call.
  answers.answer(orim_test::Answer::press(QMessageBox::Close));
  // The menu action reports a refusal in a message box, whereas the add methods used above return
  // the text to their caller.
  tool_->handlePublicAction(0, network(2, "a"));
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Error Adding Matrix");
  EXPECT_EQ(answers.asked()[0].text, "Data with the same name is already loaded.");
  EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Critical);
  tool_->handlePublicAction(0, network(2, "new"));
  EXPECT_EQ(inputNames().last(), "new");
  orim_test::LogCapture log;
  // Only action 0 exists, so index 1 hits one assertion and the null block in the next call hits
  // the other. Both are logged and the call returns without adding anything.
  tool_->handlePublicAction(1, network(2, "other"));
  tool_->handlePublicAction(0, PortNetworkPtr());
  // The log text contains the asserted source expression, here "0" and "block", so renaming that
  // variable in the tool changes what this check has to look for.
  EXPECT_TRUE(log.contains("ASSERTION FAILED: 0 at")) << log.text();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: block at")) << log.text();
  EXPECT_EQ(inputNames().last(), "new");
}

TEST_F(NetworkParameterToolTest, InterpolationFieldsGateConvert) {
  add(network(2, "a"));
  choose(NetworkParameterInterpolate);
  EXPECT_TRUE(ui()->convert_all_button->isEnabled());
  // A grey Convert says why in its tool tip.
  struct Case {
    const char* start;
    const char* stop;
    const char* why;
  };
  const char* kOrder = "The start frequency must be below the stop frequency.";
  // The range is strict: a start of 0 is invalid by itself, and 100 to 100 is refused like 200 to
  // 100. Exponents are understood, so 1e2 to 1e4 passes as 100 below 10000. An empty reason means
  // that Convert is enabled.
  const Case cases[] = {{"0", "10000", "Enter valid frequencies."},
                        {"100", "100", kOrder},
                        {"200", "100", kOrder},
                        {"1e2", "1e4", ""},
                        {"100", "", "Enter valid frequencies."}};
  for (const Case& c : cases) {
    ui()->interpolate_start_freq_lineedit->setText(c.start);
    ui()->interpolate_stop_freq_lineedit->setText(c.stop);
    // The state is read only after both fields are set, because the pair in between, new start
    // with old stop, may be invalid for a moment.
    EXPECT_EQ(ui()->convert_all_button->isEnabled(), *c.why == 0) << c.start << " " << c.stop;
    EXPECT_EQ(ui()->convert_all_button->toolTip(), c.why) << c.start << " " << c.stop;
  }
  ui()->interpolate_start_freq_lineedit->setText("0");
  // The red style marks the field that is wrong by itself and has to go away again as soon as the
  // text is valid.
  EXPECT_TRUE(ui()->interpolate_start_freq_lineedit->styleSheet().contains("color: red;"));
  ui()->interpolate_start_freq_lineedit->setText("100");
  EXPECT_FALSE(ui()->interpolate_start_freq_lineedit->styleSheet().contains("red"));

  // Combination: the start is compared with the stop even without custom points.
  choose(NetworkParameterCombine);
  EXPECT_FALSE(ui()->combine_freq_step_lineedit->isEnabled());
  EXPECT_TRUE(ui()->convert_all_button->isEnabled());
  // This relies on the default stop frequency not being above 20000. Raising that default past it
  // would make the check fail.
  ui()->combine_freq_start_lineedit->setText("20000");
  EXPECT_FALSE(ui()->convert_all_button->isEnabled());
  ui()->combine_freq_start_lineedit->setText("100");
  ui()->combine_use_custom_groupbox->setChecked(true);
  EXPECT_TRUE(ui()->combine_freq_step_lineedit->isEnabled());
  EXPECT_FALSE(ui()->combine_freq_per_decade_spinbox->isEnabled());
  // The sweep type decides which of two fields counts: the step at first, the points per decade at
  // index 1. The other one is disabled.
  ui()->combine_freq_sweep_combo->setCurrentIndex(1);
  EXPECT_FALSE(ui()->combine_freq_step_lineedit->isEnabled());
  EXPECT_TRUE(ui()->combine_freq_per_decade_spinbox->isEnabled());
  EXPECT_EQ(ui()->combine_freq_stop_unit_label->text(),
            ui()->combine_freq_unit_combo->currentText());
}

TEST_F(NetworkParameterToolTest, MovingAndRemovingSelectedRows) {
  choose(NetworkParameterToZ);
  for (const char* name : {"a", "b", "c", "d", "e"}) add(network(2, name));
  selectInputs({0});
  EXPECT_FALSE(ui()->move_input_pns_up_button->isEnabled());
  EXPECT_TRUE(ui()->move_input_pns_down_button->isEnabled());
  selectInputs({4});
  EXPECT_TRUE(ui()->move_input_pns_up_button->isEnabled());
  EXPECT_FALSE(ui()->move_input_pns_down_button->isEnabled());

  // Ctrl-clicked bottom-up: rows 3 and 1 move, nothing else.
  selectInputs({3, 1});
  // Export handles a single network, so it is off while two rows are selected.
  EXPECT_FALSE(ui()->export_input_pn_button->isEnabled());
  ui()->move_input_pns_up_button->click();
  // From a, b, c, d, e, row 1 (b) trades places with a, and row 3 (d) with c. The selection has to
  // follow the moved rows to 0 and 2, otherwise the move down could not restore the old order.
  EXPECT_EQ(inputNames(), QStringList({"b", "a", "d", "c", "e"}));
  EXPECT_EQ(ui()->input_pns_tableview->selectionModel()->selectedRows().size(), 2);
  ui()->move_input_pns_down_button->click();
  EXPECT_EQ(inputNames(), QStringList({"a", "b", "c", "d", "e"}));
  // A block moves as one.
  selectInputs({2, 1});
  ui()->move_input_pns_down_button->click();
  // Rows 1 and 2 hold b and c. The d below them jumps above both, and b and c keep their order;
  // moving them one by one from the top would only swap them with each other.
  EXPECT_EQ(inputNames(), QStringList({"a", "d", "b", "c", "e"}));

  // Removing a selection made in any order.
  selectInputs({3, 0, 2});
  ui()->remove_input_pns_button->click();
  EXPECT_EQ(inputNames(), QStringList({"d", "e"}));
  EXPECT_EQ(ui()->input_pns_tableview->currentIndex().row(), 0);
  selectInputs({1});
  // The last row goes, so the current index has to move up to row 0 instead of pointing past the
  // end.
  ui()->remove_input_pns_button->click();
  EXPECT_EQ(inputNames(), QStringList({"d"}));
  EXPECT_EQ(ui()->input_pns_tableview->currentIndex().row(), 0);
}

TEST_F(NetworkParameterToolTest, AnExportedInputReadsBackEqual) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  add(network(2, "line.s2p", 5));
  selectInputs({0});
  ASSERT_TRUE(ui()->export_input_pn_button->isEnabled());
  orim_test::AnsweredQuestions answers;
  const QString path = folder.filePath("exported.s2p");
  answers.answer(orim_test::Answer::saveFile(path));
  ui()->export_input_pn_button->click();
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Export to File");
  PortNetwork back;
  // Loading returns an error text, and an empty one means success.
  ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
  const PelzoParameterMatrix& original = inputs()->networkAt(0)->getMatrix();
  ASSERT_EQ(back.getMatrix().getNumFreqs(), original.getNumFreqs());
  // Touchstone is a text format, so the numbers go through decimal digits and are compared with a
  // tolerance instead of exactly.
  for (size_t k = 0; k < original.getNumFreqs(); ++k)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        EXPECT_LT(std::abs(back.getMatrix().getComplex(r, c, k) - original.getComplex(r, c, k)),
                  1e-12);
}

// Runs many operations through one tool and compares the names given to the results. A suffix is
// put before the extension, and the extension follows the ports of the result: the reordered case
// has a 2-port input but a 3-port result, hence "r_reordered.s3p".
TEST_F(NetworkParameterToolTest, ResultNames) {
  struct Case {
    const char* name;
    int operation;
    QStringList inputs;       // names of the input rows
    QList<int> result_ports;  // per slot: ports of the result (0: no result)
    QStringList expected;
  };
  const Case cases[] = {
      {"to Z", NetworkParameterToZ, {"Line.S2P"}, {2}, {"Line_Z.s2p"}},
      {"to Z without extension", NetworkParameterToZ, {"cascaded"}, {2}, {"cascaded_Z.s2p"}},
      {"to ABCD", NetworkParameterToAbcd, {"x.s2p"}, {2}, {"x_ABCD.s2p"}},
      {"hybrid", NetworkParameterToHybrid, {"line.s4p"}, {4}, {"line_hybrid.s4p"}},
      {"single-ended", NetworkParameterToSingleEnded, {"m.s4p"}, {4}, {"m_se.s4p"}},
      {"reordered", NetworkParameterReorderPorts, {"r"}, {3}, {"r_reordered.s3p"}},
      {"interpolated", NetworkParameterInterpolate, {"i.s2p"}, {2}, {"i_interpolated.s2p"}},
      {"cascade", NetworkParameterCascade, {"a", "b", "c"}, {2}, {"cascaded"}},
      {"failed cascade", NetworkParameterCascade, {"a", "b", "c"}, {0}, {"cascaded"}},
      {"combine", NetworkParameterCombine, {"a", "b"}, {4}, {"combined"}},
      {"failed combine", NetworkParameterCombine, {"a", "b"}, {0}, {"combined"}},
      {"extract",
       NetworkParameterExtract,
       {"a", "b.s4p"},
       {2, 2, 2, 2},
       {"solver 0", "solver 1", "solver 2", "solver 3"}},
      {"failed extract",
       NetworkParameterExtract,
       {"a", "b.s4p"},
       {0, 0, 2, 2},
       {"a_1", "a_2", "solver 2", "solver 3"}},
      {"failed conversion", NetworkParameterToY, {"p.s2p", "q"}, {2, 0}, {"p_Y.s2p", "q"}},
  };
  // For extraction each input owns two slots, so slots 0 and 1 belong to "a" and 2 and 3 to
  // "b.s4p". Failed halves are named after the input, "a_1" and "a_2", while successful ones keep
  // the name they arrived with.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same tool serves all cases, and names such as "a" come back. Without clearing, the
    // inputs of an earlier case would still be listed and add to the results.
    tool_->onClearInputPnListClicked();
    choose(c.operation);
    for (const QString& name : c.inputs) add(network(c.operation == 5 ? 4 : 2, name));
    QVector<PortNetworkPtr> result_slots;
    for (int slot = 0; slot < c.result_ports.size(); ++slot) {
      if (c.result_ports[slot] == 0) {
        // The empty slot must be kept and not skipped, because the position in the list is what
        // ties a result to its input.
        result_slots.append(PortNetworkPtr());
        continue;
      }
      // The solver keeps the input's name; extraction names its halves.
      const QString name = c.operation == NetworkParameterExtract
                               ? QString("solver %1").arg(slot)
                               : c.inputs.value(c.operation == NetworkParameterCascade ||
                                                        c.operation == NetworkParameterCombine
                                                    ? 0
                                                    : slot);
      PortNetworkPtr result = network(c.result_ports[slot], name);
      const int type = networkParameterTargetType(c.operation);
      // Operations without a target parameter type give a negative number, and their matrix keeps
      // the type it has.
      if (type >= 0) {
        // This is a copy, so the changed type reaches the network only through setMatrix.
        PelzoParameterMatrix matrix = result->getMatrix();
        matrix.setParameterType(ParameterType(type));
        result->setMatrix(matrix, true);
      }
      // A file path is planted so that the check further down can show it being cleared: a
      // converted result must not look as if it had been loaded from that file.
      result->setMatrixFile("/data/from_solver.s2p");
      result_slots.append(result);
    }
    finishWith(result_slots);
    EXPECT_EQ(resultNames(), c.expected);
    for (int row = 0; row < results()->rowCount(); ++row) {
      const bool valid = c.result_ports[row] != 0;
      EXPECT_EQ(results()->isValidAt(row), valid);
      EXPECT_EQ(results()->index(row, 0).data(Qt::ToolTipRole).toString(),
                valid ? "Conversion succeeded" : "Conversion failed");
      EXPECT_FALSE(results()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
      // Failed rows are read here too, so a null slot must still end up as a row with a network
      // object behind it.
      EXPECT_EQ(results()->networkAt(row)->getMatrixFile(), "");
    }
  }
}

TEST_F(NetworkParameterToolTest, FailedResultsCannotBeExportedPlottedOrDragged) {
  choose(NetworkParameterToZ);
  add(network(2, "a"));
  add(network(2, "b"));
  finishWith({network(2, "a"), PortNetworkPtr()});
  ASSERT_EQ(results()->rowCount(), 2);
  EXPECT_TRUE(ui()->remove_all_result_pns_button->isEnabled());
  QItemSelectionModel* selection = ui()->result_pns_tableview->selectionModel();
  // Row 1 is the failed one. Selecting it has to leave export and plot disabled even though
  // exactly one row is selected.
  selection->select(results()->index(1, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_FALSE(ui()->export_result_pn_button->isEnabled());
  EXPECT_FALSE(ui()->plot_result_pn_button->isEnabled());
  EXPECT_FALSE(results()->flags(results()->index(1, 0)) & Qt::ItemIsDragEnabled);
  {
    orim_test::LogCapture log;
    // With a failed row selected the call logs an assertion but still returns an object, so a
    // caller cannot tell the failure from a null result. The buttons are what keep this from being
    // reached.
    EXPECT_FALSE(tool_->plotToolGetResultPnData() == nullptr);
    EXPECT_TRUE(
        log.contains("ASSERTION FAILED: result_model_.data(result_model_.index(row, 0), "
                     "NetworkParameterResultPnModel::model_status_role).toBool() at"))
        << log.text();
  }
  selection->select(results()->index(0, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_TRUE(ui()->export_result_pn_button->isEnabled());
  EXPECT_TRUE(ui()->plot_result_pn_button->isEnabled());
  const ComponentPlotDataPtr data = tool_->plotToolGetResultPnData();
  ASSERT_TRUE(data);
  ui()->remove_all_result_pns_button->click();
  EXPECT_EQ(results()->rowCount(), 0);
  EXPECT_FALSE(ui()->remove_all_result_pns_button->isEnabled());
}

TEST_F(NetworkParameterToolTest, DropsOfFilesAndBlocks) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString touchstone = folder.filePath("dropped.s2p");
  // Saving returns an error text as well, empty on success, so the drop below does not run against
  // a file that was never written.
  ASSERT_EQ(network(2, "dropped")->saveMatrixToTouchstone(touchstone, false, 0), "");
  QFile notes(folder.filePath("notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("text");
  notes.close();

  choose(NetworkParameterToZ);
  QMimeData text_only;
  text_only.setUrls({QUrl::fromLocalFile(notes.fileName())});
  // A drag with nothing loadable is turned down at the drag-enter already, and the drop is refused
  // too.
  EXPECT_EQ(dragAndDrop(&text_only), std::make_pair(false, false));
  QMimeData mixed;
  mixed.setUrls({QUrl::fromLocalFile(notes.fileName()), QUrl::fromLocalFile(touchstone)});
  // One loadable file is enough for the whole drag to be taken; the text file next to it is left
  // out of the list.
  EXPECT_EQ(dragAndDrop(&mixed), std::make_pair(true, true));
  EXPECT_EQ(inputNames(), QStringList({"dropped.s2p"}));

  // Blocks that all fail: nothing added, one line each.
  choose(NetworkParameterExtract);
  orim_test::AnsweredQuestions answers;
  answers.answer(orim_test::Answer::press(QMessageBox::Close));
  // The encoder hands over a raw pointer, and neither event takes it, so the test has to delete
  // it.
  std::unique_ptr<QMimeData> blocks(
      encodePortNetworkBlocksMimeData({network(2, "two"), network(3, "three")}));
  // Blocks are accepted by their kind of data, and port counts are checked only when they are
  // added. The drop therefore counts as taken although both networks are refused.
  EXPECT_EQ(dragAndDrop(blocks.get()), std::make_pair(true, true));
  EXPECT_EQ(inputNames(), QStringList({"dropped.s2p"}));
  // The failures are gathered into one message box, so a single queued answer is enough for the
  // two blocks.
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Couldn't Add Some Matrices");
  EXPECT_EQ(answers.asked()[0].text,
            "The following matrices could not be loaded:\ntwo: Invalid number of ports.\nthree: "
            "Invalid number of ports.");
}

}  // namespace
