// The window's side of projects in a small window of the test, with the task type of the
// project tests: opening (backup, lock, task errors), saving, closing, the project and task
// commands, start-up projects, forwarded messages, auto-save and the quit prompt. Every box is
// answered through the widget library's seam.

#include "ide/project_controller.h"
#include "ide/new_project_dialog.h"
#include "ide/project_controller_host.h"
#include "ide/public/tests/project_test_support.h"
#include "ide/public/tests/test_task.h"
#include "libraries/support/app_settings.h"
#include "platform/qt_locked_file.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;

// Plays the main window for the controller. Each callback either hands out a widget or interface,
// or stores what it was told in a public field, which the tests then read or set directly.
class TestWindow : public QMainWindow, public ProjectControllerHost {
 public:
  QWidget* projectDialogParent() override { return this; }
  IdeWindowInterface* projectWindowInterface() override { return &window_interface_; }
  void setCurrentProjectToolTab(int tab) override { tabs_ << tab; }
  void addRecentProject(const QString& name, const QString& file) override {
    // Dropping the file's older entry first keeps one entry per file and moves a reopened or
    // renamed project to the front. Name and path are joined into one string, so a test can
    // compare a whole entry at once, as in "Copy | <path>".
    removeRecentProject(file);
    recent_.prepend(name + " | " + file);
  }
  void removeRecentProject(const QString& file) override {
    // The path alone identifies an entry, whatever name stands in front of it. The loop returns
    // right after the removal, so the shifted indexes are not used again; one removal is enough
    // because an insertion clears the previous entry of that file.
    for (int i = 0; i < recent_.size(); ++i)
      if (recent_[i].endsWith(" | " + file)) {
        recent_.removeAt(i);
        return;
      }
  }
  bool isWaiting() const override { return waiting_; }
  // Only remembers the task: renaming happens in the window, so the controller's part ends with
  // this call.
  void startRenamingTask(const TaskBasePtr& task) override { renaming_ = task; }

  project_test::FakeWindow window_interface_;
  QList<int> tabs_;
  QStringList recent_;
  // Set to true by a test to act as a window with a running job, which makes the auto-save skip
  // its tick.
  bool waiting_ = false;
  TaskBasePtr renaming_;
};

// The titles of the questions asked, in order.
QStringList titles(const AnsweredQuestions& questions) {
  QStringList result;
  for (const auto& q : questions.asked()) result << q.title;
  return result;
}

// Runs `answer` on the next modal dialog (a real one, not a box) once it shows.
void onNextDialog(std::function<void(QDialog*)> answer) {
  // The dialog blocks its caller in a nested event loop, so this has to be called before the
  // command that opens the dialog; the zero timer then fires inside that loop. The answer is
  // captured by copy because this function has returned long before it runs.
  QTimer::singleShot(0, [answer] {
    QDialog* dialog = nullptr;
    waitUntil([&] {
      dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      return dialog != nullptr;
    });
    // A fatal assertion leaves only this lambda, not the test. That is enough to keep the answer
    // from being called with a null dialog.
    ASSERT_NE(dialog, nullptr);
    answer(dialog);
  });
}

