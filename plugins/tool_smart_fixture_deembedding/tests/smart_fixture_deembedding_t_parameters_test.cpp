// The wizard's time-parameter calculations with the built orim as solver, driven offscreen: the
// four refresh buttons of the pages, the fixture-quality chain that runs the fixtures, the total
// structure and the auto-corrected fixtures in turn, and a failed session.

// The generated form first: the shared fixture reaches into it.
#include "ui_smart_fixture_deembedding_widget.h"

#include "plugins/tool_smart_fixture_deembedding/tests/sfd_wizard_solver_test.h"

#include <signal.h>

#include <functional>

namespace {

using orim_test::matchedTwoXThru;

class SfdTParametersTest : public orim_test::SfdWizardSolverTest {};

TEST_F(SfdTParametersTest, EachRefreshButtonStoresTheTimeParametersOfItsBlocks) {
  ASSERT_TRUE(startSolver());
  ASSERT_NO_FATAL_FAILURE(toDefineDeembedding());
  tool_->resultPnInfo().setBlock(orim_test::sfdNetwork(device()));
  struct Case {
    const char* name;
    QPushButton* button;
    std::function<QVector<PortNetworkPtr>()> sources;  // the blocks the row sends
    std::function<QVector<PortNetworkPtr>()> stored;   // their time forms
  };
  Tool& tool = *tool_;
  const auto blocksOf = [](const QVector<Core::SmartFixture>& fixtures, bool time) {
    QVector<PortNetworkPtr> blocks;
    for (const Core::SmartFixture& f : fixtures) blocks << (time ? f.time_block_ : f.block_);
    return blocks;
  };
  const Case cases[] = {
      {"total", ui()->tparameters_total_refresh_button,
       [&] { return QVector<PortNetworkPtr>{tool.totalBlockInfo().block}; },
       [&] { return QVector<PortNetworkPtr>{tool.totalBlockInfo().t_parameters_block}; }},
      {"2x", ui()->tparameters_2x_refresh_button,
       [&] { return blocksOf(tool.fixtures2x(), false); },
       [&] { return blocksOf(tool.fixtures2x(), true); }},
      {"1x", ui()->tparameters_1x_refresh_button,
       [&] { return blocksOf(tool.fixtures1x(), false); },
       [&] { return blocksOf(tool.fixtures1x(), true); }},
      {"result", ui()->tparameters_result_refresh_button,
       [&] { return QVector<PortNetworkPtr>{tool.resultPnInfo().block}; },
       [&] { return QVector<PortNetworkPtr>{tool.resultPnInfo().t_parameters_block}; }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const int plots = tool.plotStParametersCalls();
    // The slot dispatches by sender: the buttons' own enabling belongs to the plots.
    QMetaObject::invokeMethod(row.button, "clicked", Q_ARG(bool, false));
    ASSERT_TRUE(waitUntil(
        [&] {
          for (const PortNetworkPtr& t : row.stored())
            if (!t)
              return false;
          return true;
        },
        120000))
        << outputs_.join("\n").toStdString();
    const QVector<PortNetworkPtr> sources = row.sources();
    const QVector<PortNetworkPtr> stored = row.stored();
    for (int i = 0; i < sources.size(); ++i) {
      EXPECT_NE(stored[i], sources[i]);
      EXPECT_EQ(stored[i]->getNumPorts(), sources[i]->getNumPorts());
    }
    EXPECT_GT(tool.plotStParametersCalls(), plots);
  }
}

TEST_F(SfdTParametersTest, TheFixtureQualityChainRunsEveryStepInOrder) {
  ASSERT_TRUE(startSolver());
  ASSERT_NO_FATAL_FAILURE(toDefineDeembeddingWithCorrectableFixtures());
  Tool& tool = *tool_;
  const auto allTimed = [](const QVector<Core::SmartFixture>& fixtures) {
    for (const Core::SmartFixture& f : fixtures)
      if (f.getBlock() && !f.time_block_)
        return false;
    return !fixtures.isEmpty();
  };
  // Which steps had stored their results when each session began ("1x", "total",
  // "corrected": what was already there).
  QStringList sessions;
  QObject::connect(comm().data(), &LocalMessageComm::sessionBegun, top_.data(), [&] {
    QStringList done;
    if (allTimed(tool.fixtures1x()))
      done << "1x";
    if (tool.totalBlockInfo().t_parameters_block)
      done << "total";
    if (allTimed(tool.correctedSettings().fixtures_))
      done << "corrected";
    sessions << done.join("+");
  });
  const auto runChain = [&] {
    sessions.clear();
    for (Core::SmartFixture& f : tool.fixtures1x()) f.time_block_.reset();
    tool.totalBlockInfo().t_parameters_block.reset();
    const int quality_plots = tool.fixtureQualityPlotCalls();
    ui()->tparameters_fixture_quality_refresh_button->click();
    return waitUntil([&] { return tool.fixtureQualityPlotCalls() > quality_plots; }, 180000);
  };

  // No corrected fixtures yet: the last step starts nothing and replots at once.
  ASSERT_TRUE(runChain()) << outputs_.join("\n").toStdString();
  EXPECT_EQ(sessions, QStringList({"", "1x"}));
  EXPECT_TRUE(tool.totalBlockInfo().t_parameters_block);

  ui()->fixture_quality_calculate_corrected_fixture_button->click();
  ASSERT_TRUE(waitUntil([&] { return !tool.correctedSettings().fixtures_.isEmpty(); }, 120000))
      << outputs_.join("\n").toStdString();
  // The time forms of the uncorrected fixtures went out with them; they do not come back.
  for (const Core::SmartFixture& f : tool.correctedSettings().fixtures_)
    EXPECT_FALSE(f.time_block_);
  const int quality_plots = tool.fixtureQualityPlotCalls();
  ASSERT_TRUE(runChain()) << outputs_.join("\n").toStdString();
  EXPECT_EQ(sessions, QStringList({"", "1x", "1x+total"}));
  EXPECT_TRUE(allTimed(tool.correctedSettings().fixtures_));
  EXPECT_EQ(tool.fixtureQualityPlotCalls(), quality_plots + 1);

  // Without a total the chain goes from the fixtures straight to the corrected fixtures.
  tool.totalBlockInfo().setBlock(PortNetworkPtr());
  ASSERT_TRUE(runChain()) << outputs_.join("\n").toStdString();
  EXPECT_EQ(sessions, QStringList({"corrected", "1x+corrected"}));
}

TEST_F(SfdTParametersTest, ResultsGoToTheSentBlocksWhenRowsGoMeanwhile) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12),
            {{"A", matchedTwoXThru(100e-12)}, {"B", matchedTwoXThru(150e-12)}});
  ASSERT_TRUE(tool_->calculate2xTParameters());
  tool_->fixtures2x().removeFirst();  // A goes while the job runs
  ASSERT_TRUE(waitUntil([&] { return tool_->fixtures2x()[0].time_block_; }, 120000))
      << outputs_.join("\n").toStdString();
  const PortNetworkPtr stored = tool_->fixtures2x()[0].time_block_;
  // B's own time form, computed again on its own: the stored one is B's, not A's.
  tool_->fixtures2x()[0].time_block_.reset();
  ASSERT_TRUE(tool_->calculate2xTParameters());
  ASSERT_TRUE(waitUntil([&] { return tool_->fixtures2x()[0].time_block_; }, 120000));
  const PelzoParameterMatrix& a = stored->getMatrix();
  const PelzoParameterMatrix& b = tool_->fixtures2x()[0].time_block_->getMatrix();
  ASSERT_FALSE(a.getTimePoints().empty());
  ASSERT_EQ(a.getTimePoints(), b.getTimePoints());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(a.getTimeData(r, c), b.getTimeData(r, c)) << r << c;
}

TEST_F(SfdTParametersTest, AFailed2xSessionKeepsTheEarlierTimeParameters) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12), {{"A", matchedTwoXThru(100e-12)}});
  tool_->calculate2xTParameters();
  ASSERT_TRUE(waitUntil([&] { return tool_->fixtures2x()[0].time_block_; }, 120000))
      << outputs_.join("\n").toStdString();
  const PortNetworkPtr earlier = tool_->fixtures2x()[0].time_block_;
  settle();
  const int plots = tool_->plotStParametersCalls();
  // Held stopped, the solver cannot finish the job before it dies, however loaded the machine.
  ASSERT_EQ(::kill(pid_t(solverPid()), SIGSTOP), 0);
  ASSERT_TRUE(tool_->calculate2xTParameters());
  killSolver();
  ASSERT_TRUE(waitConnected());
  settle();
  EXPECT_EQ(tool_->fixtures2x()[0].time_block_, earlier);
  EXPECT_EQ(tool_->plotStParametersCalls(), plots);
}

}  // namespace
