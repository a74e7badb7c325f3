#pragma once
// A main-window interface for tests that places nothing: plugin menus, docks, tool bars,
// pages and waiting states are ignored, and the tree-node expansion that the session file
// carries is recorded per project file. Interface is IdeWindowInterface or an extension of
// it; a test window derives from the stub and adds what its test looks at.

#include "ide/public/ide_window_interface.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

namespace project_test {

template <class Interface = IdeWindowInterface>
class StubWindowInterface : public Interface {
 public:
  QPointer<QMainWindow> getWindowPointer() override { return nullptr; }
  void addPluginMenu(QMenu*, QString) override {}
  void insertPluginMenu(QMenu*, QString) override {}
  void addPluginMenuAction(QAction*, QString) override {}
  void insertPluginMenuAction(QAction*, QString) override {}
  void addPluginDockWidget(Qt::DockWidgetArea, QDockWidget*, Qt::Orientation) override {}
  void resizePluginDockWidget(QDockWidget*, int) override {}
  void addPluginToolBar(Qt::ToolBarArea, QToolBar*) override {}
  void addPluginCentralWidget(QWidget*) override {}
  void setCurrentCentralWidget(QWidget*) override {}
  void addPreferencesTab(QWeakPointer<PreferencesTab>) override {}
  void setWindowCallback(std::function<void(QVBoxLayout*)>) override {}
  ToolListInterface* getToolList() override { return nullptr; }
  void setProjectNodeExpanded(QString file, bool expanded) override { expanded_[file] = expanded; }
  bool getProjectNodeExpanded(QString file) override { return expanded_.value(file, false); }
  void beginWaitingState(QObject*, const char*) override {}
  void endWaitingState() override {}

  QHash<QString, bool> expanded_;
};

}  // namespace project_test
