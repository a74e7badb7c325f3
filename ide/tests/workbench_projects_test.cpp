// Projects in the workbench of this process, with the task type of the project tests (orim
// has none): the projects of the last quit and of the command line at start, --no-autoload,
// the auto-save timer, files forwarded by a second instance and the quit prompt.

#include "ide/ide_application.h"
#include "ide/ide_window.h"
#include "ide/project_controller.h"
#include "ide/public/project_type.h"
#include "ide/public/tests/test_task.h"
#include "ide/tests/workbench_test.h"
#include "libraries/support/app_settings.h"
#include "testing/event_loop.h"
#include "testing/widgets/answered_questions.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;

class WorkbenchProjects : public ide_test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    if (HasFatalFailure())
      return;
    static const bool registered = [] {
      registerBuiltinProjectTypes();
      TestTask::registerType();
      return true;
    }();
    (void)registered;
  }

  // Starts the workbench with the arguments; `settings` runs before the event loop, so before
  // the start-up projects and the auto-save timer read their keys.
  void start(const QStringList& arguments, const std::function<void()>& settings = {}) {
    startWorkbench(arguments, [&] {
      for (const char* key : {"ide/open_projects", "ide/active_project_path",
                              "ide/interface_autosave_projects_periodically"})
        AppSettings::remove(QString::fromLatin1(key));
      if (settings)
        settings();
    });
    if (HasFatalFailure())
      return;
    // Past the start-up timers (due 100 to 120 ms after the start): a timer of
    // the test made after them and due later fires after them, however late
    // a loaded machine gets to them; what they posted is handled then.
    bool past = false;
    QTimer::singleShot(300, Qt::PreciseTimer, window_, [&past] { past = true; });
    ASSERT_TRUE(waitUntil([&past] { return past; }, 60000));
    QCoreApplication::processEvents();
  }

  // A saved project "<name>/<name>.siproj" below the working folder.
  QString saveProject(const QString& name) {
    ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
    project->setName(name);
    QDir(folder_.path()).mkpath(name);
    const QString file = QDir(folder_.path()).filePath(name + "/" + name + ".siproj");
    EXPECT_EQ(project->saveToFile(file, false, false), QString());
    return file;
  }
  QStringList openNames() const {
    QStringList names;
    for (const ProjectPtr& p : window_->projects()->projectList()->projects())
      names << p->getName();
    return names;
  }
  QString activeName() const {
    const ProjectPtr p = window_->projects()->projectList()->activeProject();
    return p ? p->getName() : QString("none");
  }
  QString pane() const { return window_->form().output_dock_text_edit->toPlainText(); }
};

TEST_F(WorkbenchProjects, TheProjectsOfTheLastQuitComeBackWithTheActiveOne) {
  const QString a = saveProject("A");
  const QString b = saveProject("B");
  AnsweredQuestions questions;
  start({"orim"}, [&] {
    AppSettings::setValue("ide/open_projects", QStringList({a, b}));
    AppSettings::setValue("ide/active_project_path", b);
    AppSettings::setValue("ide/interface_autosave_projects_periodically", true);
    AppSettings::setValue("ide/interface_autosave_period_min", 5);
  });
  EXPECT_EQ(openNames(), QStringList({"A", "B"}));
  EXPECT_EQ(activeName(), "B");
  EXPECT_TRUE(window_->projects()->autoSaveTimer()->isActive());
  EXPECT_EQ(window_->projects()->autoSaveTimer()->interval(), 300000);

  // Quitting with Discard keeps the projects unsaved but stores every one for the next start.
  window_->projects()->projectList()->projects()[0]->setNonRevertablyModified(true);
  questions.answer(Answer::press(QMessageBox::Discard));
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(AppSettings::getValue("ide/open_projects").toStringList(), QStringList({a, b}));
  EXPECT_EQ(AppSettings::getValue("ide/active_project_path").toString(), b);
}

TEST_F(WorkbenchProjects, NoAutoloadSkipsTheStartUpProjects) {
  const QString a = saveProject("A");
  start({"orim", "--no-autoload", saveProject("P")},
        [&] { AppSettings::setValue("ide/open_projects", QStringList({a})); });
  EXPECT_EQ(openNames(), QStringList());
}

