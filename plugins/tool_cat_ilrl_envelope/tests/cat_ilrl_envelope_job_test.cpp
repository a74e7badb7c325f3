// The IL/RL envelope job against the built orim as solver, on generated odd/even 4-ports whose
// check the test also runs in its own process.
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_job.h"

#include "common/comm/data_chunk_core.h"
#include "core/cat/cat_meta_types.h"
#include "core/pcr/pcr_algo.h"
#include "core/pcr/pcr_meta_types.h"
#include "testing/event_loop.h"
#include "testing/solver_session/job_chunks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stream_test_support.h"
#include "testing/synthetic_networks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::JobResult;

// An odd/even 4-port (through paths 1-2 and 3-4) of `through_db`, reflections of -40 dB, on
// 10 MHz .. 10 GHz, converted to mixed mode as the tool sends it.
PortNetworkPtr pair(const QString& name, double through_db, int points = 100) {
  // Decibels to amplitude: -5 dB gives about 0.562, -1 dB about 0.891 and -0.05 dB about 0.994.
  const double through = std::pow(10.0, through_db / 20.0);
  PortNetworkPtr pn(new Core::PortNetwork());
  // Dividing by points - 1 puts the last point on 10 GHz; with 100 points the step is about 100.9
  // MHz. At least two points are needed.
  pn->setMatrix(orim_test::makeMatrix(
                    4, orim_test::linearFreqs(1e7, (1e10 - 1e7) / (points - 1), points),
                    [through](int r, int c, double f) {
                      // A pure delay of 0.2 ns: the phase falls linearly and has made two full
                      // turns at 10 GHz.
                      const std::complex<double> delay = std::polar(1.0, -2 * M_PI * f * 0.2e-9);
                      if (r == c)
                        return std::complex<double>(0.01);
                      // Integer division groups the zero-based ports into 0, 1 and 2, 3. The
                      // diagonal is already handled, so this is the through path, and whatever
                      // remains is zero coupling between the pairs.
                      if (r / 2 == c / 2)
                        return through * delay;
                      return std::complex<double>(0.0);
                    }),
                true);
  pn->setName(name);
  pn->setPortOrder(0);
  pn->convertMatrixToDifferentialWithDefaultMapping(true);
  return pn;
}

Core::CatILRLCriterionSettings zeroLength() {
  return Core::catCreateILRLCriterionAlgorithm(Core::CatILRLZeroLengthTestLoad)
      ->getDefaultSettings();
}

// Tests pass these same settings to the job and to the local calculation; the byte comparison
// holds only while both use equal values.
Core::PcrSettings quickPcr() {
  Core::PcrSettings settings;
  settings.data_rate_ = {1.0, DataRateGbps};
  settings.samples_per_ui_ = 8;
  return settings;
}

// Serialises a record with its own encode(), so two records can be compared in every encoded field
// without an equality operator.
template <class T>
QByteArray bytes(const T& record) {
  return writeToBytes([&record](SafeDataStream& s) { record.encode(s); });
}

// Runs jobs against a real solver process. The order of networks_ matters: network i is sent under
// data id 5 + i, its verdict returns under 2 * i and its PCR check under 2 * i + 1, so the last
// network, index 2, uses 7, 4 and 5.
class CatILRLEnvelopeJobTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    Core::catRegisterMetaTypes();
    Core::registerPcrMetaTypes();
  }

  // Records the data ids the workbench sends from now on.
  void recordSentIds() {
    // Must be called before execute(), since parcels sent before the connection are not seen.
    QObject::connect(comm()->getSocketController(), &LocalSocketController::workerSendParcel,
                     [this](const QByteArray& data, bool with_size) {
                       // A parcel sent with its size carries 8 leading bytes that are not part of
                       // the message, so they are cut off before parsing.
                       const LocalMessagePtr m =
                           LocalMessage::createFromData(with_size ? data.mid(8) : data);
                       if (m && m->getType() == LocalMessage::DataChunk)
                         sent_ids_ << m.staticCast<DataChunkMessage>()->getDataId();
                     });
  }

  // Counts over everything in outputs_, which keeps growing, so a test with two runs has to clear
  // it in between.
  int errorLines() const {
    int count = 0;
    for (const QString& line : outputs_) count += line.startsWith("Error: ") ? 1 : 0;
    return count;
  }

  QList<int> sent_ids_;
  const QList<PortNetworkPtr> networks_{pair("a", -5.0), pair("b", -0.05), pair("c", -1.0)};
};

