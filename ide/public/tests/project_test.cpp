// The project document with a task type of the tests: modification state,
// the exact project file, reload, session, task directories and the run of
// all tasks.
#include "ide/public/tests/project_test_support.h"
#include "ide/public/tests/test_task.h"
#include "libraries/support_widgets/unique_names.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QSignalSpy>
#include <QUndoStack>

namespace {

using project_test::FakeWindow;

// Registers the test task type before each test, so a test also works when run by itself.
class ProjectDocumentTest : public project_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    TestTask::registerType();  // a second registration of a type is ignored
  }

  // An `id` of 0 keeps the id given by create(), which is never 0. The returned pointer does not
  // own the task: it stays valid while the project, or a TaskBasePtr held by the test, keeps the
  // task.
  TestTask* addTask(const ProjectPtr& project, const QString& name, quint64 id = 0) {
    TaskBasePtr task = TaskBase::create(TestTask::kType, project.data());
    EXPECT_TRUE(task);
    if (id != 0)
      task->setId(id);
    task->setName(name);  // flagged: adding clears it
    project->addTask(task);
    return static_cast<TestTask*>(task.data());
  }
};

TEST_F(ProjectDocumentTest, ModificationStateAndTheExactProjectFile) {
  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  project->setName("Demo");
  EXPECT_TRUE(project->isModified());
  ASSERT_EQ(project->saveToFile(path("Demo.siproj"), true, true), QString());
  EXPECT_FALSE(project->isModified());

  // Created after the first save, so the signals of that save are not recorded.
  QSignalSpy modified(project.data(), &Project::modifiedChanged);
  // 0x1f must be padded with zeros to 16 digits, while the second id fills all 16 and sets the top
  // bit, which a signed conversion would get wrong. The second name needs escaping in XML.
  TestTask* first = addTask(project, "First", 0x1f);
  TestTask* second = addTask(project, "Second & <more>", 0xabcdef0123456789ULL);
  // Adding tasks does not count as a change: the flag set by setName() is cleared on the way in,
  // and the project sends no signal.
  EXPECT_FALSE(project->isModified());
  EXPECT_FALSE(first->isNonRevertablyModified());
  EXPECT_TRUE(modified.isEmpty());

  // Two kinds of change follow: a rename sets the task's own flag, an edit of the content goes to
  // its undo stack. The project must count both as modified, and the save must reset both.
  first->setName("Renamed");
  ASSERT_EQ(modified.size(), 1);
  EXPECT_EQ(modified.takeFirst().at(0).toBool(), true);
  second->editContent("tabs\tand lines");
  EXPECT_TRUE(project->isModified());
  EXPECT_FALSE(second->getUndoStack()->isClean());

  // Removes what the edit may have recorded, so that last() below can only come from the save.
  modified.clear();
  ASSERT_EQ(project->save(true, true), QString());
  EXPECT_FALSE(project->isModified());
  EXPECT_TRUE(second->getUndoStack()->isClean());
  ASSERT_FALSE(modified.isEmpty());
  EXPECT_EQ(modified.last().at(0).toBool(), false);
  // Tasks appear in the order they were added, and empty content is written as a start and an end
  // tag. The comparison covers every byte, tabs included.
  EXPECT_EQ(read("Demo.siproj").toStdString(),
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!DOCTYPE PelzoProject>\n"
                        "<!--PELZO project file-->\n"
                        "<project version=\"1\" name=\"Demo\" type=\"si\">\n"
                        "\t<task type=\"test_task\" id=\"000000000000001f\" title=\"Renamed\">\n"
                        "\t\t<content></content>\n"
                        "\t</task>\n"
                        "\t<task type=\"test_task\" id=\"abcdef0123456789\" title=\"Second &amp; "
                        "&lt;more&gt;\">\n"
                        "\t\t<content>tabs\tand lines</content>\n"
                        "\t</task>\n"
                        "</project>\n"));
  // The first save had no earlier content to keep; the second kept the first.
  EXPECT_TRUE(read("Demo.siproj.backup").contains("<project version=\"1\" name=\"Demo\""));

  // Task directories: the project directory and the id in 16 hex digits.
  EXPECT_EQ(first->getTaskDir(), QDir(dir_.path()).absolutePath() + "/000000000000001f");
  // Puts a plain file where the first task's directory would be. getTaskDir() then returns an
  // empty string and logs the reason, so callers must be ready for an empty path.
  write("000000000000001f", "a file");
  orim_test::LogCapture log;
  EXPECT_EQ(first->getTaskDir(), QString());
  EXPECT_TRUE(log.contains("is a file.")) << log.text();

  // Reloaded by another object of this process, which the lock refuses.
  QString error;
  QStringList failed;
  // `project` is still alive and holds the lock since its save.
  ProjectPtr locked = Project::createFromFile(path("Demo.siproj"), true, true, error, failed);
  EXPECT_EQ(error, "Cannot load project file: Cannot obtain file lock.");
  EXPECT_TRUE(locked->isLockFailed());
  // `error` still contains the text of the refused load, so the check below also requires
  // createFromFile() to clear it.
  ProjectPtr again = Project::createFromFile(path("Demo.siproj"), false, true, error, failed);
  ASSERT_EQ(error, QString());
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_FALSE(again->isModified());
  EXPECT_FALSE(again->isReadOnly());
  EXPECT_EQ(again->getName(), "Demo");
  EXPECT_EQ(again->getProjectType().id_, "si");
  ASSERT_EQ(again->getTasks().size(), 2);
  EXPECT_EQ(again->getTasks()[0]->getName(), "Renamed");
  EXPECT_EQ(again->getTasks()[0]->getId(), 0x1fu);
  EXPECT_EQ(again->getTasks()[1]->getName(), "Second & <more>");
  EXPECT_EQ(again->getTasks()[1]->getId(), 0xabcdef0123456789ULL);
  EXPECT_EQ(static_cast<TestTask*>(again->getTasks()[1].data())->content_, "tabs\tand lines");
  EXPECT_EQ(again->getTaskByName("renamed"), TaskBasePtr());  // case-sensitive
}

