#pragma once
// The Matrix Plot plugin: registers the Matrix Plot tool, which plots the elements of
// network-parameter matrices picked from buttons laid out like the matrix.

#include "common/plugins/ide_plugin_interface.h"

#include <QObject>

class PluginToolMatrixPlot : public QObject, public IdePluginInterface {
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
