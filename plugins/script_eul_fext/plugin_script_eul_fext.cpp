/*
 * Makes the EUL FEXT calculation reachable from job scripts. init() registers the meta types and
 * needs no engine, while setupScriptObjects() works on the one engine it is given, so each engine
 * gets a namespace object of its own.
 */
#include "plugins/script_eul_fext/plugin_script_eul_fext.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "plugins/script_eul_fext/script_eul_fext_namespace.h"
#include "plugins/script_eul_fext/script_eul_fext_result.h"
#include "plugins/script_eul_fext/script_eul_fext_settings.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptEulFext::init() {
  registerMaterialCharacterizationMetaTypes();
  return true;
}

bool PluginScriptEulFext::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptEulFextNamespace>(engine, "ScriptEulFextNamespace*");
  engine->globalObject().setProperty(QStringLiteral("EulFext"),
                                     newScriptNamespaceValue(engine, new ScriptEulFextNamespace()));
  // Each registration pairs a script wrapper with the core record it handles; the string is the
  // name under which scripts know the type.
  registerScriptDataType<ScriptEulFextSettings, Core::EulFextSettings>(
      engine, QStringLiteral("EulFextSettings"));
  registerScriptDataType<ScriptEulFextResult, Core::EulFextResult>(engine,
                                                                   QStringLiteral("EulFextResult"));
  return true;
}
