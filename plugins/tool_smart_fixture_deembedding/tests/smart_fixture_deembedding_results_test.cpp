// The wizard's de-embedding with the built orim as solver, driven offscreen: the result on
// arrival at Results and on Apply, its name and error bounds, a failed run, the modal input,
// and the export of the result.

// The generated form first: the shared fixture reaches into it.
#include "ui_smart_fixture_deembedding_widget.h"

#include "plugins/tool_smart_fixture_deembedding/tests/sfd_wizard_solver_test.h"

#include "common/application/application_identity.h"
#include "ide/public/solver_job_serializer.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_block.h"
#include "testing/network_stored_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

using orim_test::Answer;
using orim_test::largestDifference;
using orim_test::QuestionKind;

class SfdResultsTest : public orim_test::SfdWizardSolverTest {};

TEST_F(SfdResultsTest, ArrivingAtResultsDeembedsTheDeviceAndApplyAddsTheBounds) {
  ASSERT_TRUE(startSolver());
  ASSERT_NO_FATAL_FAILURE(toDefineDeembedding());
  const int plots = tool_->plotStParametersCalls();
  ASSERT_NO_FATAL_FAILURE(onToResults());
  const PortNetworkPtr result = tool_->resultPnInfo().getBlock();
  EXPECT_EQ(result->getName(), "meas_result");
  EXPECT_LT(largestDifference(result->getMatrix(), device()), 0.02);
  EXPECT_GT(tool_->plotStParametersCalls(), plots);
  EXPECT_EQ(tool_->sfdJob()->result_pns.size(), 1);
  EXPECT_FALSE(tool_->upperBoundPn());
  EXPECT_TRUE(ui()->export_result_pn_button->isEnabled());

  // Apply with the error bound on: a new job outside the serializer, three networks back.
  SolverJobSerializer* serializer = tool_->jobSerializer();
  ui()->plot_error_bound_checkbox->setChecked(true);
  const SmartFixtureDeembeddingJob* first_job = tool_->sfdJob();
  ui()->apply_error_band_button->click();
  EXPECT_NE(tool_->sfdJob(), first_job);
  EXPECT_EQ(tool_->jobSerializer(), serializer);
  ASSERT_TRUE(waitUntil([&] { return tool_->lowerBoundPn(); }, 120000))
      << outputs_.join("\n").toStdString();
  ASSERT_EQ(tool_->sfdJob()->result_pns.size(), 3);
  const PortNetworkPtr bounded = tool_->resultPnInfo().getBlock();
  const PortNetworkPtr upper = tool_->upperBoundPn();
  const PortNetworkPtr lower = tool_->lowerBoundPn();
  EXPECT_EQ(bounded->getName(), "meas_result");
  // The bounds bracket the result's magnitude at every element and point.
  const PelzoParameterMatrix& m = bounded->getMatrix();
  for (pelzo_uint64 p = 0; p < m.getNumFreqs(); p += 37)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        EXPECT_LE(lower->getMatrix().getMagn(r, c, p), m.getMagn(r, c, p) + 1e-9);
        EXPECT_GE(upper->getMatrix().getMagn(r, c, p), m.getMagn(r, c, p) - 1e-9);
      }

  // Off again: one network, the earlier bounds stay.
  ui()->plot_error_bound_checkbox->setChecked(false);
  ui()->apply_error_band_button->click();
  ASSERT_TRUE(sfdJobEnded());
  ASSERT_TRUE(waitUntil([&] { return tool_->resultPnInfo().getBlock() != bounded; }, 120000));
  EXPECT_EQ(tool_->sfdJob()->result_pns.size(), 1);
  EXPECT_EQ(tool_->upperBoundPn(), upper);
  EXPECT_EQ(tool_->lowerBoundPn(), lower);
}

