/*
 * Registers a factory under the tool's id at init and hands window setup to the tool's static
 * method; both steps always report success.
 */
#include "plugins/tool_time_to_snp/plugin_tool_time_to_snp.h"

#include "core/time_to_snp/time_to_snp_meta_types.h"
#include "plugins/tool_time_to_snp/time_to_snp_tool.h"

bool PluginToolTimeToSnp::init() {
  registerTimeToSnpMetaTypes();
  // Each factory call builds a new tool, owned by the returned pointer.
  ToolBase::registerTool(QString::fromLatin1(TimeToSnpTool::kId),
                         [] { return ToolBasePtr(new TimeToSnpTool()); });
  return true;
}

bool PluginToolTimeToSnp::setupWindow(IdeWindowInterface* /*window*/) {
  TimeToSnpTool::setupWindow();
  return true;
}
