#pragma once
// The VNA Control plugin: the "Start Remote Tool" button, its information page and its
// preferences tab.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginIdeVnaControl : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("VNA Control"); }
  QString getKind() const override { return QStringLiteral("ide"); }
  int getOrder() const override { return 210; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
