// The "Delta-L+ (2L)" and "Delta-L+ (3L)" tools offscreen in a tool list
// window with their shared docks: plugins, docks, drops, layouts, and the
// calculation against the built orim as solver on the example traces.
#include "plugins/common_deltal_23l/deltal_23l_dock_widget.h"
#include "plugins/common_deltal_23l/deltal_23l_jobs.h"
#include "plugins/common_deltal_23l/deltal_23l_main_widget.h"
#include "plugins/common_deltal_23l/deltal_23l_tool.h"
#include "plugins/tool_deltal_2l/deltal_2l_tool.h"
#include "plugins/tool_deltal_2l/plugin_tool_deltal_2l.h"
#include "plugins/tool_deltal_3l/deltal_3l_tool.h"
#include "plugins/tool_deltal_3l/plugin_tool_deltal_3l.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"
#include "plugins/common_deltal/delta_l_report_table.h"
#include "plugins/common_deltal/deltal_preferences.h"
#include "testing/delta_l_traces.h"
#include "testing/dock_test_window.h"
#include "testing/log_capture.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_deltal_23l_dock_widget.h"
#include "ui_deltal_23l_main_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTimer>
#include <QUrl>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;
using orim_test::JobResult;

// Built at the first call and then shared by the tests, so a test has to reset what it counts. The
// first call must come after the application exists, which SetUp() takes care of. The window is
// never deleted, so its destructor cannot run after the application is gone.
orim_test::DockTestWindow& window() {
  static orim_test::DockTestWindow* instance = [] {
    static PluginToolDeltaL2L two;
    static PluginToolDeltaL3L three;
    // Both tool types are registered before the window is made, so that its list can open them by
    // id.
    EXPECT_TRUE(two.init());
    EXPECT_TRUE(three.init());
    auto* w = new orim_test::DockTestWindow();
    two.setupWindow(w);
    three.setupWindow(w);
    w->resize(1400, 900);
    return w;
  }();
  return *instance;
}

// The loader returns its error text, empty on success. A failed load is reported but does not stop
// the test, which then goes on with the network as it is. No name is set here: the curve titles
// rely on the one that loading gives, such as "line_5in".
PortNetworkPtr example(const char* name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  EXPECT_EQ(pn->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + name), "");
  return pn;
}

// A 4-port trace of the closed-form model up to `top_hz`.
PortNetworkPtr modelTrace(double inches, double top_hz, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  // These ports are numbered odd/even, so the trace works in the default port order, unlike the
  // example files. The 300 points run from 10 MHz to `top_hz`, which lets a test stay below the
  // range that the fit needs.
  pn->setMatrix(orim_test::deltaLFourPortTrace(orim_test::DeltaLLineModel(), inches,
                                               orim_test::evenlySpacedHz(1e7, top_hz, 300), true),
                true);
  pn->setName(name);
  return pn;
}

// Waits up to 30 seconds and returns standard output only. A program that is not installed gives
// an empty text, so the caller's check fails.
QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Keeps the order in which the plot holds its curves, so a comparison with a list checks that
// order too.
QStringList curveTitles(const QSharedPointer<PlotWidget>& plot) {
  QStringList titles;
  for (const auto& entry : plot->getCurves()) titles << entry.first->title().text();
  return titles;
}