// The shipped total structure and 2x-thru through every page with the wizard's defaults: the
// result is the device between the halves, a 45 ohm line of 300 ps with the propagation
// s tau + 1e-6 sqrt(s), within 0.03 below 32 GHz.
TEST_F(SfdResultsTest, TheExampleFilesGiveTheDeviceLine) {
  ASSERT_TRUE(startSolver());
  ASSERT_TRUE(ui()->dut_2_fixture_2_radiobutton->isChecked());
  ui()->next_page_button->click();
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/sfd_total.s2p"));
    ui()->total_block_browse_button->click();
  }
  ASSERT_TRUE(tool_->totalBlockInfo().hasBlock());
  ui()->next_page_button->click();
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles({ORIM_SOURCE_DIR "/examples/sfd_2xthru.s2p"}));
    ui()->fixture_2x_add_button->click();
  }
  ASSERT_EQ(tool_->fixtures2x().size(), 1);
  ASSERT_NO_FATAL_FAILURE(extractToDefineDeembedding());
  ASSERT_NO_FATAL_FAILURE(onToResults());
  const PelzoParameterMatrix& m = tool_->resultPnInfo().getBlock()->getMatrix();
  ASSERT_EQ(m.getNumPorts(), 2u);
  double worst = 0.0;
  for (pelzo_uint64 p = 0; p < m.getNumFreqs(); ++p) {
    const double hz = m.getFreq()[p];
    if (hz > 32e9)
      break;
    const std::complex<double> s(0.0, 2 * M_PI * hz);
    const std::complex<double> t = std::exp(-s * 300e-12 - 1e-6 * std::sqrt(s));
    const double g = (45.0 - 50.0) / 95.0;
    const std::complex<double> s11 = g * (1.0 - t * t) / (1.0 - g * g * t * t);
    const std::complex<double> s21 = t * (1.0 - g * g) / (1.0 - g * g * t * t);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(m.getComplex(r, c, p) - (r == c ? s11 : s21)));
  }
  EXPECT_LT(worst, 0.03);
}

