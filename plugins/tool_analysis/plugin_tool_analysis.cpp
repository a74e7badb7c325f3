/*
 * Loads the shared TDR/TDT resources, registers a factory that makes a new AnalysisTool per call,
 * and passes the window setup on to the tool.
 */
#include "plugins/tool_analysis/plugin_tool_analysis.h"

#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/tool_analysis/analysis_tool.h"

bool PluginToolAnalysis::init() {
  initCommonTdrTdtResources();
  ToolBase::registerTool(QString::fromLatin1(AnalysisTool::kId),
                         [] { return ToolBasePtr(new AnalysisTool()); });
  return true;
}

bool PluginToolAnalysis::setupWindow(IdeWindowInterface* window) {
  AnalysisTool::setupWindow(window);
  return true;
}
