// The IL/RL Envelope tool's check against the built orim as solver: the page is driven
// offscreen, the job runs in the real solver process.
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"

#include "core/pcr/pcr_algo.h"
#include "core/pcr/pcr_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_job.h"
#include "plugins/tool_cat_ilrl_envelope/tests/cat_ilrl_test_support.h"
#include "ui_cat_ilrl_envelope_tool.h"

#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_curve.h>

#include <complex>

#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/pdf_pages.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using cat_ilrl_test::pair;
using orim_test::JobResult;
using T = CatILRLEnvelopeTool;

// Two uncoupled echo lines (a 5 % echo 0.3 ns ahead of each through wave), ports 1-2 and 3-4,
// on 50 MHz .. 40 GHz.
PelzoParameterMatrix echoPair() {
  const PelzoParameterMatrix line =
      orim_test::makeEchoLine(orim_test::linearFreqs(50e6, 50e6, 800));
  return orim_test::uncoupledPair(line, line, true);
}

class CatILRLRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    Core::catRegisterMetaTypes();
    Core::registerPcrMetaTypes();
    cat_ilrl_test::openPage(tool_, page_);
  }
  void TearDown() override {
    tool_.reset();
    SolverSessionTest::TearDown();
  }
  bool calculate() {
    QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
    if (!tool_->job())
      return false;
    JobResult finished(*tool_->job());
    return finished.wait();
  }
  QString cell(int row, int column) {
    return tool_->inputModel()->index(row, column).data().toString();
  }
  // Checks the two echo lines as the only input with the PCR settings in force; the row's PCR
  // result, null when the calculation failed.
  Core::PcrCheckInfoPtr checkEchoPair() {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(echoPair(), true);
    pn->setName("echo.s4p");
    tool_->addInputPortNetworks({pn});
    if (!calculate())
      return {};
    return tool_->inputModel()->item(0, 0)->data(T::kPcrResultRole).value<Core::PcrCheckInfoPtr>();
  }
  // The rows of the CSV report, saved through the tool's action; empty when none was written.
  QList<QByteArray> csvRows() {
    QTemporaryDir folder;
    const QString csv = folder.filePath("report.csv");
    {
      orim_test::AnsweredQuestions answers;
      answers.answer(orim_test::Answer::saveFile(csv));
      tool_->saveCsvAction()->trigger();
    }
    QFile file(csv);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
  }

  QSharedPointer<T> tool_;
  QPointer<QWidget> page_;
};

TEST_F(CatILRLRunTest, VerdictsAndPcrCellsOfTwoPairs) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->check_pcr_checkbox->setChecked(true);
  const QList<PortNetworkPtr> networks = {pair("lossy.s4p", -5.0), pair("thin.s4p", -0.05)};
  tool_->addInputPortNetworks(networks);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(cell(0, 1), "Yes");
  EXPECT_EQ(cell(0, 2), "Yes");
  EXPECT_EQ(cell(1, 1), "No");
  EXPECT_EQ(cell(1, 2), "Yes");
  EXPECT_TRUE(tool_->ui()->save_report_button->isEnabled());
  const Core::PcrQualityRanges ranges = Core::pcrLoadQualityRanges();
  for (int row = 0; row < 2; ++row) {
    PortNetworkPtr clone = networks[row]->clone();
    clone->setPortOrder(0);
    clone->convertMatrixToDifferentialWithDefaultMapping(true);
    Core::PcrCheckInfo here;
    Core::pcrCalculateAll(clone, *tool_->pcrSettings(), here);
    const Core::PcrCommonInfo* infos[] = {&here.passivity_info_, &here.causality_info_,
                                          &here.reciprocity_info_};
    for (int k = 0; k < 3; ++k) {
      const QStandardItem* item = tool_->inputModel()->item(row, 3 + k);
      const int level = infos[k]->getQualityLevel(ranges);
      EXPECT_EQ(item->text(), Core::catILRLQualityNames(level)) << row << " " << k;
      EXPECT_EQ(item->background().color(), Core::pcrQualityLevelColor(level)) << row << " " << k;
      // The level, with its estimate, or undetermined with why; then the elements that are
      // not rated, if any.
      EXPECT_TRUE(item->toolTip().startsWith("Quality estimation: " + item->text()))
          << item->toolTip().toStdString();
      if (level != Core::PcrQualityUndetermined) {
        EXPECT_TRUE(item->toolTip().contains(" mV)")) << item->toolTip().toStdString();
      }
      EXPECT_EQ(item->toolTip().contains("not rated"), !infos[k]->unratedComponents().isEmpty())
          << item->toolTip().toStdString();
    }
  }
}

