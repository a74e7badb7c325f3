// The EulFext namespace in the built orim: the example script on the command line, and the
// calculation and rough recalculation scripts of the EUL FEXT tool's jobs through a solver
// session, all with the fake IMLCRun. The structures are the fake's own models of known core
// and prepreg Dk, so the search must find those again, and the solver must agree with the same
// calls made in this process.
#include "common/comm/data_chunk_core.h"
#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/eul_fext_algo.h"
#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"
#include "testing/fake_imlcrun/eul_fext_structures.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/orim_process.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Core::EulFextResult;
using Core::EulFextSettings;
using orim_test::kEulFextDkCore;
using orim_test::kEulFextDkPrepreg;

void configureSolver(const QString& config_home, bool use_imlcrun) {
  ASSERT_TRUE(orim_test::configureSolverFakeImlcrun(config_home, use_imlcrun));
}

class EulFextExampleRun : public orim_test::OrimProcessTest {
 protected:
  EulFextExampleRun() { run_timeout_ms_ = 300000; }

  // The example on the example files, or on the THRU and EUL files given; what it printed.
  QString runExample(bool use_imlcrun, int expected_code,
                     const QString& thru = ORIM_SOURCE_DIR "/examples/eul_thru.s2p",
                     const QString& eul = ORIM_SOURCE_DIR "/examples/eul_fext.s4p") {
    configureSolver(runtime_folder_.path(), use_imlcrun);
    const int code = run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/eul_fext.js", thru, eul});
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    EXPECT_EQ(code, expected_code) << out.toStdString();
    return out;
  }
};

double printedNumber(const QString& out, const QString& label) {
  const QRegularExpressionMatch m =
      QRegularExpression(QRegularExpression::escape(label) + "(-?[0-9.]+)").match(out);
  EXPECT_TRUE(m.hasMatch()) << label.toStdString() << "\n" << out.toStdString();
  return m.hasMatch() ? m.captured(1).toDouble() : -1e9;
}

TEST_F(EulFextExampleRun, PrintsBothDkValuesDfAndTheRoughnessLevel) {
  const QString out = runExample(true, 0);
  EXPECT_NEAR(printedNumber(out, "[!]: Dk core: "), kEulFextDkCore, 0.02);
  EXPECT_NEAR(printedNumber(out, ", Dk prepreg: "), kEulFextDkPrepreg, 0.02);
  // The THRU's own loss gives Df, a little below the models' mean of 0.01.
  EXPECT_NEAR(printedNumber(out, ", Df: "), 0.0092, 0.0005);
  printedNumber(out, "[!]: Roughness level: ");
  EXPECT_TRUE(out.contains("[!]: Smooth and rough models: 2 and 2 ports")) << out.toStdString();
  // The models' files are gone again; the fake's own call log is all that is left.
  EXPECT_EQ(QDir(path("eul_fext_work")).entryList(QDir::Files),
            QStringList({QString::fromLatin1(fake_imlcrun::kCallLog)}));
}

