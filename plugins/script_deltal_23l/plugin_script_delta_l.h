#pragma once
// The Delta-L 2L/3L script plugin: the "DeltaL" namespace in every solver
// engine.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptDeltaL : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override {
    return QStringLiteral("Delta-L+ (2L / 3L) Scripting Functionality");
  }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  // Lets script arrays convert to the series (QVector<double>) the functions take.
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
