/*
 * Registers a factory for the three-trace tool under its id, then has the tool class set up the
 * given window.
 */
#include "plugins/tool_deltal_3l/plugin_tool_deltal_3l.h"

#include "plugins/tool_deltal_3l/deltal_3l_tool.h"

bool PluginToolDeltaL3L::init() {
  ToolBase::registerTool(QString::fromLatin1(DeltaL3LTool::kId),
                         [] { return ToolBasePtr(new DeltaL3LTool()); });
  return true;
}

bool PluginToolDeltaL3L::setupWindow(IdeWindowInterface* window) {
  DeltaL3LTool::setupWindow(window);
  return true;
}
