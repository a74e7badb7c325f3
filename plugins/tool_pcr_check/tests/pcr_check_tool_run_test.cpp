// The PCR check tool's check runs against the built orim as solver: the page is driven
// offscreen, the job runs in the real solver process.
#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "common/comm/data_chunk_core.h"
#include "core/pcr/pcr_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_pcr_check/pcr_check_jobs.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"
#include "plugins/tool_pcr_check/tests/pcr_check_test_page.h"
#include "ui_pcr_check_tool.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItem>

#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/solver_session/job_chunks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using Core::PortNetwork;
using M = PcrCheckMatrixModel;
using orim_test::JobResult;

// Two matched lines (ports 1-3 and 2-4) of amplitude `a`; `back` scales the way back (3 to 1,
// 4 to 2), so back != 1 makes the network non-reciprocal and a > 1 non-passive.
PortNetworkPtr lines(const QString& name, double a = 0.8, double back = 1.0, int points = 60) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(5e7, 5e7, points),
                                      [a, back](int r, int c, double f) {
                                        if (std::abs(r - c) != 2)
                                          return std::complex<double>(0.0);
                                        const double amplitude = r < c ? a * back : a;
                                        return std::polar(amplitude, -2 * M_PI * f * 0.3e-9);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

// A random passive 6-port on 0.1 .. 4 GHz.
PortNetworkPtr sixPort(const QString& name) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::randomNetwork(6, 40, 7, 0.8, 0.1), true);
  pn->setName(name);
  return pn;
}

// Element values of a matrix block by block, for comparing blocks of two matrices.
double maxBlockDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b,
                          bool transpose_b) {
  double worst = 0.0;
  const std::uint64_t n = std::uint64_t(a.getNumPorts());
  for (std::uint64_t p = 0; p < a.getNumFreqs(); ++p)
    for (std::uint64_t r = 0; r < n; ++r)
      for (std::uint64_t c = 0; c < n; ++c) {
        const std::uint64_t br = transpose_b ? c : r;
        const std::uint64_t bc = transpose_b ? r : c;
        worst = std::max(worst, std::abs(a.getComplex(c + n * (r + n * p)) -
                                         b.getComplex(bc + n * (br + n * p))));
      }
  return worst;
}

class PcrCheckToolRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    Core::registerPcrMetaTypes();
    AppSettings::remove("pcr_check");
    AppSettings::remove("solver/pcr");
    pcr_check_test::openPage(tool_, page_);
    if (HasFatalFailure())
      return;
    // A quick check: 2 Gbps with 8 samples per unit interval, a record (20 ns on the 50 MHz
    // step) that holds the 31 UI the causal estimate reads.
    ui()->data_rate_lineedit->setText("2");
    ui()->samples_per_ui_spinbox->setValue(8);
  }
  void TearDown() override {
    tool_.reset();
    AppSettings::remove("pcr_check");
    SolverSessionTest::TearDown();
  }

  Ui::PcrCheckWidget* ui() const { return tool_->ui(); }
  M* model() const { return tool_->model(); }
  QString cell(int row, int column) const { return model()->item(row, column)->text(); }
  Core::PcrCheckInfoPtr info(int row) const {
    return model()->item(row, 0)->data(M::kCheckInfoRole).value<Core::PcrCheckInfoPtr>();
  }
  PcrInterpolatedEnforcedPnInfoPtr enforced(int row) const {
    return model()
        ->item(row, 0)
        ->data(M::kEnforcedInfoRole)
        .value<PcrInterpolatedEnforcedPnInfoPtr>();
  }

  // The echo line (a 5 % echo 0.3 ns ahead of its through wave, 50 MHz .. 40 GHz) as the only,
  // selected input, to be checked at 5 Gbps with 32 samples per UI.
  bool addEchoAtFiveGbps() {
    PortNetworkPtr echo(new PortNetwork());
    echo->setMatrix(orim_test::makeEchoLine(orim_test::linearFreqs(50e6, 50e6, 800)), true);
    echo->setName("echo.s2p");
    if (!tool_->addToInputPnList(echo, true).isEmpty())
      return false;
    tool_->selectInputRow(0);
    ui()->data_rate_lineedit->setText("5");
    ui()->samples_per_ui_spinbox->setValue(32);
    return true;
  }

  // Presses the button and waits for the check to end; false when no job started.
  bool pressAndWait(QPushButton* button) {
    const PcrCheckAllJob* before = tool_->checkJob();
    button->click();
    PcrCheckAllJob* job = tool_->checkJob();
    if (job == nullptr || job == before)
      return false;
    JobResult finished(*job);
    const bool done = finished.wait();
    EXPECT_TRUE(done) << solverFiles().toStdString();
    // The tool's own slot runs on the same signal; let queued work settle.
    QCoreApplication::processEvents();
    return done && finished.all_ok();
  }

  QSharedPointer<PcrCheckTool> tool_;
  QPointer<QWidget> page_;
};

