#pragma once
// The USB cable script plugin: the "UsbCable" namespace and the script data types
// UsbCableSettings and UsbCableResult in every solver engine.

#include "solver/public/solver_plugin_interface.h"

#include <QObject>

class PluginScriptUsbCable : public QObject, public SolverPluginInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "Pelzo.SolverPluginInterface/1.0")
  Q_INTERFACES(PluginInterfaceBase SolverPluginInterface)
 public:
  QString getName() const override { return QStringLiteral("USB Cable Scripting"); }
  QString getKind() const override { return scriptPluginKind(); }
  int getOrder() const override { return 100; }
  bool init() override;
  bool setupScriptObjects(QScriptEngine* engine) override;
};
