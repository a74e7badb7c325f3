// The new-project dialog, offscreen, with the task types of the view tests: names as they
// can be typed, the location checks, the remembered choices and the save-as mode.

#include "ide/new_project_dialog.h"
#include "ide/tests/project_view_test_support.h"
#include "testing/widgets/answered_questions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ide_test::ProjectViewTest;

// Adds static helpers that read or press a dialog through its form, so that the tests see what a
// user would see and not the dialog's inner state.
class NewProjectDialogTest : public ProjectViewTest {
 protected:
  static bool okEnabled(const NewProjectDialog& dialog) {
    return dialog.form().button_box->button(QDialogButtonBox::Ok)->isEnabled();
  }
  static QString error(const NewProjectDialog& dialog) {
    return dialog.form().project_directory_error_label->text();
  }
  // A disabled button ignores the click, so a result of Accepted after this also shows that OK was
  // on.
  static void clickOk(NewProjectDialog& dialog) {
    QTest::mouseClick(dialog.form().button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
  // Puts each entry's text and stored id into one string, so a single comparison covers names, ids
  // and order. An entry without an id ends at the sign, as in "No task=".
  static QStringList entries(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
      texts << combo->itemText(i) + "=" + combo->itemData(i).toString();
    return texts;
  }
};

TEST_F(NewProjectDialogTest, NamesAsTheyCanBeTypedAndAccepted) {
  struct Case {
    QString typed;
    QString shown;     // what the field holds after typing
    QString accepted;  // the project name on OK, or "-" when OK stays off
  };
  // The longest name the field takes: with "b" typed behind it, the 128th character is refused and
  // these 127 stay.
  const QString a127(127, 'a');
  // A blank or dot at the front never gets into the field, while one at the end does. OK then
  // trims the blank but keeps the dot: "Trail " is accepted as "Trail", "Trail." as it stands.
  // Slashes and backslashes are refused wherever they are typed, and a lone blank leaves no name
  // at all.
  const Case cases[] = {
      {" Lead", "Lead", "Lead"},
      {".Lead", "Lead", "Lead"},
      {"x", "x", "x"},
      {a127, a127, a127},
      {a127 + "b", a127, a127},
      {"Trail ", "Trail ", "Trail"},
      {"Trail.", "Trail.", "Trail."},
      {"In side.x (1)", "In side.x (1)", "In side.x (1)"},
      {"a/b\\c", "abc", "abc"},
      {" ", "", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), QString(), dir_.path());
    // The typed keys must meet an empty field, whatever name the dialog proposed, or the rules for
    // the first character would not be tested.
    dialog.form().project_name_line_edit->clear();
    // Keys arrive one at a time, so a refused one leaves the text before it and typing goes on:
    // "a/b\c" ends as "abc".
    QTest::keyClicks(dialog.form().project_name_line_edit, c.typed);
    EXPECT_EQ(dialog.form().project_name_line_edit->text(), c.shown);
    EXPECT_EQ(okEnabled(dialog), c.accepted != "-");
    if (c.accepted == "-")
      continue;
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getProjectName(), c.accepted);
    // The folder follows the accepted name and not the raw text: "Trail " gives a folder "Trail".
    // The last separator is a plain "/" even where the native one differs.
    EXPECT_EQ(dialog.getProjectDir(),
              QDir::toNativeSeparators(dir_.path()) + "/" + c.shown.trimmed());
    // No case touches the checkbox, so this is its initial state.
    EXPECT_TRUE(dialog.getCreateDirectory());
  }
}