TEST_F(WorkbenchProjects, ForwardedFilesOpenAndRaiseTheWindow) {
  QDir(folder_.path()).mkpath("my dir");
  ASSERT_TRUE(
      QFile::rename(saveProject("Forwarded"), QDir(folder_.path()).filePath("my dir/p.siproj")));
  start({"orim"});
  QSignalSpy raised(window_, &IdeWindow::windowActivationRequested);
  window_->onApplicationMessageReceived("ping");
  EXPECT_EQ(raised.size(), 0);
  EXPECT_EQ(openNames(), QStringList());

  const QString message =
      IdeApplication::forwardedArgumentsText({ORIM_BINARY, "--single-instance", "my dir/p.siproj"});
  window_->onApplicationMessageReceived(message);
  EXPECT_EQ(raised.size(), 1);
  EXPECT_EQ(activeName(), "Forwarded");
  const QString file = QDir(folder_.path()).filePath("my dir/p.siproj");
  EXPECT_TRUE(pane().contains("Loading project \"" + QDir::toNativeSeparators(file) + "\"..."))
      << pane().toStdString();
  EXPECT_TRUE(pane().contains("Project \"Forwarded\" loaded.")) << pane().toStdString();

  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Ok));
  window_->onApplicationMessageReceived(message);
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].text, "This project is already open");
  EXPECT_EQ(raised.size(), 2);
}

TEST_F(WorkbenchProjects, AFailedSaveAllKeepsTheWindowOpen) {
  const QString first = saveProject("First");
  // Project files of the command line are known by their extension in any letter case.
  const QString second = QFileInfo(saveProject("Second")).absolutePath() + "/Second.SIPROJ";
  ASSERT_TRUE(QFile::rename(QFileInfo(second).absolutePath() + "/Second.siproj", second));
  start({"orim", first, second});
  ASSERT_EQ(openNames(), QStringList({"First", "Second"}));
  for (const ProjectPtr& p : window_->projects()->projectList()->projects())
    p->setNonRevertablyModified(true);
  ASSERT_TRUE(QDir(QFileInfo(first).absolutePath()).removeRecursively());

  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::SaveAll)).answer(Answer::press(QMessageBox::Ok));
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(openNames(), QStringList({"First", "Second"}));
  EXPECT_TRUE(window_->projects()->projectList()->projects()[1]->isModified());
  EXPECT_EQ(questions.asked()[0].title, "Unsaved Data");
  EXPECT_EQ(questions.asked()[1].title, "Cannot Save Project");
}

TEST_F(WorkbenchProjects, ARecentProjectOpensAndMovesToTheTop) {
  const QString a = saveProject("A");
  const QString b = saveProject("B");
  start({"orim"});
  window_->addRecentProject("Old name of A", a);
  window_->addRecentProject("B", b);
  ASSERT_EQ(window_->recentProjects().value(1).second, a);
  window_->recentProjectsMenu()->actions().at(1)->trigger();
  // Opened after the menu has closed, under its current name, at the top of the list.
  EXPECT_TRUE(openNames().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !openNames().isEmpty(); }));
  EXPECT_EQ(activeName(), "A");
  EXPECT_EQ(window_->recentProjects().value(0), qMakePair(QString("A"), a));
  EXPECT_EQ(window_->recentProjects().size(), 2);
  EXPECT_EQ(window_->currentSidebarTab(), 1);
}

TEST_F(WorkbenchProjects, AClosedProjectOpensAgainWithoutALockQuestion) {
  const QString file = saveProject("Again");
  start({"orim"});
  AnsweredQuestions questions;
  ASSERT_TRUE(window_->loadProject(file, true));
  window_->setCurrentProjectToolTab(1);
  window_->form().action_close_current_ptw->trigger();
  EXPECT_TRUE(openNames().isEmpty());
  spinFor(50);
  EXPECT_TRUE(window_->loadProject(file, true));
  EXPECT_TRUE(questions.asked().empty());
}

}  // namespace