TEST_F(PcrCheckToolRunTest, CheckAllFillsTheQualityCells) {
  ASSERT_TRUE(startSolver());
  {
    orim_test::LogCapture log;
    EXPECT_FALSE(tool_->onCheckAllClicked());
    EXPECT_TRUE(log.contains("!pns.empty()")) << log.text();
    EXPECT_FALSE(tool_->onCheckSelectedClicked());
    EXPECT_TRUE(log.contains("ASSERTION FAILED: pn")) << log.text();
    EXPECT_EQ(tool_->checkJob(), nullptr);
  }
  ASSERT_EQ(tool_->addMatricesToInputPnList(
                {lines("reciprocal"), lines("one way", 0.8, 0.5), lines("gain", 1.3)}, true),
            "");
  ui()->pn_tableview->setCurrentIndex(QModelIndex());
  EXPECT_FALSE(tool_->onCheckSelectedClicked()) << "no current row";
  EXPECT_EQ(tool_->checkJob(), nullptr);

  ASSERT_TRUE(ui()->check_all_button->isEnabled());
  ASSERT_TRUE(pressAndWait(ui()->check_all_button));
  const Core::PcrQualityRanges defaults;
  for (int row = 0; row < 3; ++row) {
    const Core::PcrCheckInfoPtr result = info(row);
    ASSERT_TRUE(result) << row;
    const Core::PcrCommonInfo* checks[3] = {&result->passivity_info_, &result->causality_info_,
                                            &result->reciprocity_info_};
    for (int t = 0; t < 3; ++t) {
      const int level = checks[t]->getQualityLevel(defaults);
      QStandardItem* item = model()->item(row, M::kPassivityColumn + t);
      EXPECT_EQ(item->text(), Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)))
          << row << " " << t;
      EXPECT_EQ(item->background().color(), Core::pcrQualityLevelColor(level));
      ASSERT_TRUE(checks[t]->getWorstQualityEstimation());
      EXPECT_EQ(item->toolTip(),
                QString("Quality estimation: %1 (%2)")
                    .arg(item->text(), pcrVoltageText(*checks[t]->getWorstQualityEstimation())));
    }
    // The models came back on the input's points, so the rows use them as they are.
    EXPECT_EQ(enforced(row)->passive.data(), result->passivity_info_.model_pn_.data());
    EXPECT_EQ(enforced(row)->reciprocal.data(), result->reciprocity_info_.model_pn_.data());
  }
  // Closed forms: a reciprocal network's reciprocal model is itself (0 mV, good); the one-way
  // network is not reciprocal, the gain not passive.
  EXPECT_EQ(cell(0, M::kReciprocityColumn), "Good");
  EXPECT_DOUBLE_EQ(info(0)->reciprocity_info_.getWorstQualityEstimation()->value, 0.0);
  EXPECT_GT(info(1)->reciprocity_info_.getWorstQualityEstimation()->value, 0.0);
  EXPECT_EQ(cell(0, M::kPassivityColumn), "Good");
  EXPECT_NE(cell(2, M::kPassivityColumn), "Good");
  EXPECT_LT(info(2)->passivity_info_.percentage_, 1.0) << "non-passive at every point";
  ASSERT_EQ(info(2)->passivity_info_.non_passive_starts_.size(), 1);

  // Check Selected stores into the current row only.
  const Core::PcrCheckInfoPtr row0 = info(0);
  const Core::PcrCheckInfoPtr row2 = info(2);
  tool_->selectInputRow(1);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  EXPECT_EQ(info(0), row0);
  EXPECT_EQ(info(2), row2);
  EXPECT_TRUE(info(1));
  EXPECT_TRUE(ui()->export_entry_button->isEnabled());
  EXPECT_FALSE(ui()->result_matrix_quality_estimation_label->isHidden());
}

// What a new user meets first: each example file, checked with the page's default settings,
// is Good in all three checks.
TEST_F(PcrCheckToolRunTest, TheExamplesAreGoodWithTheDefaultSettings) {
  ASSERT_TRUE(startSolver());
  QSharedPointer<PcrCheckTool> fresh;
  QPointer<QWidget> fresh_page;
  pcr_check_test::openPage(fresh, fresh_page);
  ASSERT_EQ(fresh->ui()->data_rate_lineedit->text(), "20");
  QList<PortNetworkPtr> examples;
  for (const char* name : {"matched_line.s2p", "coupled_pair.s4p", "two_pairs.s8p", "line_10in.s4p",
                           "line_5in.s4p", "line_2in.s4p", "mc_pair.s4p", "mc_line.s2p"}) {
    PortNetworkPtr pn(new Core::PortNetwork());
    ASSERT_EQ(pn->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + name), "");
    examples << pn;
  }
  ASSERT_EQ(fresh->addMatricesToInputPnList(examples, true), "");
  tool_ = fresh;
  ASSERT_TRUE(pressAndWait(fresh->ui()->check_all_button));
  for (int row = 0; row < examples.size(); ++row)
    for (int t = 0; t < 3; ++t)
      EXPECT_EQ(cell(row, M::kPassivityColumn + t), "Good")
          << examples[row]->getName().toStdString();
}

