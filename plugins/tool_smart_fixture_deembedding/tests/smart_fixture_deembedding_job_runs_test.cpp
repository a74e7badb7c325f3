// The wizard with its jobs in the built orim as solver, driven offscreen: the extraction on
// arrival at Fixture Verification, the fixture auto-correction and the "Error Bounds" dialog.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include "core/sfd/sfd_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_error_dialog.h"
#include "testing/event_loop.h"
#include "testing/fixture_example_networks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using Tool = SmartFixtureDeembeddingTool;
using orim_test::Answer;

PortNetworkPtr network(const PelzoParameterMatrix& matrix) {
  auto pn = PortNetworkPtr::create();
  pn->setMatrix(matrix, true);
  return pn;
}

// A 2x-thru of two matched 50 ohm lines of `delay` each.
PelzoParameterMatrix matchedTwoXThru(double delay) {
  orim_test::LineSpec half;
  half.delay_s = delay;
  return orim_test::makeTwoXThru(orim_test::makeLine(half, orim_test::linearFreqs(5e7, 5e7, 400)));
}

class SfdJobRunsTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    registerCoreMetaTypes();
    registerSfdMetaTypes();
    static PluginToolSmartFixtureDeembedding plugin;
    static const bool ready = plugin.init();
    ASSERT_TRUE(ready);
    AppSettings::remove(Tool::kId);
    ASSERT_TRUE(files_.isValid());
    tool_ = ToolBase::create(Tool::kId).dynamicCast<Tool>();
    top_ = tool_->run();
  }
  void TearDown() override {
    delete top_.data();
    tool_.reset();
    AppSettings::remove(Tool::kId);
    SolverSessionTest::TearDown();
  }
  Ui_SmartFixtureDeembeddingWidget* ui() const { return tool_->ui(); }

  QString write(const QString& name, const PelzoParameterMatrix& matrix) {
    const QString path = files_.filePath(name);
    EXPECT_EQ(network(matrix)->saveMatrixToTouchstone(path, false, 0), "");
    return path;
  }
  // Start (2-port DUT, 2-port fixtures) -> total -> Load Thru with the thrus named as given.
  void loadThrus(const PelzoParameterMatrix& total,
                 const QList<QPair<QString, PelzoParameterMatrix>>& thrus) {
    ui()->dut_2_fixture_2_radiobutton->click();
    ui()->next_page_button->click();
    tool_->totalBlockInfo().setBlock(network(total));
    tool_->updateWidgetStates();
    ui()->next_page_button->click();
    ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->load_thru_page);
    QStringList paths;
    for (const auto& thru : thrus) paths << write(thru.first + ".s2p", thru.second);
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles(paths));
    ui()->fixture_2x_add_button->click();
    ASSERT_EQ(tool_->fixtures2x().size(), thrus.size());
    for (int i = 0; i < thrus.size(); ++i) tool_->fixtures2x()[i].name_ = thrus[i].first;
  }
  // Next to Fixture Verification and the end of the extraction it starts.
  bool extract(int expected_fixtures) {
    ui()->next_page_button->click();
    EXPECT_EQ(ui()->tabWidget->currentWidget(), ui()->define_1x_fixture_page);
    return waitUntil([&] { return tool_->fixtures1x().size() >= expected_fixtures; }, 120000);
  }

  // The user message of a script error in the solver.
  bool solverErrorShown() {
    return waitUntil([&] { return outputs_.join("\n").contains("Solver error: "); }, 120000);
  }
  // Lets the end of the failed session reach the job and the tool.
  static void settle() {
    waitUntil([] { return false; }, 500);
  }

  QTemporaryDir files_;
  QSharedPointer<Tool> tool_;
  QPointer<QWidget> top_;
};

TEST_F(SfdJobRunsTest, ArrivingAtFixtureVerificationExtractsEveryThru) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12),
            {{"A", matchedTwoXThru(100e-12)}, {"B", matchedTwoXThru(150e-12)}});
  const QVector<Core::SmartFixture> thrus = tool_->fixtures2x();
  ASSERT_TRUE(extract(4)) << solverFiles().toStdString();
  const QString a = thrus[0].getBlock()->getName();
  EXPECT_TRUE(outputs_.contains(QString("Starting matrix calculation for \"%1\"...").arg(a)))
      << outputs_.join("\n").toStdString();
  EXPECT_TRUE(outputs_.contains(QString("Matrix calculation finished for \"%1\".").arg(a)));
  const QVector<Core::SmartFixture>& extracted = tool_->fixtures1x();
  ASSERT_EQ(extracted.size(), 4);
  const char* names[] = {"*extracted left A", "*extracted right A", "*extracted left B",
                         "*extracted right B"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(extracted[i].name_, names[i]);
    EXPECT_EQ(extracted[i].getSource2xBlock(), thrus[i / 2].getBlock());
    EXPECT_TRUE(extracted[i].getBlock());
    EXPECT_FALSE(extracted[i].time_block_);
    EXPECT_TRUE(extracted[i].extracted_);
    EXPECT_EQ(extracted[i].fixture_type_, thrus[i / 2].fixture_type_);
  }
  EXPECT_EQ(ui()->table1xView->model()->rowCount(), 4);
  EXPECT_EQ(ui()->table1xView->currentIndex().row(), 0);
}

