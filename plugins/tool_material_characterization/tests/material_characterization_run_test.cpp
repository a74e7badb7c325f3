// The page against the built orim: Calculate with the built-in solver and with the fake IMLCRun,
// the working folder, failures, the rough recalculation, the exports, the plots, the plot-tool
// menus and the drags of the results.
#include "plugins/tool_material_characterization/material_characterization_widget.h"

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "core/material_characterization/material_characterization_numerics.h"
#include "core/matrix_operations/matrix_components.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_material_characterization/material_characterization_jobs.h"
#include "plugins/tool_material_characterization/tests/material_characterization_sent_chunks.h"
#include "plugins/tool_material_characterization/tests/material_characterization_structures.h"
#include "plugins/tool_material_characterization/tests/material_characterization_test_page.h"
#include "testing/fake_imlcrun/fake_imlcrun.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/synthetic_networks.h"
#include "ui_material_characterization_widget.h"

#include <QAction>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include "testing/component_plot_stand_in.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/plot_widget_curves.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <tuple>

namespace {

using material_characterization_test::dutPair;
using material_characterization_test::fixturedPair;
using orim_test::Answer;
using orim_test::JobResult;

const char kPrefix[] = "material_characterization";

QStringList curveTitles(const QSharedPointer<PlotWidget>& plot) {
  QStringList titles;
  for (const PlotCurveEntry& entry : plot->getCurves()) titles << entry.first->title().text();
  return titles;
}

// The largest distance between two matrices' elements, over equal frequencies.
double maxDistance(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  EXPECT_EQ(a.getNumPorts(), b.getNumPorts());
  EXPECT_EQ(a.getFreqValues(FrequencyHz), b.getFreqValues(FrequencyHz));
  if (a.getNumPorts() != b.getNumPorts() || a.getNumFreqs() != b.getNumFreqs())
    return 1e9;
  double worst = 0.0;
  const size_t n = a.getNumPorts();
  for (size_t p = 0; p < a.getNumFreqs(); ++p)
    for (size_t r = 0; r < n; ++r)
      for (size_t c = 0; c < n; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MaterialCharacterizationRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    registerMaterialCharacterizationMetaTypes();
    AppSettings::remove(kPrefix);
    AppSettings::remove(ImlcSettings::kUseImlcrun);
    AppSettings::remove(ImlcSettings::kRemoveTmpDir);
    // The page's start-up check finds the binary.
    AppSettings::setValue(ImlcSettings::kBinary, QStringLiteral(FAKE_IMLCRUN_BINARY));
    // The solver's own settings file names IMLCRun (the fake, or a wrapper of it).
    imlcrun_ = FAKE_IMLCRUN_BINARY;
    writeSolverSettings();
  }
  void TearDown() override {
    window_.reset();
    tool_.reset();
    AppSettings::remove(kPrefix);
    AppSettings::remove(ImlcSettings::kUseImlcrun);
    AppSettings::remove(ImlcSettings::kRemoveTmpDir);
    AppSettings::remove(ImlcSettings::kBinary);
    SolverSessionTest::TearDown();
  }
  void writeSolverSettings() {
    const QString file = QDir(folder_.path()).filePath("config/Ostrevo/Calvorin.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[solver]\nmaterial_characterization\\imlcrun_binary=" + imlcrun_.toUtf8() + "\n");
  }
  void openPage() {
    tool_ = material_characterization_test::openPage();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ui_ = page_->ui();
  }
  // Differential trace and dual mode, from DUT or from the 2-line structure.
  void chooseDual(bool two_line) {
    ui_->trace_type_diff_radio->click();
    ui_->mode_dual_radio->click();
    (two_line ? ui_->calc_from_dut_fixtures : ui_->calc_from_dut)->click();
  }
  // Presses Calculate and waits for the job's end; false when none started or it timed out.
  bool calculate() {
    ui_->calculate_button->click();
    if (!page_->calculateJob())
      return false;
    JobResult finished(*page_->calculateJob());
    return finished.wait(240000);
  }
  bool recalculate() {
    ui_->recalculate_rough_block_button->click();
    if (!page_->roughJob())
      return false;
    JobResult finished(*page_->roughJob());
    return finished.wait(240000);
  }
  QString messages() const { return user_messages_.join('|'); }
  QStringList workingFolders() const {
    return QDir(QDir(folder_.path()).filePath("tmp"))
        .entryList({"orim-temp-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  void expectNoResults() {
    for (const QLabel* label :
         {ui_->smooth_block_label, ui_->rough_block_label, ui_->dut_result_block_label})
      EXPECT_EQ(label->text(), "Not calculated yet");
    for (const QLineEdit* edit :
         {ui_->dk_lineedit, ui_->df_lineedit, ui_->roughness_level_lineedit})
      EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(page_->comparisonPlot()->getCurves().empty());
    EXPECT_TRUE(page_->dkdfPlot()->getCurves().empty());
    for (QMenu* menu : {page_->smoothBlockExportMenu(), page_->roughBlockExportMenu()})
      for (const QAction* action : menu->actions()) EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(ui_->smooth_block_plot_button->isEnabled());
  }
  // A press on the label; the networks of the drag it started (none when it started none).
  QList<PortNetworkPtr> dragFrom(QLabel* label, bool* consumed) {
    QList<PortNetworkPtr> dragged;
    QTimer::singleShot(0, [&] {
      for (QDrag* drag : label->findChildren<QDrag*>()) {
        dragged = decodePortNetworkBlocksMimeData(drag->mimeData());
        QDrag::cancel();
      }
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    *consumed = static_cast<QObject*>(page_)->eventFilter(label, &press);
    QCoreApplication::processEvents();
    return dragged;
  }

  QString imlcrun_;
  QSharedPointer<MaterialCharacterizationTool> tool_;
  std::unique_ptr<orim_test::ToolListTestWindow> window_;
  MaterialCharacterizationWidget* page_ = nullptr;
  Ui_MaterialCharacterizationWidget* ui_ = nullptr;
};

TEST_F(MaterialCharacterizationRunTest, BuiltInSolverDualModeFromTheDut) {
  openPage();
  ASSERT_TRUE(startSolver());
  chooseDual(false);
  page_->setInputPn1(dutPair());
  EXPECT_EQ(page_->inputPlot()->getSettings()->plot_title_text_, "SCC21 / SDD21");
  EXPECT_EQ(curveTitles(page_->inputPlot()), QStringList({"SCC21 (DUT)", "SDD21 (DUT)"}));
  ui_->mode_single_radio->click();
  EXPECT_EQ(page_->inputPlot()->getSettings()->plot_title_text_, "SDD21");
  EXPECT_EQ(curveTitles(page_->inputPlot()), QStringList({"SDD21 (DUT)"}));
  ui_->mode_dual_radio->click();
  ui_->input_pn_port_order_combo->setCurrentIndex(0);

  // From the DUT, a 4-port goes out in mixed mode, without a 2x THRU.
  material_characterization_test::SentChunks sent(comm());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(sent.ids(), (QList<qint32>{1, 2, 4, 5, 6}));
  ASSERT_TRUE(sent.value<PortNetworkPtr>(1));
  EXPECT_EQ(sent.value<PortNetworkPtr>(1)->getMatrix().getPortDefinitionType(),
            PortDefinitionHybrid);
  EXPECT_FALSE(sent.value<bool>(6));
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  const Core::MaterialCharacterizationResult result = *page_->result();
  EXPECT_NEAR(result.dk_, 3.9, 0.1);
  EXPECT_EQ(ui_->dk_lineedit->text(), QString::number(result.dk_, 'g', 6));
  EXPECT_EQ(ui_->df_lineedit->text(), QString::number(result.df_, 'g', 6));
  ASSERT_TRUE(result.roughnessLevel_);
  EXPECT_EQ(ui_->roughness_level_lineedit->text(),
            QString::number(*result.roughnessLevel_, 'g', 6));
  EXPECT_EQ(ui_->smooth_block_label->text(), "Smooth matrix calculated");
  EXPECT_EQ(ui_->rough_block_label->text(), "Rough matrix calculated");
  EXPECT_FALSE(ui_->dk_lineedit->isReadOnly());
  EXPECT_TRUE(ui_->recalculate_rough_block_button->isEnabled());
  // DUT mode: the DUT result is the single-ended input in the chosen order.
  ASSERT_TRUE(page_->dutBlock());
  EXPECT_EQ(page_->dutBlock()->getMatrix(), page_->inputPn1()->getMatrix());
  EXPECT_TRUE(ui_->dut_result_container->isHidden());
  // The built-in path made no folder and left no tables.
  EXPECT_TRUE(workingFolders().isEmpty());
  EXPECT_TRUE(page_->smoothTabData().isEmpty());
  const QList<QAction*> smooth_menu = page_->smoothBlockExportMenu()->actions();
  const QList<QAction*> rough_menu = page_->roughBlockExportMenu()->actions();
  EXPECT_TRUE(smooth_menu[0]->isEnabled() && smooth_menu[1]->isEnabled());
  EXPECT_FALSE(smooth_menu[2]->isEnabled());
  EXPECT_FALSE(rough_menu[2]->isEnabled());

  // The plots: two comparison curves per checked element, Dk and Df over the DUT's points.
  EXPECT_EQ(curveTitles(page_->comparisonPlot()),
            QStringList({"SDD21 Measurement (Magnitude)", "SDD21 Simulation (Magnitude)"}));
  page_->plotButtonMatrix()->setButtonChecked(1, 3, 2, true);
  EXPECT_EQ(curveTitles(page_->comparisonPlot()).size(), 4);
  EXPECT_EQ(curveTitles(page_->comparisonPlot())[3], "SCC21 Simulation (Phase)");
  EXPECT_EQ(page_->comparisonPlot()->getCurves()[3].first->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(curveTitles(page_->dkdfPlot()), QStringList({"DK", "DF"}));
  const QwtPlotCurve* df = page_->dkdfPlot()->getCurves()[1].first;
  EXPECT_EQ(df->yAxis(), QwtPlot::yRight);
  EXPECT_TRUE(df->symbol() == nullptr || df->symbol()->style() == QwtSymbol::NoSymbol);
  EXPECT_EQ(page_->dkdfPlot()->getCurves()[1].second->symbolStyle(), -1);
  EXPECT_EQ(df->dataSize(), size_t(result.dfVector_.size()));
  EXPECT_EQ(curveTitles(page_->inputPlot()), QStringList({"SCC21 (DUT)", "SDD21 (DUT)"}));

  // The exports: Touchstone files read back equal, the decks hold the core's text.
  const QString smooth_file = folder_.filePath("smooth.s4p");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(smooth_file));
    smooth_menu[0]->trigger();
  }
  Core::PortNetwork back;
  ASSERT_EQ(back.loadMatrixFromTouchstone(smooth_file), "");
  EXPECT_LT(maxDistance(back.getMatrix(), page_->smoothBlock()->getMatrix()), 1e-12);
  const struct {
    QAction* action;
    const char* file;
    const char* proposed;
    double level;
  } decks[] = {{smooth_menu[1], "smooth.imp", "smooth.imp", -14.5},
               {rough_menu[1], "rough.imp", "rough.imp", *result.roughnessLevel_}};
  for (const auto& deck : decks) {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(folder_.filePath(deck.file)));
    deck.action->trigger();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(answers.asked()[0].start).fileName(), deck.proposed);
    EXPECT_EQ(answers.asked()[0].filter, "IMLCRun IMP Input Files (*.imp);;All Files (*)");
    EXPECT_EQ(readAll(folder_.filePath(deck.file)),
              Core::fillMaterialCharacterizationImlcDeck(*page_->settings(), result, deck.level)
                  .toUtf8());
  }
  {
    QFile blocker(folder_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(folder_.filePath("blocker/rough.imp")));
    answers.answer(Answer::press(QMessageBox::Close));
    rough_menu[1]->trigger();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[1].title, "Error Saving File");
    EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "));
    EXPECT_EQ(answers.asked()[1].buttons, QMessageBox::Close);
  }

  // Drags from the result labels carry the networks.
  bool consumed = false;
  QList<PortNetworkPtr> dragged = dragFrom(ui_->rough_block_label, &consumed);
  EXPECT_TRUE(consumed);
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0]->getMatrix(), page_->roughBlock()->getMatrix());
  dragged = dragFrom(ui_->smooth_block_label, &consumed);
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0]->getMatrix(), page_->smoothBlock()->getMatrix());
}

