// An IDE plugin in a workbench of this process: what it places into the main window through
// the window interface during set-up, and where the window puts it.

#include "common/plugins/ide_plugin_interface.h"
#include "ide/ide_application.h"
#include "ide/ide_window.h"
#include "ide/public/ide_window_interface.h"
#include "ide/tests/workbench_test.h"
#include "libraries/support/app_settings.h"
#include "testing/event_loop.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

// What the plugin saw and made during the window's set-up.
struct WindowPluginRecord {
  int setups = 0;
  bool tool_list_null = false;
  QPointer<QMenu> menu, submenu;
  QPointer<QMenu> file_submenu;
  QPointer<QAction> nested_action, options_action, misplaced_action, before_quit;
  QPointer<QDockWidget> dock;
  QPointer<QToolBar> tool_bar;
  int callbacks = 0;
};
WindowPluginRecord& record() {
  static WindowPluginRecord r;
  return r;
}

class TestWindowPlugin : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Window Test"); }
  QString getKind() const override { return idePluginKind(); }
  int getOrder() const override { return 10; }
  bool init() override { return true; }
  bool setupWindow(IdeWindowInterface* window) override {
    WindowPluginRecord& r = record();
    ++r.setups;
    r.tool_list_null = window->getToolList() == nullptr;
    QMainWindow* main = window->getWindowPointer();
    // Menus and actions keep their parents: they live under the menu bar.
    r.menu = new QMenu(QStringLiteral("Plugin"), main->menuBar());
    r.menu->setObjectName(QStringLiteral("plugin_menu"));
    window->addPluginMenu(r.menu, QString());
    r.submenu = new QMenu(QStringLiteral("Nested"), r.menu);
    r.submenu->setObjectName(QStringLiteral("plugin_submenu"));
    window->addPluginMenu(r.submenu, QStringLiteral("plugin_menu"));
    r.nested_action = new QAction(QStringLiteral("Nested action"), r.submenu);
    window->addPluginMenuAction(r.nested_action, QStringLiteral("plugin_submenu"));
    r.options_action = new QAction(QStringLiteral("Plugin option"), main->menuBar());
    window->addPluginMenuAction(r.options_action, QStringLiteral("menu_options"));
    // Parented to the window, not to a menu: refused.
    r.misplaced_action = new QAction(QStringLiteral("Misplaced"), main);
    window->insertPluginMenuAction(r.misplaced_action, QStringLiteral("action_quit"));
    // Into the File menu before Quit: an action made with that menu as parent, and a menu.
    QMenu* file = main->findChild<QMenu*>(QStringLiteral("menu_file"));
    r.before_quit = new QAction(QStringLiteral("Before quit"), file);
    window->insertPluginMenuAction(r.before_quit, QStringLiteral("action_quit"));
    r.file_submenu = new QMenu(QStringLiteral("File extras"), file);
    window->insertPluginMenu(r.file_submenu, QStringLiteral("action_quit"));

    r.dock = new QDockWidget(QStringLiteral("Plugin Dock"));
    r.dock->setWidget(new QLabel(QStringLiteral("dock")));
    window->addPluginDockWidget(Qt::BottomDockWidgetArea, r.dock, Qt::Horizontal);
    r.tool_bar = new QToolBar(QStringLiteral("Plugin Tools"));
    r.tool_bar->addAction(QStringLiteral("tool"));
    window->addPluginToolBar(Qt::TopToolBarArea, r.tool_bar);
    window->setWindowCallback([](QVBoxLayout* layout) {
      ++record().callbacks;
      EXPECT_NE(layout, nullptr);
    });
    return true;
  }
};

Q_IMPORT_PLUGIN(TestWindowPlugin)

namespace {

class WindowPluginTest : public ide_test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    if (!HasFatalFailure())
      startWorkbench();
  }
};

