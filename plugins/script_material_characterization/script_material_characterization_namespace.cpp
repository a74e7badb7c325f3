#include "plugins/script_material_characterization/script_material_characterization_namespace.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization_algo.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_cross_section.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/script_material_characterization/script_material_characterization_result.h"
#include "plugins/script_material_characterization/script_material_characterization_settings.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"
#include "solver/public/solver_interface.h"

using ScriptCall::guardedCall;

namespace {

QString smoothWrapMessage() {
  return ScriptMaterialCharacterizationNamespace::tr("Error calculating smooth matrix.");
}

QString roughWrapMessage() {
  return ScriptMaterialCharacterizationNamespace::tr("Error calculating rough matrix.");
}

}  // namespace

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::deembed(
    ScriptPortNetwork* total_pn, ScriptPortNetwork* thru_pn,
    ScriptMaterialCharacterizationSettings* settings) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptMaterialCharacterizationNamespace::deembed",
      [] { return tr("Error performing de-embedding."); },
      [&]() -> ScriptPortNetwork* {
        PELZO_HARD_ASSERT(settings && settings->getData());
        PELZO_HARD_ASSERT(total_pn && total_pn->getData());
        PELZO_HARD_ASSERT(thru_pn && thru_pn->getData());
        // The networks themselves: the script's objects show them cut afterwards.
        return new ScriptPortNetwork(Core::materialCharacterizationDeembed(
            total_pn->getData(), thru_pn->getData(), *settings->getData()));
      },
      nullptr);
}

ScriptMaterialCharacterizationResult* ScriptMaterialCharacterizationNamespace::calculateDkDf(
    ScriptPortNetwork* input_pn, ScriptMaterialCharacterizationSettings* settings) {
  return guardedCall<ScriptMaterialCharacterizationResult*>(
      context(), "ScriptMaterialCharacterizationNamespace::calculateDkDf",
      [input_pn] {
        return tr("Error calculating material characterization for \"%1\".")
            .arg(ScriptPortNetwork::nameForMessage(input_pn));
      },
      [&]() -> ScriptMaterialCharacterizationResult* {
        PELZO_HARD_ASSERT(input_pn && input_pn->getData());
        PELZO_HARD_ASSERT(settings && settings->getData());
        QSharedPointer<Core::MaterialCharacterizationResult> result(
            new Core::MaterialCharacterizationResult());
        Core::materialCharacterizationCalculateDkDf(input_pn->getData()->getMatrix(),
                                                    *settings->getData(), *result);
        return new ScriptMaterialCharacterizationResult(result);
      },
      nullptr);
}

void ScriptMaterialCharacterizationNamespace::calculateRoughnessLevel(
    ScriptPortNetwork* input_pn, ScriptPortNetwork* smooth_pn,
    ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  ScriptCall::guardedVoidCall(
      context(), "ScriptMaterialCharacterizationNamespace::calculateRoughnessLevel",
      [input_pn] {
        return tr("Error calculating roughness level for \"%1\".")
            .arg(ScriptPortNetwork::nameForMessage(input_pn));
      },
      [&] {
        PELZO_HARD_ASSERT(input_pn && input_pn->getData());
        PELZO_HARD_ASSERT(smooth_pn && smooth_pn->getData());
        PELZO_HARD_ASSERT(settings && settings->getData());
        PELZO_HARD_ASSERT(result && result->getData());
        Core::materialCharacterizationCalculateRoughnessLevel(
            input_pn->getData()->getMatrix(), smooth_pn->getData()->getMatrix(),
            *settings->getData(), *result->getData());
      });
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::runImlcBinarySmooth(
    QString tmp_dir, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return runImlc("ScriptMaterialCharacterizationNamespace::runImlcBinarySmooth", tmp_dir, settings,
                 result, true);
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::runImlcBinaryRough(
    QString tmp_dir, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return runImlc("ScriptMaterialCharacterizationNamespace::runImlcBinaryRough", tmp_dir, settings,
                 result, false);
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::runImlc(
    const char* function, const QString& tmp_dir, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result, bool smooth) {
  return guardedCall<ScriptPortNetwork*>(
      context(), function, smooth ? &smoothWrapMessage : &roughWrapMessage,
      [&]() -> ScriptPortNetwork* {
        PELZO_HARD_ASSERT(settings && settings->getData());
        PELZO_HARD_ASSERT(result && result->getData());
        // An empty folder would put the deck at the root of the file system.
        PELZO_HARD_ASSERT(!tmp_dir.isEmpty());
        const Core::MaterialCharacterizationSettings& values = *settings->getData();
        const double level =
            smooth ? Core::kSmoothRoughnessLevel : result->getData()->roughnessLevelOrZero();
        const QString deck =
            Core::fillMaterialCharacterizationImlcDeck(values, *result->getData(), level);
        const QString deck_path = Core::writeMaterialCharacterizationImlcDeck(
            tmp_dir, smooth ? QStringLiteral("smooth.imp") : QStringLiteral("rough.imp"), deck);
        const ProcessJobHandle job = solverApplicationInstance != nullptr
                                         ? solverApplicationInstance->getProcessJobObject()
                                         : ProcessJobHandle();
        PortNetworkPtr model = Core::materialCharacterizationRunImlcOnFile(
            deck_path, values.traceIsDifferential_,
            smooth ? QStringLiteral("smooth_imlc.s4p") : QStringLiteral("rough_imlc.s4p"), job);
        auto* wrapper = new ScriptPortNetwork(model);
        emitMessageOutput(MessageLevel::Info, smooth ? tr("Smooth matrix calculated.")
                                                     : tr("Rough matrix calculated."));
        return wrapper;
      },
      nullptr);
}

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

void ScriptMaterialCharacterizationNamespace::removeTemporaryDirectory(QString tmp_dir) {
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^smooth.+"));
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^rough.+"));
}
