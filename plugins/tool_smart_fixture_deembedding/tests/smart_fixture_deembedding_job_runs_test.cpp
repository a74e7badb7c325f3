// The wizard with its jobs in the built orim as solver, driven offscreen: the extraction on
// arrival at Fixture Verification, the fixture auto-correction and the "Error Bounds" dialog.

// The generated form first: the shared fixture reaches into it.
#include "ui_smart_fixture_deembedding_widget.h"

#include "plugins/tool_smart_fixture_deembedding/tests/sfd_wizard_solver_test.h"

#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_error_dialog.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <qwt_plot_curve.h>

namespace {

using orim_test::matchedTwoXThru;

// Adds nothing to the shared wizard fixture, which supplies tool_, ui(), outputs_ and the solver
// helpers. Each test starts its own solver first, because the wizard pages launch their jobs on
// it.
class SfdJobRunsTest : public orim_test::SfdWizardSolverTest {};

TEST_F(SfdJobRunsTest, ArrivingAtFixtureVerificationExtractsEveryThru) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12),
            {{"A", matchedTwoXThru(100e-12)}, {"B", matchedTwoXThru(150e-12)}});
  const QVector<Core::SmartFixture> thrus = tool_->fixtures2x();
  // Two thrus give two halves each, hence four fixtures.
  ASSERT_TRUE(extract(4)) << solverFiles().toStdString();
  const QString a = thrus[0].getBlock()->getName();
  EXPECT_TRUE(outputs_.contains(QString("Starting matrix calculation for \"%1\"...").arg(a)))
      << outputs_.join("\n").toStdString();
  EXPECT_TRUE(outputs_.contains(QString("Matrix calculation finished for \"%1\".").arg(a)));
  const QVector<Core::SmartFixture>& extracted = tool_->fixtures1x();
  ASSERT_EQ(extracted.size(), 4);
  const char* names[] = {"*extracted left A", "*extracted right A", "*extracted left B",
                         "*extracted right B"};
  // The halves come back in pairs, left before right, so i / 2 is the thru a half was cut from: 0
  // and 1 belong to A, 2 and 3 to B.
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
  // A copy, not a reference: it keeps the blocks reachable for the comparison after the wizard's
  // own list has been emptied.
  const QVector<Core::SmartFixture> thrus = tool_->fixtures2x();
  ui()->next_page_button->click();
  tool_->onFixtureThruRemoveAllButtonClicked();  // while the job runs
  ASSERT_TRUE(tool_->fixtures2x().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return tool_->fixtures1x().size() >= 4; }, 120000))
      << solverFiles().toStdString();
  // Entry 3 is the right half of the second thru. The wizard's list is empty by now, so both the
  // name and the source block must come from what the job took along when it started.
  EXPECT_EQ(tool_->fixtures1x()[3].name_, "*extracted right B");
  EXPECT_EQ(tool_->fixtures1x()[3].getSource2xBlock(), thrus[1].getBlock());
}

TEST_F(SfdJobRunsTest, AFailingExtractionLeavesTheFixtureListAlone) {
  ASSERT_TRUE(startSolver());
  loadThrus(matchedTwoXThru(100e-12), {{"A", matchedTwoXThru(100e-12)}});
  // A 2x-thru without a block reaches the solver as a null network and fails there.
  tool_->fixtures2x()[0].block_.reset();
  ui()->next_page_button->click();
  // The error has to be seen before the list is checked. An empty list would also be found while
  // the job is still running, and the test would then prove nothing.
  ASSERT_TRUE(solverErrorShown()) << outputs_.join("\n").toStdString();
  settle();
  EXPECT_TRUE(tool_->fixtures1x().isEmpty());
  EXPECT_EQ(ui()->table1xView->model()->rowCount(), 0);
}

TEST_F(SfdJobRunsTest, AutoCorrectionTakesOnlyASuccessfulResult) {
  ASSERT_TRUE(startSolver());
  ASSERT_NO_FATAL_FAILURE(toDefineDeembeddingWithCorrectableFixtures());
  // Only the increase counts, since reaching this page may already have plotted.
  const int plots = tool_->fixtureQualityPlotCalls();
  ui()->fixture_quality_calculate_corrected_fixture_button->click();
  ASSERT_TRUE(waitUntil([&] { return !tool_->correctedSettings().fixtures_.isEmpty(); }, 120000))
      << solverFiles().toStdString();
  // The accepted result is copied here as the reference for the two failing runs below.
  const Core::SmartFixtureDeembeddingSettings corrected = tool_->correctedSettings();
  ASSERT_EQ(corrected.fixtures_.size(), 2);
  EXPECT_EQ(corrected.port_infos_.size(), 2);
  EXPECT_EQ(tool_->fixtureQualityPlotCalls(), plots + 1);
  // Compares the block pointer rather than the matrix, so even an equal record put in place of the
  // first one would be noticed. The plot count must also stay at one above the start, which shows
  // that a failed run does not redraw.
  const auto unchanged = [&] {
    ASSERT_EQ(tool_->correctedSettings().fixtures_.size(), 2);
    EXPECT_EQ(tool_->correctedSettings().fixtures_[0].getBlock(),
              corrected.fixtures_[0].getBlock());
    EXPECT_EQ(tool_->fixtureQualityPlotCalls(), plots + 1);
  };

  // A script error: a 4-port fixture on the 2-port total is refused in the solver.
  const PortNetworkPtr kept_block = tool_->fixtures1x()[0].getBlock();
  tool_->fixtures1x()[0].block_ = orim_test::sfdNetwork(orim_test::randomPassive(4, 1000, 3));
  ui()->fixture_quality_calculate_corrected_fixture_button->click();
  ASSERT_TRUE(solverErrorShown()) << outputs_.join("\n").toStdString();
  settle();
  unchanged();

  // A solver killed during the correction.
  tool_->fixtures1x()[0].block_ = kept_block;
  ui()->fixture_quality_calculate_corrected_fixture_button->click();
  killSolver();
  // The solver has to be connected again before the check, so that the loss of the old one has
  // been dealt with by then.
  ASSERT_TRUE(waitConnected());
  settle();
  unchanged();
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
  // Queued before the slot is called, because the slot returns only when the modal dialog closes.
  // The timer fires in the dialog's own event loop, notes what the test needs and rejects the
  // dialog to let the slot go on. If no dialog is found, the initial values stay and the
  // expectations at the end fail.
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
  // The first curve must have one point for each frequency of the first fixture in the settings
  // the wizard assembles.
  EXPECT_EQ(points, first->getMatrix().getFreqValues(0).size());
}

}  // namespace
