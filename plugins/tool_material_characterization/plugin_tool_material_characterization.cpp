/*
 * Makes the tool available to the program in two steps. init() registers the meta types, the
 * compiled-in pictures and the search paths, then a factory that builds a new tool on each call;
 * setupWindow() passes the per-window work on to the tool class.
 */
#include "plugins/tool_material_characterization/plugin_tool_material_characterization.h"

#include "core/material_characterization/material_characterization_meta_types.h"
#include "libraries/support/data_directory.h"
#include "plugins/tool_material_characterization/material_characterization_tool.h"

#include <QDir>

// The form's pictures are compiled in; resources of a static library register by name.
static void initMaterialCharacterizationResources() {
  Q_INIT_RESOURCE(tool_material_characterization_images);
}

bool PluginToolMaterialCharacterization::init() {
  registerMaterialCharacterizationMetaTypes();
  initMaterialCharacterizationResources();
  // Each folder gets its own search prefix, so "icons" is reached as
  // tool_material_characterization_icons.
  for (const char* folder : {"icons", "images"}) {
    const QString prefix = QStringLiteral("tool_material_characterization_") + folder;
    QDir::addSearchPath(
        prefix,
        getDataPath(QStringLiteral("plugins/tool_material_characterization/") + folder, prefix));
  }
  ToolBase::registerTool(QString::fromLatin1(MaterialCharacterizationTool::kId),
                         [] { return ToolBasePtr(new MaterialCharacterizationTool()); });
  return true;
}

bool PluginToolMaterialCharacterization::setupWindow(IdeWindowInterface* /*window*/) {
  MaterialCharacterizationTool::setupWindow();
  return true;
}
