// The PCR check job against the built orim as solver.
#include "plugins/tool_pcr_check/pcr_check_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "core/pcr/pcr_meta_types.h"
#include "testing/event_loop.h"
#include "testing/solver_session/job_chunks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::JobResult;

// A symmetric two-port, and so reciprocal: both transmissions have magnitude 0.9 and a delay of
// 0.3 ns (a phase of -108 degrees at 1 GHz), both reflections are 0.05. Its gain never exceeds
// 0.95, which keeps it passive.
PortNetworkPtr line(const QString& name, int points = 60) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(5e7, 5e7, points),
                                      [](int r, int c, double f) {
                                        return r != c ? std::polar(0.9, -2 * M_PI * f * 0.3e-9)
                                                      : std::complex<double>(0.05);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

// At 1 Gbps a unit interval lasts 1 ns, so 8 samples lie 0.125 ns apart.
Core::PcrSettings quickSettings() {
  Core::PcrSettings settings;
  settings.data_rate_ = {1.0, DataRateGbps};
  settings.samples_per_ui_ = 8;
  return settings;
}

class PcrCheckAllJobTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    Core::registerPcrMetaTypes();
  }

  // Counts the solver's output lines that begin with the error prefix; the script's catch block
  // reports a failed network through Out.error.
  int errorLines() const {
    int count = 0;
    for (const QString& line : outputs_) count += line.startsWith("Error: ") ? 1 : 0;
    return count;
  }
};

// Compares the text exactly, down to tabs and line breaks. It also fixes the numbering shared with
// the job: settings are chunk 1, the count is chunk 2 and network i is chunk i + 3, while its
// result comes back under i itself.
TEST_F(PcrCheckAllJobTest, TheScriptIsTheCheckLoopOverTheNetworks) {
  EXPECT_EQ(PcrCheckAllJob::script(),
            "\n\tvar input_settings = getDataPcrSettings(1);\n\n\tvar num_pns = "
            "getDataInt32(2);\n\tvar input_pns = [];\n\tfor (var i = 0; i < num_pns; ++i) "
            "{\n\t\tinput_pns[input_pns.length] = getDataPortNetwork(i + 3);\n\t}\n\n\tfor (var i "
            "= 0; i < num_pns; ++i) {\n\t\ttry {\n\t\t\tvar output_info = new "
            "PcrCheckInfo();\n\t\t\tPcr.calculateAll(input_pns[i], input_settings, output_info);  "
            "// This throws on error\n\t\t\tsendDataPcrCheckInfo(output_info, "
            "i);\n\t\t}\n\t\tcatch(ex) {\n\t\t\tOut.error(ex);\n\t\t}\n\t}\n\tstatus = true;\n");
}

// The middle network has 2 points where the check needs 3, so calculateAll throws. The catch sits
// inside the loop, so "c" is still computed and the script as a whole succeeds.
TEST_F(PcrCheckAllJobTest, AFailingNetworkLeavesItsSlotNull) {
  ASSERT_TRUE(startSolver());
  PcrCheckAllJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute({line("a"), line("two points", 2), line("c")}, quickSettings()));
  // Read before waiting: the slots exist as soon as execute() returns, one per network, so a
  // failed one keeps its place and the others keep their index.
  ASSERT_EQ(job.results_.size(), 3);
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.scriptSucceeded());
  ASSERT_TRUE(job.results_[0]);
  EXPECT_FALSE(job.results_[1]);
  ASSERT_TRUE(job.results_[2]);
  EXPECT_EQ(job.results_[2]->passivity_info_.component_infos_.size(), 4);
  EXPECT_EQ(job.results_[0]->causality_info_.model_pn_->getName(), "a");
  EXPECT_EQ(errorLines(), 1) << outputs_.join('|').toStdString();
  EXPECT_TRUE(outputs_.join('|').contains("The PCR check needs at least 3 frequency points."));
  EXPECT_EQ(finished.count(), 1);
}

TEST_F(PcrCheckAllJobTest, NothingStartsWithoutNetworks) {
  ASSERT_TRUE(startSolver());
  PcrCheckAllJob job;
  JobResult finished(job);
  EXPECT_FALSE(job.execute({}, quickSettings()));
  EXPECT_FALSE(comm()->hasActiveSession());
  // Gives a finish signal that comes late the time to show up before the count is read.
  spinFor(100);
  EXPECT_EQ(finished.count(), 0);
}

TEST_F(PcrCheckAllJobTest, ResultsUnderUnknownIdsAreDropped) {
  ASSERT_TRUE(startSolver());
  PcrCheckAllJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute({line("a")}, quickSettings()));
  // One network means that 0 is the only valid result id. 1 lies just past the end and -2 below
  // the range; -1 is not used because it is the end marker. Each of the two leaves one assertion
  // in the log, and the solver's own result still arrives under 0.
  orim_test::feedChunk(job, Core::PcrCheckInfo(), 1);
  orim_test::feedChunk(job, Core::PcrCheckInfo(), -2);
  EXPECT_FALSE(job.results_[0]);
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  ASSERT_EQ(job.results_.size(), 1);
  EXPECT_TRUE(job.results_[0]);
  EXPECT_EQ(logText().count("ASSERTION FAILED: 0"), 2) << logText().toStdString();
}

TEST_F(PcrCheckAllJobTest, FedChunks) {
  ASSERT_TRUE(startSolver());
  {
    // A chunk that is no check record ends the job with failure, and the
    // workbench goes on.
    PcrCheckAllJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.execute({line("a")}, quickSettings()));
    // The id is valid here, so it is the type of the content that makes the job fail.
    orim_test::feedChunk(job, qint32(7), 0);
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    EXPECT_FALSE(finished.all_ok());
    EXPECT_FALSE(job.results_[0]);
  }
  // Lets events left over from the first job run before the next one starts on the same fixture.
  spinFor(200);
  {
    // A false end marker: the script failed outside its loop.
    PcrCheckAllJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.execute({line("b")}, quickSettings()));
    // Two outcomes are kept apart: all_ok() stays true because the job itself ran to its end,
    // while scriptSucceeded() carries the false status from the marker.
    orim_test::feedChunk(job, false, -1);
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok());
    EXPECT_FALSE(job.scriptSucceeded());
  }
}

}  // namespace
