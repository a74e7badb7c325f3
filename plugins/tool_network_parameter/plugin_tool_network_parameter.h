#pragma once
// The Network Parameters Tool plugin: conversions, port definitions,
// reordering, interpolation, cascading, extraction and combination of port
// networks through solver jobs.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolNetworkParameter : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Network Parameters Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
