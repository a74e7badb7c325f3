// The material characterization against the built orim: the example script on the command
// line, with the built-in cross-section solver and with IMLCRun (the fake), and the
// calculation script of the Material Characterization tool's job through a solver session.
#include "common/comm/data_chunk_core.h"
#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"
#include "plugins/script_material_characterization/tests/fixtured_pair.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/orim_process.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <complex>

namespace {

// The solver's settings file below a configuration folder, with IMLCRun set to the fake.
void configureFakeImlcrun(const QString& config_home) {
  const QString file = QDir(config_home).filePath("Ostrevo/Calvorin.ini");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  QFile ini(file);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[solver]\nmaterial_characterization\\imlcrun_binary=" FAKE_IMLCRUN_BINARY "\n");
}

class MaterialCharacterizationExampleRun : public orim_test::OrimProcessTest {
 protected:
  // The built-in field solver's sweep takes half a minute alone, and several times that
  // beside a whole parallel test run.
  MaterialCharacterizationExampleRun() { run_timeout_ms_ = 300000; }

  // The example on the example pair; with `imlcrun` the models come from the fake in a working
  // folder. What it printed.
  QString runExample(bool imlcrun, const QString& dut = ORIM_SOURCE_DIR "/examples/mc_pair.s4p") {
    QStringList arguments = {"--solver", "-g",
                             ORIM_SOURCE_DIR "/examples/material_characterization.js", dut};
    if (imlcrun) {
      configureFakeImlcrun(runtime_folder_.path());
      arguments << path("imlc_work");
    }
    const int code = run(arguments);
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    EXPECT_EQ(code, 0) << out.toStdString();
    for (const char* line : {"[!]: Dk: 3.8", "[!]: Suggested cut-off frequency: 40 GHz",
                             "[!]: Effective truncation frequency: 20 GHz",
                             "[!]: Roughness level: ", "[!]: Smooth and rough models: 4 ports"})
      EXPECT_TRUE(out.contains(line)) << line << "\n" << out.toStdString();
    return out;
  }
};

TEST_F(MaterialCharacterizationExampleRun, ModelsFromTheBuiltInSolver) {
  const QString out = runExample(false);
  EXPECT_TRUE(out.contains("Solver process was completed successfully."));
  EXPECT_TRUE(out.contains("Smooth matrix calculated."));
}

TEST_F(MaterialCharacterizationExampleRun, ModelsFromImlcrun) {
  const QString out = runExample(true);
  EXPECT_FALSE(out.contains("Solver process was completed successfully."));
  EXPECT_TRUE(out.contains("Rough matrix calculated."));
  // The models' files are gone again; the fake's own call log is all that is left.
  EXPECT_EQ(QDir(path("imlc_work")).entryList(QDir::Files),
            QStringList({QString::fromLatin1(fake_imlcrun::kCallLog)}));
}

// The example pair stored as Z, Y and S at 75 ohm is the same line: the example prints the
// cut-off, the roughness level and the final Dk and Df of the S file at 50 ohm. The first Dk,
// the phase-ratio search's to four decimals, moves by steps of 1e-4 on this pair for any change
// of its values at the last digit (the S file itself with every value 1e-15 larger prints 3.8875
// for 3.8873, and another BLAS kernel 3.887), and so it does for a stored form: it is held to a
// few of those steps.
TEST_F(MaterialCharacterizationExampleRun, EveryStoredFormPrintsTheSameResult) {
  const auto printed = [](const QString& out) {
    QStringList lines;
    for (const QString& line : out.split('\n'))
      if (line.contains("[!]: "))
        lines << line.mid(line.indexOf("[!]: "));
    return lines;
  };
  const QRegularExpression first_dk("^\\[!\\]: Dk: ([0-9.]+), Df: ([0-9.]+)$");
  const QStringList reference = printed(runExample(true));
  ASSERT_EQ(reference.size(), 6) << reference.join('\n').toStdString();
  const QRegularExpressionMatch reference_dk = first_dk.match(reference[0]);
  ASSERT_TRUE(reference_dk.hasMatch()) << reference[0].toStdString();
  Core::PortNetworkPtr pair(new Core::PortNetwork());
  ASSERT_EQ(pair->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/mc_pair.s4p"), "");
  for (const QString form : {"Z", "Y", "S at 75 ohm"}) {
    SCOPED_TRACE(form.toStdString());
    const QString file = path(QString(form).remove(' ') + "_mc_pair.s4p");
    ASSERT_EQ(orim_test::storedAs(pair, form)->saveMatrixToTouchstone(file, false, 0), "");
    const QStringList lines = printed(runExample(true, file));
    ASSERT_EQ(lines.size(), reference.size()) << lines.join('\n').toStdString();
    const QRegularExpressionMatch dk = first_dk.match(lines[0]);
    ASSERT_TRUE(dk.hasMatch()) << lines[0].toStdString();
    EXPECT_NEAR(dk.captured(1).toDouble(), reference_dk.captured(1).toDouble(), 1e-3);
    EXPECT_EQ(dk.captured(2), reference_dk.captured(2));
    EXPECT_EQ(lines.mid(1), reference.mid(1));
  }
}

// Stored as T or ABCD (forms the program writes), the example pair has no mixed-mode form of its
// type: such a matrix relates the differential modes to the common ones, which a balanced pair
// keeps apart. The example's mode change says so and stops; before, it transformed the T values
// as if they were S and printed Dk 1.11 as a success (ABCD: refused as too coarse a step).
TEST_F(MaterialCharacterizationExampleRun, ThePairStoredAsTOrAbcdIsRefusedInWords) {
  Core::PortNetworkPtr pair(new Core::PortNetwork());
  ASSERT_EQ(pair->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/mc_pair.s4p"), "");
  for (const QString form : {"T", "ABCD"}) {
    SCOPED_TRACE(form.toStdString());
    const QString file = path(form + "_mc_pair.s4p");
    ASSERT_EQ(orim_test::storedAs(pair, form)->saveMatrixToTouchstone(file, false, 0), "");
    const int code =
        run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/material_characterization.js", file});
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(out.contains("Error converting matrix to differential in \"" + form +
                             "_mc_pair.s4p\". Error converting matrix to differential for \"" +
                             form + "_mc_pair.s4p\". The network has no " + form +
                             "-parameters in mixed mode at 0.025 GHz: " + form +
                             "-parameters relate the first half of the ports to the second (here "
                             "the differential modes to the common modes), and there its "
                             "transmission between these halves is singular or nearly so. "
                             "Convert it to S-parameters first."))
        << out.toStdString();
    EXPECT_FALSE(out.contains("Dk:")) << out.toStdString();
  }
}

// The Dk/Df step of a script on a DUT of a given length (and truncation frequency, GHz, set in
// hertz): a 60 in line under a -50 dB noise floor is refused in words that name the edge and
// the truncation that serves, and both serve; the example pair read as 1 in long (it is 10 in)
// is warned about, and so is the Df of a clean line behind 46 ohm launches of 20 ps, the
// start value of its search.
TEST_F(MaterialCharacterizationExampleRun, DataTheExtractionCannotUse) {
  write("dk_df.js",
        "var input = loadBlockFromFile(Cli.getArgument(1));\n"
        "var s = new MaterialCharacterizationSettings();\n"
        "s.setDutLength(Number(Cli.getArgument(2)));\n"
        "if (Cli.getArgumentCount() >= 3) s.setTruncationFrequency(Number(Cli.getArgument(3)) * "
        "1e9);\n"
        "input.setPortOrderOddEven(s.getPortOrderOddEven());\n"
        "if (input.getNumPorts() >= 4) {\n"
        "  s.setTraceIsDifferential(true);\n"
        "  input.convertToDifferentialWithDefaultMapping();\n"
        "} else {\n"
        "  s.setTraceIsDifferential(false);\n"
        "  s.setSingleMode(true);\n"
        "}\n"
        "Out.important('Dk: ' + MaterialCharacterization.calculateDkDf(input, s).getDk());\n");
  orim_test::RlgcLineSpec spec;
  spec.length_m = 60 * 0.0254;
  Core::PortNetwork noisy;
  noisy.setMatrix(orim_test::withNoiseFloor(
                      orim_test::makeRlgcLine(spec, orim_test::linearFreqs(1e7, 1e7, 4000)), -50.0),
                  true);
  ASSERT_EQ(noisy.saveMatrixToTouchstone(path("noisy_line.s2p"), false, 0), "");
  const auto dkDf = [this](const QStringList& arguments, int expected_code) {
    const int code = run(QStringList({"--solver", "-g", path("dk_df.js")}) + arguments);
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    EXPECT_EQ(code, expected_code) << out.toStdString();
    return out;
  };
  const QString refused = dkDf({path("noisy_line.s2p"), "60"}, 1);
  const QRegularExpressionMatch suggestion =
      QRegularExpression(
          "The through path of the DUT sinks into the noise floor at ([0-9.]+) GHz, "
          "below the truncation frequency of 20 GHz, where its phase can no longer "
          "be followed. Set the truncation frequency to ([0-9.]+) GHz or lower.")
          .match(refused);
  ASSERT_TRUE(suggestion.hasMatch()) << refused.toStdString();
  EXPECT_FALSE(refused.contains("[!]: Dk:"));
  for (const int named : {2, 1}) {
    const QString served = dkDf({path("noisy_line.s2p"), "60", suggestion.captured(named)}, 0);
    EXPECT_TRUE(served.contains("[!]: Dk: 3.85") || served.contains("[!]: Dk: 3.86"))
        << served.toStdString();
  }

  const QString warned = dkDf({ORIM_SOURCE_DIR "/examples/mc_pair.s4p", "1"}, 0);
  EXPECT_TRUE(warned.contains(QRegularExpression(
      "\\[WARN\\].*The extracted Dk of 3[0-9]{2}(\\.[0-9]+)? is above 15, which no "
      "circuit-board laminate has: check the DUT length and the port order of the DUT.")))
      << warned.toStdString();
  EXPECT_FALSE(warned.contains("Material characterization calculated successfully."));

  const std::vector<double> f = orim_test::linearFreqs(1e7, 1e7, 4000);
  Core::PortNetwork launched;
  launched.setMatrix(orim_test::withLaunches(orim_test::makeRlgcLine({}, f), f, 46.0, 20e-12),
                     true);
  ASSERT_EQ(launched.saveMatrixToTouchstone(path("launched_line.s2p"), false, 0), "");
  const QString launched_out = dkDf({path("launched_line.s2p"), "10"}, 0);
  EXPECT_TRUE(launched_out.contains(QRegularExpression(
      "\\[WARN\\].*The Df search did not move from its start value of 0.02: the line loses "
      "more than its copper and a Df of 0.02 explain \\(loss the model does not hold, such as "
      "reflections at the launches, or a laminate of a higher Df\\), so the extracted Df is not "
      "reliable.")))
      << launched_out.toStdString();
  EXPECT_FALSE(launched_out.contains("Material characterization calculated successfully."));

  // Read from a Touchstone file: a sweep of two bands (10 MHz steps to 2 GHz, 20 MHz above)
  // reads the line's Dk on a uniform grid and says so; 1 MHz steps to 100 MHz and 50 MHz above
  // turn the 60 in line by half a turn per step and are refused.
  const auto save_line = [&spec, this](double fine, double join, double coarse, const char* name) {
    std::vector<double> f = orim_test::linearFreqs(fine, fine, static_cast<int>(join / fine));
    for (const double v :
         orim_test::linearFreqs(join + coarse, coarse, static_cast<int>((40e9 - join) / coarse)))
      f.push_back(v);
    Core::PortNetwork line;
    line.setMatrix(orim_test::makeRlgcLine(spec, f), true);
    ASSERT_EQ(line.saveMatrixToTouchstone(path(name), false, 0), "");
  };
  save_line(1e7, 2e9, 2e7, "two_bands.s2p");
  save_line(1e6, 1e8, 5e7, "too_coarse.s2p");
  const QString banded = dkDf({path("two_bands.s2p"), "60"}, 0);
  EXPECT_TRUE(
      banded.contains("The sweep's step changes at 2 GHz (10 to 20 MHz): the averages "
                      "over frequency are taken on a uniform grid of 10 MHz steps"))
      << banded.toStdString();
  EXPECT_TRUE(banded.contains("[!]: Dk: 3.85") || banded.contains("[!]: Dk: 3.86"))
      << banded.toStdString();
  const QString coarse = dkDf({path("too_coarse.s2p"), "60"}, 1);
  EXPECT_TRUE(
      coarse.contains("The frequency step of 50 MHz at 0.15 GHz is too coarse to follow "
                      "the phase of the DUT: steps must stay below "))
      << coarse.toStdString();
  EXPECT_FALSE(coarse.contains("[!]: Dk:"));
}

// The rough model of a laminate whose Df reads 0, through the solver's built-in cross-section:
// its 0 Hz point came out active and non-reciprocal (S21 1.997, S22 -0.997), a +6 dB spike at
// DC in the Comparison plot and the rough-matrix export. It is the line at DC now, as at an
// ordinary Df: passive, reciprocal, a through path just below 1.
TEST_F(MaterialCharacterizationExampleRun, TheRoughModelsDcPointAtEveryDf) {
  write(
      "rough_dc.js",
      "var s = new MaterialCharacterizationSettings();\n"
      "s.setTraceIsDifferential(false);\n"
      "s.setSingleMode(true);\n"
      "s.setTruncationFrequency(15e6);\n"
      "var r = new MaterialCharacterizationResult();\n"
      "r.setDk(3.9);\n"
      "r.setDf(Number(Cli.getArgument(1)));\n"
      "r.setRoughnessLevel(10);\n"
      "var rough = MaterialCharacterization.calculateRoughMatrix(s, r);\n"
      "var at = function(row, col) {\n"
      "  return Util.createArrayFromDoubleVector(rough.getMatrixComponentReData(row, col))[0] +\n"
      "      ' ' + Util.createArrayFromDoubleVector(rough.getMatrixComponentImData(row, col))[0];\n"
      "};\n"
      "Out.important('DC: ' + at(0, 0) + ' ' + at(1, 0) + ' ' + at(0, 1) + ' ' + at(1, 1));\n");
  for (const char* df : {"0", "0.01"}) {
    SCOPED_TRACE(df);
    const int code = run({"--solver", "-g", path("rough_dc.js"), df});
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QRegularExpressionMatch dc = QRegularExpression("\\[!\\]: DC: ([-0-9.e ]+)").match(out);
    ASSERT_TRUE(dc.hasMatch()) << out.toStdString();
    const QStringList numbers = dc.captured(1).trimmed().split(' ');
    ASSERT_EQ(numbers.size(), 8) << out.toStdString();
    std::complex<double> s[4];
    for (int k = 0; k < 4; ++k) s[k] = {numbers[2 * k].toDouble(), numbers[2 * k + 1].toDouble()};
    EXPECT_LT(std::abs(s[1] - s[2]), 1e-12);
    EXPECT_LT(std::abs(s[0] - s[3]), 1e-12);
    EXPECT_LE(std::norm(s[0]) + std::norm(s[1]), 1.0 + 1e-12);
    EXPECT_GT(std::abs(s[1]), 0.9);
    EXPECT_LT(std::abs(s[1]), 1.0);
  }
}

// The calculation job's script as the Material Characterization tool's job tests hold it:
// inputs under 1 to 6, the DUT back under 1, the result under 2, the smooth and rough models
// under 3 and 4, the status under -1.
QString calculationScript() {
  QFile file(QStringLiteral(ORIM_SOURCE_DIR
                            "/plugins/tool_material_characterization/tests/golden/calculate.js"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return QString::fromUtf8(file.readAll());
}

class CalculationJob : public SolverJob {
 public:
  bool start(const PortNetworkPtr& total, const PortNetworkPtr& thru, const QString& tmp_dir,
             const Core::MaterialCharacterizationSettings& settings, bool use_imlcrun) {
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    comm->sendDataAuto(total, 1);
    comm->sendDataAuto(true, 2);
    comm->sendDataAuto(thru, 3);
    comm->sendDataAuto(tmp_dir, 4);
    comm->sendDataAuto(settings, 5);
    comm->sendDataAuto(use_imlcrun, 6);
    return comm->sendScript(calculationScript());
  }

  QList<qint32> ids;
  QMap<qint32, PortNetworkPtr> networks;
  Core::MaterialCharacterizationResult result;
  bool status = false;

 protected:
  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto chunk = msg.staticCast<DataChunkMessage>();
    const qint32 id = chunk->getDataId();
    ids.append(id);
    if (id == -1) {
      DataChunkMessage::getData(*chunk, status);
      stopListening();
    } else if (id == 2) {
      DataChunkMessage::getData(*chunk, result);
    } else {
      PortNetworkPtr network;
      DataChunkMessage::getData(*chunk, network);
      networks.insert(id, network);
    }
  }
};

class MaterialCharacterizationJobTest : public orim_test::SolverSessionTest {};

TEST_F(MaterialCharacterizationJobTest, CalculationScriptSendsDutResultAndModels) {
  registerMaterialCharacterizationMetaTypes();
  const auto [total, thru] = fixturedPair(1000);

  configureFakeImlcrun(QDir(folder_.path()).filePath("config"));
  ASSERT_TRUE(startSolver());
  CalculationJob job;
  orim_test::JobResult finished(job);
  Core::MaterialCharacterizationSettings settings;
  ASSERT_TRUE(job.start(total, thru, QDir(folder_.path()).filePath("tmp/mc_work"), settings, true));
  ASSERT_TRUE(finished.wait(180000)) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok()) << solverFiles().toStdString();
  EXPECT_EQ(job.ids, (QList<qint32>{1, 3, 4, 2, -1})) << solverFiles().toStdString();
  EXPECT_TRUE(job.status);
  ASSERT_TRUE(job.networks.value(1) && job.networks.value(3) && job.networks.value(4));
  EXPECT_EQ(job.networks[1]->getName(), "dut");
  EXPECT_EQ(job.networks[1]->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_EQ(job.networks[3]->getMatrix().getNumPorts(), 4);
  // The de-embedded 10 in line of Dk 3.9, and the level measured against the smooth model.
  EXPECT_NEAR(job.result.dk_, 3.9, 0.1);
  EXPECT_TRUE(job.result.roughnessLevel_);
  EXPECT_GT(job.result.suggestedCutFreq_.value, 0.0);
}

}  // namespace
