// The preferences dialog with the pages of a plugin and a stand-in for the workbench
// application, driven through its widgets.

#include "ide/preferences_dialog.h"
#include "ide/public/ide_application_interface.h"
#include "ide/public/preferences_tab.h"
#include "libraries/support/app_settings.h"
#include "testing/widgets/widget_test_env.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts the solver restarts instead of doing them. The dialog is never handed this object, yet OK
// raises its count, so the fixture keeps one alive through each test.
class CountingApplication : public IdeApplicationInterface {
 public:
  QString getInstanceId() const override { return QStringLiteral("0123456789abcdef"); }
  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override { return {}; }
  void restartSolverSystem() override { ++restarts; }
  ProcessJobHandle getProcessJobObject() const override { return {}; }
  QByteArray getDebugLog() const override { return {}; }

  int restarts = 0;
};

const char kPageKey[] = "test_plugin/page_value";

// A page as a plugin would supply it, with one number kept in the settings. The spin box exists
// only after setupTab(), and loadValues() and saveValues() use it unchecked, so the dialog must
// set the page up first.
class SpinPage : public PreferencesTab {
 public:
  void setupTab() override {
    ++setups;
    setTitle(QStringLiteral("Plugin Page"));
    // The page is the parent and deletes the spin box, so the raw pointer is valid as long as the
    // page lives.
    spin = new QSpinBox(this);
    spin->setRange(0, 1000);
    (new QVBoxLayout(this))->addWidget(spin);
  }
  void loadValues() override {
    spin->setValue(AppSettings::getIntValue(QString::fromLatin1(kPageKey), 0));
  }
  void saveValues() override {
    AppSettings::setValue(QString::fromLatin1(kPageKey), spin->value());
  }

  QSpinBox* spin = nullptr;
  // Shows whether the dialog set the page up exactly once; a second run would put another spin box
  // in place of the first.
  int setups = 0;
};

// The order matters: the tests take the first three with mid(0, 3) as the keys that belong to the
// Projects tab.
const QStringList kKeys = {
    QStringLiteral("ide/interface_autosave_projects_periodically"),
    QStringLiteral("ide/interface_autosave_period_min"),
    QStringLiteral("common/interface_show_ids"),
    QStringLiteral("ide/solver_runner/solver_debug_mode"),
    QStringLiteral("ide/preferences_dialog/current_tab"),
    QString::fromLatin1(kPageKey),
};

class PreferencesDialogTest : public orim_test::WidgetTest {
 protected:
  // Starts each test from known values. The key of the current tab is removed and not set again,
  // so a dialog opens on its first tab unless the test stores an index.
  void SetUp() override {
    orim_test::initTestSettings();
    for (const QString& key : kKeys) AppSettings::remove(key);
    AppSettings::setValue(QStringLiteral("ide/interface_autosave_projects_periodically"), true);
    AppSettings::setValue(QStringLiteral("ide/interface_autosave_period_min"), 5);
    AppSettings::setValue(QStringLiteral("common/interface_show_ids"), false);
    AppSettings::setValue(QStringLiteral("ide/solver_runner/solver_debug_mode"), false);
    AppSettings::setValue(QString::fromLatin1(kPageKey), 7);
  }
  void TearDown() override {
    for (const QString& key : kKeys) AppSettings::remove(key);
  }

  QStringList tabTitles(const PreferencesDialog& dialog) const {
    QStringList titles;
    for (int i = 0; i < dialog.form().main_tab_widget->count(); ++i)
      titles << dialog.form().main_tab_widget->tabText(i);
    return titles;
  }
  void clickOk(PreferencesDialog& dialog) const {
    dialog.form().dialog_button_box->button(QDialogButtonBox::Ok)->click();
  }

  CountingApplication application_;
  // The fixture holds the strong reference, as a plugin would; the dialogs are given weak ones.
  QSharedPointer<SpinPage> page_{new SpinPage};
};

