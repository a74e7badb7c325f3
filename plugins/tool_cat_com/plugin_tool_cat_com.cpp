/*
 * Connects the COM page to the IDE: init() sets up the icons, then registers a factory under
 * CatComTool::kId, from which ToolBase::create("com") makes pages.
 */
#include "plugins/tool_cat_com/plugin_tool_cat_com.h"

#include "libraries/support/data_directory.h"
#include "plugins/common_cat/common_cat.h"
#include "plugins/tool_cat_com/cat_com_tool.h"

#include <QDir>

bool PluginToolCatCom::init() {
  commonCatInitIcons();
  QDir::addSearchPath(QStringLiteral("tool_cat_com_icons"),
                      getDataPath(QStringLiteral("plugins/tool_cat_com/icons"),
                                  QStringLiteral("tool_cat_com_icons")));
  // Each call builds a new CatComTool, and the returned ToolBasePtr takes ownership of it.
  ToolBase::registerTool(QString::fromLatin1(CatComTool::kId),
                         [] { return ToolBasePtr(new CatComTool()); });
  return true;
}

bool PluginToolCatCom::setupWindow(IdeWindowInterface*) {
  CatComTool::setupWindow();
  return true;
}