// Opens tools in the shared window with a solver session beside it. A test that calculates has to
// call startSolver() first.
class DeltaL23LToolTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    // The application comes first, because the window made at the end of SetUp() is a widget.
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    registerCoreMetaTypes();
    // Clears the settings of both tools and the group they have in common. Some tests store their
    // own report frequencies, while others count on the default five.
    for (const char* key : {"deltal_2l", "deltal_3l", "deltal"}) AppSettings::remove(key);
    window();
  }
  void TearDown() override {
    // The tools are closed while the window and the solver session still exist. The pointers held
    // by the test body are gone by now, so they do not keep a tool alive.
    for (const char* id : {"deltal_2l", "deltal_3l"})
      for (const ToolBasePtr& t : window().list()->getRunningTools(id))
        window().list()->closeTool(t);
    for (const char* key : {"deltal_2l", "deltal_3l", "deltal"}) AppSettings::remove(key);
    SolverSessionTest::TearDown();
  }

  // Opening a tool also makes it the active one. The result is null when the tool is not of the
  // shared class, so the callers assert it before use.
  QSharedPointer<DeltaL23LTool> open(const char* id) {
    return window().list()->run(id).toStrongRef().dynamicCast<DeltaL23LTool>();
  }

  // Returns whether the page accepted the enter event and the drop event, in that order. Both are
  // sent in each case, although Qt would not deliver a drop after a refused enter, so the second
  // value tests the drop handler by itself. The caller keeps ownership of the data.
  static std::pair<bool, bool> dragAndDrop(DeltaL23LTool& tool, QMimeData* data) {
    QWidget* page = tool.getToolWidget();
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }

  // Presses Calculate and waits for the job; false when none started.
  bool calculate(DeltaL23LTool& tool) {
    // The tool deletes its last job before it makes the next, which may then take its
    // address: only a job that outlived the click is the same one.
    const QPointer<SolverJob> before = tool.job();
    tool.dockWidget()->form()->calculate_button->click();
    SolverJob* job = tool.job();
    if (!job || job == before.data())
      return false;
    JobResult finished(*job);
    const bool done = finished.wait();
    EXPECT_TRUE(done) << solverFiles().toStdString();
    // Handles the events still queued when the job ends, so that tables, plots and messages are up
    // to date before the caller looks at them.
    QCoreApplication::processEvents();
    return done && finished.all_ok();
  }

  void loadExamples(DeltaL23LTool& tool) {
    // Longest first, to match the default lengths of 10, 5 and 2 in; that is why no length is set
    // here.
    const char* names[] = {"line_10in.s4p", "line_5in.s4p", "line_2in.s4p"};
    // The example pairs number their ports in sequence (lines 1-3 and 2-4).
    Ui::DeltaL23LDockWidget* form = tool.dockWidget()->form();
    // The third combo exists in the form of the two-trace dock as well, so it can be set without
    // asking how many traces there are.
    for (QComboBox* order : {form->trace1_port_order_combo, form->trace2_port_order_combo,
                             form->trace3_port_order_combo})
      order->setCurrentIndex(1);
    // Traces are counted from 1 and the names from 0, so trace 1 gets line_10in.s4p.
    for (int t = 1; t <= (tool.dockWidget()->hasThreeTraces() ? 3 : 2); ++t)
      tool.dockWidget()->setTraceNetwork(t, example(names[t - 1]));
  }
};

TEST_F(DeltaL23LToolTest, PluginsAndToolsDescribeThemselves) {
  // Fresh plugin objects that are only asked for their descriptions. init() is not called on them,
  // since window() has already registered both tools.
  PluginToolDeltaL2L two;
  PluginToolDeltaL3L three;
  EXPECT_EQ(two.getName(), "Delta-L+ (2L)");
  EXPECT_EQ(three.getName(), "Delta-L+ (3L)");
  for (PluginInterfaceBase* plugin :
       {static_cast<PluginInterfaceBase*>(&two), static_cast<PluginInterfaceBase*>(&three)}) {
    EXPECT_EQ(plugin->getKind(), "tool");
    EXPECT_EQ(plugin->getOrder(), 250);
  }
  for (const char* id : {"deltal_2l", "deltal_3l"}) {
    const QSharedPointer<DeltaL23LTool> tool = open(id);
    ASSERT_TRUE(tool) << id;
    EXPECT_EQ(tool->getId(), id);
    // Character 7 of "deltal_2l" is the digit after the underscore, so the title becomes "Delta-L+
    // (2L)".
    const QString title = QString("Delta-L+ (%1)").arg(id[7] == '2' ? "2L" : "3L");
    EXPECT_EQ(tool->getTitle(true, false), title);
    EXPECT_EQ(tool->getTitle(false, false), title);
    EXPECT_EQ(tool->getToolGroup(), 1);
    EXPECT_EQ(tool->getCategories(), QStringList({"PCB Characterization", "Delta-L+"}));
    for (int action = 0; action <= 5; ++action)
      EXPECT_EQ(tool->supportsAction(ToolBase::ToolActionType(action)), action == 3) << action;
    EXPECT_EQ(tool->getToolWidget()->objectName(),
              id[7] == '2' ? "DeltaL2LWidget" : "DeltaL3LWidget");
  }
}

