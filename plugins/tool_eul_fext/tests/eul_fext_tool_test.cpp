/*
 * Opens the tool through the shared test page helper and drives it from outside: by its plugin
 * identity, by its numbered public menu actions and by its configure and restore-defaults
 * handlers. Effects are read back from the page's controls, its input networks and the settings
 * store. Message boxes and dialogs are answered from queues filled before the call that opens
 * them, so the order of queueing and calling matters in these tests. The settings store is shared
 * by the tests, so the fixture clears the keys it uses before and after each test.
 */
#include "plugins/tool_eul_fext/eul_fext_tool.h"

#include "core/material_characterization/material_characterization_common.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_material_characterization/tests/material_preferences_answers.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_page.h"
#include "ui_eul_fext_widget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "testing/log_capture.h"
#include "testing/restart_counting_application.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using material_preferences_test::answerPreferences;
using orim_test::Answer;
using orim_test::QuestionKind;
using orim_test::RestartCountingApplication;

// The file path is made from name and port count, so network(4, "thru_2x") claims to come from
// /data/thru_2x.s4p, which the tooltip check relies on; no such file is read here. The name must
// hold no %1 or %2, since the second arg() would replace it.
PortNetworkPtr network(int ports, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(name);
  pn->setMatrixFile(QString("/data/%1.s%2p").arg(name).arg(ports));
  return pn;
}

// These keys are removed by name next to eul_fext. Left in the store, they would decide the
// start-up check of the next page that is opened.
const char* const kImlcKeys[] = {ImlcSettings::kUseImlcrun, ImlcSettings::kBinary};

class EulFextToolTest : public orim_test::WidgetTest {
 protected:
  // The store is cleared before the page opens, because opening a page restores its state and
  // schedules the check of the binary. Clearing it later would leave the page with values of an
  // earlier run.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("eul_fext");
    for (const char* key : kImlcKeys) AppSettings::remove(key);
    tool_ = eul_fext_test::openPage();
    ASSERT_TRUE(tool_);
    ui_ = tool_->widget()->ui();
    // The start-up check of the page opened here: nothing is configured, so no box.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The page is destroyed before the keys are removed, so nothing written while it closes can
    // outlive the test.
    tool_.reset();
    AppSettings::remove("eul_fext");
    for (const char* key : kImlcKeys) AppSettings::remove(key);
  }

  QSharedPointer<EulFextTool> tool_;
  // Borrowed from the page that tool_ keeps alive; it must not be used after tool_ is reset.
  Ui_EulFextWidget* ui_ = nullptr;
};

TEST_F(EulFextToolTest, IdentityActionsAndWindowSetup) {
  EXPECT_EQ(eul_fext_test::plugin().getName(), "EUL FEXT Analysis Tool");
  EXPECT_EQ(eul_fext_test::plugin().getKind(), "tool");
  EXPECT_EQ(eul_fext_test::plugin().getOrder(), 250);
  EXPECT_EQ(tool_->getId(), "eul_fext");
  EXPECT_EQ(tool_->getTitle(true, false), "EUL FEXT Analysis");
  EXPECT_EQ(tool_->getTitle(true, true), "EUL FEXT Analysis");
  EXPECT_EQ(tool_->getTitle(false, false), "EUL FEXT");
  EXPECT_EQ(tool_->getToolGroup(), 0);
  EXPECT_TRUE(tool_->getCategories().isEmpty());
  EXPECT_TRUE(QFile::exists(":/eul_fext_images/thru_stripline_se.png"));
  EXPECT_EQ(QDir::searchPaths("tool_eul_fext_icons").size(), 1);
  EXPECT_EQ(QDir::searchPaths("tool_eul_fext_images").size(), 1);
  EXPECT_TRUE(tool_->ownsWidget(tool_->widget()));
  EXPECT_FALSE(tool_->ownsWidget(nullptr));
  // Ownership means the page widget itself; a button inside the page is answered with no, just
  // like null.
  EXPECT_FALSE(tool_->ownsWidget(ui_->calculate_button));

  // Goes through the enum by number: 0 to 3 must be supported, 4 and 5 not. Inserting or
  // reordering values of ToolActionType therefore shows up here.
  for (int action = 0; action <= 5; ++action)
    EXPECT_EQ(tool_->supportsAction(ToolBase::ToolActionType(action)), action <= 3) << action;

  const QStringList texts = {
      "Set as THRU Total Structure Matrix", "Set as THRU 2x THRU Matrix", "Set as THRU DUT Matrix",
      "Set as EUL Total Structure Matrix",  "Set as EUL 2x THRU Matrix",  "Set as EUL DUT Matrix"};
  const auto actions = tool_->getPublicMenuActions();
  ASSERT_EQ(actions.size(), 6);
  // The id of an action equals its place in the list, and handlePublicAction takes the same
  // number. Reordering the menu without the handler would send a matrix to the wrong input.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(actions[i].id, i);
    EXPECT_EQ(actions[i].text, texts[i]);
  }

  orim_test::LogCapture log;
  EulFextTool::setupWindow();  // the first call may have come from elsewhere
  // A repeated call returns false and logs the condition that failed, while the plugin's own
  // setupWindow below still reports success.
  EXPECT_FALSE(EulFextTool::setupWindow());
  EXPECT_TRUE(log.contains("!widgets_"));
  EXPECT_TRUE(eul_fext_test::plugin().setupWindow(nullptr));
}