// The shipped pair stored as T or ABCD, forms the program writes: the page's input path hands
// the analysis the pair's modal S-parameters, so it reads the S file's Dk, Df and roughness. (Its
// modes as T or ABCD relate the differential modes to the common ones, and a balanced pair has
// none; before, the T values were renumbered and transformed as if they were S: Dk 1.11.)
TEST_F(MaterialCharacterizationRunTest, TheExamplePairStoredAsTOrAbcdReadsAsTheSFile) {
  openPage();
  ASSERT_TRUE(startSolver());
  chooseDual(false);
  PortNetworkPtr pair(new Core::PortNetwork());
  ASSERT_EQ(pair->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/mc_pair.s4p"), "");
  pair->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  page_->setInputPn1(pair);
  const PortNetworkPtr s_sent = page_->cloneInputPn1(true);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  const Core::MaterialCharacterizationResult s_result = *page_->result();
  ASSERT_TRUE(s_result.roughnessLevel_);
  for (const ParameterType type : {ParameterT, ParameterABCD}) {
    SCOPED_TRACE(PelzoParameterMatrix::getParameterTypeLetter(type));
    PortNetworkPtr stored = pair->clone();
    PelzoParameterMatrix m = pair->getMatrix();
    m.convertParameterType(type);
    stored->setMatrix(m, true);
    page_->setInputPn1(stored);
    const PortNetworkPtr sent = page_->cloneInputPn1(true);
    ASSERT_TRUE(sent) << messages().toStdString();
    EXPECT_EQ(sent->getMatrix().getParameterType(), ParameterS);
    EXPECT_EQ(sent->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
    // The odd/even T and ABCD forms invert the pair's small coupling: storing costs 1e-12.
    EXPECT_LT(maxDistance(sent->getMatrix(), s_sent->getMatrix()), 1e-10);
  }
  // The whole analysis once, from the T form.
  PortNetworkPtr stored = pair->clone();
  PelzoParameterMatrix m = pair->getMatrix();
  m.convertParameterType(ParameterT);
  stored->setMatrix(m, true);
  page_->setInputPn1(stored);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  // The dual-mode search steps Dk by 1e-4, and its step moves with the last bits of the input.
  EXPECT_NEAR(page_->result()->dk_, s_result.dk_, 2e-4);
  EXPECT_NEAR(page_->result()->df_, s_result.df_, 1e-5);
  ASSERT_TRUE(page_->result()->roughnessLevel_);
  EXPECT_NEAR(*page_->result()->roughnessLevel_, *s_result.roughnessLevel_, 0.02);
}

// The shipped single-ended line with the page's default settings: 10 in of 50 ohm stripline in a
// laminate of Dk 3.9 and Df 0.01 at 1 GHz, read back with the built-in model.
TEST_F(MaterialCharacterizationRunTest, TheExampleLineWithTheDefaultSettings) {
  openPage();
  ASSERT_TRUE(startSolver());
  ASSERT_TRUE(ui_->trace_type_se_radio->isChecked());
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/mc_line.s2p"));
    ui_->input_pn1_browse_button->click();
  }
  ASSERT_TRUE(page_->inputPn1());
  ASSERT_TRUE(ui_->calculate_button->isEnabled());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  EXPECT_NEAR(page_->result()->dk_, 3.9, 0.039);
  // Single mode lowers Df until the measured loss exceeds the conductor and dielectric losses by
  // a margin at the top of the band, so it reads below the laminate's.
  EXPECT_GT(page_->result()->df_, 0.007);
  EXPECT_LE(page_->result()->df_, 0.01);
  EXPECT_EQ(ui_->rough_block_label->text(), "Rough matrix calculated");
}

// The shipped line's rough model recalculated with its Df field at 0: the model's 0 Hz point
// came out at S21 1.97 (+5.9 dB), a spike at DC in the Comparison plot and the rough block.
// It is the line at DC now, passive and reciprocal, and the simulated curve starts below 0 dB.
TEST_F(MaterialCharacterizationRunTest, ARoughModelOfDf0KeepsTheLinesDcPoint) {
  openPage();
  ASSERT_TRUE(startSolver());
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/mc_line.s2p"));
    ui_->input_pn1_browse_button->click();
  }
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  ui_->df_lineedit->setText("0");
  ASSERT_TRUE(recalculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->roughBlock());
  const PelzoParameterMatrix& rough = page_->roughBlock()->getMatrix();
  ASSERT_EQ(rough.getFreqValues(FrequencyHz).front(), 0.0);
  const std::complex<double> s11 = rough.getComplex(0, 0, 0), s21 = rough.getComplex(1, 0, 0);
  EXPECT_LT(std::abs(s21 - rough.getComplex(0, 1, 0)), 1e-12);
  EXPECT_LT(std::abs(s11 - rough.getComplex(1, 1, 0)), 1e-12);
  EXPECT_LE(std::norm(s11) + std::norm(s21), 1.0 + 1e-12);
  EXPECT_GT(std::abs(s21), 0.9);
  const QStringList titles = curveTitles(page_->comparisonPlot());
  const int simulated = titles.indexOf("S21 Simulation (Magnitude)");
  ASSERT_GE(simulated, 0) << titles.join('|').toStdString();
  const QwtPlotCurve* curve = page_->comparisonPlot()->getCurves()[simulated].first;
  ASSERT_GT(curve->dataSize(), 0u);
  EXPECT_EQ(curve->sample(0).x(), 0.0);
  EXPECT_LT(curve->sample(0).y(), 0.0);
}

