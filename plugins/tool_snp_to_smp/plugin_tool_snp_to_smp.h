#pragma once
// The S4P to S16P Tool plugin: registers the tool that assembles one 16-port network from the
// 4-port networks of a two-lane link.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolSnpToSmp : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("S4P to S16P Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