// Gives every test its own temporary folder, window and controller. The helpers take paths
// relative to that folder, and their projects are written to disk without being opened, so a test
// decides itself when the controller first sees a file.
class ProjectControllerTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    project_test::ensureApplication();
    TestTask::registerType();  // a second registration of a type is ignored
    ASSERT_TRUE(dir_.isValid());
    // Settings can outlast the controller that wrote them. Removing the keys that the start-up and
    // auto-save tests write keeps a test from finding the values of an earlier one.
    for (const char* key :
         {"ide/open_projects", "ide/active_project_path",
          "ide/interface_autosave_projects_periodically", "ide/interface_autosave_period_min"})
      AppSettings::remove(QString::fromLatin1(key));
    // Made last, once the application, the task type and the cleared settings are in place.
    controller_ = std::make_unique<ProjectController>(&window_);
  }

  QString path(const QString& name) const { return dir_.filePath(name); }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    // The marker keeps a file that cannot be opened apart from an empty one, which reads as "".
    // The backup test depends on that difference when it expects the file to be still there and
    // still empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void write(const QString& name, const QByteArray& bytes) const {
    // Creates the folders in the name first, since opening a file for writing does not create
    // them: "Empty/Empty.siproj" needs "Empty".
    QDir(dir_.path()).mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Holds the project lock of `directory` as another program instance would.
  void lockAsAnotherInstance(QtLockedFile& lock, const QString& directory) {
    // The folder may not exist yet, as with "Target" in the save-as tests, and the lock file
    // cannot be created without it.
    QDir(dir_.path()).mkpath(directory);
    // The lock object belongs to the caller and the lock lasts as long as that object keeps it. It
    // conflicts with the controller's own lock although both live in this process.
    lock.setFileName(path(directory + "/project.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    // The false asks for the lock without waiting: if something else holds it, the assertion fails
    // at once instead of hanging the test.
    ASSERT_TRUE(lock.lock(QtLockedFile::WriteLock, false));
  }

  // A saved project "<name>/<name>.siproj" with one task per title.
  QString saveProject(const QString& name, const QStringList& tasks = {}) {
    // The project is local to this helper and is never put into the controller's list, so the file
    // is closed again by the time its path is returned.
    ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
    project->setName(name);
    for (const QString& title : tasks) {
      TaskBasePtr task = TaskBase::create(TestTask::kType, project.data());
      task->setName(title);
      project->addTask(task);
    }
    QDir(dir_.path()).mkpath(name);
    const QString file = path(name + "/" + name + ".siproj");
    // The fatal assertions work only in functions that return void, so a failed save is recorded
    // here and the path is returned all the same.
    EXPECT_EQ(project->saveToFile(file, false, false), QString());
    return file;
  }
  ProjectPtr open(const QString& file, bool interactive = true) {
    return controller_->loadProject(file, interactive);
  }
  ProjectList& list() { return *controller_->projectList(); }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // controller goes while the window it points to, and the folder with the open projects, still
  // exist.
  QTemporaryDir dir_;
  TestWindow window_;
  std::unique_ptr<ProjectController> controller_;
};

TEST_F(ProjectControllerTest, LoadReportsAndActivatesOnlyWhenInteractive) {
  const QString a = saveProject("Alpha");
  const QString b = saveProject("Beta");
  // Capturing starts after both projects are saved, so the exact comparison below sees only what
  // loading prints.
  orim_test::MessageLog messages;
  const ProjectPtr alpha = open(a);
  ASSERT_TRUE(alpha);
  EXPECT_EQ(messages.lines,
            QStringList({"Loading project \"" + QDir::toNativeSeparators(a) + "\"...",
                         "Project \"Alpha\" loaded."}));
  EXPECT_EQ(list().activeProject(), alpha);
  EXPECT_EQ(alpha->getWindowInterface(), &window_.window_interface_);

  // A load that is not interactive adds the project at the end of the list but leaves the active
  // project alone, so Alpha stays active.
  const ProjectPtr beta = open(b, false);
  ASSERT_TRUE(beta);
  EXPECT_EQ(list().projects(), QList<ProjectPtr>({alpha, beta}));
  EXPECT_EQ(list().activeProject(), alpha);

  // The same file again: a box when interactive, silence otherwise.
  AnsweredQuestions questions;
  // One answer serves two attempts: only the interactive one may ask, and the count of one below
  // proves the silence of the other.
  questions.answer(Answer::press(QMessageBox::Ok));
  messages.lines.clear();
  EXPECT_FALSE(open(b));
  EXPECT_FALSE(open(b, false));
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].title, "Cannot Open Project");
  EXPECT_EQ(questions.asked()[0].text, "This project is already open");
  // Even the "Loading project" line is absent, so a project that is already open is recognized
  // before loading starts.
  EXPECT_TRUE(messages.lines.isEmpty());

  // Another spelling of an open file (a relative name from the command line, the absolute one
  // forwarded by a second instance) is the same project: opened twice, each copy's save
  // would undo the other's.
  questions.answer(Answer::press(QMessageBox::Ok));
  EXPECT_FALSE(open(path("Beta/../Beta/Beta.siproj")));
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Cannot Open Project");
  EXPECT_EQ(list().projects().size(), 2);
}

TEST_F(ProjectControllerTest, AnEmptyFileIsRestoredFromItsBackupOnRequest) {
  const QString file = saveProject("Crash", {"t"});
  const QByteArray saved = read("Crash/Crash.siproj");
  ASSERT_TRUE(QFile::copy(file, file + ".backup"));
  // Empties the saved file while its backup keeps the content, which is the state the restore
  // prompt is made for.
  write("Crash/Crash.siproj", "");

  AnsweredQuestions questions;
  // Cancel comes first because it must leave the empty file untouched; only then can the second
  // attempt meet the same state and ask again.
  questions.answer(Answer::press(QMessageBox::Cancel));
  EXPECT_FALSE(open(file));
  EXPECT_EQ(read("Crash/Crash.siproj"), "");
  questions.answer(Answer::press(QMessageBox::Open));
  const ProjectPtr project = open(file);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->getTasks().size(), 1);
  // The comparison is byte for byte: the backup's content is put back into the project file as it
  // was, and opening it afterwards does not rewrite it.
  EXPECT_EQ(read("Crash/Crash.siproj"), saved);
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Restore Project From Backup");
  EXPECT_EQ(questions.asked()[1].icon, QMessageBox::Warning);
  EXPECT_EQ(questions.asked()[1].buttons, QMessageBox::Open | QMessageBox::Cancel);
  EXPECT_EQ(questions.asked()[1].default_button, QMessageBox::Cancel);
  EXPECT_TRUE(questions.asked()[1].text.startsWith(
      "The project file is empty (possibly due to a previous crash).\n"));

  // Without a backup (or with an empty one) the file cannot be opened interactively; not
  // interactively the loader's error is printed.
  const QString empty = saveProject("Empty");
  write("Empty/Empty.siproj", "");
  // An empty backup has nothing to restore, so it must count as no backup and lead to the error
  // box instead of the restore prompt.
  write("Empty/Empty.siproj.backup", "");
  questions.answer(Answer::press(QMessageBox::Ok));
  EXPECT_FALSE(open(empty));
  EXPECT_EQ(questions.asked().back().icon, QMessageBox::Critical);
  EXPECT_EQ(questions.asked().back().text,
            "The project file is empty and no backup is present, cannot open the project.");
  orim_test::MessageLog messages;
  EXPECT_FALSE(open(empty, false));
  // Two restore prompts and one error box make three. The attempt that is not interactive adds
  // none and prints its error as the second message.
  EXPECT_EQ(questions.asked().size(), 3u);
  ASSERT_EQ(messages.lines.size(), 2);
  EXPECT_TRUE(messages.lines[1].startsWith("Cannot load project: "))
      << messages.lines[1].toStdString();
}

