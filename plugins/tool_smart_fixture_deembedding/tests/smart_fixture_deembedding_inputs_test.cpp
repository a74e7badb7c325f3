// The wizard's loading pages offscreen with real Touchstone files: port-order detection, the
// total structure, the thru list (names, removal, type and TDR edits, port swap, merge of a
// paired short and open), the fixture list export and the structure definition page.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_combo_box_delegates.h"
#include "plugins/tool_smart_fixture_deembedding/tests/sfd_page_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <complex>
#include <functional>

namespace {

using Tool = SmartFixtureDeembeddingTool;
using orim_test::Answer;

// Builds an in-memory network of `ports` ports over three frequency points. `value` gets
// zero-based row and column, and the frequency argument is dropped, so the matrix is the same at
// every point and a check at point 0 speaks for all three.
PortNetworkPtr network(int ports, const std::function<std::complex<double>(int, int)>& value) {
  auto pn = PortNetworkPtr::create();
  pn->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(1e9, 1e9, 3),
                                      [&](int row, int col, double) { return value(row, col); }),
                true);
  return pn;
}

// Element (row, col) holds 10 * (row + 1) + col + 1: every value tells where it came from.
std::complex<double> numbered(int row, int col) {
  // Row 1, column 2 gives 23 + 0.5j. The matrix is not symmetric (12 against 21), so a transposed
  // copy shows up. Values are unique only up to 10 ports: with 12, row 0 column 10 and row 1
  // column 0 both give 21, so don't trace elements by value there.
  return std::complex<double>(10 * (row + 1) + col + 1, 0.5);
}

// Drives the wizard through its real buttons and reads the outcome from the tool's lists and the
// widgets. The helpers build on each other: goToLoadThru() starts with leaveStart(), and
// addThrus() and setThruType() expect the thru page to be reached.
class SfdInputsTest : public sfd_test::PageTest {
 protected:
  // Leaves Start for Load DUT with Fixtures with the structure type given.
  void leaveStart(QRadioButton* type) {
    type->click();
    ui()->next_page_button->click();
  }
  // Works from the Start page only. The closing ASSERT ends this helper, not the calling test, so
  // a failed page change is reported here and the test still runs on.
  void goToLoadThru(QRadioButton* type) {
    leaveStart(type);
    // The port count is read after Start was left with the chosen type, and the block is set
    // directly instead of through the file dialog. The widget states must be refreshed before the
    // next click, because click() does nothing on a disabled button.
    tool_->totalBlockInfo().setBlock(network(tool_->dutPortCount(), numbered));
    tool_->updateWidgetStates();
    ui()->next_page_button->click();
    ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->load_thru_page);
  }
  void addThrus(const QStringList& paths) {
    // The answer has to be queued before the click, since the dialog opens and is answered while
    // click() is still running. One dialog returns all paths, and the same path may appear more
    // than once.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles(paths));
    ui()->fixture_2x_add_button->click();
  }
  QStringList thruNames() const {
    QStringList names;
    // The names come in list order, which is also the row order of the thru table, so tests can
    // compare positions as well as names.
    for (const Core::SmartFixture& fixture : tool_->fixtures2x()) names << fixture.name_;
    return names;
  }
  // Commits a fixture type through the model as the type editor would.
  void setThruType(int row, qint32 type) {
    QAbstractItemModel* model = ui()->thru_table->model();
    // The row is made current before the edit because the slot called at the end takes no row.
    // Column 0 holds the name and column 1 the type, whose number travels in Qt::UserRole.
    ui()->thru_table->setCurrentIndex(model->index(row, 0));
    model->setData(model->index(row, 1), type, Qt::UserRole);
    tool_->onFixtureThruFixtureTypeComboChanged();
  }
};

// Order 0 (odd/even) needs |S12| to be strictly larger than the other candidate; a tie gives 1
// (sequential). With 8 ports the other candidate is S(1,5), with 4 ports S(1,3).
TEST(SfdPortOrderDetection, ComparesTheThroughCandidatesAtTheFirstPoint) {
  struct Case {
    int ports;
    double s12, other;  // |S(1,2)| and |S(1, n/2 + 1)|
    int order;
  };
  const Case cases[] = {{4, 0.9, 0.1, 0}, {4, 0.1, 0.9, 1}, {4, 0.5, 0.5, 1},
                        {2, 0.9, 0.9, 1}, {8, 0.9, 0.1, 0}, {8, 0.1, 0.9, 1}};
  for (const Case& c : cases) {
    const PortNetworkPtr pn = network(c.ports, [&](int row, int col) {
      if (row == 0 && col == 1)
        return std::complex<double>(0, c.s12);  // magnitude, not the real part, counts
      // For 2 ports this is column 1 again, so the branch above has already answered and `other`
      // is never used. Both candidates are then the same element, a tie, which is why the 2-port
      // case expects 1.
      if (row == 0 && col == c.ports / 2)
        return std::complex<double>(c.other, 0);
      return std::complex<double>(0.01, 0);
    });
    EXPECT_EQ(Tool::detectPortOrder(*pn), c.order) << c.ports << " " << c.s12 << " " << c.other;
  }
}