// A network read from a Z Touchstone file is checked in its S form: it rates as the S file does,
// and its models come back as Z.
TEST_F(PcrCheckToolRunTest, ExamplesReadFromZFilesRateAsTheirSFiles) {
  ASSERT_TRUE(startSolver());
  QList<PortNetworkPtr> networks;
  for (const char* name : {"coupled_pair.s4p", "mc_line.s2p"}) {
    PortNetworkPtr s(new Core::PortNetwork());
    ASSERT_EQ(s->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + name), "");
    PelzoParameterMatrix z = s->getMatrix();
    z.convertParameterType(ParameterZ);
    PortNetworkPtr as_z = s->clone();
    as_z->setMatrix(z, true);
    const QString path = folder_.filePath(QString("z_") + name);
    ASSERT_EQ(as_z->saveMatrixToTouchstone(path, false, 0), "");
    PortNetworkPtr read(new Core::PortNetwork());
    ASSERT_EQ(read->loadMatrixFromTouchstone(path), "");
    ASSERT_EQ(read->getMatrix().getParameterType(), ParameterZ);
    networks << s << read;
  }
  // The default settings, with which the S files are Good.
  ui()->data_rate_lineedit->setText("20");
  ui()->samples_per_ui_spinbox->setValue(32);
  ASSERT_EQ(tool_->addMatricesToInputPnList(networks, true), "");
  ASSERT_TRUE(pressAndWait(ui()->check_all_button));
  for (int row = 0; row < networks.size(); row += 2) {
    SCOPED_TRACE(networks[row]->getName().toStdString());
    ASSERT_TRUE(info(row) && info(row + 1));
    for (int t = 0; t < 3; ++t) {
      EXPECT_EQ(cell(row, M::kPassivityColumn + t), "Good");
      EXPECT_EQ(cell(row + 1, M::kPassivityColumn + t), "Good");
    }
    const auto checks = [](const Core::PcrCheckInfo& i) {
      return std::vector<const Core::PcrCommonInfo*>{&i.passivity_info_, &i.causality_info_,
                                                     &i.reciprocity_info_};
    };
    for (int t = 0; t < 3; ++t) {
      const Core::PcrCommonInfo* s = checks(*info(row))[size_t(t)];
      const Core::PcrCommonInfo* z = checks(*info(row + 1))[size_t(t)];
      EXPECT_NEAR(z->percentage_, s->percentage_, 1e-6) << t;
      ASSERT_TRUE(z->getWorstQualityEstimation() && s->getWorstQualityEstimation());
      EXPECT_EQ(z->getWorstQualityEstimation()->unit, s->getWorstQualityEstimation()->unit);
      EXPECT_NEAR(z->getWorstQualityEstimation()->value, s->getWorstQualityEstimation()->value,
                  1e-6)
          << t;
      ASSERT_TRUE(z->model_pn_);
      EXPECT_EQ(z->model_pn_->getMatrix().getParameterType(), ParameterZ) << t;
    }
  }
}

// The EUL FEXT examples end at 20 GHz, where the stand-in IMLCRun's models end; the check wants
// 1.5 times the data rate, so they are Good at 13 Gbps.
TEST_F(PcrCheckToolRunTest, TheTwentyGigahertzExamplesAreGoodAtThirteenGbps) {
  ASSERT_TRUE(startSolver());
  QList<PortNetworkPtr> examples;
  for (const char* name : {"eul_thru.s2p", "eul_fext.s4p"}) {
    PortNetworkPtr pn(new Core::PortNetwork());
    ASSERT_EQ(pn->loadMatrixFromTouchstone(QString(ORIM_SOURCE_DIR "/examples/") + name), "");
    examples << pn;
  }
  ui()->data_rate_lineedit->setText("13");
  ASSERT_EQ(tool_->addMatricesToInputPnList(examples, true), "");
  ASSERT_TRUE(pressAndWait(ui()->check_all_button));
  for (int row = 0; row < examples.size(); ++row)
    for (int t = 0; t < 3; ++t)
      EXPECT_EQ(cell(row, M::kPassivityColumn + t), "Good")
          << examples[row]->getName().toStdString();
}

TEST_F(PcrCheckToolRunTest, ASubmatrixResultGoesBackIntoTheFullMatrix) {
  ASSERT_TRUE(startSolver());
  ASSERT_EQ(tool_->addToInputPnList(sixPort("six"), true), "");
  model()->item(0, M::kMixedModeColumn)->setCheckState(Qt::Checked);
  PortNetworkPtr input_mixed = model()->networkAt(0)->clone();
  input_mixed->convertMatrixToDifferentialWithDefaultMapping(true);
  const PelzoParameterMatrix& in = input_mixed->getMatrix();

  struct Case {
    const char* name;
    int submatrix;
    int offset;  // of the checked block in rows and columns
  };
  for (const Case& c : {Case{"DD", 0, 0}, Case{"CC", 3, 3}}) {
    SCOPED_TRACE(c.name);
    model()->item(0, 0)->setData(c.submatrix, M::kSubmatrixRole);
    tool_->selectInputRow(0);
    ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
    const Core::PcrCheckInfoPtr result = info(0);
    ASSERT_TRUE(result);
    // The solver saw a 3-port ("Checking matrix" names it once) and the keys moved to the block.
    EXPECT_EQ(result->passivity_info_.component_infos_.size(), 9);
    EXPECT_TRUE(result->passivity_info_.findComponentInfo(c.offset + 0, c.offset + 1));
    EXPECT_FALSE(c.offset > 0 && result->passivity_info_.findComponentInfo(0, 1));
    for (const Core::PcrCommonInfo* check :
         {static_cast<const Core::PcrCommonInfo*>(&result->passivity_info_),
          static_cast<const Core::PcrCommonInfo*>(&result->causality_info_),
          static_cast<const Core::PcrCommonInfo*>(&result->reciprocity_info_)}) {
      ASSERT_TRUE(check->model_pn_);
      const PelzoParameterMatrix& m = check->model_pn_->getMatrix();
      EXPECT_EQ(m.getNumPorts(), 6);
      EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionHybrid);
      EXPECT_EQ(m.getNumFreqs(), in.getNumFreqs());
    }
    // The reciprocal model of a block is its transpose; the other blocks are the input's.
    const PelzoParameterMatrix& reciprocal = result->reciprocity_info_.model_pn_->getMatrix();
    for (int s = 0; s < 4; ++s) {
      const auto which = static_cast<PelzoParameterMatrix::MixedModeSubmatrix>(s);
      EXPECT_LT(maxBlockDifference(reciprocal.getMixedModeSubmatrix(which),
                                   in.getMixedModeSubmatrix(which), s == c.submatrix),
                1e-12)
          << s;
    }
    // The picker offers the checked quadrant only, in mixed-mode names.
    EXPECT_EQ(tool_->matrixWidget()
                  ->tabWidget()
                  ->findChildren<QPushButton*>(QRegularExpression("^matrix_button_"))
                  .size(),
              9);
    QPushButton* button = tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>(
        QString("matrix_button_0_%1_%2").arg(c.offset).arg(c.offset + 1));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), c.offset == 0 ? "SDD12" : "SCC12");
    EXPECT_FALSE(ui()->export_entry_button->isEnabled());
  }
}