TEST_F(ProjectControllerTest, AFifoInThePlaceOfTheFileIsNamed) {
  // Forwarded by a second instance, a FIFO under a project name is no crashed save.
  QDir(dir_.path()).mkpath("Pipe");
  const QString file = path("Pipe/Pipe.siproj");
  // Opening a FIFO for reading normally waits for a writer, and this one has none. The kind of
  // file therefore has to be recognized before a plain open, or the call below would hang.
  ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Ok));
  EXPECT_FALSE(open(file));
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(questions.asked()[0].title, "Cannot Open Project");
  EXPECT_EQ(questions.asked()[0].text,
            "The specified file is a FIFO (named pipe), not a project file, cannot open the "
            "project.");
}

TEST_F(ProjectControllerTest, ALockOfAnotherInstanceAsksBeforeOpening) {
  const QString file = saveProject("Shared");
  QtLockedFile other;
  // A fatal failure inside a helper ends only the helper. This wrapper ends the test as well, so
  // it cannot go on without the foreign lock it is about.
  ASSERT_NO_FATAL_FAILURE(lockAsAnotherInstance(other, "Shared"));

  AnsweredQuestions questions;
  // With nobody to ask, a lock held elsewhere is a refusal: the load gives up and no box appears.
  EXPECT_FALSE(open(file, false));
  EXPECT_TRUE(questions.asked().empty());
  questions.answer(Answer::press(QMessageBox::Cancel));
  EXPECT_FALSE(open(file));
  questions.answer(Answer::press(QMessageBox::Open));
  // The other lock is still held at this point, so pressing Open really opens the project without
  // owning its lock.
  const ProjectPtr project = open(file);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->getName(), "Shared");
  EXPECT_EQ(titles(questions), QStringList({"Project Already Open", "Project Already Open"}));
  EXPECT_EQ(questions.asked()[1].text,
            "This project seems to be already open by another program instance.\nDo you want to "
            "open it anyway (not recommended)?");
  EXPECT_EQ(questions.asked()[1].default_button, QMessageBox::Cancel);
}

TEST_F(ProjectControllerTest, TasksThatDoNotLoad) {
  // The test task type fails to load a task titled "broken", although saving it works. The file
  // therefore holds two tasks, of which one can be read back.
  const QString file = saveProject("Mixed", {"good", "broken"});
  orim_test::MessageLog messages;
  EXPECT_FALSE(open(file, false));
  // value(1) yields an empty string when there are fewer than two messages, so a missing message
  // fails the comparison instead of indexing past the end.
  EXPECT_EQ(messages.lines.value(1),
            "Cannot load project \"Mixed\": The project's tasks contain errors:\n\nThe task is "
            "broken.");
  EXPECT_TRUE(list().projects().isEmpty());

  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Cancel));
  EXPECT_FALSE(open(file));
  questions.answer(Answer::press(QMessageBox::Ignore));
  const ProjectPtr project = open(file);
  ASSERT_TRUE(project);
  // The project in memory has one task while its file has two. Being read-only keeps a save from
  // dropping the task that did not load.
  EXPECT_TRUE(project->isReadOnly());
  EXPECT_EQ(project->getTasks().size(), 1);
  EXPECT_EQ(questions.asked()[1].title, "Incomplete Project Loaded");
  EXPECT_TRUE(questions.asked()[1].text.contains("\"Mixed\""))
      << questions.asked()[1].text.toStdString();
  EXPECT_TRUE(questions.asked()[1].text.contains("The task is broken."));
  EXPECT_EQ(questions.asked()[1].buttons, QMessageBox::Ignore | QMessageBox::Cancel);
}

