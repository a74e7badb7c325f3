#pragma once
// The neutral base of every compiled-in plugin, whichever process loads it.
//
// The solver's script plugins and the workbench's plugins each add their own
// interface on top of this one; the loader (plugin_loader.h) only needs this
// base to pick, order and initialise the plugins an application asks for:
//
//   class PluginScriptFoo : public QObject, public SolverPluginInterface {
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
//     Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
//     ...
//   };
//
// The plugin's library is compiled with QT_STATICPLUGIN (orim_add_plugin does
// this) and the class is listed in the executable's static plugin table.

#include <QObject>
#include <QString>
#include <QtPlugin>

class PluginInterfaceBase {
 public:
  virtual ~PluginInterfaceBase() = default;
  // Display name, for log lines.
  virtual QString getName() const = 0;
  // "script", "tool", "ide", ...: each application loads the kinds it wants.
  virtual QString getKind() const = 0;
  // Load order; smaller first.
  virtual int getOrder() const = 0;
  // Called once after loading: a plugin registers its records and types here.
  virtual bool init() = 0;
};

#define PluginInterfaceBase_iid "Pelzo.PluginInterfaceBase/1.0"
Q_DECLARE_INTERFACE(PluginInterfaceBase, PluginInterfaceBase_iid)
