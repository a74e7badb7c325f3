// The tool offscreen: identity, the public action, the start-up check of IMLCRun, Configure and
// Restore Defaults.
#include "plugins/tool_material_characterization/material_characterization_tool.h"

#include "core/material_characterization/material_characterization_common.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_material_characterization/tests/material_preferences_answers.h"
#include "plugins/tool_material_characterization/material_characterization_widget.h"
#include "plugins/tool_material_characterization/tests/material_characterization_test_page.h"
#include "ui_material_characterization_widget.h"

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
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using material_characterization_test::network;
using material_preferences_test::answerPreferences;
using orim_test::Answer;
using orim_test::RestartCountingApplication;

// These two keys are removed by name next to the prefix, in SetUp, in TearDown and before each row
// of the start-up test, so a solver choice stored by one case cannot decide whether the next one
// gets a warning.
const char* const kImlcKeys[] = {ImlcSettings::kUseImlcrun, ImlcSettings::kBinary};
const char kPrefix[] = "material_characterization";

// Gives each test its own open page with freshly cleared settings. The page's deferred start-up
// check has already run when the test body begins, so a box seen later comes from what the test
// itself did.
class MaterialCharacterizationToolTest : public orim_test::WidgetTest {
 protected:
  // The settings are cleared before the page opens, because opening it restores state and
  // schedules the check that reads them. If openPage returns null, the fatal assertion ends SetUp
  // before the widget is dereferenced, and GoogleTest skips the test body but still runs TearDown.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove(kPrefix);
    for (const char* key : kImlcKeys) AppSettings::remove(key);
    tool_ = material_characterization_test::openPage();
    ASSERT_TRUE(tool_);
    ui_ = tool_->widget()->ui();
    // The start-up check of the page opened here: nothing is configured, so no box.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The tool goes first, so that anything stored while it closes is removed by the lines below.
    tool_.reset();
    AppSettings::remove(kPrefix);
    for (const char* key : kImlcKeys) AppSettings::remove(key);
  }

  QSharedPointer<MaterialCharacterizationTool> tool_;
  // Borrowed from the page, so it must not be used once tool_ is reset.
  Ui_MaterialCharacterizationWidget* ui_ = nullptr;
};

TEST_F(MaterialCharacterizationToolTest, IdentityActionsAndWindowSetup) {
  auto& plugin = material_characterization_test::plugin();
  EXPECT_EQ(plugin.getName(), "Material Characterization Tool");
  EXPECT_EQ(plugin.getKind(), "tool");
  EXPECT_EQ(plugin.getOrder(), 250);
  EXPECT_EQ(tool_->getId(), "material_characterization");
  EXPECT_EQ(tool_->getTitle(true, false), "Material Characterization");
  EXPECT_EQ(tool_->getTitle(false, true), "Material Characterization");
  EXPECT_EQ(tool_->getCategories(), QStringList{"PCB Characterization"});
  EXPECT_EQ(tool_->getToolGroup(), 1);
  EXPECT_TRUE(QFile::exists(":/material_characterization_images/stripline_se.png"));
  EXPECT_TRUE(QFile::exists(":/material_characterization_images/stripline_diff.png"));
  EXPECT_EQ(QDir::searchPaths("tool_material_characterization_icons").size(), 1);
  EXPECT_EQ(QDir::searchPaths("tool_material_characterization_images").size(), 1);
  // Only the page itself counts as owned here: null and a button inside the page are both refused.
  EXPECT_TRUE(tool_->ownsWidget(tool_->widget()));
  EXPECT_FALSE(tool_->ownsWidget(nullptr));
  EXPECT_FALSE(tool_->ownsWidget(ui_->calculate_button));
  // Actions 0 to 3 are supported, 4 and 5 are not. The streamed number tells which one failed.
  for (int action = 0; action <= 5; ++action)
    EXPECT_EQ(tool_->supportsAction(ToolBase::ToolActionType(action)), action <= 3) << action;

  const auto actions = tool_->getPublicMenuActions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].id, 0);
  EXPECT_EQ(actions[0].text, "Set As Input Matrix");

  orim_test::LogCapture log;
  MaterialCharacterizationTool::setupWindow();  // the first call may have come from elsewhere
  EXPECT_FALSE(MaterialCharacterizationTool::setupWindow());
  EXPECT_TRUE(log.contains("!widgets_"));
  // The plugin's own setupWindow still reports success after the static one has refused a repeated
  // call.
  EXPECT_TRUE(plugin.setupWindow(nullptr));
}