TEST_F(ProjectControllerTest, SavingAndClosing) {
  ProjectPtr project = open(saveProject("Work", {"t"}));
  ASSERT_TRUE(project);
  const QString file = project->getProjectFile();
  const QString session = project->getSessionFile();
  // The session file is deleted before each step that is checked for it, so its presence
  // afterwards proves that this very step wrote it.
  QFile::remove(session);

  // Unmodified: nothing is written, also by the auto-save.
  orim_test::MessageLog messages;
  EXPECT_TRUE(controller_->saveProjectIfModified(project, false));
  EXPECT_TRUE(controller_->saveProjectIfModified(project, true));
  EXPECT_FALSE(QFile::exists(session));
  EXPECT_TRUE(messages.lines.isEmpty());

  // The task is owned by the project; this plain pointer is valid only while the project lives.
  auto* task = static_cast<TestTask*>(project->getTasks()[0].data());
  task->editContent("changed");
  ASSERT_TRUE(project->isModified());
  // The second argument selects the auto-save: the message then says "auto-saved", and a failure
  // is printed instead of shown in a box. The session is written along with the project.
  EXPECT_TRUE(controller_->saveProjectIfModified(project, true));
  EXPECT_EQ(messages.lines, QStringList({"Project \"Work\" auto-saved."}));
  EXPECT_TRUE(read("Work/Work.siproj").contains("changed"));
  EXPECT_TRUE(QFile::exists(session));

  // Discard on close writes neither the project nor its session.
  task->editContent("discarded");
  QFile::remove(session);
  const QByteArray saved = read("Work/Work.siproj");
  AnsweredQuestions questions;
  // The answers are used in the order they are queued. Cancel makes the first close return false
  // with the project still in the list; Discard lets the second one go through.
  questions.answer(Answer::press(QMessageBox::Cancel)).answer(Answer::press(QMessageBox::Discard));
  EXPECT_FALSE(controller_->closeProject(project, false));
  EXPECT_EQ(list().projects().size(), 1);
  EXPECT_TRUE(controller_->closeProject(project, false));
  EXPECT_EQ(titles(questions), QStringList({"Unsaved Data", "Unsaved Data"}));
  EXPECT_EQ(questions.asked()[0].buttons,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_EQ(questions.asked()[0].default_button, QMessageBox::Save);
  EXPECT_EQ(read("Work/Work.siproj"), saved);
  EXPECT_FALSE(QFile::exists(session));
  EXPECT_TRUE(list().projects().isEmpty());
  EXPECT_FALSE(list().activeProject());
  // Cleared before the project is released, because the task it points to goes away with the
  // project.
  task = nullptr;
  // The test's own reference would keep the closed project alive, and a lock still held would make
  // the open below stop to ask a question.
  project.reset();  // and with it its lock

  // Save at the prompt writes the project and its session.
  const ProjectPtr again = open(file);
  ASSERT_TRUE(again);
  static_cast<TestTask*>(again->getTasks()[0].data())->editContent("kept");
  questions.answer(Answer::press(QMessageBox::Save));
  EXPECT_TRUE(controller_->closeProject(again, false));
  EXPECT_TRUE(read("Work/Work.siproj").contains("kept"));
  EXPECT_TRUE(QFile::exists(session));
}

TEST_F(ProjectControllerTest, SaveFailuresAndSaveAll) {
  QList<ProjectPtr> projects;
  for (const char* name : {"One", "Two", "Three"}) {
    // The projects stay referenced by the test, so their modified state can be checked after each
    // save attempt.
    projects << open(saveProject(name));
    ASSERT_TRUE(projects.back());
    projects.back()->setNonRevertablyModified(true);
  }
  // The first one's folder is gone: its save fails.
  ASSERT_TRUE(QDir(path("One")).removeRecursively());

  orim_test::MessageLog messages;
  AnsweredQuestions questions;
  // An auto-save runs without the user having asked for it, so its failure goes to the message log
  // and opens no box.
  EXPECT_FALSE(controller_->saveProjectIfModified(projects[0], true));
  ASSERT_EQ(messages.lines.size(), 1);
  EXPECT_TRUE(
      messages.lines[0].startsWith("Cannot save project \"One\": Cannot save project "
                                   "file: "))
      << messages.lines[0].toStdString();
  EXPECT_TRUE(questions.asked().empty());

  questions.answer(Answer::press(QMessageBox::Ok));
  // Saving all goes on after a failure: One fails with a single box and stays modified, while Two
  // and Three are still written. The quit prompt differs and stops at the first failure.
  controller_->saveAllProjects();
  EXPECT_EQ(titles(questions), QStringList({"Cannot Save Project"}));
  EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(projects[0]->isModified());
  EXPECT_FALSE(projects[1]->isModified());
  EXPECT_FALSE(projects[2]->isModified());
  EXPECT_TRUE(messages.lines.contains("Project \"Two\" saved."));
  EXPECT_TRUE(messages.lines.contains("Project \"Three\" saved."));
}

TEST_F(ProjectControllerTest, NewProjectIsWrittenThenOpened) {
  // With "Untitled 1" and "Untitled 3" open, the proposed name takes the lowest free number, 2,
  // and not the one after the highest.
  ASSERT_TRUE(open(saveProject("Untitled 1")));
  ASSERT_TRUE(open(saveProject("Untitled 3")));
  QDir(dir_.path()).mkpath("new");
  AnsweredQuestions questions;
  // Meant for the folder chooser that the dialog's button opens. It has to be queued before the
  // dialog runs, since the click happens inside the nested event loop.
  questions.answer(Answer::directory(path("new")));
  onNextDialog([](QDialog* dialog) {
    // The cast is unchecked, so this answer must be set up only for commands that open this dialog
    // class.
    auto* form = &static_cast<NewProjectDialog*>(dialog)->form();
    EXPECT_EQ(form->project_name_line_edit->text(), "Untitled 2");
    form->project_directory_choose_button->click();
    form->add_initial_task_combo_box->setCurrentIndex(1);
    form->task_name_line_edit->setText("First");
    dialog->accept();
  });
  controller_->newProject();
  // The chosen folder gets a folder of the project's name, and the file in it carries that name
  // too: "new", then "Untitled 2", then "Untitled 2.siproj".
  const QString file = path("new/Untitled 2/Untitled 2.siproj");
  EXPECT_TRUE(read("new/Untitled 2/Untitled 2.siproj").contains("title=\"First\""));
  const ProjectPtr project = list().activeProject();
  ASSERT_TRUE(project);
  EXPECT_EQ(project->getProjectFile(), file);
  // The initial task is already in the file that was written, so the opened project starts without
  // unsaved changes.
  EXPECT_FALSE(project->isModified());
  ASSERT_TRUE(list().activeTask());
  EXPECT_EQ(list().activeTask()->getName(), "First");
  EXPECT_EQ(window_.recent_.value(0), "Untitled 2 | " + file);
  EXPECT_EQ(window_.tabs_.value(0), 1);

  // Cancel writes nothing.
  onNextDialog([](QDialog* dialog) { dialog->reject(); });
  controller_->newProject();
  // Three are the two opened at the start and the one just created; the cancelled dialog adds
  // none.
  EXPECT_EQ(list().projects().size(), 3);
}

TEST_F(ProjectControllerTest, SaveAsOverALockOfAnotherInstance) {
  const ProjectPtr project = open(saveProject("Src"));
  ASSERT_TRUE(project);
  QtLockedFile other;
  ASSERT_NO_FATAL_FAILURE(lockAsAnotherInstance(other, "Target"));

  AnsweredQuestions questions;
  // The first answer is for the folder chooser inside the dialog, the second for the lock prompt
  // that follows once the dialog is accepted.
  questions.answer(Answer::directory(path("Target"))).answer(Answer::press(QMessageBox::Save));
  const auto answer = [](QDialog* dialog) {
    auto* form = &static_cast<NewProjectDialog*>(dialog)->form();
    EXPECT_EQ(dialog->windowTitle(), "Save Project As...");
    // Without a folder of its own the project goes straight into "Target", the folder whose lock
    // is held. With the box checked it would get a subfolder and no lock conflict.
    form->create_directory_checkbox->setChecked(false);
    form->project_directory_choose_button->click();
    form->project_name_line_edit->setText("Copy");
    dialog->accept();
  };
  onNextDialog(answer);
  orim_test::MessageLog messages;
  EXPECT_TRUE(controller_->saveProjectAs(project));
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Project Already Open");
  EXPECT_EQ(questions.asked()[1].text,
            "This project seems to be already open by another program instance.\nDo you want to "
            "save it anyway (not recommended)?");
  EXPECT_TRUE(read("Target/Copy.siproj").contains("name=\"Copy\""));
  EXPECT_FALSE(QFile::exists(path("Target/session.orim"))) << "no session without the lock";
  // After the save the same project object belongs to the new place: both its file and its name
  // are those of the copy.
  EXPECT_EQ(project->getProjectFile(), path("Target/Copy.siproj"));
  EXPECT_TRUE(messages.lines.contains("Project \"Copy\" saved."));
  EXPECT_EQ(window_.recent_.value(0), "Copy | " + path("Target/Copy.siproj"));
}

// A save-as refused at the lock prompt leaves the project where it was, and locked there:
// another instance must still be warned before it opens the project a second time.
TEST_F(ProjectControllerTest, ACancelledSaveAsKeepsTheOldLock) {
  const ProjectPtr project = open(saveProject("Src"));
  ASSERT_TRUE(project);
  QtLockedFile other;
  ASSERT_NO_FATAL_FAILURE(lockAsAnotherInstance(other, "Target"));

  AnsweredQuestions questions;
  questions.answer(Answer::directory(path("Target"))).answer(Answer::press(QMessageBox::Cancel));
  onNextDialog([](QDialog* dialog) {
    auto* form = &static_cast<NewProjectDialog*>(dialog)->form();
    form->create_directory_checkbox->setChecked(false);
    form->project_directory_choose_button->click();
    dialog->accept();
  });
  EXPECT_FALSE(controller_->saveProjectAs(project));
  // The folder chooser counts as a question too, so the lock prompt is the second entry.
  EXPECT_EQ(titles(questions), QStringList({"Choose Project Directory", "Project Already Open"}));
  EXPECT_EQ(project->getProjectFile(), path("Src/Src.siproj"));
  // A second handle on the old lock file plays the other instance. Opening the file works for
  // anyone; only taking the lock shows whether the project still holds it, and here that must
  // fail.
  QtLockedFile second(path("Src/project.lock"));
  ASSERT_TRUE(second.open(QIODevice::ReadWrite));
  EXPECT_FALSE(second.lock(QtLockedFile::WriteLock, false));
}

TEST_F(ProjectControllerTest, RenameWritesTheNewFileAndRemovesTheOldOne) {
  const ProjectPtr project = open(saveProject("Old"));
  ASSERT_TRUE(project);
  project->setNonRevertablyModified(true);
  // The empty path saves to the project's own file. This save also leaves a backup beside it,
  // giving the rename a second old file to remove.
  ASSERT_EQ(controller_->saveProjectFile(project, QString(), true, true, true), QString());
  ASSERT_TRUE(QFile::exists(path("Old/Old.siproj.backup")));
  window_.addRecentProject("Old", path("Old/Old.siproj"));

  onNextDialog([](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Rename Project");
    dialog->findChild<QLineEdit*>("new_name_line_edit")->setText("New Name");
    dialog->accept();
  });
  controller_->renameActiveProject();
  EXPECT_EQ(project->getName(), "New Name");
  EXPECT_EQ(project->getProjectFile(), path("Old/New Name.siproj"));
  EXPECT_TRUE(read("Old/New Name.siproj").contains("name=\"New Name\""));
  EXPECT_FALSE(QFile::exists(path("Old/Old.siproj")));
  EXPECT_FALSE(QFile::exists(path("Old/Old.siproj.backup")));
  // The whole list is compared, so an entry left over under the old path would fail as well as a
  // missing new one.
  EXPECT_EQ(window_.recent_, QStringList({"New Name | " + path("Old/New Name.siproj")}));

  // A symbolic link makes both names one file: the file just written stays.
  ASSERT_TRUE(QFile::link("New Name.siproj", path("Old/Linked.siproj")));
  onNextDialog([](QDialog* dialog) {
    dialog->findChild<QLineEdit*>("new_name_line_edit")->setText("Linked");
    dialog->accept();
  });
  controller_->renameActiveProject();
  EXPECT_EQ(project->getProjectFile(), path("Old/Linked.siproj"));
  EXPECT_TRUE(read("Old/Linked.siproj").contains("name=\"Linked\""));
  EXPECT_TRUE(read("Old/New Name.siproj").contains("name=\"Linked\""));

  // Cancel and the unchanged name change nothing.
  onNextDialog([](QDialog* dialog) { dialog->reject(); });
  controller_->renameActiveProject();
  EXPECT_EQ(project->getName(), "Linked");
}

// Another project's file under the new name is not overwritten: the rename is refused and
// both files stay as they were.
TEST_F(ProjectControllerTest, RenameOntoAnotherProjectFileIsRefused) {
  const QString old_file = saveProject("Old");
  const ProjectPtr project = open(old_file);
  ASSERT_TRUE(project);
  // The content is no valid project on purpose of the comparison alone: a single changed byte
  // shows that the file was touched.
  write("Old/Other.siproj", "another project");
  const QByteArray old_bytes = read("Old/Old.siproj");

  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Ok));
  onNextDialog([](QDialog* dialog) {
    dialog->findChild<QLineEdit*>("new_name_line_edit")->setText("Other");
    dialog->accept();
  });
  controller_->renameActiveProject();
  EXPECT_EQ(titles(questions), QStringList({"Cannot Rename Project"}));
  EXPECT_EQ(read("Old/Other.siproj"), "another project");
  // No backup of the other file either: the refusal comes before the save starts to touch anything
  // under the new name.
  EXPECT_FALSE(QFile::exists(path("Old/Other.siproj.backup")));
  EXPECT_EQ(read("Old/Old.siproj"), old_bytes);
  EXPECT_EQ(project->getProjectFile(), old_file);
}

