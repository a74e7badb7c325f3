/*
 * Makes the time-to-S conversion usable from scripts. init() registers the meta types of the
 * records, and setupScriptObjects() gives the engine it receives the TimeToSnp object and the two
 * record types.
 */
#include "plugins/script_time_to_snp/plugin_script_time_to_snp.h"

#include "core/time_to_snp/time_to_snp_meta_types.h"
#include "plugins/script_time_to_snp/script_time_to_snp_namespace.h"
#include "plugins/script_time_to_snp/script_time_to_snp_records.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptTimeToSnp::init() {
  registerTimeToSnpMetaTypes();
  return true;
}

bool PluginScriptTimeToSnp::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptTimeToSnpNamespace>(engine,
                                                                  "ScriptTimeToSnpNamespace*");
  engine->globalObject().setProperty(
      QStringLiteral("TimeToSnp"), newScriptNamespaceValue(engine, new ScriptTimeToSnpNamespace()));
  // The name becomes part of the script functions: this one yields getDataTimeToSnpSettings(id) as
  // well as the constructor, so a changed name breaks existing scripts.
  registerScriptDataType<ScriptTimeToSnpSettings, Core::TimeToSnpSettings>(
      engine, QStringLiteral("TimeToSnpSettings"));
  registerScriptDataType<ScriptTimeToSnpResult, Core::TimeToSnpResult>(
      engine, QStringLiteral("TimeToSnpResult"));
  return true;
}