// A criterion changed while the check runs: the run's verdicts, which are not those of the
// page, are not shown when they arrive.
TEST_F(CatILRLRunTest, AResultOfSettingsChangedDuringTheRunIsDropped) {
  ASSERT_TRUE(startSolver());
  tool_->addInputPortNetworks({pair("lossy.s4p", -5.0)});
  QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
  ASSERT_TRUE(tool_->job());
  // The results come through the event loop: none has arrived yet.
  QComboBox* combo = tool_->ui()->envelope_criterion_combo;
  combo->setCurrentIndex(combo->findData(Core::CatILRLTCTFTestLoadIT30));
  QStringList messages;
  {
    orim_test::MessageLog log;
    JobResult finished(*tool_->job());
    ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
    messages = log.lines;
  }
  EXPECT_TRUE(cell(0, 1).isEmpty());
  EXPECT_FALSE(tool_->ui()->save_report_button->isEnabled());
  EXPECT_TRUE(
      messages.contains("The settings changed while the IL/RL check ran: its results are "
                        "not shown. Calculate again for the current settings."))
      << messages.join('|').toStdString();
  ASSERT_TRUE(calculate());
  EXPECT_FALSE(cell(0, 1).isEmpty());
}

// The example pair, opened as a file, with the port order its lines need ("1->N+1") and the
// default criterion: the IL plot's SDD21 is the odd mode's closed form, a 44 ohm line of 208 ps
// with the loss factor 3e-6.
TEST_F(CatILRLRunTest, TheExamplePairWithItsPortOrder) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  PortNetworkPtr pn(new Core::PortNetwork());
  ASSERT_EQ(pn->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
  pn->setName("coupled_pair.s4p");
  tool_->addInputPortNetworks({pn});
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_TRUE(cell(0, 1) == "Yes" || cell(0, 1) == "No") << cell(0, 1).toStdString();
  ASSERT_FALSE(tool_->ilPlot()->getCurves().empty());
  const QwtPlotCurve* sdd21 = tool_->ilPlot()->getCurves()[0].first;
  EXPECT_EQ(sdd21->title().text(), "SDD21");
  ASSERT_EQ(sdd21->dataSize(), 800u);
  double worst = 0.0;
  for (size_t i = 0; i < sdd21->dataSize(); ++i) {
    const QPointF point = sdd21->sample(i);
    const std::complex<double> s(0.0, 2 * M_PI * point.x() * 1e6);
    const std::complex<double> p = std::exp(-s * 208e-12 - 3e-6 * std::sqrt(s));
    const double g = (44.0 - 50.0) / 94.0;
    worst = std::max(
        worst, std::abs(point.y() -
                        20.0 * std::log10(std::abs(p * (1.0 - g * g) / (1.0 - g * g * p * p)))));
  }
  EXPECT_LT(worst, 1e-6);

  // The default order misses the pair's through paths: the run is refused before anything is
  // sent, and the verdicts of the run before, made with the other order, go with it.
  ASSERT_TRUE(tool_->ui()->save_report_button->isEnabled());
  tool_->ui()->port_order_combo->setCurrentIndex(0);
  user_messages_.clear();
  QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
  EXPECT_FALSE(user_messages_.filter("port order").isEmpty())
      << user_messages_.join('|').toStdString();
  EXPECT_EQ(cell(0, 1), "");
  EXPECT_EQ(cell(0, 2), "");
  EXPECT_FALSE(tool_->ui()->save_report_button->isEnabled());
}

