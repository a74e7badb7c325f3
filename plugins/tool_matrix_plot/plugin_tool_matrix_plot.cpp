/*
 * Registers a factory under the tool's id, which makes a new tool on each call, and passes window
 * setup on to MatrixPlotTool.
 */
#include "plugins/tool_matrix_plot/plugin_tool_matrix_plot.h"

#include "plugins/tool_matrix_plot/matrix_plot_tool.h"

bool PluginToolMatrixPlot::init() {
  ToolBase::registerTool(QString::fromLatin1(MatrixPlotTool::kId),
                         [] { return ToolBasePtr(new MatrixPlotTool()); });
  return true;
}

bool PluginToolMatrixPlot::setupWindow(IdeWindowInterface* window) {
  MatrixPlotTool::setupWindow(window);
  return true;
}
