// The fixture time-parameter job against the built orim as solver.
#include "plugins/common_fixture_characterization/common_fixture_characterization_t_parameters_job.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "testing/network_stored_forms.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using orim_test::JobResult;

// Builds a named 55 ohm test line whose delay tells it apart from the others. 500 points keep a
// run short; the kill test asks for 20000 to make one long.
PortNetworkPtr line(double delay, const QString& name, int points = 500) {
  orim_test::LineSpec spec;
  spec.impedance = 55.0;
  spec.delay_s = delay;
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeLine(spec, orim_test::linearFreqs(2e7, 2e7, points)), true);
  pn->setName(name);
  return pn;
}

class FixtureTParametersJobTest : public orim_test::SolverSessionTest {};

// Pins the script text literally, then runs it. Blocks go out under ids 1 to 3 and results return
// under 0 to 2, so an id never clashes with the end marker -1. The delays of 100, 200 and 300 ps
// differ, so results in the wrong order would not match.
TEST_F(FixtureTParametersJobTest, ThreeBlocksComeBackAsTheirTimeParameters) {
  EXPECT_EQ(CommonFixtureCharacterizationTParametersJob::script(3),
            "var blocks = [];\n"
            "blocks[blocks.length] = getDataPortNetwork(1);\n"
            "blocks[blocks.length] = getDataPortNetwork(2);\n"
            "blocks[blocks.length] = getDataPortNetwork(3);\n"
            "var result_pns = Common.calculateTimeParameters(blocks);  // This throws on error\n"
            "for (var i = 0; i < result_pns.length; ++i) {\n"
            "\tsendDataPortNetwork(result_pns[i], i);\n"
            "}\n"
            "status = true;\n");
  ASSERT_TRUE(startSolver());
  const QList<PortNetworkPtr> blocks = {line(100e-12, "a"), line(200e-12, "b"), line(300e-12, "c")};
  CommonFixtureCharacterizationTParametersJob job;
  // Attached to the job before it starts, ahead of any message that could end the run.
  JobResult finished(job);
  ASSERT_TRUE(job.executeCalculateTimeParameters(blocks));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  ASSERT_EQ(job.results_.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // What Common.calculateTimeParameters gives in this process.
    PelzoParameterMatrix expected;
    Core::ParameterMatrixOperations::convertFreqParametersToTime(
        blocks[i]->getMatrix(), expected,
        TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS}, TimeValue{0.0, TimeS});
    // Stops the test on a null result, which the next lines would dereference.
    ASSERT_TRUE(job.results_[i]);
    EXPECT_EQ(job.results_[i]->getName(), blocks[i]->getName());
    // Exact equality, with no tolerance: the samples must survive the trip from the solver process
    // unchanged.
    EXPECT_EQ(job.results_[i]->getMatrix().getFirstValues(), expected.getFirstValues());
  }
}

// Sends one S matrix in three stored forms in a single run. The S block goes first, and its result
// is the reference for the other two.
TEST_F(FixtureTParametersJobTest, BlocksStoredAsZOrYComeBackAsTheTimeParametersOfTheirSForm) {
  // The wizard's time plots and the 1L profiles: a lossy line whose Z and Y have poles at its
  // half-wave resonances gives the time form of its S form.
  orim_test::LineSpec spec;
  spec.impedance = 55.0;
  // With 200 ps of delay the half-wave resonances lie at multiples of 1 / (2 * 200e-12) = 2.5 GHz.
  // The loss keeps Z and Y finite there.
  spec.delay_s = 200e-12;
  spec.loss_sqrt = 1e-6;
  const PelzoParameterMatrix s = orim_test::makeLine(spec, orim_test::linearFreqs(2e7, 2e7, 500));
  QList<PortNetworkPtr> blocks;
  for (const orim_test::StoredForm form :
       {orim_test::StoredForm::S, orim_test::StoredForm::Z, orim_test::StoredForm::Y}) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::storedAs(s, form), true);
    pn->setName(orim_test::storedFormName(form));
    blocks << pn;
  }
  ASSERT_TRUE(startSolver());
  CommonFixtureCharacterizationTParametersJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.executeCalculateTimeParameters(blocks));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  ASSERT_EQ(job.results_.size(), 3);
  const std::vector<double> expected = job.results_[0]->getMatrix().getFirstValues();
  ASSERT_FALSE(expected.empty());
  // Compared relative to the largest sample of the time form.
  double largest = 0.0;
  for (const double v : expected) largest = std::max(largest, std::fabs(v));
  // If every sample were 0, the bound below would be 0 too and even a perfect match would fail as
  // 0 < 0; this check shows the real cause.
  EXPECT_GT(largest, 0.0);
  for (int i = 1; i < 3; ++i) {
    const std::vector<double> got = job.results_[i]->getMatrix().getFirstValues();
    ASSERT_EQ(got.size(), expected.size()) << i;
    double worst = 0.0;
    for (size_t k = 0; k < got.size(); ++k)
      worst = std::max(worst, std::fabs(got[k] - expected[k]));
    // The bound scales with the signal: a largest sample of 0.5 allows a difference below 5e-10.
    EXPECT_LT(worst, 1e-9 * largest) << blocks[i]->getName().toStdString();
    // The blocks passed in must still be stored as Z and Y, so the job may not convert the
    // caller's networks in place.
    EXPECT_EQ(blocks[i]->getMatrix().getParameterType(), i == 1 ? ParameterZ : ParameterY);
  }
}

// Covers the refusals first, while no solver runs, then reuses the same job for a run that is cut
// short.
TEST_F(FixtureTParametersJobTest, NothingStartsWithoutBlocksAndAKilledSolverFails) {
  CommonFixtureCharacterizationTParametersJob job;
  EXPECT_FALSE(job.executeCalculateTimeParameters({}));
  // A valid second block does not make up for a null first one.
  EXPECT_FALSE(job.executeCalculateTimeParameters({PortNetworkPtr(), line(1e-10, "b")}));
  EXPECT_FALSE(job.executeCalculateTimeParameters({line(1e-10, "a")}));  // no solver yet

  ASSERT_TRUE(startSolver());
  // Forty lines with delays from 100 ps to 4 ns.
  QList<PortNetworkPtr> many;
  // A long run that the kill cuts short.
  for (int i = 0; i < 40; ++i) many.append(line(1e-10 * (i + 1), QString::number(i), 20000));
  JobResult finished(job);
  ASSERT_TRUE(job.executeCalculateTimeParameters(many));
  // The job must still report its end after the kill: wait() has to succeed, and only the result
  // may be a failure.
  killSolver();
  ASSERT_TRUE(finished.wait());
  EXPECT_FALSE(finished.all_ok());
}

}  // namespace
