#pragma once
// The interface of every workbench plugin: the tool plugins, which register
// their tools in init(), and the plugins that only add to the main window.
//
//   class PluginToolFoo : public QObject, public IdePluginInterface {
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
//     Q_INTERFACES(PluginInterfaceBase IdePluginInterface)
//    public:
//     QString getName() const override { return QStringLiteral("Foo Tool"); }
//     QString getKind() const override { return toolPluginKind(); }
//     int getOrder() const override { return 250; }
//     bool init() override;                                 // registers FooTool
//     bool setupWindow(IdeWindowInterface* window) override;
//   };

#include "common/plugins/plugin_interface_base.h"

#include <QString>
#include <QtPlugin>

class IdeWindowInterface;

class IdePluginInterface : public virtual PluginInterfaceBase {
 public:
  // Called once when the main window exists: the plugin adds what all
  // instances of its tools share (menus, actions, docks, tool bars,
  // preference pages) and answers true.
  virtual bool setupWindow(IdeWindowInterface* window) = 0;
};

#define IdePluginInterface_iid "Pelzo.IdePluginInterface/1.0"
Q_DECLARE_INTERFACE(IdePluginInterface, IdePluginInterface_iid)

// The kind of the plugins that contribute tools: "tool".
inline QString toolPluginKind() {
  return QStringLiteral("tool");
}
// The kind of the plugins that only add to the main window: "ide".
inline QString idePluginKind() {
  return QStringLiteral("ide");
}
