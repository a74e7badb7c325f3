#pragma once
// The PCR Check Tool plugin: registers the passivity, causality and reciprocity check tool.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolPcrCheck : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("PCR Check Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 200; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
