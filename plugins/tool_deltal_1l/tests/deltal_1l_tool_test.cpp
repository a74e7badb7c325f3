// The Delta-L+ (1L) dock and tool offscreen, in a tool list window with the
// shared dock, and the calculation against the built orim as solver.
#include "plugins/tool_deltal_1l/deltal_1l_tool.h"
#include "plugins/tool_deltal_1l/deltal_1l_dock_widget.h"
#include "plugins/tool_deltal_1l/deltal_1l_time_parameters_job.h"
#include "plugins/tool_deltal_1l/plugin_tool_deltal_1l.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/deltal_preferences.h"
#include "testing/delta_l_traces.h"
#include "testing/dock_test_window.h"
#include "testing/log_capture.h"
#include "testing/network_stored_forms.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_deltal_1l_dock_widget.h"
#include "ui_deltal_1l_tool.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QItemSelectionModel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;
using orim_test::JobResult;

// Returns a reference so that a fixture can call it just to get the plugin initialised, and a test
// can read its name, kind and order.
PluginToolDeltaL1L& plugin() {
  return orim_test::initialisedPlugin<PluginToolDeltaL1L>();
}

// Each call has to give the same window: the tests open tools through list() in one call and read
// dock_area_ and resizes_ in later ones.
orim_test::DockTestWindow& window() {
  return orim_test::pluginDockWindow<PluginToolDeltaL1L>();
}

// A 4-port measurement of the closed-form pair (odd/even ports), or a
// 2-port, named as a file.
PortNetworkPtr measurement(const QString& name, int ports = 4, int points = 200,
                           double inches = 5.0) {
  // A single point skips the even spacing and sits at 1 GHz. The last test of this file uses such
  // a network to make a calculation fail.
  const std::vector<double> hz =
      points > 1 ? orim_test::evenlySpacedHz(1e7, 2e10, points) : std::vector<double>{1e9};
  PortNetworkPtr pn(new Core::PortNetwork());
  const orim_test::DeltaLLineModel model;
  // Each port count other than 4 falls to the 2-port trace, so passing 3 would not give a 3-port;
  // the checker test builds that one itself.
  pn->setMatrix(ports == 4 ? orim_test::deltaLFourPortTrace(model, inches, hz, true)
                           : orim_test::deltaLTwoPortTrace(model, inches, hz),
                true);
  // The name keeps its suffix here. The dock's list shows it without the suffix, while getName()
  // still returns it whole.
  pn->setName(name);
  return pn;
}

// In Qt, making an index current also selects its row, and the dock adds measurements to the DUT
// selected this way. The row must exist already, so select after adding.
void selectRow(QTreeView* view, int row) {
  view->setCurrentIndex(view->model()->index(row, 0));
}

// Reads the first cell of each row from top to bottom, so comparing the result checks the order
// too. Each row needs an item in that cell, since its pointer is used unchecked.
QStringList column(QStandardItemModel* model) {
  QStringList texts;
  for (int r = 0; r < model->rowCount(); ++r) texts << model->item(r)->text();
  return texts;
}

// The dock is a widget and a data member. Base classes are built before members, so the
// application it needs has to come from WidgetTest and could not be made in the constructor body.
class DeltaL1LDockTest : public orim_test::WidgetTest {
 protected:
  DeltaL1LDockTest() {
    registerCoreMetaTypes();
    plugin();
    orim_test::initTestSettings();
    // Settings outlive a test, so they are removed before and after each one. Otherwise the
    // "sequential" order stored by the first test could be restored in the measurement test, which
    // relies on odd/even pairing.
    AppSettings::remove("deltal_1l");
  }
  ~DeltaL1LDockTest() override { AppSettings::remove("deltal_1l"); }
  DeltaL1LDockWidget dock_{QStringLiteral("deltal_1l")};
  Ui::DeltaL1LDockWidget* ui() const { return dock_.form(); }
};

