// The page's calculation against the built orim with the fake IMLCRun: Calculate from the DUTs
// and from the 2-line structures, the working folder, a failing solver script, and the rough
// recalculation from the edited result fields.
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "core/port_network/port_network.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_eul_fext/eul_fext_jobs.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_page.h"
#include "testing/fake_imlcrun/eul_fext_structures.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_eul_fext_widget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using orim_test::JobResult;

const char kPrefix[] = "eul_fext";

class EulFextCalculationTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    registerMaterialCharacterizationMetaTypes();
    AppSettings::remove(kPrefix);
    AppSettings::remove(ImlcSettings::kRemoveTmpDir);
    // The page's start-up check finds the binary; the structures come from the fake too.
    orim_test::configureFakeImlcrun();
    tool_ = eul_fext_test::openPage();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ui_ = page_->ui();
  }
  void TearDown() override {
    tool_.reset();
    AppSettings::remove(kPrefix);
    AppSettings::remove(ImlcSettings::kRemoveTmpDir);
    AppSettings::remove(ImlcSettings::kUseImlcrun);
    AppSettings::remove(ImlcSettings::kBinary);
    SolverSessionTest::TearDown();
  }

  // The solver's settings file: the fake as IMLCRun, chosen or not; then the solver.
  bool startWithImlcrun(bool use_imlcrun) {
    if (!orim_test::configureSolverFakeImlcrun(QDir(folder_.path()).filePath("config"),
                                               use_imlcrun))
      return false;
    return startSolver();
  }

  // The fake's models of the page's own settings, as measured networks.
  void setDuts() {
    page_->uiToSettings();
    const QString own = QDir(folder_.path()).filePath("own");
    thru_model_ = orim_test::fakeEulFextModel(*page_->settings(), own, false, 401);
    eul_model_ = orim_test::fakeEulFextModel(*page_->settings(), own, true, 401);
    ASSERT_EQ(page_->setThruDutPn(orim_test::measuredEulFextNetwork(thru_model_, "thru.s4p"), true),
              "");
    ASSERT_EQ(page_->setEulDutPn(orim_test::measuredEulFextNetwork(eul_model_, "eul.s4p"), true),
              "");
  }

  // Calculate, the working folder while the job runs, and the job's end.
  bool calculate() {
    page_->onCalculateClicked();
    if (!page_->calculateJob())
      return false;
    folder_during_run_ = page_->imlcTmpDir();
    folder_permissions_ = QFileInfo(folder_during_run_).permissions();
    JobResult finished(*page_->calculateJob());
    return finished.wait(240000);
  }
  bool recalculate() {
    page_->onRecalculateRoughBlockButtonClicked();
    if (!page_->roughJob())
      return false;
    JobResult finished(*page_->roughJob());
    return finished.wait(120000);
  }
  QStringList workingFolders() const {
    return QDir(QDir(folder_.path()).filePath("tmp"))
        .entryList({"orim-temp-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  QString messages() const { return user_messages_.join('|'); }

  QSharedPointer<EulFextTool> tool_;
  EulFextWidget* page_ = nullptr;
  Ui_EulFextWidget* ui_ = nullptr;
  PelzoParameterMatrix thru_model_, eul_model_;
  QString folder_during_run_;
  QFile::Permissions folder_permissions_;
};

// From the DUTs: the result fields, the labels, the picker, the DUTs as the page's inputs, the
// private working folder gone afterwards; then the rough recalculation from edited fields.
TEST_F(EulFextCalculationTest, CalculateFromTheDutsAndRecalculateTheRoughMatrix) {
  ASSERT_TRUE(startWithImlcrun(true));
  setDuts();
  ASSERT_EQ(ui_->main_tabwidget->currentIndex(), 0);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  EXPECT_EQ(ui_->main_tabwidget->currentWidget(), ui_->main_results_tab);
  const Core::EulFextResult result = *page_->result();
  EXPECT_NEAR(result.dkCoreAt1GHz_, orim_test::kEulFextDkCore, 0.02);
  EXPECT_NEAR(result.dkPrepregAt1GHz_, orim_test::kEulFextDkPrepreg, 0.02);
  EXPECT_EQ(ui_->result_dk_core_lineedit->text(), QString::number(result.dkCoreAt1GHz_, 'g', 6));
  EXPECT_EQ(ui_->result_dk_prepreg_lineedit->text(),
            QString::number(result.dkPrepregAt1GHz_, 'g', 6));
  EXPECT_EQ(ui_->result_df_lineedit->text(), QString::number(result.dfAt1GHz_, 'g', 6));
  ASSERT_TRUE(result.roughnessLevel_);
  for (const auto& [label, text] :
       {std::pair<QLabel*, const char*>{ui_->result_smooth_pn_label, "Smooth matrix calculated"},
        {ui_->result_rough_pn_label, "Rough matrix calculated"},
        {ui_->result_thru_dut_pn_label, "THRU DUT calculated"},
        {ui_->result_eul_dut_pn_label, "EUL DUT calculated"}})
    EXPECT_EQ(label->text(), text);
  const QList<PortNetworkMatrixWidget::Component> checked =
      page_->plotButtonMatrix()->getCheckedComponents(0);
  ASSERT_EQ(checked.size(), 1);
  EXPECT_EQ(checked[0].row, 1);
  EXPECT_EQ(checked[0].column, 0);
  // Given as DUTs, the DUT results are copies of the inputs, single-ended.
  ASSERT_TRUE(page_->resultThruDutPn() && page_->resultEulDutPn());
  EXPECT_NE(page_->resultThruDutPn(), page_->inputThruPn1());
  EXPECT_EQ(page_->resultThruDutPn()->getMatrix(), page_->inputThruPn1()->getMatrix());
  EXPECT_EQ(page_->resultEulDutPn()->getMatrix(), page_->inputEulPn1()->getMatrix());
  // The folder was the job's own and private, and is gone.
  EXPECT_TRUE(QFileInfo(folder_during_run_)
                  .fileName()
                  .startsWith("orim-temp-" + application_->getInstanceId() + "-"))
      << folder_during_run_.toStdString();
  EXPECT_EQ(folder_permissions_ & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  EXPECT_TRUE(workingFolders().isEmpty()) << workingFolders().join(' ').toStdString();

  // Edited fields go into the result; an empty level becomes a present 0.
  const PortNetworkPtr first_rough = page_->resultRoughPn();
  ui_->result_dk_core_lineedit->setText("3.7");
  ui_->result_roughness_level_lineedit->clear();
  user_messages_.clear();
  ASSERT_TRUE(recalculate()) << solverFiles().toStdString();
  EXPECT_TRUE(user_messages_.contains("0 Rough S-parameter matrix calculation finished."))
      << messages().toStdString();
  EXPECT_EQ(page_->result()->dkCoreAt1GHz_, 3.7);
  ASSERT_TRUE(page_->result()->roughnessLevel_);
  EXPECT_EQ(*page_->result()->roughnessLevel_, 0.0);
  ASSERT_TRUE(page_->resultRoughPn());
  EXPECT_NE(page_->resultRoughPn(), first_rough);
  EXPECT_EQ(ui_->result_rough_pn_label->text(), "Rough matrix recalculated");
  EXPECT_TRUE(workingFolders().isEmpty());
}

// The THRU stated half as long as it is: Dk four times the truth, above the 15 that no laminate
// reaches. The warning stands where the values do, after the models that follow the search: the
// Dk field above 15 carries a warning sign with the warning, naming that field's value, as its
// tool tip; the other Dk field and Df carry none; the warning is the run's last word.
TEST_F(EulFextCalculationTest, ADkNoLaminateHasStandsByItsField) {
  ASSERT_TRUE(startWithImlcrun(true));
  setDuts();
  ui_->thru_dut_length_lineedit->setText(
      QString::number(ui_->thru_dut_length_lineedit->text().toDouble() / 2.0));
  user_messages_.clear();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  const auto warning = [](const QLineEdit* field) {
    return QString(
               "The extracted Dk of %1 is above 15, which no circuit-board laminate has: "
               "check the THRU length and the port order of the THRU.")
        .arg(field->text());
  };
  const QLineEdit* higher = page_->result()->dkCoreAt1GHz_ > page_->result()->dkPrepregAt1GHz_
                                ? ui_->result_dk_core_lineedit
                                : ui_->result_dk_prepreg_lineedit;
  ASSERT_GT(higher->text().toDouble(), 15.0);
  EXPECT_TRUE(outputs_.contains(warning(higher))) << outputs_.join('|').toStdString();
  EXPECT_EQ(user_messages_.value(user_messages_.size() - 1), "2 " + warning(higher))
      << messages().toStdString();
  for (const QLineEdit* field :
       {ui_->result_dk_core_lineedit, ui_->result_dk_prepreg_lineedit, ui_->result_df_lineedit}) {
    const bool warned = field->text().toDouble() > 15.0;
    EXPECT_EQ(field->toolTip(), warned ? warning(field) : QString())
        << field->objectName().toStdString();
    EXPECT_EQ(field->actions().size(), warned ? 1 : 0) << field->objectName().toStdString();
  }
}

// A THRU measured with a gain error (every element times 1.05, S21 up to +0.4 dB): its Df is not
// the laminate's. The warning stands by the Df field, as its tool tip, and is the run's last
// word; the Dk fields carry none.
TEST_F(EulFextCalculationTest, AThruThatGainsStandsByTheDfField) {
  ASSERT_TRUE(startWithImlcrun(true));
  setDuts();
  PelzoParameterMatrix gaining = thru_model_;
  const size_t points = gaining.getNumFreqs();
  const int ports = gaining.getNumPorts();
  for (size_t p = 0; p < points; ++p)
    for (int row = 0; row < ports; ++row)
      for (int col = 0; col < ports; ++col) {
        const std::complex<double> v = 1.05 * gaining.getComplex(row, col, p);
        gaining.setDataFirst(row, col, p, v.real());
        gaining.setDataSecond(row, col, p, v.imag());
      }
  ASSERT_EQ(page_->setThruDutPn(orim_test::measuredEulFextNetwork(gaining, "thru.s4p"), true), "");
  user_messages_.clear();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  const QString df_tip = ui_->result_df_lineedit->toolTip();
  EXPECT_TRUE(df_tip.startsWith("The through path of the THRU is not passive at "))
      << df_tip.toStdString();
  EXPECT_TRUE(outputs_.contains(df_tip)) << outputs_.join('|').toStdString();
  EXPECT_EQ(user_messages_.value(user_messages_.size() - 1), "2 " + df_tip)
      << messages().toStdString();
  EXPECT_EQ(ui_->result_df_lineedit->actions().size(), 1);
  for (const QLineEdit* field : {ui_->result_dk_core_lineedit, ui_->result_dk_prepreg_lineedit})
    EXPECT_TRUE(field->toolTip().isEmpty()) << field->objectName().toStdString();
}

// The built-in solver chosen: the solver's script error, "Calculation failed.", no results;
// with temporary folders kept the job's folder stays and the user is told so. A rough
// recalculation without a result runs nothing.
// The shipped THRU (a single-ended 2-port, so the THRU's trace type is set to single-ended) and
// EUL structure, browsed with the page's other settings at their defaults and the fake as
// IMLCRun: the stack-up's core and prepreg Dk come back.
TEST_F(EulFextCalculationTest, TheExampleFilesWithASingleEndedThru) {
  ASSERT_TRUE(startWithImlcrun(true));
  ui_->thru_trace_type_se_radio->click();
  const struct {
    QPushButton* button;
    const char* file;
  } inputs[] = {{ui_->thru_input_pn1_browse_button, "eul_thru.s2p"},
                {ui_->eul_input_pn1_browse_button, "eul_fext.s4p"}};
  for (const auto& input : inputs) {
    orim_test::AnsweredQuestions answers;
    answers.answer(
        orim_test::Answer::openFile(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + input.file));
    input.button->click();
  }
  ASSERT_TRUE(page_->inputThruPn1() && page_->inputEulPn1());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result()) << messages().toStdString() << outputs_.join('|').toStdString();
  EXPECT_NEAR(page_->result()->dkCoreAt1GHz_, orim_test::kEulFextDkCore, 0.02);
  EXPECT_NEAR(page_->result()->dkPrepregAt1GHz_, orim_test::kEulFextDkPrepreg, 0.02);
}

// The shipped THRU with S21 and S12 negated, as a P/N pair swapped at one end gives: the run
// fails naming the inverted through path, where it had given core and prepreg Dk of 6.07 and
// 6.53 as success, and leaves no results.
TEST_F(EulFextCalculationTest, AnInvertedThruIsRefusedInWords) {
  ASSERT_TRUE(startWithImlcrun(true));
  ui_->thru_trace_type_se_radio->click();
  Core::PortNetwork thru;
  ASSERT_EQ(thru.loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/eul_thru.s2p"), "");
  thru.setMatrix(orim_test::withInvertedThrough(thru.getMatrix()), true);
  const QString inverted = QDir(folder_.path()).filePath("inverted_thru.s2p");
  ASSERT_EQ(thru.saveMatrixToTouchstone(inverted, false, 0), "");
  const struct {
    QPushButton* button;
    QString file;
  } inputs[] = {{ui_->thru_input_pn1_browse_button, inverted},
                {ui_->eul_input_pn1_browse_button, ORIM_SOURCE_DIR "/examples/eul_fext.s4p"}};
  for (const auto& input : inputs) {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::openFile(input.file));
    input.button->click();
  }
  ASSERT_TRUE(page_->inputThruPn1() && page_->inputEulPn1());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_FALSE(page_->calculateJob()->status);
  EXPECT_FALSE(page_->result());
  EXPECT_TRUE(user_messages_.contains("3 Calculation failed.")) << messages().toStdString();
  EXPECT_EQ(outputs_
                .filter("EUL FEXT cannot take Dk and Df from the THRU. The phase of the THRU's "
                        "through path is half a turn from that of a line at 0.05 GHz, where the "
                        "line is only about 0.083 turns long: its through path is inverted. Check "
                        "the polarity of the THRU (a P/N pair swapped at one end) and its port "
                        "order.")
                .size(),
            1)
      << outputs_.join('|').toStdString();
}

TEST_F(EulFextCalculationTest, FailuresLeaveNoResults) {
  ASSERT_TRUE(startWithImlcrun(false));
  setDuts();
  AppSettings::setValue(ImlcSettings::kRemoveTmpDir, false);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_FALSE(page_->calculateJob()->status);
  EXPECT_FALSE(page_->result());
  EXPECT_FALSE(page_->resultSmoothPn() || page_->resultRoughPn() || page_->resultThruDutPn());
  EXPECT_EQ(ui_->result_thru_dut_pn_label->text(), "THRU DUT not calculated yet");
  EXPECT_TRUE(user_messages_.contains("3 Calculation failed.")) << messages().toStdString();
  EXPECT_EQ(ui_->main_tabwidget->currentIndex(), 0) << "a failed run stays with the inputs";
  EXPECT_EQ(outputs_.filter("Built-in solver mode not implemented.").size(), 1)
      << outputs_.join('|').toStdString();
  EXPECT_TRUE(QFileInfo(folder_during_run_).isDir());
  EXPECT_TRUE(user_messages_.contains(
      QStringLiteral("1 Not removing temporary directory \"%1\" according to settings.")
          .arg(QDir::toNativeSeparators(folder_during_run_))))
      << messages().toStdString();

  page_->onRecalculateRoughBlockButtonClicked();
  EXPECT_FALSE(page_->roughJob());
  EXPECT_TRUE(logText().contains("ASSERTION FAILED: result_")) << logText().toStdString();
}

// A solver lost in the middle of the run ends the job without its marker: the same failure,
// and the folder goes all the same.
TEST_F(EulFextCalculationTest, ALostSolverFailsTheCalculation) {
  ASSERT_TRUE(startWithImlcrun(true));
  setDuts();
  page_->onCalculateClicked();
  ASSERT_TRUE(page_->calculateJob());
  JobResult finished(*page_->calculateJob());
  killSolver();
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_FALSE(finished.all_ok());
  EXPECT_FALSE(page_->result());
  EXPECT_TRUE(user_messages_.contains("3 Calculation failed.")) << messages().toStdString();
  EXPECT_EQ(ui_->main_tabwidget->currentIndex(), 0) << "a failed run stays with the inputs";
  EXPECT_TRUE(workingFolders().isEmpty()) << workingFolders().join(' ').toStdString();
}

}  // namespace
