/*
 * Declares the plugin object that Qt finds through its metadata: constant name, kind and order,
 * with init() and setupWindow() as start-up steps, the first of which makes the tool creatable.
 */
#pragma once
// The NEXT/FEXT envelope tool plugin: registers the tool "cat_next_fext_envelope".

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolCatNextFextEnvelope : public QObject, public IdePluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
 public:
  QString getName() const override { return QStringLiteral("CAT NEXT / FEXT Tool"); }
  QString getKind() const override { return toolPluginKind(); }
  int getOrder() const override { return 250; }
  bool init() override;
  bool setupWindow(IdeWindowInterface* window) override;
};
