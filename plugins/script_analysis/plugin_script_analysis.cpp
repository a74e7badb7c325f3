#include "plugins/script_analysis/plugin_script_analysis.h"

#include "core/tdr_tdt/tdr_tdt_meta_types.h"
#include "plugins/script_analysis/script_analysis_namespace.h"
#include "plugins/script_analysis/script_eye_analysis_result.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

namespace {

QScriptValue settingsToScript(QScriptEngine* engine, const Core::EyeAnalysisSettings& settings) {
  return engine->newVariant(QVariant::fromValue(settings));
}

// A variant holding settings gives them; anything else is offered to the
// variant conversion and otherwise gives the defaults.
void settingsFromScript(const QScriptValue& value, Core::EyeAnalysisSettings& settings) {
  const QVariant variant = value.toVariant();
  if (variant.canConvert<Core::EyeAnalysisSettings>())
    settings = variant.value<Core::EyeAnalysisSettings>();
  else
    settings = Core::EyeAnalysisSettings();
}

}  // namespace

bool PluginScriptAnalysis::init() {
  Core::registerTdrTdtMetaTypes();
  return true;
}

bool PluginScriptAnalysis::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptAnalysisNamespace>(engine,
                                                                 "ScriptAnalysisNamespace*");
  engine->globalObject().setProperty(QStringLiteral("Analysis"),
                                     newScriptNamespaceValue(engine, new ScriptAnalysisNamespace()),
                                     QScriptValue::KeepExistingFlags);
  registerScriptDataType<ScriptEyeAnalysisResult, Core::EyeAnalysisResult>(
      engine, QStringLiteral("EyeAnalysisResult"));
  qScriptRegisterMetaType<Core::EyeAnalysisSettings>(engine, &settingsToScript,
                                                     &settingsFromScript);
  return true;
}