TEST_F(DeltaL23LToolTest, EachTypeSharesItsDockAndAsksForItsHeightOnce) {
  window().show();
  window().resizes_.clear();
  // The docks are shared by the tests, and this property records that a dock has already asked for
  // its height; resetting it makes the count below independent of the test order. The braced list
  // holds copies of the traits, so the lookup has to work from their values and not their address.
  for (const auto& traits : {DeltaL2LTool::kTraits, DeltaL3LTool::kTraits})
    DeltaL23LTool::sharedDock(traits)->setProperty("already_shown", false);
  const QSharedPointer<DeltaL23LTool> first = open("deltal_2l");
  // The second tool of the type becomes active on opening. Both put their widgets into the same
  // dock, and only the active tool's one is shown.
  const QSharedPointer<DeltaL23LTool> second = open("deltal_2l");
  ASSERT_TRUE(first && second);
  QDockWidget* dock2 = DeltaL23LTool::sharedDock(DeltaL2LTool::kTraits);
  QDockWidget* dock3 = DeltaL23LTool::sharedDock(DeltaL3LTool::kTraits);
  ASSERT_TRUE(dock2 && dock3);
  EXPECT_EQ(dock2->objectName(), "deltal_2l_tool_dock");
  EXPECT_EQ(dock3->objectName(), "deltal_3l_tool_dock");
  EXPECT_TRUE(dock2->isVisible());
  // Asks about the widget within its dock, so the answer does not depend on whether the dock
  // itself is on screen.
  EXPECT_TRUE(second->dockWidget()->isVisibleTo(dock2));
  EXPECT_FALSE(first->dockWidget()->isVisibleTo(dock2));
  window().list()->setActiveTool(first);
  EXPECT_TRUE(first->dockWidget()->isVisibleTo(dock2));
  EXPECT_FALSE(second->dockWidget()->isVisibleTo(dock2));

  const QSharedPointer<DeltaL23LTool> three = open("deltal_3l");
  ASSERT_TRUE(three);
  // Activating a tool of the other type hides this dock and shows its own.
  EXPECT_FALSE(dock2->isVisible());
  EXPECT_TRUE(dock3->isVisible());
  // Switches back and forth to give both docks a chance to ask again; the list below still holds
  // one request for each.
  window().list()->setActiveTool(first);
  window().list()->setActiveTool(three);
  // The offscreen screen is below 1080 pixels: right; each dock asks once.
  EXPECT_EQ(window().dock_area_, Qt::RightDockWidgetArea);
  // 500 and 600 are the sizes in the two kTraits, scaled and cut to whole numbers.
  const QList<QPair<QDockWidget*, int>> expected{{dock2, static_cast<int>(500 * getDpiFactor())},
                                                 {dock3, static_cast<int>(600 * getDpiFactor())}};
  EXPECT_EQ(window().resizes_, expected);
  window().hide();
}

