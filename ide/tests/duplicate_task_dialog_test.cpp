// The duplicate-task dialog, offscreen, on projects open in the test window: the proposed
// name, the clash test against the chosen destination, and the copy with its save.

#include "ide/duplicate_task_dialog.h"
#include "ide/tests/project_view_test_support.h"
#include "libraries/support_widgets/unique_names.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ide_test::ProjectViewTest;

// Helpers that read the dialog's state through its form. The window and its projects come from
// ProjectViewTest.
class DuplicateTaskDialogTest : public ProjectViewTest {
 protected:
  static bool okEnabled(const DuplicateTaskDialog& dialog) {
    return dialog.form().dialog_button_box->button(QDialogButtonBox::Ok)->isEnabled();
  }
  // The warning is recognised by the exact style sheet of the label, so a change of its colour in
  // the dialog must be repeated here.
  static bool warned(const DuplicateTaskDialog& dialog) {
    return dialog.form().name_details_label->styleSheet() == "color: rgb(206, 42, 42);";
  }
  // The project must be in the list: findText() gives -1 for an unknown name, which would clear
  // the selection.
  static void choose(DuplicateTaskDialog& dialog, const QString& project) {
    QComboBox* combo = dialog.form().dest_project_combo;
    combo->setCurrentIndex(combo->findText(project));
  }
};

TEST_F(DuplicateTaskDialogTest, ProposesAFreeNameAndChecksTheChosenDestination) {
  ProjectPtr source = openProject("Source");
  TaskBasePtr task = addTask(source, "Task");
  addTask(source, "Task 2");
  addTask(source, "Other");
  ProjectPtr apart = openProject("Apart");
  addTask(apart, "Other");
  openProject("Zeta");

  DuplicateTaskDialog dialog(source, task, &window_);
  QComboBox* combo = dialog.form().dest_project_combo;
  // The projects were opened as Source, Apart, Zeta; the list is sorted by name, and the task's
  // own project is preselected.
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "Apart");
  EXPECT_EQ(combo->itemText(1), "Source");
  EXPECT_EQ(combo->itemText(2), "Zeta");
  EXPECT_EQ(combo->currentText(), "Source");
  // "Task" and "Task 2" are taken in Source, so the next free number is 3.
  EXPECT_EQ(dialog.form().task_name_lineedit->text(), "Task 3");
  EXPECT_TRUE(okEnabled(dialog));
  EXPECT_FALSE(warned(dialog));

  struct Case {
    const char* destination;
    const char* name;
    bool ok;
    bool warning;
  };
  // A name clashes only within the chosen destination, after trimming and with letter case
  // respected: " Other " clashes in Apart, while "task" is free beside "Task". A blank name
  // disables OK but gives no warning.
  const Case cases[] = {
      {"Source", "Task", false, true}, {"Apart", "Task", true, false},
      {"Apart", "Other", false, true}, {"Apart", " Other ", false, true},
      {"Source", "   ", false, false}, {"Source", "task", true, false},
      {"Zeta", "Other", true, false},
  };
  // One dialog serves all the cases, so a warning left over from the case before would be noticed,
  // as from the first to the second.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.destination) + "/" + c.name);
    choose(dialog, c.destination);
    dialog.form().task_name_lineedit->setText(c.name);
    EXPECT_EQ(okEnabled(dialog), c.ok);
    EXPECT_EQ(warned(dialog), c.warning);
  }

  // An accept while refused keeps the dialog open.
  choose(dialog, "Source");
  // Source has a "Task 2", so OK is disabled and a click would do nothing; accept() is called
  // directly to reach its own check.
  dialog.form().task_name_lineedit->setText("Task 2");
  orim_test::LogCapture capture;
  dialog.accept();
  EXPECT_TRUE(capture.contains("ASSERTION FAILED: isValid()")) << capture.text();
  // The three tasks added above: no copy was made.
  EXPECT_EQ(source->getTasks().size(), 3);
}