// The example files stored as Z and Y give the device of the S files, with the wizard's
// auto-correction as it comes; a total at 75 ohm with the 2x-thru at 50 ohm is refused in words.
TEST_F(SfdResultsTest, TheExampleFilesStoredAsZOrYGiveTheDeviceOfTheSFiles) {
  using orim_test::StoredForm;
  Core::PortNetwork thru, total;
  ASSERT_EQ(thru.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/sfd_2xthru.s2p"), "");
  ASSERT_EQ(total.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/sfd_total.s2p"), "");
  ASSERT_TRUE(startSolver());
  auto restart = [&] {
    delete top_.data();
    tool_.reset();
    AppSettings::remove(Tool::kId);
    tool_ = ToolBase::create(Tool::kId).dynamicCast<Tool>();
    top_ = tool_->run();
  };
  PelzoParameterMatrix expected;
  for (const StoredForm form : {StoredForm::S, StoredForm::Z, StoredForm::Y}) {
    SCOPED_TRACE(orim_test::storedFormName(form));
    restart();
    loadThrus(orim_test::storedAs(total.getMatrix(), form),
              {{"A", orim_test::storedAs(thru.getMatrix(), form)}});
    ASSERT_NO_FATAL_FAILURE(extractToDefineDeembedding());
    ASSERT_NO_FATAL_FAILURE(onToResults());
    const PelzoParameterMatrix m = tool_->resultPnInfo().getBlock()->getMatrix();
    EXPECT_EQ(m.getParameterType(), ParameterS);
    if (form == StoredForm::S)
      expected = m;
    else
      EXPECT_LT(largestDifference(m, expected), 1e-6);
  }
  restart();
  loadThrus(orim_test::storedAs(total.getMatrix(), StoredForm::S75), {{"A", thru.getMatrix()}},
            "total_75.s2p");
  ASSERT_NO_FATAL_FAILURE(extractToDefineDeembedding());
  ui()->next_page_button->click();
  ASSERT_TRUE(solverErrorShown()) << outputs_.join("\n").toStdString();
  settle();
  EXPECT_TRUE(outputs_.join("\n").contains(
      "Converting reference impedance is not implemented: the networks do not share one "
      "reference impedance (75 ohm: \"total_75.s2p\"; 50 ohm: the fixtures extracted from "
      "\"A.s2p\")."))
      << outputs_.join("\n").toStdString();
  EXPECT_FALSE(tool_->resultPnInfo().hasBlock());
}

// The example's networks made at 75 ohm: 55 ohm halves of 150 ps around a 45 ohm line of
// 300 ps, all with the propagation s tau + 1e-6 sqrt(s), on 20 MHz .. 40 GHz. The result is the
// device at 75 ohm, as close to its closed form as at 50 ohm.
TEST_F(SfdResultsTest, FilesOfAnotherReferenceGiveTheDeviceAtThatReference) {
  const double reference = 75.0;
  const std::vector<double> freqs = orim_test::linearFreqs(2e7, 2e7, 2000);
  auto line = [&](double impedance, double delay) {
    orim_test::LineSpec spec;
    spec.impedance = impedance;
    spec.reference = reference;
    spec.delay_s = delay;
    spec.skin_sqrt = 1e-6 * std::sqrt(M_PI);  // 1e-6 sqrt(j 2 pi f)
    return orim_test::makeLine(spec, freqs);
  };
  const PelzoParameterMatrix half = line(55.0, 150e-12);
  PelzoParameterMatrix device = line(45.0, 300e-12);
  PelzoParameterMatrix total =
      orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
  PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
  for (PelzoParameterMatrix* m : {&device, &total, &thru})
    m->setRefImpedance(ImpedanceValue(reference, Ohm));
  ASSERT_TRUE(startSolver());
  loadThrus(total, {{"A", thru}});
  ASSERT_NO_FATAL_FAILURE(extractToDefineDeembedding());
  ASSERT_NO_FATAL_FAILURE(onToResults());
  const PelzoParameterMatrix& m = tool_->resultPnInfo().getBlock()->getMatrix();
  ASSERT_EQ(m.getNumPorts(), 2u);
  EXPECT_EQ(m.getRefImpedanceOhms(), reference);
  double worst = 0.0;
  for (pelzo_uint64 p = 0; p < m.getNumFreqs() && m.getFreq()[p] <= 32e9; ++p)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(m.getComplex(r, c, p) - device.getComplex(r, c, p)));
  EXPECT_LT(worst, 0.03);
}

// A 1x standard on the Load Thru page, typed there as a user does: skin-lossy halves
// (k sqrt(f) (1 + j) nepers, 0.35 dB per 400 ps at 10 MHz) around a 42 ohm line of 180 ps of
// the same loss, up to 10 GHz; through the extraction to the result.
class SfdOneXResultsTest : public SfdResultsTest {
 protected:
  static PelzoParameterMatrix skinLine(double impedance, double delay) {
    orim_test::LineSpec spec;
    spec.impedance = impedance;
    spec.delay_s = delay;
    spec.skin_sqrt = 0.35 / 8.686 / std::sqrt(1e7) * delay / 400e-12;
    return orim_test::makeLine(spec, orim_test::linearFreqs(1e7, 1e7, 1000));
  }
  // The open at port 1, and for the open-and-short type the short at port 2.
  static PelzoParameterMatrix standardOf(const PelzoParameterMatrix& half, qint32 type) {
    return orim_test::makeMatrix(2, half.getFreqValues(0), [&](int r, int c, double f) {
      if (r != c)
        return std::complex<double>(0.0);
      const double load = (type == Core::SmartFixture1xOpen || r == 0) ? 1.0 : -1.0;
      const pelzo_uint64 p = static_cast<pelzo_uint64>(std::llround(f / 1e7)) - 1;
      const std::complex<double> t = half.getComplex(1, 0, p) * half.getComplex(0, 1, p);
      return half.getComplex(0, 0, p) + t * load / (1.0 - half.getComplex(1, 1, p) * load);
    });
  }
  // The result of the wizard for the half, the device and the standard's type.
  PortNetworkPtr deembed(const PelzoParameterMatrix& half, const PelzoParameterMatrix& device,
                         qint32 type) {
    const PelzoParameterMatrix total =
        orim_test::cascade(orim_test::cascade(half, device), orim_test::reversed(half));
    loadThrus(total, {{"A", standardOf(half, type)}}, "meas.s2p");
    QAbstractItemModel* model = ui()->thru_table->model();
    model->setData(model->index(0, 1), type, Qt::UserRole);
    EXPECT_EQ(tool_->fixtures2x()[0].fixture_type_, type);
    if (!extract(2))
      return {};
    ui()->next_page_button->click();
    ui()->deembedding_fixture_autocorrection->setChecked(false);
    ui()->next_page_button->click();
    if (!waitUntil([&] { return tool_->resultPnInfo().hasBlock(); }, 120000))
      return {};
    settle();
    return tool_->resultPnInfo().getBlock();
  }
};

TEST_F(SfdOneXResultsTest, ALoneOpenThatLeavesTheDeviceActiveIsSaid) {
  ASSERT_TRUE(startSolver());
  const PortNetworkPtr result =
      deembed(skinLine(50.0, 400e-12), skinLine(42.0, 180e-12), Core::SmartFixture1xOpen);
  ASSERT_TRUE(result) << outputs_.join("\n").toStdString();
  EXPECT_TRUE(
      outputs_.join("\n").contains("The de-embedded DUT is not passive: largest singular value "))
      << outputs_.join("\n").toStdString();
}

TEST_F(SfdOneXResultsTest, AnOpenAndShortOfA75OhmLineGiveTheDeviceIn50Ohm) {
  // The halves' inner port was referred to the line, and the device with it: 0.3 off.
  ASSERT_TRUE(startSolver());
  const PelzoParameterMatrix device = skinLine(42.0, 180e-12);
  const PortNetworkPtr result =
      deembed(skinLine(75.0, 150e-12), device, Core::SmartFixture1xShortOpen);
  ASSERT_TRUE(result) << outputs_.join("\n").toStdString();
  const PelzoParameterMatrix& m = result->getMatrix();
  ASSERT_EQ(m.getNumFreqs(), device.getNumFreqs());
  double worst = 0.0;
  for (pelzo_uint64 p = 0; p < m.getNumFreqs() && device.getFreq(p, 0) <= 8e9; ++p)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        worst = std::max(worst, std::abs(m.getComplex(r, c, p) - device.getComplex(r, c, p)));
  EXPECT_LT(worst, 0.04);
  EXPECT_FALSE(outputs_.join("\n").contains("not passive")) << outputs_.join("\n").toStdString();
}

TEST_F(SfdResultsTest, AFailedDeembeddingChangesNothing) {
  ASSERT_TRUE(startSolver());
  ASSERT_NO_FATAL_FAILURE(toDefineDeembedding());
  ui()->next_page_button->click();
  ASSERT_TRUE(waitUntil([&] { return tool_->resultPnInfo().hasBlock(); }, 120000));
  const PortNetworkPtr result = tool_->resultPnInfo().getBlock();

  // A 4-port fixture on a 2-port total is refused in the solver: the script fails.
  const PortNetworkPtr kept_block = tool_->fixtures1x()[0].getBlock();
  tool_->fixtures1x()[0].block_ = orim_test::sfdNetwork(orim_test::randomPassive(4, 400, 3));
  ui()->apply_error_band_button->click();
  ASSERT_TRUE(tool_->sfdJob());
  // However long the refusal takes on a loaded machine, the job's end is what counts.
  QSignalSpy ended(tool_->sfdJob(), &SolverJob::jobFinished);
  ASSERT_TRUE(ended.count() > 0 || ended.wait(120000)) << solverFiles().toStdString();
  EXPECT_FALSE(tool_->sfdJob()->status);
  EXPECT_EQ(tool_->resultPnInfo().getBlock(), result);
  EXPECT_EQ(result->getName(), "meas_result");

  // With the error bounds on, the same input again: the result and its bounds. Back to Define
  // De-embedding and on again with a fixture that is refused: no result, and the earlier
  // device's bounds are not drawn as this input's.
  tool_->fixtures1x()[0].block_ = kept_block;
  ui()->plot_error_bound_checkbox->setChecked(true);
  ui()->apply_error_band_button->click();
  ASSERT_TRUE(waitUntil([&] { return tool_->lowerBoundPn(); }, 120000))
      << outputs_.join("\n").toStdString();
  ui()->previous_page_button->click();
  ASSERT_EQ(ui()->tabWidget->currentWidget(), ui()->create_structure_page);
  tool_->fixtures1x()[0].block_ = orim_test::sfdNetwork(orim_test::randomPassive(4, 400, 3));
  outputs_.clear();
  ui()->next_page_button->click();
  ASSERT_TRUE(solverErrorShown()) << outputs_.join("\n").toStdString();
  settle();
  EXPECT_FALSE(tool_->resultPnInfo().hasBlock());
  EXPECT_FALSE(tool_->upperBoundPn());
  EXPECT_FALSE(tool_->lowerBoundPn());

  // A solver killed during the de-embedding of the good input.
  ui()->previous_page_button->click();
  tool_->fixtures1x()[0].block_ = kept_block;
  ASSERT_NO_FATAL_FAILURE(onToResults());
  const PortNetworkPtr again = tool_->resultPnInfo().getBlock();
  ui()->apply_error_band_button->click();
  killSolver();
  ASSERT_TRUE(waitConnected());
  settle();
  EXPECT_EQ(tool_->resultPnInfo().getBlock(), again);
}

TEST_F(SfdResultsTest, TheModalDeembeddingSendsTheMixedModeTotalWithoutModeConversion) {
  ASSERT_TRUE(startSolver());
  ui()->dut_4_fixture_4_radiobutton->click();
  ui()->next_page_button->click();
  const PortNetworkPtr total = orim_test::sfdNetwork(orim_test::randomPassive(4, 20, 11));
  total->setName("pair.s4p");
  tool_->setBlockAsTotalBlock(total);
  ui()->total_block_port_definition_combo->setCurrentIndex(1);
  ui()->modal_deembedding_checkbox->setChecked(true);
  tool_->runSfdSolver();
  ASSERT_TRUE(tool_->sfdJob());
  const PortNetworkPtr sent = tool_->sfdJob()->input_pn;
  ASSERT_TRUE(sent);
  EXPECT_NE(sent, total);
  ASSERT_EQ(total->getPortOrder(), 1);
  ASSERT_EQ(sent->getNumPorts(), 4);
  ASSERT_EQ(sent->getMatrix().getNumFreqs(), 20u);
  // In mixed mode the sent network is the total's mixed-mode copy without mode conversion.
  const PelzoParameterMatrix mixed = makeTotalStructureDifferentialBlock(total)->getMatrix();
  const PelzoParameterMatrix seen = makeTotalStructureDifferentialBlock(sent)->getMatrix();
  for (pelzo_uint64 p = 0; p < seen.getNumFreqs(); ++p)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(testing::Message() << p << " " << r << " " << c);
        const bool conversion = (r < 2) != (c < 2);
        const std::complex<double> expected = conversion ? 0.0 : mixed.getComplex(r, c, p);
        EXPECT_LT(std::abs(seen.getComplex(r, c, p) - expected), 1e-12);
      }
  // The job runs to its end; what the script makes of the structure does not matter here.
  settle();
}

