// Pieces of the main window without a workbench application around it: the
// recent projects and their submenu, the action icons, the dock menu, the
// tool actions and the open-directory button's messages.

#include "ide/ide_window.h"
#include "ide/project_list.h"
#include "ide/project_tree.h"
#include "ide/public/project.h"
#include "ide/public/project_type.h"
#include "ide/tool_list.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window reads its recent list from these two settings, names and files as parallel lists
// paired by position. The fixture clears both around a test, so that one test's entries can't turn
// up in the next one's window.
const char kNamesKey[] = "ide/recent_project_names";
const char kFilesKey[] = "ide/recent_project_files";

class WindowPiecesTest : public orim_test::WidgetTest {
 protected:
  // No window is made here: the constructor reads the stored lists, so a test that needs entries
  // in them has to write them first and build the window itself.
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove(kNamesKey);
    AppSettings::remove(kFilesKey);
    ASSERT_TRUE(folder_.isValid());
  }
  void TearDown() override {
    // The window goes before the keys, so that nothing it stores up to its destruction outlives
    // the test.
    window_.reset();
    AppSettings::remove(kNamesKey);
    AppSettings::remove(kFilesKey);
  }

  // Makes an empty file, since a new window keeps a stored entry only if its file exists. The
  // content plays no part.
  QString makeFile(const QString& name) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  // QMenu::actions() lists hidden actions too, so an index here is a fixed place in the menu, used
  // or not.
  QList<QAction*> recentActions() const { return window_->recentProjectsMenu()->actions(); }

  QTemporaryDir folder_;
  std::unique_ptr<IdeWindow> window_;
};

TEST_F(WindowPiecesTest, RecentProjectsMenu) {
  {
    // A first start has no lists yet; that is no fault worth a log line.
    orim_test::LogCapture capture;
    window_ = std::make_unique<IdeWindow>();
    EXPECT_FALSE(capture.contains("recent_project")) << capture.text();
  }
  ASSERT_TRUE(window_->recentProjectsMenu());
  EXPECT_EQ(window_->form().action_open_recent->menu(), window_->recentProjectsMenu());
  // All twelve places exist from the start and stay hidden until an entry fills them; the submenu
  // is disabled while there are none.
  ASSERT_EQ(recentActions().size(), 12);
  EXPECT_FALSE(window_->recentProjectsMenu()->isEnabled());
  for (QAction* action : recentActions()) EXPECT_FALSE(action->isVisible());

  // Thirteen projects for twelve places, newest first: P13 comes to index 0, P1 falls off the end
  // and P2 is last.
  for (int i = 1; i <= 13; ++i)
    window_->addRecentProject(QStringLiteral("P%1").arg(i), QStringLiteral("/p/%1.pro").arg(i));
  EXPECT_TRUE(window_->recentProjectsMenu()->isEnabled());
  ASSERT_EQ(window_->recentProjects().size(), 12);
  EXPECT_EQ(window_->recentProjects().first().second, "/p/13.pro");
  EXPECT_EQ(window_->recentProjects().last().second, "/p/2.pro");
  // The number is the index plus one, and 1 to 9 carry a mnemonic ampersand. From 10 on it is left
  // out, as a mnemonic is a single character. Index 9 holds P4, because 13 - 9 = 4.
  EXPECT_EQ(recentActions()[0]->text(), "&1 P13 [/p/13.pro]");
  EXPECT_EQ(recentActions()[8]->text(), "&9 P5 [/p/5.pro]");
  EXPECT_EQ(recentActions()[9]->text(), "10 P4 [/p/4.pro]");
  EXPECT_EQ(recentActions()[11]->text(), "12 P2 [/p/2.pro]");

  // Reopening moves the entry to the top under its current name; paths are
  // compared as plain texts.
  window_->addRecentProject("Renamed", "/p/7.pro");
  // The path differs in case, so this is a new entry. It pushes "Renamed" down to index 1, and the
  // full list loses its last entry to stay at twelve.
  window_->addRecentProject("Other case", "/P/7.pro");
  ASSERT_EQ(window_->recentProjects().size(), 12);
  EXPECT_EQ(window_->recentProjects()[1], qMakePair(QString("Renamed"), QString("/p/7.pro")));
  EXPECT_EQ(window_->recentProjects()[0].second, "/P/7.pro");
  int sevens = 0;
  for (const auto& entry : window_->recentProjects()) sevens += entry.second == "/p/7.pro";
  EXPECT_EQ(sevens, 1);

  // Ampersands show once; long paths are cut, the data keeps them whole.
  const QString long_path = "/" + QString(59, 'a') + "b";
  // With 61 characters the path is just too long to be shown whole: the text takes the first 57
  // and three dots, 60 in all.
  ASSERT_EQ(long_path.size(), 61);
  window_->addRecentProject("R&D", "/x&y/p.pro");
  window_->addRecentProject("Long", long_path);
  EXPECT_EQ(recentActions()[0]->text(), "&1 Long [" + long_path.left(57) + "...]");
  // The action's data carries the whole path, which the shortened text could not give back.
  EXPECT_EQ(recentActions()[0]->data().toString(), long_path);
  // Qt takes a single ampersand as a mnemonic mark, so those from the name and the path are
  // doubled, while the one before the number stays single.
  EXPECT_EQ(recentActions()[1]->text(), "&2 R&&D [/x&&y/p.pro]");
  // Entries are removed by path, not by name, and the ones below move up.
  window_->removeRecentProject(long_path);
  EXPECT_EQ(window_->recentProjects()[0].second, "/x&y/p.pro");
}