// The shipped line stored as Z, read with the default settings: the Comparison plot drew its
// Z21 (some +50 dB) under "S21 Measurement" beside the S21 model; it draws the line's S21, as
// the S file gives it, and the model beside it.
TEST_F(MaterialCharacterizationRunTest, AZFileIsComparedAsItsSForm) {
  openPage();
  ASSERT_TRUE(startSolver());
  PortNetworkPtr line(new Core::PortNetwork());
  ASSERT_EQ(line->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/mc_line.s2p"), "");
  const QString z_file = folder_.filePath("mc_line_z.s2p");
  ASSERT_EQ(orim_test::storedAs(line, "Z")->saveMatrixToTouchstone(z_file, false, 0), "");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(z_file));
    ui_->input_pn1_browse_button->click();
  }
  ASSERT_TRUE(page_->inputPn1());
  ASSERT_EQ(page_->inputPn1()->getMatrix().getParameterType(), ParameterZ);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  EXPECT_NEAR(page_->result()->dk_, 3.9, 0.039);
  const QList<orim_test::DrawnCurve> curves = orim_test::drawnCurves(*page_->comparisonPlot());
  ASSERT_EQ(curves.size(), 2);
  EXPECT_EQ(curves[0].title, "S21 Measurement (Magnitude)");
  EXPECT_EQ(curves[1].title, "S21 Simulation (Magnitude)");
  const QVector<double> s21 =
      Core::getMatrixComponentValues(line->getMatrix(), 1, 0, Core::ComponentDb);
  ASSERT_EQ(curves[0].points.size(), s21.size());
  double worst = 0.0;
  for (int i = 0; i < s21.size(); ++i)
    worst = std::max(worst, std::abs(curves[0].points[i].y() - s21[i]));
  EXPECT_LT(worst, 1e-9);
  // Measurement and model lie together at the model's last point, as a line's S21 and its model
  // do (the Z21 lay some 50 dB above).
  const QPointF model_end = curves[1].points.back();
  const auto nearest = std::min_element(
      curves[0].points.begin(), curves[0].points.end(), [&](const QPointF& a, const QPointF& b) {
        return std::abs(a.x() - model_end.x()) < std::abs(b.x() - model_end.x());
      });
  EXPECT_LT(std::abs(nearest->y() - model_end.y()), 1.0) << model_end.x();
}