TEST_F(MaterialCharacterizationToolTest, PublicActionSetsInputOneWithTheDropRule) {
  MaterialCharacterizationWidget* page = tool_->widget();
  {
    // A failed precondition is logged and the call returns, so the test can read the message and
    // carry on. The log is cleared between the two calls so that the second check cannot match
    // text left by the first.
    orim_test::LogCapture log;
    tool_->handlePublicAction(0, PortNetworkPtr());
    EXPECT_TRUE(log.contains("ASSERTION FAILED: block")) << log.text();
    log.clear();
    // The network is a valid 4-port, which leaves the unknown action id 1 as the reason for the
    // refusal.
    tool_->handlePublicAction(1, network(4, "one"));
    EXPECT_TRUE(log.contains("ASSERTION FAILED: 0")) << log.text();
    EXPECT_FALSE(page->inputPn1());
  }
  {
    // The answer is queued before the call, since the box opens and has to be closed while
    // handlePublicAction is still running.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::Close));
    tool_->handlePublicAction(0, network(8, "eight"));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.asked()[0].title, "Error Setting Matrix");
    EXPECT_EQ(answers.asked()[0].text, "Invalid number of ports.");
    EXPECT_EQ(answers.asked()[0].buttons, QMessageBox::Close);
    EXPECT_EQ(answers.asked()[0].parent, page);
    EXPECT_FALSE(page->inputPn1());
  }
  // A 4-port is taken whatever the trace type (single-ended at first start).
  ASSERT_TRUE(ui_->trace_type_se_radio->isChecked());
  // Taking the 4-port also moves the trace type from single-ended to differential, as the radio
  // check below shows.
  tool_->handlePublicAction(0, network(4, "total"));
  ASSERT_TRUE(page->inputPn1());
  EXPECT_EQ(ui_->input_pn1_lineedit->text(), "total");
  EXPECT_EQ(ui_->input_pn1_lineedit->toolTip(), QDir::toNativeSeparators("/data/total.s4p"));
  EXPECT_TRUE(ui_->trace_type_diff_radio->isChecked());

  // Unlike the public action, setInputPn2 hands its error back as text, and an empty string means
  // success. The refused 3-port leaves the input empty.
  EXPECT_EQ(tool_->setInputPn2(network(3, "three"), true), "Invalid number of ports.");
  EXPECT_FALSE(page->inputPn2());
  EXPECT_EQ(tool_->setInputPn2(network(4, "thru"), true), "");
  EXPECT_TRUE(page->inputPn2());
}