TEST_F(WindowPluginTest, PluginPlacesItsPartsIntoTheWindow) {
  const WindowPluginRecord& r = record();
  const IdeWindow::Form& f = window_->form();
  ASSERT_EQ(r.setups, 1);
  EXPECT_TRUE(application_->getDebugLog().contains("Setting up UI for plugin Window Test."));
  // Set up before the tool list exists.
  EXPECT_TRUE(r.tool_list_null);
  EXPECT_NE(window_->getToolList(), nullptr);

  // The plugin menu stands just left of Help, disabled.
  const QList<QAction*> bar = f.menu_bar->actions();
  const int help = bar.indexOf(f.menu_help->menuAction());
  ASSERT_GT(help, 0);
  EXPECT_EQ(bar.at(help - 1), r.menu->menuAction());
  EXPECT_FALSE(r.menu->menuAction()->isEnabled());
  // The action appended to the nested menu is there, hidden.
  EXPECT_TRUE(r.submenu->actions().contains(r.nested_action));
  EXPECT_FALSE(r.nested_action->isVisible());
  EXPECT_FALSE(r.submenu->menuAction()->isEnabled());

  // An action whose parent is the window is refused and placed nowhere.
  EXPECT_TRUE(application_->getDebugLog().contains(
      "Action insertion before \"action_quit\" requested, object exists but it's not QAction."));
  for (QMenu* menu : f.menu_bar->findChildren<QMenu*>())
    EXPECT_FALSE(menu->actions().contains(r.misplaced_action)) << menu->objectName().toStdString();
  // Placed before Quit in the menu that shows it.
  const QList<QAction*> file = f.menu_file->actions();
  const int quit = file.indexOf(f.action_quit);
  ASSERT_GE(quit, 2);
  EXPECT_EQ(file.at(quit - 2), r.before_quit);
  EXPECT_EQ(file.at(quit - 1), r.file_submenu->menuAction());
  EXPECT_FALSE(r.before_quit->isVisible());
  EXPECT_FALSE(r.file_submenu->menuAction()->isEnabled());

  // A plugin option shows the Options menu, with Preferences moved to its end.
  EXPECT_TRUE(f.menu_options->menuAction()->isVisible());
  ASSERT_FALSE(f.menu_options->actions().isEmpty());
  EXPECT_EQ(f.menu_options->actions().first(), r.options_action);
  EXPECT_EQ(f.menu_options->actions().last(), f.action_show_preferences);
  EXPECT_FALSE(f.menu_file->actions().contains(f.action_show_preferences));

  // Dock and tool bar start hidden, the tool bar also disabled.
  EXPECT_TRUE(r.dock->isHidden());
  EXPECT_TRUE(r.tool_bar->isHidden());
  EXPECT_FALSE(r.tool_bar->isEnabled());

  // A dock height is held to half the window's.
  window_->setWindowState(Qt::WindowNoState);
  window_->resize(1000, 700);
  window_->show();
  r.dock->show();
  spinFor(100);
  ASSERT_EQ(window_->height(), 700);
  window_->resizePluginDockWidget(r.dock, 10000);
  spinFor(100);
  EXPECT_EQ(r.dock->height(), 350);

  // The waiting state disables the plugin's menu, dock and tool bar and gives their states back.
  r.menu->menuAction()->setEnabled(true);
  r.tool_bar->setEnabled(true);
  window_->beginWaitingState(window_, SLOT(onOutputDockClearAllTriggered()));
  EXPECT_FALSE(r.menu->menuAction()->isEnabled());
  EXPECT_FALSE(r.tool_bar->isEnabled());
  EXPECT_FALSE(r.dock->isEnabled());
  window_->endWaitingState();
  EXPECT_TRUE(r.menu->menuAction()->isEnabled());
  EXPECT_TRUE(r.tool_bar->isEnabled());
  EXPECT_TRUE(r.dock->isEnabled());

  // The custom-area callback runs each time the VNA Control page is entered.
  const int before = r.callbacks;
  window_->setCurrentProjectToolTab(4);
  window_->setCurrentProjectToolTab(2);
  window_->setCurrentProjectToolTab(4);
  EXPECT_EQ(r.callbacks, before + 2);
}

}  // namespace

#include "window_plugin_test.moc"
