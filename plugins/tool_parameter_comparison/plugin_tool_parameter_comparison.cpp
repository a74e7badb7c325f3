/*
 * Registers the tool under its id with a factory that makes a new instance per call, and has the
 * shared dock created when a main window is set up.
 */
#include "plugins/tool_parameter_comparison/plugin_tool_parameter_comparison.h"

#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/tool_parameter_comparison/parameter_comparison_tool.h"

bool PluginToolParameterComparison::init() {
  initCommonTdrTdtResources();
  ToolBase::registerTool(QString::fromLatin1(ParameterComparisonTool::kId),
                         [] { return ToolBasePtr(new ParameterComparisonTool()); });
  return true;
}

bool PluginToolParameterComparison::setupWindow(IdeWindowInterface* window) {
  ParameterComparisonTool::setupWindow(window);
  return true;
}
