#pragma once
// The material characterization script plugin: the "MaterialCharacterization" namespace and the
// script data types "MaterialCharacterizationSettings" and "MaterialCharacterizationResult" in
// every solver engine.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptMaterialCharacterization : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override {
    return QStringLiteral("Material Characterization Functionality");
  }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
