#pragma once
// The interface of a script plugin: a plugin (plugin_interface_base.h) that
// installs its namespaces and types into every script engine the solver makes.
//
//   class PluginScriptFoo : public QObject, public SolverPluginInterface {
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
//     Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
//    public:
//     QString getName() const override { return "Foo Scripting Functionality"; }
//     QString getKind() const override { return scriptPluginKind(); }
//     int getOrder() const override { return 100; }
//     bool init() override { registerFooMetaTypes(); return true; }
//     bool setupScriptObjects(QScriptEngine* engine) override;
//   };

#include "common/plugins/plugin_interface_base.h"

#include <QObject>
#include <QString>
#include <QtPlugin>

class QScriptEngine;

class SolverPluginInterface : public virtual PluginInterfaceBase {
 public:
  // Installs the plugin's namespaces, types and global functions as
  // properties of the engine's global object; called for every script run.
  virtual bool setupScriptObjects(QScriptEngine* engine) = 0;
};

#define SolverPluginInterface_iid "Pelzo.SolverPluginInterface/1.0"
Q_DECLARE_INTERFACE(SolverPluginInterface, SolverPluginInterface_iid)

// The kind every script plugin answers with: "script".
QString scriptPluginKind();