TEST_F(EulFextToolTest, PublicActionsFillTheirInputs) {
  EulFextWidget* page = tool_->widget();
  {
    orim_test::LogCapture log;
    tool_->handlePublicAction(0, PortNetworkPtr());
    EXPECT_TRUE(log.contains("pn"));
    // Without this the message of the null network would still be in the log when the second check
    // searches it.
    log.clear();
    // Valid ids run from 0 to 5, so 6 is the first one past the end. It must be logged and must
    // leave the inputs alone, even though the network itself is usable.
    tool_->handlePublicAction(6, network(4, "six"));
    EXPECT_TRUE(log.contains("0"));
    EXPECT_FALSE(page->inputThruPn1());
  }

  // A 2-port for the differential THRU: the option switches, the input stays empty.
  {
    orim_test::AnsweredQuestions answers;
    // The box opens inside handlePublicAction, so its answer has to be queued beforehand.
    answers.answer(Answer::press(QMessageBox::Close));
    tool_->handlePublicAction(0, network(2, "two"));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.asked()[0].title, "Error Setting Matrix");
    EXPECT_EQ(answers.asked()[0].text, "Invalid number of ports.");
    EXPECT_EQ(answers.asked()[0].buttons, QMessageBox::Close);
    // A new page starts on DUT, so this radio being checked shows that the action switched the
    // option before the port count was refused. The label follows the option, not the presence of
    // a matrix.
    EXPECT_TRUE(ui_->thru_calc_from_dut_fixtures_radio->isChecked());
    EXPECT_FALSE(page->inputThruPn1());
    EXPECT_EQ(ui_->thru_input_pn1_label->text(), "Total structure:");
  }

  // Each action lands in its input; a DUT action empties that side's 2x THRU.
  tool_->handlePublicAction(0, network(4, "thru_total"));
  tool_->handlePublicAction(1, network(4, "thru_2x"));
  tool_->handlePublicAction(3, network(4, "eul_total"));
  tool_->handlePublicAction(4, network(4, "eul_2x"));
  ASSERT_TRUE(page->inputThruPn1() && page->inputThruPn2());
  ASSERT_TRUE(page->inputEulPn1() && page->inputEulPn2());
  EXPECT_EQ(ui_->thru_input_pn1_lineedit->text(), "thru_total");
  EXPECT_EQ(ui_->thru_input_pn2_lineedit->toolTip(), QDir::toNativeSeparators("/data/thru_2x.s4p"));
  EXPECT_EQ(ui_->eul_input_pn2_lineedit->text(), "eul_2x");
  // All four inputs are filled at this point, and that enables the button, which is disabled on a
  // new page.
  EXPECT_TRUE(ui_->calculate_button->isEnabled());

  // The DUT takes over the same first input that held the total structure, so thru_total is
  // replaced here and eul_total by the next call.
  tool_->handlePublicAction(2, network(4, "thru_dut"));
  tool_->handlePublicAction(5, network(4, "eul_dut"));
  EXPECT_EQ(page->inputThruPn1()->getName(), "thru_dut");
  EXPECT_EQ(page->inputEulPn1()->getName(), "eul_dut");
  EXPECT_FALSE(page->inputThruPn2());
  EXPECT_FALSE(page->inputEulPn2());
  EXPECT_TRUE(ui_->thru_calc_from_dut_radio->isChecked());
  EXPECT_TRUE(ui_->eul_calc_from_dut_radio->isChecked());
  EXPECT_EQ(ui_->eul_input_pn1_label->text(), "DUT");
  EXPECT_TRUE(ui_->thru_input_pn2_container->isHidden());
}