TEST_F(MaterialCharacterizationRunTest, WithoutTheStackUpOnlyTheResultReturns) {
  openPage();
  ASSERT_TRUE(startSolver());
  chooseDual(false);
  ui_->input_stack_up_groupbox->setChecked(false);
  page_->setInputPn1(dutPair());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
  EXPECT_FALSE(page_->result()->roughnessLevel_);
  EXPECT_FALSE(page_->smoothBlock());
  EXPECT_FALSE(page_->roughBlock());
  EXPECT_TRUE(ui_->roughness_level_lineedit->text().isEmpty());
  EXPECT_FALSE(ui_->dk_lineedit->text().isEmpty());
  EXPECT_TRUE(ui_->dk_lineedit->isReadOnly()) << "editable only with a smooth matrix";
  EXPECT_FALSE(ui_->recalculate_rough_block_button->isEnabled());
  EXPECT_TRUE(page_->comparisonPlot()->getCurves().empty());
  EXPECT_EQ(curveTitles(page_->dkdfPlot()), QStringList({"DK", "DF"}));
  // The rough deck of a result without a level uses 0.
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::saveFile(folder_.filePath("rough.imp")));
  page_->roughBlockExportMenu()->actions()[1]->trigger();
  EXPECT_EQ(readAll(folder_.filePath("rough.imp")),
            Core::fillMaterialCharacterizationImlcDeck(*page_->settings(), *page_->result(), 0.0)
                .toUtf8());
  // Without a smooth model there is nothing to drag.
  bool consumed = true;
  EXPECT_TRUE(dragFrom(ui_->smooth_block_label, &consumed).isEmpty());
  EXPECT_FALSE(consumed);
}

