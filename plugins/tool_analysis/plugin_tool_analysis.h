#pragma once
// The Analysis Tool plugin: registers the tool that plots networks over frequency and shows
// their TDR/TDT responses and eye diagrams.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolAnalysis : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Analysis Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
