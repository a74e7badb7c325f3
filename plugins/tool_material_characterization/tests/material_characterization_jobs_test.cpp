// The two jobs against the built orim as solver: their scripts as golden files, what they send
// (seen in what comes back) and how they collect it.
#include "plugins/tool_material_characterization/material_characterization_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "plugins/tool_material_characterization/tests/material_characterization_sent_chunks.h"
#include "plugins/tool_material_characterization/tests/material_characterization_structures.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/log_capture.h"
#include "testing/network_stored_forms.h"
#include "testing/solver_session/solver_session_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using material_characterization_test::dutPair;
using material_characterization_test::fixturedPair;
using material_characterization_test::SentChunks;
using orim_test::JobResult;

// EXPECT is used because ASSERT cannot return from a function with a result. A golden file that
// cannot be opened is reported here by name and yields empty text, so the comparison fails too.
QString golden(const char* name) {
  QFile file(QStringLiteral(MATERIAL_CHARACTERIZATION_GOLDEN_DIR "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// The conversion works in place, so it is done on a clone and the caller's network keeps its
// single-ended form.
PortNetworkPtr mixedMode(const PortNetworkPtr& pn) {
  PortNetworkPtr copy = pn->clone();
  copy->convertMatrixToDifferentialWithDefaultMapping(true);
  return copy;
}

// Runs each job against a real solver process, with a fake in place of the external IMLCRun
// program. The working folder is not created here: tests that switch IMLCRun on make it
// themselves, and the built-in path is checked to leave it absent.
class MaterialCharacterizationJobsTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    SolverSessionTest::SetUp();
    // Needed in the test process as well as in the solver, because chunks are encoded and decoded
    // on this side too.
    registerMaterialCharacterizationMetaTypes();
    // The solver's own settings file names the fake as IMLCRun.
    const QString file = QDir(folder_.path()).filePath("config/Ostrevo/Calvorin.ini");
    // QFile does not create missing folders, so the path has to exist before the open.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // In an INI file QSettings writes the slash inside a key as a backslash, so this is the key
    // material_characterization/imlcrun_binary in the group solver. It is written in SetUp so that
    // it is in place before a test calls startSolver().
    ini.write("[solver]\nmaterial_characterization\\imlcrun_binary=" FAKE_IMLCRUN_BINARY "\n");
  }
  QString work() const { return QDir(folder_.path()).filePath("tmp/work"); }
  // Hands a chunk to the job as if the solver had sent it.
  template <class T>
  static void feed(SolverJob& job, const T& value, int id) {
    // The value takes the full way through the wire format. createFromData expects the parcel
    // without its first 8 bytes, hence mid(8).
    const LocalMessagePtr received =
        LocalMessage::createFromData(DataChunkMessage::create(value, id)->toParcel().mid(8));
    ASSERT_TRUE(received);
    // The direct connection runs the handler inside this call, so its effects on the job and the
    // log can be checked as soon as feed() returns.
    QMetaObject::invokeMethod(&job, "dispatchMessage", Qt::DirectConnection,
                              Q_ARG(LocalMessagePtr, received));
  }
};

// The whole text is compared, so a change to a script, even in its whitespace, needs the same
// change in the golden file.
TEST_F(MaterialCharacterizationJobsTest, ScriptsAreTheFixedTexts) {
  EXPECT_EQ(MaterialCharacterizationScripts::calculate(), golden("calculate.js"));
  EXPECT_EQ(MaterialCharacterizationScripts::calculateRough(), golden("calculate_rough.js"));
}

TEST_F(MaterialCharacterizationJobsTest, DutModeWithImlcrunReturnsResultAndModels) {
  // An empty string means success. The folder has to exist before the job starts, since IMLCRun is
  // run inside it.
  ASSERT_EQ(makePrivateMaterialCharacterizationTempDir(work()), "");
  ASSERT_TRUE(startSolver());
  MaterialCharacterizationCalculateJob job;
  JobResult finished(job);
  auto settings = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
  // Attached before execute(), like JobResult above, so that no chunk sent at the start is missed.
  SentChunks sent(comm());
  // Dual mode takes only a mixed-mode 4-port: the DUT goes out converted.
  ASSERT_TRUE(job.execute(mixedMode(dutPair()), work(), settings, true));
  // Id 3 carries the 2x THRU and is absent here, and id 2 is the flag that tells the script
  // whether to expect it. The two-line test below sees all six ids and a true flag.
  EXPECT_EQ(sent.ids(), (QList<qint32>{1, 2, 4, 5, 6}));
  ASSERT_TRUE(sent.value<PortNetworkPtr>(1));
  EXPECT_EQ(sent.value<PortNetworkPtr>(1)->getMatrix().getPortDefinitionType(),
            PortDefinitionHybrid);
  EXPECT_FALSE(sent.value<bool>(2));
  EXPECT_EQ(sent.value<QString>(4), work());
  EXPECT_EQ(sent.value<Core::MaterialCharacterizationSettings>(5), *settings);
  EXPECT_TRUE(sent.value<bool>(6));
  ASSERT_TRUE(finished.wait(180000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_TRUE(job.status) << outputs_.join('|').toStdString();
  EXPECT_FALSE(job.dut_block) << "no 2x THRU, no de-embedded DUT";
  ASSERT_TRUE(job.result);
  EXPECT_NEAR(job.result->dk_, 3.9, 0.1);
  EXPECT_TRUE(job.result->roughnessLevel_) << "the result follows the roughness level";
  // Fatal, because the next line dereferences the rough block.
  ASSERT_TRUE(job.smooth_block && job.rough_block);
  EXPECT_EQ(job.rough_block->getNumPorts(), 4);
  // The working folder and the switch reached the script: IMLCRun ran there twice.
  QFile calls(QDir(work()).filePath(fake_imlcrun::kCallLog));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  const QByteArray log = calls.readAll();
  // Both counts are needed: the separators show that there were exactly two runs, and the cwd
  // lines show that neither ran in another folder.
  EXPECT_EQ(log.count("\n--\n"), 2);
  EXPECT_EQ(log.count("cwd=" + QFile::encodeName(work()) + "\n"), 2);
}

TEST_F(MaterialCharacterizationJobsTest, TwoLineModeSendsTheThruAndGetsTheDut) {
  ASSERT_TRUE(startSolver());
  MaterialCharacterizationCalculateJob job;
  JobResult finished(job);
  auto settings = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
  // The source in the settings must agree with the execute() overload used: this one also takes
  // the thru.
  settings->calcSource_ = Core::CalculationSource::DutAndFixtures;
  // Without the stack-up only the DUT and the result come back.
  settings->inputStackUpEnabled_ = false;
  const auto structure = fixturedPair();
  SentChunks sent(comm());
  ASSERT_TRUE(job.execute(structure.total, structure.thru, work(), settings, false));
  EXPECT_EQ(sent.ids(), (QList<qint32>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(sent.value<bool>(2));
  ASSERT_TRUE(sent.value<PortNetworkPtr>(3));
  // The thru must arrive exactly as it was passed in, so the whole matrix is compared and not just
  // its size.
  EXPECT_EQ(sent.value<PortNetworkPtr>(3)->getMatrix(), structure.thru->getMatrix());
  EXPECT_FALSE(sent.value<bool>(6));
  ASSERT_TRUE(finished.wait(180000)) << solverFiles().toStdString();
  EXPECT_TRUE(job.status) << outputs_.join('|').toStdString();
  ASSERT_TRUE(job.dut_block);
  EXPECT_EQ(job.dut_block->getName(), "dut");
  EXPECT_EQ(job.dut_block->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  ASSERT_TRUE(job.result);
  EXPECT_NEAR(job.result->dk_, 3.9, 0.1);
  // The roughness level and both model blocks depend on the stack-up, which is switched off here,
  // so their absence is the expected outcome and not a failed job.
  EXPECT_FALSE(job.result->roughnessLevel_);
  EXPECT_FALSE(job.smooth_block);
  EXPECT_FALSE(job.rough_block);
  EXPECT_FALSE(QFileInfo::exists(work())) << "the built-in path uses no folder";
}

TEST_F(MaterialCharacterizationJobsTest, ASingleEndedTwoLineStructureIsDeembedded) {
  // One solver serves both passes, while the job, its result watcher and the settings are new in
  // each, so nothing collected in the first pass can satisfy the checks of the second.
  ASSERT_TRUE(startSolver());
  for (const bool autocorrection : {false, true}) {
    SCOPED_TRACE(autocorrection ? "with fixture autocorrection" : "without");
    MaterialCharacterizationCalculateJob job;
    JobResult finished(job);
    auto settings = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
    settings->calcSource_ = Core::CalculationSource::DutAndFixtures;
    settings->mode_ = Core::MaterialCharacterizationMode::Single;
    settings->traceIsDifferential_ = false;
    settings->inputStackUpEnabled_ = false;
    settings->fixtureAutocorrection_ = autocorrection;
    // The second argument selects the single-ended structure, whose DUT has 2 ports. It has to go
    // with Single mode and the non-differential trace set above.
    const auto structure = fixturedPair(1000, true);
    ASSERT_TRUE(job.execute(structure.total, structure.thru, work(), settings, false));
    ASSERT_TRUE(finished.wait(180000)) << solverFiles().toStdString();
    EXPECT_TRUE(job.status) << outputs_.join('|').toStdString();
    ASSERT_TRUE(job.dut_block);
    EXPECT_EQ(job.dut_block->getNumPorts(), 2);
    ASSERT_TRUE(job.result);
    EXPECT_NEAR(job.result->dk_, 3.9, 0.1);
  }
}

TEST_F(MaterialCharacterizationJobsTest, LoadThruWithTheTotalStoredAsZOrYGivesTheSResult) {
  // The Load Thru route de-embeds through the fixture de-embedding: a total stored as Z or Y
  // gives the Dk and Df of the S total; a total at 75 ohm beside a 2x-thru at 50 is refused.
  ASSERT_TRUE(startSolver());
  using orim_test::StoredForm;
  // The defaults describe a failed run, so a job that brings back no result leaves status false
  // and both numbers at zero.
  struct Run {
    bool status = false;
    double dk = 0.0, df = 0.0;
  };
  // Returns through a parameter because ASSERT needs a void function. A failed ASSERT leaves only
  // this lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  auto run = [&](StoredForm form, Run& out) {
    MaterialCharacterizationCalculateJob job;
    JobResult finished(job);
    auto settings = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
    settings->calcSource_ = Core::CalculationSource::DutAndFixtures;
    settings->mode_ = Core::MaterialCharacterizationMode::Single;
    settings->traceIsDifferential_ = false;
    settings->inputStackUpEnabled_ = false;
    const auto structure = fixturedPair(1000, true);
    // Only the total is stored in another form; the thru stays as built. That is harmless for Z
    // and Y, but at 75 ohm the two networks no longer share a reference impedance.
    structure.total->setMatrix(orim_test::storedAs(structure.total->getMatrix(), form), true);
    ASSERT_TRUE(job.execute(structure.total, structure.thru, work(), settings, false));
    ASSERT_TRUE(finished.wait(180000)) << solverFiles().toStdString();
    out.status = job.status;
    if (job.result) {
      out.dk = job.result->dk_;
      out.df = job.result->df_;
    }
  };
  Run expected;
  ASSERT_NO_FATAL_FAILURE(run(StoredForm::S, expected));
  ASSERT_TRUE(expected.status) << outputs_.join('|').toStdString();
  EXPECT_NEAR(expected.dk, 3.9, 0.1);
  for (const StoredForm form : {StoredForm::Z, StoredForm::Y}) {
    SCOPED_TRACE(orim_test::storedFormName(form));
    Run got;
    ASSERT_NO_FATAL_FAILURE(run(form, got));
    EXPECT_TRUE(got.status) << outputs_.join('|').toStdString();
    // Compared with the S run and not with the nominal 3.9: a tolerance of 0.1 would let a Dk of
    // 3.95 pass for 3.90, while 1e-6 shows that the stored form makes no difference.
    EXPECT_NEAR(got.dk, expected.dk, 1e-6);
    EXPECT_NEAR(got.df, expected.df, 1e-6);
  }
  Run refused;
  // A refusal is still a finished job, so the wait inside run() succeeds and only the status turns
  // false.
  ASSERT_NO_FATAL_FAILURE(run(StoredForm::S75, refused));
  EXPECT_FALSE(refused.status);
  EXPECT_TRUE(outputs_.join('|').contains(
      "Converting reference impedance is not implemented: the networks do not share one "
      "reference impedance (50 ohm: \"thru\"; 75 ohm: \"total\")."))
      << outputs_.join('|').toStdString();
}

TEST_F(MaterialCharacterizationJobsTest, RoughJobRebuildsTheRoughModel) {
  ASSERT_EQ(makePrivateMaterialCharacterizationTempDir(work()), "");
  ASSERT_TRUE(startSolver());
  MaterialCharacterizationCalculateRoughJob job;
  JobResult finished(job);
  auto settings = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
  // Filled in by hand, so the rough job can be tested without a calculation before it.
  auto result = QSharedPointer<Core::MaterialCharacterizationResult>::create();
  result->dk_ = 3.9;
  result->df_ = 0.01;
  result->roughnessLevel_ = 1.5;
  SentChunks sent(comm());
  ASSERT_TRUE(job.execute(work(), settings, result, true));
  // Ids are private to each job: 1 is the working folder here but the network in the calculate
  // job, and the IMLCRun switch is 4 here instead of 6.
  EXPECT_EQ(sent.ids(), (QList<qint32>{1, 2, 3, 4}));
  EXPECT_EQ(sent.value<QString>(1), work());
  EXPECT_EQ(sent.value<Core::MaterialCharacterizationResult>(3), *result);
  EXPECT_TRUE(sent.value<bool>(4));
  ASSERT_TRUE(finished.wait(180000)) << solverFiles().toStdString();
  EXPECT_TRUE(job.status) << outputs_.join('|').toStdString();
  ASSERT_TRUE(job.rough_block);
  EXPECT_EQ(job.rough_block->getNumPorts(), 4);
  EXPECT_TRUE(QFileInfo::exists(QDir(work()).filePath("rough_imlc.tab")));
}

TEST_F(MaterialCharacterizationJobsTest, RefusalsAndUnknownIds) {
  auto settings = QSharedPointer<Core::MaterialCharacterizationSettings>::create();
  MaterialCharacterizationCalculateJob job;
  // A null network is refused before anything is sent; no solver is running in this test.
  EXPECT_FALSE(job.execute(PortNetworkPtr(), work(), settings, false));
  // Without a solver nothing starts.
  EXPECT_FALSE(job.execute(dutPair(10), work(), settings, false));

  orim_test::LogCapture log;
  // Neither job knows id 9. The calculate job logs the id and then an assertion, the rough job
  // only the assertion. A failed assertion is logged and does not end the process, so the test can
  // go on.
  feed(job, true, 9);
  EXPECT_TRUE(log.contains("Unknown message data ID: 9")) << log.text();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: 0"));
  MaterialCharacterizationCalculateRoughJob rough;
  // Without this the calculate job's message would still be in the log and break the negative
  // check below.
  log.clear();
  feed(rough, true, 9);
  EXPECT_FALSE(log.contains("Unknown message data ID"));
  EXPECT_TRUE(log.contains("ASSERTION FAILED: 0"));
  // Id -1 carries the final status, so feeding true sets it although no solver ever ran.
  feed(rough, true, -1);
  EXPECT_TRUE(rough.status);
}

}  // namespace
