/*
 * Makes the USB cable calculation usable from scripts. init() registers the meta types of the
 * records, and setupScriptObjects() gives the engine it receives the UsbCable object and the two
 * record types.
 */
#include "plugins/script_usb_cable/plugin_script_usb_cable.h"

#include "plugins/common_usb_cable/usb_cable_meta_types.h"
#include "plugins/script_usb_cable/script_usb_cable_namespace.h"
#include "plugins/script_usb_cable/script_usb_cable_records.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptUsbCable::init() {
  registerUsbCableMetaTypes();
  return true;
}

bool PluginScriptUsbCable::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptUsbCableNamespace>(engine,
                                                                 "ScriptUsbCableNamespace*");
  QScriptValue global = engine->globalObject();
  const QString name = QStringLiteral("UsbCable");
  // The flags are read before the property is written and passed back with the new value, so a
  // UsbCable property that already exists keeps its attributes when replaced.
  const QScriptValue::PropertyFlags flags = global.propertyFlags(name);
  global.setProperty(name, newScriptNamespaceValue(engine, new ScriptUsbCableNamespace()), flags);
  registerScriptDataType<ScriptUsbCableSettings, Core::UsbCableSettings>(
      engine, QStringLiteral("UsbCableSettings"));
  registerScriptDataType<ScriptUsbCableResult, Core::UsbCableResult>(
      engine, QStringLiteral("UsbCableResult"));
  return true;
}
