// The 2L/3L input dock on its real widgets, offscreen.
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"

#include "ui_deltal_23l_dock_widget.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/units.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "testing/delta_l_traces.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;

// Builds an in-memory network of 50 frequency points. The name carries both arguments, so trace(2,
// 5) is called "2port_5in", the text that the refusal message of a later test quotes.
PortNetworkPtr trace(int ports, double inches) {
  const orim_test::DeltaLLineModel model;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 2e10, 50);
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(ports == 2 ? orim_test::deltaLTwoPortTrace(model, inches, hz)
                           : orim_test::deltaLFourPortTrace(model, inches, hz, true),
                true);
  pn->setName(QStringLiteral("%1port_%2in").arg(ports).arg(inches));
  return pn;
}

// The docks built here carry the ids deltal_2l and deltal_3l, and these are also their settings
// prefixes. Both groups are cleared before and after each test, because a leftover key would
// change the state that the next dock restores and the key count that one test checks.
class DeltaL23LDock : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    registerCoreMetaTypes();
    AppSettings::remove("deltal_3l");
    AppSettings::remove("deltal_2l");
  }
  void TearDown() override {
    AppSettings::remove("deltal_3l");
    AppSettings::remove("deltal_2l");
  }
  // Tells whether the port order widgets are enabled as a group. The group must switch as a whole:
  // if only some of the widgets were enabled, `all` and `any` would differ and the expectation
  // would fail in the calling test. The label of trace 1 is read for `all` and that of trace 3 for
  // `any`.
  static bool pairingEnabled(const DeltaL23LDockWidget& dock) {
    const Ui::DeltaL23LDockWidget* ui = dock.form();
    const bool all =
        ui->trace1_port_order_combo->isEnabled() && ui->trace2_port_order_combo->isEnabled() &&
        ui->trace3_port_order_combo->isEnabled() && ui->trace1_port_order_label->isEnabled();
    const bool any =
        ui->trace1_port_order_combo->isEnabled() || ui->trace2_port_order_combo->isEnabled() ||
        ui->trace3_port_order_combo->isEnabled() || ui->trace3_port_order_label->isEnabled();
    EXPECT_EQ(all, any);
    return all;
  }
};