TEST_F(SfdResultsTest, AnEightPortModalTotalIsRefusedInOddEvenOrderAndKeepsItsPortsInSequential) {
  ASSERT_TRUE(startSolver());
  ui()->dut_8_fixture_4_radiobutton->click();
  ui()->next_page_button->click();
  // Two pairs of matched ideal lines in sequential order (line j joins ports j and j + 4), each
  // line of its own delay: the skew within a pair is the only mode conversion.
  const std::vector<double> freqs = orim_test::linearFreqs(1e8, 1e8, 30);
  auto transmission = [](int line, double f) {
    return std::polar(1.0, -2.0 * M_PI * f * (100e-12 + 13e-12 * line));
  };
  auto joined = [](int a, int b) { return a != b && a % 4 == b % 4; };
  const PortNetworkPtr total =
      orim_test::sfdNetwork(orim_test::makeMatrix(8, freqs, [&](int r, int c, double f) {
        return joined(r, c) ? transmission(r % 4, f) : std::complex<double>(0.0);
      }));
  total->setName("board.s8p");
  tool_->setBlockAsTotalBlock(total);

  // Odd/even order asks for the 4-port exchange of ports 2 and 3: refused up front.
  ui()->total_block_port_definition_combo->setCurrentIndex(0);
  ui()->modal_deembedding_checkbox->setChecked(true);
  bool session = false;
  QObject::connect(comm().data(), &LocalMessageComm::sessionBegun, top_.data(),
                   [&] { session = true; });
  EXPECT_FALSE(tool_->runSfdSolver());
  EXPECT_FALSE(session);
  EXPECT_FALSE(tool_->sfdJob()->input_pn);
  // The output pane says what the removal needs, not which internal condition failed.
  EXPECT_EQ(user_messages_.filter(QString("%1 ").arg(int(MessageLevel::Error))),
            QStringList(QString("%1 Removing the mode conversion in odd/even port order needs a "
                                "4-port network (one differential pair); \"board.s8p\" has 8 "
                                "ports.")
                            .arg(int(MessageLevel::Error))))
      << user_messages_.join("\n").toStdString();

  // Sequential order takes any pair count. Without the mode conversion each line of a pair
  // carries the mean of the pair's two transmissions; the job gets that on the total's own
  // ports, and with no fixture placed it comes back as the result.
  ui()->total_block_port_definition_combo->setCurrentIndex(1);
  ASSERT_TRUE(tool_->runSfdSolver());
  const PortNetworkPtr sent = tool_->sfdJob()->input_pn;
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->getNumPorts(), 8);
  EXPECT_EQ(sent->getPortOrder(), 1);
  ASSERT_TRUE(sfdJobEnded()) << outputs_.join("\n").toStdString();
  const PortNetworkPtr result = tool_->sfdJob()->result_pns[0];
  ASSERT_EQ(result->getNumPorts(), 8);
  ASSERT_EQ(result->getMatrix().getNumFreqs(), freqs.size());
  double sent_error = 0.0, result_error = 0.0;
  for (pelzo_uint64 p = 0; p < freqs.size(); ++p)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const int pair = (r % 4) / 2;
        const std::complex<double> mean =
            (transmission(2 * pair, freqs[p]) + transmission(2 * pair + 1, freqs[p])) / 2.0;
        const std::complex<double> expected = joined(r, c) ? mean : 0.0;
        sent_error =
            std::max(sent_error, std::abs(sent->getMatrix().getComplex(r, c, p) - expected));
        result_error =
            std::max(result_error, std::abs(result->getMatrix().getComplex(r, c, p) - expected));
      }
  EXPECT_LT(sent_error, 1e-14);
  EXPECT_LT(result_error, 1e-9);
  settle();
  EXPECT_FALSE(user_messages_.join("\n").contains("Condition"))
      << user_messages_.join("\n").toStdString();
}