// A project opened read-only lacks the tasks that did not load: its own file is their only
// copy, so a rename (which removes that file and its backup) is refused.
TEST_F(ProjectControllerTest, RenameOfAReadOnlyProjectKeepsItsFile) {
  const QString file = saveProject("Mixed", {"good", "broken"});
  const QByteArray bytes = read("Mixed/Mixed.siproj");
  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Ignore));
  const ProjectPtr project = open(file);
  ASSERT_TRUE(project);
  ASSERT_TRUE(project->isReadOnly());

  questions.answer(Answer::press(QMessageBox::Ok));
  onNextDialog([](QDialog* dialog) {
    dialog->findChild<QLineEdit*>("new_name_line_edit")->setText("Renamed");
    dialog->accept();
  });
  controller_->renameActiveProject();
  // The first title comes from opening the project and the second from the rename, so nothing else
  // was asked in between.
  EXPECT_EQ(titles(questions), QStringList({"Incomplete Project Loaded", "Cannot Rename Project"}));
  // These bytes still include the task that did not load, which the project in memory no longer
  // has.
  EXPECT_EQ(read("Mixed/Mixed.siproj"), bytes);
  EXPECT_FALSE(QFile::exists(path("Mixed/Renamed.siproj")));
  EXPECT_EQ(project->getProjectFile(), file);
}

