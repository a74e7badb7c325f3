#pragma once
// The Analysis script plugin: the "Analysis" namespace, the EyeAnalysisResult
// data type and the script form of the eye settings.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptAnalysis : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return QStringLiteral("Analysis Tool Scripting"); }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