TEST_F(PcrCheckToolRunTest, FailedNetworksAndAFalseEndMarker) {
  ASSERT_TRUE(startSolver());
  ASSERT_EQ(
      tool_->addMatricesToInputPnList({lines("good"), lines("two points", 0.8, 1.0, 2)}, true), "");
  ASSERT_TRUE(pressAndWait(ui()->check_all_button));
  EXPECT_TRUE(info(0));
  EXPECT_FALSE(info(1));
  for (int t = 0; t < 3; ++t) EXPECT_EQ(cell(1, M::kPassivityColumn + t), "Undetermined");
  EXPECT_TRUE(outputs_.join('|').contains("The PCR check needs at least 3 frequency points."));
  tool_->selectInputRow(1);
  EXPECT_FALSE(ui()->export_entry_button->isEnabled());
  EXPECT_FALSE(tool_->exportPassiveAction()->isEnabled());
  EXPECT_FALSE(tool_->exportCausalAction()->isEnabled());
  EXPECT_FALSE(tool_->exportReciprocalAction()->isEnabled());
  tool_->selectInputRow(0);
  EXPECT_TRUE(tool_->exportPassiveAction()->isEnabled());

  // The script failed outside its loop: every row stays as it was, the record of how its
  // results were checked too (mixed mode asked for now, single-ended results kept).
  const Core::PcrCheckInfoPtr kept = info(0);
  model()->item(0, M::kMixedModeColumn)->setCheckState(Qt::Checked);
  ASSERT_TRUE(tool_->onCheckAllClicked());
  PcrCheckAllJob* job = tool_->checkJob();
  JobResult finished(*job);
  orim_test::feedChunk(*job, false, -1);
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_TRUE(finished.all_ok());
  EXPECT_FALSE(job->scriptSucceeded());
  EXPECT_EQ(info(0), kept);
  EXPECT_FALSE(info(1));
  const PcrMatrixSettingsPtr settings =
      model()->item(0, 0)->data(M::kMatrixSettingsRole).value<PcrMatrixSettingsPtr>();
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->mixed_mode);
  EXPECT_EQ(
      cell(0, M::kPassivityColumn),
      Core::pcrDisplayName(kept->passivity_info_.getQualityLevel(Core::pcrLoadQualityRanges())));
}

// A result that does not arrive whole changes no row, and the output pane says that the check
// failed and why. The solver is a stand-in that answers the check with the given fault.
class PcrCheckBrokenResultTest : public PcrCheckToolRunTest {
 protected:
  void checkWith(const char* fault, const QString& words) {
    AppSettings::setValue("ide/solver_runner/solver_program", BROKEN_RESULT_SOLVER);
    AppSettings::setValue("ide/solver_runner/solver_args", QStringList{fault});
    ASSERT_TRUE(startSolver());
    ASSERT_EQ(tool_->addMatricesToInputPnList({lines("line")}, true), "");
    user_messages_.clear();
    EXPECT_FALSE(pressAndWait(ui()->check_all_button));
    ASSERT_FALSE(user_messages_.isEmpty());
    EXPECT_EQ(user_messages_.last(), QString("%1 %2").arg(int(MessageLevel::Error)).arg(words))
        << user_messages_.join('|').toStdString();
    EXPECT_FALSE(info(0));
    for (int t = 0; t < 3; ++t) EXPECT_EQ(cell(0, M::kPassivityColumn + t), "Undetermined");
  }
};

// The parcel breaks off half way and the solver exits with status 0: no crash to report.
TEST_F(PcrCheckBrokenResultTest, AParcelThatBreaksOff) {
  checkWith("--truncate", "PCR check failed: the solver stopped before all results arrived.");
}

// The record arrives whole, the end marker after it, but the record does not read.
TEST_F(PcrCheckBrokenResultTest, ARecordThatDoesNotRead) {
  checkWith("--garble",
            "PCR check failed: the check result of \"line\" came back damaged and could not "
            "be read.");
}

// Settings that the check refuses for every network start no run: the rows keep the results
// of the last check, and the output pane says why. A run that starts still replaces them.
TEST_F(PcrCheckToolRunTest, ARefusedCheckKeepsTheLastResults) {
  ASSERT_TRUE(startSolver());
  ASSERT_EQ(
      tool_->addMatricesToInputPnList({lines("reciprocal"), lines("one way", 0.8, 0.5)}, true), "");
  ASSERT_TRUE(pressAndWait(ui()->check_all_button));
  const Core::PcrCheckInfoPtr kept[2] = {info(0), info(1)};
  ASSERT_TRUE(kept[0] && kept[1]);
  QStringList cells;
  for (int row = 0; row < 2; ++row)
    for (int t = 0; t < 3; ++t) cells << cell(row, M::kPassivityColumn + t);
  EXPECT_FALSE(cells.contains("Undetermined")) << cells.join('|').toStdString();

  // 1 024 samples per UI at 10 Tbps: a time grid of 10^8 points on the 50 MHz step.
  ui()->data_rate_lineedit->setText("10000");
  ui()->samples_per_ui_spinbox->setValue(1024);
  tool_->selectInputRow(1);
  for (QPushButton* button : {ui()->check_all_button, ui()->check_selected_button}) {
    SCOPED_TRACE(button->objectName().toStdString());
    user_messages_.clear();
    EXPECT_FALSE(pressAndWait(button)) << "no run starts";
    EXPECT_TRUE(user_messages_.join('|').contains("Check not started for \""))
        << user_messages_.join('|').toStdString();
    EXPECT_TRUE(user_messages_.join('|').contains("The PCR time grid would need"));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(info(row), kept[row]) << row;
    QStringList now;
    for (int row = 0; row < 2; ++row)
      for (int t = 0; t < 3; ++t) now << cell(row, M::kPassivityColumn + t);
    EXPECT_EQ(now, cells);
  }

  ui()->data_rate_lineedit->setText("2");
  ui()->samples_per_ui_spinbox->setValue(8);
  ASSERT_TRUE(pressAndWait(ui()->check_all_button));
  EXPECT_NE(info(0), kept[0]);
}