TEST_F(MaterialCharacterizationRunTest, FakeImlcrunInAPrivateWorkingFolder) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  openPage();
  ASSERT_TRUE(startSolver());
  chooseDual(false);
  page_->setInputPn1(dutPair());
  ui_->calculate_button->click();
  ASSERT_TRUE(page_->calculateJob());
  const QString folder = page_->imlcTmpDir();
  EXPECT_TRUE(folder.startsWith(QDir(folder_.path()).filePath("tmp/orim-temp-") +
                                application_->getInstanceId() + "-"))
      << folder.toStdString();
  ASSERT_TRUE(QFileInfo(folder).isDir());
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
  EXPECT_TRUE(QFileInfo(folder).permissions().testFlag(QFileDevice::WriteOwner));
  JobResult finished(*page_->calculateJob());
  ASSERT_TRUE(finished.wait(240000)) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
  EXPECT_EQ(page_->smoothTabData(), QByteArray(fake_imlcrun::kTabText));
  EXPECT_EQ(page_->roughTabData(), QByteArray(fake_imlcrun::kTabText));
  EXPECT_FALSE(QFileInfo::exists(folder)) << "removed after the run";
  EXPECT_TRUE(workingFolders().isEmpty());

  // The TAB exports write the bytes as read.
  const struct {
    QMenu* menu;
    const char* file;
  } tables[] = {{page_->smoothBlockExportMenu(), "smooth.tab"},
                {page_->roughBlockExportMenu(), "rough.tab"}};
  for (const auto& table : tables) {
    ASSERT_TRUE(table.menu->actions()[2]->isEnabled());
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(folder_.filePath(table.file)));
    table.menu->actions()[2]->trigger();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(answers.asked()[0].start).fileName(), table.file);
    EXPECT_EQ(answers.asked()[0].filter, "IMLCRun TAB W-Element Files (*.tab);;All Files (*)");
    EXPECT_EQ(readAll(folder_.filePath(table.file)), QByteArray(fake_imlcrun::kTabText));
  }

  // The rough recalculation with edited values; the edits stay in the result.
  ui_->dk_lineedit->setText("4.1");
  ui_->df_lineedit->setText("0.02");
  ui_->roughness_level_lineedit->setText("1.25");
  page_->updateWidgetStates();
  ASSERT_TRUE(recalculate()) << solverFiles().toStdString();
  EXPECT_TRUE(messages().contains("0 Rough S-parameter matrix calculation finished."))
      << messages().toStdString();
  EXPECT_EQ(ui_->rough_block_label->text(), "Rough matrix recalculated");
  EXPECT_EQ(page_->result()->dk_, 4.1);
  EXPECT_EQ(page_->result()->df_, 0.02);
  EXPECT_EQ(page_->result()->roughnessLevel_, 1.25);
  EXPECT_TRUE(workingFolders().isEmpty());

  // Invalid result fields hold the recalculation back.
  ui_->df_lineedit->setText("x");
  page_->updateWidgetStates();
  EXPECT_FALSE(ui_->recalculate_rough_block_button->isEnabled());
  ui_->df_lineedit->setText("0.02");
  page_->updateWidgetStates();

  // A rough run that is lost keeps the rough matrix.
  const PortNetworkPtr rough = page_->roughBlock();
  ui_->recalculate_rough_block_button->click();
  ASSERT_TRUE(page_->roughJob());
  JobResult lost(*page_->roughJob());
  killSolver();
  ASSERT_TRUE(lost.wait(240000));
  EXPECT_TRUE(messages().contains("3 Rough S-parameter matrix calculation failed."));
  EXPECT_EQ(page_->roughBlock(), rough);
}

// The result names the field solver that computed it, whatever is chosen later (both material
// tools share the choice) or while it runs, and says when the page's settings are no longer
// those it was computed with.
TEST_F(MaterialCharacterizationRunTest, TheResultNamesItsSolverAndItsSettings) {
  openPage();
  ASSERT_TRUE(startSolver());
  chooseDual(false);
  page_->setInputPn1(dutPair());
  const QString built_in = "Calculated with the built-in solver.";
  const QString changed =
      "The settings have changed since: calculate again for results of the current ones.";
  // IMLCRun chosen (in EUL FEXT's Configure) while a run of the built-in solver goes on.
  ui_->calculate_button->click();
  ASSERT_TRUE(page_->calculateJob());
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  {
    JobResult finished(*page_->calculateJob());
    ASSERT_TRUE(finished.wait(240000)) << solverFiles().toStdString();
  }
  ASSERT_TRUE(page_->result()) << messages().toStdString();
  EXPECT_TRUE(page_->smoothTabData().isEmpty()) << "no IMLCRun table of a built-in run";
  EXPECT_EQ(ui_->result_source_label->text(),
            built_in + "\nIMLCRun is chosen now: calculate again for its results.");
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(ui_->result_source_label->text(), "Calculated with IMLCRun.");
  ui_->dut_length_lineedit->setText("5");
  EXPECT_EQ(ui_->result_source_label->text(), "Calculated with IMLCRun.\n" + changed);
  ui_->dut_length_lineedit->setText("10");
  EXPECT_EQ(ui_->result_source_label->text(), "Calculated with IMLCRun.");
  AppSettings::setValue(ImlcSettings::kUseImlcrun, false);
  ui_->truncation_freq_unit_combo->setCurrentIndex(0);
  EXPECT_EQ(ui_->result_source_label->text(),
            "Calculated with IMLCRun.\n" + changed +
                "\nThe built-in solver is chosen now: calculate again for its results.");
}

