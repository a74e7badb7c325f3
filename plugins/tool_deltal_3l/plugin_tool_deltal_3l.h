#pragma once
// The Delta-L+ (3L) plugin: registers the tool and builds its shared dock.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolDeltaL3L : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Delta-L+ (3L)"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