// A lane measured only to 3 GHz, and one to 5 GHz, under the zero-length load's 50 MHz to
// 6 GHz: their verdicts stand on the part checked, and the solver's output, the verdict cells,
// their tool tips and the saved CSV and PDF reports say which part that is; the whole lane (to
// 20 GHz) gets no word. The word matters: the whole lane fails IL from 5.3 GHz on, its cut copies
// pass.
TEST_F(CatILRLRunTest, ALaneMeasuredToHalfTheRangeSaysWhichPartWasChecked) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  PortNetworkPtr lane(new Core::PortNetwork());
  ASSERT_EQ(lane->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/snp_to_smp/IL_TX0.s4p"), "");
  lane->setName("IL_TX0.s4p");
  // The lane's first points, 100 MHz apart from 100 MHz on.
  auto cut = [&lane](size_t points, const QString& name) {
    PelzoParameterMatrix m = lane->getMatrix();
    const std::vector<double> f = m.getFreqValues(0);
    m.setFreq(std::vector<double>(f.begin(), f.begin() + points), 0);
    m.setDataVectors(
        std::vector<double>(m.getFirstValues().begin(), m.getFirstValues().begin() + 16 * points),
        std::vector<double>(m.getSecondValues().begin(),
                            m.getSecondValues().begin() + 16 * points));
    PortNetworkPtr copy = lane->clone();
    copy->setMatrix(std::move(m), true);
    copy->setName(name);
    return copy;
  };
  tool_->addInputPortNetworks({lane, cut(30, "IL_TX0_3GHz.s4p"), cut(50, "THRU.s4p")});
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  const QString words =
      "IL (SDD21) and RL (SDD11) are checked from 100 MHz to 3 GHz only, not over their whole "
      "range 50 MHz to 6 GHz: the points of \"IL_TX0_3GHz.s4p\" run from 100 MHz to 3 GHz.";
  EXPECT_EQ(outputs_.filter(" checked ").size(), 2) << outputs_.join('\n').toStdString();
  EXPECT_TRUE(outputs_.join('\n').contains(words)) << outputs_.join('\n').toStdString();
  // The whole lane fails IL above 3 GHz; the cut ones pass only where they have points, and
  // their cells say so.
  EXPECT_EQ(cell(0, 1), "No");
  EXPECT_EQ(cell(0, 2), "Yes");
  for (int column : {1, 2}) {
    EXPECT_EQ(cell(1, column), "Yes (to 3 GHz only)") << column;
    EXPECT_EQ(tool_->inputModel()->item(0, column)->toolTip(), "") << column;
    EXPECT_EQ(tool_->inputModel()->item(1, column)->toolTip(), words) << column;
  }

  // The saved reports say what the table says.
  // The saved reports say what the table says: the CSV in the cells and a last column of the
  // words (the full lane's fail range row keeps its place), the PDF before the plots.
  const QList<QByteArray> rows = csvRows();
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0], "\"Filename\",\"IL Passed\",\"RL Passed\",\"Notes\"");
  EXPECT_EQ(rows[1], "\"IL_TX0.s4p\",\"No\",\"Yes\",");
  EXPECT_TRUE(rows[2].startsWith(",\"5300 - 6000 MHz, ")) << rows[2].toStdString();
  QByteArray quoted = words.toUtf8();
  quoted.replace("\"", "\"\"");
  EXPECT_EQ(rows[3], "\"IL_TX0_3GHz.s4p\",\"Yes (to 3 GHz only)\",\"Yes (to 3 GHz only)\",\"" +
                         quoted + "\"");
  EXPECT_TRUE(
      rows[4].startsWith("\"THRU.s4p\",\"Yes (to 5 GHz only)\",\"Yes (to 5 GHz only)\","
                         "\"IL (SDD21) and RL (SDD11) are checked from 100 MHz to 5 GHz "
                         "only"))
      << rows[4].toStdString();
  QTemporaryDir folder;
  const QString pdf = folder.filePath("report.pdf");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::saveFile(pdf));
    tool_->savePdfAction()->trigger();
  }
  const QString text = orim_test::programOutput("pdftotext", {pdf, "-"}).simplified();
  EXPECT_TRUE(text.contains(words)) << text.toStdString();
}