TEST_F(DeltaL23LToolTest, DropsFillTraceOne) {
  const QSharedPointer<DeltaL23LTool> tool = open("deltal_3l");
  ASSERT_TRUE(tool);
  const QString examples = ORIM_SOURCE_DIR "/examples/";
  // Two network files leave open which one is meant, so the drag is refused on entering.
  QMimeData two_files;
  two_files.setUrls({QUrl::fromLocalFile(examples + "line_5in.s4p"),
                     QUrl::fromLocalFile(examples + "line_2in.s4p")});
  EXPECT_EQ(dragAndDrop(*tool, &two_files), std::make_pair(false, false));
  // The script file is ignored, which leaves exactly one network file. The files that could be
  // loaded count, not all the URLs.
  QMimeData one_among_others;
  one_among_others.setUrls({QUrl::fromLocalFile(examples + "deltal_3l.js"),
                            QUrl::fromLocalFile(examples + "line_5in.s4p")});
  EXPECT_EQ(dragAndDrop(*tool, &one_among_others), std::make_pair(true, true));
  EXPECT_EQ(tool->dockWidget()->form()->trace1_input_pn_lineedit->text(), "line_5in.s4p");

  // Dropped blocks are treated differently from files: several are accepted, and the first one
  // fills trace 1.
  std::unique_ptr<QMimeData> blocks(encodePortNetworkBlocksMimeData(
      {modelTrace(10, 2e10, "block_a"), modelTrace(5, 2e10, "block_b")}));
  EXPECT_EQ(dragAndDrop(*tool, blocks.get()), std::make_pair(true, true));
  EXPECT_EQ(tool->dockWidget()->form()->trace1_input_pn_lineedit->text(), "block_a");

  // A 3-port is refused with the loader's box; the drop still counts.
  PortNetworkPtr three_port(new Core::PortNetwork());
  three_port->setMatrix(
      orim_test::makeMatrix(3, orim_test::linearFreqs(1e9, 1e8, 20),
                            [](int r, int c, double) { return r == c ? 0.0 : 0.5; }),
      true);
  three_port->setName("three");
  std::unique_ptr<QMimeData> refused(encodePortNetworkBlocksMimeData({three_port}));
  orim_test::AnsweredQuestions questions;
  // The box is modal and opens inside dragAndDrop(), so its answer has to be prepared beforehand.
  questions.answer(Answer::press(QMessageBox::Close));
  EXPECT_EQ(dragAndDrop(*tool, refused.get()), std::make_pair(true, true));
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].title, "Could not Load Matrix");
  // The refused network does not replace the one loaded before.
  EXPECT_EQ(tool->dockWidget()->form()->trace1_input_pn_lineedit->text(), "block_a");
}

TEST_F(DeltaL23LToolTest, LayoutsOfTwoAndThreeTraces) {
  const QSharedPointer<DeltaL23LTool> two = open("deltal_2l");
  const QSharedPointer<DeltaL23LTool> three = open("deltal_3l");
  ASSERT_TRUE(two && three);
  Ui::DeltaL23LMainWidget* f2 = two->mainWidget()->form();
  Ui::DeltaL23LMainWidget* f3 = three->mainWidget()->form();
  EXPECT_FALSE(two->mainWidget()->insertionLossPlot());
  // Looked up by name because the parts for a third trace are taken out of the two-trace page, and
  // a form pointer would not show that its widget is gone.
  EXPECT_FALSE(two->mainWidget()->findChild<QWidget*>("bottom_divisor_line"));
  EXPECT_FALSE(two->mainWidget()->findChild<QWidget*>("insertion_loss_plot_container"));
  EXPECT_TRUE(f2->uncertainty_plot_radios_container->isHidden());
  // The row headers name the trace pairs. Two traces form a single pair, so there is nothing to
  // tell apart.
  EXPECT_TRUE(f2->trace_report_tableview->verticalHeader()->isHidden());
  EXPECT_TRUE(f2->freq_report_tableview->verticalHeader()->isHidden());
  EXPECT_TRUE(qobject_cast<QHBoxLayout*>(f2->report_table_container->layout()));

  EXPECT_TRUE(three->mainWidget()->insertionLossPlot());
  EXPECT_FALSE(f3->uncertainty_plot_radios_container->isHidden());
  EXPECT_FALSE(f3->trace_report_tableview->verticalHeader()->isHidden());
  // Before the first calculation neither tool has results, so both exports start out disabled.
  for (Ui::DeltaL23LMainWidget* f : {f2, f3}) {
    EXPECT_TRUE(f->input_params_container->isHidden());
    EXPECT_FALSE(f->save_pdf_report_button->isEnabled());
    EXPECT_FALSE(f->export_uncertainty_data_button->isEnabled());
  }
  EXPECT_EQ(three->mainWidget()->inputPlot()->getSettings()->plot_title_text_, "Input");
  EXPECT_TRUE(three->mainWidget()->inputPlot()->getCurves().empty());
}

