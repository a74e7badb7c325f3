// The material characterization preferences dialog, offscreen, driven as a user would.
#include "plugins/common_material_characterization/material_characterization_preferences_dialog.h"

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

const QString kUseKey = QString::fromLatin1(ImlcSettings::kUseImlcrun);
const QString kBinaryKey = QString::fromLatin1(ImlcSettings::kBinary);
const QString kFolderKey = QStringLiteral("material_characterization/import_export/dialog_path");

// Starts and ends each test without the three keys, so that a choice stored by one test can't
// decide how the dialog opens in the next.
class MaterialCharacterizationPreferences : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    clearKeys();
  }
  void TearDown() override { clearKeys(); }
  // The folder key is cleared too, because the browse button writes it even when the dialog is
  // cancelled afterwards.
  static void clearKeys() {
    for (const QString& key : {kUseKey, kBinaryKey, kFolderKey}) AppSettings::remove(key);
  }

  // Finds the dialog's widgets by object name; a name that doesn't match leaves a null pointer,
  // which OpensOnTheBuiltInSolverWithoutSettings checks for. ok() and cancel() click the real
  // buttons instead of calling accept() or reject(), and a click on a disabled button does
  // nothing, so the enabled state takes part in the test.
  struct Form {
    explicit Form(MaterialCharacterizationPreferencesDialog& d)
        : built_in(d.findChild<QRadioButton*>("xsectional_built_in_solver_radio")),
          imlcrun(d.findChild<QRadioButton*>("xsectional_imlcrun_radio")),
          path(d.findChild<QLineEdit*>("imlcrun_binary_lineedit")),
          browse(d.findChild<QPushButton*>("imlcrun_binary_browse_button")),
          container(d.findChild<QWidget*>("imlcrun_container_widget")),
          buttons(d.findChild<QDialogButtonBox*>("dialog_button_box")) {}
    bool okEnabled() const { return buttons->button(QDialogButtonBox::Ok)->isEnabled(); }
    void ok() const { buttons->button(QDialogButtonBox::Ok)->click(); }
    void cancel() const { buttons->button(QDialogButtonBox::Cancel)->click(); }
    QRadioButton* built_in;
    QRadioButton* imlcrun;
    QLineEdit* path;
    QPushButton* browse;
    QWidget* container;
    QDialogButtonBox* buttons;
  };
};

// First in the file: icons are cached per process by name.
TEST_F(MaterialCharacterizationPreferences, BrowseButtonTakesTheThemeIcon) {
  // A theme folder of our own whose document-open is plain red.
  QTemporaryDir theme;
  ASSERT_TRUE(QDir(theme.path()).mkpath("22"));
  QImage red(22, 22, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(theme.path() + "/22/document-open.png"));
  // The search path is added before the dialog is built, so that the dialog's icon lookup can
  // already find 22/document-open.png in this folder.
  QDir::addSearchPath("ide_icons", theme.path());
  MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
  const QImage shown = Form(dialog).browse->icon().pixmap(22, 22).toImage();
  ASSERT_FALSE(shown.isNull());
  // One pixel from the middle is enough, as the whole image was filled with red.
  EXPECT_EQ(shown.pixelColor(11, 11), QColor(Qt::red));
}

TEST_F(MaterialCharacterizationPreferences, OpensOnTheBuiltInSolverWithoutSettings) {
  MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
  const Form f(dialog);
  ASSERT_TRUE(f.built_in && f.imlcrun && f.path && f.browse && f.container && f.buttons);
  EXPECT_EQ(dialog.windowTitle(), "Configure Material Characterization");
  EXPECT_TRUE(f.built_in->isChecked());
  EXPECT_FALSE(f.imlcrun->isChecked());
  EXPECT_TRUE(f.path->text().isEmpty());
  EXPECT_FALSE(f.container->isEnabled());
  EXPECT_TRUE(f.okEnabled());
  EXPECT_EQ(f.browse->toolTip(), "Browse...");
  EXPECT_TRUE(f.browse->text().isEmpty());
  // Tab order: the two radios, the path, the browse button.
  QList<QWidget*> chain;
  // The focus chain is a ring that also holds widgets Tab doesn't stop at, which the policy test
  // skips. The walk ends at four entries; with only three stops built_in would come round again as
  // the fourth and the comparison would fail.
  for (QWidget* w = f.built_in; chain.size() < 4; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus)
      chain << w;
  EXPECT_EQ(chain, QList<QWidget*>({f.built_in, f.imlcrun, f.path, f.browse}));
}