// Two stages differ on purpose: a dock just built has Diff. mode off and its port order disabled,
// while restoreState() without stored values turns both on.
TEST_F(DeltaL1LDockTest, ANewDockAndItsRestoredState) {
  EXPECT_EQ(ui()->platform_combo->currentText(), "None");
  EXPECT_TRUE(dock_.getDutNames().isEmpty());
  EXPECT_FALSE(ui()->diff_mode_checkbox->isChecked());
  EXPECT_FALSE(ui()->diff_mode_port_order_combo->isEnabled());
  EXPECT_TRUE(ui()->dut_add_button->isEnabled());
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
  // These buttons act on an existing DUT or measurement, and there is none yet. Only adding a DUT
  // and calculating are offered.
  for (QPushButton* b :
       {ui()->dut_remove_button, ui()->dut_remove_all_button, ui()->measurement_add_button,
        ui()->measurement_remove_button, ui()->measurement_remove_all_button})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

  dock_.restoreState("");
  EXPECT_TRUE(ui()->diff_mode_checkbox->isChecked());
  EXPECT_TRUE(ui()->diff_mode_port_order_combo->isEnabled());
  EXPECT_EQ(ui()->diff_mode_port_order_combo->currentText(), "1→2, ..., 2N-1→2N");
  EXPECT_EQ(ui()->trace_length_spinbox->value(), 2.0);
  EXPECT_EQ(ui()->trace_length_unit_combo->currentText(), "in");

  // The port order is stored as a word and not as an index or label: "sequential" has to come back
  // as entry 1. "furlong" is not a unit the combo offers, so the restore has to settle on "in".
  AppSettings::setValue("deltal_1l/diff_mode_port_order", "sequential");
  AppSettings::setValue("deltal_1l/trace_length_unit_combo", "furlong");
  ui()->trace_length_unit_combo->setCurrentIndex(0);
  dock_.restoreState("");
  EXPECT_EQ(ui()->diff_mode_port_order_combo->currentIndex(), 1);
  EXPECT_EQ(ui()->trace_length_unit_combo->currentText(), "in");
  ui()->trace_length_spinbox->setValue(7.5);
  // Saving writes the unit now shown, so the unknown "furlong" in the settings is replaced by
  // "in".
  dock_.saveState("");
  EXPECT_EQ(AppSettings::getValue("deltal_1l/diff_mode_port_order").toString(), "sequential");
  EXPECT_EQ(AppSettings::getValue("deltal_1l/trace_length_unit_combo").toString(), "in");
  EXPECT_EQ(AppSettings::getValue("deltal_1l/trace_length_spinbox").toDouble(), 7.5);
}

TEST_F(DeltaL1LDockTest, PlatformsAddingAndRenamingDuts) {
  // Choosing a platform fills in its own DUTs. The next name counts on from the highest number, 14
  // + 1 = 15; it neither fills the gap at 11 nor uses the row count, which would give L 4. Going
  // back to "None" empties the list, the added DUT included.
  ui()->platform_combo->setCurrentIndex(1);
  EXPECT_EQ(dock_.getDutNames(), QStringList({"L 10", "L 12", "L 14"}));
  ui()->dut_add_button->click();
  EXPECT_EQ(dock_.getDutNames().last(), "L 15");
  ui()->platform_combo->setCurrentIndex(0);
  EXPECT_TRUE(dock_.getDutNames().isEmpty());

  ui()->dut_add_button->click();
  ui()->dut_add_button->click();
  EXPECT_EQ(dock_.getDutNames(), QStringList({"L 1", "L 2"}));
  // The measurement goes to L 2 and serves as a marker: it has to stay with that DUT through the
  // renames below.
  selectRow(ui()->dut_treeview, 1);
  dock_.addMeasurements({measurement("m.s4p")});
  // Imitates an edit in the table: select the row, change the item's text, then commit. The commit
  // is what accepts or reverts the new text, so it must come last.
  const auto rename = [&](int row, const QString& text) {
    selectRow(ui()->dut_treeview, row);
    dock_.dutModel()->item(row)->setText(text);
    dock_.onDutTableEditorCommit();
  };
  // The name is taken, so the commit puts "L 2" back. Networks are looked up by DUT name, and two
  // DUTs of one name could not be told apart.
  rename(1, "L 1");
  EXPECT_EQ(dock_.getDutNames(), QStringList({"L 1", "L 2"}));
  // An empty name is accepted. The list is kept sorted, so the DUT moves from row 1 to row 0, and
  // its measurement is then found under the empty name.
  rename(1, "");
  EXPECT_EQ(dock_.getDutNames(), QStringList({"", "L 1"}));
  EXPECT_EQ(dock_.getDutNetworks("").size(), 1);
  selectRow(ui()->dut_treeview, 0);
  EXPECT_FALSE(ui()->measurement_add_button->isEnabled()) << "the empty name selects no DUT";
  // The DUT is renamed from row 0 and sorts back to row 1, which is why row 1 is selected next.
  // Its measurement has followed both moves.
  rename(0, "L 2");
  selectRow(ui()->dut_treeview, 1);
  EXPECT_EQ(dock_.getSelectedDutName(), "L 2");
  EXPECT_EQ(column(dock_.measurementModel()), QStringList({"m"}));
}

