#pragma once
// The Material Characterization Tool plugin: registers the "material_characterization" tool and
// its icon and image folders.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolMaterialCharacterization : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Material Characterization Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
