// The VNA Control plugin offscreen: the button starts the stand-in of the remote-control
// program detached, the preferences tab edits its location, the information page joins the
// sidebar tab once.
#include "plugins/ide_vna_control/plugin_ide_vna_control.h"

#include "ide/public/tests/stub_window.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/data_directory.h"
#include "libraries/support/log.h"
#include "plugins/ide_vna_control/vna_control.h"
#include "plugins/ide_vna_control/vna_control_preferences_tab.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_vna_control_preferences_tab.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;

// Records the preferences tab the plugin hands over.
class VnaTestWindow : public project_test::StubWindowInterface<> {
 public:
  void addPreferencesTab(QWeakPointer<PreferencesTab> tab) override { tabs_.append(tab); }
  void setWindowCallback(std::function<void(QVBoxLayout*)> callback) override {
    callback_ = callback;
  }
  QList<QWeakPointer<PreferencesTab>> tabs_;
  std::function<void(QVBoxLayout*)> callback_;
};

PluginIdeVnaControl& plugin() {
  static PluginIdeVnaControl instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

VnaTestWindow& window() {
  static VnaTestWindow* instance = [] {
    auto* w = new VnaTestWindow();
    plugin().setupWindow(w);
    return w;
  }();
  return *instance;
}

const char kKey[] = "ide/vna_control/vna_remote_tool_binary";

class VnaControlTest : public orim_test::WidgetTest {
 protected:
  VnaControlTest() {
    orim_test::initTestSettings();
    AppSettings::remove(kKey);
    window();
    record_ = dir_.filePath("record.txt");
    qputenv("ORIM_REMOTE_TOOL_RECORD", record_.toLocal8Bit());
  }
  ~VnaControlTest() override {
    AppSettings::remove(kKey);
    qunsetenv("ORIM_REMOTE_TOOL_RECORD");
  }

  // The lines the stand-in recorded, once `count` of them are there (5 s at most).
  QStringList recorded(int count) const {
    QElapsedTimer timer;
    timer.start();
    QStringList lines;
    while (timer.elapsed() < 5000) {
      QFile file(record_);
      if (file.open(QIODevice::ReadOnly)) {
        lines = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() >= count)
          break;
      }
      QThread::msleep(20);
    }
    return lines;
  }
  QStringList open() {
    return orim_test::collectMessages([] {
      const ToolBasePtr tool = ToolBase::create("vna_control_remote");
      ASSERT_TRUE(tool);
      EXPECT_EQ(tool->run(), nullptr) << "no page";
    });
  }

  QTemporaryDir dir_;
  QString record_;
};

TEST_F(VnaControlTest, PluginAndButtonIdentity) {
  EXPECT_EQ(plugin().getName(), "VNA Control");
  EXPECT_EQ(plugin().getKind(), "ide");
  EXPECT_EQ(plugin().getOrder(), 210);
  const ToolBasePtr tool = ToolBase::create("vna_control_remote");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->getId(), "vna_control_remote");
  EXPECT_EQ(tool->getTitle(true, true), "Start Remote Tool");
  EXPECT_EQ(tool->getTitle(false, false), "Start Remote Tool");
  EXPECT_EQ(tool->getToolGroup(), 2);
  EXPECT_EQ(tool->getCategories(), QStringList{"Vendor VNA"});
  EXPECT_FALSE(tool->ownsWidget(nullptr));
}

TEST_F(VnaControlTest, WithoutASettingTheStandInBesideTheProgramStarts) {
  const QString folder = applicationDirectory() + "/vna_remote_tool";
  ASSERT_TRUE(QFile::exists(folder + "/VNA_Remote_Tool")) << folder.toStdString();
  EXPECT_EQ(open(), QStringList{"Launching VNA Remote Tool..."});
  const QStringList lines = recorded(1);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0],
            "VNA_Remote_Tool stand-in: folder " + QDir(folder).canonicalPath() + ", arguments: ");
}

