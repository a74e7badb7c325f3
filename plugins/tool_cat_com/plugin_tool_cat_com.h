/*
 * Declares the Qt plugin object that gives its fixed name, kind and order and forwards start-up to
 * the COM tool.
 */
#pragma once
// The COM tool plugin: registers the channel operating margin tool "com".

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolCatCom : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Channel Analysis (COM) Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  // Call once per process: CatComTool::setupWindow() counts a second call as the caller's fault.
  bool setupWindow(IdeWindowInterface* window) override;
};
