// The de-embedding and auto-correction scripts of the workbench's jobs against
// the built orim as solver: the total goes out under data id 1, the settings
// (in a variant) under 2, and the results come back under 0, 1, ... with the
// script's status under -1.
#include "common/comm/data_chunk_core.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_meta_types.h"
#include "ide/public/solver_job.h"
#include "testing/fixture_example_networks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using orim_test::JobResult;

// Sends a total and a settings value and keeps what comes back.
class SfdScriptJob : public SolverJob {
 public:
  // Returns false when no session could be begun, otherwise whatever sendScript reports. The
  // answers arrive later through onMessageReceived, so a true result says nothing yet about the
  // outcome of the script.
  bool start(const PortNetworkPtr& total, const Core::SmartFixtureDeembeddingSettings& settings,
             const QString& script) {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    // Both values go out ahead of the script, because its first lines fetch them by these ids.
    comm->sendDataAuto(total, 1);
    comm->sendDataAuto(QVariant::fromValue(settings), 2);
    return comm->sendScript(script);
  }

  // Ids in order of arrival, the closing -1 included, so one comparison covers both the order and
  // the number of the replies.
  QList<qint32> ids;
  QList<PortNetworkPtr> networks;
  QVariant settings;
  // Starts as false and changes only with the -1 chunk, so a script that breaks off before setting
  // its status reads as failed.
  bool status = false;

 protected:
  // Sorts a chunk first by its id and then by its type name. The -1 test has to come first, since
  // the status would otherwise fall through to the last branch and be read as a network.
  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto chunk = msg.staticCast<DataChunkMessage>();
    ids.append(chunk->getDataId());
    if (chunk->getDataId() == -1) {
      DataChunkMessage::getData(*chunk, status);
      // The status is the last thing a job waits for, so listening ends here.
      stopListening();
    } else if (chunk->getTypeName() == "class QVariant") {
      // A later variant overwrites an earlier one, while networks are collected in a list. A
      // script that sends a value of some further type needs a branch of its own, because the
      // branch below takes the rest for networks.
      DataChunkMessage::getData(*chunk, settings);
    } else {
      PortNetworkPtr network;
      DataChunkMessage::getData(*chunk, network);
      networks.append(network);
    }
  }
};

class SfdSolverJobTest : public orim_test::SolverSessionTest {
 protected:
  // Builds the input shared by the tests: a synthetic total of 1000 frequency points, and two
  // fixtures extracted from the matching thru rather than taken from the example directly. The
  // tests therefore start from settings that the solver accepts.
  void SetUp() override {
    SolverSessionTest::SetUp();
    registerSfdMetaTypes();
    const orim_test::FixtureExample n =
        orim_test::makeFixtureExample(orim_test::linearFreqs(2e7, 2e7, 1000), 1e-6, 0.0, false);
    total_.reset(new Core::PortNetwork());
    total_->setMatrix(n.total, true);
    // The name matters: the refusals checked below quote it as "total".
    total_->setName("total");
    PortNetworkPtr thru(new Core::PortNetwork());
    thru->setMatrix(n.thru, true);
    PortNetworkPtr left, right;
    Core::sfdExtractFixtures(left, right, thru, Core::SmartFixture2xThru, true);
    Core::SmartFixture l, r;
    l.setBlock(left);
    r.setBlock(right);
    // The left block becomes fixture 0 and the right one fixture 1. The refusal about "fixture 1"
    // and the check of fixtures_[0] after the auto-correction rely on this order.
    settings_.fixtures_ = {l, r};
    settings_.port_infos_ = {{0, 0, false}, {1, 1, true}};
    settings_.sequential_port_order_ = true;
  }

  PortNetworkPtr total_;
  // GoogleTest makes a new fixture object for each test, so a test may change these settings in
  // place without affecting another.
  Core::SmartFixtureDeembeddingSettings settings_;
};

