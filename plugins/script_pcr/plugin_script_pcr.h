#pragma once
// The PCR script plugin: the "Pcr" namespace and the script data types
// PcrSettings, PcrPassivityInfo, PcrCausalityInfo, PcrReciprocityInfo and
// PcrCheckInfo in every solver engine.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptPcr : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return QStringLiteral("PCR Functionality"); }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
