/*
 * Fills one script engine with shared types, functions and value conversions. Registrations with
 * Qt's metatype system hold for the whole process, while script conversions and global properties
 * belong to the engine passed in, so setup has to run for each engine. The plugin keeps no state
 * between calls. Scripts depend on the property names set here, so renaming one breaks them.
 */
#include "plugins/script_common/plugin_script_common.h"

#include "core/records/causality_info.h"
#include "core/records/fitting_records.h"
#include "core/records/frequency_sweeper.h"
#include "core/records/parameter_matrix_stream.h"
#include "plugins/script_common/script_common_namespace.h"
#include "solver/public/script_check_results.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_port_network.h"

#include <QScriptEngine>

namespace {

QScriptValue causalityMethodToScript(QScriptEngine*, const CausalityMethod::Type& value) {
  return QScriptValue(static_cast<int>(value));
}

// toInt32 follows the script language's number rules: "2" becomes 2, while undefined or text that
// is no number becomes 0.
void causalityMethodFromScript(const QScriptValue& value, CausalityMethod::Type& out) {
  out = static_cast<CausalityMethod::Type>(value.toInt32());
}

}  // namespace

bool PluginScriptCommon::setupScriptObjects(QScriptEngine* engine) {
  QScriptValue global = engine->globalObject();
  const QScriptValue::PropertyFlags keep = QScriptValue::KeepExistingFlags;

  ScriptConversion::registerPointerType<ScriptCommonNamespace>(engine, "ScriptCommonNamespace*");
  global.setProperty(QStringLiteral("Common"),
                     newScriptNamespaceValue(engine, new ScriptCommonNamespace()), keep);

  registerScriptDataType<ScriptPortNetwork, Core::PortNetwork>(engine,
                                                               QStringLiteral("PortNetwork"));
  global.setProperty(
      QStringLiteral("loadBlockFromFile"),
      newScriptFunction(engine, QStringLiteral("loadBlockFromFile"), &scriptLoadBlockFromFile, 0),
      keep);

  // Qt finds a metatype by the exact spelling of its name, so the string has to match the
  // qualified name used in signatures and variants.
  qRegisterMetaType<PelzoParameterMatrix::PortDefinitionMappings>(
      "PelzoParameterMatrix::PortDefinitionMappings");
  ScriptConversion::registerVectorType<PelzoParameterMatrix::PortDefinitionMappings>(engine);

  registerScriptDataType<ScriptPassivityInfo, Core::PassivityInfo>(engine,
                                                                   QStringLiteral("PassivityInfo"));
  registerScriptDataType<ScriptCausalityInfo, Core::CausalityInfo>(engine,
                                                                   QStringLiteral("CausalityInfo"));
  global.setProperty(QStringLiteral("sendDataCausalityInfoQVector"),
                     newScriptFunction(engine, QStringLiteral("sendDataCausalityInfoQVector"),
                                       &scriptSendDataCausalityInfoQVector, 0),
                     keep);

  // Makes the enumerators readable by name from scripts, as properties of CausalityMethod.
  global.setProperty(QStringLiteral("CausalityMethod"),
                     engine->newQMetaObject(&CausalityMethod::staticMetaObject), keep);

  // Lets the enum cross between C++ and script as a plain number; the two functions must stay
  // inverse to each other.
  qScriptRegisterMetaType<CausalityMethod::Type>(engine, &causalityMethodToScript,
                                                 &causalityMethodFromScript);
  qRegisterMetaType<FrequencySweeper>("FrequencySweeper");
  ScriptConversion::registerVectorType<FrequencySweeper>(engine);
  qRegisterMetaType<Core::FittingOptions>("Core::FittingOptions");
  ScriptConversion::registerVectorType<Core::FittingOptions>(engine);
  return true;
}
