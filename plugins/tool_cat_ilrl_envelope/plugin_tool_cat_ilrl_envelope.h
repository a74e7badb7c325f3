#pragma once
// The IL/RL Envelope tool plugin: registers the tool "cat_ilrl_envelope".

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolCatILRLEnvelope : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  // The name is the one users and stored plugin lists know.
  QString getName() const override { return QStringLiteral("CAT IL/IR Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
