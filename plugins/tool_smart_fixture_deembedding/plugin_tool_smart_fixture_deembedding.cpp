/*
 * Makes the fixture de-embedding wizard available to the application: init() registers what the
 * tool needs, then a factory that creates a new tool on each request, and setupWindow() hands over
 * to the tool's own static setup.
 */
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"

#include "core/sfd/sfd_meta_types.h"
#include "libraries/support/data_directory.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"

#include <QDir>

// The form's images are compiled in; resources of a static library register by name.
static void initSmartFixtureDeembeddingResources() {
  // Q_INIT_RESOURCE declares an external function, so it has to be used in a function outside any
  // namespace.
  Q_INIT_RESOURCE(tool_smart_fixture_deembedding_images);
}

bool PluginToolSmartFixtureDeembedding::init() {
  registerSfdMetaTypes();
  initSmartFixtureDeembeddingResources();
  for (const char* folder : {"icons", "images"}) {
    const QString prefix = QStringLiteral("tool_smart_fixture_deembedding_") + folder;
    QDir::addSearchPath(
        prefix,
        getDataPath(QStringLiteral("plugins/tool_smart_fixture_deembedding/") + folder, prefix));
  }
  ToolBase::registerTool(QString::fromLatin1(SmartFixtureDeembeddingTool::kId),
                         [] { return ToolBasePtr(new SmartFixtureDeembeddingTool()); });
  return true;
}

bool PluginToolSmartFixtureDeembedding::setupWindow(IdeWindowInterface* /*window*/) {
  SmartFixtureDeembeddingTool::setupWindow();
  return true;
}