TEST_F(ProjectControllerTest, TheProjectNamePattern) {
  // Anchoring makes the pattern cover the whole name. Without it "a/b" would pass, because its
  // part "a" matches.
  const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(NewProjectDialog::projectNamePattern()));
  // The cases mark the limits: 127 characters pass and 128 do not, blanks and dots are allowed
  // inside a name but not at either end, and path characters such as the slash and the colon are
  // refused.
  const struct {
    QString name;
    bool valid;
  } cases[] = {
      {"a", true},
      {QString(127, 'x'), true},
      {QString(128, 'x'), false},
      {"Board v1.2 (final)", true},
      {"`!@%^&()_+=;,-", true},
      {" lead", false},
      {"trail ", false},
      {".lead", false},
      {"trail.", false},
      {"", false},
      {"a/b", false},
      {"a:b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pattern.match(c.name).hasMatch(), c.valid) << c.name.toStdString();
}

TEST_F(ProjectControllerTest, PropertiesShowTheTypeNameAsIs) {
  ProjectType type;
  type.id_ = "rd";
  type.short_name_ = "R&D";
  type.long_name_ = "R&D Boards";
  type.file_extension_ = "rdproj";
  type.enabled_ = true;
  ProjectType::registerProjectType(type);
  ProjectPtr project = Project::createEmpty(ProjectType::get("rd"));
  project->setName("Lab");
  QDir(dir_.path()).mkpath("Lab");
  ASSERT_EQ(project->saveToFile(path("Lab/Lab.rdproj"), false, false), QString());
  // The project is put into the list directly instead of being loaded, and made active by hand,
  // because the properties command works on the active project.
  list().add(project);
  list().setActiveProject(project);

  AnsweredQuestions questions;
  // Answers the request to open a location that the button in the dialog triggers, so no file
  // manager starts.
  questions.answer(Answer::url(true));
  onNextDialog([this](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Project Properties");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("project_name_lineedit")->text(), "Lab");
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("project_name_lineedit")->isReadOnly());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("project_location_lineedit")->text(),
              QDir::toNativeSeparators(path("Lab/Lab.rdproj")));
    // The label has no buddy: it shows the ampersand as it is, without underlining "D".
    EXPECT_EQ(dialog->findChild<QLabel*>("project_type_label")->text(), "R&D Boards");
    dialog->findChild<QPushButton*>("open_project_location_button")->click();
    // Closing the dialog is what ends its nested event loop and lets the command below return.
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
  });
  controller_->showActiveProjectProperties();
  ASSERT_EQ(questions.asked().size(), 1u);
  // What gets opened is the folder that holds the project, not the project file itself.
  EXPECT_EQ(questions.asked()[0].start, QUrl::fromLocalFile(path("Lab")).toString());
}

