#include "plugins/tool_component_plot/plugin_tool_component_plot.h"

#include "libraries/support/data_directory.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugins/tool_component_plot/component_plot_tool.h"

#include <QDir>

// The resource's initialiser has global linkage outside any namespace.
static void initComponentPlotResources() {
  Q_INIT_RESOURCE(tool_component_plot);
}

bool PluginToolComponentPlot::init() {
  initComponentPlotResources();
  // The folder beside the program (or in the source tree) first, so an installed picture can
  // be replaced; the compiled-in copy when there is none.
  QDir::addSearchPath(QStringLiteral("tool_component_plot_images"),
                      getDataPath(QStringLiteral("plugins/tool_component_plot/images"),
                                  QStringLiteral("tool_component_plot_images")));
  QDir::addSearchPath(QStringLiteral("tool_component_plot_images"),
                      QStringLiteral(":/tool_component_plot/images"));
  qRegisterMetaType<PlotCurveSettingsPtr>("PlotCurveSettingsPtr");
  ToolBase::registerTool(QString::fromLatin1(ComponentPlotTool::kId),
                         [] { return ToolBasePtr(new ComponentPlotTool()); });
  return true;
}

bool PluginToolComponentPlot::setupWindow(IdeWindowInterface* window) {
  ComponentPlotTool::setupWindow(window);
  return true;
}
