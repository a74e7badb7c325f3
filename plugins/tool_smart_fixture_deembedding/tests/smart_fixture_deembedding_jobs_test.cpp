// The wizard's three jobs against the built orim as solver: their scripts as
// golden files, what they send and how they collect what comes back.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"

#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_meta_types.h"
#include "libraries/support/units.h"
#include "testing/fixture_example_networks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::JobResult;

// Reads an expected script from the golden directory. The open check does not stop the test: a
// missing file is reported by name and gives an empty string, so the comparison with the script
// fails as well.
QString golden(const char* name) {
  QFile file(QStringLiteral(SFD_GOLDEN_DIR "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// Wraps a matrix in a named network. The name matters to the extraction, whose progress messages
// quote it.
PortNetworkPtr network(const PelzoParameterMatrix& matrix, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setName(name);
  return pn;
}

// A 2x-thru of two matched lines of `delay` each.
PortNetworkPtr matchedTwoXThru(double delay, const QString& name) {
  orim_test::LineSpec half;
  half.delay_s = delay;
  return network(
      orim_test::makeTwoXThru(orim_test::makeLine(half, orim_test::linearFreqs(5e7, 5e7, 400))),
      name);
}

// The input record for an extraction: a whole 2x-thru, unlike the halves in makeExample(), which
// are already cut and carry just a block.
Core::SmartFixture fixtureOf(const PortNetworkPtr& block) {
  Core::SmartFixture fixture;
  fixture.setBlock(block);
  fixture.fixture_type_ = Core::SmartFixture2xThru;
  fixture.tdr_method_ = true;
  return fixture;
}

// The largest distance between two matrices' complex elements.
double maxDistance(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  EXPECT_EQ(a.getNumPorts(), b.getNumPorts());
  EXPECT_EQ(a.getFreqValues(FrequencyHz), b.getFreqValues(FrequencyHz));
  const size_t n = a.getNumPorts();
  double worst = 0.0;
  for (size_t p = 0; p < a.getFreqValues(FrequencyHz).size(); ++p)
    for (size_t r = 0; r < n; ++r)
      for (size_t c = 0; c < n; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

class SfdJobsTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    registerSfdMetaTypes();
  }

  // The total A-half X A-half of a known device X (a 45 ohm line of 300 ps
  // between two matched 50 ohm lines of 100 ps), with the halves extracted
  // from the 2x-thru A on ports 1 and 2 of the total. The correction needs a
  // fixture it can estimate: `lossy` takes the shared fixture example (lossy
  // 55 ohm halves) instead.
  void makeExample(int points = 600, bool lossy = false) {
    // One frequency list serves the half and the device, because the matrices are cascaded point
    // by point.
    const std::vector<double> freqs = orim_test::linearFreqs(2e7, 2e7, points);
    orim_test::LineSpec half, device;
    half.delay_s = 100e-12;
    device.impedance = 45.0;
    device.delay_s = 300e-12;
    PelzoParameterMatrix a = orim_test::makeLine(half, freqs);
    device_ = orim_test::makeLine(device, freqs);
    if (lossy) {
      // Replaces both the half and the device, so that total_, the extracted fixtures and device_
      // still describe the same example.
      const orim_test::FixtureExample example =
          orim_test::makeFixtureExample(freqs, 1e-6, 0.0, false);
      a = example.half;
      device_ = example.device;
    }
    // The second half is reversed so that the total is symmetric about the device. In the default
    // example a signal passes 100 + 300 + 100 = 500 ps.
    total_ = network(orim_test::cascade(orim_test::cascade(a, device_), orim_test::reversed(a)),
                     "meas.s2p");
    PortNetworkPtr left, right;
    // Calls the algorithm directly instead of through a job, so the example can be built before a
    // solver runs.
    Core::sfdExtractFixtures(left, right, network(orim_test::makeTwoXThru(a), "A"),
                             Core::SmartFixture2xThru, true);
    Core::SmartFixture l, r;
    l.setBlock(left);
    r.setBlock(right);
    settings_.fixtures_ = {l, r};
    // Port 1 of the total gets the left half as it is, port 2 the right half flipped.
    settings_.port_infos_ = {{0, 0, false}, {1, 1, true}};
    settings_.sequential_port_order_ = true;
  }

  // The known answer: what deembedding total_ with settings_ has to give back.
  PelzoParameterMatrix device_;
  PortNetworkPtr total_;
  Core::SmartFixtureDeembeddingSettings settings_;
};

TEST_F(SfdJobsTest, ScriptsAreTheGoldenOnes) {
  EXPECT_EQ(SmartFixtureDeembeddingJob::script(), golden("deembedding.js"));
  // The extraction script depends on the number of fixtures. The other two take no argument, so
  // their text is the same for every run and the data has to travel separately.
  EXPECT_EQ(SmartFixtureCharacterizationJob::script(2), golden("extraction_two_fixtures.js"));
  EXPECT_EQ(FixtureAutoCorrectionJob::script(), golden("auto_correction.js"));
}

TEST_F(SfdJobsTest, NothingStartsWithoutInputOrSolver) {
  makeExample(50);
  SmartFixtureDeembeddingJob deembedding;
  SmartFixtureCharacterizationJob extraction;
  FixtureAutoCorrectionJob correction;
  // No solver yet.
  EXPECT_FALSE(deembedding.executeCalculateFixtureDeembedding(total_, settings_));
  EXPECT_FALSE(extraction.executeExtractFixtures({fixtureOf(total_)}));
  EXPECT_FALSE(correction.executeAutoCorrectFixture(total_, settings_));
  EXPECT_TRUE(extraction.fixtures.isEmpty());

  ASSERT_TRUE(startSolver());
  EXPECT_FALSE(deembedding.executeCalculateFixtureDeembedding(PortNetworkPtr(), settings_));
  EXPECT_FALSE(extraction.executeExtractFixtures({}));
  EXPECT_FALSE(correction.executeAutoCorrectFixture(PortNetworkPtr(), settings_));
  // None of them left a session open: a job starts right away.
  JobResult finished(correction);
  ASSERT_TRUE(correction.executeAutoCorrectFixture(total_, settings_));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
}

TEST_F(SfdJobsTest, ExtractionGivesTheHalvesOfEachFixtureInOrder) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr a = matchedTwoXThru(100e-12, "A");
  const PortNetworkPtr b = matchedTwoXThru(150e-12, "B");
  SmartFixtureCharacterizationJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.executeExtractFixtures({fixtureOf(a), fixtureOf(b)}));
  // Checked before the wait: the job makes room for two results per fixture when it starts, and
  // the halves are filled in as they arrive. Fixture i owns the entries 2i and 2i + 1.
  ASSERT_EQ(job.result_pns.size(), 4);
  ASSERT_EQ(job.fixtures.size(), 2);
  EXPECT_EQ(job.fixtures[1].getBlock(), b);
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.status) << solverFiles().toStdString();
  // The filter ignores case because one message has "matrix" and the other "Matrix". Comparing
  // whole lists also checks the order: A is finished before B starts.
  EXPECT_EQ(
      outputs_.filter("matrix calculation", Qt::CaseInsensitive),
      (QStringList{
          "Starting matrix calculation for \"A\"...", "Matrix calculation finished for \"A\".",
          "Starting matrix calculation for \"B\"...", "Matrix calculation finished for \"B\"."}));
  // Each half of a 2x-thru of two matched lines is that line: S11 = 0 and
  // S21 = exp(-j 2 pi f delay).
  const double delays[] = {100e-12, 100e-12, 150e-12, 150e-12};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(job.result_pns[i]) << i;
    orim_test::LineSpec line;
    line.delay_s = delays[i];
    const PelzoParameterMatrix& half = job.result_pns[i]->getMatrix();
    // The reference line is built on the half's own frequencies, since maxDistance() expects both
    // matrices to share them.
    EXPECT_LT(maxDistance(half, orim_test::makeLine(line, half.getFreqValues(FrequencyHz))), 0.02)
        << i;
  }
}

