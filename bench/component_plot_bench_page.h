#pragma once
// The Component Plot tool on a shown page (offscreen), as its benchmarks start it.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"

#include <QCoreApplication>
#include <QWidget>

#include "testing/widgets/widget_test_env.h"

// The tool, its page shown at 1400 x 900 in `page`; the caller deletes the page.
inline QSharedPointer<ComponentPlotTool> shownComponentPlotTool(QWidget*& page) {
  orim_test::widgetTestApp();
  registerCoreMetaTypes();
  orim_test::initTestSettings();
  static PluginToolComponentPlot plugin;
  static const bool initialised = plugin.init();
  (void)initialised;
  const auto tool =
      ToolBase::create(QStringLiteral("component_plot")).dynamicCast<ComponentPlotTool>();
  page = tool->run();
  page->resize(1400, 900);
  page->show();
  QCoreApplication::processEvents();
  return tool;
}
