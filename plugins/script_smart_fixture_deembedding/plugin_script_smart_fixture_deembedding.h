#pragma once
// The smart fixture de-embedding script plugin: the "SmartFixtureDeembedding"
// namespace in every solver engine, and the de-embedding settings carried as
// a script value (a variant holding a copy).

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptSmartFixtureDeembedding : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override {
    return QStringLiteral("Smart Fixture De-Embedding Scripting Functionality");
  }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