// Two traces with the one setting the example pairs need, their port order (the default lengths
// are theirs, 10 in and 5 in): the length difference measures the line's closed-form loss per
// inch.
// In the default order the solver names the port order, never reaching the inverse of a block
// without transmission.
TEST_F(DeltaL23LToolTest, TwoTracesOfTheExamples) {
  ASSERT_TRUE(startSolver());
  const QSharedPointer<DeltaL23LTool> tool = open("deltal_2l");
  ASSERT_TRUE(tool);
  Ui::DeltaL23LDockWidget* form = tool->dockWidget()->form();
  EXPECT_EQ(form->trace1_length_spinbox->value(), 10.0);
  EXPECT_EQ(form->trace2_length_spinbox->value(), 5.0);
  // The port orders are left at their default on purpose; the first run has to fail because of
  // them.
  tool->dockWidget()->setTraceNetwork(1, example("line_10in.s4p"));
  tool->dockWidget()->setTraceNetwork(2, example("line_5in.s4p"));
  for (QComboBox* order : {form->trace1_port_order_combo, form->trace2_port_order_combo})
    ASSERT_EQ(order->currentText(), "1→2, ..., 2N-1→2N");
  calculate(*tool);  // the job ends, its script refused: no result
  EXPECT_TRUE(tool->mainWidget()->result_pns_.isEmpty());
  const QString refused = outputs_.join('\n');
  EXPECT_TRUE(refused.contains("The through paths of port order 1→2, 3→4 carry "))
      << refused.toStdString();
  EXPECT_TRUE(refused.contains("please check the port order.")) << refused.toStdString();
  EXPECT_FALSE(refused.contains("Cannot calculate inverse complex matrix."))
      << refused.toStdString();
  EXPECT_EQ(tool->mainWidget()->freqReportModel()->rowCount(), 0);

  // Entry 1 is the sequential order, which fits lines running 1-3 and 2-4.
  for (QComboBox* order : {form->trace1_port_order_combo, form->trace2_port_order_combo})
    order->setCurrentIndex(1);
  ASSERT_TRUE(calculate(*tool)) << outputs_.join('\n').toStdString();
  // The run's own last word, after the refusal above.
  ASSERT_FALSE(user_messages_.isEmpty());
  EXPECT_EQ(user_messages_.last(), "1 Calculation complete.")
      << user_messages_.join('\n').toStdString();
  QStandardItemModel* freq = tool->mainWidget()->freqReportModel();
  ASSERT_GE(freq->rowCount(), 2);
  // Each frequency has a title row followed by one row for each trace pair. Row 1 is therefore
  // L1-L2 at 4 GHz, with the loss per inch in column 1.
  EXPECT_EQ(freq->item(0, 0)->text(), "Frequency: 4.00 GHz");
  EXPECT_EQ(freq->horizontalHeaderItem(1)->text(), "dB/in");
  // The two traces differ by 10 − 5 = 5 in. Dividing the difference of their losses by 5 leaves
  // the loss of the line itself, which the closed form gives directly.
  EXPECT_NEAR(freq->item(1, 1)->text().toDouble(), orim_test::exampleTraceLossDbPerInch(4e9),
              0.002);
}

