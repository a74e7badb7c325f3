/*
 * Makes the TDR/TDT calculation available to scripts in two steps: init registers the meta types
 * of the core, and setupScriptObjects equips a given script engine with the global TdrTdt object,
 * the report type and the two data types.
 */
#include "plugins/script_tdr_tdt/plugin_script_tdr_tdt.h"

#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_namespace.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_result.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_settings.h"
#include "plugins/script_tdr_tdt/script_tdt_variation_report.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptTdrTdt::init() {
  Core::registerTdrTdtMetaTypes();
  return true;
}

bool PluginScriptTdrTdt::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptTdrTdtNamespace>(engine, "ScriptTdrTdtNamespace*");
  // This name is what scripts write in front of the calls, as in TdrTdt.calculateTdrTdt(...).
  engine->globalObject().setProperty(QStringLiteral("TdrTdt"),
                                     newScriptNamespaceValue(engine, new ScriptTdrTdtNamespace()));
  // Registered as a pointer type alone: scripts obtain a report from createTdtVariationReport.
  ScriptConversion::registerPointerType<ScriptTdtVariationReport>(engine,
                                                                  "ScriptTdtVariationReport*");
  // Each data type ties a script wrapper to the core record it holds, under the name scripts see.
  registerScriptDataType<ScriptTdrTdtResult, Core::TdrTdtResult>(engine,
                                                                 QStringLiteral("TdrTdtResult"));
  registerScriptDataType<ScriptTdrTdtSettings, Core::TdrTdtSettings>(
      engine, QStringLiteral("TdrTdtSettings"));
  return true;
}