TEST_F(VnaControlTest, EachOpeningStartsTheSetProgramInItsOwnFolder) {
  QTemporaryDir tool_dir;
  const QString copy = tool_dir.filePath("VNA_Remote_Tool");
  ASSERT_TRUE(QFile::copy(applicationDirectory() + "/vna_remote_tool/VNA_Remote_Tool", copy));
  AppSettings::setValue(kKey, copy);
  EXPECT_EQ(open() + open(),
            (QStringList{"Launching VNA Remote Tool...", "Launching VNA Remote Tool..."}));
  const QStringList lines = recorded(2);
  ASSERT_EQ(lines.size(), 2);
  for (const QString& line : lines)
    EXPECT_EQ(line, "VNA_Remote_Tool stand-in: folder " + QDir(tool_dir.path()).canonicalPath() +
                        ", arguments: ");
}

TEST_F(VnaControlTest, ARelativeSettingWithBackslashesResolvesAgainstTheProgramFolder) {
  AppSettings::setValue(kKey, "vna_remote_tool\\VNA_Remote_Tool");
  open();
  EXPECT_EQ(recorded(1).size(), 1);
}

TEST_F(VnaControlTest, EmptyOrMissingLocationsAreReported) {
  AppSettings::setValue(kKey, "");
  EXPECT_EQ(open(), (QStringList{"Launching VNA Remote Tool...",
                                 "VNA_Remote_Tool.exe location not specified in Application "
                                 "Preferences."}));
  AppSettings::setValue(kKey, dir_.filePath("absent/VNA_Remote_Tool"));
  EXPECT_EQ(open(), (QStringList{"Launching VNA Remote Tool...",
                                 "Error launching VNA Remote Tool. Please make sure the correct "
                                 "location is specified in Application Preferences."}));
}

TEST_F(VnaControlTest, PreferencesTabEditsTheLocation) {
  ASSERT_EQ(window().tabs_.size(), 1);
  const QSharedPointer<PreferencesTab> base = window().tabs_[0].toStrongRef();
  auto* tab = qobject_cast<VnaControlPreferencesTab*>(base.data());
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->getId(), "vna_control");
  tab->setupTab();
  EXPECT_EQ(tab->getTitle(), "VNA Control");
  tab->loadValues();
  EXPECT_EQ(tab->ui()->vna_remote_tool_lineedit->text(),
            QDir::toNativeSeparators("vna_remote_tool/VNA_Remote_Tool"));

  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::cancel(orim_test::QuestionKind::OpenFile));
    tab->ui()->vna_remote_tool_browse_button->click();
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Browse Executable");
    EXPECT_EQ(questions.asked()[0].filter, "Executable Files (VNA_Remote_Tool*);;All Files (*)");
    EXPECT_EQ(questions.asked()[0].start,
              applicationDirectory() + "/vna_remote_tool/VNA_Remote_Tool");
  }
  EXPECT_EQ(tab->ui()->vna_remote_tool_lineedit->text(), "vna_remote_tool/VNA_Remote_Tool");
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile("/opt/vendor/VNA_Remote_Tool"));
    tab->ui()->vna_remote_tool_browse_button->click();
  }
  EXPECT_EQ(tab->ui()->vna_remote_tool_lineedit->text(), "/opt/vendor/VNA_Remote_Tool");
  EXPECT_FALSE(AppSettings::valueExists(kKey)) << "stored only on OK";
  tab->saveValues();
  EXPECT_EQ(AppSettings::getValue(kKey).toString(), "/opt/vendor/VNA_Remote_Tool");
}

TEST_F(VnaControlTest, TheInformationPageJoinsItsTabOnce) {
  ASSERT_TRUE(window().callback_);
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  for (int i = 0; i < 3; ++i) window().callback_(layout);
  EXPECT_EQ(layout->count(), 1);
  EXPECT_EQ(layout->itemAt(0)->widget(), VnaControlButtonBase::centralWidget());
}

}  // namespace