TEST_F(SfdResultsTest, TheSavedResultNamesTheLabel) {
  // The result carries the comment line of the total structure's file, another program's.
  PelzoParameterMatrix with_comment = device();
  with_comment.setComment("! Created with Other Simulator 9.1\n! port 1: probe A");
  tool_->resultPnInfo().setBlock(orim_test::sfdNetwork(with_comment));
  tool_->resultPnInfo().block->setName("meas_result");
  tool_->updateWidgetStates();
  ASSERT_EQ(ui()->result_pn_label->text(), "*DUT Matrix");
  // The Results page is not current: the slot is what its enabled button runs.
  ASSERT_TRUE(ui()->export_result_pn_button->isEnabledTo(ui()->results_page));
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::SaveFile));
    tool_->onExportCalculatedBlockClicked();
  }
  EXPECT_EQ(ui()->result_pn_label->text(), "*DUT Matrix");
  const QString path = files_.filePath("dut.s2p");
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path));
    tool_->onExportCalculatedBlockClicked();
  }
  EXPECT_EQ(ui()->result_pn_label->text(), "DUT");
  Core::PortNetwork saved;
  ASSERT_EQ(saved.loadMatrixFromTouchstone(path), "");
  EXPECT_LT(largestDifference(saved.getMatrix(), device()), 1e-9);
  // The file has this program's header instead; the result in the wizard stays as it came.
  EXPECT_EQ(QString::fromStdString(saved.getMatrix().getComment()),
            QString("! Created with %1 %2 (smart fixture de-embedding)")
                .arg(QString::fromLatin1(ApplicationIdentity::kApplicationName),
                     QString::fromLatin1(ApplicationIdentity::kApplicationVersion)));
  EXPECT_EQ(tool_->resultPnInfo().block->getMatrix().getComment(), with_comment.getComment());
}

}  // namespace