// A result that is no verdict shows why, and leaves its check undetermined with what the rated
// elements read: the reflections of a lossless mismatched line (zeros on the grid) and of a
// shunt capacitor (a model with a precursor of its own) in the causality views, whose
// transmissions keep their own verdict, and the transmissions of a pulse that needs more band
// than the data hold.
TEST_F(PcrCheckToolRunTest, AResultThatIsNoVerdictSaysWhy) {
  ASSERT_TRUE(startSolver());
  orim_test::LineSpec spec;
  spec.impedance = 60.0;
  spec.delay_s = 200e-12;
  PortNetworkPtr line(new PortNetwork());
  line->setMatrix(orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 800)), true);
  line->setName("line60.s2p");
  ASSERT_EQ(tool_->addToInputPnList(line, true), "");
  tool_->selectInputRow(0);
  ui()->data_rate_lineedit->setText("3");
  ui()->samples_per_ui_spinbox->setValue(32);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  const QString unformed =
      "Undetermined: not rated S11, S22: its causal model cannot be formed: its magnitude "
      "vanishes (50 dB below its largest) at 2.5 GHz and 15 more points; the rated elements are "
      "Good (";
  EXPECT_EQ(cell(0, M::kPassivityColumn), "Good");
  EXPECT_EQ(cell(0, M::kCausalityColumn), "Undetermined");
  const QString tip = model()->item(0, M::kCausalityColumn)->toolTip();
  EXPECT_TRUE(tip.startsWith("Quality estimation: " + unformed) && tip.endsWith(" mV)"))
      << tip.toStdString();
  ui()->result_check_type_combo->setCurrentIndex(Core::PcrCheckCausality);
  const QString causal = ui()->result_matrix_quality_estimation_label->text();
  EXPECT_TRUE(causal.startsWith("Matrix causality: " + unformed)) << causal.toStdString();
  QPushButton* s11 =
      tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>("matrix_button_0_0_0");
  QPushButton* s21 =
      tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>("matrix_button_0_1_0");
  ASSERT_TRUE(s11 && s21);
  EXPECT_TRUE(
      s11->toolTip().startsWith("Quality estimation: not rated: its causal model cannot "
                                "be formed"))
      << s11->toolTip().toStdString();
  EXPECT_TRUE(s21->toolTip().startsWith("Quality estimation: Good ("))
      << s21->toolTip().toStdString();

  // A 50 ohm line with a 0.5 pF shunt capacitor: |S11| vanishes at DC only, and the model of
  // the reflections has a precursor of its own at 3 Gbps.
  orim_test::LineSpec half_spec;
  half_spec.delay_s = 100e-12;
  const std::vector<double> freqs = orim_test::linearFreqs(50e6, 50e6, 800);
  const PelzoParameterMatrix half = orim_test::makeLine(half_spec, freqs);
  PortNetworkPtr shunt(new PortNetwork());
  shunt->setMatrix(
      orim_test::cascade(
          orim_test::cascade(half, orim_test::makeShuntCapacitor(0.5e-12, 50.0, freqs)), half),
      true);
  shunt->setName("shunt.s2p");
  ASSERT_EQ(tool_->addToInputPnList(shunt, true), "");
  tool_->selectInputRow(1);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  EXPECT_EQ(cell(1, M::kPassivityColumn), "Good");
  EXPECT_EQ(cell(1, M::kCausalityColumn), "Undetermined");
  EXPECT_EQ(cell(1, M::kReciprocityColumn), "Good");
  const QString shunt_causal = ui()->result_matrix_quality_estimation_label->text();
  EXPECT_TRUE(shunt_causal.startsWith("Matrix causality: Undetermined: not rated S11, S22: its "
                                      "causal model is not quiet where the estimate reads: it "
                                      "shows ") &&
              shunt_causal.contains("; the rated elements are Good ("))
      << shunt_causal.toStdString();

  // The example matched line with the rectangular pulse through the first-order filter at
  // 20 Gbps: its spectrum reaches far beyond the 40 GHz of the file. Passivity and reciprocity
  // keep their verdicts; the transmissions' causal estimates, above the Good limit, say why
  // they are none.
  PortNetworkPtr matched(new PortNetwork());
  ASSERT_EQ(matched->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/matched_line.s2p"), "");
  ASSERT_EQ(tool_->addToInputPnList(matched, true), "");
  tool_->selectInputRow(2);
  ui()->data_rate_lineedit->setText("20");
  ui()->pulse_shape_combo->setCurrentIndex(Core::PcrPulseGaussianWithButterworth);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  EXPECT_EQ(cell(2, M::kPassivityColumn), "Good");
  EXPECT_EQ(cell(2, M::kReciprocityColumn), "Good");
  ui()->result_check_type_combo->setCurrentIndex(Core::PcrCheckCausality);
  const QString label = ui()->result_matrix_quality_estimation_label->text();
  // The reflections stay rated: the check is undetermined, names the others and says what the
  // reflections read.
  EXPECT_EQ(cell(2, M::kCausalityColumn), "Undetermined");
  EXPECT_TRUE(
      label.startsWith("Matrix causality: Undetermined: not rated S12, S21: the test pulse needs "
                       "more band than the data hold (up to 40 GHz): up to "))
      << label.toStdString();
  EXPECT_TRUE(
      label.contains("; the pulse shape \"Gaussian\" with a rise time of at least 30 % "
                     "fits; the rated elements are Good ("))
      << label.toStdString();
}