TEST_F(MaterialCharacterizationRunTest, ASingleEndedTwoLineStructure) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  openPage();
  ASSERT_TRUE(startSolver());
  ui_->calc_from_dut_fixtures->click();
  // A port order chosen for an earlier 4-port stays in the combo.
  ui_->input_pn_port_order_combo->setCurrentIndex(1);
  const auto structure = fixturedPair(1000, true);
  page_->setInputPn1(structure.total);
  page_->setInputPn2(structure.thru);
  ASSERT_TRUE(ui_->trace_type_se_radio->isChecked());
  ASSERT_TRUE(ui_->calculate_button->isEnabled());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
  EXPECT_NEAR(page_->result()->dk_, 3.9, 0.1);
  ASSERT_TRUE(page_->dutBlock());
  EXPECT_EQ(page_->dutBlock()->getNumPorts(), 2);
  EXPECT_EQ(page_->inputPlot()->getSettings()->plot_title_text_, "S21");
  EXPECT_EQ(curveTitles(page_->inputPlot()),
            QStringList({"S21 (Total Structure)", "S21 (2x THRU)", "S21 (DUT)"}));
}

TEST_F(MaterialCharacterizationRunTest, AMissingTableLeavesItsExportDisabled) {
  // IMLCRun that leaves no smooth table.
  const QString wrapper = folder_.filePath("imlcrun_without_smooth_table.sh");
  {
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\n\"") + FAKE_IMLCRUN_BINARY +
                 "\" \"$@\" && rm -f smooth_imlc.tab\n");
  }
  QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  imlcrun_ = wrapper;
  writeSolverSettings();
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  openPage();
  ASSERT_TRUE(startSolver());
  chooseDual(false);
  page_->setInputPn1(dutPair());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
  EXPECT_TRUE(page_->smoothTabData().isEmpty());
  EXPECT_EQ(page_->roughTabData(), QByteArray(fake_imlcrun::kTabText));
  EXPECT_FALSE(page_->smoothBlockExportMenu()->actions()[2]->isEnabled());
  EXPECT_TRUE(page_->roughBlockExportMenu()->actions()[2]->isEnabled());
  EXPECT_TRUE(
      logText().contains("Cannot open file \"" + page_->imlcTmpDir() + "/smooth_imlc.tab\": "))
      << logText().toStdString();
}

TEST_F(MaterialCharacterizationRunTest, AFolderThatCannotBeMadeStartsNoJob) {
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  openPage();
  ASSERT_TRUE(startSolver());
  // A temporary path no folder can be made in, even for root: a plain file.
  const QString blocked = folder_.filePath("blocked_tmp");
  {
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QByteArray saved = qgetenv("TMPDIR");
  qputenv("TMPDIR", blocked.toLocal8Bit());
  chooseDual(false);
  page_->setInputPn1(dutPair(50));
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::press(QMessageBox::Close));
  ui_->calculate_button->click();
  qputenv("TMPDIR", saved);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(answers.asked()[0].title, "Error Calculating Roughness Level");
  EXPECT_EQ(answers.asked()[0].text,
            QString("Could not create temporary directory \"%1\", cannot continue.")
                .arg(QDir::toNativeSeparators(page_->imlcTmpDir())));
  EXPECT_TRUE(page_->imlcTmpDir().startsWith(blocked + "/orim-temp-"));
  EXPECT_FALSE(comm()->hasActiveSession()) << "no job started";
}

TEST_F(MaterialCharacterizationRunTest, AScriptErrorLeavesNoResults) {
  openPage();
  ASSERT_TRUE(startSolver());
  // A first result from the numbers alone, so that the failure has something to clear.
  auto result = QSharedPointer<Core::MaterialCharacterizationResult>::create();
  result->dk_ = 3.9;
  chooseDual(false);
  page_->setInputPn1(dutPair(200));
  page_->setResults(PortNetworkPtr(), result, dutPair(10), dutPair(10));
  ASSERT_EQ(ui_->smooth_block_label->text(), "Smooth matrix calculated");
  // The core refuses a DUT without length (the button would stay off for it).
  ui_->dut_length_lineedit->setText("0");
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  page_->onCalculateClicked();
  ASSERT_TRUE(page_->calculateJob());
  JobResult finished(*page_->calculateJob());
  ASSERT_TRUE(finished.wait(240000)) << solverFiles().toStdString();
  EXPECT_TRUE(outputs_.join('|').contains("The DUT length must be greater than zero."))
      << outputs_.join('|').toStdString();
  EXPECT_TRUE(messages().contains("3 Calculation failed.")) << messages().toStdString();
  EXPECT_FALSE(page_->result());
  expectNoResults();

  orim_test::LogCapture log;
  ui_->recalculate_rough_block_button->setEnabled(true);
  page_->onRecalculateRoughBlockButtonClicked();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: result_"));
  log.clear();
  page_->onExportSmoothImpClicked();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: result_"));
}

