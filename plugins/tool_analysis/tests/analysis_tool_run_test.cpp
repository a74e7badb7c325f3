// The Analysis tool's calculations through their jobs in the built orim as solver.
#include "plugins/tool_analysis/analysis_tool.h"

#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"
#include "plugins/tool_analysis/eye_analysis_calculate_eye_job.h"
#include "plugins/tool_analysis/tests/analysis_tool_test_page.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_analysis_dock_widget.h"
#include "ui_analysis_tool.h"

#include <QGridLayout>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using orim_test::JobResult;

// Each test starts with a tool that has one network listed, presses the dock's own buttons and
// checks the plots that the finished job leaves on the page.
class AnalysisToolRunTest : public orim_test::SolverSessionTest {
 protected:
  // The application object comes first because Qt widgets cannot be built without it. A failed
  // assertion here keeps the test body from running, so tests may use the tool without a null
  // check.
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    analysis_test::plugin();
    tool_ = ToolBase::create("analysis").dynamicCast<AnalysisTool>();
    ASSERT_TRUE(tool_);
    tool_->setKey("analysis");
    page_ = tool_->run();
    ASSERT_TRUE(page_);
    tool_->restoreUiState("");
    PortNetworkPtr pn(new Core::PortNetwork());
    // The loader answers with a message, and an empty one means success.
    ASSERT_EQ(pn->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/matched_line.s2p"), "");
    dock()->addPortNetworks({pn});
    name_ = pn->getName();
  }
  void TearDown() override {
    tool_.reset();
    SolverSessionTest::TearDown();
  }

  AnalysisDockWidget* dock() const { return tool_->dockWidget(); }
  Ui::AnalysisDockWidget* controls() const { return dock()->ui(); }
  QStringList titles() const {
    QStringList out;
    for (const auto& plot : tool_->plots()) out << plot->getSettings()->plot_title_text_;
    return out;
  }
  // Clicks the button and waits for the job it started.
  bool clickAndWait(QPushButton* button, SolverJob* (*job_of)(AnalysisTool&)) {
    // The job is looked up after the click, since the click is what creates it. A null job means
    // that nothing was started and gives false at once, without a wait.
    button->click();
    SolverJob* job = job_of(*tool_);
    if (!job)
      return false;
    JobResult finished(*job);
    const bool done = finished.wait();
    EXPECT_TRUE(done) << solverFiles().toStdString();
    // The tool's handling of the finished job may still be queued, so pending events run before
    // the caller looks at the plots.
    QCoreApplication::processEvents();
    return done && finished.all_ok();
  }
  static SolverJob* timeJob(AnalysisTool& tool) { return tool.tdrTdtJob(); }
  static SolverJob* eyeJob(AnalysisTool& tool) { return tool.eyeJob(); }

  QSharedPointer<AnalysisTool> tool_;
  QPointer<QWidget> page_;
  QString name_;
};

TEST_F(AnalysisToolRunTest, TimeCalculationShowsTheMatchedLineAtFiftyOhms) {
  ASSERT_TRUE(startSolver());
  controls()->mode_time_domain->setChecked(true);
  controls()->time_auto_assign_channels_button->click();
  ASSERT_TRUE(clickAndWait(controls()->time_calculate_button, timeJob));
  ASSERT_EQ(titles(), (QStringList{"TDR", "TDR Characteristic Impedance",
                                   "TDR Reflection Coefficient", "TDT (Channel 2)"}));
  QGridLayout* grid = tool_->ui()->plots_container_layout;
  int row = -1, column = -1, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(tool_->plots()[3]->getWidget()), &row, &column, &rows,
                        &columns);
  // Plots fill two columns row by row, so index 3 lands in row 3 / 2 = 1, column 3 % 2 = 1.
  EXPECT_EQ(std::make_pair(row, column), std::make_pair(1, 1));

  const QwtPlotCurve* impedance = tool_->plots()[1]->getCurves().at(0).first;
  ASSERT_GT(impedance->dataSize(), 500u);
  size_t checked = 0;
  for (size_t i = 0; i < impedance->dataSize(); ++i) {
    const QPointF p = impedance->sample(i);
    // The impedance is checked from 0.5 ns on; earlier samples may lie outside the 1 ohm
    // tolerance.
    if (p.x() < 0.5)
      continue;
    EXPECT_NEAR(p.y(), 50.0, 1.0) << "at " << p.x() << " ns";
    ++checked;
  }
  // Guards against an empty pass: without the count, a curve ending before 0.5 ns would meet no
  // check in the loop.
  EXPECT_GT(checked, 100u);
}

TEST_F(AnalysisToolRunTest, EyeCalculationShowsOneEyePerInput) {
  ASSERT_TRUE(startSolver());
  controls()->mode_eye_diagram->setChecked(true);
  controls()->eye_bits_spinbox->setValue(7);
  ASSERT_TRUE(clickAndWait(controls()->eye_calculate_button, eyeJob));
  EXPECT_EQ(titles(), QStringList{"Eye Diagram: " + name_});
}

// A run that fails after a good one leaves no plots of the earlier run on the page.
TEST_F(AnalysisToolRunTest, AFailedJobLeavesTheGridEmptyAndTheToolUsable) {
  ASSERT_TRUE(startSolver());
  controls()->mode_time_domain->setChecked(true);
  controls()->time_auto_assign_channels_button->click();
  ASSERT_TRUE(clickAndWait(controls()->time_calculate_button, timeJob));
  ASSERT_EQ(tool_->plots().size(), 4);
  // clickAndWait() would block until the job ended, so the click is made directly. The JobResult
  // is attached before the solver is killed, so that it sees the job end.
  controls()->time_calculate_button->click();
  TdrTdtJob* job = tool_->tdrTdtJob();
  ASSERT_NE(job, nullptr);
  JobResult finished(*job);
  killSolver();
  // wait() tells that the job ended and all_ok() how, so a failed job still gives true here.
  ASSERT_TRUE(finished.wait());
  EXPECT_FALSE(finished.all_ok());
  QCoreApplication::processEvents();
  EXPECT_TRUE(tool_->tdrTdtResults().isEmpty());
  EXPECT_TRUE(tool_->plots().isEmpty());

  // The next run works.
  ASSERT_TRUE(waitConnected());
  // The channels assigned before the first run still hold, so the button alone is enough once the
  // solver is connected again.
  ASSERT_TRUE(clickAndWait(controls()->time_calculate_button, timeJob));
  EXPECT_EQ(tool_->plots().size(), 4);
}

}  // namespace
