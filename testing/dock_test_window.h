#pragma once
// A tool list window that keeps the docks plugins add, as a main window does, and records
// where they went and what height they asked for; and the plugin of a test program with the
// one such window that holds its shared docks. Header only; a test that uses it links
// orim_ide.

#include "testing/tool_list_test_window.h"

#include <QDockWidget>
#include <QList>
#include <QPair>

#include <gtest/gtest.h>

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

// The plugin of the test program, initialised once.
template <class Plugin>
Plugin& initialisedPlugin() {
  static Plugin instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// The window of the test program that holds the plugin's shared docks: made once, as a
// plugin sets up its docks once per process.
template <class Plugin>
DockTestWindow& pluginDockWindow() {
  static DockTestWindow* instance = [] {
    Plugin& plugin = initialisedPlugin<Plugin>();
    auto* w = new DockTestWindow();
    plugin.setupWindow(w);
    w->resize(1400, 900);
    return w;
  }();
  return *instance;
}

}  // namespace orim_test