TEST_F(DeltaL1LDockTest, MeasurementsTheirCopiesAndRemovals) {
  dock_.restoreState("");  // Diff. mode on, odd/even pairing
  ui()->dut_add_button->click();
  selectRow(ui()->dut_treeview, 0);
  // The checker judges a network before it is added, and its message names the port count it
  // found.
  PortNetworkChecker checker = dock_.createMeasurementChecker();
  PortNetworkPtr three(new Core::PortNetwork());
  three->setMatrix(orim_test::makeMatrix(3, orim_test::linearFreqs(1e9, 1e8, 10),
                                         [](int, int, double) { return 0.1; }),
                   true);
  EXPECT_EQ(checker.check(three),
            "Invalid number of ports. A network of 2 or 4 ports is needed; this one has 3.");

  // The list drops the file suffix whatever its case, as in "line.S4P", and leaves a name without
  // one, "x", as it is.
  dock_.addMeasurements({measurement("line.S4P"), measurement("two.s2p", 2), measurement("x")});
  EXPECT_EQ(column(dock_.measurementModel()), QStringList({"line", "two", "x"}));
  // These are the networks a calculation would use, not necessarily the ones added: with Diff.
  // mode on, a 4-port is replaced by a converted copy.
  QVector<PortNetworkPtr> effective = dock_.getDutNetworks("L 1");
  ASSERT_EQ(effective.size(), 3);
  EXPECT_NE(effective[0]->getMatrix().getPortDefinitionType(), 0) << "a mixed-mode copy";
  EXPECT_EQ(effective[1]->getMatrix().getPortDefinitionType(), 0) << "a 2-port stays single-ended";
  // The pair numbers its ports odd/even: only that pairing sees its through path.
  const double odd_even_sdd21 = effective[0]->getMatrix().getMagn(1, 0, 0);
  // Entry 1 takes the through paths as 1→3 and 2→4, but the pair joins 1→2 and 3→4. At the lowest
  // point, 10 MHz, the loss of 5 in is small, so SDD21 drops from above 0.9 to below 0.5 through
  // the pairing alone. The networks are fetched again because the vector above still holds the
  // earlier copies.
  ui()->diff_mode_port_order_combo->setCurrentIndex(1);
  const double sequential_sdd21 = dock_.getDutNetworks("L 1")[0]->getMatrix().getMagn(1, 0, 0);
  EXPECT_GT(odd_even_sdd21, 0.9);
  EXPECT_LT(sequential_sdd21, 0.5);
  ui()->diff_mode_checkbox->setChecked(false);
  effective = dock_.getDutNetworks("L 1");
  EXPECT_EQ(effective[0]->getMatrix().getPortDefinitionType(), 0) << "the copies are dropped";

  // Rows 2 and 0 selected in that order leave row 1.
  QItemSelectionModel* selection = ui()->measurements_treeview->selectionModel();
  // Removing by the old row numbers in ascending order would go wrong: once row 0 is gone, "x" has
  // moved from row 2 to row 1, and the second removal would miss it.
  selection->select(dock_.measurementModel()->index(2, 0), QItemSelectionModel::Select);
  selection->select(dock_.measurementModel()->index(0, 0), QItemSelectionModel::Select);
  ui()->measurement_remove_button->click();
  EXPECT_EQ(column(dock_.measurementModel()), QStringList({"two"}));
  // The rows shown and the networks behind them are checked separately, since a removal has to hit
  // the same entry in both.
  ASSERT_EQ(dock_.getDutNetworks("L 1").size(), 1);
  EXPECT_EQ(dock_.getDutNetworks("L 1")[0]->getName(), "two.s2p");

  ui()->dut_add_button->click();
  ui()->dut_add_button->click();
  // The Select flag adds to the selection instead of replacing it, so a row still selected from
  // before would be removed along with rows 2 and 0.
  ui()->dut_treeview->clearSelection();
  QItemSelectionModel* duts = ui()->dut_treeview->selectionModel();
  duts->select(dock_.dutModel()->index(2, 0), QItemSelectionModel::Select);
  duts->select(dock_.dutModel()->index(0, 0), QItemSelectionModel::Select);
  ui()->dut_remove_button->click();
  EXPECT_EQ(dock_.getDutNames(), QStringList({"L 2"}));
  // The one measurement left belonged to L 1 and goes with it; L 2 never had any.
  EXPECT_EQ(dock_.measurementModel()->rowCount(), 0);
}

