// A plugin for the loader tests; each plugin needs a file of its own.

#include "solver/public/solver_plugin_interface.h"

#include <QScriptEngine>

class TestScriptPluginLate : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return "Late Scripting"; }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 300; }
  bool init() override { return true; }
  bool setupScriptObjects(QScriptEngine* engine) override {
    engine->globalObject().setProperty("lateValue", 2);
    return true;
  }
};

#include "test_plugin_late.moc"
