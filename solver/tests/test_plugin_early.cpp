// A plugin for the loader tests; each plugin needs a file of its own.

#include "solver/public/solver_plugin_interface.h"

#include <QScriptEngine>

class TestScriptPluginEarly : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return "Early Scripting"; }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  // A failed initialisation leaves the plugin in the list.
  bool init() override { return false; }
  bool setupScriptObjects(QScriptEngine* engine) override {
    engine->globalObject().setProperty("earlyValue", 1);
    return true;
  }
};

#include "test_plugin_early.moc"
