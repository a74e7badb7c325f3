#pragma once
// The fixture de-embedding wizard plugin: registers the wizard tool, its search paths and the
// fixture records.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolSmartFixtureDeembedding : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Smart Fixture De-Embedding Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
