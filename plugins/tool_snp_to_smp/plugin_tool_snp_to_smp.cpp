/*
 * Hooks the tool into the application: init registers the meta types, the icon search path and a
 * factory for tool instances, and setupWindow prepares the shortcut list those instances share.
 */
#include "plugins/tool_snp_to_smp/plugin_tool_snp_to_smp.h"

#include "core/snp_to_smp/snp_to_smp_meta_types.h"
#include "libraries/support/data_directory.h"
#include "plugins/tool_snp_to_smp/snp_to_smp_tool.h"

#include <QDir>

bool PluginToolSnpToSmp::init() {
  registerSnpToSmpMetaTypes();
  // SnpToSmpTool::getIcon finds its images through this prefix.
  QDir::addSearchPath(QStringLiteral("tool_snp_to_smp_icons"),
                      getDataPath(QStringLiteral("plugins/tool_snp_to_smp/icons"),
                                  QStringLiteral("tool_snp_to_smp_icons")));
  ToolBase::registerTool(QString::fromLatin1(SnpToSmpTool::kId),
                         [] { return ToolBasePtr(new SnpToSmpTool()); });
  return true;
}

bool PluginToolSnpToSmp::setupWindow(IdeWindowInterface* /*window*/) {
  SnpToSmpTool::setupWindow();
  return true;
}