TEST_F(SfdInputsTest, TotalStructure) {
  leaveStart(ui()->dut_8_fixture_4_radiobutton);
  // The checker of 8/4 refuses a 4-port file.
  {
    orim_test::AnsweredQuestions questions;
    // The answers are used in the order asked: first the file dialog, then the message box that
    // reports the refusal.
    questions.answer(Answer::openFile(write("four.s4p", network(4, numbered))));
    questions.answer(Answer::press(QMessageBox::Close));
    ui()->total_block_browse_button->click();
  }
  EXPECT_FALSE(tool_->totalBlockInfo().hasBlock());

  // An odd/even 8-port: the combo and its drawing switch, the name comes from the file.
  const PortNetworkPtr odd_even = network(8, [](int row, int col) {
    // Couples ports 1-2, 3-4, 5-6 and 7-8. (0, 1) has the even minimum 0 and gives 0.9, while (1,
    // 2) has the minimum 1 and gives 0.05. S(1,5) is 0.05 too, so detection settles on odd/even.
    return std::complex<double>(std::abs(row - col) == 1 && std::min(row, col) % 2 == 0 ? 0.9
                                                                                        : 0.05);
  });
  const QString path = write("board.s8p", odd_even);
  // Starts from the other entry, so that the odd/even selection expected below has to come from
  // loading the file and not from the combo's earlier state.
  ui()->total_block_port_definition_combo->setCurrentIndex(1);
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(path));
    ui()->total_block_browse_button->click();
  }
  ASSERT_TRUE(tool_->totalBlockInfo().hasBlock());
  // The detected order has to reach three places: the block itself, the combo's data and the
  // stacked page with the drawing.
  EXPECT_EQ(tool_->totalBlockInfo().block->getPortOrder(), Core::PortNetwork::PortOrderOddEven);
  EXPECT_EQ(ui()->total_block_port_definition_combo->currentData().toInt(), 0);
  EXPECT_EQ(ui()->total_block_port_order_stacked->currentWidget(),
            ui()->total_block_port_order_oddeven_page);
  EXPECT_EQ(ui()->total_block_lineedit->text(), "board.s8p");
  EXPECT_EQ(ui()->total_block_lineedit->toolTip(), QDir::toNativeSeparators(path));
  EXPECT_TRUE(ui()->next_page_button->isEnabled());

  // A network without a name takes its file's name; an equal order changes nothing.
  const PortNetworkPtr unnamed = odd_even->clone();
  unnamed->setName(QString());
  // Only the path is set and no such file is written. The displayed name is taken from the path's
  // last part, so the file need not exist.
  unnamed->setMatrixFile(dir_.filePath("other.s8p"));
  // Read before the call, so the comparison below covers just this one replacement. The combo
  // already shows odd/even and the new block has the same order, so no change may be counted.
  const int changes = tool_->portDefinitionChanges();
  tool_->setBlockAsTotalBlock(unnamed);
  EXPECT_EQ(ui()->total_block_lineedit->text(), "other.s8p");
  EXPECT_EQ(tool_->portDefinitionChanges(), changes);

  // Leaving Start again drops it.
  ui()->first_page_button->click();
  ui()->next_page_button->click();
  EXPECT_FALSE(tool_->totalBlockInfo().hasBlock());
  EXPECT_TRUE(ui()->total_block_lineedit->text().isEmpty());
}