// Runs a whole tool in the shared window. SetUp() opens a fresh tool with default settings for
// each test; a test that calculates has to call startSolver() first.
class DeltaL1LToolTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    // The application comes first, because the window and the tool made below are widgets.
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    registerCoreMetaTypes();
    AppSettings::remove("deltal_1l");
    AppSettings::remove("deltal");
    window();
    // run() hands back a weak pointer, made strong here so that the tool lives as long as the
    // fixture needs it. A tool of another type would give null, and a failed assertion in SetUp()
    // keeps the test body from running.
    tool_ = window().list()->run("deltal_1l").toStrongRef().dynamicCast<DeltaL1LTool>();
    ASSERT_TRUE(tool_);
    tool_->restoreUiState("");
  }
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the tool alive past
    // closeTool().
    tool_.reset();
    for (const ToolBasePtr& t : window().list()->getRunningTools("deltal_1l"))
      window().list()->closeTool(t);
    AppSettings::remove("deltal_1l");
    AppSettings::remove("deltal");
    SolverSessionTest::TearDown();
  }
  DeltaL1LDockWidget* dock() const { return tool_->dockWidget(); }

  // Three DUTs of 2, 0 and 3 measurements of 5 in.
  void fillDuts() {
    // Has to agree with the default of 5 inches in measurement(), or the loss per inch would be
    // scaled wrongly.
    dock()->form()->trace_length_spinbox->setValue(5.0);
    for (int d = 0; d < 3; ++d) dock()->form()->dut_add_button->click();
    const int counts[] = {2, 0, 3};
    for (int d = 0; d < 3; ++d) {
      // Measurements go to the selected DUT, so each one is selected before its list is added. The
      // empty list leaves L 2 without any, which covers a DUT with nothing to calculate.
      selectRow(dock()->form()->dut_treeview, d);
      QList<PortNetworkPtr> list;
      for (int m = 0; m < counts[d]; ++m)
        list << measurement(QStringLiteral("d%1_m%2.s4p").arg(d).arg(m));
      dock()->addMeasurements(list);
    }
    // The plots follow the selected DUT, and the tests expect those of L 1.
    selectRow(dock()->form()->dut_treeview, 0);
  }
  // Presses Calculate and waits for the job to end. The result is false when the click starts
  // nothing, as with a wrong port order, or when the job does not end well.
  bool calculate() {
    const SolverJob* before = tool_->job();
    dock()->form()->calculate_button->click();
    SolverJob* job = tool_->job();
    if (!job || job == before)
      return false;
    JobResult finished(*job);
    const bool done = finished.wait();
    EXPECT_TRUE(done) << solverFiles().toStdString();
    // Handles the events still queued when the job ends, so that tables, plots and messages are up
    // to date before the caller looks at them.
    QCoreApplication::processEvents();
    return done && finished.all_ok();
  }

  QSharedPointer<DeltaL1LTool> tool_;
};

