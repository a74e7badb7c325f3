/*
 * Connects the tool to the application: init() registers the result type for queued signals and
 * item data, plus a factory that returns a new tool per call, and setupWindow() forwards to the
 * tool class.
 */
#include "plugins/tool_cat_ilrl_envelope/plugin_tool_cat_ilrl_envelope.h"

#include "plugins/common_cat/common_cat.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"

bool PluginToolCatILRLEnvelope::init() {
  commonCatInitIcons();
  qRegisterMetaType<Core::CatILRLResultPtr>("CatILRLResultPtr");
  ToolBase::registerTool(QString::fromLatin1(CatILRLEnvelopeTool::kId),
                         [] { return ToolBasePtr(new CatILRLEnvelopeTool()); });
  return true;
}

bool PluginToolCatILRLEnvelope::setupWindow(IdeWindowInterface*) {
  CatILRLEnvelopeTool::setupWindow();
  return true;
}