// Pins the script text exactly, whitespace included, because its data ids must match those the job
// sends and expects. The try block sits inside the loop, so a failing network does not stop the
// next one, and status becomes true after the loop even if some networks threw.
TEST_F(CatILRLEnvelopeJobTest, TheScriptChecksEachNetworkInItsOwnTryBlock) {
  EXPECT_EQ(
      CatILRLEnvelopeJob::script(),
      "\n\tvar settings = getDataCatILRLCriterionSettings(1);\n\tvar check_pcr = "
      "getDataBool(2);\n\tvar num_pns = getDataInt32(3);\n\tvar pcr_settings = "
      "getDataPcrSettings(4);\n\n\tvar input_pns = [];\n\tfor (var i = 0; i < num_pns; ++i) "
      "{\n\t\tinput_pns[input_pns.length] = getDataPortNetwork(i + 5);\n\t}\n\n\tfor (var i = 0; "
      "i < input_pns.length; ++i) {\n\t\ttry {\n\t\t\tsetProgress(Progress.Value, i / "
      "input_pns.length);\n\n\t\t\tvar result = Cat.checkILRL(input_pns[i], "
      "settings);\n\t\t\tsendDataCatILRLResult(result, i * 2);\n\n\t\t\tif (check_pcr) "
      "{\n\t\t\t\tvar output_info = new PcrCheckInfo();\n\t\t\t\tPcr.calculateAll(input_pns[i], "
      "pcr_settings, output_info);  // This throws on "
      "error\n\t\t\t\tsendDataPcrCheckInfo(output_info, i * 2 + 1);\n\t\t\t}\n\t\t}\n\t\tcatch(ex) "
      "{\n\t\t\tOut.error(ex);\n\t\t}\n\t}\n\tstatus = true;\n\t");
}

// Compares the solver's verdicts with a check run locally on the same networks and settings, and
// also covers the ids sent and the progress reported.
TEST_F(CatILRLEnvelopeJobTest, WithoutPcrEachResultEqualsTheCheckInThisProcess) {
  ASSERT_TRUE(startSolver());
  recordSentIds();
  CatILRLEnvelopeJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(networks_, zeroLength(), false, quickPcr()));
  // Ids 1 to 4 are the criterion settings, the PCR flag, the network count and the PCR settings; 5
  // to 7 are the three networks. The PCR settings go out even when the check is off, so the
  // network ids do not shift.
  EXPECT_EQ(sent_ids_, QList<int>({1, 2, 3, 4, 5, 6, 7}));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  const auto algorithm = Core::catCreateILRLCriterionAlgorithm(Core::CatILRLZeroLengthTestLoad);
  ASSERT_EQ(job.results_.size(), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(job.results_[i]) << i;
    EXPECT_EQ(bytes(*job.results_[i]), bytes(algorithm->check(networks_[i], zeroLength()))) << i;
    EXPECT_FALSE(job.pcr_results_[i]) << i;
  }
  // A test load must lose at least the criterion: the -5 dB pair passes, the nearly lossless
  // one fails.
  EXPECT_EQ(job.results_[0]->il_passed, std::optional<bool>(true));
  EXPECT_EQ(job.results_[1]->il_passed, std::optional<bool>(false));
  QStringList values;
  // The second word of a progress line is its value, i / 3 for three networks. A missing value has
  // index -1, so the comparisons below fail for an absent step as well as for one out of order.
  for (const QString& line : progress_) values << line.section(' ', 1, 1);
  const int zero = values.indexOf("0");
  EXPECT_GE(zero, 0) << progress_.join('|').toStdString();
  EXPECT_GT(values.indexOf("0.333333"), zero) << progress_.join('|').toStdString();
  EXPECT_GT(values.indexOf("0.666667"), values.indexOf("0.333333"));
  EXPECT_EQ(errorLines(), 0) << outputs_.join('|').toStdString();
}

TEST_F(CatILRLEnvelopeJobTest, WithPcrTheChecksArriveBesideTheVerdicts) {
  ASSERT_TRUE(startSolver());
  recordSentIds();
  CatILRLEnvelopeJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(networks_, zeroLength(), true, quickPcr()));
  // The same seven ids as without PCR: only the value of the flag under id 2 differs.
  EXPECT_EQ(sent_ids_, QList<int>({1, 2, 3, 4, 5, 6, 7}));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(job.results_[i]) << i;
    ASSERT_TRUE(job.pcr_results_[i]) << i;
    Core::PcrCheckInfo here;
    Core::pcrCalculateAll(networks_[i], quickPcr(), here);
    EXPECT_EQ(bytes(*job.pcr_results_[i]), bytes(here)) << i;
  }
}

// The second network makes Cat.checkILRL throw. The PCR call follows it in the same try block, so
// it is skipped too and both slots of that network stay empty, while the third network's results
// still arrive under ids 4 and 5.
TEST_F(CatILRLEnvelopeJobTest, AThrowingCheckLeavesOnlyItsOwnSlotsEmpty) {
  ASSERT_TRUE(startSolver());
  PortNetworkPtr single_ended = pair("se", -1.0);
  // Undoes the mixed-mode conversion made by pair(), which is what the check rejects.
  single_ended->convertMatrixToSingleEnded();
  CatILRLEnvelopeJob job;
  JobResult finished(job);
  ASSERT_TRUE(
      job.execute({networks_[0], single_ended, networks_[2]}, zeroLength(), true, quickPcr()));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  // A caught script error is reported as an output line and does not fail the job, so callers have
  // to look at the slots to find networks without results.
  EXPECT_TRUE(finished.all_ok());
  EXPECT_EQ(errorLines(), 1) << outputs_.join('|').toStdString();
  EXPECT_TRUE(outputs_.join('|').contains("Error checking IL/IR criteria for \"se\"."))
      << outputs_.join('|').toStdString();
  EXPECT_TRUE(job.results_[0] && job.pcr_results_[0]);
  EXPECT_FALSE(job.results_[1] || job.pcr_results_[1]);
  EXPECT_TRUE(job.results_[2] && job.pcr_results_[2]);
}

