#pragma once
// The Time to S-Parameters Tool plugin: registers the tool that turns TDR and TDT waveforms
// into a two-port S-parameter network.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolTimeToSnp : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Time to S-Parameters Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
