#include "plugins/tool_network_parameter/plugin_tool_network_parameter.h"

#include "plugins/tool_network_parameter/network_parameter_tool.h"

bool PluginToolNetworkParameter::init() {
  return true;
}

bool PluginToolNetworkParameter::setupWindow(IdeWindowInterface* window) {
  NetworkParameterTool::setupWindow(window);
  return true;
}
