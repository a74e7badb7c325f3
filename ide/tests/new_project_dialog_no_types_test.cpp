// The new-project dialog while no task type is registered, as in orim: a program of its
// own, since a registered task type cannot be taken back.

#include "ide/new_project_dialog.h"
#include "ide/public/tests/project_test_support.h"
#include "libraries/support/app_settings.h"
#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both the application object and the test settings are set up before any dialog is built, because
// the dialog is a widget and stores choices in those settings.
class NewProjectDialogNoTypesTest : public orim_test::WidgetTest {
 protected:
  NewProjectDialogNoTypesTest() {
    project_test::ensureApplication();
    orim_test::initTestSettings();
  }
  // The test accepts its dialog, and accepting writes settings, so the keys are dropped again and
  // do not carry over.
  ~NewProjectDialogNoTypesTest() override {
    AppSettings::remove("ide/ide_window/project_open_save_path");
    AppSettings::remove("ide/new_project_dialog");
  }
  QTemporaryDir dir_;
};

TEST_F(NewProjectDialogNoTypesTest, PlaceholderStaysAndAcceptLogsTheEmptyType) {
  // Everything below rests on an empty list of types; a type registered anywhere in this program
  // would end the test here.
  ASSERT_TRUE(ProjectType::getAll(true, true).isEmpty());
  NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "Untitled 1", dir_.path());
  EXPECT_TRUE(dialog.form().project_type_combo_box->isHidden());
  EXPECT_FALSE(dialog.form().project_type_value_label->isHidden());
  EXPECT_EQ(dialog.form().project_type_value_label->text(), "fixed project type name placeholder");
  EXPECT_EQ(dialog.form().add_initial_task_combo_box->count(), 1);
  EXPECT_EQ(dialog.form().add_initial_task_combo_box->currentText(), "No task");

  // The capture has to exist before the click, since the message it looks for is logged while OK
  // is handled.
  orim_test::LogCapture capture;
  dialog.form().button_box->button(QDialogButtonBox::Ok)->click();
  EXPECT_TRUE(capture.contains("ASSERTION FAILED: !project_type_name.isEmpty()")) << capture.text();
  // The failed check is logged and does not throw, so the dialog still closes as accepted; the
  // caller gets empty type ids beside a valid project name.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.getProjectTypeId(), "");
  EXPECT_EQ(dialog.getTaskTypeId(), "");
  EXPECT_EQ(dialog.getProjectName(), "Untitled 1");
}

}  // namespace
