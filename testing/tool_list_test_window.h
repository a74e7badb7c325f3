#pragma once
// A tool list in the least window it needs (a tab widget and four group pages), offering that
// tool list to the tools it opens, so a tool's menus to other tools can be driven in a test.
// Header only; a test that uses it links orim_ide.

#include "ide/tool_list.h"
#include "ide/tool_list_host.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace orim_test {

class ToolListTestWindow : public QMainWindow, public ToolListHost {
 public:
  ToolListTestWindow() {
    tabs_ = new QTabWidget(this);
    setCentralWidget(tabs_);
    QHash<int, QPointer<QScrollArea>> areas;
    for (int group = 0; group < 4; ++group) {
      auto* area = new QScrollArea(this);
      auto* page = new QWidget();
      new QVBoxLayout(page);
      area->setWidget(page);
      areas.insert(group, area);
    }
    list_ = std::make_unique<ToolList>(this);
    list_->setGroupScrollAreas(areas);
  }
  // The tools go before the window's widgets.
  ~ToolListTestWindow() override { list_.reset(); }

  ToolList* list() const { return list_.get(); }

  QTabWidget* toolTabWidget() override { return tabs_; }
  void setCurrentProjectToolTab(int) override {}
  void onUpdateGuiItemsVisibility() override {}
  QPointer<QMainWindow> getWindowPointer() override { return this; }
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
  ToolListInterface* getToolList() override { return list_.get(); }
  void setProjectNodeExpanded(QString, bool) override {}
  bool getProjectNodeExpanded(QString) override { return false; }
  void beginWaitingState(QObject*, const char*) override {}
  void endWaitingState() override {}

 private:
  QTabWidget* tabs_;
  std::unique_ptr<ToolList> list_;
};

}  // namespace orim_test