TEST_F(DeltaL1LToolTest, PluginAndSharedPanel) {
  EXPECT_EQ(plugin().getName(), "Delta-L+ (1L)");
  EXPECT_EQ(plugin().getKind(), "tool");
  EXPECT_EQ(plugin().getOrder(), 210);
  EXPECT_EQ(tool_->getId(), "deltal_1l");
  EXPECT_EQ(tool_->getTitle(true, false), "Delta-L+ (1L)");
  EXPECT_EQ(tool_->getToolGroup(), 1);
  EXPECT_EQ(tool_->getCategories(), QStringList({"PCB Characterization", "Delta-L+"}));
  for (int action = 0; action <= 5; ++action)
    EXPECT_EQ(tool_->supportsAction(ToolBase::ToolActionType(action)), action == 3);
  QDockWidget* panel = DeltaL1LTool::sharedDock();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->objectName(), "deltal_1l_tool_dock");
  EXPECT_EQ(window().dock_area_, Qt::RightDockWidgetArea);
  // The window and its dock are shared by the tests, and this property records that the dock has
  // already asked for its size. Without the reset and the cleared list, the count below would
  // depend on which tests ran before.
  panel->setProperty("already_shown", false);
  window().resizes_.clear();
  window().show();
  tool_->onToolActivated(ToolBaseWeakPtr(), &window());
  EXPECT_TRUE(panel->isVisible());
  tool_->onToolActivated(ToolBaseWeakPtr(), &window());
  ASSERT_EQ(window().resizes_.size(), 1) << "asked once";
  // The size is cut to a whole number after scaling: a factor of 1.25 gives 500.
  EXPECT_EQ(window().resizes_[0].second, static_cast<int>(400 * getDpiFactor()));
  window().hide();
  const QStringList log = orim_test::collectMessages([] { DeltaL1LTool::setupWindow(&window()); });
  Q_UNUSED(log);
  EXPECT_EQ(DeltaL1LTool::sharedDock(), panel) << "a second set-up creates nothing";
}