TEST_F(MaterialCharacterizationPreferences, OpensOnTheStoredChoice) {
  AppSettings::setValue(kUseKey, "true");
  // The file needn't exist: opening the dialog only needs some text in the path to enable OK, and
  // whether it is an executable is judged when OK is pressed.
  AppSettings::setValue(kBinaryKey, "/opt/imlc/IMLCRun");
  MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
  const Form f(dialog);
  EXPECT_TRUE(f.imlcrun->isChecked());
  EXPECT_TRUE(f.container->isEnabled());
  EXPECT_EQ(f.path->text(), "/opt/imlc/IMLCRun");
  EXPECT_TRUE(f.okEnabled());
}

TEST_F(MaterialCharacterizationPreferences, OkFollowsThePathWhileImlcrunIsChosen) {
  MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
  dialog.show();
  const Form f(dialog);
  f.imlcrun->click();
  EXPECT_TRUE(f.container->isEnabled());
  EXPECT_FALSE(f.okEnabled());
  // A single character is enough to enable OK, and removing it disables OK again: while typing,
  // only an empty path counts as invalid.
  QTest::keyClicks(f.path, "x");
  EXPECT_TRUE(f.okEnabled());
  QTest::keyClick(f.path, Qt::Key_Backspace);
  EXPECT_FALSE(f.okEnabled());
  // An accept forced past the disabled button stores nothing and leaves the dialog open.
  orim_test::LogCapture log;
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(AppSettings::valueExists(kUseKey));
  // The log shows that the validity assertion in accept() was what stopped it.
  EXPECT_TRUE(log.contains("isValid()")) << log.text();

  // Back to the built-in solver: OK again, the path kept (and stored) though disabled.
  QTest::keyClicks(f.path, "/usr/local/bin/IMLCRun");
  f.built_in->click();
  EXPECT_FALSE(f.container->isEnabled());
  EXPECT_TRUE(f.okEnabled());
  // With the built-in solver chosen, the path isn't tested for an executable, so OK goes through
  // without a question even where no such file exists.
  f.ok();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(AppSettings::getValue(kUseKey).toBool());
  EXPECT_EQ(AppSettings::getValue(kBinaryKey).toString(), "/usr/local/bin/IMLCRun");
}

// Runs two dialogs in turn: the first is cancelled with IMLCRun chosen and a path typed, the
// second accepted with a real executable. The first has to leave both keys absent, so the values
// found at the end can only come from the second.
TEST_F(MaterialCharacterizationPreferences, OkStoresBothKeysAndCancelNone) {
  {
    MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
    const Form f(dialog);
    f.imlcrun->click();
    QTest::keyClicks(f.path, "IMLCRun typed");
    f.cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(AppSettings::valueExists(kUseKey));
    EXPECT_FALSE(AppSettings::valueExists(kBinaryKey));
  }
  QTemporaryDir dir;
  const QString executable = dir.filePath("IMLCRun");
  QFile file(executable);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n");
  file.close();
  // Without the execute permission OK would refuse the file, as in the "not executable" case of
  // the next test.
  ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
  MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
  const Form f(dialog);
  f.imlcrun->click();
  // The doubled slash still leads to the file, and it shows that the stored text isn't cleaned on
  // the way: the key has to hold both slashes.
  QTest::keyClicks(f.path, dir.path() + "//IMLCRun");
  f.ok();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(AppSettings::getValue(kUseKey).toBool());
  EXPECT_EQ(AppSettings::getValue(kBinaryKey).toString(), dir.path() + "//IMLCRun");  // as typed
}

