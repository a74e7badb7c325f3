/*
 * Makes the tool known to the application: init() registers the metatypes and a factory that
 * creates a new tool per call, and setupWindow() builds the shared dock.
 */
#include "plugins/tool_deltal_1l/plugin_tool_deltal_1l.h"

#include "plugins/common_deltal/delta_l_1l_dut_records.h"
#include "plugins/tool_deltal_1l/deltal_1l_tool.h"

bool PluginToolDeltaL1L::init() {
  registerDeltaL1LMetaTypes();
  qRegisterMetaType<DeltaL1LPlatform>("DeltaL1LPlatform");
  ToolBase::registerTool(QString::fromLatin1(DeltaL1LTool::kId),
                         [] { return ToolBasePtr(new DeltaL1LTool()); });
  return true;
}

bool PluginToolDeltaL1L::setupWindow(IdeWindowInterface* window) {
  DeltaL1LTool::setupWindow(window);
  return true;
}
