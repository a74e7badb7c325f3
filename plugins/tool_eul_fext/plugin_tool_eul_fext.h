#pragma once
// The EUL FEXT Analysis Tool plugin: registers the "eul_fext" tool and its icon and image
// folders.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolEulFext : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("EUL FEXT Analysis Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
