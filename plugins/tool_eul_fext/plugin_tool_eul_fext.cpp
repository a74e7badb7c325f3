/*
 * Makes the tool available to the program: init registers the meta types, picture folders and a
 * factory that creates a new EulFextTool per call, while window setup is passed on to the tool
 * class.
 */
#include "plugins/tool_eul_fext/plugin_tool_eul_fext.h"

#include "core/material_characterization/material_characterization_meta_types.h"
#include "libraries/support/data_directory.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"

#include <QDir>

// The form's pictures are compiled in; resources of a static library register by name.
static void initEulFextResources() {
  Q_INIT_RESOURCE(tool_eul_fext_images);
}

bool PluginToolEulFext::init() {
  registerMaterialCharacterizationMetaTypes();
  initEulFextResources();
  for (const char* folder : {"icons", "images"}) {
    // Gives the prefixes tool_eul_fext_icons and tool_eul_fext_images, so Qt finds a picture under
    // a path such as tool_eul_fext_icons:name.
    const QString prefix = QStringLiteral("tool_eul_fext_") + folder;
    QDir::addSearchPath(prefix,
                        getDataPath(QStringLiteral("plugins/tool_eul_fext/") + folder, prefix));
  }
  ToolBase::registerTool(QString::fromLatin1(EulFextTool::kId),
                         [] { return ToolBasePtr(new EulFextTool()); });
  return true;
}

bool PluginToolEulFext::setupWindow(IdeWindowInterface* /*window*/) {
  EulFextTool::setupWindow();
  return true;
}