// A check with elements that are no verdict reads Poor when a rated element is Poor, and is
// undetermined otherwise, in the quality cell and the CSV report; the cell's tool tip names the
// elements that are not rated in mixed-mode form, and for an undetermined check what the rated
// ones read: two lossless 60 ohm lines (reflections that vanish on the grid, not rated), at
// 5 Gbps with the Gaussian pulse, with and without a 5 % echo 0.3 ns ahead of the through
// waves.
TEST_F(CatILRLRunTest, ACheckWithUnratedElementsIsPoorOrUndetermined) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->check_pcr_checkbox->setChecked(true);
  tool_->pcrSettings()->data_rate_ = {5.0, DataRateGbps};
  tool_->pcrSettings()->pulse_shape_ = Core::PcrPulseGaussian;
  tool_->pcrSettings()->extrapolation_method_ = Core::PcrExtrapolationConstant;
  // The same two lines without the echo.
  const double g = 10.0 / 110.0;
  PortNetworkPtr lines(new Core::PortNetwork());
  lines->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(50e6, 50e6, 800),
                                         [g](int r, int c, double f) {
                                           if (r / 2 != c / 2)
                                             return std::complex<double>(0.0);
                                           const std::complex<double> d =
                                               std::polar(1.0, -2 * M_PI * f * 2e-10);
                                           const std::complex<double> den = 1.0 - g * g * d * d;
                                           if (r == c)
                                             return g * (1.0 - d * d) / den;
                                           return (1.0 - g * g) * d / den;
                                         }),
                   true);
  lines->setName("lines.s4p");
  PortNetworkPtr echo(new Core::PortNetwork());
  echo->setMatrix(echoPair(), true);
  echo->setName("echo.s4p");
  tool_->addInputPortNetworks({echo, lines});
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();

  const QList<QByteArray> rows = csvRows();
  ASSERT_FALSE(rows.isEmpty());
  // The causality cells of each file's row (no cell here holds a comma).
  QMap<QByteArray, QByteArray> causality_cells;
  for (const QByteArray& line : rows) {
    const QList<QByteArray> cells = line.split(',');
    if (cells.size() == 9)
      causality_cells[cells[0]] = cells[5] + "," + cells[6];
  }

  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const Core::PcrCheckInfoPtr pcr =
        tool_->inputModel()->item(row, 0)->data(T::kPcrResultRole).value<Core::PcrCheckInfoPtr>();
    ASSERT_TRUE(pcr);
    const Core::PcrCausalityInfo& causality = pcr->causality_info_;
    const QList<PortIndexPair> unrated = causality.unratedComponents();
    ASSERT_FALSE(unrated.isEmpty());
    ASSERT_LT(unrated.size(), causality.component_infos_.size());
    const std::optional<VoltageValue> worst = causality.getWorstQualityEstimation();
    ASSERT_TRUE(worst);
    const QString estimate = QString("%1 mV").arg(worst->value * 1e3, 0, 'f', 3);
    const QString tip = tool_->inputModel()->item(row, 4)->toolTip();
    if (row == 0) {
      EXPECT_GE(worst->value, 0.015) << "the echo is Poor";
      EXPECT_EQ(cell(row, 4), "Poor");
      EXPECT_TRUE(
          tip.startsWith(QString("Quality estimation: Poor (%1); not rated SDD11, ").arg(estimate)))
          << tip.toStdString();
      EXPECT_EQ(causality_cells["\"echo.s4p\""], QString("\"Poor\",\"%1\"").arg(estimate));
    } else {
      EXPECT_LT(worst->value, 0.005) << "the through waves alone are Good";
      EXPECT_EQ(cell(row, 4), "Undetermined");
      EXPECT_EQ(tool_->inputModel()->item(row, 4)->background().color(), QColor("#D0D0D0"));
      EXPECT_TRUE(tip.startsWith("Quality estimation: Undetermined: not rated SDD11, ") &&
                  tip.endsWith(QString("; the rated elements are Good (%1)").arg(estimate)))
          << tip.toStdString();
      EXPECT_EQ(causality_cells["\"lines.s4p\""], "\"Undetermined\",\"Undetermined\"");
    }
  }
}

