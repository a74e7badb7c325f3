#pragma once
// What IDE plugins and tools may ask of the main window: places for their
// menus, actions, docks, tool bars and central pages, preference tabs, the
// custom area, the tool list and the project tree, and the waiting state of
// their own long operations. GUI thread only. Misuse (null widgets, unknown
// names) is logged and has no effect.

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>
#include <Qt>

#include <functional>

class PreferencesTab;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;
class QVBoxLayout;
class QWidget;
class ToolListInterface;

class IdeWindowInterface {
 public:
  virtual ~IdeWindowInterface() = default;

  // The main window; empty once it is gone.
  virtual QPointer<QMainWindow> getWindowPointer() = 0;
  // Into the menu bar before Help (empty append_to), or as a submenu of the
  // menu with that object name; the menu starts disabled.
  virtual void addPluginMenu(QMenu* menu, QString append_to) = 0;
  // Before the action with that object name, in the menu bar or its menu;
  // the menu starts disabled.
  virtual void insertPluginMenu(QMenu* menu, QString before) = 0;
  // At the end of the menu with that object name; the action starts hidden.
  virtual void addPluginMenuAction(QAction* action, QString append_to) = 0;
  // Into its parent menu before the action with that object name; hidden.
  virtual void insertPluginMenuAction(QAction* action, QString before) = 0;
  // Docks and tool bars start hidden (tool bars disabled) until their
  // plugin or tool shows them.
  virtual void addPluginDockWidget(Qt::DockWidgetArea area, QDockWidget* dock,
                                   Qt::Orientation orientation) = 0;
  // Height at most half the window's.
  virtual void resizePluginDockWidget(QDockWidget* dock, int height) = 0;
  virtual void addPluginToolBar(Qt::ToolBarArea area, QToolBar* tool_bar) = 0;
  // A page of the project area; null shows the empty page.
  virtual void addPluginCentralWidget(QWidget* w) = 0;
  virtual void setCurrentCentralWidget(QWidget* w) = 0;
  // A page of the preferences dialog; the plugin keeps owning it.
  virtual void addPreferencesTab(QWeakPointer<PreferencesTab> tab) = 0;
  // Called with the custom area's layout; replaces the previous callback.
  virtual void setWindowCallback(std::function<void(QVBoxLayout*)> callback) = 0;
  // Null before the window created its tool list (so during setupWindow).
  virtual ToolListInterface* getToolList() = 0;
  virtual void setProjectNodeExpanded(QString project_file, bool expanded) = 0;
  virtual bool getProjectNodeExpanded(QString project_file) = 0;
  // The stop button and action call receiver's slot (a SLOT() signature)
  // until endWaitingState.
  virtual void beginWaitingState(QObject* receiver, const char* slot) = 0;
  virtual void endWaitingState() = 0;
};

#define IdeWindowInterface_iid "Pelzo.IdeWindowInterface"
Q_DECLARE_INTERFACE(IdeWindowInterface, IdeWindowInterface_iid)
