#pragma once
// The TdrTdt script plugin: the "TdrTdt" namespace and the script data types
// TdrTdtSettings and TdrTdtResult.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptTdrTdt : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return QStringLiteral("TdrTdt Scripting Functionality"); }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
