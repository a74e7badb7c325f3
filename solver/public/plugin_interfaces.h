#pragma once
// Interfaces every compiled-in plugin implements.
//
// A plugin is a QObject that implements PluginInterfaceBase and, for a script
// plugin, SolverPluginInterface:
//
//   class PluginScriptFoo : public QObject, public SolverPluginInterface {
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
//     Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
//    public:
//     QString getName() const override { return "Foo Scripting Functionality"; }
//     QString getKind() const override { return scriptPluginKind(); }
//     int getOrder() const override { return 100; }
//     bool init() override { return true; }
//     bool setupScriptObjects(QScriptEngine* engine) override;
//   };
//
// The plugin's library is compiled with QT_STATICPLUGIN (orim_add_plugin does
// this) and the class is listed in the executable's static plugin table.

#include <QObject>
#include <QString>
#include <QtPlugin>

class QScriptEngine;

class PluginInterfaceBase {
 public:
  virtual ~PluginInterfaceBase() = default;
  // Display name, for log lines.
  virtual QString getName() const = 0;
  // "script", "tool", "ide", ...: each application loads the kinds it wants.
  virtual QString getKind() const = 0;
  // Load order; smaller first.
  virtual int getOrder() const = 0;
  // Called once after loading; tool plugins register their tools here.
  virtual bool init() = 0;
};

#define PluginInterfaceBase_iid "Pelzo.PluginInterfaceBase/1.0"
Q_DECLARE_INTERFACE(PluginInterfaceBase, PluginInterfaceBase_iid)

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