// What the solver could not start is refused in words, and the dialog stays open.
TEST_F(MaterialCharacterizationPreferences, OkRefusesAPathThatIsNoExecutableFile) {
  QTemporaryDir dir;
  const QString plain = dir.filePath("readme.txt");
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // `typed` goes into the path edit and `shown` is the path the warning has to quote. They differ
  // only in the relative case, where the warning names the full path that was tried.
  const struct {
    const char* name;
    QString typed, shown;
  } cases[] = {
      {"missing", dir.filePath("IMLCRun"), dir.filePath("IMLCRun")},
      {"not executable", plain, plain},
      {"a folder", dir.path(), dir.path()},
      // A relative path is the solver's: taken from the program's folder.
      {"relative", "no_such_imlcrun", QCoreApplication::applicationDirPath() + "/no_such_imlcrun"},
  };
  // Each case gets a fresh dialog. The settings need no clearing between cases, since a refused OK
  // stores nothing, which the last two checks of each round confirm.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
    // Shown without exec(), so that isVisible() can later tell a dialog that stayed open from one
    // that closed.
    dialog.show();
    const Form f(dialog);
    f.imlcrun->click();
    QTest::keyClicks(f.path, c.typed);
    // The answer has to be queued before OK is clicked, because the warning is asked and answered
    // within that click.
    AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Ok));
    f.ok();
    // This has to be an ASSERT: the checks after it read asked()[0], which doesn't exist if no
    // question came.
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(questions.asked()[0].title, "Invalid IMLCRun Executable");
    EXPECT_EQ(questions.asked()[0].text,
              "\"" + QDir::toNativeSeparators(c.shown) +
                  "\" is not an executable file. Choose the IMLCRun executable, or the built-in "
                  "solver.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(AppSettings::valueExists(kUseKey));
    EXPECT_FALSE(AppSettings::valueExists(kBinaryKey));
  }
}

// Browses three times on one dialog, each step building on the one before: cancelled, answered,
// then cancelled again. Only the answered one may change the path and the remembered folder, and
// the last one shows where the chooser starts afterwards.
TEST_F(MaterialCharacterizationPreferences, BrowseStartsInTheRememberedFolder) {
  MaterialCharacterizationPreferencesDialog dialog("material_characterization", nullptr);
  const Form f(dialog);
  f.imlcrun->click();
  QTest::keyClicks(f.path, "old");
  {
    // The first time from the documents folder; a cancelled chooser changes nothing.
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::OpenFile));
    f.browse->click();
    ASSERT_EQ(questions.asked().size(), 1u);
    const orim_test::Question& asked = questions.asked()[0];
    EXPECT_EQ(asked.title, "Browse IMLCRun Executable");
    // value(0) gives an empty string, not an access out of range, on a system that reports no
    // documents folder.
    EXPECT_EQ(asked.start,
              QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    EXPECT_EQ(asked.filter, "Executable files (*);;All Files (*)");
    EXPECT_EQ(asked.selected_filter, "Executable files (*)");
    EXPECT_EQ(f.path->text(), "old");
    EXPECT_FALSE(AppSettings::valueExists(kFolderKey));
  }
  {
    AnsweredQuestions questions;
    // The detour through ".." separates two treatments of one answer: the edit shows the path as
    // chosen, with native separators, while the remembered folder is cleaned, from
    // /opt/imlc/bin/../bin to /opt/imlc/bin.
    questions.answer(Answer::openFile("/opt/imlc/bin/../bin/IMLCRun"));
    f.browse->click();
    EXPECT_EQ(f.path->text(), QDir::toNativeSeparators("/opt/imlc/bin/../bin/IMLCRun"));
    EXPECT_EQ(AppSettings::getValue(kFolderKey).toString(), "/opt/imlc/bin");
  }
  {
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::OpenFile));
    f.browse->click();
    // The folder is already in use although the dialog hasn't been accepted, so it is stored at
    // the moment of choosing and not by OK.
    EXPECT_EQ(questions.asked().at(0).start, "/opt/imlc/bin");
  }
  // Cancel keeps the folder the browse button stored, and stores nothing else.
  f.cancel();
  EXPECT_EQ(AppSettings::getValue(kFolderKey).toString(), "/opt/imlc/bin");
  EXPECT_FALSE(AppSettings::valueExists(kBinaryKey));
}

}  // namespace