// Goes through the loading sequence twice, for the tool with two traces and the one with three,
// and checks button and tooltip after each step.
TEST_F(DeltaL23LDock, CalculateEnablesWhenEveryTraceOfTheToolIsLoaded) {
  for (const bool three : {false, true}) {
    DeltaL23LDockWidget dock(three, three ? "deltal_3l" : "deltal_2l");
    QPushButton* calculate = dock.form()->calculate_button;
    // isHidden() tells whether the box itself was hidden. isVisible() would be false for both
    // tools, since the dock is never shown here.
    EXPECT_EQ(dock.form()->trace3_groupbox->isHidden(), !three);
    QSignalSpy changed(&dock, &DeltaL23LDockWidget::inputChanged);
    // A grey Calculate names the traces it waits for.
    EXPECT_EQ(calculate->toolTip(),
              three ? "Load Trace 1, Trace 2, Trace 3 first." : "Load Trace 1, Trace 2 first.");
    dock.setTraceNetwork(1, trace(2, 10));
    EXPECT_FALSE(calculate->isEnabled());
    EXPECT_EQ(calculate->toolTip(), three ? "Load Trace 2, Trace 3 first." : "Load Trace 2 first.");
    dock.setTraceNetwork(2, trace(2, 5));
    // With traces 1 and 2 loaded the two-trace tool is complete, while the three-trace tool still
    // waits for trace 3.
    EXPECT_EQ(calculate->isEnabled(), !three);
    EXPECT_EQ(calculate->toolTip(), three ? "Load Trace 3 first." : "");
    // The two-trace dock takes a third network as well, although its group box is hidden. It stays
    // enabled and signals the change, hence three signals for both tools.
    dock.setTraceNetwork(3, trace(2, 2));
    EXPECT_TRUE(calculate->isEnabled());
    EXPECT_EQ(calculate->toolTip(), "");
    EXPECT_EQ(changed.count(), 3);
    QSignalSpy requested(&dock, &DeltaL23LDockWidget::calculationRequested);
    // A disabled button ignores the click, so the single request also shows that the button really
    // was usable.
    QTest::mouseClick(calculate, Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
  }
}

// A dock without traces leaves the port order open. A 2-port trace 1 disables the choice, and a
// 4-port trace 1 keeps it.
TEST_F(DeltaL23LDock, PortOrderWidgetsFollowThePortCountOfTheFirstTrace) {
  DeltaL23LDockWidget two_port(true, "deltal_3l");
  EXPECT_TRUE(pairingEnabled(two_port));
  two_port.setTraceNetwork(1, trace(2, 10));
  EXPECT_FALSE(pairingEnabled(two_port));

  DeltaL23LDockWidget four_port(true, "deltal_3l");
  four_port.setTraceNetwork(1, trace(4, 10));
  EXPECT_TRUE(pairingEnabled(four_port));
  // The picker shows the mixed-mode trace 1 with SDD21 checked on "Magnitude".
  const ExtendedTabWidget* tabs = four_port.components_widget_->tabWidget();
  // Fatal on a wrong count, because the lines below read the tabs 0 and 1.
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Magnitude");
  EXPECT_EQ(tabs->tabText(1), "Phase");
  const QList<PortNetworkMatrixWidget::Component> checked =
      four_port.components_widget_->getCheckedComponents(-1);
  ASSERT_EQ(checked.size(), 1);
  // The default choice is checked twice: here as the component that the matrix widget reports, and
  // below as the pressed button on the first tab.
  EXPECT_EQ(checked[0], (PortNetworkMatrixWidget::Component{0, 1, 0}));
  // The button is found by its text. The pointer stays null if no button matches, so it is
  // asserted before it is used.
  QPushButton* sdd21 = nullptr;
  for (QPushButton* button : tabs->widget(0)->findChildren<QPushButton*>())
    if (button->text() == "SDD21")
      sdd21 = button;
  ASSERT_NE(sdd21, nullptr);
  EXPECT_TRUE(sdd21->isChecked());
}

TEST_F(DeltaL23LDock, TracesTwoAndThreeFollowThePortCountOfTraceOne) {
  orim_test::AnsweredQuestions answers;
  {
    DeltaL23LDockWidget dock(true, "deltal_3l");
    dock.setTraceNetwork(1, trace(4, 10));
    // The answer is queued first, because the message box opens inside setTraceNetwork() and waits
    // there for its reply.
    answers.answer(Answer::press(QMessageBox::Close));
    dock.setTraceNetwork(2, trace(2, 5));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].title, "Could not Load Matrix");
    EXPECT_EQ(answers.asked()[0].text,
              "The following matrix could not be loaded:\n2port_5in: Invalid number of ports. "
              "A network of 4 ports is needed; this one has 2.");
    // The refused network leaves nothing behind, neither in the trace input nor in the line edit.
    EXPECT_FALSE(dock.getTrace2Input().network);
    EXPECT_TRUE(dock.form()->trace2_input_pn_lineedit->text().isEmpty());
  }
  // Trace 1 is not held to traces 2 and 3; the core refuses the mix when
  // the calculation runs.
  DeltaL23LDockWidget dock(true, "deltal_3l");
  // With trace 1 empty, the 4-port trace 2 decides what trace 3 may be.
  dock.setTraceNetwork(2, trace(4, 5));
  EXPECT_EQ(dock.createTraceChecker(3).allowedPortCounts(), QSet<int>({4}));
  dock.setTraceNetwork(3, trace(4, 2));
  dock.setTraceNetwork(1, trace(2, 10));
  EXPECT_TRUE(dock.getTrace1Input().network);
  // Trace 1 accepts 2 and 4 ports whatever the others hold. Once it is loaded it decides for trace
  // 2, so {2} is allowed there although traces 2 and 3 both hold 4-port networks.
  EXPECT_EQ(dock.createTraceChecker(1).allowedPortCounts(), QSet<int>({2, 4}));
  EXPECT_EQ(dock.createTraceChecker(2).allowedPortCounts(), QSet<int>({2}));
  // Still the one question from the first dock: loading the mixed port counts raised no message.
  EXPECT_EQ(answers.asked().size(), 1u);
}