TEST_F(SfdJobsTest, AFailingExtractionKeepsStatusFalse) {
  ASSERT_TRUE(startSolver());
  SmartFixtureCharacterizationJob job;
  JobResult finished(job);
  // A null block reaches the solver as a null network and fails there.
  ASSERT_TRUE(
      job.executeExtractFixtures({fixtureOf(matchedTwoXThru(1e-10, "A")), Core::SmartFixture()}));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  // The two flags differ: all_ok() holds because the run itself came to its end, while status
  // stays false because the script failed on the way.
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job.status);
  EXPECT_TRUE(job.result_pns[0]);  // the first fixture came back before the error
  // Entries 2 and 3 belong to the second fixture, the one without a block. They keep the null
  // pointers they started with.
  EXPECT_FALSE(job.result_pns[2]);
  EXPECT_FALSE(job.result_pns[3]);
}

TEST_F(SfdJobsTest, DeembeddingGivesTheDeviceAndOnRequestItsBounds) {
  makeExample();
  ASSERT_TRUE(startSolver());
  {
    // The inner scope ends this job and its watcher before the run with bounds begins.
    SmartFixtureDeembeddingJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.executeCalculateFixtureDeembedding(total_, settings_));
    ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok());
    EXPECT_TRUE(job.status) << solverFiles().toStdString();
    ASSERT_EQ(job.result_pns.size(), 1);
    EXPECT_LT(maxDistance(job.result_pns[0]->getMatrix(), device_), 0.02);
  }
  settings_.error_bound_.enabled_ = true;
  settings_.error_bound_.tier2_enabled_ = true;
  settings_.error_bound_.tier2_reflection_error_ = 0.01;
  SmartFixtureDeembeddingJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.executeCalculateFixtureDeembedding(total_, settings_));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(job.status);
  // With bounds the job returns three networks instead of one. The device stays first, so code
  // that reads entry 0 works in both cases.
  ASSERT_EQ(job.result_pns.size(), 3);
  EXPECT_EQ(job.result_pns[0]->getName(), "result_pn");
  EXPECT_EQ(job.result_pns[1]->getName(), "upbound_block");
  EXPECT_EQ(job.result_pns[2]->getName(), "bottombound_block");
  EXPECT_LT(maxDistance(job.result_pns[0]->getMatrix(), device_), 0.02);
}