TEST_F(DeltaL23LToolTest, ThreeTracesEndToEnd) {
  ASSERT_TRUE(startSolver());
  const QSharedPointer<DeltaL23LTool> tool = open("deltal_3l");
  ASSERT_TRUE(tool);
  DeltaL23LMainWidget* page = tool->mainWidget();
  loadExamples(*tool);
  // With this button checked, each trace is drawn by magnitude and by phase: 3 × 2 = 6 curves,
  // half of them on the right axis.
  tool->dockWidget()->components_widget_->setButtonChecked(1, 1, 0, true);
  const QStringList inputs = curveTitles(page->inputPlot());
  EXPECT_EQ(inputs.size(), 6) << inputs.join('|').toStdString();
  EXPECT_TRUE(inputs.contains("line_5in SDD21 (Magn.)")) << inputs.join('|').toStdString();
  EXPECT_TRUE(inputs.contains("line_2in SDD21 (Phase)")) << inputs.join('|').toStdString();
  int right = 0;
  for (const auto& entry : page->inputPlot()->getCurves())
    right += entry.first->yAxis() == QwtPlot::yRight ? 1 : 0;
  EXPECT_EQ(right, 3);

  ASSERT_TRUE(calculate(*tool)) << outputs_.join('\n').toStdString();
  // Three traces form three pairs, and each pair gives one result network.
  ASSERT_EQ(page->result_pns_.size(), 3) << outputs_.join('\n').toStdString();
  EXPECT_EQ(page->traceReportModel()->rowCount(), 3);
  EXPECT_EQ(page->traceReportModel()->verticalHeaderItem(1)->text(), "L2-L3");
  // The impedances have one row with a column for each trace, unlike the trace report, which has a
  // row for each pair.
  ASSERT_EQ(page->impedanceReportModel()->rowCount(), 1);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(page->impedanceReportModel()->item(0, c)->text().toDouble(), 90.0, 0.6);
  QStandardItemModel* freq = page->freqReportModel();
  // Four rows, the title and three pairs, for each of the five default frequencies make 20.
  ASSERT_EQ(freq->rowCount(), 4 * 5);
  EXPECT_EQ(freq->item(0, 0)->text(), "Frequency: 4.00 GHz");
  EXPECT_TRUE(freq->item(0, 0)->font().bold());
  EXPECT_EQ(page->form()->freq_report_tableview->columnSpan(0, 0), 2);
  EXPECT_EQ(freq->verticalHeaderItem(2)->text(), "L2-L3");
  // The loss per inch at 4 GHz is the traces' closed form (to the fit and a grid step).
  EXPECT_NEAR(freq->item(1, 1)->text().toDouble(), orim_test::exampleTraceLossDbPerInch(4e9),
              0.002);
  EXPECT_TRUE(page->form()->save_pdf_report_button->isEnabled());

  const QSharedPointer<PlotWidget> uncertainty = page->uncertaintyPlot();
  // This plot shows one pair at a time, chosen by the radio buttons; the insertion loss plot shows
  // all three together.
  EXPECT_EQ(curveTitles(uncertainty), QStringList({"Fitted", "Insertion Loss"}));
  EXPECT_EQ(uncertainty->getSettings()->plot_title_text_, "Uncertainty Report (L1-L2)");
  EXPECT_EQ(curveTitles(page->insertionLossPlot()).size(), 3);
  page->form()->up_l2l3_radio->setChecked(true);
  EXPECT_EQ(uncertainty->getSettings()->plot_title_text_, "Uncertainty Report (L2-L3)");

  // Files: the PDF, the uncertainty data, an unwritable target and a cancel.
  const QString pdf = folder_.filePath("report.pdf");
  const QString csv = folder_.filePath("uncertainty.csv");
  {
    orim_test::AnsweredQuestions questions;
    // The answers are used up in the order given. The third path lies below report.pdf, which is a
    // plain file by then, so it cannot be opened whatever the user's permissions; the PDF must
    // therefore be saved first. That click asks twice, for the name and with the error box, so
    // four clicks make five questions and the box is number 3 counted from 0.
    questions.answer(Answer::saveFile(pdf))
        .answer(Answer::saveFile(csv))
        .answer(Answer::saveFile(folder_.filePath("report.pdf/u.csv")))
        .answer(Answer::press(QMessageBox::Ok))
        .answer(Answer::cancel(orim_test::QuestionKind::SaveFile));
    page->form()->save_pdf_report_button->click();
    page->form()->export_uncertainty_data_button->click();
    page->form()->export_uncertainty_data_button->click();
    page->form()->export_uncertainty_data_button->click();
    ASSERT_EQ(questions.asked().size(), 5u);
    EXPECT_EQ(questions.asked()[3].title, "Cannot Export Uncertainty Data");
    EXPECT_TRUE(questions.asked()[3].text.startsWith("Cannot save to file: "))
        << questions.asked()[3].text.toStdString();
  }
  // 612 x 792 points is US Letter, 8.5 x 11 in at 72 points to the inch.
  EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+612 x 792 pts")));
  EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains("Delta-L+ Report"));
  QFile written(csv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The file has to match a table built directly from the results. The frequencies and lengths
  // written out here are the defaults, so a change of those has to be repeated here.
  EXPECT_EQ(written.readAll(), deltaLTableToCsvText(deltaL23LBuildFreqReportTable(
                                   page->result_pns_, {4, 8, 12.89, 16, 28}, FrequencyGHz,
                                   {10, LengthIn}, {5, LengthIn}, {2, LengthIn})));

  // Accepted preferences redraw with the stored points.
  deltaLWriteFreqPointsGhz({4.0, 8.0});
  // Has to be queued before handleActionConfigure(), which blocks in a modal dialog; the dialog's
  // own event loop then fires the timer and accepts it.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      dialog->accept();
  });
  tool->handleActionConfigure();
  // The same four rows for each frequency, now for two of them. No new calculation was needed.
  EXPECT_EQ(freq->rowCount(), 4 * 2);

  // A solver killed mid-job leaves the results.
  tool->dockWidget()->form()->calculate_button->click();
  ASSERT_TRUE(tool->job());
  // Attached before the solver is killed, so that the end of the job is not missed.
  JobResult killed(*tool->job());
  killSolver();
  ASSERT_TRUE(killed.wait());
  EXPECT_FALSE(killed.all_ok());
  EXPECT_EQ(page->result_pns_.size(), 3);
  EXPECT_EQ(freq->rowCount(), 4 * 2);

  // A new length makes the results stale: all of it is cleared.
  tool->dockWidget()->form()->trace1_length_spinbox->setValue(12.0);
  // Setting the value from code does not send this signal, which the spin box keeps for the end of
  // the user's typing, so it is emitted by hand.
  emit tool->dockWidget()->form()->trace1_length_spinbox->editingFinished();
  EXPECT_TRUE(page->result_pns_.isEmpty());
  EXPECT_TRUE(page->time_pns_.isEmpty());
  EXPECT_EQ(page->traceReportModel()->rowCount(), 0);
  EXPECT_EQ(page->impedanceReportModel()->rowCount(), 0);
  EXPECT_EQ(freq->rowCount(), 0);
  EXPECT_TRUE(uncertainty->getCurves().empty());
  EXPECT_TRUE(page->insertionLossPlot()->getCurves().empty());
  EXPECT_FALSE(page->form()->save_pdf_report_button->isEnabled());
  EXPECT_FALSE(page->form()->export_uncertainty_data_button->isEnabled());
}