// Runs the de-embedding with error bounds on and checks three things: which networks come back and
// in what order, that the bounds enclose the nominal curve, and that the solver reported the time
// of the bound calculation.
TEST_F(SfdSolverJobTest, DeembeddingWithBoundsSendsThreeNetworks) {
  ASSERT_TRUE(startSolver());
  settings_.error_bound_.enabled_ = true;
  settings_.error_bound_.tier2_enabled_ = true;
  settings_.error_bound_.tier2_reflection_error_ = 0.01;
  SfdScriptJob job;
  // Attached to the job before it starts, so that it is in place when the first reply comes.
  JobResult finished(job);
  ASSERT_TRUE(job.start(total_, settings_,
                        "var total = getDataPortNetwork(1);\n"
                        "var settings = getDataVariant(2);\n"
                        "var result = SmartFixtureDeembedding.calculateFixtureDeembedding(total, "
                        "settings);\n"
                        "for (var i = 0; i < result.length; ++i)\n"
                        "\tsendDataPortNetwork(result[i], i);\n"
                        "status = true;\n"));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok()) << solverFiles().toStdString();
  // The loop of the script sends result[i] under i, so three networks give 0, 1, 2, and the status
  // follows as -1.
  EXPECT_EQ(job.ids, (QList<qint32>{0, 1, 2, -1}));
  EXPECT_TRUE(job.status);
  ASSERT_EQ(job.networks.size(), 3);
  EXPECT_EQ(job.networks[0]->getName(), "result_pn");
  EXPECT_EQ(job.networks[1]->getName(), "upbound_block");
  EXPECT_EQ(job.networks[2]->getName(), "bottombound_block");
  const std::vector<double> nominal = job.networks[0]->getMatrix().getMagnValues();
  const std::vector<double> upper = job.networks[1]->getMatrix().getMagnValues();
  const std::vector<double> lower = job.networks[2]->getMatrix().getMagnValues();
  // These sizes are asserted, not merely expected, because the loop below uses the index of the
  // nominal curve for all three vectors.
  ASSERT_EQ(upper.size(), nominal.size());
  ASSERT_EQ(lower.size(), nominal.size());
  for (size_t i = 0; i < nominal.size(); ++i) {
    // The slack of 1e-9 absorbs rounding where a bound touches the nominal curve: with a nominal
    // value of 0.5, a lower bound of 0.5000000005 still passes and 0.500000002 does not.
    EXPECT_LE(lower[i], nominal[i] + 1e-9) << i;
    EXPECT_GE(upper[i], nominal[i] - 1e-9) << i;
  }
  // Besides showing that the bounds were calculated, the "0 min" in this text requires that they
  // took less than a minute.
  EXPECT_TRUE(outputs_.join("\n").contains("Error bound calculation time: 0 min "))
      << outputs_.join("\n").toStdString();
}