// The file name is written into the network itself, not just shown: getName() returns
// "line_5in.s2p" afterwards. The tooltip keeps the full path in the notation of the platform.
TEST_F(DeltaL23LDock, ANetworkWithoutANameShowsItsFileName) {
  DeltaL23LDockWidget dock(false, "deltal_2l");
  PortNetworkPtr pn = trace(2, 5);
  pn->setName(QString());
  pn->setMatrixFile("/data/boards/line_5in.s2p");
  dock.setTraceNetwork(2, pn);
  EXPECT_EQ(pn->getName(), "line_5in.s2p");
  EXPECT_EQ(dock.form()->trace2_input_pn_lineedit->text(), "line_5in.s2p");
  EXPECT_EQ(dock.form()->trace2_input_pn_lineedit->toolTip(),
            QDir::toNativeSeparators("/data/boards/line_5in.s2p"));
  // A null network is accepted and leaves the trace empty.
  dock.setTraceNetwork(1, PortNetworkPtr());
  EXPECT_FALSE(dock.getTrace1Input().network);
}

TEST_F(DeltaL23LDock, BrowseLoadsIntoTheTraceOfItsButton) {
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/line_5in.s4p"));
  DeltaL23LDockWidget dock(true, "deltal_3l");
  QTest::mouseClick(dock.form()->trace3_block_browse_button, Qt::LeftButton);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].kind, orim_test::QuestionKind::OpenFile);
  EXPECT_FALSE(dock.getTrace1Input().network);
  EXPECT_FALSE(dock.getTrace2Input().network);
  ASSERT_TRUE(dock.getTrace3Input().network);
  EXPECT_EQ(dock.getTrace3Input().network->getNumPorts(), 4);
  EXPECT_EQ(dock.form()->trace3_input_pn_lineedit->text(), "line_5in.s4p");
  // A completed choice stores the dialog's path under the settings prefix of this tool.
  EXPECT_TRUE(AppSettings::valueExists("deltal_3l/import_export/dialog_path"));
  // The user cancels: the trace stays as it was.
  answers.answer(Answer::cancel(orim_test::QuestionKind::OpenFile));
  QTest::mouseClick(dock.form()->trace3_block_browse_button, Qt::LeftButton);
  EXPECT_EQ(dock.form()->trace3_input_pn_lineedit->text(), "line_5in.s4p");
}

TEST_F(DeltaL23LDock, TheUnitIsCommonToAllTraces) {
  DeltaL23LDockWidget dock(true, "deltal_3l");
  QSignalSpy changed(&dock, &DeltaL23LDockWidget::inputChanged);
  QComboBox* unit = dock.form()->trace1_length_unit_combo;
  ASSERT_EQ(unit->count(), 7);
  // Selected through the item data, so the test does not depend on the order of the entries.
  unit->setCurrentIndex(unit->findData(int(LengthMil)));
  EXPECT_EQ(dock.form()->trace2_length_unit_label->text(), "mil");
  EXPECT_EQ(dock.form()->trace3_length_unit_label->text(), "mil");
  // One change of unit gives one signal, although all three traces take the new unit.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(dock.getTrace3Input().length_unit, int(LengthMil));
  // Setting a spin box from code is no edit.
  dock.form()->trace2_length_spinbox->setValue(7.5);
  EXPECT_EQ(changed.count(), 1);
  // The length is read from the spin box at the time of the call, so the new value arrives even
  // without a signal.
  EXPECT_DOUBLE_EQ(dock.getTrace2Input().length, 7.5);
}

