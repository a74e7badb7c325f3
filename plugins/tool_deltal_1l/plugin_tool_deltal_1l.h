#pragma once
// The Delta-L+ (1L) plugin: registers the tool and builds its shared dock.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolDeltaL1L : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Delta-L+ (1L)"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 210; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
