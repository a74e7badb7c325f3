/*
 * Registers a factory for the two-trace tool under its id, then has the tool class set up the
 * given window.
 */
#include "plugins/tool_deltal_2l/plugin_tool_deltal_2l.h"

#include "plugins/tool_deltal_2l/deltal_2l_tool.h"

bool PluginToolDeltaL2L::init() {
  ToolBase::registerTool(QString::fromLatin1(DeltaL2LTool::kId),
                         [] { return ToolBasePtr(new DeltaL2LTool()); });
  return true;
}

bool PluginToolDeltaL2L::setupWindow(IdeWindowInterface* window) {
  DeltaL2LTool::setupWindow(window);
  return true;
}