TEST_F(DeltaL23LDock, StateRoundTripsAndFirstStartsWithTheDefaults) {
  {
    // No settings exist yet, so the restore must give the defaults: 10, 5 and 2 inches and the
    // odd-even order, also for the third trace that this two-trace dock hides.
    DeltaL23LDockWidget dock(false, "deltal_2l");
    deltaL23LRestoreDockState(dock, QString());
    const DeltaL23LTraceInput inputs[] = {dock.getTrace1Input(), dock.getTrace2Input(),
                                          dock.getTrace3Input()};
    const double lengths[] = {10, 5, 2};
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(inputs[i].length, lengths[i]);
      EXPECT_EQ(inputs[i].port_order, int(Core::PortNetwork::PortOrderOddEven));
      EXPECT_EQ(inputs[i].length_unit, int(LengthIn));
    }
    EXPECT_EQ(dock.form()->trace2_length_unit_label->text(), "in");

    dock.form()->trace3_port_order_combo->setCurrentIndex(1);
    dock.form()->trace1_length_spinbox->setValue(12.25);
    dock.form()->trace1_length_unit_combo->setCurrentIndex(int(LengthMm));
    // Saved under the other tool's prefix on purpose: the second dock below has the id deltal_3l
    // and reads these keys back.
    deltaL23LSaveDockState(dock, "deltal_3l");
  }
  const QStringList keys = AppSettings::getKeys("deltal_3l");
  // Seven keys: three port orders, three lengths and one unit, which is stored for trace 1 alone
  // because the traces share it.
  EXPECT_EQ(keys.size(), 7) << keys.join(',').toStdString();
  // Port orders and the unit are stored as words instead of combo indexes.
  EXPECT_EQ(AppSettings::getValue("deltal_3l/trace1_port_order_combo").toString(), "oddEven");
  EXPECT_EQ(AppSettings::getValue("deltal_3l/trace3_port_order_combo").toString(), "sequential");
  EXPECT_EQ(AppSettings::getValue("deltal_3l/trace1_length_unit_combo").toString(), "mm");
  EXPECT_DOUBLE_EQ(AppSettings::getValue("deltal_3l/trace3_length_spinbox").toDouble(), 2.0);

  AppSettings::setValue("deltal_3l/trace1_port_order_combo", "sequential");
  AppSettings::setValue("deltal_3l/trace2_port_order_combo", "");
  AppSettings::setValue("deltal_3l/trace2_length_spinbox", "abc");
  DeltaL23LDockWidget dock(true, "deltal_3l");
  deltaL23LRestoreDockState(dock, QString());
  EXPECT_EQ(dock.form()->trace1_port_order_combo->currentIndex(), 1);
  EXPECT_EQ(dock.form()->trace2_port_order_combo->currentIndex(), 1);
  EXPECT_EQ(dock.form()->trace3_port_order_combo->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(dock.getTrace1Input().length, 12.25);
  // The stored "abc" is no number. The length ends at 0.01 and does not fall back to the default
  // of 5.
  EXPECT_DOUBLE_EQ(dock.getTrace2Input().length, 0.01);
  EXPECT_EQ(dock.getTrace1Input().length_unit, int(LengthMm));
}

// getPreparedNetwork() hands out a copy with the port order chosen in the dock. False keeps it
// single-ended, true converts a 4-port network to mixed mode.
TEST_F(DeltaL23LDock, PreparedNetworksAreCopiesWithThePortOrder) {
  DeltaL23LDockWidget dock(false, "deltal_2l");
  const PortNetworkPtr four = trace(4, 10);
  dock.setTraceNetwork(1, four);
  dock.form()->trace1_port_order_combo->setCurrentIndex(1);
  const PortNetworkPtr single = dock.getTrace1Input().getPreparedNetwork(false);
  ASSERT_TRUE(single);
  EXPECT_NE(single, four);
  EXPECT_EQ(single->getPortOrder(), int(Core::PortNetwork::PortOrderSequential));
  EXPECT_EQ(single->getMatrix().getPortDefinitionType(), 0);
  const PortNetworkPtr mixed = dock.getTrace1Input().getPreparedNetwork(true);
  ASSERT_TRUE(mixed);
  EXPECT_NE(mixed->getMatrix().getPortDefinitionType(), 0);
  // The conversion worked on the copy; the network loaded in the dock is still single-ended.
  EXPECT_EQ(four->getMatrix().getPortDefinitionType(), 0);
  EXPECT_FALSE(dock.getTrace2Input().getPreparedNetwork(true));
  const PortNetworkPtr two = trace(2, 5);
  dock.setTraceNetwork(1, two);
  // A 2-port network has no pairs to combine, so it stays single-ended even when mixed mode is
  // asked for.
  EXPECT_EQ(dock.getTrace1Input().getPreparedNetwork(true)->getMatrix().getPortDefinitionType(), 0);
}

}  // namespace
