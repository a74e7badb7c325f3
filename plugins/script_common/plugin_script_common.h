#pragma once
// The script plugin every solver engine receives: the Common namespace, the
// port network type with loadBlockFromFile, the passivity and causality result
// types, CausalityMethod and the conversions of the value types that arrive
// from the workbench inside variants.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptCommon : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Common Scripting Functionality"); }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override { return true; }
  bool setupScriptObjects(QScriptEngine* engine) override;
};
