/*
 * Brings material characterization into solver scripts. init() registers the meta types of the
 * core records, and setupScriptObjects() works on the engine it is given: it adds the global
 * MaterialCharacterization object and the settings and result types that the calls of this object
 * exchange with the script.
 */
#include "plugins/script_material_characterization/plugin_script_material_characterization.h"

#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_meta_types.h"
#include "plugins/script_material_characterization/script_material_characterization_namespace.h"
#include "plugins/script_material_characterization/script_material_characterization_result.h"
#include "plugins/script_material_characterization/script_material_characterization_settings.h"
#include "solver/public/script_conversions.h"
#include "solver/public/script_data_type.h"
#include "solver/public/script_object.h"

#include <QScriptEngine>

bool PluginScriptMaterialCharacterization::init() {
  registerMaterialCharacterizationMetaTypes();
  return true;
}

bool PluginScriptMaterialCharacterization::setupScriptObjects(QScriptEngine* engine) {
  ScriptConversion::registerPointerType<ScriptMaterialCharacterizationNamespace>(
      engine, "ScriptMaterialCharacterizationNamespace*");
  engine->globalObject().setProperty(
      QStringLiteral("MaterialCharacterization"),
      newScriptNamespaceValue(engine, new ScriptMaterialCharacterizationNamespace()));
  // Ties the script wrapper to the core record it holds, under the name scripts use for it.
  registerScriptDataType<ScriptMaterialCharacterizationSettings,
                         Core::MaterialCharacterizationSettings>(
      engine, QStringLiteral("MaterialCharacterizationSettings"));
  // calculateDkDf() returns this type, and the roughness and model calls take it as an argument,
  // so scripts can carry one result through the steps.
  registerScriptDataType<ScriptMaterialCharacterizationResult,
                         Core::MaterialCharacterizationResult>(
      engine, QStringLiteral("MaterialCharacterizationResult"));
  return true;
}