// A rated Poor element makes its check Poor beside elements that are no verdict: the lossless
// 60 ohm line with a 5 % echo 0.3 ns ahead of its through wave at 5 Gbps reads Poor in
// causality, the worst of its transmissions, and names its reflections, which are not rated
// (the magnitude vanishes on the grid), in the cell's tool tip and the matrix label.
TEST_F(PcrCheckToolRunTest, ACheckWithAPoorRatedElementIsPoor) {
  ASSERT_TRUE(startSolver());
  ASSERT_TRUE(addEchoAtFiveGbps());
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  ASSERT_TRUE(info(0));
  const Core::PcrCausalityInfo& causality = info(0)->causality_info_;
  const Core::PcrComponentInfo* s11 = causality.findComponentInfo(0, 0);
  const Core::PcrComponentInfo* s21 = causality.findComponentInfo(1, 0);
  ASSERT_TRUE(s11 && s21);
  ASSERT_FALSE(s11->unrated_reason_.isEmpty()) << "the reflections are no verdict";
  ASSERT_TRUE(s21->isRated());
  EXPECT_GE(s21->quality_estimation_.value, 0.015) << "the echo is Poor";
  EXPECT_EQ(cell(0, M::kCausalityColumn), "Poor");
  EXPECT_EQ(model()->item(0, M::kCausalityColumn)->background().color(),
            Core::pcrQualityLevelColor(Core::PcrQualityPoor));
  const QString named = "not rated S11, S22: " + s11->unrated_reason_;
  const QString tip = model()->item(0, M::kCausalityColumn)->toolTip();
  EXPECT_TRUE(tip.startsWith("Quality estimation: Poor (")) << tip.toStdString();
  EXPECT_TRUE(tip.endsWith(" mV); " + named)) << tip.toStdString();
  ui()->result_check_type_combo->setCurrentIndex(Core::PcrCheckCausality);
  const QString label = ui()->result_matrix_quality_estimation_label->text();
  EXPECT_TRUE(label.startsWith("Matrix causality: Poor (")) << label.toStdString();
  EXPECT_TRUE(label.endsWith(" mV); " + named)) << label.toStdString();
  // The estimate shown is the worst of S21 and S12, not the larger one S11 could not trust.
  const double worst = std::max(s21->quality_estimation_.value,
                                causality.findComponentInfo(0, 1)->quality_estimation_.value);
  EXPECT_TRUE(label.contains(QString::number(worst * 1e3, 'f', 3) + " mV)")) << label.toStdString();
}

// Verdicts the data support are given: the 20 GHz example at the default 20 Gbps is Good in
// passivity and reciprocity, and so is a reflection whose causal estimate is under the Good
// limit, while its causality check, whose crosstalk needs more band than the data hold, is
// Undetermined and says what its rated elements read; a lossless mismatched line at 20 Gbps is
// Good in causality though its reflection vanishes on the grid; a reflection advanced before
// the incident wave reads Poor, by the data's own response before t = 0.
TEST_F(PcrCheckToolRunTest, VerdictsTheDataSupportAreGiven) {
  ASSERT_TRUE(startSolver());
  PortNetworkPtr channel(new PortNetwork());
  ASSERT_EQ(channel->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/snp_to_smp/IL_RX0.s4p"),
            "");
  ASSERT_EQ(tool_->addToInputPnList(channel, true), "");
  tool_->selectInputRow(0);
  ui()->data_rate_lineedit->setText("20");  // the defaults
  ui()->samples_per_ui_spinbox->setValue(32);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  EXPECT_EQ(cell(0, M::kPassivityColumn), "Good");
  EXPECT_EQ(cell(0, M::kReciprocityColumn), "Good");
  ui()->result_check_type_combo->setCurrentIndex(Core::PcrCheckCausality);
  QPushButton* s11 =
      tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>("matrix_button_0_0_0");
  ASSERT_TRUE(s11);
  EXPECT_TRUE(s11->toolTip().startsWith("Quality estimation: Good ("))
      << s11->toolTip().toStdString();
  EXPECT_EQ(cell(0, M::kCausalityColumn), "Undetermined");
  const Core::PcrComponentInfo* s13 = info(0)->causality_info_.findComponentInfo(0, 2);
  ASSERT_TRUE(s13 && !s13->unrated_reason_.isEmpty());
  const QString undetermined =
      "Undetermined: not rated S13, S24, S31, S42: " + s13->unrated_reason_ +
      "; the rated elements are Good (2.266 mV)";
  EXPECT_EQ(model()->item(0, M::kCausalityColumn)->toolTip(),
            "Quality estimation: " + undetermined);
  EXPECT_EQ(ui()->result_matrix_quality_estimation_label->text(),
            "Matrix causality: " + undetermined);

  orim_test::LineSpec spec;
  spec.impedance = 60.0;
  spec.delay_s = 200e-12;
  PortNetworkPtr line(new PortNetwork());
  line->setMatrix(orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 800)), true);
  line->setName("line60.s2p");
  ASSERT_EQ(tool_->addToInputPnList(line, true), "");
  tool_->selectInputRow(1);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  for (int t = 0; t < 3; ++t) EXPECT_EQ(cell(1, M::kPassivityColumn + t), "Good") << t;

  // examples/sfd_total.s2p with S11 and S22 advanced by 0.5 ns, at 10 Gbps.
  PortNetworkPtr sfd(new PortNetwork());
  ASSERT_EQ(sfd->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/sfd_total.s2p"), "");
  const PelzoParameterMatrix& m = sfd->getMatrix();
  const std::vector<double> f = m.getFreqValues(FrequencyHz);
  size_t k = 0;
  PortNetworkPtr advanced(new PortNetwork());
  advanced->setMatrix(
      orim_test::makeMatrix(2, f,
                            [&](int r, int c, double x) {
                              while (f[k] < x) ++k;
                              const std::complex<double> v =
                                  m.getComplex(std::uint64_t(c + 2 * (r + 2 * k)));
                              return r == c ? v * std::polar(1.0, 2 * M_PI * x * 0.5e-9) : v;
                            }),
      true);
  advanced->setName("sfd_advanced.s2p");
  ASSERT_EQ(tool_->addToInputPnList(advanced, true), "");
  tool_->selectInputRow(2);
  ui()->data_rate_lineedit->setText("10");
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  EXPECT_EQ(cell(2, M::kCausalityColumn), "Poor");
  EXPECT_EQ(cell(2, M::kReciprocityColumn), "Good");
}

