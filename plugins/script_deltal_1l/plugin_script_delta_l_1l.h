#pragma once
// The Delta-L 1L script plugin: the "DeltaL1L" namespace and the script form
// of the DUT map in every solver engine.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptDeltaL1L : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override {
    return QStringLiteral("Delta-L+ (1L) Scripting Functionality");
  }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
