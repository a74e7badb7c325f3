#pragma once
// The Plot Tool plugin: registers the Component Plot tool, which plots single components of
// any number of files and curves, also as a Smith chart.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolComponentPlot : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Plot Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 210; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