// One case of the start-up check: what the store holds and whether the warning comes.
struct StartupCase {
  const char* name;
  // Kept as text so that a case can tell an absent key from a stored "false"; both must stay
  // silent, but by different routes.
  const char* use_imlcrun;  // null: absent
  QString binary;           // empty: absent
  bool warns;
};

TEST_F(EulFextToolTest, StartupCheckOfTheImlcrunBinary) {
  // A file beside the test executable, named relative to it as the runner resolves it.
  const QString beside_name =
      QStringLiteral("eul_fext_probe_%1").arg(QCoreApplication::applicationPid());
  // The process id in the name keeps test runs that share this folder from using the same file.
  QFile beside(QCoreApplication::applicationDirPath() + "/" + beside_name);
  ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
  beside.close();
  QTemporaryDir dir;
  const QString absolute = dir.filePath("imlcrun");
  // The temporary QFile creates an empty file and closes it at the end of the statement. Existing
  // as a file is enough for the cases without a warning; the content is not looked at.
  QFile(absolute).open(QIODevice::WriteOnly);

  const StartupCase cases[] = {
      {"missing binary", "true", dir.filePath("no_such_imlcrun"), true},
      {"binary not set", "true", QString(), true},
      {"a folder is no binary", "true", dir.path(), true},
      {"use_imlcrun absent", nullptr, dir.filePath("no_such_imlcrun"), false},
      {"use_imlcrun false", "false", QString(), false},
      {"relative name beside the executable", "true", beside_name, false},
      {"absolute path", "true", absolute, false},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Absent means absent: a case that sets no value must not see the one stored by the case
    // before it.
    for (const char* key : kImlcKeys) AppSettings::remove(key);
    if (c.use_imlcrun != nullptr)
      AppSettings::setValue(ImlcSettings::kUseImlcrun, QString::fromLatin1(c.use_imlcrun));
    if (!c.binary.isEmpty())
      AppSettings::setValue(ImlcSettings::kBinary, c.binary);
    orim_test::AnsweredQuestions answers;
    if (c.warns)
      answers.answer(Answer::press(QMessageBox::Open));
    auto tool = eul_fext_test::openPage();
    ASSERT_TRUE(tool);
    // After the warning comes the preferences dialog, which is turned down here. This is arranged
    // before the event loop runs, since both open within processEvents.
    if (c.warns)
      answerPreferences(false, tool->widget());
    EXPECT_TRUE(answers.asked().empty()) << "the check waits for the next event-loop turn";
    QCoreApplication::processEvents();
    // Must stay an ASSERT, because the code below indexes the first question.
    ASSERT_EQ(answers.asked().size(), c.warns ? 1u : 0u);
    if (c.warns) {
      const orim_test::Question& box = answers.asked()[0];
      EXPECT_EQ(box.icon, QMessageBox::Warning);
      EXPECT_EQ(box.title, "IMLCRun Not Specified");
      EXPECT_EQ(box.text,
                "IMLCRun binary is invalid or not specified. Please specify it in the following "
                "dialog.");
      EXPECT_EQ(box.buttons, QMessageBox::Open);
      EXPECT_EQ(box.parent, tool->widget());
    }
  }
  // This file lies outside the temporary folder, so it is not deleted along with it.
  beside.remove();
}

