#pragma once
// The EUL FEXT script plugin: the "EulFext" namespace and the script data types
// "EulFextSettings" and "EulFextResult" in every solver engine.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptEulFext : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return QStringLiteral("EUL FEXT Functionality"); }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
