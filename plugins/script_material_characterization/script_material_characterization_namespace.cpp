#include "plugins/script_material_characterization/script_material_characterization_namespace.h"

#include "core/material_characterization/material_characterization_cross_section.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/script_material_characterization/script_material_characterization_result.h"
#include "plugins/script_material_characterization/script_material_characterization_settings.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

using ScriptCall::guardedCall;

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::calculateSmoothMatrix(
    ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return crossSection("ScriptMaterialCharacterizationNamespace::calculateSmoothMatrix", settings,
                      result, true);
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::calculateRoughMatrix(
    ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return crossSection("ScriptMaterialCharacterizationNamespace::calculateRoughMatrix", settings,
                      result, false);
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::crossSection(
    const char* function, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result, bool smooth) {
  return guardedCall<ScriptPortNetwork*>(
      context(), function,
      [smooth] {
        return smooth ? tr("Error calculating smooth matrix.")
                      : tr("Error calculating rough matrix.");
      },
      [&]() -> ScriptPortNetwork* {
        PELZO_HARD_ASSERT(settings && settings->getData());
        PELZO_HARD_ASSERT(result && result->getData());
        emitMessageOutput(MessageLevel::Info, smooth ? tr("Calculating smooth matrix...")
                                                     : tr("Calculating rough matrix..."));
        PortNetworkPtr model = Core::calculateMaterialCharacterizationCrossSection(
            *settings->getData(), *result->getData(), smooth);
        emitMessageOutput(MessageLevel::Info, smooth ? tr("Smooth matrix calculated.")
                                                     : tr("Rough matrix calculated."));
        return new ScriptPortNetwork(model);
      },
      nullptr);
}