// Data the extraction cannot use, through the page: the example line read as 1 in long (it is
// 10 in) gives a Dk no laminate has, with a warning in the solver's output in place of the
// success message; a 60 in line under a -50 dB noise floor is refused in words that say which
// truncation serves, and the lossless example line is refused for its missing loss; no results
// are shown.
TEST_F(MaterialCharacterizationRunTest, DataTheExtractionCannotUse) {
  openPage();
  ASSERT_TRUE(startSolver());
  ui_->input_stack_up_groupbox->setChecked(false);
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/mc_line.s2p"));
    ui_->input_pn1_browse_button->click();
  }
  ui_->dut_length_lineedit->setText("1");
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
  EXPECT_NEAR(page_->result()->dk_, 3.9 * 100.0, 0.05 * 3.9 * 100.0);
  const QString warned = outputs_.join('|');
  EXPECT_TRUE(warned.contains(QRegularExpression(
      "The extracted Dk of 3[0-9]{2}(\\.[0-9]+)? is above 15, which no circuit-board laminate "
      "has: check the DUT length and the port order of the DUT.")))
      << warned.toStdString();
  EXPECT_FALSE(warned.contains("Material characterization calculated successfully."));

  orim_test::RlgcLineSpec spec;
  spec.length_m = 60 * 0.0254;
  auto noisy = PortNetworkPtr::create();
  noisy->setMatrix(
      orim_test::withNoiseFloor(
          orim_test::makeRlgcLine(spec, orim_test::linearFreqs(1e7, 1e7, 4000)), -50.0),
      true);
  page_->setInputPn1(noisy);
  ui_->dut_length_lineedit->setText("60");
  outputs_.clear();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_TRUE(outputs_.join('|').contains(QRegularExpression(
      "The through path of the DUT sinks into the noise floor at [0-9.]+ GHz, below the "
      "truncation frequency of 20 GHz, where its phase can no longer be followed. Set the "
      "truncation frequency to [0-9.]+ GHz or lower.")))
      << outputs_.join('|').toStdString();
  EXPECT_TRUE(messages().contains("3 Calculation failed.")) << messages().toStdString();
  EXPECT_FALSE(page_->result());
  expectNoResults();

  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/matched_line.s2p"));
    ui_->input_pn1_browse_button->click();
  }
  ui_->dut_length_lineedit->setText("1.2");
  outputs_.clear();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_TRUE(outputs_.join('|').contains(
      "The through path of the DUT shows no loss up to 40 GHz: a line's loss is what gives Df "
      "and the direction of its phase, so a lossless DUT gives neither"))
      << outputs_.join('|').toStdString();
  EXPECT_FALSE(page_->result());
  expectNoResults();
}

// What the run warns about a value stands where the value does, after the model runs that
// follow the Dk/Df step: the field carries a warning sign with the warning as its tool tip, and
// the warning is said again as the run's last word. The example line read as 1 in long (it is
// 10 in), with the smooth and rough models of the built-in solver: the warning names the Dk the
// page shows, the roughness fit's. A pair of clean 10 in lines with a 46 ohm launch of 20 ps at
// each end, in dual mode without models: its Df comes from the loss-balance search's start
// value.
TEST_F(MaterialCharacterizationRunTest, WarningsStandByTheValuesTheyConcern) {
  openPage();
  ASSERT_TRUE(startSolver());
  const std::vector<double> f = orim_test::linearFreqs(1e7, 1e7, 4000);
  const PelzoParameterMatrix line =
      orim_test::withLaunches(orim_test::makeRlgcLine({}, f), f, 46.0, 20e-12);
  auto launched = PortNetworkPtr::create();
  launched->setMatrix(orim_test::uncoupledPair(line, line, false), true);
  const QString start_warning =
      "The Df search did not move from its start value of 0.02: the line loses more than its "
      "copper and a Df of 0.02 explain (loss the model does not hold, such as reflections at the "
      "launches, or a laminate of a higher Df), so the extracted Df is not reliable.";
  // A line measured with a gain error of +0.42 dB: S21 and S12 times 1.05.
  PelzoParameterMatrix gaining_matrix = orim_test::makeRlgcLine({}, f);
  for (pelzo_uint64 p = 0; p < f.size(); ++p)
    for (const auto& [row, col] : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
      gaining_matrix.setDataFirst(row, col, p,
                                  1.05 * gaining_matrix.getComplex(row, col, p).real());
      gaining_matrix.setDataSecond(row, col, p,
                                   1.05 * gaining_matrix.getComplex(row, col, p).imag());
    }
  auto gaining = PortNetworkPtr::create();
  gaining->setMatrix(gaining_matrix, true);
  double gain_at_hz = 0.0;
  const double gain_db =
      Core::materialCharacterizationThroughGainDb(gaining_matrix, 0, 1, 1e12, gain_at_hz);
  const QString gain_warning =
      Core::materialCharacterizationActiveWarning(gain_at_hz / 1e9, gain_db);
  ASSERT_FALSE(gain_warning.isEmpty());
  const struct {
    const char* file;  // or a network
    PortNetworkPtr network;
    const char* length_in;
    bool stack_up;
    bool dk_warned;
    QString df_warning;
  } cases[] = {
      {nullptr, launched, "10", false, false, start_warning},
      {ORIM_SOURCE_DIR "/examples/mc_line.s2p", nullptr, "1", true, true, QString()},
      {nullptr, gaining, "10", true, false, gain_warning},
  };
  for (const auto& c : cases) {
    const bool df_warned = !c.df_warning.isEmpty();
    const QString& df_warning = c.df_warning;
    if (c.file) {
      ui_->trace_type_se_radio->click();
      orim_test::AnsweredQuestions answers;
      answers.answer(Answer::openFile(c.file));
      ui_->input_pn1_browse_button->click();
    } else if (c.network->getMatrix().getNumPorts() == 2) {
      ui_->trace_type_se_radio->click();
      page_->setInputPn1(c.network);
    } else {
      chooseDual(false);
      ui_->input_pn_port_order_combo->setCurrentIndex(0);
      page_->setInputPn1(c.network);
    }
    // Single mode keeps the stack-up; dual mode may go without models.
    ui_->input_stack_up_groupbox->setChecked(c.stack_up);
    ui_->dut_length_lineedit->setText(c.length_in);
    outputs_.clear();
    user_messages_.clear();
    ASSERT_TRUE(calculate()) << messages().toStdString();
    ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
    EXPECT_EQ(page_->smoothBlock() != nullptr, c.stack_up);
    const QString dk_warning =
        QString(
            "The extracted Dk of %1 is above 15, which no circuit-board laminate has: check "
            "the DUT length and the port order of the DUT.")
            .arg(ui_->dk_lineedit->text());
    QStringList said_again;
    if (c.dk_warned)
      said_again << "2 " + dk_warning;
    if (df_warned)
      said_again << "2 " + df_warning;
    EXPECT_EQ(user_messages_.mid(user_messages_.size() - said_again.size()), said_again)
        << messages().toStdString();
    // The solver's own words: the last Dk warning names the page's value too.
    const QStringList dk_said = outputs_.filter("The extracted Dk of");
    EXPECT_EQ(dk_said.isEmpty() ? QString() : dk_said.last(), c.dk_warned ? dk_warning : QString())
        << outputs_.join('|').toStdString();
    EXPECT_EQ(outputs_.contains(df_warning), df_warned) << outputs_.join('|').toStdString();
    for (const auto& [edit, warned, warning] :
         {std::make_tuple(ui_->dk_lineedit, c.dk_warned, dk_warning),
          std::make_tuple(ui_->df_lineedit, df_warned, df_warning)}) {
      EXPECT_EQ(edit->toolTip(), warned ? warning : QString()) << edit->objectName().toStdString();
      EXPECT_EQ(edit->actions().size(), warned ? 1 : 0) << edit->objectName().toStdString();
    }
  }
  // A calculation that fails takes the marks away with the values.
  page_->clearResults();
  EXPECT_TRUE(ui_->df_lineedit->toolTip().isEmpty());
  EXPECT_TRUE(ui_->df_lineedit->actions().isEmpty());
}

