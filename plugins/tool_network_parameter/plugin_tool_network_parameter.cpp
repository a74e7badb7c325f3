/*
 * Registers the icon search path and a factory for the tool under its id, and passes window set-up
 * on to the tool class; both steps report success unconditionally.
 */
#include "plugins/tool_network_parameter/plugin_tool_network_parameter.h"

#include "libraries/support/data_directory.h"
#include "plugins/tool_network_parameter/network_parameter_tool.h"

#include <QDir>

bool PluginToolNetworkParameter::init() {
  QDir::addSearchPath(QStringLiteral("tool_network_parameter_icons"),
                      getDataPath(QStringLiteral("plugins/tool_network_parameter/icons"),
                                  QStringLiteral("tool_network_parameter_icons")));
  // The factory makes a separate tool object on each call.
  ToolBase::registerTool(QString::fromLatin1(NetworkParameterTool::kId),
                         [] { return ToolBasePtr(new NetworkParameterTool()); });
  return true;
}

bool PluginToolNetworkParameter::setupWindow(IdeWindowInterface* window) {
  NetworkParameterTool::setupWindow(window);
  return true;
}