TEST_F(MaterialCharacterizationToolTest, StartupCheckOfTheImlcrunBinary) {
  QTemporaryDir dir;
  const QString absolute = dir.filePath("imlcrun");
  // The temporary QFile creates an empty file and closes it at the end of the statement. Its mere
  // presence is enough for the absolute path row to pass without a warning.
  QFile(absolute).open(QIODevice::WriteOnly);
  // A warning is expected only when IMLCRun is chosen and its binary is missing or unset. The
  // built-in solver row has no binary either, yet stays silent.
  const struct {
    const char* name;
    bool use_imlcrun;
    QString binary;
    bool warns;
  } cases[] = {
      {"missing binary", true, dir.filePath("no_such_imlcrun"), true},
      {"binary not set", true, QString(), true},
      {"built-in solver", false, QString(), false},
      {"absolute path", true, absolute, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the binary path stored by the first row would still be there for the "binary
    // not set" row.
    for (const char* key : kImlcKeys) AppSettings::remove(key);
    AppSettings::setValue(ImlcSettings::kUseImlcrun, c.use_imlcrun);
    // An empty path leaves the key absent instead of storing an empty value.
    if (!c.binary.isEmpty())
      AppSettings::setValue(ImlcSettings::kBinary, c.binary);
    orim_test::AnsweredQuestions answers;
    if (c.warns)
      answers.answer(Answer::press(QMessageBox::Open));
    // This page opens beside the fixture's one, whose check already ran in SetUp, so the count
    // below belongs to the new page alone.
    auto tool = material_characterization_test::openPage();
    ASSERT_TRUE(tool);
    if (c.warns)
      answerPreferences(false, tool->widget());
    EXPECT_TRUE(answers.asked().empty()) << "the check waits for the next event-loop turn";
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.asked().size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Warning);
      EXPECT_EQ(answers.asked()[0].title, "IMLCRun Not Specified");
      EXPECT_EQ(answers.asked()[0].text,
                "IMLCRun binary is invalid or not specified. Please specify it in the following "
                "dialog.");
      EXPECT_EQ(answers.asked()[0].parent, tool->widget());
    }
  }
}

TEST_F(MaterialCharacterizationToolTest, ConfigureRestartsTheSolverOnlyOnAccept) {
  RestartCountingApplication app;
  // Set after the page's start-up check has run, so no warning box appears. Starting from true
  // makes the two outcomes distinct: rejecting keeps true with 0 restarts, accepting stores false
  // with 1.
  AppSettings::setValue(ImlcSettings::kUseImlcrun, true);
  answerPreferences(false, tool_->widget());
  tool_->handleActionConfigure();
  EXPECT_EQ(app.restarts, 0);
  EXPECT_TRUE(AppSettings::getValue(ImlcSettings::kUseImlcrun).toBool());

  answerPreferences(true, tool_->widget());
  tool_->handleActionConfigure();
  EXPECT_EQ(app.restarts, 1);
  EXPECT_FALSE(AppSettings::getValue(ImlcSettings::kUseImlcrun).toBool());
}

TEST_F(MaterialCharacterizationToolTest, RestoreDefaultsAsksFirst) {
  MaterialCharacterizationWidget* page = tool_->widget();
  // The values differ from the defaults checked at the end, for example a DUT length of 25 against
  // 10 and a conductivity of 5.8e7 against 4.70e+07, so a field that is not reset shows up.
  Core::MaterialCharacterizationSettings changed;
  changed.traceIsDifferential_ = true;
  changed.mode_ = Core::MaterialCharacterizationMode::Dual;
  changed.calcSource_ = Core::CalculationSource::DutAndFixtures;
  changed.dutLength_ = {25.0, LengthMm};
  changed.traceShortWidth_ = {0.2, LengthMm};
  changed.copperConductivity_ = 5.8e7;
  page->settingsToUi(changed);
  page->setInputPn1(network(4, "total"));
  page->setInputPn2(network(4, "thru"));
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
  // Answering No leaves both the edited length and the second input in place.
  EXPECT_EQ(ui_->dut_length_lineedit->text(), "25");
  EXPECT_TRUE(page->inputPn2());
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::Yes));
    tool_->handleActionRestoreDefaults();
  }
  // The defaults choose the DUT: input 2 goes, the 4-port fits the differential default.
  EXPECT_FALSE(page->inputPn2());
  EXPECT_TRUE(page->inputPn1());
  // isHidden reads the container's own hide flag. isVisible would also be false merely because a
  // parent window is not shown.
  EXPECT_TRUE(ui_->input_pn2_container->isHidden());
  // Reads the widgets back into the settings, so the comparison below covers what the page now
  // shows and not just what the restore stored.
  page->uiToSettings();
  EXPECT_EQ(*page->settings(), Core::MaterialCharacterizationSettings());
  EXPECT_EQ(ui_->dut_length_lineedit->text(), "10");
  EXPECT_EQ(ui_->stackup_length_unit_combo->currentText(), "mil");
  EXPECT_EQ(ui_->copper_conductivity_combo->currentText(), "4.70e+07");
}

}  // namespace