TEST_F(ProjectDocumentTest, TasksMarkedRemovedAndFailedTaskLoads) {
  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  project->setName("P");
  TestTask* kept = addTask(project, "kept");
  TestTask* gone = addTask(project, "gone");
  addTask(project, "broken");
  // A second reference keeps the task alive after the save drops it from the project. Making it
  // from the plain pointer is correct because the count is stored in the task itself.
  TaskBasePtr gone_ptr(gone);
  // Made active first, to show that marking the active task removed also leaves the project
  // without an active one.
  project->setActiveTask(gone_ptr);
  EXPECT_TRUE(project->markTaskRemoved(gone_ptr));
  EXPECT_EQ(project->getActiveTask(), TaskBasePtr());
  EXPECT_EQ(project->getTasks().size(), 2);
  EXPECT_EQ(project->getTaskByName("gone"), TaskBasePtr());
  gone->setNonRevertablyModified(true);
  EXPECT_TRUE(project->isModified());  // a removed task still counts until the save
  ASSERT_EQ(project->saveToFile(path("p.siproj"), false, false), QString());
  // Three tasks were added and one was marked removed. getTasks() left it out at once; after the
  // save it is gone from getAllTasks() as well.
  EXPECT_EQ(project->getAllTasks().size(), 2);
  EXPECT_FALSE(read("p.siproj").contains("gone"));

  QString error;
  QStringList failed;
  ProjectPtr again = Project::createFromFile(path("p.siproj"), false, true, error, failed);
  EXPECT_EQ(error, QString());
  // Two tasks were saved and one of them fails to load. Its error text is passed on, the other
  // task is kept, and the project becomes read-only so that a save cannot drop the failed task
  // from the file.
  EXPECT_EQ(failed, QStringList({"The task is broken."}));
  EXPECT_TRUE(again->isReadOnly());
  ASSERT_EQ(again->getTasks().size(), 1);
  EXPECT_EQ(again->getTasks()[0]->getId(), kept->getId());
}