TEST_F(ProjectControllerTest, TaskCommands) {
  const ProjectPtr project = open(saveProject("Tasks", {"Test task"}));
  ASSERT_TRUE(project);
  // The name "Test task" is taken, so the new task becomes "Test task 2"; it is added at the end
  // and made active.
  controller_->newTask(TestTask::kType);
  QStringList names;
  for (const TaskBasePtr& task : project->getTasks()) names << task->getName();
  EXPECT_EQ(names, QStringList({"Test task", "Test task 2"}));
  EXPECT_EQ(list().activeTask(), project->getTasks()[1]);
  EXPECT_TRUE(project->isModified());
  // Saving clears the modified state, so the checks below can tell that answering No changes
  // nothing and answering Yes does.
  ASSERT_EQ(controller_->saveProjectFile(project, QString(), true, true, false), QString());

  controller_->renameActiveTask();
  EXPECT_EQ(window_.renaming_, project->getTasks()[1]);

  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::No)).answer(Answer::press(QMessageBox::Yes));
  controller_->deleteActiveTask();
  EXPECT_EQ(project->getTasks().size(), 2);
  EXPECT_TRUE(list().activeTask());
  EXPECT_FALSE(project->isModified());
  controller_->deleteActiveTask();
  EXPECT_EQ(project->getTasks().size(), 1);
  // Deleting the active task does not move on to a neighbour: one task remains, yet none is
  // active.
  EXPECT_FALSE(list().activeTask());
  EXPECT_TRUE(project->isModified());
  EXPECT_EQ(titles(questions), QStringList({"Delete Task", "Delete Task"}));
  EXPECT_EQ(questions.asked()[0].text, "Do you really want to delete this task?");
  EXPECT_EQ(questions.asked()[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(questions.asked()[0].default_button, QMessageBox::NoButton);

  // Without an active task: silent for delete, a soft assertion for the task folder.
  controller_->deleteActiveTask();
  orim_test::LogCapture log;
  controller_->openActiveTaskDirectory();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: task")) << log.text();
}

TEST_F(ProjectControllerTest, StartUpProjects) {
  const QString a = saveProject("A");
  const QString b = saveProject("B");
  ASSERT_TRUE(open(a));
  ASSERT_TRUE(open(b));
  // B was opened last and is active. Switching to A makes sure that the stored path is that of the
  // active project and not merely of the last one.
  list().setActiveProject(list().getProjectByFile(a));
  controller_->closeAllProjectsForQuit();
  EXPECT_TRUE(list().projects().isEmpty());
  // The stored paths keep the order of the list, and they have to be collected before closing
  // empties it.
  EXPECT_EQ(AppSettings::getValue("ide/open_projects").toStringList(), QStringList({a, b}));
  EXPECT_EQ(AppSettings::getValue("ide/active_project_path").toString(), a);

  // The next first instance reopens both without asking, the stored one active; a project
  // file in upper case on the command line opens too.
  const QString c = path("C/P.SIPROJ");
  QDir(dir_.path()).mkpath("C");
  // The project is saved under its usual name first and then copied, so the file in upper case has
  // valid content.
  ASSERT_TRUE(QFile::copy(saveProject("P"), c));
  AnsweredQuestions questions;
  {
    // The inner block ends this controller, and the projects and locks it holds, before the next
    // controller opens the same file again.
    ProjectController next(&window_);
    // Of these arguments only the project file is opened; the program name, the flag and the text
    // file are passed over. It comes after the two stored projects and does not take the active
    // place from A.
    next.loadStartupProjects({"orim", "--flag", c, path("notes.txt")}, true);
    QStringList names;
    for (const ProjectPtr& p : next.projectList()->projects()) names << p->getName();
    EXPECT_EQ(names, QStringList({"A", "B", "P"}));
    EXPECT_EQ(next.projectList()->activeProject()->getName(), "A");
  }

  // Not the first instance: only the command line.
  ProjectController second(&window_);
  // The settings still name A and B, but with false they are ignored. P is then the only project
  // and becomes the active one.
  second.loadStartupProjects({"orim", c}, false);
  ASSERT_EQ(second.projectList()->projects().size(), 1);
  EXPECT_EQ(second.projectList()->activeProject()->getName(), "P");
  EXPECT_TRUE(questions.asked().empty());
}

TEST_F(ProjectControllerTest, ForwardedArgumentsAreReadLeftToRight) {
  // Two blanks separate arguments, and a backslash before a blank makes that blank part of the
  // argument. In "/w/a", backslash, three blanks, the first blank is kept as "/w/a " and the other
  // two separate. A separator at the end yields an empty last argument, an empty message yields
  // one empty argument, and a backslash before another character stays.
  const struct {
    QString message;
    QStringList arguments;
  } cases[] = {
      {"/bin/orim  --single-instance  /w/my\\ dir/p.siproj",
       {"/bin/orim", "--single-instance", "/w/my dir/p.siproj"}},
      // An argument that ends in a blank keeps it, and the next one starts clean.
      {"/w/a\\   /w/b.siproj", {"/w/a ", "/w/b.siproj"}},
      // Two blanks in a row inside an argument.
      {"/w/a\\ \\ b.siproj", {"/w/a  b.siproj"}},
      {"x  ", {"x", ""}},
      {"", {""}},
      {"back\\slash", {"back\\slash"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProjectController::splitForwardedArguments(c.message), c.arguments)
        << c.message.toStdString();
}

TEST_F(ProjectControllerTest, ForwardedProjectFilesOpenAndRaiseTheWindow) {
  QDir(dir_.path()).mkpath("my dir");
  const QString file = path("my dir/p.siproj");
  ASSERT_TRUE(QFile::copy(saveProject("Forwarded"), file));
  QSignalSpy raised(controller_.get(), &ProjectController::windowActivationRequested);
  // A message without a project file or further arguments, such as this one, must not bring the
  // window to the front.
  controller_->onApplicationMessage("ping");
  EXPECT_EQ(raised.size(), 0);
  // Only the blanks of the path are escaped; the double blanks between the arguments must stay as
  // they are to separate them. The path is copied first because replace changes the string it is
  // called on.
  const QString message =
      QStringLiteral("/bin/orim  --single-instance  ") + QString(file).replace(" ", "\\ ");
  orim_test::MessageLog messages;
  controller_->onApplicationMessage(message);
  EXPECT_EQ(raised.size(), 1);
  ASSERT_TRUE(list().activeProject());
  EXPECT_EQ(list().activeProject()->getName(), "Forwarded");
  EXPECT_TRUE(messages.lines.contains("Project \"Forwarded\" loaded."));

  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Ok));
  // The same file forwarded again still raises the window and shows the box, so forwarded files
  // are opened interactively.
  controller_->onApplicationMessage(message);
  EXPECT_EQ(raised.size(), 2);
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].text, "This project is already open");
}