TEST_F(NewProjectDialogTest, LocationErrorsDisableOk) {
  // "Taken" collides with a project name when a folder is to be created; "holds" is a folder that
  // is itself occupied by a project.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("Taken"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("holds"));
  // An empty file is enough, as the cases below expect it to count as a project.
  QFile other(path("holds/other.fdtdproj"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();

  struct Case {
    const char* name;
    QString location;
    bool create_directory;
    const char* error;
  };
  // With the box on, the parent must exist and the folder named after the project must not. With
  // it off, the chosen folder must hold no project, but it may be missing. "New" below "holds" is
  // fine with the box on, since it gets a folder of its own. An empty name gives no error text,
  // yet OK stays off.
  const Case cases[] = {
      {"Taken", dir_.path(), true, "The project directory already exists."},
      {"New", path("missing"), true, "The parent directory doesn't exist."},
      {"New", path("holds"), false, "The specified location already contains a project."},
      {"", path("holds"), false, ""},
      {"New", path("missing"), false, ""},
      {"New", path("holds"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.location.toStdString());
    NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "Start", dir_.path());
    orim_test::AnsweredQuestions questions;
    // The answer is queued before the click, because the folder chooser asks for it as soon as the
    // button opens it.
    questions.answer(orim_test::Answer::directory(c.location));
    // The box is set before the chooser opens, since the chooser's title depends on it.
    dialog.form().create_directory_checkbox->setChecked(c.create_directory);
    QTest::mouseClick(dialog.form().project_directory_choose_button, Qt::LeftButton);
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, c.create_directory ? "Choose Project Directory Location"
                                                             : "Choose Project Directory");
    EXPECT_EQ(questions.asked()[0].start, QDir::toNativeSeparators(dir_.path()));
    // The name changes after the folder was picked, so the error and the path shown must be worked
    // out again from the new name and the chosen folder.
    dialog.form().project_name_line_edit->setText(c.name);
    EXPECT_EQ(error(dialog), c.error);
    // OK needs both a clean location and a name; the case with the empty name has only the first.
    EXPECT_EQ(okEnabled(dialog), *c.error == 0 && *c.name != 0);
    const QString location = QDir::toNativeSeparators(c.location);
    EXPECT_EQ(dialog.form().project_directory_line_edit->text(),
              c.create_directory ? location + "/" + c.name : location);
  }
}

// The folder checked is the one the dialog hands back: a trailing blank, trimmed on OK, must
// not hide a folder that holds another project, whose file the new one would overwrite.
TEST_F(NewProjectDialogTest, ATrailingBlankDoesNotHideAnExistingDirectory) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("Taken"));
  NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), QString(), dir_.path());
  dialog.form().project_name_line_edit->clear();
  // The blank stays visible in the field, so the check has to trim the name itself to find
  // "Taken".
  QTest::keyClicks(dialog.form().project_name_line_edit, "Taken ");
  EXPECT_EQ(error(dialog), "The project directory already exists.");
  EXPECT_FALSE(okEnabled(dialog));
}

// A chosen folder whose name ends in a blank is the folder handed back, not its namesake
// without the blank, which was never checked for a project.
TEST_F(NewProjectDialogTest, AChosenFolderEndingInABlankIsKept) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("spaced "));
  NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "N", dir_.path());
  orim_test::AnsweredQuestions questions;
  questions.answer(orim_test::Answer::directory(path("spaced ")));
  // With the box off the chosen path is the project folder as it stands, and the name "N" is not
  // appended to it.
  dialog.form().create_directory_checkbox->setChecked(false);
  QTest::mouseClick(dialog.form().project_directory_choose_button, Qt::LeftButton);
  ASSERT_TRUE(okEnabled(dialog));
  clickOk(dialog);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.getProjectDir(), QDir::toNativeSeparators(path("spaced ")));
}