TEST_F(PreferencesDialogTest, WithoutProjectsOkWritesDebugFlagAndPagesButNoProjectKeys) {
  QSharedPointer<SpinPage> gone(new SpinPage);
  const QList<QWeakPointer<PreferencesTab>> pages = {page_, gone};
  // This was the last strong reference, so the page is destroyed here and the list keeps a weak
  // pointer that yields null.
  gone.reset();  // a page its plugin already destroyed is skipped
  PreferencesDialog dialog(pages, false, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Application Preferences");
  EXPECT_EQ(tabTitles(dialog), QStringList({"&Solver", "Plugin Page"}));
  EXPECT_EQ(page_->setups, 1);
  EXPECT_EQ(dialog.form().main_tab_widget->currentIndex(), 0);

  // Building the dialog sets the pages up; the stored values, such as the 7 from SetUp(), come in
  // with this call.
  dialog.loadValues();
  EXPECT_EQ(page_->spin->value(), 7);
  // Removed after loading, so that any of these keys found after OK must have been written by it.
  for (const QString& key : kKeys.mid(0, 3)) AppSettings::remove(key);
  dialog.form().solver_debug_mode_checkbox->setChecked(true);
  page_->spin->setValue(42);
  clickOk(dialog);

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(application_.restarts, 1);
  EXPECT_TRUE(AppSettings::getValue("ide/solver_runner/solver_debug_mode").toBool());
  EXPECT_EQ(AppSettings::getIntValue(QString::fromLatin1(kPageKey), 0), 42);
  for (const QString& key : kKeys.mid(0, 3))
    EXPECT_FALSE(AppSettings::valueExists(key)) << key.toStdString();
  // Reads the file itself: OK must have written the settings to disk, not only changed them in
  // memory.
  QFile file(AppSettings::getUserSettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  EXPECT_TRUE(saved.contains("solver_debug_mode=true")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("page_value=42")) << saved.toStdString();
}

// The second argument adds the Projects tab in front, which moves the other tabs up by one:
// "&Solver" is at index 1 here, not 0.
TEST_F(PreferencesDialogTest, WithProjectsAutoSaveBoxGovernsThePeriodAndOkAlwaysRestarts) {
  PreferencesDialog dialog({page_}, true, nullptr);
  EXPECT_EQ(tabTitles(dialog), QStringList({"Projects", "&Solver", "Plugin Page"}));
  dialog.loadValues();
  const auto& f = dialog.form();
  EXPECT_TRUE(f.interface_autosave_period_spinbox->isEnabled());
  f.interface_autosave_projects_periodically_checkbox->setChecked(false);
  EXPECT_FALSE(f.interface_autosave_period_label->isEnabled());
  EXPECT_FALSE(f.interface_autosave_period_spinbox->isEnabled());
  f.interface_autosave_projects_periodically_checkbox->setChecked(true);
  EXPECT_TRUE(f.interface_autosave_period_spinbox->isEnabled());

  // No change at all still saves and restarts the solver.
  f.main_tab_widget->setCurrentIndex(1);
  clickOk(dialog);
  EXPECT_EQ(application_.restarts, 1);
  // OK also stores the selected tab, here the index 1 set above.
  EXPECT_EQ(AppSettings::getIntValue("ide/preferences_dialog/current_tab", -1), 1);
  EXPECT_EQ(AppSettings::getIntValue("ide/interface_autosave_period_min", 0), 5);
  // The same dialog object can be loaded and accepted again, and each OK asks for one more
  // restart.
  dialog.loadValues();
  clickOk(dialog);
  EXPECT_EQ(application_.restarts, 2);
}

TEST_F(PreferencesDialogTest, StoredValuesWinOverCancelledEditsAndBadTabIndexKeepsSelection) {
  AppSettings::setValue(QStringLiteral("ide/interface_autosave_period_min"), 0);  // below range
  // Index 2 is the plugin's page, so restoring the tab must also work for pages the dialog does
  // not define itself.
  AppSettings::setValue(QStringLiteral("ide/preferences_dialog/current_tab"), 2);
  PreferencesDialog dialog({page_}, true, nullptr);
  dialog.loadValues();
  const auto& f = dialog.form();
  EXPECT_EQ(f.main_tab_widget->currentIndex(), 2);
  // The spin box raises the stored 0 to its minimum of 1.
  EXPECT_EQ(f.interface_autosave_period_spinbox->value(), 1);

  // Stored after the load, so it takes effect only at the next loadValues(); with three tabs, 9
  // matches none.
  AppSettings::setValue(QStringLiteral("ide/preferences_dialog/current_tab"), 9);
  f.interface_autosave_period_spinbox->setValue(30);
  f.interface_show_ids_checkbox->setChecked(true);
  page_->spin->setValue(99);
  // Cancel neither restarts the solver nor lets a page save: the page's key keeps 7 although its
  // spin box shows 99.
  f.dialog_button_box->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(application_.restarts, 0);
  EXPECT_EQ(AppSettings::getIntValue(QString::fromLatin1(kPageKey), 0), 7);

  dialog.loadValues();
  // The index 9 is ignored, so the tab selected before stays. The edits are replaced by the stored
  // values: the period goes from 30 back to 1, and the page from 99 to 7.
  EXPECT_EQ(f.main_tab_widget->currentIndex(), 2);
  EXPECT_EQ(f.interface_autosave_period_spinbox->value(), 1);
  EXPECT_FALSE(f.interface_show_ids_checkbox->isChecked());
  EXPECT_EQ(page_->spin->value(), 7);
}

// Covers the two kinds of ownership that meet in a page: the plugin's shared pointer and the
// parent widget it has while the dialog shows it.
TEST_F(PreferencesDialogTest, DeletingTheDialogLeavesThePluginPagesAlive) {
  QWeakPointer<PreferencesTab> weak = page_;
  auto* dialog = new PreferencesDialog({page_}, false, nullptr);
  // While shown, the page is a child widget inside the dialog, and Qt deletes children with their
  // parent. The dialog therefore has to release the page before it goes, or the shared pointer
  // would later delete it a second time.
  EXPECT_EQ(page_->parentWidget() != nullptr, true);
  delete dialog;
  ASSERT_FALSE(weak.isNull());
  EXPECT_EQ(page_->parentWidget(), nullptr);
  page_->spin->setValue(3);  // still a working widget
  EXPECT_EQ(page_->spin->value(), 3);
}

}  // namespace