TEST_F(ProjectDocumentTest, SessionRestoresTheActiveTaskAndTheTreeNode) {
  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  project->setName("S");
  TestTask* a = addTask(project, "a");
  TestTask* b = addTask(project, "b");
  ASSERT_EQ(project->saveToFile(path("s.siproj"), false, false), QString());
  FakeWindow window;
  project->setWindowInterface(&window);
  window.expanded_[path("s.siproj")] = true;
  b->view_ = "zoomed";
  // The second task is chosen, so a reload that simply picked the first one would be noticed.
  project->setActiveTask(TaskBasePtr(b));
  ASSERT_EQ(project->saveSession(), QString());
  const QByteArray session = read("session.orim");
  // Compares the beginning alone, up to the first task entry; the ids of these tasks are not
  // fixed, so the active one is formatted from the task.
  EXPECT_TRUE(
      session.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE PelzoProjectSession>\n"
                         "<!--PELZO project session file-->\n"
                         "<projectSession version=\"1\" name=\"S\" activeTask=\"" +
                         formatInstanceId(b->getId()).toUtf8() +
                         "\" treeNodeExpanded=\"true\">\n\t<taskSession taskId=\""))
      << session.toStdString();

  QString error;
  QStringList failed;
  ProjectPtr again = Project::createFromFile(path("s.siproj"), false, true, error, failed);
  ASSERT_EQ(error, QString());
  FakeWindow other;
  again->setWindowInterface(&other);
  ASSERT_EQ(again->loadSession(), QString());
  ASSERT_TRUE(again->getActiveTask());
  EXPECT_EQ(again->getActiveTask()->getId(), b->getId());
  EXPECT_EQ(static_cast<TestTask*>(again->getActiveTask().data())->view_, "zoomed");
  EXPECT_EQ(static_cast<TestTask*>(again->getTasks()[0].data())->setup_gui_calls_, 1);
  EXPECT_TRUE(other.expanded_.value(path("s.siproj"), false));
  (void)a;

  // Only the exact text "false" collapses the node.
  struct Case {
    const char* value;
    bool expanded;
  };
  const Case cases[] = {{"false", false}, {"False", true}, {"0", true}, {"true", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    QByteArray text = session;
    // Each round changes a fresh copy of the saved text, so the replacement finds "true" every
    // time.
    text.replace("treeNodeExpanded=\"true\"", QByteArray("treeNodeExpanded=\"") + c.value + "\"");
    write("session.orim", text);
    // value() returns false for a path that has no entry. Without the clearing, a value from the
    // round before could pass for the new one.
    other.expanded_.clear();
    ASSERT_EQ(again->loadSession(), QString());
    EXPECT_EQ(other.expanded_.value(path("s.siproj")), c.expanded);
  }
  // An unknown task id is skipped; the entries after it are still read.
  QByteArray unknown = session;
  // The replacement applies to both entries, so an unknown one comes before each real one. The id
  // is read as hex and logged with 16 digits: 77 becomes 0000000000000077.
  unknown.replace("<taskSession taskId=\"", "<taskSession taskId=\"77\"/><taskSession taskId=\"");
  write("session.orim", unknown);
  orim_test::LogCapture log;
  ASSERT_EQ(again->loadSession(), QString());
  EXPECT_TRUE(log.contains("taskSession with unknown id \"0000000000000077\" encountered"))
      << log.text();
  EXPECT_EQ(again->getActiveTask()->getId(), b->getId());

  // Without a window the node reads as collapsed and nothing is asked.
  project->setWindowInterface(nullptr);
  ASSERT_EQ(project->saveSession(), QString());
  // The same project saved "true" earlier, so the value is not carried over from that session.
  EXPECT_TRUE(read("session.orim").contains("treeNodeExpanded=\"false\""));
}

TEST_F(ProjectDocumentTest, RunOfAllTasks) {
  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  TestTask* at_once = addTask(project, "at once");
  TestTask* later = addTask(project, "later");
  TestTask* failing = addTask(project, "failing");
  TestTask* never = addTask(project, "never");
  at_once->mode_ = TestTask::FinishAtOnce;
  failing->mode_ = TestTask::FailLater;
  (void)later;
  (void)never;

  orim_test::MessageLog messages;
  // With -1 no task is current, so the next step begins at index 0.
  project->setCurrentTaskIndex(-1);
  project->executeNextTask(true);
  // The task that finished at once is followed within the same call.
  EXPECT_EQ(messages.lines, QStringList({"\nCalculating task \"at once\"\n",
                                         "\nFinished calculating task \"at once\"",
                                         "\nCalculating task \"later\"\n"}));
  // Index 0 finished inside the call and the run moved on to 1, "later", which reports its end
  // through the event loop.
  EXPECT_EQ(project->getCurrentTaskIndex(), 1);
  // waitUntil() lets events run, without which "later" would never report. The run is over when
  // the index is -1 again.
  ASSERT_TRUE(waitUntil([&] { return project->getCurrentTaskIndex() == -1; }));
  // mid(3) skips the three lines checked above. The failing task gets a start line but no finish
  // line, and "never" gets none: a failure ends the run.
  EXPECT_EQ(messages.lines.mid(3), QStringList({"\nFinished calculating task \"later\"",
                                                "\nCalculating task \"failing\"\n"}));

  // Nothing to run: the index ends at -1 at once.
  ProjectPtr empty = Project::createEmpty(ProjectType::get("si"));
  empty->setCurrentTaskIndex(-1);
  empty->executeNextTask(true);
  EXPECT_EQ(empty->getCurrentTaskIndex(), -1);
}

}  // namespace