// The example tree (testing/data/deltal_1l: two DUTs of two 5 in measurements each, their
// lines numbered 1-3 and 2-4) with the trace length and port order it needs: DUT_A's loss per
// inch at 4 GHz is the closed form of its two measurements, whose dielectric terms differ by 2 %.
// In the default port order the tool names the order and starts nothing.
TEST_F(DeltaL1LToolTest, TheExampleTreeWithItsLengthAndPortOrder) {
  ASSERT_TRUE(startSolver());
  Ui::DeltaL1LDockWidget* form = dock()->form();
  // The port order matters only in Diff. mode, which restoreUiState() switched on in SetUp().
  ASSERT_TRUE(form->diff_mode_checkbox->isChecked());
  form->trace_length_spinbox->setValue(5.0);
  ASSERT_EQ(form->diff_mode_port_order_combo->currentData().toInt(),
            int(Core::PortNetwork::PortOrderOddEven));
  for (const char* dut : {"DUT_A", "DUT_B"}) {
    form->dut_add_button->click();
    // The DUTs are named L 1 and L 2 and sort in the order added, so the last row is the new one.
    selectRow(form->dut_treeview, dock()->dutModel()->rowCount() - 1);
    QList<PortNetworkPtr> list;
    for (const char* file : {"meas_1.s4p", "meas_2.s4p"}) {
      PortNetworkPtr pn(new Core::PortNetwork());
      // The loader returns its error text, and an empty text means success.
      ASSERT_EQ(pn->loadMatrixFromTouchstone(
                    QStringLiteral(ORIM_SOURCE_DIR "/testing/data/deltal_1l/") + dut + "/" + file),
                "");
      pn->setName(file);
      list << pn;
    }
    dock()->addMeasurements(list);
  }
  // Cleared so that the errors counted below come from this click alone.
  user_messages_.clear();
  EXPECT_FALSE(calculate());
  // Each recorded message starts with a digit for its level: 3 is an error, 1 the closing success
  // line. Two DUTs of two files give four errors, one for each file.
  const QStringList errors = user_messages_.filter(QRegularExpression("^3 "));
  EXPECT_EQ(errors.size(), 4) << user_messages_.join('\n').toStdString();
  EXPECT_EQ(errors.filter("The through paths of port order 1→2, 3→4 carry ").size(), 4)
      << user_messages_.join('\n').toStdString();
  // Both DUTs hold a meas_1.s4p: each message names the DUT of its file.
  ASSERT_EQ(dock()->getDutNames().size(), 2);
  for (const QString& dut : dock()->getDutNames())
    for (const char* file : {"meas_1.s4p", "meas_2.s4p"})
      EXPECT_EQ(errors.filter(QStringLiteral("3 %1: \"%2\": ").arg(dut, file)).size(), 1)
          << dut.toStdString() << " " << file << "\n"
          << user_messages_.join('\n').toStdString();
  EXPECT_EQ(tool_->dutInfoModel()->rowCount(), 0);

  // Entry 1 is the sequential order, which fits lines running 1-3 and 2-4.
  form->diff_mode_port_order_combo->setCurrentIndex(1);
  ASSERT_TRUE(calculate()) << outputs_.join('\n').toStdString();
  // The run's own last word, after the refusal above.
  EXPECT_EQ(user_messages_.last(), "1 Calculation complete.")
      << user_messages_.join('\n').toStdString();
  // Per DUT a title row, then the report frequencies (4 GHz first): mean, maximum and minimum.
  // The loss per inch is 20 log10(e) (k sqrt(pi f) + g 2 pi f), k = 1.95e-7, g = 7.3e-13 for
  // DUT_A and 1.5 times that for DUT_B, the second measurement's g 2 % higher.
  const double f = 4e9, db = 20.0 * std::log10(std::exp(1.0));
  // At 4 GHz this term is about 0.190 dB/in. The dielectric term below is about 0.159 for DUT_A,
  // so its mean is 0.190 + 1.01 × 0.159, or about 0.351.
  const double skin = db * 1.95e-7 * std::sqrt(M_PI * f);
  QStandardItemModel* info = tool_->dutInfoModel();
  for (int d = 0; d < 2; ++d) {
    const double dielectric = db * 7.3e-13 * (d == 0 ? 1.0 : 1.5) * 2 * M_PI * f;
    // A block has six rows, the title and five report frequencies, so the 4 GHz rows are 1 and 7.
    const int row = 6 * d + 1;
    ASSERT_LT(row, info->rowCount());
    // The dielectric terms of the two measurements are 1.00 and 1.02 times the base value, and
    // their mean is 1.01 times.
    EXPECT_NEAR(info->item(row, 0)->text().toDouble(), skin + 1.01 * dielectric, 0.002) << d;
    EXPECT_NEAR(info->item(row, 1)->text().toDouble(), skin + 1.02 * dielectric, 0.002) << d;
    EXPECT_NEAR(info->item(row, 2)->text().toDouble(), skin + dielectric, 0.002) << d;
  }

  // The settings text keeps a negative report frequency: refused in the output pane instead
  // of a table row of -4 GHz.
  deltaLWriteFreqPointsGhz({-4.0, 4.0, 8.0, 12.89});
  user_messages_.clear();
  // Redraws from the results at hand without a new job. One bad frequency refuses the whole list:
  // the table ends up empty although the other three points are valid.
  tool_->showResult();
  EXPECT_TRUE(
      user_messages_.contains("3 Report frequencies must be greater than 0 GHz: -4 GHz given."))
      << user_messages_.join('\n').toStdString();
  EXPECT_EQ(info->rowCount(), 0);
}

