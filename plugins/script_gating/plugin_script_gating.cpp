/*
 * Brings gating into solver scripts: init() registers the gating meta types, and
 * setupScriptObjects() equips one script engine with the global Gating object and the
 * GatingSettings data type.
 */
#include "plugins/script_gating/plugin_script_gating.h"

#include "core/gating/gating_meta_types.h"
#include "core/gating/gating_settings.h"
#include "plugins/script_gating/script_gating_namespace.h"
#include "plugins/script_gating/script_gating_settings.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptGating::init() {
  registerGatingMetaTypes();
  return true;
}

bool PluginScriptGating::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptGatingNamespace>(engine, "ScriptGatingNamespace*");
  engine->globalObject().setProperty(QStringLiteral("Gating"),
                                     newScriptNamespaceValue(engine, new ScriptGatingNamespace()));
  // Besides the constructor for `new GatingSettings()`, scripts get getDataGatingSettings() and
  // sendDataGatingSettings() from this call.
  registerScriptDataType<ScriptGatingSettings, Core::GatingSettings>(
      engine, QStringLiteral("GatingSettings"));
  return true;
}