TEST_F(DeltaL23LToolTest, TracesBelowTenGigahertzReportTheFitAndKeepTheOtherTables) {
  ASSERT_TRUE(startSolver());
  const QSharedPointer<DeltaL23LTool> tool = open("deltal_2l");
  ASSERT_TRUE(tool);
  // Ending at 9 GHz leaves too little range for the fit, while the solver's part of the work still
  // succeeds.
  tool->dockWidget()->setTraceNetwork(1, modelTrace(10, 9e9, "long"));
  tool->dockWidget()->setTraceNetwork(2, modelTrace(5, 9e9, "short"));
  // An assertion inside the lambda leaves only the lambda, so the checks below run even after it
  // has failed.
  const QStringList messages = orim_test::collectMessages([&] { ASSERT_TRUE(calculate(*tool)); });
  DeltaL23LMainWidget* page = tool->mainWidget();
  ASSERT_EQ(page->result_pns_.size(), 1);
  EXPECT_FALSE(messages.isEmpty());
  // These two tables do not depend on the fit and are filled even so; the frequency table needs it
  // and stays empty.
  EXPECT_EQ(page->traceReportModel()->rowCount(), 1);
  EXPECT_EQ(page->impedanceReportModel()->rowCount(), 1);
  EXPECT_EQ(page->freqReportModel()->rowCount(), 0);
  // The curve "Fitted" is missing, and the insertion loss is still drawn.
  EXPECT_EQ(curveTitles(page->uncertaintyPlot()), QStringList({"Insertion Loss"}));
  // Without a fit there is no report to write, and the run says so last.
  EXPECT_FALSE(page->form()->save_pdf_report_button->isEnabled());
  EXPECT_FALSE(page->form()->export_uncertainty_data_button->isEnabled());
  ASSERT_FALSE(user_messages_.isEmpty());
  // Level 2 lies between the plain success, 1, and the failure, 3, because part of the results can
  // be used.
  EXPECT_EQ(user_messages_.last(),
            "2 Calculation complete: the loss per inch could not be fitted, see the errors above.")
      << user_messages_.join('\n').toStdString();
}