TEST_F(DuplicateTaskDialogTest, CopyIntoAnotherProjectIsSavedAndBecomesActive) {
  ProjectPtr source = openProject("Source");
  TaskBasePtr task = addTask(source, "Task");
  // Something beyond name and type for the copy to carry over; it is compared below.
  static_cast<TestTask*>(task.data())->content_ = "the content";
  ProjectPtr dest = openProject("Dest");
  // Clears the modified flag of the source, so that the check below can tell whether copying
  // touched it.
  ASSERT_EQ(source->save(false, false), QString());
  // The original is made active first, so the last check sees the switch to the copy.
  window_.list().setActiveTask(task);
  const quint64 source_id = task->getId();

  DuplicateTaskDialog dialog(source, task, &window_);
  choose(dialog, "Dest");
  // The spaces around the name must be gone in the copy.
  dialog.form().task_name_lineedit->setText(" Copy ");
  orim_test::MessageLog messages;
  QTest::mouseClick(dialog.form().dialog_button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  EXPECT_EQ(task->getProject(), source.data());
  EXPECT_EQ(task->getId(), source_id);
  EXPECT_EQ(source->getTasks().size(), 1);
  EXPECT_FALSE(source->isModified());
  ASSERT_EQ(dest->getTasks().size(), 1);
  const TaskBasePtr copy = dest->getTasks()[0];
  EXPECT_EQ(copy->getName(), "Copy");
  EXPECT_NE(copy->getId(), source_id);
  // Differing from the original is not enough: an id of 0 would pass that check too.
  EXPECT_NE(copy->getId(), 0u);
  EXPECT_EQ(copy->getProject(), dest.data());
  EXPECT_EQ(static_cast<TestTask*>(copy.data())->content_, "the content");

  // Saved with its session, announced, and the active task of the list.
  EXPECT_FALSE(dest->isModified());
  // Reads the file back from disk, since the modified flag alone does not prove that the copy was
  // written.
  QFile file(dest->getProjectFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("title=\"Copy\""));
  EXPECT_TRUE(QFile::exists(dest->getSessionFile()));
  EXPECT_EQ(messages.lines, QStringList({"Project \"Dest\" saved."}));
  EXPECT_EQ(window_.list().activeProject(), dest);
  EXPECT_EQ(window_.list().activeTask(), copy);
}

TEST_F(DuplicateTaskDialogTest, CopyIntoTheSameProjectHasItsOwnId) {
  ProjectPtr source = openProject("Source");
  TaskBasePtr task = addTask(source, "Task");
  DuplicateTaskDialog dialog(source, task, &window_);
  // Accepts the dialog untouched, with the preselected project Source and the proposed name "Task
  // 2".
  dialog.accept();
  ASSERT_EQ(source->getTasks().size(), 2);
  const TaskBasePtr copy = source->getTasks()[1];
  EXPECT_EQ(copy->getName(), "Task 2");
  EXPECT_EQ(copy->getTaskType(), task->getTaskType());
  EXPECT_NE(copy->getId(), task->getId());
  EXPECT_EQ(window_.list().activeTask(), copy);
  // Source is the only open project and so the first row of the tree; its two children are the
  // original and the copy.
  EXPECT_EQ(window_.tree().model()->item(0)->rowCount(), 2);
}

TEST_F(DuplicateTaskDialogTest, DestinationWithoutProjectFileReportsAndCloses) {
  ProjectPtr source = openProject("Source");
  TaskBasePtr task = addTask(source, "Task");
  // Created directly instead of through openProject(), so it has no project file and the dialog
  // does not list it.
  ProjectPtr unsaved = Project::createEmpty(ProjectType::get("si"));
  unsaved->setName("Unsaved");

  DuplicateTaskDialog dialog(source, task, &window_);
  QComboBox* combo = dialog.form().dest_project_combo;
  // Adds the destination by hand. The item data must have the type that the dialog reads back, a
  // ProjectQPtr.
  combo->addItem("Unsaved", QVariant::fromValue(ProjectQPtr(unsaved.data())));
  combo->setCurrentIndex(combo->count() - 1);
  orim_test::AnsweredQuestions questions;
  // The answer is set up before accept(), which asks its question while it runs.
  questions.answer(orim_test::Answer::press(QMessageBox::Ok));
  orim_test::MessageLog messages;
  dialog.accept();

  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(questions.asked()[0].title, "Cannot Save Project");
  EXPECT_EQ(questions.asked()[0].text, "Cannot save project file: No project file set.");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The copy is added before the save is tried and stays when that fails: the dialog still closes
  // as accepted and the project remains modified, but no save is announced and no task becomes
  // active.
  EXPECT_EQ(unsaved->getTasks().size(), 1);
  EXPECT_TRUE(unsaved->isModified());
  EXPECT_TRUE(messages.lines.isEmpty());
  EXPECT_FALSE(window_.list().activeTask());
}

}  // namespace
