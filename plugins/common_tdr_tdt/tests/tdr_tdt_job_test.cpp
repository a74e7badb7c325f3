// The TDR/TDT job against the built orim as solver, on matched lines of
// known delay.
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"

#include "common/comm/data_chunk_core.h"
#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <complex>

namespace {

using orim_test::JobResult;

// A matched line: no reflection, and transmission of magnitude 1 whose phase falls with frequency.
// A tau of 100 ps gives a phase of -pi at 5 GHz.
PortNetworkPtr line(double tau, const QString& name, int points = 1000) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(2e7, 2e7, points),
                                      [tau](int r, int c, double f) {
                                        return r != c ? std::polar(1.0, -2 * M_PI * f * tau)
                                                      : std::complex<double>(0.0);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

// Time at which the transmitted step passes half its final value.
double halfStepTime(const Core::TdrTdtResult& r) {
  // The step settles at 0.5, so 0.25 is its half. The first sample above it counts, without
  // interpolation, so the time is only as fine as the sample spacing.
  const QVector<double> t = r.getTdtData(2);
  for (int i = 0; i < t.size(); ++i)
    if (t[i] > 0.25)
      return r.time_[i];
  // A step that does not pass the threshold gives a time no expected delay comes near, so the
  // comparison fails.
  return -1.0;
}

class TdrTdtJobTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    Core::registerTdrTdtMetaTypes();
    // Channels 1 and 2 sit at the two ports of the line; 3 and 4 are detached.
    settings_->setChannelPorts({{1, 1}, {2, 2}, {3, 0}, {4, 0}});
  }

  // Only the start of a line is compared, so the message may go on after it.
  bool reported(const QString& start) const {
    for (const QString& line : outputs_)
      if (line.startsWith(start))
        return true;
    return false;
  }

  // Each test gets a fixture of its own, so a setting changed in one does not reach the next.
  QSharedPointer<Core::TdrTdtSettings> settings_{new Core::TdrTdtSettings()};
};

TEST_F(TdrTdtJobTest, ThreeLinesGiveThreeResultsInOrder) {
  // The settings take id 1 and the networks 2 to 4, while results go back under 0 to 2. The status
  // is set on the last line, so an error thrown in the loop skips it.
  EXPECT_EQ(TdrTdtJob::script(3),
            "var settings = getDataTdrTdtSettings(1);\n"
            "var blocks = [];\n"
            "blocks[blocks.length] = getDataPortNetwork(2);\n"
            "blocks[blocks.length] = getDataPortNetwork(3);\n"
            "blocks[blocks.length] = getDataPortNetwork(4);\n"
            "for (var i = 0; i < blocks.length; ++i) {\n"
            "\tsetProgress(Progress.Value, i / blocks.length);\n"
            "\tvar result = TdrTdt.calculateTdrTdt(blocks[i], settings);  // This throws on "
            "error\n"
            "\tif (result) {\n"
            "\t\tsendDataTdrTdtResult(result, i);\n"
            "\t}\n"
            "}\n"
            "status = true;\n");
  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  // Set up before the job starts, so that the end of the job cannot be missed.
  JobResult finished(job);
  ASSERT_TRUE(
      job.createScript({line(100e-12, "a"), line(200e-12, "b"), line(300e-12, "c")}, settings_));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.script_status_);
  // The three delays differ, so results in the wrong order would show: the half-step times should
  // be 162, 262 and 362 ps.
  ASSERT_EQ(job.results_.size(), 3);
  // The step's centre lies 62 ps after the line delay.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(halfStepTime(*job.results_[k]), (k + 1) * 100e-12 + 62e-12, 3e-12) << k;
  EXPECT_EQ(job.results_[0]->time_.size(), 5000);
  // The job reports its end once, not once per result.
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(TdrTdtJobTest, AFailingNetworkEndsTheScriptAfterTheResultsBeforeIt) {
  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  JobResult finished(job);
  // The middle network has a single frequency point and cannot be calculated. The first has sent
  // its result by then, and the third is not reached.
  ASSERT_TRUE(job.createScript(
      {line(100e-12, "a"), line(100e-12, "one point", 1), line(100e-12, "c")}, settings_));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  // The job itself ended in good order; the failure of the calculation shows only in the script
  // status. A user of the results has to look at both.
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job.script_status_);
  EXPECT_EQ(job.results_.size(), 1);
  EXPECT_TRUE(
      reported("Solver error: calculateTdrTdt: Error calculating TDR / TDT for "
               "\"one point\"."))
      << outputs_.join('|').toStdString();
  EXPECT_TRUE(outputs_.join('|').contains("Empty or invalid matrix supplied."));
}