TEST_F(SfdInputsTest, ThruListNamesRemovalAndTypes) {
  goToLoadThru(ui()->dut_4_fixture_2_radiobutton);
  const QString two = write("thru.s2p", network(2, numbered));
  // The same file three times is accepted as three separate fixtures. Thrus are named by number
  // and not by file, so duplicates stay distinguishable.
  addThrus({two, two, two});
  EXPECT_EQ(thruNames(), (QStringList{"fixture 1", "fixture 2", "fixture 3"}));
  // The last fixture added becomes the current row, so the remove button and the type controls act
  // on it next.
  EXPECT_EQ(ui()->thru_table->currentIndex().row(), 2);
  EXPECT_EQ(ui()->thru_table->model()->rowCount(), 3);
  EXPECT_TRUE(ui()->fixture_2x_remove_button->isEnabled());
  ui()->thru_table->setCurrentIndex(ui()->thru_table->model()->index(1, 0));
  ui()->fixture_2x_remove_button->click();
  // After "fixture 2" is gone the highest number left is 3, so the new one is "fixture 4". Neither
  // the gap nor the list length (2 + 1 = 3) decides the number; the latter would repeat "fixture
  // 3".
  addThrus({two});
  EXPECT_EQ(thruNames(), (QStringList{"fixture 1", "fixture 3", "fixture 4"}));

  // A rename keeps the type; "1x Open" forces and locks the TDR method, "2x Thru" unlocks it.
  setThruType(0, Core::SmartFixture1xOpen);
  EXPECT_EQ(tool_->fixtures2x()[0].fixture_type_, Core::SmartFixture1xOpen);
  QAbstractItemModel* model = ui()->thru_table->model();
  // The rename goes through the model like a cell edit. The handler has to write the name back
  // without resetting the type stored beside it. Row 0 is still current from setThruType(), so the
  // checkbox below shows this fixture.
  model->setData(model->index(0, 0), "renamed", Qt::DisplayRole);
  EXPECT_EQ(tool_->fixtures2x()[0].name_, "renamed");
  EXPECT_EQ(tool_->fixtures2x()[0].fixture_type_, Core::SmartFixture1xOpen);
  EXPECT_TRUE(ui()->fixture_2x_tdr_method_checkbox->isChecked());
  EXPECT_FALSE(ui()->fixture_2x_tdr_method_checkbox->isEnabled());
  // Any entry other than a 2x thru disables the sensitivity and error-bound boxes.
  // (Their pages are disabled as a whole while another tab is current.)
  const auto enabled = [](const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); };
  // isEnabled() would be false here in any case because of the disabled parent page.
  // WA_ForceDisabled is set only when the widget itself was disabled, which is the state to be
  // tested.
  EXPECT_FALSE(enabled(ui()->show_sensitivity_checkbox));
  EXPECT_FALSE(enabled(ui()->plot_error_bound_checkbox));
  // Going back to a 2x thru keeps the TDR method that "1x Open" had forced on: the value stays
  // checked and is not restored to an earlier one.
  setThruType(0, Core::SmartFixture2xThru);
  EXPECT_TRUE(ui()->fixture_2x_tdr_method_checkbox->isChecked());
  EXPECT_TRUE(enabled(ui()->show_sensitivity_checkbox));
  EXPECT_TRUE(enabled(ui()->plot_error_bound_checkbox));

  // An edit of another row lands in that row's fixture.
  ui()->thru_table->setCurrentIndex(model->index(0, 0));
  // Row 0 is current while row 2 is edited, so a handler that used the current row instead of the
  // edited item's row would clear the flag of "renamed".
  model->setData(model->index(2, 0), false, Tool::kTdrMethodRole);
  EXPECT_FALSE(tool_->fixtures2x()[2].tdr_method_);
  EXPECT_TRUE(tool_->fixtures2x()[0].tdr_method_);
  EXPECT_EQ(tool_->fixtures2x()[0].name_, "renamed");

  ui()->fixture_2x_remove_all_button->click();
  EXPECT_TRUE(tool_->fixtures2x().isEmpty());
  EXPECT_FALSE(ui()->fixture_2x_remove_button->isEnabled());
}

TEST_F(SfdInputsTest, TheTypeEditorOffersPairedTypesOnlyFor2And4PortFixtures) {
  FixtureTypeComboBoxDelegate* delegate = tool_->fixtureTypeDelegate();
  QComboBox combo;
  // An invalid index is enough here, as the expected number of entries follows from the port
  // count. The combo is cleared by hand between the calls, so each count belongs to a single fill.
  delegate->fillComboBox(&combo, QModelIndex());
  EXPECT_EQ(combo.count(), 3);  // before Start was left
  goToLoadThru(ui()->dut_8_fixture_4_radiobutton);
  combo.clear();
  delegate->fillComboBox(&combo, QModelIndex());
  EXPECT_EQ(combo.count(), 6);
  // Sets the count by hand, past the wizard. Eight ports are neither 2 nor 4, so the three paired
  // types drop out again.
  delegate->setPortCount(8);
  combo.clear();
  delegate->fillComboBox(&combo, QModelIndex());
  EXPECT_EQ(combo.count(), 3);
}