TEST_F(DeltaL1LToolTest, MeasurementsStoredAsZOrYGiveTheTablesOfTheSFiles) {
  // The example measurements of one DUT as S files and as the same networks stored as Z or
  // Y: the loss and impedance tables of the S files (Z and Y of a line have poles that a
  // resampling before the S form would bend).
  ASSERT_TRUE(startSolver());
  Ui::DeltaL1LDockWidget* form = dock()->form();
  form->trace_length_spinbox->setValue(5.0);
  form->diff_mode_port_order_combo->setCurrentIndex(1);
  using orim_test::StoredForm;
  // S comes first, so the first block of rows is the reference for the other two.
  const StoredForm forms[] = {StoredForm::S, StoredForm::Z, StoredForm::Y};
  for (const StoredForm stored : forms) {
    form->dut_add_button->click();
    selectRow(form->dut_treeview, dock()->dutModel()->rowCount() - 1);
    QList<PortNetworkPtr> list;
    for (const char* file : {"meas_1.s4p", "meas_2.s4p"}) {
      PortNetworkPtr pn(new Core::PortNetwork());
      ASSERT_EQ(pn->loadMatrixFromTouchstone(
                    QStringLiteral(ORIM_SOURCE_DIR "/testing/data/deltal_1l/DUT_A/") + file),
                "");
      // Converted after loading, so the three DUTs hold the same networks and differ only in the
      // stored form.
      pn->setMatrix(orim_test::storedAs(pn->getMatrix(), stored), true);
      pn->setName(file);
      list << pn;
    }
    dock()->addMeasurements(list);
  }
  ASSERT_TRUE(calculate()) << outputs_.join('\n').toStdString();
  // One block of rows per DUT, in the order added; every number of the S block is repeated.
  for (QStandardItemModel* model : {tool_->dutInfoModel(), tool_->summaryModel()}) {
    ASSERT_EQ(model->rowCount() % 3, 0);
    const int block = model->rowCount() / 3;
    ASSERT_GT(block, 1);
    for (int d = 1; d < 3; ++d)
      for (int r = 0; r < block; ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
          // A cell may have no item at all; it counts as empty text.
          const QString expected = model->item(r, c) ? model->item(r, c)->text() : QString();
          const QString got =
              model->item(d * block + r, c) ? model->item(d * block + r, c)->text() : QString();
          // Titles and empty cells do not parse as numbers and are skipped, which is needed
          // because the titles carry different DUT names.
          bool number = false;
          const double value = expected.toDouble(&number);
          if (number) {
            EXPECT_NEAR(got.toDouble(), value, 2e-4) << d << " " << r << " " << c;
          }
        }
  }
}

