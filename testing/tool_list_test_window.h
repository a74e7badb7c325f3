#pragma once
// A tool list in the least window it needs (a tab widget and four group pages), offering that
// tool list to the tools it opens, so a tool's menus to other tools can be driven in a test.
// Header only; a test that uses it links orim_ide.

#include "ide/public/tests/stub_window.h"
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

// The four group pages of a tool list, each a scroll area around a page with a vertical
// layout, parented to `parent`.
inline QHash<int, QPointer<QScrollArea>> makeToolGroupAreas(QWidget* parent) {
  QHash<int, QPointer<QScrollArea>> areas;
  for (int group = 0; group < 4; ++group) {
    auto* area = new QScrollArea(parent);
    auto* page = new QWidget();
    new QVBoxLayout(page);
    area->setWidget(page);
    areas.insert(group, area);
  }
  return areas;
}

class ToolListTestWindow : public QMainWindow,
                           public project_test::StubWindowInterface<ToolListHost> {
 public:
  ToolListTestWindow() {
    tabs_ = new QTabWidget(this);
    setCentralWidget(tabs_);
    list_ = std::make_unique<ToolList>(this);
    list_->setGroupScrollAreas(makeToolGroupAreas(this));
  }
  // The tools go before the window's widgets.
  ~ToolListTestWindow() override { list_.reset(); }

  ToolList* list() const { return list_.get(); }

  QTabWidget* toolTabWidget() override { return tabs_; }
  void setCurrentProjectToolTab(int) override {}
  void onUpdateGuiItemsVisibility() override {}
  QPointer<QMainWindow> getWindowPointer() override { return this; }
  ToolListInterface* getToolList() override { return list_.get(); }

 private:
  QTabWidget* tabs_;
  std::unique_ptr<ToolList> list_;
};

}  // namespace orim_test