TEST_F(SfdInputsTest, SwapPorts) {
  goToLoadThru(ui()->dut_8_fixture_4_radiobutton);
  // A sequential 4-port (|S13| above |S12|) and an odd/even one.
  const PortNetworkPtr sequential = network(4, [](int row, int col) {
    // Ports 1-3 and 2-4 are the through paths at 0.9. The other elements stay small and distinct,
    // such as 0.12 + 0.005j for S12, so each moved element can be told apart without upsetting the
    // order detection.
    return row + 2 == col || col + 2 == row ? std::complex<double>(0.9) : numbered(row, col) * 0.01;
  });
  const PortNetworkPtr odd_even = network(4, [](int row, int col) {
    return std::abs(row - col) == 1 && std::min(row, col) % 2 == 0 ? std::complex<double>(0.9)
                                                                   : numbered(row, col) * 0.01;
  });
  addThrus({write("seq.s4p", sequential), write("oe.s4p", odd_even)});
  ASSERT_EQ(tool_->fixtures2x().size(), 2);
  QAbstractItemModel* model = ui()->thru_table->model();
  struct Case {
    int row;
    int port_order;
    int new_of_old[4];  // new port k is old port new_of_old[k]
  };
  // Both permutations exchange the two ends of each through path: 1 with 3 and 2 with 4 when
  // sequential, 1 with 2 and 3 with 4 when odd/even. Each is its own inverse, so a second swap
  // must restore the matrix.
  const Case cases[] = {{0, 1, {2, 3, 0, 1}}, {1, 0, {1, 0, 3, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The pointer is taken once and read again after the click, so the swap has to change the
    // fixture's block in place. `before` is a separate matrix that keeps the old values.
    const PortNetworkPtr block = tool_->fixtures2x()[c.row].block_;
    ASSERT_EQ(block->getPortOrder(), c.port_order);
    const PelzoParameterMatrix before = block->getMatrix();
    // Any non-null time block will do. It belongs to the old port order, so the swap has to drop
    // it, and that can only be seen if one was there.
    tool_->fixtures2x()[c.row].time_block_ = network(4, numbered);
    ui()->thru_table->setCurrentIndex(model->index(c.row, 0));
    ASSERT_TRUE(ui()->fixture_2x_swap_ports_button->isEnabled());
    ui()->fixture_2x_swap_ports_button->click();
    // In the sequential case new (0, 1) must be old (2, 3), that is 0.34 + 0.005j. Rows and
    // columns have to move together; moving just one of them fails here.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(block->getMatrix().getComplex(r, k, 0),
                  before.getComplex(c.new_of_old[r], c.new_of_old[k], 0));
    EXPECT_FALSE(tool_->fixtures2x()[c.row].time_block_);
    ui()->fixture_2x_swap_ports_button->click();
    EXPECT_EQ(block->getMatrix(), before);
  }
  // An 8-port thru cannot be swapped.
  tool_->fixtures2x().append(tool_->fixtures2x()[0]);
  tool_->fixtures2x().last().setBlock(network(8, numbered));
  // The list was changed directly, so the table does not know the third row yet. It has to be
  // refilled before that row can be made current.
  tool_->fillFixtureTable(static_cast<QStandardItemModel*>(model), tool_->fixtures2x(), true);
  ui()->thru_table->setCurrentIndex(model->index(2, 0));
  EXPECT_FALSE(ui()->fixture_2x_swap_ports_button->isEnabled());
}

TEST_F(SfdInputsTest, MergeOfAPairedShortAndOpen) {
  goToLoadThru(ui()->dut_4_fixture_2_radiobutton);
  const QString two = write("std.s2p", network(2, numbered));
  // The merged fixture takes the short's place and the open's row is removed. With the short in
  // row 0 the result stays in row 0; with the open in row 0 its removal moves the short from row 2
  // to row 1.
  struct Case {
    qint32 types[3];
    int merged_row;
  };
  const Case cases[] = {
      {{Core::SmartFixturePaired1xShort, Core::SmartFixture2xThru, Core::SmartFixturePaired1xOpen},
       0},
      {{Core::SmartFixturePaired1xOpen, Core::SmartFixture2xThru, Core::SmartFixturePaired1xShort},
       1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.merged_row);
    // Emptying the list also restarts the numbering, so the thru in the middle is "fixture 2" in
    // both cases and the expected merged name is the same.
    ui()->fixture_2x_remove_all_button->click();
    addThrus({two, two, two});
    for (int row = 0; row < 3; ++row) setThruType(row, c.types[row]);
    EXPECT_TRUE(ui()->thru_merge_paired_fixtures_button->isEnabled());
    ui()->thru_merge_paired_fixtures_button->click();
    ASSERT_EQ(tool_->fixtures2x().size(), 2);
    const Core::SmartFixture& merged = tool_->fixtures2x()[c.merged_row];
    EXPECT_EQ(merged.fixture_type_, Core::SmartFixture1xShortOpen);
    // One more than the highest number the remaining names carry ("fixture 2").
    EXPECT_EQ(merged.name_, "fixture 3");
    EXPECT_EQ(ui()->thru_table->currentIndex().row(), c.merged_row);
    // Two fixtures are left, so 1 - merged_row is the other row. The thru between the pair must
    // come through untouched.
    EXPECT_EQ(tool_->fixtures2x()[1 - c.merged_row].fixture_type_, Core::SmartFixture2xThru);
    EXPECT_FALSE(ui()->thru_merge_paired_fixtures_button->isEnabled());
  }
}

TEST_F(SfdInputsTest, MergeOfUnequalPairsTellsTheCoresReasonAndChangesNothing) {
  goToLoadThru(ui()->dut_4_fixture_2_radiobutton);
  addThrus({write("a.s2p", network(2, numbered)), write("b.s2p", network(2, numbered))});
  setThruType(0, Core::SmartFixturePaired1xShort);
  setThruType(1, Core::SmartFixturePaired1xOpen);
  // Makes the pair unequal after loading: the short has two ports, the open now four. The block is
  // replaced directly because the files themselves were both 2-port.
  tool_->fixtures2x()[1].setBlock(network(4, numbered));
  const QStringList before = thruNames();
  // The slot is called directly, so the state of the merge button plays no part in whether the
  // merge is tried.
  tool_->onThruMergedPairedFixturesClicked();
  EXPECT_EQ(thruNames(), before);
  EXPECT_EQ(tool_->fixtures2x()[0].fixture_type_, Core::SmartFixturePaired1xShort);
}

TEST_F(SfdInputsTest, FixtureListAddAndExport) {
  goToLoadThru(ui()->dut_4_fixture_2_radiobutton);
  // The thru list is empty at this point: Next leads on without any thru, and fixtures can be
  // loaded directly on the page that follows.
  ui()->next_page_button->click();  // Fixture Verification
  ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->define_1x_fixture_page);
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles({write("left.s2p", network(2, numbered))}));
    ui()->fixture_add_button->click();
  }
  ASSERT_EQ(tool_->fixtures1x().size(), 1);
  // Unlike the thru list, this list names a loaded fixture after its file, with the suffix kept.
  EXPECT_EQ(tool_->fixtures1x()[0].name_, "left.s2p");
  EXPECT_TRUE(ui()->next_page_button->isEnabled());

  // An extracted fixture loses its "*" on export; a cancelled dialog keeps the row's name.
  tool_->fixtures1x()[0].name_ = QStringLiteral("*extracted left thru");
  tool_->fillFixtureTable(static_cast<QStandardItemModel*>(ui()->table1xView->model()),
                          tool_->fixtures1x(), false);
  // Export works on the current row, so the row must be selected again after the table was
  // refilled.
  ui()->table1xView->setCurrentIndex(ui()->table1xView->model()->index(0, 0));
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::cancel(orim_test::QuestionKind::SaveFile));
    ui()->save_1x_block_button->click();
  }
  EXPECT_EQ(tool_->fixtures1x()[0].name_, "*extracted left thru");
  // The block already carries the name without "*" although the dialog was cancelled. Only the
  // row's name waits for a successful save.
  EXPECT_EQ(tool_->fixtures1x()[0].block_->getName(), "extracted left thru");
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(dir_.filePath("saved.s2p")));
    ui()->save_1x_block_button->click();
  }
  // After a real save the list entry and the table cell must both change; updating one alone would
  // leave the page and the data apart.
  EXPECT_EQ(tool_->fixtures1x()[0].name_, "extracted left thru");
  EXPECT_EQ(ui()->table1xView->model()->index(0, 0).data().toString(), "extracted left thru");
  EXPECT_TRUE(QFile::exists(dir_.filePath("saved.s2p")));
}