TEST_F(MaterialCharacterizationRunTest, PlotMenusHandClonesOfTheNetworks) {
  orim_test::StandInPlotTool::registerOnce();
  orim_test::StandInPlotTool::received().clear();
  material_characterization_test::plugin();
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  window_ = std::make_unique<orim_test::ToolListTestWindow>();
  ToolList* list = window_->list();
  tool_ = list->run(QStringLiteral("material_characterization"))
              .toStrongRef()
              .dynamicCast<MaterialCharacterizationTool>();
  ASSERT_TRUE(tool_);
  page_ = tool_->widget();
  ui_ = page_->ui();
  list->run(QStringLiteral("component_plot"));
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed

  ASSERT_TRUE(startSolver());
  chooseDual(true);
  const auto structure = fixturedPair();
  page_->setInputPn1(structure.total);
  page_->setInputPn2(structure.thru);
  EXPECT_FALSE(ui_->dut_result_container->isHidden());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << outputs_.join('|').toStdString();
  ASSERT_TRUE(page_->dutBlock() && page_->smoothBlock() && page_->roughBlock());
  EXPECT_EQ(ui_->dut_result_block_label->text(), "DUT calculated");
  EXPECT_TRUE(ui_->dut_result_block_export_button->isEnabled());
  EXPECT_EQ(curveTitles(page_->inputPlot()),
            QStringList({"SCC21 (Total Structure)", "SDD21 (Total Structure)", "SCC21 (2x THRU)",
                         "SDD21 (2x THRU)", "SCC21 (DUT)", "SDD21 (DUT)"}));

  const struct {
    QPushButton* button;
    PortNetworkPtr network;
  } buttons[] = {{ui_->input_pn1_plot_button, page_->inputPn1()},
                 {ui_->input_pn2_plot_button, page_->inputPn2()},
                 {ui_->smooth_block_plot_button, page_->smoothBlock()},
                 {ui_->rough_block_plot_button, page_->roughBlock()},
                 {ui_->dut_result_block_plot_button, page_->dutBlock()}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.button->objectName().toStdString());
    QMenu* menu = b.button->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    orim_test::StandInPlotTool::received().clear();
    menu->actions().last()->trigger();
    ASSERT_EQ(orim_test::StandInPlotTool::received().size(), 1);
    const PortNetworkPtr sent =
        orim_test::StandInPlotTool::received()[0].second->getSourcePortNetwork();
    ASSERT_TRUE(sent);
    EXPECT_NE(sent.data(), b.network.data());
    EXPECT_EQ(sent->getMatrix(), b.network->getMatrix());
  }

  // The DUT label drags the de-embedded DUT, single-ended.
  bool consumed = false;
  const QList<PortNetworkPtr> dragged = dragFrom(ui_->dut_result_block_label, &consumed);
  EXPECT_TRUE(consumed);
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0]->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  // The Touchstone export of the DUT reads back equal.
  const QString dut_file = folder_.filePath("dut.s4p");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(dut_file));
    ui_->dut_result_block_export_button->click();
  }
  Core::PortNetwork back;
  ASSERT_EQ(back.loadMatrixFromTouchstone(dut_file), "");
  EXPECT_LT(maxDistance(back.getMatrix(), page_->dutBlock()->getMatrix()), 1e-12);
}

}  // namespace
