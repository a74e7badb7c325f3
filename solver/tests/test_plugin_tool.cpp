// A plugin for the loader tests; each plugin needs a file of its own.

#include "common/plugins/plugin_interface_base.h"

#include <QScriptEngine>

class TestToolPlugin : public QObject, public PluginInterfaceBase {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.IdePluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase)
 public:
  QString getName() const override { return "Some Tool"; }
  QString getKind() const override { return "tool"; }
  int getOrder() const override { return 1; }
  bool init() override { return true; }
};

#include "test_plugin_tool.moc"