// ---- The structure definition page ------------------------------------------------------

class SfdStructureTest : public SfdInputsTest {
 protected:
  // The structure type, a total structure of `ports`, `fixtures` fixtures and the port
  // definition, then the page is built.
  void prepare(QRadioButton* type, int ports, int fixtures, int port_definition) {
    // The type is only clicked and Next is not pressed, because leaving Start would drop the total
    // structure that is set on the next line.
    type->click();
    tool_->totalBlockInfo().setBlock(network(ports, numbered));
    tool_->fixtures1x().clear();
    for (int i = 0; i < fixtures; ++i) {
      Core::SmartFixture fixture;
      fixture.name_ = QStringLiteral("fix %1").arg(i);
      // The fixtures are 2-port for every structure type, even for those with 4-port fixtures. The
      // tests rely on their number, names and matrices, not on a matching port count.
      fixture.setBlock(network(2, numbered));
      tool_->fixtures1x().append(fixture);
    }
    ui()->total_block_port_definition_combo->setCurrentIndex(port_definition);
    // Has to come last: the rows are built from the type, block, fixtures and port definition set
    // above, and later changes do not reach a page already built.
    tool_->prepareStructureTab();
  }
  // Uses isHidden() and not isVisible(), since the page is not on screen and isVisible() would be
  // false for every label. Rows the structure does not need are hidden, not deleted, so they have
  // to be skipped here.
  QStringList labels(bool left) const {
    QStringList texts;
    for (const auto& row : tool_->structurePortRows())
      if (!(left ? row.left_label : row.right_label)->isHidden())
        texts << (left ? row.left_label : row.right_label)->text();
    return texts;
  }
  int visibleIndexBoxes() const {
    int visible = 0;
    for (const QCheckBox* box : tool_->fixtureIndexCheckboxes()) visible += box->isHidden() ? 0 : 1;
    return visible;
  }
};