// A band short of the pulse withholds only a level it could move: the echo line (a 5 % echo
// 0.3 ns ahead of the through wave, to 40 GHz) at 5 Gbps with the rectangular pulse through the
// first-order filter and zero padding, the IL/RL tool's pulse. The pulse needs more band than the
// data hold, yet the through waves read Poor whatever the band beyond adds, in the cell and on
// their buttons.
TEST_F(PcrCheckToolRunTest, ABandShortOfThePulseWithholdsOnlyALevelItCouldMove) {
  ASSERT_TRUE(startSolver());
  ASSERT_TRUE(addEchoAtFiveGbps());
  ui()->pulse_shape_combo->setCurrentIndex(Core::PcrPulseGaussianWithButterworth);
  ui()->extrapolation_method_combo->setCurrentIndex(
      ui()->extrapolation_method_combo->findData(int(Core::PcrExtrapolationZeroPadding)));
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  ASSERT_TRUE(info(0));
  const Core::PcrCausalityInfo& causality = info(0)->causality_info_;
  for (const PortIndexPair through : {PortIndexPair(1, 0), PortIndexPair(0, 1)}) {
    const Core::PcrComponentInfo* element =
        causality.findComponentInfo(through.row, through.column);
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->isRated()) << element->unrated_reason_.toStdString();
    EXPECT_GE(element->quality_estimation_.value, 0.015);
  }
  EXPECT_EQ(cell(0, M::kCausalityColumn), "Poor");
  ui()->result_check_type_combo->setCurrentIndex(Core::PcrCheckCausality);
  QPushButton* s21 =
      tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>("matrix_button_0_1_0");
  ASSERT_TRUE(s21);
  EXPECT_TRUE(s21->toolTip().startsWith("Quality estimation: Poor ("))
      << s21->toolTip().toStdString();
}

// Whether the band beyond the data could move a level is judged at the limits the verdict is
// given with: at 15 / 20 / 25 mV the echo line's through waves (about 19 mV, Poor whatever the
// band adds at the defaults, within 2.8 mV) could be Acceptable or Inconclusive and are withheld
// (its reflections, whose own model is not quiet at about 6 mV, are Good there); at
// 50 / 100 / 150 mV the crosstalk of examples/snp_to_smp/IL_RX0.s4p (21.1 mV, withheld at the
// defaults) cannot reach 50 mV, and its causality is Good.
TEST_F(PcrCheckToolRunTest, TheBandIsJudgedAtTheLimitsTheVerdictIsGivenWith) {
  ASSERT_TRUE(startSolver());
  const auto limits = [](double good, double acceptable, double inconclusive) {
    Core::PcrQualityRanges ranges;
    ranges.user_defined = true;
    ranges.max_good = good;
    ranges.max_acceptable = acceptable;
    ranges.max_inconclusive = inconclusive;
    Core::pcrSaveQualityRanges(ranges);
  };
  limits(15, 20, 25);
  ASSERT_TRUE(addEchoAtFiveGbps());
  ui()->pulse_shape_combo->setCurrentIndex(Core::PcrPulseGaussianWithButterworth);
  ui()->extrapolation_method_combo->setCurrentIndex(
      ui()->extrapolation_method_combo->findData(int(Core::PcrExtrapolationZeroPadding)));
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  ASSERT_TRUE(info(0));
  const Core::PcrComponentInfo* s21 = info(0)->causality_info_.findComponentInfo(1, 0);
  ASSERT_TRUE(s21);
  EXPECT_TRUE(s21->isRated()) << "Poor at the defaults";
  ASSERT_FALSE(s21->levelRanges().isEmpty());
  EXPECT_LT(s21->levelRanges()[0].low, 0.020) << s21->levelRanges()[0].high;
  EXPECT_GE(s21->levelRanges()[0].high, 0.020) << s21->levelRanges()[0].low;
  EXPECT_EQ(cell(0, M::kCausalityColumn), "Undetermined");
  const QString tip = model()->item(0, M::kCausalityColumn)->toolTip();
  EXPECT_TRUE(
      tip.startsWith("Quality estimation: Undetermined: not rated S12, S21: the test "
                     "pulse needs more band than the data hold (up to 40 GHz)"))
      << tip.toStdString();

  limits(50, 100, 150);
  PortNetworkPtr channel(new PortNetwork());
  ASSERT_EQ(channel->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/snp_to_smp/IL_RX0.s4p"),
            "");
  ASSERT_EQ(tool_->addToInputPnList(channel, true), "");
  tool_->selectInputRow(1);
  ui()->pulse_shape_combo->setCurrentIndex(Core::PcrPulseGaussian);
  ui()->extrapolation_method_combo->setCurrentIndex(
      ui()->extrapolation_method_combo->findData(int(Core::PcrExtrapolationConstant)));
  ui()->data_rate_lineedit->setText("20");
  ui()->samples_per_ui_spinbox->setValue(32);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  ASSERT_TRUE(info(1));
  EXPECT_FALSE(info(1)->causality_info_.findComponentInfo(0, 2)->isRated())
      << "withheld at the defaults";
  EXPECT_EQ(cell(1, M::kCausalityColumn), "Good");
  EXPECT_TRUE(
      model()->item(1, M::kCausalityColumn)->toolTip().startsWith("Quality estimation: Good (21.1"))
      << model()->item(1, M::kCausalityColumn)->toolTip().toStdString();
  AppSettings::remove("solver/pcr");
}