// A band short of the pulse withholds only a level it could move: the two echo lines at 5 Gbps
// with the tool's own pulse (rectangular through the first-order filter) and zero padding. The
// pulse needs more band than the 40 GHz of the data, yet the differential through waves read
// Poor whatever the band beyond adds: the causality cell and the CSV row read Poor.
TEST_F(CatILRLRunTest, ABandShortOfThePulseWithholdsOnlyALevelItCouldMove) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->check_pcr_checkbox->setChecked(true);
  ASSERT_EQ(tool_->pcrSettings()->pulse_shape_, Core::PcrPulseGaussianWithButterworth);
  ASSERT_EQ(tool_->pcrSettings()->extrapolation_method_, Core::PcrExtrapolationZeroPadding);
  tool_->pcrSettings()->data_rate_ = {5.0, DataRateGbps};
  const Core::PcrCheckInfoPtr pcr = checkEchoPair();
  ASSERT_TRUE(pcr) << solverFiles().toStdString();
  const Core::PcrComponentInfo* sdd21 = pcr->causality_info_.findComponentInfo(1, 0);
  ASSERT_TRUE(sdd21);
  EXPECT_TRUE(sdd21->isRated()) << sdd21->unrated_reason_.toStdString();
  EXPECT_GE(sdd21->quality_estimation_.value, 0.015);
  EXPECT_EQ(cell(0, 4), "Poor");

  const QList<QByteArray> rows = csvRows();
  ASSERT_GE(rows.size(), 2);
  EXPECT_TRUE(rows[1].contains("\"Poor\",\"")) << rows[1].toStdString();
}

// The same check at limits of 15 / 20 / 25 mV: whatever the band beyond adds, the through
// waves' estimate could be Acceptable or Inconclusive there, so the causality cell and its CSV
// row are undetermined.
TEST_F(CatILRLRunTest, TheBandIsJudgedAtTheLimitsTheVerdictIsGivenWith) {
  ASSERT_TRUE(startSolver());
  Core::PcrQualityRanges tight;
  tight.user_defined = true;
  tight.max_good = 15;
  tight.max_acceptable = 20;
  tight.max_inconclusive = 25;
  Core::pcrSaveQualityRanges(tight);
  tool_->ui()->check_pcr_checkbox->setChecked(true);
  tool_->pcrSettings()->data_rate_ = {5.0, DataRateGbps};
  const Core::PcrCheckInfoPtr pcr = checkEchoPair();
  ASSERT_TRUE(pcr) << solverFiles().toStdString();
  EXPECT_TRUE(pcr->causality_info_.findComponentInfo(1, 0)->isRated()) << "Poor at the defaults";
  EXPECT_EQ(cell(0, 4), "Undetermined");
  const QList<QByteArray> rows = csvRows();
  ASSERT_GE(rows.size(), 2);
  EXPECT_TRUE(rows[1].contains("\"Undetermined\",\"Undetermined\",\"Good\""))
      << rows[1].toStdString();
  AppSettings::remove("solver/pcr");
}

