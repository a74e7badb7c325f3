#pragma once
// The Gating tool plugin: registers the time-domain gating tool and creates its shared dock.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolGating : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Gating"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 210; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