TEST_F(SfdJobRunsTest, TheExtractionNamesFromTheSentListWhenRowsGoMeanwhile) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12),
            {{"A", matchedTwoXThru(100e-12)}, {"B", matchedTwoXThru(150e-12)}});
  const QVector<Core::SmartFixture> thrus = tool_->fixtures2x();
  ui()->next_page_button->click();
  tool_->onFixtureThruRemoveAllButtonClicked();  // while the job runs
  ASSERT_TRUE(tool_->fixtures2x().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return tool_->fixtures1x().size() >= 4; }, 120000))
      << solverFiles().toStdString();
  EXPECT_EQ(tool_->fixtures1x()[3].name_, "*extracted right B");
  EXPECT_EQ(tool_->fixtures1x()[3].getSource2xBlock(), thrus[1].getBlock());
}

TEST_F(SfdJobRunsTest, AFailingExtractionLeavesTheFixtureListAlone) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12), {{"A", matchedTwoXThru(100e-12)}});
  // A 2x-thru without a block reaches the solver as a null network and fails there.
  tool_->fixtures2x()[0].block_.reset();
  ui()->next_page_button->click();
  ASSERT_TRUE(solverErrorShown()) << outputs_.join("\n").toStdString();
  settle();
  EXPECT_TRUE(tool_->fixtures1x().isEmpty());
  EXPECT_EQ(ui()->table1xView->model()->rowCount(), 0);
}

TEST_F(SfdJobRunsTest, AutoCorrectionTakesOnlyASuccessfulResult) {
  ASSERT_TRUE(startSolver());
  // The correction estimates the fixture impedance: the lossy 55 ohm halves of the shared
  // example give it something to estimate, matched lines do not.
  const orim_test::FixtureExample example =
      orim_test::makeFixtureExample(orim_test::linearFreqs(2e7, 2e7, 1000), 1e-6, 0.0, false);
  loadThrus(example.total, {{"A", example.thru}});
  ASSERT_TRUE(extract(2)) << solverFiles().toStdString();
  ui()->next_page_button->click();
  ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->create_structure_page);
  ui()->fixture_quality_calculate_corrected_fixture_button->click();
  ASSERT_TRUE(waitUntil([&] { return !tool_->correctedSettings().fixtures_.isEmpty(); }, 120000))
      << solverFiles().toStdString();
  const Core::SmartFixtureDeembeddingSettings corrected = tool_->correctedSettings();
  ASSERT_EQ(corrected.fixtures_.size(), 2);
  EXPECT_EQ(corrected.port_infos_.size(), 2);

  // A solver killed during the correction: nothing changes.
  ui()->fixture_quality_calculate_corrected_fixture_button->click();
  killSolver();
  ASSERT_TRUE(waitConnected());
  settle();
  ASSERT_EQ(tool_->correctedSettings().fixtures_.size(), 2);
  EXPECT_EQ(tool_->correctedSettings().fixtures_[0].getBlock(), corrected.fixtures_[0].getBlock());
}

TEST_F(SfdJobRunsTest, PlotTheErrorOpensTheErrorBoundsOfTheFirstFixture) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12), {{"A", matchedTwoXThru(100e-12)}});
  ASSERT_TRUE(extract(2)) << solverFiles().toStdString();
  ui()->next_page_button->click();
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used;
  tool_->getSettings(settings, used);
  ASSERT_FALSE(settings.fixtures_.isEmpty());
  const PortNetworkPtr first = settings.fixtures_[0].getBlock();
  ASSERT_TRUE(first);
  size_t points = 0;
  QString title;
  bool modal = false;
  QTimer::singleShot(0, [&] {
    SfdPlotErrorDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<SfdPlotErrorDialog*>(widget); shown && shown->isVisible())
        dialog = shown;
    if (!dialog)
      return;
    modal = dialog->isModal() && dialog->parentWidget() == top_.data();
    title = dialog->windowTitle();
    points = dialog->plot()->getCurves().at(0).first->dataSize();
    dialog->reject();
  });
  // The button's own enabling belongs to the results page; the slot is what it runs.
  tool_->onPlotErrorClicked();
  EXPECT_EQ(title, "Error Bounds");
  EXPECT_TRUE(modal);
  EXPECT_EQ(points, first->getMatrix().getFreqValues(0).size());
}

}  // namespace