// The band's continuation moves where the passivity window is read: two uncoupled lines with a
// gain bump around 0.5 GHz cut at 4.4 GHz read Poor under the tool's zero padding and
// Inconclusive under the constant continuation, so the passivity cell and its CSV row are
// undetermined. Two one-path lines cut there are far from reciprocal under any continuation,
// two lines whose through waves carry an echo ahead of them, cut at 10 GHz, far from causal:
// Poor in the cells and the CSV.
TEST_F(CatILRLRunTest, ALevelTheContinuationCouldMoveIsWithheld) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->check_pcr_checkbox->setChecked(true);
  ASSERT_EQ(tool_->pcrSettings()->extrapolation_method_, Core::PcrExtrapolationZeroPadding);
  const PelzoParameterMatrix line = orim_test::gainBumpLine(4.4e9, 0.06);
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::uncoupledPair(line, line, true), true);
  pn->setName("bump.s4p");
  const PelzoParameterMatrix one_path = orim_test::onePathLine(-1.0, 4.4e9);
  PortNetworkPtr pair(new Core::PortNetwork());
  pair->setMatrix(orim_test::uncoupledPair(one_path, one_path, true), true);
  pair->setName("one_path.s4p");
  const PelzoParameterMatrix echo_line =
      orim_test::makeEchoLine(orim_test::linearFreqs(50e6, 50e6, 200));
  PortNetworkPtr echo(new Core::PortNetwork());
  echo->setMatrix(orim_test::uncoupledPair(echo_line, echo_line, true), true);
  echo->setName("echo.s4p");
  tool_->addInputPortNetworks({pn, pair, echo});
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  const Core::PcrCheckInfoPtr pcr =
      tool_->inputModel()->item(0, 0)->data(T::kPcrResultRole).value<Core::PcrCheckInfoPtr>();
  ASSERT_TRUE(pcr);
  const Core::PcrComponentInfo* sdd21 = pcr->passivity_info_.findComponentInfo(1, 0);
  ASSERT_TRUE(sdd21);
  EXPECT_GE(sdd21->quality_estimation_.value, 0.015);
  EXPECT_TRUE(sdd21->unrated_reason_.startsWith(
      "the test pulse needs more band than the data hold (up to 4.4 GHz)"))
      << sdd21->unrated_reason_.toStdString();
  EXPECT_EQ(cell(0, 3), "Undetermined");
  // The passivity cells of the file's row (no cell before them holds a comma; the notes after
  // them, on the band that stops at 4.4 GHz, do).
  QByteArray passivity_cells, reciprocity_cell, causality_cell;
  for (const QByteArray& line : csvRows()) {
    const QList<QByteArray> cells = line.split(',');
    if (cells.size() >= 9 && cells[0] == "\"bump.s4p\"")
      passivity_cells = cells[3] + "," + cells[4];
    if (cells.size() >= 9 && cells[0] == "\"one_path.s4p\"")
      reciprocity_cell = cells[7];
    if (cells.size() >= 9 && cells[0] == "\"echo.s4p\"")
      causality_cell = cells[5];
  }
  EXPECT_EQ(passivity_cells, "\"Undetermined\",\"Undetermined\"");
  EXPECT_EQ(cell(1, 5), "Poor");
  EXPECT_EQ(reciprocity_cell, "\"Poor\"");
  EXPECT_EQ(cell(2, 4), "Poor");
  EXPECT_EQ(causality_cell, "\"Poor\"");
}