// Three dialogs run one after the other on the same settings: one is cancelled, one starts from
// stored indices and is accepted, and the last builds on what the second one stored.
TEST_F(NewProjectDialogTest, TypesAndRememberedChoices) {
  // A cancel writes nothing.
  {
    NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "P", dir_.path());
    EXPECT_EQ(entries(dialog.form().project_type_combo_box),
              QStringList({"Signal Integrity=si", "FDTD=fdtd"}));
    EXPECT_FALSE(dialog.form().project_type_combo_box->isHidden());
    EXPECT_TRUE(dialog.form().project_type_value_label->isHidden());
    EXPECT_EQ(entries(dialog.form().add_initial_task_combo_box),
              QStringList({"No task=", "Plain task=plain_task", "Test task=test_task"}));
    EXPECT_FALSE(dialog.form().task_name_line_edit->isEnabled());
    // Index 2 is "Test task"; choosing a task turns the name field on and fills in that task's
    // default name.
    dialog.form().add_initial_task_combo_box->setCurrentIndex(2);
    EXPECT_TRUE(dialog.form().task_name_line_edit->isEnabled());
    EXPECT_EQ(dialog.form().task_name_line_edit->text(), "Test task");
    // Once a task is chosen it needs a name, and blanks alone do not count as one.
    dialog.form().task_name_line_edit->setText("  ");
    EXPECT_FALSE(okEnabled(dialog));
    dialog.reject();
  }
  for (const QString& key : ide_test::kViewSettingsKeys)
    EXPECT_FALSE(AppSettings::valueExists(key));

  // Remembered indices beyond the lists pick the last entries.
  AppSettings::setValue("ide/new_project_dialog/default_project_type_index", 7);
  AppSettings::setValue("ide/new_project_dialog/default_task_type_index", 9);
  // The indices are read while the dialog is built, so they are stored first. With two project
  // types, 7 becomes 1, which is "FDTD"; with that type's two task entries, 9 becomes 1 as well.
  NewProjectDialog dialog(NewProjectDialog::NewProject, ProjectPtr(), "P", dir_.path());
  EXPECT_EQ(dialog.form().project_type_combo_box->currentText(), "FDTD");
  // The task list depends on the project type: the tasks offered for "si" above are gone here.
  EXPECT_EQ(entries(dialog.form().add_initial_task_combo_box),
            QStringList({"No task=", "Field tasks=field_task"}));
  EXPECT_EQ(dialog.form().add_initial_task_combo_box->currentIndex(), 1);
  // The entry reads "Field tasks", while the proposed name is the singular "Field task".
  EXPECT_EQ(dialog.form().task_name_line_edit->text(), "Field task");
  dialog.form().task_name_line_edit->setText(" First ");
  clickOk(dialog);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.getProjectTypeId(), "fdtd");
  EXPECT_EQ(dialog.getTaskTypeId(), "field_task");
  EXPECT_EQ(dialog.getTaskName(), "First");
  // The indices really in use replace the stored 7 and 9. The fallback of -1 is no valid index, so
  // a missing key cannot pass for a stored one.
  EXPECT_EQ(AppSettings::getIntValue("ide/new_project_dialog/default_project_type_index", -1), 1);
  EXPECT_EQ(AppSettings::getIntValue("ide/new_project_dialog/default_task_type_index", -1), 1);
  // What is remembered is the project's own folder, not the one above it; the next dialog has to
  // go up one level, from ".../P" to "...", before it adds "P2".
  const QString stored = QDir::toNativeSeparators(dir_.path()) + "/P";
  EXPECT_EQ(AppSettings::getValue("ide/ide_window/project_open_save_path").toString(), stored);

  // The next dialog without a location proposes the folder above the last project.
  NewProjectDialog next(NewProjectDialog::NewProject, ProjectPtr(), "P2", QString());
  EXPECT_EQ(next.form().project_directory_line_edit->text(),
            QDir::toNativeSeparators(dir_.path()) + "/P2");
}

TEST_F(NewProjectDialogTest, SaveAsOfAProjectInItsOwnFolder) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("P"));
  // The project is really saved into its folder first, so the dialog meets the usual state of a
  // project that is saved under another name.
  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  project->setName("P");
  ASSERT_EQ(project->saveToFile(path("P/P.siproj"), false, false), QString());

  NewProjectDialog dialog(NewProjectDialog::SaveProjectAs, project, "P", dir_.path());
  EXPECT_EQ(dialog.windowTitle(), "Save Project As...");
  // The type of an existing project is fixed and no first task is added, so the choices are hidden
  // and the type is shown as plain text.
  EXPECT_TRUE(dialog.form().task_form_widget->isHidden());
  EXPECT_TRUE(dialog.form().project_type_combo_box->isHidden());
  EXPECT_EQ(dialog.form().project_type_value_label->text(), "Signal Integrity");
  // The proposed name leads back to the project's own folder, which gets no exception: OK is off
  // until the name changes.
  EXPECT_EQ(error(dialog), "The project directory already exists.");
  EXPECT_FALSE(okEnabled(dialog));

  // The keys are added behind the proposed "P", giving "P copy", whose folder does not exist yet.
  QTest::keyClicks(dialog.form().project_name_line_edit, " copy");
  EXPECT_EQ(error(dialog), "");
  clickOk(dialog);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.getProjectName(), "P copy");
  // In this mode the dialog reports no type id, although the project has one, so a caller has to
  // take the type from the project.
  EXPECT_EQ(dialog.getProjectTypeId(), "");
  // The location is remembered in this mode too, but the type indices are not, since the user
  // chose neither.
  EXPECT_TRUE(AppSettings::valueExists("ide/ide_window/project_open_save_path"));
  EXPECT_FALSE(AppSettings::valueExists("ide/new_project_dialog/default_project_type_index"));
  EXPECT_FALSE(AppSettings::valueExists("ide/new_project_dialog/default_task_type_index"));
}

}  // namespace
