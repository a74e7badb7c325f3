#pragma once
// The Gating plugin of a test program, initialised once, and a window with a tool list that
// really places plugin docks, so that a test opens Gating tools as the workbench does and
// sees where the shared dock goes and what size it asks for.

#include "plugins/tool_gating/gating_tool.h"
#include "plugins/tool_gating/plugin_tool_gating.h"
#include "testing/tool_list_test_window.h"

#include <QDockWidget>
#include <QList>
#include <QSharedPointer>

#include <gtest/gtest.h>

namespace gating_test {

inline PluginToolGating& plugin() {
  static PluginToolGating instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

class GatingTestWindow : public orim_test::ToolListTestWindow {
 public:
  GatingTestWindow() {
    resize(800, 600);
    plugin().setupWindow(this);
  }

  void addPluginDockWidget(Qt::DockWidgetArea area, QDockWidget* dock,
                           Qt::Orientation orientation) override {
    addDockWidget(area, dock, orientation);
  }
  void resizePluginDockWidget(QDockWidget* dock, int height) override {
    resizes_.append(height);
    resizeDocks({dock}, {height}, Qt::Vertical);
  }

  // Opens a Gating tool through the tool list; null when it did not open.
  QSharedPointer<GatingTool> openGating() {
    return list()->run(QStringLiteral("gating")).toStrongRef().dynamicCast<GatingTool>();
  }

  QList<int> resizes_;
};

}  // namespace gating_test