TEST_F(EulFextToolTest, ConfigureRestartsTheSolverOnlyOnAccept) {
  // Stands in for the application while the test runs and counts restart requests, so the total is
  // 0 after the rejected dialog and 1 after the accepted one.
  RestartCountingApplication app;
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  answerPreferences(false, tool_->widget());
  tool_->handleActionConfigure();
  EXPECT_EQ(app.restarts, 0);
  EXPECT_TRUE(AppSettings::getValue(ImlcSettings::kUseImlcrun).toBool());

  // Accepting turns the stored true into false, while the rejected dialog above left it at true.
  // That makes the two outcomes distinguishable in the store as well as in the count.
  answerPreferences(true, tool_->widget());
  tool_->handleActionConfigure();
  EXPECT_EQ(app.restarts, 1);
  EXPECT_FALSE(AppSettings::getValue(ImlcSettings::kUseImlcrun).toBool());
  // A value read through AppSettings could still be held in memory, so the file itself is read to
  // show that accepting also wrote it out.
  QFile file(AppSettings::getUserSettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("use_imlcrun=false")) << "the choice reached the file";
}

TEST_F(EulFextToolTest, RestoreDefaultsAsksFirst) {
  EulFextWidget* page = tool_->widget();
  // The values differ from the defaults in choice, number or unit, so a field that the restore
  // skips is noticed by the record comparison at the end.
  Core::EulFextSettings changed;
  changed.thruIsDifferential_ = false;
  changed.thruCalcSource_ = Core::CalculationSource::DutAndFixtures;
  changed.eulIsDifferential_ = false;
  changed.eulCalcSource_ = Core::CalculationSource::DutAndFixtures;
  changed.thruDutLength_ = {25.0, LengthMm};
  changed.eulLength_ = {7.5, LengthMm};
  changed.thruTraceLongWidth_ = {0.2, LengthMm};
  changed.eulRiseTime_ = {50.0, TimeFs};
  changed.copperConductivity_ = 5.8e7;
  page->settingsToUi(changed);
  // Two ports fit because the settings just applied made both sides single-ended. On a
  // differential page such a network is refused.
  ASSERT_EQ(page->setThruTotalStructurePn(network(2, "thru_total"), true), "");
  ASSERT_EQ(page->setThru2xThruPn(network(2, "thru_2x"), true, true), "");
  ASSERT_EQ(page->setEulTotalStructurePn(network(2, "eul_total"), true), "");
  ASSERT_EQ(page->setEul2xThruPn(network(2, "eul_2x"), true, true), "");

  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::No));
    tool_->handleActionRestoreDefaults();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].title, "Restore Defaults");
    EXPECT_EQ(answers.asked()[0].text, "Do you wish to restore defaults?");
    EXPECT_EQ(answers.asked()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answers.asked()[0].default_button, QMessageBox::NoButton);
  }
  // Answering No must keep the matrices as well as the numbers and options.
  EXPECT_TRUE(page->inputThruPn2() && page->inputEulPn2());
  EXPECT_EQ(ui_->thru_dut_length_lineedit->text(), "25");
  EXPECT_TRUE(ui_->eul_trace_type_se_radio->isChecked());

  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::Yes));
    tool_->handleActionRestoreDefaults();
  }
  // The defaults select DUT on both sides, so restoring them also drops the 2x THRU matrices and
  // hides their row.
  EXPECT_FALSE(page->inputThruPn2());
  EXPECT_FALSE(page->inputEulPn2());
  EXPECT_TRUE(ui_->thru_input_pn2_container->isHidden());
  // settings() returns the record, not the live controls, so the controls are read into it before
  // the comparison.
  page->uiToSettings();
  EXPECT_EQ(*page->settings(), Core::EulFextSettings());
  EXPECT_EQ(ui_->thru_dut_length_lineedit->text(), "10");
  EXPECT_EQ(ui_->thru_dut_length_unit_combo->currentText(), "in");
  EXPECT_EQ(ui_->eul_length_lineedit->text(), "3");
  EXPECT_EQ(ui_->thru_trace_long_width_lineedit->text(), "10");
  EXPECT_EQ(ui_->eul_rise_time_unit_combo->currentText(), "ps");
  EXPECT_EQ(ui_->thru_copper_conductivity_combo->currentText(), "4.70e+07");
  EXPECT_TRUE(ui_->thru_trace_type_diff_radio->isChecked());
  EXPECT_TRUE(ui_->eul_trace_type_diff_radio->isChecked());
}

}  // namespace
