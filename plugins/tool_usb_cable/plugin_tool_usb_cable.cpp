/*
 * Hooks the USB cable tool into the host: init registers the meta types, an icon search path and a
 * tool factory, and setupWindow forwards to the tool class.
 */
#include "plugins/tool_usb_cable/plugin_tool_usb_cable.h"

#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "libraries/support/data_directory.h"
#include "plugins/common_usb_cable/usb_cable_meta_types.h"
#include "plugins/tool_usb_cable/usb_cable_tool.h"

#include <QDir>

bool PluginToolUsbCable::init() {
  registerUsbCableMetaTypes();
  Core::registerTdrTdtMetaTypes();
  // Icons can then be opened as tool_usb_cable_icons:name, wherever the data directory lies.
  QDir::addSearchPath(QStringLiteral("tool_usb_cable_icons"),
                      getDataPath(QStringLiteral("plugins/tool_usb_cable/icons"),
                                  QStringLiteral("tool_usb_cable_icons")));
  ToolBase::registerTool(QString::fromLatin1(UsbCableTool::kId),
                         [] { return ToolBasePtr(new UsbCableTool()); });
  return true;
}

bool PluginToolUsbCable::setupWindow(IdeWindowInterface*) {
  UsbCableTool::setupWindow();
  return true;
}
