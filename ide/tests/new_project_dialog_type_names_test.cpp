// The new-project dialog with project types whose long names hold "&": a program of its own,
// since a registered project or task type cannot be taken back.

#include "ide/new_project_dialog.h"
#include "ide/public/project_type.h"
#include "ide/public/tests/project_test_support.h"
#include "ide/public/tests/test_task.h"
#include "libraries/support/app_settings.h"
#include "testing/widgets/widget_test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// With ORIM_TEST_GRAB set, the shown dialog is saved as <ORIM_TEST_GRAB>_<what>.png for a look.
void grabForALook(QDialog& dialog, const char* what) {
  if (qEnvironmentVariableIsEmpty("ORIM_TEST_GRAB"))
    return;
  dialog.show();
  QApplication::processEvents();
  dialog.grab().save(qEnvironmentVariable("ORIM_TEST_GRAB") + "_" + what + ".png");
}

// A task type of the project type `Id`, so that the dialog offers that project type.
template <const char* Id>
class TypedTask : public TestTask {
 public:
  QString getTaskType() const override { return QString::fromLatin1(Id) + "_task"; }
  QString getProjectTypeId() const override { return QString::fromLatin1(Id); }
  static TaskBasePtr create() { return TaskBasePtr(new TypedTask()); }
};

constexpr char kRd[] = "rd";
constexpr char kAb[] = "ab";

template <const char* Id>
void registerTypeWithTask(const QString& long_name) {
  const QString id = QString::fromLatin1(Id);
  ProjectType type;
  type.id_ = id;
  type.short_name_ = id;
  type.long_name_ = long_name;
  type.file_extension_ = id + QStringLiteral("proj");
  type.enabled_ = true;
  ProjectType::registerProjectType(type);
  registerTaskType(id + QStringLiteral("_task"), &TypedTask<Id>::create);
}

class NewProjectDialogTypeNamesTest : public orim_test::WidgetTest {
 protected:
  NewProjectDialogTypeNamesTest() {
    project_test::ensureApplication();
    orim_test::initTestSettings();
  }
  ~NewProjectDialogTypeNamesTest() override {
    AppSettings::remove("ide/ide_window/project_open_save_path");
    AppSettings::remove("ide/new_project_dialog");
  }
  QTemporaryDir dir_;
};

// Neither a label without a buddy nor a combo box entry takes "&" as a mnemonic, so a name
// is shown as it is, not with every "&" doubled.
TEST_F(NewProjectDialogTypeNamesTest, AmpersandsShowAsTheyAre) {
  registerTypeWithTask<kRd>("R&D");
  {
    NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "P", dir_.path());
    const QLabel* label = dialog.form().project_type_value_label;
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->buddy(), nullptr);
    EXPECT_EQ(label->text(), "R&D");
    grabForALook(dialog, "label");
  }
  {
    const ProjectPtr project = Project::createEmpty(ProjectType::get("rd"));
    project->setName("P");
    NewProjectDialog dialog(NewProjectDialog::SaveProjectAs, project, "P", dir_.path());
    EXPECT_EQ(dialog.form().project_type_value_label->text(), "R&D");
  }
  registerTypeWithTask<kAb>("A&B && C");
  NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "P", dir_.path());
  const QComboBox* combo = dialog.form().project_type_combo_box;
  EXPECT_FALSE(combo->isHidden());
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "R&D");
  EXPECT_EQ(combo->itemText(1), "A&B && C");
  EXPECT_EQ(combo->itemData(1).toString(), "ab");
  grabForALook(dialog, "combo");
}

}  // namespace