TEST_F(DeltaL1LToolTest, CalculationPlotsTablesReportAndStaleResults) {
  ASSERT_TRUE(startSolver());
  fillDuts();
  // The script fetches each network once. Five is also the total of fillDuts(), 2 + 0 + 3.
  EXPECT_EQ(DeltaL1LTimeParametersJob::script(5).count("getDataPortNetwork("), 5);
  ASSERT_TRUE(calculate()) << outputs_.join('\n').toStdString();
  // This is a reference to the tool's own map, so the checks further down see its current content.
  // The size of 3 shows that L 2 has an entry of its own, since value() would return an empty one
  // for a missing key too.
  const DeltaL1LDutMap& results = tool_->results();
  ASSERT_EQ(results.size(), 3);
  EXPECT_EQ(results.value("L 1").size(), 2);
  EXPECT_EQ(results.value("L 2").size(), 0);
  EXPECT_EQ(results.value("L 3").size(), 3);
  EXPECT_TRUE(tool_->form()->save_report_button->isEnabled());

  // SDD21: each measurement and the deviation on the right; TDR: one per measurement.
  const auto curves = tool_->dutPlot()->getCurves();
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[2].first->title().text(), "SD_L 1");
  EXPECT_EQ(curves[2].first->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(tool_->tdrPlot()->getCurves().size(), 2u);

  // DUT Information: title rows over five columns, bold; Summary: groups of four.
  QStandardItemModel* info = tool_->dutInfoModel();
  ASSERT_GT(info->rowCount(), 0);
  EXPECT_TRUE(info->item(0, 0)->font().bold());
  EXPECT_EQ(tool_->form()->dut_info_table->columnSpan(0, 0), 5);
  EXPECT_EQ(tool_->summaryModel()->rowCount() % 4, 0);
  EXPECT_EQ(tool_->form()->summary_table->columnSpan(4, 0), 5);
  // The report's column labels; the units in the tool tips of labels and numbers.
  EXPECT_EQ(info->horizontalHeaderItem(0)->text(), "Mean");
  EXPECT_EQ(info->horizontalHeaderItem(0)->toolTip(), "Mean (dB/in)");
  EXPECT_EQ(tool_->summaryModel()->horizontalHeaderItem(4)->toolTip(),
            QString::fromUtf8("Standard Deviation (Ω)"));
  EXPECT_EQ(info->item(1, 0)->toolTip(), info->item(1, 0)->text() + " dB/in");
  EXPECT_EQ(info->item(0, 0)->toolTip(), "") << "the DUT's title row has no unit";
  const QStandardItem* probe = tool_->summaryModel()->item(1, 0);
  ASSERT_NE(probe, nullptr);
  ASSERT_FALSE(probe->text().isEmpty()) << "L 1 has time-domain networks";
  EXPECT_EQ(probe->toolTip(), probe->text() + QString::fromUtf8(" Ω"));

  const QString pdf = folder_.filePath("report.pdf");
  {
    // The scope ends the prepared answers before the preferences dialog further down, which a
    // timer accepts instead.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(pdf));
    tool_->form()->save_report_button->click();
  }
  QProcess text;
  // The "-" sends the text to standard output. If the program is not installed the output is empty
  // and the check fails.
  text.start("pdftotext", {pdf, "-"});
  text.waitForFinished(30000);
  EXPECT_TRUE(text.readAllStandardOutput().contains("Delta-L+ (1L) Report"));

  // Accepted preferences rebuild the tables with two points.
  const int rows = info->rowCount();
  deltaLWriteFreqPointsGhz({4.0, 8.0});
  // Has to be queued before handleActionConfigure(), which blocks in a modal dialog; the dialog's
  // own event loop then fires the timer and accepts it.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      dialog->accept();
  });
  tool_->handleActionConfigure();
  EXPECT_LT(info->rowCount(), rows);

  // A DUT renamed after the calculation has no TDR curves until the next one.
  selectRow(dock()->form()->dut_treeview, 0);
  dock()->dutModel()->item(0)->setText("renamed");
  dock()->onDutTableEditorCommit();
  // "renamed" sorts after "L 2" and "L 3", so its row is looked up instead of assumed.
  selectRow(dock()->form()->dut_treeview, dock()->getDutNames().indexOf("renamed"));
  EXPECT_TRUE(tool_->tdrPlot()->getCurves().empty());
  EXPECT_EQ(results.value("L 1").size(), 2) << "kept under the old name";

  // A solver killed mid-job leaves the results.
  dock()->form()->calculate_button->click();
  ASSERT_TRUE(tool_->job());
  // Attached before the solver is killed, so that the end of the job is not missed.
  JobResult killed(*tool_->job());
  killSolver();
  ASSERT_TRUE(killed.wait());
  EXPECT_EQ(tool_->results().size(), 3);
  // The next calculation needs a solver again, so wait until the session is connected.
  ASSERT_TRUE(waitConnected());

  // A measurement of one point makes the job fail: the results stay, an error line says why.
  selectRow(dock()->form()->dut_treeview, 1);
  const QStringList messages = orim_test::collectMessages([&] {
    // Adding it is an input change: it empties the results first.
    dock()->addMeasurements({measurement("single.s4p", 4, 1)});
    EXPECT_TRUE(tool_->results().isEmpty());
    EXPECT_FALSE(tool_->form()->save_report_button->isEnabled());
    // True even so: the job itself runs to its end, and the failure shows in the empty results and
    // the collected message.
    EXPECT_TRUE(calculate());
  });
  EXPECT_TRUE(tool_->results().isEmpty());
  EXPECT_TRUE(messages.join('\n').contains("Delta-L+ (1L): the solver returned"))
      << messages.join('\n').toStdString();

  // Editing the trace length empties results, the TDR plot and the tables' values.
  dock()->form()->measurement_remove_all_button->click();
  ASSERT_TRUE(calculate());
  ASSERT_FALSE(tool_->results().isEmpty());
  // The spin box sends this signal when the user finishes typing, not when code sets a value, so
  // it is emitted by hand. The length has not changed: the signal alone makes the results stale.
  emit dock()->form()->trace_length_spinbox->editingFinished();
  EXPECT_TRUE(tool_->results().isEmpty());
  EXPECT_TRUE(tool_->tdrPlot()->getCurves().empty());
  EXPECT_FALSE(tool_->form()->save_report_button->isEnabled());
}

}  // namespace
