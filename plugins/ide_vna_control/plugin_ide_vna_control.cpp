#include "plugins/ide_vna_control/plugin_ide_vna_control.h"

#include "ide/public/ide_window_interface.h"
#include "libraries/support/data_directory.h"
#include "plugins/ide_vna_control/vna_control.h"

#include <QDir>

bool PluginIdeVnaControl::init() {
  QDir::addSearchPath(QStringLiteral("ide_vna_control_images"),
                      getDataPath(QStringLiteral("plugins/ide_vna_control/images"),
                                  QStringLiteral("ide_vna_control_images")));
  ToolBase::registerTool(QString::fromLatin1(VendorRemoteToolButton::kId),
                         [] { return ToolBasePtr(new VendorRemoteToolButton()); });
  return true;
}

bool PluginIdeVnaControl::setupWindow(IdeWindowInterface* window) {
  VnaControlButtonBase::setupWindow(window);
  if (window)
    window->setWindowCallback(&vnaControlAddCentralWidget);
  return true;
}
