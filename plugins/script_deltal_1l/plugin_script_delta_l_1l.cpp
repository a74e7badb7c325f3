/*
 * Makes the Delta-L 1L functions available to scripts. init registers the meta types;
 * setupScriptObjects then gives an engine the two conversions of the DUT map and the global object
 * DeltaL1L. A map returned by one script call travels as a variant and is unpacked again when the
 * script passes it to the next.
 */
#include "plugins/script_deltal_1l/plugin_script_delta_l_1l.h"

#include "plugins/common_deltal/delta_l_1l_dut_records.h"
#include "plugins/script_deltal_1l/script_delta_l_1l_namespace.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

namespace {

// Scripts hold the map as an opaque value and only hand it back.
QScriptValue dutMapToScript(QScriptEngine* engine, const DeltaL1LDutMap& map) {
  return engine->newVariant(QVariant::fromValue(map));
}

// Anything but a map of ours (or what converts to one) arrives empty.
void dutMapFromScript(const QScriptValue& value, DeltaL1LDutMap& map) {
  QVariant variant = value.toVariant();
  if (variant.userType() == qMetaTypeId<DeltaL1LDutMap>()) {
    map = variant.value<DeltaL1LDutMap>();
    return;
  }
  // canConvert speaks for the types only, and convert can still fail on the value. It changes the
  // variant in place, so the map is read afterwards.
  if (variant.canConvert<DeltaL1LDutMap>() && variant.convert(qMetaTypeId<DeltaL1LDutMap>())) {
    map = variant.value<DeltaL1LDutMap>();
    return;
  }
  map = DeltaL1LDutMap();
}

}  // namespace

bool PluginScriptDeltaL1L::init() {
  registerDeltaL1LMetaTypes();
  return true;
}

bool PluginScriptDeltaL1L::setupScriptObjects(QScriptEngine* engine) {
  qScriptRegisterMetaType<DeltaL1LDutMap>(engine, &dutMapToScript, &dutMapFromScript);
  ScriptConversion::registerPointerType<ScriptDeltaL1LNamespace>(engine,
                                                                 "ScriptDeltaL1LNamespace*");
  engine->globalObject().setProperty(
      QStringLiteral("DeltaL1L"), newScriptNamespaceValue(engine, new ScriptDeltaL1LNamespace()));
  return true;
}