// Records made by hand rather than by the wizard: each is refused in words naming what is wrong,
// the job ends and the solver stays up for the next.
TEST_F(SfdSolverJobTest, HandMadeRecordsAreRefusedInWords) {
  ASSERT_TRUE(startSolver());
  // Two points are one short of the three that the expected refusal asks for, so this block sits
  // right at the limit.
  const orim_test::FixtureExample two_points =
      orim_test::makeFixtureExample(orim_test::linearFreqs(2e7, 2e7, 2), 1e-6, 0.0, false);
  PortNetworkPtr short_block(new Core::PortNetwork());
  short_block->setMatrix(two_points.half, true);
  // Each case spoils one aspect of valid settings through edit; reason is the tail of the message
  // that the solver must then print.
  const struct {
    const char* name;
    std::function<void(Core::SmartFixtureDeembeddingSettings&)> edit;
    const char* reason;
  } cases[] = {
      {"a fixture of two points",
       [&](Core::SmartFixtureDeembeddingSettings& s) { s.fixtures_[1].setBlock(short_block); },
       "The block of fixture 1 has 2 frequency points; at least 3 are needed."},
      {"a tier-1 error of NaN",
       [](Core::SmartFixtureDeembeddingSettings& s) {
         // The cases about error bounds also switch the bounds on, so that the bad value belongs
         // to a calculation that was asked for.
         s.error_bound_.enabled_ = true;
         s.error_bound_.tier1_constant_error_db_ = std::nan("");
       },
       "The tier-1 constant error of the error bounds must be a finite number of dB, not nan."},
      {"a reflection error of 1e308",
       [](Core::SmartFixtureDeembeddingSettings& s) {
         s.error_bound_.enabled_ = true;
         // This number is finite, so a test for NaN and infinity alone would let it pass; the
         // expected message names an upper limit of 1000 instead.
         s.error_bound_.tier2_reflection_error_ = 1e308;
       },
       "The tier-2 reflection error of the error bounds must be a number up to 1000 (a negative "
       "one asks for the computed error), not 1e+308."},
      {"an infinite drift",
       [](Core::SmartFixtureDeembeddingSettings& s) {
         s.error_bound_.enabled_ = true;
         s.error_bound_.frequency_drift_mhz_ = HUGE_VAL;
       },
       "The frequency drift of the error bounds must be a finite number of MHz, not inf MHz."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits its own copy, so the fault of one case does not carry over into the next.
    Core::SmartFixtureDeembeddingSettings settings = settings_;
    c.edit(settings);
    // Without this, the check below could match text printed during an earlier case.
    outputs_.clear();
    // A new job on the solver started once at the top: if a refusal brought that solver down, the
    // next case would fail.
    SfdScriptJob job;
    JobResult finished(job);
    // The status is set after the calculation, so it stays false when the call throws.
    ASSERT_TRUE(job.start(total_, settings,
                          "var total = getDataPortNetwork(1);\n"
                          "var settings = getDataVariant(2);\n"
                          "var result = SmartFixtureDeembedding.calculateFixtureDeembedding(total, "
                          "settings);\n"
                          "status = true;\n"));
    ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
    EXPECT_FALSE(job.status);
    // The full line consists of the called function, the wrapping message with the name of the
    // network, and the reason of the case.
    const QString expected =
        QStringLiteral(
            "Solver error: calculateFixtureDeembedding: Error calculating fixture "
            "deembedding for \"total\". ") +
        c.reason;
    EXPECT_TRUE(outputs_.join('\n').contains(expected)) << outputs_.join('\n').toStdString();
  }
}

// Sends the same input through the auto-correction and checks that whole settings, with their
// fixtures and blocks, survive the way back in a variant.
TEST_F(SfdSolverJobTest, AutoCorrectionSendsCorrectedSettings) {
  ASSERT_TRUE(startSolver());
  SfdScriptJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.start(total_, settings_,
                        "var total = getDataPortNetwork(1);\n"
                        "var settings = getDataVariant(2);\n"
                        "sendDataVariant(SmartFixtureDeembedding.autoCorrectFixture(total, "
                        "settings), 1);\n"
                        "status = true;\n"));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok()) << solverFiles().toStdString();
  // The script picks 1 as the id of its reply. It is independent of the 1 under which the total
  // went out, because the two travel in opposite directions.
  EXPECT_EQ(job.ids, (QList<qint32>{1, -1}));
  const Core::SmartFixtureDeembeddingSettings corrected(job.settings);
  ASSERT_EQ(corrected.fixtures_.size(), 2);
  // Asserted because the next line reads the name through this pointer.
  ASSERT_TRUE(corrected.fixtures_[0].getSource2xBlock());
  EXPECT_EQ(corrected.fixtures_[0].getSource2xBlock()->getName(), "block_2x_0");
  // The corrected block differs from the extracted one it started from.
  EXPECT_FALSE(corrected.fixtures_[0].getBlock()->getMatrix() ==
               settings_.fixtures_[0].getBlock()->getMatrix());
}

}  // namespace
