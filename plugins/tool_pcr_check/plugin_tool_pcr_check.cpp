/*
 * Makes the tool known to the program: init() sets up the icon search path and registers a factory
 * that builds a new tool on each call, and setupWindow() passes each window on to the tool's
 * class.
 */
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"

#include "libraries/support/data_directory.h"
#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include <QDir>

bool PluginToolPcrCheck::init() {
  QDir::addSearchPath(QStringLiteral("tool_pcr_check_icons"),
                      getDataPath(QStringLiteral("plugins/tool_pcr_check/icons"),
                                  QStringLiteral("tool_pcr_check_icons")));
  ToolBase::registerTool(QString::fromLatin1(PcrCheckTool::kId),
                         [] { return ToolBasePtr(new PcrCheckTool()); });
  return true;
}

bool PluginToolPcrCheck::setupWindow(IdeWindowInterface* window) {
  PcrCheckTool::setupWindow(window);
  return true;
}