// The example pair in files stored as S at 50 ohm, as Z, as Y and as S at 75 and 25 ohm: every
// row gets the S file's verdicts (read as S, RL failed in three ranges at 25 and 75 ohm), and
// the plot of each shows the same 50 ohm SDD21, the odd mode's closed form.
TEST_F(CatILRLRunTest, StoredTypesAndReferencesOfTheExamplePair) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  PortNetworkPtr pn(new Core::PortNetwork());
  ASSERT_EQ(pn->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
  const QStringList forms = {"S", "Z", "Y", "S at 75 ohm", "S at 25 ohm"};
  QTemporaryDir folder;
  QList<PortNetworkPtr> networks;
  for (const QString& form : forms) {
    const QString path = folder.filePath(QString(form).replace(' ', '_') + ".s4p");
    ASSERT_EQ(orim_test::storedAs(pn, form)->saveMatrixToTouchstone(path, false, 0), "");
    PortNetworkPtr loaded(new Core::PortNetwork());
    ASSERT_EQ(loaded->loadMatrixFromTouchstone(path), "");
    networks << loaded;
  }
  EXPECT_EQ(networks[1]->getMatrix().getParameterType(), ParameterZ);
  EXPECT_EQ(networks[3]->getMatrix().getRefImpedanceOhms(), 75.0);
  tool_->addInputPortNetworks(networks);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(cell(0, 2), "Yes");  // RL passes at 50 ohm
  for (int row = 1; row < forms.size(); ++row) {
    EXPECT_EQ(cell(row, 1), cell(0, 1)) << forms[row].toStdString();
    EXPECT_EQ(cell(row, 2), cell(0, 2)) << forms[row].toStdString();
  }
  for (int row = 0; row < forms.size(); ++row) {
    tool_->ui()->input_files_tableview->selectionModel()->select(
        tool_->inputModel()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_FALSE(tool_->ilPlot()->getCurves().empty());
    const QwtPlotCurve* sdd21 = tool_->ilPlot()->getCurves()[0].first;
    ASSERT_EQ(sdd21->dataSize(), 800u);
    double worst = 0.0;
    for (size_t i = 0; i < sdd21->dataSize(); ++i) {
      const QPointF point = sdd21->sample(i);
      const std::complex<double> s(0.0, 2 * M_PI * point.x() * 1e6);
      const std::complex<double> p = std::exp(-s * 208e-12 - 3e-6 * std::sqrt(s));
      const double g = (44.0 - 50.0) / 94.0;
      worst = std::max(
          worst, std::abs(point.y() -
                          20.0 * std::log10(std::abs(p * (1.0 - g * g) / (1.0 - g * g * p * p)))));
    }
    EXPECT_LT(worst, 1e-6) << forms[row].toStdString();
  }
}

// A PCR record that does not arrive whole is said in the output pane, naming the file as the
// PCR check tool names it, and the row's quality cells say that the check failed; the IL/RL
// verdicts that did arrive are shown. The solver is a stand-in that sends the IL/RL result
// whole and then the PCR record with the given fault.
class CatILRLBrokenPcrRecordTest : public CatILRLRunTest {
 protected:
  void calculateWith(const char* fault, const QString& words) {
    AppSettings::setValue("ide/solver_runner/solver_program", BROKEN_RESULT_SOLVER);
    AppSettings::setValue("ide/solver_runner/solver_args", QStringList{fault, "--ilrl"});
    ASSERT_TRUE(startSolver());
    PortNetworkPtr pn(new Core::PortNetwork());
    ASSERT_EQ(pn->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
    pn->setName("coupled_pair.s4p");
    tool_->ui()->check_pcr_checkbox->setChecked(true);
    tool_->ui()->port_order_combo->setCurrentIndex(1);  // the lines of the example pair
    tool_->addInputPortNetworks({pn});
    user_messages_.clear();
    QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
    ASSERT_TRUE(tool_->job());
    JobResult finished(*tool_->job());
    ASSERT_TRUE(finished.wait());
    EXPECT_FALSE(finished.all_ok());
    ASSERT_FALSE(user_messages_.isEmpty());
    EXPECT_EQ(user_messages_.last(), QString("%1 %2").arg(int(MessageLevel::Error)).arg(words))
        << user_messages_.join('|').toStdString();
    EXPECT_EQ(cell(0, 1), "Yes");
    EXPECT_EQ(cell(0, 2), "No");
    for (int column : {3, 4, 5}) {
      const QStandardItem* item = tool_->inputModel()->item(0, column);
      EXPECT_EQ(item->text(), "Undetermined");
      EXPECT_EQ(item->toolTip(), "Quality estimation: Undetermined. " + words);
    }
  }
};

// The record arrives whole, the end marker after it, but the record does not read.
TEST_F(CatILRLBrokenPcrRecordTest, ARecordThatDoesNotRead) {
  calculateWith("--garble",
                "PCR check failed: the check result of \"coupled_pair.s4p\" came back damaged and "
                "could not be read.");
}

// The parcel breaks off half way and the solver exits with status 0: which record it was is
// not known.
TEST_F(CatILRLBrokenPcrRecordTest, AParcelThatBreaksOff) {
  calculateWith("--truncate", "IL/RL check failed: the solver stopped before all results arrived.");
}

TEST_F(CatILRLRunTest, AnUnusableCustomFileLeavesTheRowsUnchecked) {
  ASSERT_TRUE(startSolver());
  QTemporaryDir folder;
  const QString path = folder.filePath("one_row.csv");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("1e9,-3\n");
  file.close();
  tool_->ui()->check_pcr_checkbox->setChecked(true);
  tool_->ui()->envelope_criterion_combo->setCurrentIndex(6);
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::openFile(path));
    QTest::mouseClick(tool_->ui()->custom_il_criterion_file_browse_button, Qt::LeftButton);
  }
  tool_->addInputPortNetworks({pair("a.s4p", -5.0)});
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_TRUE(page_);
  EXPECT_EQ(cell(0, 1), "");
  EXPECT_EQ(cell(0, 2), "");
  for (int column : {3, 4, 5}) {
    EXPECT_EQ(cell(0, column), "Undetermined");
    EXPECT_EQ(tool_->inputModel()->item(0, column)->background().color(), QColor("#D0D0D0"));
  }
  EXPECT_TRUE(outputs_.join('|').contains("Error: ")) << outputs_.join('|').toStdString();
}

}  // namespace
