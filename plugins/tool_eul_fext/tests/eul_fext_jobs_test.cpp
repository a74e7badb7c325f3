// The two EUL FEXT jobs against the built orim as solver, with the fake IMLCRun: their scripts
// as golden files, the chunks they send (as they travel to the solver) and what they collect.
#include "plugins/tool_eul_fext/eul_fext_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "testing/fake_imlcrun/eul_fext_structures.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/solver_session/solver_session_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;
using orim_test::JobResult;

QString golden(const char* name) {
  QFile file(QStringLiteral(EUL_FEXT_GOLDEN_DIR "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// A data chunk as it went to the solver: its id and, for a bool, its value.
struct SentChunk {
  qint32 id = 0;
  QByteArray type;
  QSharedPointer<DataChunkMessage> chunk;
};

class EulFextJobsTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    registerMaterialCharacterizationMetaTypes();
    orim_test::configureFakeImlcrun();
    tmp_dir_ = QDir(folder_.path()).filePath("tmp/orim-temp-0123456789abcdef-job");
    own_dir_ = QDir(folder_.path()).filePath("own");
    settings_.reset(new EulFextSettings());
  }

  // Starts the solver with the fake as IMLCRun, chosen or not, and records every data chunk
  // sent to it from then on.
  bool startWithImlcrun(bool use_imlcrun) {
    if (!orim_test::configureSolverFakeImlcrun(QDir(folder_.path()).filePath("config"),
                                               use_imlcrun))
      return false;
    if (!startSolver())
      return false;
    QObject::connect(server_.get(), &LocalSocketController::workerSendParcel,
                     [this](const QByteArray& data, bool with_size) {
                       const LocalMessagePtr m =
                           LocalMessage::createFromData(with_size ? data.mid(8) : data);
                       if (m && m->getType() == LocalMessage::DataChunk) {
                         const auto chunk = m.staticCast<DataChunkMessage>();
                         sent_.append({chunk->getDataId(), chunk->getTypeName(), chunk});
                       }
                     });
    return true;
  }

  QList<qint32> sentIds() const {
    QList<qint32> ids;
    for (const SentChunk& s : sent_) ids << s.id;
    return ids;
  }
  bool sentBool(qint32 id) const {
    bool value = false;
    for (const SentChunk& s : sent_)
      if (s.id == id)
        DataChunkMessage::getData(*s.chunk, value);
    return value;
  }
  PortNetworkPtr sentNetwork(qint32 id) const {
    PortNetworkPtr pn;
    for (const SentChunk& s : sent_)
      if (s.id == id)
        DataChunkMessage::getData(*s.chunk, pn);
    return pn;
  }

  // The fake's THRU and EUL models on 401 points, made in this process.
  void makeModels() {
    thru_model_ = orim_test::fakeEulFextModel(*settings_, own_dir_, false, 401);
    eul_model_ = orim_test::fakeEulFextModel(*settings_, own_dir_, true, 401);
  }

  QSharedPointer<EulFextSettings> settings_;
  QString tmp_dir_, own_dir_;
  PelzoParameterMatrix thru_model_, eul_model_;
  QList<SentChunk> sent_;
};

TEST_F(EulFextJobsTest, ScriptsAreTheGoldenOnes) {
  EXPECT_EQ(EulFextCalculateJob::script(), golden("eul_fext_calculate.js"));
  EXPECT_EQ(EulFextCalculateRoughJob::script(), golden("eul_fext_calculate_rough.js"));
}

// Without a required input nothing is sent; without a solver the user hears why; neither
// ends in jobFinished.
TEST_F(EulFextJobsTest, NothingStartsWithoutInputsOrSolver) {
  const PortNetworkPtr pn(new Core::PortNetwork());
  const QSharedPointer<EulFextResult> result(new EulFextResult());
  EulFextCalculateJob calculate;
  EulFextCalculateRoughJob rough;
  JobResult calculate_finished(calculate), rough_finished(rough);
  EXPECT_FALSE(calculate.execute(nullptr, pn, pn, pn, tmp_dir_, settings_));
  EXPECT_FALSE(calculate.execute(pn, pn, nullptr, nullptr, tmp_dir_, settings_));
  EXPECT_FALSE(calculate.execute(pn, nullptr, pn, nullptr, tmp_dir_, nullptr));
  EXPECT_FALSE(rough.execute(tmp_dir_, settings_, nullptr));
  EXPECT_TRUE(user_messages_.isEmpty()) << user_messages_.join('|').toStdString();
  // No solver connected.
  EXPECT_FALSE(calculate.execute(pn, nullptr, pn, nullptr, tmp_dir_, settings_));
  EXPECT_FALSE(rough.execute(tmp_dir_, settings_, result));
  EXPECT_TRUE(user_messages_.contains("3 Not connected to a solver."))
      << user_messages_.join('|').toStdString();
  EXPECT_EQ(calculate_finished.count(), 0);
  EXPECT_EQ(rough_finished.count(), 0);
}

// Both sides as DUTs, then both as totals with their 2x THRUs, with the built-in solver chosen:
// the chunks in the job's order, and a script that fails at the first model. What the script
// sent before (the de-embedded DUTs) stays in the job while its status is false.
TEST_F(EulFextJobsTest, CalculationChunksAndAFailureAfterDeembedding) {
  makeModels();
  ASSERT_TRUE(startWithImlcrun(false));
  for (const bool two_line : {false, true}) {
    SCOPED_TRACE(two_line ? "2 line structures" : "DUTs");
    sent_.clear();
    outputs_.clear();
    PortNetworkPtr thru1, thru2, eul1, eul2;
    if (two_line) {
      std::tie(thru1, thru2) = orim_test::fixturedEulFextNetworks(thru_model_, "thru_total");
      std::tie(eul1, eul2) = orim_test::fixturedEulFextNetworks(eul_model_, "eul_total");
    } else {
      thru1 = orim_test::measuredEulFextNetwork(thru_model_, "thru");
      eul1 = orim_test::measuredEulFextNetwork(eul_model_, "eul");
    }
    EulFextCalculateJob job;
    JobResult finished(job);
    ASSERT_TRUE(job.execute(thru1, thru2, eul1, eul2, tmp_dir_, settings_));
    ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok());
    EXPECT_FALSE(job.status);
    EXPECT_EQ(sentIds(), two_line ? QList<qint32>({1, 2, 3, 5, 6, 7, 9, 10})
                                  : QList<qint32>({1, 4, 5, 8, 9, 10}));
    EXPECT_EQ(sentBool(1), two_line);
    EXPECT_EQ(sentBool(5), two_line);
    EXPECT_EQ(sentNetwork(two_line ? 2 : 4)->getName(), thru1->getName());
    EXPECT_EQ(sentNetwork(two_line ? 6 : 8)->getName(), eul1->getName());
    EXPECT_EQ(bool(job.thru_dut_pn), two_line);
    EXPECT_EQ(bool(job.eul_dut_pn), two_line);
    for (const PortNetworkPtr& dut : {job.thru_dut_pn, job.eul_dut_pn}) {
      if (!dut)
        continue;
      EXPECT_EQ(dut->getName(), "dut");
      EXPECT_EQ(dut->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
    }
    EXPECT_FALSE(job.smooth_pn || job.rough_pn || job.result);
    // The solver's report of the script error.
    const QStringList errors = outputs_.filter(QRegularExpression("^Solver error: "));
    ASSERT_EQ(errors.size(), 1) << outputs_.join('|').toStdString();
    EXPECT_TRUE(errors[0].contains("Built-in solver mode not implemented."))
        << errors[0].toStdString();
  }
}

// A whole calculation from the DUTs, then the rough recalculation from its result with an
// edited level; a result without a level fails the rough script and leaves its member null.
TEST_F(EulFextJobsTest, CalculationAndRoughRecalculation) {
  makeModels();
  ASSERT_TRUE(startWithImlcrun(true));
  EulFextCalculateJob job;
  JobResult finished(job);
  ASSERT_TRUE(job.execute(orim_test::measuredEulFextNetwork(thru_model_, "thru"), nullptr,
                          orim_test::measuredEulFextNetwork(eul_model_, "eul"), nullptr, tmp_dir_,
                          settings_));
  ASSERT_TRUE(finished.wait(240000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok() && job.status) << user_messages_.join('\n').toStdString();
  EXPECT_FALSE(job.thru_dut_pn || job.eul_dut_pn);
  ASSERT_TRUE(job.smooth_pn && job.rough_pn && job.result);
  EXPECT_NEAR(job.result->dkCoreAt1GHz_, orim_test::kEulFextDkCore, 0.02);
  EXPECT_NEAR(job.result->dkPrepregAt1GHz_, orim_test::kEulFextDkPrepreg, 0.02);
  ASSERT_TRUE(job.result->roughnessLevel_);
  EXPECT_EQ(job.result->roughTabData_, QByteArray(fake_imlcrun::kTabText));

  const QSharedPointer<EulFextResult> edited(new EulFextResult(*job.result));
  edited->roughnessLevel_ = *edited->roughnessLevel_ + 20.0;
  sent_.clear();
  EulFextCalculateRoughJob rough;
  JobResult rough_finished(rough);
  ASSERT_TRUE(rough.execute(tmp_dir_, settings_, edited));
  ASSERT_TRUE(rough_finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(rough_finished.all_ok() && rough.status);
  EXPECT_EQ(sentIds(), QList<qint32>({1, 2, 3}));
  ASSERT_TRUE(rough.rough_pn);
  // More roughness, more loss than the first rough model.
  const size_t k = rough.rough_pn->getMatrix().getNumFreqs() - 1;
  EXPECT_LT(std::abs(rough.rough_pn->getMatrix().getComplex(1, 0, k)),
            std::abs(job.rough_pn->getMatrix().getComplex(1, 0, k)));

  edited->roughnessLevel_.reset();
  EulFextCalculateRoughJob failing;
  JobResult failing_finished(failing);
  ASSERT_TRUE(failing.execute(tmp_dir_, settings_, edited));
  ASSERT_TRUE(failing_finished.wait(120000));
  EXPECT_TRUE(failing_finished.all_ok());
  EXPECT_FALSE(failing.status);
  EXPECT_FALSE(failing.rough_pn);
}

// A data id the job does not know is logged and dropped.
class ReceivingCalculateJob : public EulFextCalculateJob {
 public:
  using EulFextCalculateJob::onMessageReceived;
};
class ReceivingRoughJob : public EulFextCalculateRoughJob {
 public:
  using EulFextCalculateRoughJob::onMessageReceived;
};

TEST_F(EulFextJobsTest, UnknownDataIdsAreDropped) {
  ReceivingCalculateJob calculate;
  ReceivingRoughJob rough;
  const LocalMessagePtr chunk = DataChunkMessage::create(true, 7);
  calculate.onMessageReceived(chunk);
  rough.onMessageReceived(chunk);
  const QString log = logText();
  EXPECT_TRUE(log.contains("EulFextCalculateJob::onMessageReceived(): Unknown message data ID: 7"))
      << log.toStdString();
  EXPECT_EQ(log.count("ASSERTION FAILED: 0"), 2) << log.toStdString();
  EXPECT_EQ(log.count("Unknown message data ID"), 1) << log.toStdString();
  EXPECT_FALSE(calculate.result || calculate.thru_dut_pn || rough.rough_pn);
}

}  // namespace
