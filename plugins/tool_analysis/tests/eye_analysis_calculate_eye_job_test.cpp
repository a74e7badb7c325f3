// The eye job against the built orim as solver.
#include "plugins/tool_analysis/eye_analysis_calculate_eye_job.h"

#include "common/comm/data_chunk_core.h"
#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::JobResult;

// Builds a network with no reflection: the diagonal is zero, and each other entry has magnitude
// 0.9 at all frequencies with the phase -2*pi*f*1e-10 of a 100 ps delay.
PortNetworkPtr channel(int ports, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(5e7, 5e7, 400),
                                      [](int r, int c, double f) {
                                        return r != c ? std::polar(0.9, -2 * M_PI * f * 1e-10)
                                                      : std::complex<double>(0.0);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

class EyeJobTest : public orim_test::SolverSessionTest {
 protected:
  // The base class sets up first. At 28 Gbps one unit interval is 1 / 28e9 s = 35.7 ps, so the 25
  // ps edge fits inside it.
  void SetUp() override {
    SolverSessionTest::SetUp();
    settings_.rise_fall_time_ = {25.0, TimePs};
    settings_.data_rate_ = {28.0, DataRateGbps};
    settings_.bits_ = 7;
  }
  Core::EyeAnalysisSettings settings_;
};

// Data id 1 carries the settings and the networks follow from id 2, so two networks take ids 2 and
// 3. The results are then compared by index, which checks that they come back in the order sent.
TEST_F(EyeJobTest, TwoNetworksGiveTwoEyesInOrder) {
  EXPECT_TRUE(EyeAnalysisCalculateEyeJob::script(2).startsWith(
      "var settings = getDataVariant(1);\nvar blocks = [];\n"
      "blocks[blocks.length] = getDataPortNetwork(2);\n"
      "blocks[blocks.length] = getDataPortNetwork(3);\n"
      "for (var i = 0; i < blocks.length; ++i) {\n"
      "\tsetProgress(Progress.Value, i / blocks.length);\n"
      "\tvar result = Analysis.calculateEye(blocks[i], settings);  // This throws on error\n"));
  ASSERT_TRUE(startSolver());
  EyeAnalysisCalculateEyeJob job;
  // Made before the script is sent, so it already exists however early the job finishes.
  JobResult finished(job);
  ASSERT_TRUE(job.createScript({channel(2, "first"), channel(4, "second")}, settings_));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.script_status_);
  ASSERT_EQ(job.results_.size(), 2);
  const char* names[] = {"Eye Diagram: first", "Eye Diagram: second"};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(job.results_[k]->plot_data_.size(), 1);
    const Core::EyeAnalysisPlotData& eye = job.results_[k]->plot_data_[0];
    EXPECT_EQ(eye.title_, names[k]);
    // Without this check an empty trace list would let the loops below pass without comparing a
    // single point.
    ASSERT_FALSE(eye.traces_.isEmpty());
    // Two UIs at 28 Gbps: 71.4 ps.
    for (const Core::EyeTrace& t : eye.traces_)
      for (const QPointF& p : t) ASSERT_LT(p.x(), 71.43e-12);
    // The expected opening is half of the 0.9 transmission of channel(), for the two-port and the
    // four-port alike.
    EXPECT_NEAR(eye.eye_lines_[1].length(), 0.45, 0.02);
  }
}

// Separates the two outcomes of a job: the session itself ends properly, so all_ok() holds, while
// script_status_ turns false because the script stopped. The eye computed before the failure is
// kept.
TEST_F(EyeJobTest, AThreePortEndsTheScriptAfterTheFirstEye) {
  ASSERT_TRUE(startSolver());
  EyeAnalysisCalculateEyeJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.createScript({channel(2, "first"), channel(3, "three")}, settings_));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job.script_status_);
  EXPECT_EQ(job.results_.size(), 1);
  EXPECT_TRUE(outputs_.join('|').contains("Error calculating eye for \"three\"."))
      << outputs_.join('|').toStdString();
}

TEST_F(EyeJobTest, ANegativeIdOtherThanTheMarkerIsSkipped) {
  ASSERT_TRUE(startSolver());
  EyeAnalysisCalculateEyeJob job;
  JobResult finished(job);
  // An empty list is refused, and the refusal leaves the same job able to take the real list on
  // the next line.
  EXPECT_FALSE(job.createScript({}, settings_));
  ASSERT_TRUE(job.createScript({channel(2, "first")}, settings_));
  Core::EyeAnalysisResult stray;
  stray.plot_data_.resize(1);
  // The stray result is well formed and holds one plot, so its id of -5 is the only reason to skip
  // it.
  const QSharedPointer<DataChunkMessage> chunk = DataChunkMessage::create(stray, -5);
  // The direct connection runs dispatchMessage() inside this call, so the stray message is handled
  // before wait() begins. The first 8 bytes of the parcel are cut off before the message is
  // rebuilt from the rest.
  QMetaObject::invokeMethod(
      &job, "dispatchMessage", Qt::DirectConnection,
      Q_ARG(LocalMessagePtr, LocalMessage::createFromData(chunk->toParcel().mid(8))));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  // One network was sent, so a count of 2 would mean that the stray result had been stored.
  EXPECT_EQ(job.results_.size(), 1);
  EXPECT_TRUE(logText().contains("m->getDataId() >= 0")) << logText().toStdString();
}

}  // namespace