TEST_F(WindowPiecesTest, RecentProjectsAreStoredAtQuitAndMissingFilesDropped) {
  // Both files have to exist, or the constructor would drop their entries and hide what the
  // pairing does.
  const QString a = makeFile("a.pro"), b = makeFile("b.pro");
  // Lists of different length pair up to the shorter one.
  AppSettings::setValue(kNamesKey, QStringList({"A", "B", "C"}));
  // Three names meet two files, so "C" has no partner and is left out.
  AppSettings::setValue(kFilesKey, QStringList({a, b}));
  window_ = std::make_unique<IdeWindow>();
  ASSERT_EQ(window_->recentProjects().size(), 2);
  EXPECT_EQ(window_->recentProjects()[1], qMakePair(QString("B"), b));
  EXPECT_TRUE(recentActions()[1]->isVisible());
  EXPECT_FALSE(recentActions()[2]->isVisible());

  // Entries stay while the program runs, even when their file goes.
  window_->addRecentProject("Gone", folder_.filePath("gone.pro"));
  // Closing is what writes the lists: the settings are read below while the window object still
  // exists.
  window_->close();
  EXPECT_EQ(AppSettings::getValue(kNamesKey).toStringList(), QStringList({"Gone", "A", "B"}));
  EXPECT_EQ(AppSettings::getValue(kFilesKey).toStringList(),
            QStringList({folder_.filePath("gone.pro"), a, b}));
  // Without this reset the assignment below would build the second window while the first one is
  // still alive.
  window_.reset();

  // The next window drops the entry whose file is gone.
  window_ = std::make_unique<IdeWindow>();
  // gone.pro was never created, so "A" moves from second place to the top.
  ASSERT_EQ(window_->recentProjects().size(), 2);
  EXPECT_EQ(window_->recentProjects()[0].second, a);
}

// A tool that accepts all actions and notes a number for the handler that was called, so the order
// of the notes shows which menu action reached which handler.
class ActionTool : public ToolBase {
 public:
  QString getId() const override { return "action_tool"; }
  QString getTitle(bool, bool) const override { return "Action Tool"; }
  QIcon getIcon() const override { return QIcon(); }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    setToolWidget(new QLabel("tool"));
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}
  bool supportsAction(ToolActionType) const override { return true; }
  void handleActionImportSettings() override { calls << 0; }
  void handleActionExportSettings() override { calls << 1; }
  void handleActionRestoreDefaults() override { calls << 2; }
  void handleActionConfigure() override { calls << 3; }
  void handleActionImportResults() override { calls << 4; }
  void handleActionExportResults() override { calls << 5; }
  // Static because the registered factory makes the tool and the test holds no pointer to it. The
  // list is never cleared, so another test using this tool has to empty it first.
  static QList<int> calls;
};
QList<int> ActionTool::calls;