TEST_F(ProjectControllerTest, AutoSave) {
  // Minutes are limited to 1 through 360 before they become milliseconds: 5 gives 5 * 60000 =
  // 300000, 0 and -3 give 60000, and 100000 gives 360 * 60000 = 21600000. Unlimited, 100000
  // minutes would be 6000000000 ms, more than a 32-bit int holds.
  const struct {
    int minutes;
    int ms;
  } periods[] = {{5, 300000}, {0, 60000}, {-3, 60000}, {360, 21600000}, {100000, 21600000}};
  for (const auto& p : periods)
    EXPECT_EQ(ProjectController::autoSavePeriodMs(p.minutes), p.ms) << p.minutes;

  QTimer* timer = controller_->autoSaveTimer();
  // Both keys were removed in SetUp, so this checks that auto-save is off by default.
  controller_->applyAutoSaveSettings();
  EXPECT_FALSE(timer->isActive());
  AppSettings::setValue("ide/interface_autosave_projects_periodically", true);
  AppSettings::setValue("ide/interface_autosave_period_min", 5);
  controller_->applyAutoSaveSettings();
  ASSERT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 300000);
  // Unchanged settings keep the countdown; a changed period restarts it; off stops it.
  const int id = timer->timerId();
  controller_->applyAutoSaveSettings();
  EXPECT_EQ(timer->timerId(), id);
  AppSettings::setValue("ide/interface_autosave_period_min", 0);
  controller_->applyAutoSaveSettings();
  EXPECT_EQ(timer->interval(), 60000);
  AppSettings::setValue("ide/interface_autosave_projects_periodically", false);
  controller_->applyAutoSaveSettings();
  EXPECT_FALSE(timer->isActive());

  // A tick while a job runs saves nothing; the next one saves.
  const ProjectPtr project = open(saveProject("Auto"));
  ASSERT_TRUE(project);
  project->setNonRevertablyModified(true);
  window_.waiting_ = true;
  orim_test::MessageLog messages;
  // Emits the timer's signal directly, so no minute has to pass; the timer itself is stopped by
  // now, and these are the only ticks. Processing events afterwards lets a queued handler run
  // before the check.
  QMetaObject::invokeMethod(timer, "timeout");
  QCoreApplication::processEvents();
  // The skipped tick leaves the project modified, which is what lets the next tick pick it up.
  EXPECT_TRUE(project->isModified());
  window_.waiting_ = false;
  QMetaObject::invokeMethod(timer, "timeout");
  QCoreApplication::processEvents();
  EXPECT_FALSE(project->isModified());
  EXPECT_EQ(messages.lines, QStringList({"Project \"Auto\" auto-saved."}));
}

TEST_F(ProjectControllerTest, QuitPrompt) {
  // With nothing open there is nothing to ask, and the quit is allowed at once.
  EXPECT_TRUE(controller_->confirmQuit());
  QList<ProjectPtr> projects;
  for (const char* name : {"First", "Second"}) {
    projects << open(saveProject(name));
    ASSERT_TRUE(projects.back());
    projects.back()->setNonRevertablyModified(true);
  }
  ASSERT_TRUE(QDir(path("First")).removeRecursively());

  AnsweredQuestions questions;
  // Save All runs into the missing folder of the first project, and the second answer closes the
  // resulting error box.
  questions.answer(Answer::press(QMessageBox::SaveAll)).answer(Answer::press(QMessageBox::Ok));
  // A failed save calls the quit off, so unsaved work is not lost behind an error box.
  EXPECT_FALSE(controller_->confirmQuit());
  EXPECT_TRUE(projects[1]->isModified()) << "no save after the failed one";
  EXPECT_EQ(titles(questions), QStringList({"Unsaved Data", "Cannot Save Project"}));
  EXPECT_EQ(questions.asked()[0].text, "The following projects are unsaved:\n\tFirst\n\tSecond");
  EXPECT_EQ(questions.asked()[0].buttons,
            QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_EQ(questions.asked()[0].default_button, QMessageBox::SaveAll);

  questions.answer(Answer::press(QMessageBox::Cancel));
  EXPECT_FALSE(controller_->confirmQuit());
  // Discard saves nothing, and the quit still stores every open project.
  questions.answer(Answer::press(QMessageBox::Discard));
  EXPECT_TRUE(controller_->confirmQuit());
  // Closing for the quit asks nothing and saves nothing by itself; the decision was made in
  // confirmQuit, which has to be called first.
  controller_->closeAllProjectsForQuit();
  EXPECT_TRUE(projects[1]->isModified());
  // The first project is stored although its folder no longer exists: the list records what was
  // open and does not check the files.
  EXPECT_EQ(AppSettings::getValue("ide/open_projects").toStringList(),
            QStringList({path("First/First.siproj"), path("Second/Second.siproj")}));
  // The second project was opened last and interactively, which made it the active one.
  EXPECT_EQ(AppSettings::getValue("ide/active_project_path").toString(),
            path("Second/Second.siproj"));
}

}  // namespace
