#pragma once
// A tool list window that keeps the docks plugins add, as a main window does, and records
// where they went and what height they asked for. Header only; a test that uses it links
// orim_ide.

#include "testing/tool_list_test_window.h"

#include <QDockWidget>
#include <QList>
#include <QPair>

namespace orim_test {

class DockTestWindow : public ToolListTestWindow {
 public:
  void addPluginDockWidget(Qt::DockWidgetArea area, QDockWidget* dock,
                           Qt::Orientation orientation) override {
    dock_area_ = area;
    addDockWidget(area, dock, orientation);
    dock->hide();
  }
  void resizePluginDockWidget(QDockWidget* dock, int height) override {
    resizes_.append({dock, height});
  }

  Qt::DockWidgetArea dock_area_ = Qt::NoDockWidgetArea;
  QList<QPair<QDockWidget*, int>> resizes_;
};

}  // namespace orim_test
