/*
 * Makes the PCR check available to scripts: init runs the core's meta type registration, which
 * needs no engine, while setupScriptObjects fills the global object of the one engine it is given.
 */
#include "plugins/script_pcr/plugin_script_pcr.h"

#include "core/pcr/pcr.h"
#include "core/pcr/pcr_meta_types.h"
#include "plugins/script_pcr/script_pcr_namespace.h"
#include "plugins/script_pcr/script_pcr_records.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptPcr::init() {
  Core::registerPcrMetaTypes();
  return true;
}

bool PluginScriptPcr::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptPcrNamespace>(engine, "ScriptPcrNamespace*");
  // Each engine gets a namespace object of its own, because calculateAll reports its errors
  // through the context it is called in.
  engine->globalObject().setProperty(QStringLiteral("Pcr"),
                                     newScriptNamespaceValue(engine, new ScriptPcrNamespace()));
  // The template pairs the handle a script holds with the core record inside it. The string names
  // the constructor and ends the transfer functions' names, as in getDataPcrSettings and
  // sendDataPcrSettings.
  registerScriptDataType<ScriptPcrSettings, Core::PcrSettings>(engine,
                                                               QStringLiteral("PcrSettings"));
  registerScriptDataType<ScriptPcrPassivityInfo, Core::PcrPassivityInfo>(
      engine, QStringLiteral("PcrPassivityInfo"));
  registerScriptDataType<ScriptPcrCausalityInfo, Core::PcrCausalityInfo>(
      engine, QStringLiteral("PcrCausalityInfo"));
  registerScriptDataType<ScriptPcrReciprocityInfo, Core::PcrReciprocityInfo>(
      engine, QStringLiteral("PcrReciprocityInfo"));
  registerScriptDataType<ScriptPcrCheckInfo, Core::PcrCheckInfo>(engine,
                                                                 QStringLiteral("PcrCheckInfo"));
  return true;
}