// Two traces of one length: the job succeeds, the loss per inch cannot be formed, and the
// exports stay disabled as after any failed calculation instead of asking for a file name
// and writing nothing. The run ends on its failure, not on the success words.
TEST_F(DeltaL23LToolTest, EqualTraceLengthsLeaveTheExportsDisabled) {
  ASSERT_TRUE(startSolver());
  for (const char* id : {"deltal_2l", "deltal_3l"}) {
    // Adds the tool's id to each failure message, since both passes go through the same lines.
    SCOPED_TRACE(id);
    const QSharedPointer<DeltaL23LTool> tool = open(id);
    ASSERT_TRUE(tool);
    const bool three = tool->dockWidget()->hasThreeTraces();
    Ui::DeltaL23LDockWidget* form = tool->dockWidget()->form();
    // Only the lengths of traces 1 and 2 are made equal. With three traces the other pairs still
    // differ, and yet the whole report is withheld.
    for (QDoubleSpinBox* length : {form->trace1_length_spinbox, form->trace2_length_spinbox}) {
      length->setValue(5.0);
      emit length->editingFinished();
    }
    // The networks themselves are 10 and 5 in long; only the entered lengths agree. So the job
    // succeeds, and the problem arises afterwards, when the loss would be divided by 5 − 5 = 0 in.
    tool->dockWidget()->setTraceNetwork(1, modelTrace(10, 20e9, "long"));
    tool->dockWidget()->setTraceNetwork(2, modelTrace(5, 20e9, "short"));
    if (three)
      tool->dockWidget()->setTraceNetwork(3, modelTrace(2, 20e9, "shortest"));
    // Without this, messages from the first tool's pass would be searched again in the second.
    user_messages_.clear();
    const QStringList messages = orim_test::collectMessages([&] { ASSERT_TRUE(calculate(*tool)); });
    DeltaL23LMainWidget* page = tool->mainWidget();
    // The result networks are there, one for each pair, although no loss per inch follows from
    // them.
    ASSERT_EQ(page->result_pns_.size(), three ? 3 : 1);
    EXPECT_TRUE(messages.join('\n').contains("The traces of L1-L2 have the same length."))
        << messages.join('\n').toStdString();
    EXPECT_EQ(page->freqReportModel()->rowCount(), 0);
    EXPECT_TRUE(page->uncertaintyPlot()->getCurves().empty());
    EXPECT_FALSE(page->form()->save_pdf_report_button->isEnabled());
    EXPECT_FALSE(page->form()->export_uncertainty_data_button->isEnabled());
    ASSERT_FALSE(user_messages_.isEmpty());
    EXPECT_EQ(user_messages_.last(),
              "3 Calculation failed: no loss per inch could be formed from the results, see the "
              "errors above.")
        << user_messages_.join('\n').toStdString();
    // Searches the whole list and not just its end, so a success line followed by the failure
    // would be caught as well.
    EXPECT_FALSE(user_messages_.contains("1 Calculation complete."))
        << user_messages_.join('\n').toStdString();
  }
}

}  // namespace
