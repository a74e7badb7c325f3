/*
 * Sets up the shared CAT icons, then registers a factory under the tool's id; the window step runs
 * the tool's static setup. Both steps report success unconditionally.
 */
#include "plugins/tool_cat_next_fext_envelope/plugin_tool_cat_next_fext_envelope.h"

#include "plugins/common_cat/common_cat.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_tool.h"

bool PluginToolCatNextFextEnvelope::init() {
  commonCatInitIcons();
  ToolBase::registerTool(QString::fromLatin1(CatNextFextEnvelopeTool::kId),
                         [] { return ToolBasePtr(new CatNextFextEnvelopeTool()); });
  return true;
}

bool PluginToolCatNextFextEnvelope::setupWindow(IdeWindowInterface*) {
  CatNextFextEnvelopeTool::setupWindow();
  return true;
}
