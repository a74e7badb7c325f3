/*
 * init() registers the meta types, the icon search path and a factory that makes a new GatingTool
 * per call; setupWindow() passes the window it is given to GatingTool's static setup. Both return
 * true unconditionally.
 */
#include "plugins/tool_gating/plugin_tool_gating.h"

#include "core/gating/gating_meta_types.h"
#include "libraries/support/data_directory.h"
#include "plugins/tool_gating/gating_tool.h"

#include <QDir>

bool PluginToolGating::init() {
  registerGatingMetaTypes();
  QDir::addSearchPath(QStringLiteral("tool_gating_icons"),
                      getDataPath(QStringLiteral("plugins/tool_gating/icons"),
                                  QStringLiteral("tool_gating_icons")));
  ToolBase::registerTool(QString::fromLatin1(GatingTool::kId),
                         [] { return ToolBasePtr(new GatingTool()); });
  return true;
}

bool PluginToolGating::setupWindow(IdeWindowInterface* window) {
  GatingTool::setupWindow(window);
  return true;
}