// The band's continuation moves where the passivity window is read: a line with a gain bump
// around 0.5 GHz cut at 4.4 GHz reads Acceptable under the constant continuation and Poor under
// zero padding at 20 Gbps, so its passivity is withheld with the band words; one-path files to
// 10 GHz and to 4.4 GHz are far from reciprocal under any continuation and read Poor, as a
// line whose through waves carry an echo ahead of them, cut at 10 GHz, reads causality Poor.
TEST_F(PcrCheckToolRunTest, ALevelTheContinuationCouldMoveIsWithheld) {
  ASSERT_TRUE(startSolver());
  PortNetworkPtr bump(new PortNetwork());
  bump->setMatrix(orim_test::gainBumpLine(4.4e9, 0.06), true);
  bump->setName("bump.s2p");
  PortNetworkPtr one_path(new PortNetwork());
  one_path->setMatrix(orim_test::onePathLine(-10.0, 10e9), true);
  one_path->setName("one_path.s2p");
  PortNetworkPtr short_path(new PortNetwork());
  short_path->setMatrix(orim_test::onePathLine(-1.0, 4.4e9), true);
  short_path->setName("short_path.s2p");
  ASSERT_EQ(tool_->addToInputPnList(bump, true), "");
  ASSERT_EQ(tool_->addToInputPnList(one_path, true), "");
  ASSERT_EQ(tool_->addToInputPnList(short_path, true), "");
  PortNetworkPtr echo(new PortNetwork());
  echo->setMatrix(orim_test::makeEchoLine(orim_test::linearFreqs(50e6, 50e6, 200)), true);
  echo->setName("echo.s2p");
  ASSERT_EQ(tool_->addToInputPnList(echo, true), "");
  ui()->data_rate_lineedit->setText("20");
  ui()->samples_per_ui_spinbox->setValue(32);
  tool_->selectInputRow(0);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  tool_->selectInputRow(1);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  tool_->selectInputRow(2);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  tool_->selectInputRow(3);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  EXPECT_EQ(cell(0, M::kPassivityColumn), "Undetermined");
  const QString tip = model()->item(0, M::kPassivityColumn)->toolTip();
  EXPECT_TRUE(
      tip.startsWith("Quality estimation: Undetermined: not rated S12, S21: the test "
                     "pulse needs more band than the data hold (up to 4.4 GHz)"))
      << tip.toStdString();
  EXPECT_EQ(cell(0, M::kReciprocityColumn), "Good");
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cell(row, M::kReciprocityColumn), "Poor");
    ASSERT_TRUE(info(row));
    EXPECT_TRUE(info(row)->reciprocity_info_.findComponentInfo(1, 0)->isRated());
  }
  EXPECT_EQ(cell(3, M::kCausalityColumn), "Poor");
  ASSERT_TRUE(info(3));
  EXPECT_TRUE(info(3)->causality_info_.findComponentInfo(1, 0)->isRated());
}

TEST_F(PcrCheckToolRunTest, ExportWritesTheModelAtTheMeasuredPoints) {
  ASSERT_TRUE(startSolver());
  ASSERT_EQ(tool_->addToInputPnList(lines("thru", 1.2), true), "");
  tool_->selectInputRow(0);
  ASSERT_TRUE(pressAndWait(ui()->check_selected_button));
  ASSERT_TRUE(tool_->exportPassiveAction()->isEnabled());
  const QString path = folder_.filePath("passive.s4p");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::saveFile(path));
    tool_->exportPassiveAction()->trigger();
    EXPECT_EQ(answers.pending(), 0);
  }
  PortNetwork back;
  ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
  const PortNetworkPtr input = model()->networkAt(0);
  EXPECT_EQ(back.getNumPorts(), 4);
  const std::vector<double> f_back = back.getMatrix().getFreqValues(FrequencyHz);
  const std::vector<double> f_in = input->getMatrix().getFreqValues(FrequencyHz);
  ASSERT_EQ(f_back.size(), f_in.size());
  for (size_t i = 0; i < f_in.size(); ++i) EXPECT_NEAR(f_back[i], f_in[i], 1e-6 * f_in[i]);
  // The passive model of a gain of 1.2 is no longer a gain.
  EXPECT_LE(back.getMatrix().getMagn(2, 0, 10), 1.0 + 1e-6);

  // Without a result the exports log and do nothing.
  model()->item(0, 0)->setData(QVariant(), M::kCheckInfoRole);
  orim_test::LogCapture log;
  tool_->onExportCausalMatrixTriggered();
  EXPECT_TRUE(log.contains("check_info")) << log.text();
}

}  // namespace