// Two runs with custom limits: an insertion-loss file that does not exist, then a readable one
// with no return-loss file named.
TEST_F(CatILRLEnvelopeJobTest, CustomCriterionFiles) {
  ASSERT_TRUE(startSolver());
  QTemporaryDir files;
  {
    QFile il(files.filePath("il.csv"));
    ASSERT_TRUE(il.open(QIODevice::WriteOnly));
    // Two points give a flat -20 dB limit from 10 MHz to 10 GHz, the same span as the generated
    // networks.
    il.write("1e7,-20\n1e10,-20\n");
  }
  Core::CatILRLCriterionSettings custom = zeroLength();
  custom.type = Core::CatILRLCustomCSV;
  // One unreadable file is enough to lose the whole result, although the return-loss file is
  // readable. Each network is checked separately, so the error appears three times.
  custom.il_csv_file = files.filePath("missing.csv");
  custom.rl_csv_file = files.filePath("il.csv");
  {
    CatILRLEnvelopeJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.execute(networks_, custom, false, quickPcr()));
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    EXPECT_EQ(errorLines(), 3) << outputs_.join('|').toStdString();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(job.results_[i]) << i;
  }
  // Drops the three errors of the first run, which would otherwise be counted again below.
  outputs_.clear();
  custom.il_csv_file = files.filePath("il.csv");
  // Naming no file leaves the quantity unjudged instead of raising an error: rl_passed has no
  // value and is shown as "-".
  custom.rl_csv_file.clear();
  CatILRLEnvelopeJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(networks_, custom, false, quickPcr()));
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_EQ(errorLines(), 0) << outputs_.join('|').toStdString();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(job.results_[i]) << i;
    EXPECT_TRUE(job.results_[i]->il_passed.has_value()) << i;
    EXPECT_EQ(Core::catOptionalBoolToString(job.results_[i]->rl_passed), "-") << i;
  }
}

// Both refusals must come before a session opens. Without a solver the user is told so; with a
// solver but an empty list, no chunk is sent.
TEST_F(CatILRLEnvelopeJobTest, NothingStartsWithoutNetworksOrSolver) {
  CatILRLEnvelopeJob job;
  JobResult finished(job);
  EXPECT_FALSE(job.execute(networks_, zeroLength(), false, quickPcr()));
  EXPECT_TRUE(user_messages_.join('|').contains("Not connected to a solver."))
      << user_messages_.join('|').toStdString();
  ASSERT_TRUE(startSolver());
  recordSentIds();
  EXPECT_FALSE(job.execute({}, zeroLength(), false, quickPcr()));
  EXPECT_FALSE(comm()->hasActiveSession());
  EXPECT_TRUE(sent_ids_.isEmpty());
  // Lets pending events run, so that a finished signal queued by a refused start would be counted.
  spinFor(100);
  EXPECT_EQ(finished.count(), 0);
}

// Chunks are fed to the job by hand while it is running, first under ids outside its range and
// then with the wrong content under a valid id.
TEST_F(CatILRLEnvelopeJobTest, UnexpectedAndUndecodableChunks) {
  ASSERT_TRUE(startSolver());
  {
    CatILRLEnvelopeJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.execute(networks_, zeroLength(), false, quickPcr()));
    // Three networks use result ids 0 to 5, so 9 and -3 belong to no slot. They are logged and
    // dropped, without resizing the result lists or changing the outcome.
    orim_test::feedChunk(job, Core::CatILRLResult(), 9);
    orim_test::feedChunk(job, Core::CatILRLResult(), -3);
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok());
    EXPECT_EQ(job.results_.size(), 3);
    EXPECT_EQ(job.pcr_results_.size(), 3);
    EXPECT_TRUE(logText().contains("unexpected data id 9")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("unexpected data id -3"));
  }
  // Kept for the comparison at the end: the solver process must be the same one after a job has
  // failed on a bad chunk.
  const qint64 pid = solverPid();
  CatILRLEnvelopeJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(networks_, zeroLength(), false, quickPcr()));
  // Unlike an unknown id, this fails the job. Slot 0 also stays empty to the end, although the
  // solver was asked for a proper result for that network.
  orim_test::feedChunk(job, true, 0);  // no result record under a result's id
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_FALSE(finished.all_ok());
  EXPECT_FALSE(job.results_[0]);
  // Gives a solver restart time to show up before the process ids are compared.
  spinFor(200);
  EXPECT_EQ(solverPid(), pid);
}

}  // namespace