TEST_F(SfdStructureTest, RowsLabelsAndErrorSourcePorts) {
  struct Case {
    // A pointer to member lets the table name a radio button without a widget at hand; it is bound
    // to the current ui() in the loop.
    QRadioButton* Ui_SmartFixtureDeembeddingWidget::*type;
    int ports, port_definition;
    QStringList left, right;
  };
  using U = Ui_SmartFixtureDeembeddingWidget;
  // With definition 1 the left side takes the first half of the ports, with 0 the odd numbers.
  // Types with 4-port fixtures join two ports into one differential port, so 8 ports give four
  // labels and 4 ports give two. With 2 ports both definitions give the same picture.
  const Case cases[] = {
      {&U::dut_4_fixture_2_radiobutton, 4, 1, {"Port 1", "Port 2"}, {"Port 3", "Port 4"}},
      {&U::dut_4_fixture_2_radiobutton, 4, 0, {"Port 1", "Port 3"}, {"Port 2", "Port 4"}},
      {&U::dut_8_fixture_4_radiobutton,
       8,
       1,
       {"Diff. Port 1", "Diff. Port 2"},
       {"Diff. Port 3", "Diff. Port 4"}},
      {&U::dut_8_fixture_4_radiobutton,
       8,
       0,
       {"Diff. Port 1", "Diff. Port 3"},
       {"Diff. Port 2", "Diff. Port 4"}},
      {&U::dut_2_fixture_2_radiobutton, 2, 0, {"Port 1"}, {"Port 2"}},
      {&U::dut_2_fixture_2_radiobutton, 2, 1, {"Port 1"}, {"Port 2"}},
      {&U::dut_4_fixture_4_radiobutton, 4, 1, {"Diff. Port 1"}, {"Diff. Port 2"}},
      {&U::dut_12_fixture_2_radiobutton,
       12,
       1,
       {"Port 1", "Port 2", "Port 3", "Port 4", "Port 5", "Port 6"},
       {"Port 7", "Port 8", "Port 9", "Port 10", "Port 11", "Port 12"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports * 10 + c.port_definition);
    prepare(ui()->*c.type, c.ports, 2, c.port_definition);
    EXPECT_EQ(labels(true), c.left);
    EXPECT_EQ(labels(false), c.right);
    // One error source box per labelled port: 2 for the 4/4 structure, 12 for the 12-port one.
    EXPECT_EQ(visibleIndexBoxes(), 2 * c.left.size());
  }
}

TEST_F(SfdStructureTest, DefaultFixturesFlipsAndHiddenRows) {
  // Three fixtures: left ports take the first, right ports the second.
  prepare(ui()->dut_8_fixture_2_radiobutton, 8, 3, 1);
  ASSERT_EQ(tool_->structurePortRows().size(), 4);
  for (const auto& row : tool_->structurePortRows()) {
    // The combo's data is the index into the fixture list, not the combo's own position: entry 0
    // is "Port" with the data -1, so three fixtures make four entries.
    EXPECT_EQ(row.left_combo->currentData().toInt(), 0);
    EXPECT_EQ(row.right_combo->currentData().toInt(), 1);
    EXPECT_EQ(row.left_combo->count(), 4);
    EXPECT_EQ(row.left_combo->itemText(0), "Port");
    EXPECT_FALSE(row.left_flipped->isChecked());
    EXPECT_TRUE(row.right_flipped->isChecked());
  }
  // Set by hand against the default, to show further down that a rebuilt page keeps the user's
  // flip even after the row was hidden.
  tool_->structurePortRows()[3].left_flipped->setChecked(true);
  // A 4-port DUT hides rows 2 and 3; the 8-port one shows them again with their flips.
  prepare(ui()->dut_4_fixture_2_radiobutton, 4, 1, 1);
  EXPECT_TRUE(tool_->structurePortRows()[2].left_combo->isHidden());
  EXPECT_TRUE(tool_->structurePortRows()[3].right_label->isHidden());
  // The right side would take fixture 1, but with a single fixture it falls back to index 0.
  EXPECT_EQ(tool_->structurePortRows()[0].right_combo->currentData().toInt(), 0);  // one fixture
  prepare(ui()->dut_8_fixture_2_radiobutton, 8, 0, 1);
  EXPECT_FALSE(tool_->structurePortRows()[3].left_combo->isHidden());
  EXPECT_TRUE(tool_->structurePortRows()[3].left_flipped->isChecked());
  EXPECT_EQ(tool_->structurePortRows()[3].left_combo->currentData().toInt(), -1);  // none
  EXPECT_EQ(tool_->structurePortRows()[3].left_combo->count(), 1);

  // A later change of the port definition changes nothing until the page is built again.
  ui()->total_block_port_definition_combo->setCurrentIndex(0);
  // Ports 5 to 8 are on the right in the sequential layout. An immediate rebuild for odd/even
  // would have put "Port 2" here.
  EXPECT_EQ(labels(false).first(), "Port 5");
}

TEST_F(SfdStructureTest, PortInformationForTheSettings) {
  prepare(ui()->dut_4_fixture_2_radiobutton, 4, 2, 1);
  const QSet<int> used = tool_->collectStructurePortInfos();
  const QVector<Core::SmartTotalStructurePortInfo>& infos = tool_->totalPortInfos();
  ASSERT_EQ(infos.size(), 4);
  // Each line is port, fixture index, flipped. The entries run row by row, left before right: row
  // 0 gives ports 0 and 2, row 1 gives ports 1 and 3. This is why entry 1 is port 2.
  const int expected[4][3] = {{0, 0, 0}, {2, 1, 1}, {1, 0, 0}, {3, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(infos[i].port_, expected[i][0]) << i;
    EXPECT_EQ(infos[i].fixture_index_, expected[i][1]) << i;
    EXPECT_EQ(infos[i].flipped_, expected[i][2] != 0) << i;
  }
  EXPECT_EQ(used, (QSet<int>{0, 1}));
  // The settings give the second port of fixture 0 (entry 2, port 1) a copy of it.
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> more;
  // Entries 0 and 2 share fixture 0, so a copy is appended at index 2 and entry 2 points to it:
  // two fixtures become three. Entries 1 and 3 also share a fixture but are left as they are.
  tool_->getSettings(settings, more);
  ASSERT_EQ(settings.fixtures_.size(), 3);
  EXPECT_EQ(settings.port_infos_[2].fixture_index_, 2);
  EXPECT_FALSE(settings.port_infos_[2].flipped_);
  EXPECT_EQ(settings.port_infos_[1].fixture_index_, 1);
  EXPECT_EQ(settings.port_infos_[3].fixture_index_, 1);  // only the first shared pair is split

  // Three ports on one fixture: the first pair is split, the third port keeps the fixture.
  prepare(ui()->dut_8_fixture_2_radiobutton, 8, 1, 1);
  // All eight entries use fixture 0. Entry 1 gets the copy at index 1, and entries 2 to 7 stay on
  // 0. The settings object still holds three fixtures from the call before; the expected size of 2
  // shows that they are replaced, not added to.
  tool_->getSettings(settings, more);
  ASSERT_EQ(settings.fixtures_.size(), 2);
  EXPECT_EQ(settings.port_infos_[0].fixture_index_, 0);
  EXPECT_EQ(settings.port_infos_[1].fixture_index_, 1);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(settings.port_infos_[i].fixture_index_, 0) << i;
}

// ---- The settings assembly ---------------------------------------------------------------

TEST_F(SfdStructureTest, SettingsWithoutATotalStructureAreTheDefaults) {
  prepare(ui()->dut_4_fixture_2_radiobutton, 4, 2, 1);
  // Fills the tool's port list first, so the last check can show that a call without a total
  // structure leaves it alone.
  tool_->collectStructurePortInfos();
  const auto infos = tool_->totalPortInfos();
  tool_->totalBlockInfo().setBlock(PortNetworkPtr());
  Core::SmartFixtureDeembeddingSettings settings;
  // Set to the opposite of the default, and the index 7 belongs to no fixture. The call must reset
  // the settings but leave the caller's set as it was.
  settings.auto_correction_ = true;
  QSet<int> used{7};
  tool_->getSettings(settings, used);
  EXPECT_TRUE(settings.fixtures_.isEmpty());
  EXPECT_TRUE(settings.port_infos_.isEmpty());
  EXPECT_FALSE(settings.auto_correction_);
  EXPECT_FALSE(settings.error_bound_.enabled_);
  EXPECT_EQ(used, QSet<int>{7});
  EXPECT_EQ(tool_->totalPortInfos().size(), infos.size());
}

TEST_F(SfdStructureTest, SettingsFromThePages) {
  // 8/4: two rows per side, port indices 0, 2, 1, 3; three fixtures, one chosen nowhere.
  prepare(ui()->dut_8_fixture_4_radiobutton, 8, 3, 0);
  tool_->structurePortRows()[1].left_combo->setCurrentIndex(0);  // "Port": no fixture
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used;
  tool_->getSettings(settings, used);
  EXPECT_FALSE(settings.sequential_port_order_);
  EXPECT_TRUE(settings.auto_correction_);
  ASSERT_EQ(settings.port_infos_.size(), 4);
  // The indices count down the left side and then the right side, here as well as with the
  // sequential definition, although the labels of these entries read 1, 2, 3, 4. The port
  // definition travels separately in sequential_port_order_.
  const int ports[] = {0, 2, 1, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(settings.port_infos_[i].port_, ports[i]) << i;
  EXPECT_EQ(settings.port_infos_[2].fixture_index_, -1);
  // The set holds the indices as chosen on the page: -1 stands for the port without a fixture,
  // unused fixture 2 is missing, and so is index 3, which exists only through the split.
  EXPECT_EQ(used, (QSet<int>{0, 1, -1}));
  // Fixture 1 sits on both right ports: the second gets a copy of its own and keeps its flip.
  ASSERT_EQ(settings.fixtures_.size(), 4);
  EXPECT_EQ(settings.port_infos_[1].fixture_index_, 1);
  EXPECT_EQ(settings.port_infos_[3].fixture_index_, 3);
  // The copy has a block of its own with equal contents, so a change to one port's fixture cannot
  // reach the other port.
  EXPECT_NE(settings.fixtures_[3].block_.data(), settings.fixtures_[1].block_.data());
  EXPECT_EQ(settings.fixtures_[3].block_->getMatrix(), settings.fixtures_[1].block_->getMatrix());
  EXPECT_EQ(settings.fixtures_[3].name_, "fix 1");
  // Only the first shared pair is split: fixture 0 stays on the left of row 0 alone here.
  EXPECT_EQ(settings.port_infos_[0].fixture_index_, 0);
  // The tool's own port infos are not split.
  EXPECT_EQ(tool_->totalPortInfos()[3].fixture_index_, 1);
}

TEST_F(SfdStructureTest, ASharedFixtureOnBothSidesKeepsEachSidesOrientation) {
  prepare(ui()->dut_2_fixture_2_radiobutton, 2, 1, 0);  // one fixture: both sides take it
  // Gives the original a time block, so the checks at the end can tell what the split does with
  // it: the copy starts without one, and the original keeps its own.
  tool_->fixtures1x()[0].time_block_ = network(2, numbered);
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used;
  tool_->getSettings(settings, used);
  ASSERT_EQ(settings.port_infos_.size(), 2);
  ASSERT_EQ(settings.fixtures_.size(), 2);
  EXPECT_EQ(settings.port_infos_[0].fixture_index_, 0);
  EXPECT_FALSE(settings.port_infos_[0].flipped_);
  EXPECT_EQ(settings.port_infos_[1].fixture_index_, 1);
  EXPECT_TRUE(settings.port_infos_[1].flipped_);
  EXPECT_FALSE(settings.fixtures_[1].time_block_);
  EXPECT_TRUE(settings.fixtures_[0].time_block_);
}

TEST_F(SfdStructureTest, ErrorBoundFromTheResultsPage) {
  prepare(ui()->dut_8_fixture_4_radiobutton, 8, 2, 1);
  // Selects the error pages that fit the fixtures of the chosen type. getSettings() reads its
  // components and percentages from these pages, so this has to follow each change of type.
  tool_->updateWidgetStates();  // 4-port fixtures: the 4-port error pages
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used;
  tool_->getSettings(settings, used);
  EXPECT_FALSE(settings.error_bound_.enabled_);  // unchecked
  EXPECT_DOUBLE_EQ(settings.error_bound_.tier2_reflection_error_, 0.0);

  ui()->plot_error_bound_checkbox->setChecked(true);
  tool_->fixtureIndexCheckboxes()[1]->setChecked(true);
  // The box is checked but belongs to no port of this structure, so index 9 must not appear among
  // the error sources; only index 1 does.
  tool_->fixtureIndexCheckboxes()[9]->setChecked(true);  // hidden: 8 ports use P1 to P4
  ui()->tier1_error_checkbox->setChecked(true);
  // Text that is not a number counts as 0.0 and does not stop the assembly. The per-GHz field is
  // left alone and delivers its preset 0.01.
  ui()->tier1_constant_error_lineedit->setText("no number");
  ui()->tier2_error_checkbox->setChecked(true);
  ui()->tier2_default_radio->setChecked(true);
  ui()->frequency_drift_spinbox->setValue(12.5);
  tool_->getSettings(settings, used);
  const Core::SmartFixtureErrorBound& bound = settings.error_bound_;
  EXPECT_TRUE(bound.enabled_);
  EXPECT_EQ(bound.error_source_fixtures_, QVector<qint32>{1});
  // The pairs are zero-based: S11, S21, S33 and S43, all switched on by default on the 4-port
  // page.
  EXPECT_EQ(bound.error_components_, (QVector<PortIndexPair>{{0, 0}, {1, 0}, {2, 2}, {3, 2}}));
  EXPECT_TRUE(bound.tier1_enabled_);
  EXPECT_DOUBLE_EQ(bound.tier1_constant_error_db_, 0.0);
  EXPECT_DOUBLE_EQ(bound.tier1_frequency_error_db_per_ghz_, 0.01);
  // The default choice is passed on as -1 for both errors, which keeps it apart from the 0.0 of a
  // tier that is switched off.
  EXPECT_DOUBLE_EQ(bound.tier2_reflection_error_, -1.0);
  EXPECT_DOUBLE_EQ(bound.tier2_transmission_error_, -1.0);
  EXPECT_DOUBLE_EQ(bound.frequency_drift_mhz_, 12.5);

  // User-specified percentages as fractions; the 2-port page with S11 only.
  ui()->tier2_user_specified_radio->setChecked(true);
  // The boxes hold percent and the settings hold fractions: 20 becomes 0.2 and 30 becomes 0.3.
  ui()->tier2_user_specified_sdd11_error_spinbox->setValue(20);
  ui()->tier2_user_specified_sdd21_error_spinbox->setValue(30);
  tool_->getSettings(settings, used);
  EXPECT_DOUBLE_EQ(settings.error_bound_.tier2_reflection_error_, 0.2);
  EXPECT_DOUBLE_EQ(settings.error_bound_.tier2_transmission_error_, 0.3);
  prepare(ui()->dut_4_fixture_2_radiobutton, 4, 2, 1);
  tool_->updateWidgetStates();
  ui()->error_component_s21_button->setChecked(false);
  tool_->getSettings(settings, used);
  EXPECT_EQ(settings.error_bound_.error_components_, (QVector<PortIndexPair>{{0, 0}}));
  // With 2-port fixtures the value comes from another box than the one set to 20 above, so 0.1 and
  // not 0.2 is expected. The user-specified choice itself outlasts the change of structure.
  EXPECT_DOUBLE_EQ(settings.error_bound_.tier2_reflection_error_, 0.1);  // the S11 box

  // A disabled box (a thru list with other than 2x thrus) switches the bound off.
  ui()->plot_error_bound_checkbox->setEnabled(false);
  tool_->getSettings(settings, used);
  EXPECT_FALSE(settings.error_bound_.enabled_);
}

}  // namespace
