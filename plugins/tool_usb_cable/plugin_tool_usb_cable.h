#pragma once
// The USB Cable Tool plugin: registers the USB Type-C cable compliance tool.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolUsbCable : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("USB Cable Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