// The example files measured from 1 GHz on, where the 10 in THRU is past one and a half turns:
// both Dk values of the whole sweep. Swapped, the 3 in EUL pair read as the 10 in THRU gives a
// Dk below 1, refused in words.
TEST_F(EulFextExampleRun, FilesFrom1GHzAndSwappedFiles) {
  for (const char* name : {"eul_thru.s2p", "eul_fext.s4p"}) {
    Core::PortNetwork network;
    ASSERT_EQ(network.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/" + QString(name)), "");
    network.setMatrix(orim_test::pointsFrom(network.getMatrix(), 1e9), true);
    ASSERT_EQ(network.saveMatrixToTouchstone(path(name), false, 0), "") << name;
  }
  const QString out = runExample(true, 0, path("eul_thru.s2p"), path("eul_fext.s4p"));
  EXPECT_NEAR(printedNumber(out, "[!]: Dk core: "), kEulFextDkCore, 0.005);
  EXPECT_NEAR(printedNumber(out, ", Dk prepreg: "), kEulFextDkPrepreg, 0.005);

  const QString swapped = runExample(true, 1, ORIM_SOURCE_DIR "/examples/eul_fext.s4p",
                                     ORIM_SOURCE_DIR "/examples/eul_thru.s2p");
  // The refusal names the method, the file given as the THRU and the THRU's length.
  EXPECT_TRUE(swapped.contains(QRegularExpression(
      "calculateDkDf: Error calculating material characterization for \"eul_fext\\.s4p\"\\. "
      "EUL FEXT cannot take Dk and Df from the THRU\\. The extracted Dk of 0\\.[0-9]{3} is below "
      "1, which no material has: check the THRU length and the port order of the THRU\\.")))
      << swapped.toStdString();
  EXPECT_FALSE(swapped.contains("[!]: Dk core:"));
}

// The example pair with both far ends' P/N pairs swapped (D S D, D = diag(1, -1, 1, -1)): every
// magnitude the same, the FEXT negated with the through paths. It gave the Dk of core and prepreg
// swapped; it is refused in words, before any model run.
TEST_F(EulFextExampleRun, AnEulStructureWithInvertedFarEndsIsRefused) {
  Core::PortNetwork network;
  ASSERT_EQ(network.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/eul_fext.s4p"), "");
  const PelzoParameterMatrix m = network.getMatrix();
  const std::vector<double> f = m.getFreqValues(FrequencyHz);
  const double d[] = {1, -1, 1, -1};
  network.setMatrix(orim_test::makeMatrix(4, f,
                                          [&](int r, int c, double x) {
                                            const auto k = std::find(f.begin(), f.end(), x);
                                            return d[r] * d[c] *
                                                   m.getComplex(r, c, size_t(k - f.begin()));
                                          }),
                    true);
  ASSERT_EQ(network.saveMatrixToTouchstone(path("inverted.s4p"), false, 0), "");
  const QString out =
      runExample(true, 1, ORIM_SOURCE_DIR "/examples/eul_thru.s2p", path("inverted.s4p"));
  EXPECT_TRUE(out.contains(
      "The phase of the EUL structure's through path is half a turn from that of a line at 0.05 "
      "GHz, where the line is only about 0.025 turns long: its through path is inverted. Check "
      "the polarity of the EUL structure (a P/N pair swapped at one end) and its port order. "
      "(The line from port 1 to port 2: the FEXT peak is read with the sign of its through "
      "path, and an inverted one swaps the Dk of core and prepreg.)"))
      << out.toStdString();
  EXPECT_FALSE(out.contains("[!]: Dk core:"));
}

// What a run printed for the user ("[!]: ..." lines), in order.
QStringList printedResults(const QString& out) {
  QStringList lines;
  for (const QString& line : out.split('\n'))
    if (line.contains("[!]: "))
      lines << line.mid(line.indexOf("[!]: "));
  return lines;
}

// The example files stored as Z, Y and S at 75 ohm are the same structures: the example prints
// the Dk values, Df and the roughness level of the S files at 50 ohm.
TEST_F(EulFextExampleRun, EveryStoredFormPrintsTheSameResult) {
  const QStringList reference = printedResults(runExample(true, 0));
  ASSERT_EQ(reference.size(), 3) << reference.join('\n').toStdString();
  for (const QString form : {"Z", "Y", "S at 75 ohm"}) {
    SCOPED_TRACE(form.toStdString());
    QStringList files;
    for (const char* name : {"eul_thru.s2p", "eul_fext.s4p"}) {
      Core::PortNetworkPtr network(new Core::PortNetwork());
      ASSERT_EQ(network->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/" + QString(name)),
                "");
      files << path(QString(form).remove(' ') + "_" + name);
      ASSERT_EQ(orim_test::storedAs(network, form)->saveMatrixToTouchstone(files.last(), false, 0),
                "");
    }
    EXPECT_EQ(printedResults(runExample(true, 0, files[0], files[1])), reference);
  }
}

// The shipped THRU with S21 and S12 negated (a P/N pair swapped at one end) gave Dk core 6.07
// and prepreg 6.53 as success, and negated above its DC point alone (a DC point made from the
// magnitude) 1.81 and 2.05: its through path is named inverted instead, naming EUL FEXT and the
// file, and no Dk is printed.
TEST_F(EulFextExampleRun, AnInvertedThruIsRefused) {
  const QString words =
      "calculateDkDf: Error calculating material characterization for \"inverted_thru.s2p\". EUL "
      "FEXT cannot take Dk and Df from the THRU. The phase of the THRU's through path is half a "
      "turn from that of a line at 0.05 GHz, where the line is only about 0.083 turns long: its "
      "through path is inverted. Check the polarity of the THRU (a P/N pair swapped at one end) "
      "and its port order.";
  for (const double above_hz : {-1.0, 0.0}) {
    SCOPED_TRACE(above_hz);
    Core::PortNetwork network;
    ASSERT_EQ(network.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/eul_thru.s2p"), "");
    network.setMatrix(orim_test::withInvertedThrough(network.getMatrix(), 1e300, above_hz), true);
    ASSERT_EQ(network.saveMatrixToTouchstone(path("inverted_thru.s2p"), false, 0), "");
    const QString out = runExample(true, 1, path("inverted_thru.s2p"));
    EXPECT_TRUE(out.contains(words + (above_hz < 0.0 ? "\n" : " Its DC point, real and positive")))
        << out.toStdString();
    EXPECT_FALSE(out.contains("[!]: Dk core:")) << out.toStdString();
  }
}

// The example files with the 10 in THRU stated as 5 in: four times its Dk, above the 15 that
// no laminate reaches, said in the material characterization's words, in the success message's
// place.
TEST_F(EulFextExampleRun, ADkNoLaminateHasIsWarnedAbout) {
  configureSolver(runtime_folder_.path(), true);
  write("half_length.js",
        "var settings = new EulFextSettings();\n"
        "settings.setThruDutLengthIn(5);\n"
        "settings.setThruIsDifferential(false);\n"
        "var result = EulFext.calculateDkDf(loadBlockFromFile(Cli.getArgument(1)),\n"
        "    loadBlockFromFile(Cli.getArgument(2)), settings, 'eul_fext_work');\n"
        "Out.important('Dk core: ' + result.getDkCoreAt1GHz() + ', Dk prepreg: ' +\n"
        "    result.getDkPrepregAt1GHz());\n"
        "EulFext.removeTemporaryDirectory('eul_fext_work');\n");
  const int code =
      run({"--solver", "-g", path("half_length.js"), ORIM_SOURCE_DIR "/examples/eul_thru.s2p",
           ORIM_SOURCE_DIR "/examples/eul_fext.s4p"});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_EQ(code, 0) << out.toStdString();
  const double higher =
      std::max(printedNumber(out, "[!]: Dk core: "), printedNumber(out, ", Dk prepreg: "));
  EXPECT_GT(higher, 15.0);
  EXPECT_TRUE(out.contains(QRegularExpression(
      "\\[WARN\\].*The extracted Dk of " + QRegularExpression::escape(QString::number(higher)) +
      " is above 15, which no circuit-board laminate has: check the THRU length and the port "
      "order of the THRU\\.")))
      << out.toStdString();
  EXPECT_FALSE(out.contains("EUL FEXT calculation successful.")) << out.toStdString();
}

TEST_F(EulFextExampleRun, BuiltInSolverHasNoEulFextModels) {
  const QString out = runExample(false, 1);
  EXPECT_TRUE(
      out.contains("calculateDkDf: Error calculating material characterization for "
                   "\"eul_thru.s2p\"."))
      << out.toStdString();
  EXPECT_TRUE(out.contains("Built-in solver mode not implemented.")) << out.toStdString();
  EXPECT_FALSE(out.contains("[!]: Dk core:"));
}

// The scripts of the EUL FEXT tool's jobs, as its job tests hold them.
QString toolScript(const char* name) {
  QFile file(QStringLiteral(ORIM_SOURCE_DIR "/plugins/tool_eul_fext/tests/golden/") +
             QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// Sends its inputs and script; keeps every data chunk that comes back by id, in order.
class ScriptJob : public SolverJob {
 public:
  template <class Send>
  bool start(const QString& script, Send&& send) {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    send(*comm);
    return comm->sendScript(script);
  }

  PortNetworkPtr network(qint32 id) const {
    PortNetworkPtr pn;
    if (chunks.contains(id))
      DataChunkMessage::getData(*chunks[id], pn);
    return pn;
  }

  QList<qint32> ids;
  QMap<qint32, QSharedPointer<DataChunkMessage>> chunks;
  bool status = false;

 protected:
  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto chunk = msg.staticCast<DataChunkMessage>();
    ids.append(chunk->getDataId());
    chunks.insert(chunk->getDataId(), chunk);
    if (chunk->getDataId() == -1) {
      DataChunkMessage::getData(*chunk, status);
      stopListening();
    }
  }
};

class EulFextJobTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::SolverSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    registerMaterialCharacterizationMetaTypes();
    orim_test::configureFakeImlcrun();
    configureSolver(QDir(folder_.path()).filePath("config"), true);
    tmp_dir_ = QDir(folder_.path()).filePath("tmp/orim-temp-0123456789abcdef");
    own_.tmp_dir = QDir(folder_.path()).filePath("own");
  }

  // What the job's calls give in this process: the DUT as the script makes it (de-embedded and
  // converted to mixed mode when given with its 2x-thru), and the Dk/Df result.
  EulFextResult inProcess(const PortNetworkPtr& thru, const PortNetworkPtr& eul,
                          const PortNetworkPtr& thru2x, const PortNetworkPtr& eul2x) {
    const auto dut = [](const PortNetworkPtr& pn, const PortNetworkPtr& fixture) {
      if (!fixture)
        return pn;
      PortNetworkPtr d = Core::eulFextDeembed(pn, fixture);
      d->convertMatrixToDifferentialWithDefaultMapping(true);
      return d;
    };
    EulFextResult result;
    Core::eulFextCalculateDkDf(dut(thru, thru2x)->getMatrix(), dut(eul, eul2x)->getMatrix(),
                               settings_, result, own_);
    return result;
  }

  EulFextSettings settings_;
  QString tmp_dir_;
  ImlcRunInfo own_;
};

// Both structures once as DUTs and once as totals with their 2x-thrus: the DUTs come back only
// when de-embedded, then the models, the result and the status, and the result is the one this
// process computes for the same inputs.
TEST_F(EulFextJobTest, CalculationScriptSendsDutsModelsAndResult) {
  ASSERT_TRUE(startSolver());
  const PelzoParameterMatrix thru_model =
      orim_test::fakeEulFextModel(settings_, own_.tmp_dir, false, 401);
  const PelzoParameterMatrix eul_model =
      orim_test::fakeEulFextModel(settings_, own_.tmp_dir, true, 401);

  for (const bool fixtures : {false, true}) {
    SCOPED_TRACE(fixtures ? "totals with 2x-thrus" : "DUTs");
    PortNetworkPtr thru, eul, thru2x, eul2x;
    if (fixtures) {
      std::tie(thru, thru2x) = orim_test::fixturedEulFextNetworks(thru_model, "thru_total");
      std::tie(eul, eul2x) = orim_test::fixturedEulFextNetworks(eul_model, "eul_total");
    } else {
      thru = orim_test::measuredEulFextNetwork(thru_model, "thru");
      eul = orim_test::measuredEulFextNetwork(eul_model, "eul");
    }
    EulFextSettings sent = settings_;
    sent.thruCalcSource_ = sent.eulCalcSource_ =
        fixtures ? Core::CalculationSource::DutAndFixtures : Core::CalculationSource::Dut;

    ScriptJob job;
    orim_test::JobResult finished(job);
    ASSERT_TRUE(job.start(toolScript("eul_fext_calculate.js"), [&](LocalMessageComm& comm) {
      comm.sendDataAuto(fixtures, 1);
      if (fixtures) {
        comm.sendDataAuto(thru, 2);
        comm.sendDataAuto(thru2x, 3);
      } else {
        comm.sendDataAuto(thru, 4);
      }
      comm.sendDataAuto(fixtures, 5);
      if (fixtures) {
        comm.sendDataAuto(eul, 6);
        comm.sendDataAuto(eul2x, 7);
      } else {
        comm.sendDataAuto(eul, 8);
      }
      comm.sendDataAuto(tmp_dir_, 9);
      comm.sendDataAuto(sent, 10);
    }));
    ASSERT_TRUE(finished.wait(240000)) << solverFiles().toStdString();
    EXPECT_TRUE(finished.all_ok()) << solverFiles().toStdString();
    EXPECT_TRUE(job.status) << outputs_.join('\n').toStdString();
    EXPECT_EQ(job.ids, fixtures ? QList<qint32>({1, 2, 3, 4, 5, -1}) : QList<qint32>({3, 4, 5, -1}))
        << solverFiles().toStdString();

    if (fixtures) {
      for (const qint32 id : {1, 2}) {
        const PortNetworkPtr dut = job.network(id);
        ASSERT_TRUE(dut) << id;
        EXPECT_EQ(dut->getName(), "dut");
        EXPECT_EQ(dut->getMatrix().getNumPorts(), 4);
        EXPECT_EQ(dut->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
      }
    }
    const PortNetworkPtr smooth = job.network(3), rough = job.network(4);
    ASSERT_TRUE(smooth && rough);
    EXPECT_EQ(smooth->getMatrix().getNumPorts(), 4);
    EXPECT_EQ(rough->getMatrix().getNumPorts(), 4);

    EulFextResult result;
    ASSERT_TRUE(job.chunks.contains(5));
    DataChunkMessage::getData(*job.chunks[5], result);
    EXPECT_NEAR(result.dkCoreAt1GHz_, kEulFextDkCore, 0.03);
    EXPECT_NEAR(result.dkPrepregAt1GHz_, kEulFextDkPrepreg, 0.03);
    const EulFextResult expected = inProcess(thru, eul, thru2x, eul2x);
    EXPECT_EQ(result.dkCoreAt1GHz_, expected.dkCoreAt1GHz_);
    EXPECT_EQ(result.dkPrepregAt1GHz_, expected.dkPrepregAt1GHz_);
    EXPECT_EQ(result.dfAt1GHz_, expected.dfAt1GHz_);
    EXPECT_EQ(result.roughnessLevel_, expected.roughnessLevel_);
    EXPECT_EQ(result.dkCoreVector_.size(), thru->getMatrix().getNumFreqs());
    // The FEXT curves and both models' tables travel with the result.
    ASSERT_FALSE(result.fextTimeNs_.empty());
    ASSERT_EQ(result.measuredFextMv_.size(), expected.measuredFextMv_.size());
    ASSERT_EQ(result.simulatedFextMv_.size(), result.fextTimeNs_.size());
    for (size_t i = 0; i < result.measuredFextMv_.size(); i += 50)
      EXPECT_NEAR(result.measuredFextMv_[i], expected.measuredFextMv_[i], 1e-9) << i;
    EXPECT_EQ(result.smoothTabData_, QByteArray(fake_imlcrun::kTabText));
    EXPECT_EQ(result.roughTabData_, QByteArray(fake_imlcrun::kTabText));
  }
}

// The rough recalculation script on a result whose level the user edited: the rough model of
// that level, as this process makes it for the same level.
TEST_F(EulFextJobTest, RoughScriptUsesTheEditedLevel) {
  ASSERT_TRUE(startSolver());
  EulFextResult edited;
  edited.dkCoreAt1GHz_ = kEulFextDkCore;
  edited.dkPrepregAt1GHz_ = kEulFextDkPrepreg;
  edited.dfAt1GHz_ = orim_test::kEulFextDf;
  edited.roughnessLevel_ = 12.5;

  ScriptJob job;
  orim_test::JobResult finished(job);
  ASSERT_TRUE(job.start(toolScript("eul_fext_calculate_rough.js"), [&](LocalMessageComm& comm) {
    comm.sendDataAuto(tmp_dir_, 1);
    comm.sendDataAuto(settings_, 2);
    comm.sendDataAuto(edited, 3);
  }));
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok() && job.status) << outputs_.join('\n').toStdString();
  EXPECT_EQ(job.ids, QList<qint32>({1, -1}));
  const PortNetworkPtr rough = job.network(1);
  ASSERT_TRUE(rough);

  const PortNetworkPtr expected =
      Core::eulFextCalculateMatrixForSmoothRough(settings_, edited, true, own_, false);
  edited.roughnessLevel_ = 0.0;
  const PortNetworkPtr other =
      Core::eulFextCalculateMatrixForSmoothRough(settings_, edited, true, own_, false);
  ASSERT_TRUE(expected && other);
  const size_t k = 4000;
  EXPECT_EQ(rough->getMatrix().getRe(1, 0, k), expected->getMatrix().getRe(1, 0, k));
  EXPECT_EQ(rough->getMatrix().getIm(1, 0, k), expected->getMatrix().getIm(1, 0, k));
  EXPECT_NE(rough->getMatrix().getRe(1, 0, k), other->getMatrix().getRe(1, 0, k));
}

}  // namespace