TEST_F(SfdJobsTest, DeembeddingFailuresReachTheJob) {
  makeExample(50);
  ASSERT_TRUE(startSolver());
  {
    // A port of the total placed on a fixture that does not exist.
    Core::SmartFixtureDeembeddingSettings broken = settings_;
    // There are two fixtures, so 0 and 1 are the valid indices. The start below still succeeds:
    // the index is not checked there, and the error comes back from the script.
    broken.port_infos_[1].fixture_index_ = 7;
    SmartFixtureDeembeddingJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.executeCalculateFixtureDeembedding(total_, broken));
    ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok());
    EXPECT_FALSE(job.status);
    EXPECT_TRUE(job.result_pns.isEmpty());
  }
  // A long run with bounds that the kill cuts short.
  makeExample(20000);
  settings_.error_bound_.enabled_ = true;
  settings_.error_bound_.tier2_enabled_ = true;
  settings_.error_bound_.tier2_reflection_error_ = 0.01;
  SmartFixtureDeembeddingJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.executeCalculateFixtureDeembedding(total_, settings_));
  killSolver();
  ASSERT_TRUE(finished.wait());
  // Unlike the script error above, a killed solver makes the run itself fail, so all_ok() is false
  // along with status.
  EXPECT_FALSE(finished.all_ok());
  EXPECT_FALSE(job.status);
}

TEST_F(SfdJobsTest, AutoCorrectionReturnsTheWholeCorrectedRecord) {
  makeExample(1000, true);
  ASSERT_TRUE(startSolver());
  FixtureAutoCorrectionJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.executeAutoCorrectFixture(total_, settings_));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.status) << solverFiles().toStdString();
  const Core::SmartFixtureDeembeddingSettings& corrected = job.result_settings;
  ASSERT_EQ(corrected.fixtures_.size(), 2);
  // The correction changes the fixtures, but the port order and the port assignment must come back
  // as makeExample() set them.
  EXPECT_TRUE(corrected.sequential_port_order_);
  ASSERT_EQ(corrected.port_infos_.size(), 2);
  EXPECT_EQ(corrected.port_infos_[1].fixture_index_, 1);
  EXPECT_TRUE(corrected.port_infos_[1].flipped_);
  ASSERT_TRUE(corrected.fixtures_[0].getBlock());
  // Compares the matrix values, so a result that merely hands back the input fixture in a new
  // network does not pass.
  EXPECT_FALSE(corrected.fixtures_[0].getBlock()->getMatrix() ==
               settings_.fixtures_[0].getBlock()->getMatrix());

  // A failed script leaves the default record.
  Core::SmartFixtureDeembeddingSettings broken = settings_;
  // Without fixtures the job still starts, as the start only refuses a missing total or solver in
  // these tests. The failure shows up in status, and the result record stays empty rather than
  // holding the input.
  broken.fixtures_.clear();
  FixtureAutoCorrectionJob failing;
  JobResult failed(failing);
  ASSERT_TRUE(failing.executeAutoCorrectFixture(total_, broken));
  ASSERT_TRUE(failed.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(failed.all_ok());
  EXPECT_FALSE(failing.status);
  EXPECT_TRUE(failing.result_settings.fixtures_.isEmpty());
  EXPECT_TRUE(failing.result_settings.port_infos_.isEmpty());
}

}  // namespace