TEST_F(WindowPiecesTest, IconsDockMenuToolActionsAndInterfaces) {
  window_ = std::make_unique<IdeWindow>();
  const IdeWindow::Form& f = window_->form();
  EXPECT_GE(f.tools_tab_widget->iconSize().width(), 24);
  // Icons are raised to at least 24 in width and height separately: 16x30 becomes 24x30, and 32x32
  // stays as it is.
  for (const auto& sizes :
       {std::make_pair(QSize(16, 16), QSize(24, 24)), std::make_pair(QSize(16, 30), QSize(24, 30)),
        std::make_pair(QSize(32, 32), QSize(32, 32))}) {
    f.tools_tab_widget->setIconSize(sizes.first);
    window_->setupActionIcons();
    EXPECT_EQ(f.tools_tab_widget->iconSize(), sizes.second);
  }

  // Disabled before the menu is built, because createPopupMenu() leaves out the entries of
  // disabled toggle actions instead of showing them grey.
  f.output_dock->toggleViewAction()->setEnabled(false);
  // The caller owns the menu that createPopupMenu() returns, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(window_->createPopupMenu());
  ASSERT_TRUE(menu);
  for (QAction* action : menu->actions()) EXPECT_TRUE(action->isEnabled());
  EXPECT_FALSE(menu->actions().contains(f.output_dock->toggleViewAction()));

  ToolBase::registerTool("action_tool", [] { return ToolBasePtr(new ActionTool()); });
  window_->setCurrentProjectToolTab(2);
  ASSERT_TRUE(window_->toolList()->run("action_tool"));
  // Triggered in the order of the handlers' numbers, so two swapped connections would show as
  // swapped numbers in the list.
  for (QAction* action : {f.action_tool_import_settings, f.action_tool_export_settings,
                          f.action_tool_restore_defaults, f.action_tool_configure,
                          f.action_tool_import_results, f.action_tool_export_results})
    action->trigger();
  EXPECT_EQ(ActionTool::calls, QList<int>({0, 1, 2, 3, 4, 5}));

  // qobject_cast finds the interface only if the window declares it to the meta-object system, as
  // plugins need. The comparison is with a static_cast because the interface part may lie at
  // another address than the window itself.
  EXPECT_EQ(qobject_cast<IdeWindowInterface*>(window_.get()),
            static_cast<IdeWindowInterface*>(window_.get()));
}

TEST_F(WindowPiecesTest, OpenDirectoryReportsWhatStopsIt) {
  window_ = std::make_unique<IdeWindow>();
  QPlainTextEdit* output = window_->form().output_dock_text_edit;
  const QString missing = folder_.filePath("nowhere");
  window_->openContainingDirectory(missing + "/p.pro");
  EXPECT_TRUE(
      output->toPlainText().contains(QString("Directory \"%1\" doesn't exist.").arg(missing)))
      << output->toPlainText().toStdString();

  // The answers are used up in order: the desktop first fails to open the folder, then succeeds.
  // The missing folder above needed no answer.
  orim_test::AnsweredQuestions answers;
  answers.answer(orim_test::Answer::url(false)).answer(orim_test::Answer::url(true));
  output->clear();
  // p.pro doesn't exist, and needn't: the folder around it is what gets checked and handed to the
  // desktop.
  window_->openContainingDirectory(folder_.filePath("p.pro"));
  EXPECT_TRUE(output->toPlainText().contains("Cannot open file manager."));
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].start, QUrl::fromLocalFile(folder_.path()).toString());
  output->clear();
  window_->openContainingDirectory(folder_.filePath("p.pro"));
  EXPECT_FALSE(output->toPlainText().contains("Cannot open file manager."));
}

// The window's project tree lives on its "projects_treeview": open projects get rows, and
// the expansion the session file carries is answered through the window interface.
TEST_F(WindowPiecesTest, ProjectTreeOnTheWindowsTreeView) {
  window_ = std::make_unique<IdeWindow>();
  // The types have to be registered before ProjectType::get() below can find one.
  registerBuiltinProjectTypes();
  const IdeWindow::Form& f = window_->form();
  EXPECT_TRUE(f.undo_dock_widget->isHidden());
  // The view shows the project tree's own model, so the rows below can be read through the view.
  ASSERT_EQ(f.projects_treeview->model(), window_->projectTree()->model());

  ProjectPtr project = Project::createEmpty(ProjectType::get("si"));
  project->setName("P");
  const QString file = folder_.filePath("P.siproj");
  // Saving ties the project to a path, and the expansion calls below name a tree node by that
  // path.
  ASSERT_EQ(project->saveToFile(file, false, false), QString());
  ASSERT_EQ(window_->getProjectList()->add(project), 0);
  ASSERT_EQ(f.projects_treeview->model()->rowCount(), 1);
  EXPECT_EQ(f.projects_treeview->model()->index(0, 0).data().toString(), "P");

  IdeWindowInterface* window = window_.get();
  window->setProjectNodeExpanded(file, true);
  EXPECT_TRUE(window->getProjectNodeExpanded(file));
  window->setProjectNodeExpanded(file, false);
  EXPECT_FALSE(window->getProjectNodeExpanded(file));
  // A path with no node in the tree answers false rather than failing.
  EXPECT_FALSE(window->getProjectNodeExpanded(folder_.filePath("other.siproj")));

  // The active pair reaches the window's save actions.
  project->setNonRevertablyModified(true);
  window_->getProjectList()->setActiveProject(project);
  EXPECT_TRUE(f.action_save_project->isEnabled());
  EXPECT_TRUE(f.action_save_all_projects->isEnabled());
  EXPECT_TRUE(window_->isWindowModified());
  // With the only project removed, no active one is left for Save As to work on.
  ASSERT_TRUE(window_->getProjectList()->remove(project));
  EXPECT_FALSE(f.action_save_project_as->isEnabled());
}

}  // namespace