TEST_F(TdrTdtJobTest, NothingStartsWithoutNetworks) {
  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  JobResult finished(job);
  // Both calls return before a session is opened, which the check on the active session confirms.
  EXPECT_FALSE(job.createScript({}, settings_));
  EXPECT_FALSE(job.runForPortNetwork(PortNetworkPtr(), settings_));
  EXPECT_FALSE(comm()->hasActiveSession());
  // Gives a late end signal time to arrive, without which a count of 0 would prove little.
  spinFor(100);
  EXPECT_EQ(finished.count(), 0);
}

// A stored record with the fitting path on reaches the solver in its binary form; the run is
// refused there in words within seconds (the fit took minutes, and gave 978 V for a 0.5 V step).
TEST_F(TdrTdtJobTest, TheFittingPathIsRefusedInWords) {
  ASSERT_TRUE(startSolver());
  settings_->use_fitting_ = true;
  TdrTdtJob job;
  JobResult finished(job);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(job.runForPortNetwork(line(200e-12, "line"), settings_));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  // A generous bound that still tells a refusal from a fit that runs for minutes.
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job.script_status_);
  EXPECT_TRUE(job.results_.isEmpty());
  EXPECT_TRUE(reported("Solver error: calculateTdrTdt: Error calculating TDR / TDT for \"line\"."))
      << outputs_.join('|').toStdString();
  EXPECT_TRUE(
      outputs_.join('|').contains("The fitting path (responses from a pole-residue fit) is "
                                  "refused: it gives neither a matched line's own step nor its "
                                  "impedance"))
      << outputs_.join('|').toStdString();
}

TEST_F(TdrTdtJobTest, AKilledSolverFinishesTheJobWithFailure) {
  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  JobResult finished(job);
  // A long run (long records of lines with fine frequency steps) that the kill cuts short.
  settings_->period_ = {200.0, TimeNs};
  QVector<PortNetworkPtr> lines;
  for (int k = 0; k < 8; ++k) lines.append(line(100e-12, QString::number(k), 100000));
  ASSERT_TRUE(job.createScript(lines, settings_));
  // Lets the solver get the data and begin, but not finish.
  spinFor(50);
  killSolver();
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  // Unlike a failing calculation, a lost solver makes the job itself fail.
  EXPECT_FALSE(finished.all_ok());
  EXPECT_FALSE(job.script_status_);
}

TEST_F(TdrTdtJobTest, AnUndecodableResultFailsTheJob) {
  ASSERT_TRUE(startSolver());
  TdrTdtJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.runForPortNetwork(line(100e-12, "a"), settings_));
  // A chunk under a result's id that holds no result.
  const QSharedPointer<DataChunkMessage> bad = DataChunkMessage::create(true, 0);
  const LocalMessagePtr received = LocalMessage::createFromData(bad->toParcel().mid(8));
  ASSERT_TRUE(received);
  // Goes in through the job base by the slot's name, so that a decoding error is caught there as
  // for a real message. The direct call delivers it before the event loop can bring the solver's
  // own result.
  QMetaObject::invokeMethod(&job, "dispatchMessage", Qt::DirectConnection,
                            Q_ARG(LocalMessagePtr, received));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_FALSE(finished.all_ok());
  // The result is appended only after decoding, so the bad chunk leaves no half-filled record.
  EXPECT_TRUE(job.results_.isEmpty());
}

}  // namespace
