// Project and session files while no task type is registered (this program
// registers none): the texts the files return, the lock against other
// processes and objects, and a save that fails while writing.
#include "ide/public/tests/project_test_support.h"
#include "platform/qt_locked_file.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Saved files are compared with this text byte for byte, so the line breaks matter as much as the
// words.
const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PelzoProject>\n"
    "<!--PELZO project file-->\n";

// `root_attributes` is ready XML and goes in unescaped. Without children the root is still written
// as a start tag, a line break and an end tag; a saved project with no tasks uses the short form
// `<project .../>` instead, which the read-only test allows for.
QByteArray projectText(const QByteArray& root_attributes, const QByteArray& children = "") {
  return kHead + "<project " + root_attributes + ">\n" + children + "</project>\n";
}

// Neither type is registered in this program, so both tasks fail to load. The second one has a
// child element, so skipping it must go on to its end tag, and `<note/>` is an element that is no
// task at all.
const QByteArray kTwoTasks =
    projectText("version=\"1\" name=\"Demo\" type=\"si\"",
                "\t<task type=\"delta_l\" id=\"01\" title=\"First\"/>\n"
                "\t<note/>\n"
                "\t<task type=\"com\" id=\"02\" title=\"Second\"><x/></task>\n");

class ProjectFileTest : public project_test::ProjectTest {
 protected:
  // Runs `body` in a child process and returns its exit code.
  static int inChild(const std::function<int()>& body) {
    // The child works on a copy of this process's memory, so signal handling and resource limits
    // changed in `body` do not reach the tests that follow. Files it writes are shared, and the
    // parent can examine them afterwards.
    const pid_t pid = fork();
    // _exit() ends the child without destructors, exit handlers or a flush of copied stdio
    // buffers; a plain return would carry on running the test program a second time.
    if (pid == 0)
      _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit codes lie between 0 and 255, so -1 cannot be mistaken for one: it stands for a child
    // ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Returns the error text, empty on success; tasks that could not be loaded go to `failed` and do
  // not make the load itself an error. Without `out` the project is released on return and its
  // lock with it, so a test that wants to keep the lock must pass `out`.
  QString load(const QString& name, QStringList* failed = nullptr, bool take_lock = false,
               ProjectPtr* out = nullptr) {
    QString error;
    QStringList tasks;
    ProjectPtr project = Project::createFromFile(path(name), take_lock, true, error, tasks);
    // Both outputs are filled after a refused load too: the lock test asks such a project for
    // isLockFailed().
    if (failed != nullptr)
      *failed = tasks;
    if (out != nullptr)
      *out = project;
    return error;
  }
};

TEST_F(ProjectFileTest, RegistriesWithoutTaskTypes) {
  orim_test::LogCapture log;
  registerBuiltinProjectTypes();
  // `again` is a separate object with the id "si" and another long name. Registering it is refused
  // because of the id, and the check for "Signal Integrity" further down shows that the first
  // entry was kept.
  ProjectType again = ProjectType::get("si");
  again.long_name_ = "Other";
  ProjectType::registerProjectType(again);
  EXPECT_TRUE(
      log.contains("ProjectType::registerProjectType(): Project type \"si\" registered "
                   "already."))
      << log.text();
  QStringList ids;
  // The list is compared in order, so the sequence si, fdtd, rack is part of what is tested.
  for (const ProjectType& type : ProjectType::getAll(false, true)) ids << type.id_;
  EXPECT_EQ(ids, QStringList({"si", "fdtd", "rack"}));
  EXPECT_EQ(ProjectType::get("si").long_name_, "Signal Integrity");
  EXPECT_EQ(ProjectType::get("si").file_extension_, "siproj");
  EXPECT_TRUE(ProjectType::getAll(true, true).isEmpty());
  // Ids are case-sensitive. An id that is not found yields a type whose `enabled_` is false, so
  // callers test that flag rather than a null pointer.
  EXPECT_FALSE(ProjectType::get("SI").enabled_);
  EXPECT_TRUE(ProjectType::get("si").getTaskTypes().isEmpty());
  EXPECT_EQ(TaskBase::create("anything", nullptr), TaskBasePtr());
}

TEST_F(ProjectFileTest, TasksOfUnknownTypesLeaveTheProjectReadOnly) {
  write("Demo.siproj", kTwoTasks);
  QStringList failed;
  ProjectPtr project;
  // The load succeeds although both tasks fail; their texts arrive in `failed` in file order.
  ASSERT_EQ(load("Demo.siproj", &failed, false, &project), QString());
  EXPECT_EQ(failed, QStringList({"Task \"First\" has the type \"delta_l\", which does not exist.",
                                 "Task \"Second\" has the type \"com\", which does not exist."}));
  EXPECT_TRUE(project->getTasks().isEmpty());
  EXPECT_TRUE(project->isReadOnly());
  // The project now has no tasks, so writing it over its own file would lose the two that could
  // not be read. That is why save() is refused and the file must keep its bytes.
  EXPECT_EQ(project->save(false, false),
            "Cannot save project file: The project was opened in read-only mode. You may save it "
            "to another destination.");
  EXPECT_EQ(read("Demo.siproj"), kTwoTasks);
  // Another destination is allowed, since the source stays whole, and the project is writable from
  // then on.
  ASSERT_EQ(project->saveToFile(path("copy.siproj"), false, false), QString());
  EXPECT_FALSE(project->isReadOnly());
  // The replacement turns the end `type="si">`, line break, `</project>` into `type="si"/>`, the
  // form in which a root without children is saved. The line break after it stays.
  EXPECT_EQ(read("copy.siproj"), projectText("version=\"1\" name=\"Demo\" type=\"si\"")
                                     .replace("type=\"si\">\n</project>", "type=\"si\"/>"));
}

TEST_F(ProjectFileTest, ReturnedTexts) {
  // resize() sets the length without writing the content: 100 * 1024 * 1024 = 104857600 bytes,
  // exactly the largest size accepted.
  QFile sparse(path("big.siproj"));
  ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
  ASSERT_TRUE(sparse.resize(100LL * 1024 * 1024));
  sparse.close();
  write("Demo.SIPROJ", projectText("version=\"1\" name=\"D\" type=\"si\""));
  write("demo.siproj.xml", projectText("version=\"1\" name=\"D\" type=\"si\""));
  write("empty.siproj", "");
  write("v15.siproj", projectText("version=\"1.5\" name=\"D\" type=\"si\""));
  write("v2.siproj", projectText("version=\"2\" name=\"D\" type=\"si\""));
  // The extension is accepted and the load fails later, at the type attribute.
  write("unknown.rackproj", projectText("version=\"1\" name=\"D\" type=\"nope\""));
  write("note.siproj", kTwoTasks);

  const QString not_project = "Cannot load project: The specified file is not a project file.";
  // `run` holds the whole case, setup included, and is called when the loop reaches it. An empty
  // `expected` means success.
  struct Case {
    const char* name;
    std::function<QString()> run;
    QString expected;
  };
  // The order counts: the cases share one directory, and some build on or must avoid files left by
  // those before them.
  const Case cases[] = {
      {"extension in any case", [&] { return load("Demo.SIPROJ"); }, ""},
      {"extension not at the end", [&] { return load("demo.siproj.xml"); },
       "The specified file is not a Calvorin project file."},
      {"missing file", [&] { return load("none.siproj"); }, "The specified file doesn't exist."},
      {"exactly 100 MiB is read", [&] { return load("big.siproj"); }, not_project},
      {"one byte more is refused",
       [&] {
         // Grows the file of the case before to 104857601 bytes, so that case has to run first.
         QFile file(path("big.siproj"));
         file.open(QIODevice::ReadWrite);
         file.resize(100LL * 1024 * 1024 + 1);
         file.close();
         return load("big.siproj");
       },
       "The specified file exceeds the maximum allowed size of 100 MiB."},
      {"empty file", [&] { return load("empty.siproj"); }, not_project},
      {"version 1.5", [&] { return load("v15.siproj"); }, ""},
      {"version 2", [&] { return load("v2.siproj"); },
       "Cannot load project: The file is not a Calvorin project version 1.0 file."},
      {"unknown project type", [&] { return load("unknown.rackproj"); },
       "Cannot load project: Project has unknown type."},
      {"an element between tasks is skipped",
       [&] {
         // Joins the error text and the number of failed tasks: "2" means no error, two failed
         // tasks and nothing reported for `<note/>`.
         QStringList failed;
         const QString error = load("note.siproj", &failed);
         return error + QString::number(failed.size());
       },
       "2"},
      {"save without a file",
       [&] { return Project::createEmpty(ProjectType::get("si"))->save(false, false); },
       "Cannot save project file: No project file set."},
      {"an empty target keeps the older backup",
       [&] {
         // A save normally keeps the earlier content as the backup. Here that content is empty,
         // and replacing "older" with it would destroy the last useful copy.
         write("e.siproj", "");
         write("e.siproj.backup", "older");
         ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
         const QString error = project->saveToFile(path("e.siproj"), false, false);
         return error + read("e.siproj.backup");
       },
       "older"},
      {"session of a project never saved",
       [&] { return Project::createEmpty(ProjectType::get("si"))->loadSession(); },
       "Cannot load project session file: No project loaded."},
      {"session under another name",
       [&] {
         // Both projects are saved in the same directory and therefore share one session.orim. The
         // second finds the session of the first and must refuse it by the project name.
         ProjectPtr first = Project::createEmpty(ProjectType::get("si"));
         first->setName("One");
         first->saveToFile(path("one.siproj"), false, false);
         first->saveSession();
         ProjectPtr second = Project::createEmpty(ProjectType::get("si"));
         second->setName("Two");
         second->saveToFile(path("two.siproj"), false, false);
         return second->loadSession();
       },
       "Project name in session file (One) differs from actual project name (Two)."},
      // A FIFO in a file's place is refused at once instead of waiting for a writer.
      {"a FIFO as the project file",
       [&] {
         mkfifo(QFile::encodeName(path("fifo.siproj")).constData(), 0600);
         return load("fifo.siproj");
       },
       "Cannot read project file: Not a regular file."},
      {"a FIFO as the session file",
       [&] {
         // The case before left a session.orim in the main directory, where mkfifo() would fail
         // because the name is taken; a directory of its own avoids that.
         QDir(dir_.path()).mkdir("piped");
         ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
         project->saveToFile(path("piped/p.siproj"), false, false);
         mkfifo(QFile::encodeName(path("piped/session.orim")).constData(), 0600);
         return project->loadSession();
       },
       "Cannot read project session file: Not a regular file."},
      {"a session file over 100 MiB",
       [&] {
         QDir(dir_.path()).mkdir("huge");
         ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
         project->saveToFile(path("huge/h.siproj"), false, false);
         QFile session(path("huge/session.orim"));
         session.open(QIODevice::WriteOnly);
         session.resize(100LL * 1024 * 1024 + 1);
         session.close();
         return project->loadSession();
       },
       "The specified file exceeds the maximum allowed size."},
      {"no session file",
       [&] {
         // A fresh directory again, since the main one already holds a session file.
         QDir(dir_.path()).mkdir("lonely");
         ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
         project->saveToFile(path("lonely/l.siproj"), false, false);
         return project->loadSession();
       },
       "The specified file doesn't exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.expected);
  }
}

TEST_F(ProjectFileTest, TheLockKeepsOutOtherProcessesAndObjects) {
  write("Demo.siproj", projectText("version=\"1\" name=\"Demo\" type=\"si\""));
  // `ready` carries the holder's result to the parent, `release` tells the holder that it may
  // exit.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    QtLockedFile lock(path("project.lock"));
    const bool locked = lock.open(QIODevice::WriteOnly) && lock.lock(QtLockedFile::WriteLock);
    // Sends 1 when the lock was obtained and 0 otherwise, so a holder that could not lock fails
    // the test at once instead of making the later checks misleading.
    char byte = locked ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  // Blocks until the holder has reported; without this wait the first load could get the lock
  // before the holder does.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);

  ProjectPtr project;
  EXPECT_EQ(load("Demo.siproj", nullptr, true, &project),
            "Cannot load project file: Cannot obtain file lock.");
  EXPECT_TRUE(project->isLockFailed());
  ProjectPtr unlocked;
  // A load that does not ask for the lock works while another process holds it.
  ASSERT_EQ(load("Demo.siproj", nullptr, false, &unlocked), QString());
  // With both flags true, a lock that cannot be obtained fails the save. With the last one false
  // the same save goes through, and isLockFailed() records that the project has no lock.
  EXPECT_EQ(unlocked->saveToFile(path("Demo.siproj"), true, true),
            "Cannot save project file: Cannot obtain file lock.");
  EXPECT_EQ(unlocked->saveToFile(path("Demo.siproj"), true, false), QString());
  EXPECT_TRUE(unlocked->isLockFailed());

  (void)!::write(release[1], &byte, 1);
  // The holder's lock is gone at the latest when its process ends, so the next load must wait for
  // that.
  waitpid(holder, nullptr, 0);

  // Now this process holds it; a second project object is refused too.
  ProjectPtr owner;
  ASSERT_EQ(load("Demo.siproj", nullptr, true, &owner), QString());
  ProjectPtr second;
  EXPECT_EQ(load("Demo.siproj", nullptr, true, &second),
            "Cannot load project file: Cannot obtain file lock.");
  // Drops the last reference to the project and so frees the lock for the load below.
  owner.reset();
  EXPECT_EQ(load("Demo.siproj", nullptr, true), QString());

  // A lock file that cannot be opened at all: the project loads without a lock.
  QDir(dir_.path()).mkpath("odd/project.lock");
  write("odd/Odd.siproj", projectText("version=\"1\" name=\"Odd\" type=\"si\""));
  // A directory stands under the lock file's name, so opening it fails. This differs from a lock
  // held by someone else, which refuses the load.
  EXPECT_EQ(load("odd/Odd.siproj", nullptr, true), QString());
  // A lock file that may only be read is locked all the same.
  if (geteuid() != 0) {
    // Root may write to a file whatever its permission bits say, so the case would prove nothing
    // there.
    QDir(dir_.path()).mkdir("ro");
    write("ro/Ro.siproj", projectText("version=\"1\" name=\"Ro\" type=\"si\""));
    write("ro/project.lock", "");
    QFile::setPermissions(path("ro/project.lock"), QFile::ReadOwner);
    ProjectPtr reader;
    EXPECT_EQ(load("ro/Ro.siproj", nullptr, true, &reader), QString());
    // `reader` is still alive. The refusal shows that it really holds the lock and did not just
    // load without one, as in the case above.
    EXPECT_EQ(load("ro/Ro.siproj", nullptr, true),
              "Cannot load project file: Cannot obtain file lock.");
  }
}

TEST_F(ProjectFileTest, AFailedWriteLeavesThePreviousFile) {
  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  // The name makes the file longer than the 256 bytes allowed in the child below, so a save that
  // wrote over it in place would leave a visibly different file.
  project->setName(QString(400, QLatin1Char('n')));
  ASSERT_EQ(project->saveToFile(path("Big.siproj"), false, false), QString());
  const QByteArray before = read("Big.siproj");
  project->setName(QString(900, QLatin1Char('m')));
  const int code = inChild([&] {
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that saveToFile() can return.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256, 256};
    setrlimit(RLIMIT_FSIZE, &limit);
    const QString error = project->saveToFile(path("Big.siproj"), false, false);
    // The prefix is 26 characters long, so a larger size means that a reason follows it.
    return error.startsWith("Cannot save project file: ") && error.size() > 26 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read("Big.siproj"), before);
}

}  // namespace
